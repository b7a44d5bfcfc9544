// The ground queries on a generated terrain of 1024 x 1024 tiles: altitudes
// under small and larger footprints, and rays cast from a camera height down
// at the ground, in queries per second. There is no peer to set beside them.
#include <chrono>
#include <cstdio>

#include "engine/map/terrain/bench/trnbench.h"
#include "engine/map/terrain/trnquery.h"

namespace {

const unsigned TILES = 1024;
const unsigned ALTITUDES = 1000000;
const unsigned RAYS = 100000;

// A fixed sequence of positions, the same every run.
struct Lcg {
    uint32_t state = 2024;
    float Next(float low, float high) {
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * (float)(state >> 8) / 16777216.0f;
    }
};

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int BenchQueries() {
    TrnBuildTables();
    Terrain* terrain = GeneratedTerrain(TILES);
    const float side = TRN_XY_DIST * TILES;
    Lcg lcg;
    double sum = 0;  // kept so that no query is optimised away

    for (const float radius : {1.0f, 60.0f, 300.0f}) {
        // Wide footprints cover some 130 triangles each: fewer of them.
        const unsigned count = radius > 100 ? ALTITUDES / 10 : ALTITUDES;
        const auto start = std::chrono::steady_clock::now();
        for (unsigned i = 0; i < count; ++i) {
            const TrnCircle circle = {lcg.Next(0, side), lcg.Next(0, side), radius};
            float altitude;
            TrnQueryAltitude(terrain, circle, &altitude, nullptr);
            sum += altitude;
        }
        const double seconds = Seconds(start);
        printf("altitude, radius %.0f: %u queries in %.3f s, %.0f per second\n", radius, count, seconds,
               count / seconds);
    }

    unsigned hits = 0;
    const auto start = std::chrono::steady_clock::now();
    for (unsigned i = 0; i < RAYS; ++i) {
        // From a camera 1500 units up, down at the ground 500 to 3000 units ahead.
        const float origin[3] = {lcg.Next(0, side), lcg.Next(0, side), -2500};
        const float angle = lcg.Next(0, 6.2831853f), reach = lcg.Next(500, 3000);
        float direction[3] = {reach * cosf(angle), reach * sinf(angle), 3000};
        const float length = sqrtf(direction[0] * direction[0] + direction[1] * direction[1] + 3000 * 3000);
        for (float& d : direction)
            d /= length;
        float distance = 10000;
        hits += TrnQueryIntersect(terrain, origin, direction, &distance);
        sum += distance;
    }
    const double seconds = Seconds(start);
    printf("rays: %u in %.3f s, %.0f per second, %u hits (checksum %.0f)\n", RAYS, seconds, RAYS / seconds, hits, sum);
    TrnDestroy(terrain);
    return 0;
}
