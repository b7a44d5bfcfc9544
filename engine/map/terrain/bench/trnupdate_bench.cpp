// The per-frame terrain update flying over a generated terrain of 4096 x 4096
// tiles (393216 units a side): the build work each frame against its budget,
// the time the update takes and the triangles the installed meshes hold (what
// a frame hands the device). There is no peer to set beside it; the figure that matters
// is that no frame spends more than its budget.
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/map/terrain/bench/trnbench.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"

namespace {

const unsigned TILES = 4096;
const unsigned FRAMES = 3000;
const float SPEED = 600.0f;  // units per frame

// The triangles of every installed chunk mesh in the window.
uint64_t ResidentTriangles(Terrain* terrain) {
    uint64_t triangles = 0;
    const TrnCoordRect window = TrnGetWindow(terrain);
    for (unsigned y = window.y0; y < window.y1; ++y) {
        for (unsigned x = window.x0; x < window.x1; ++x) {
            const ITerrain::Chunk* chunk = terrain->chunkMgr.Lookup({x, y});
            triangles += chunk ? chunk->triangleCount : 0;
        }
    }
    return triangles;
}

// One flight at a distance scale: 1 the normal detail, 10 the high detail
// of the preferences, whose finer boxes the triangulation must stitch.
int Flight(float scale) {
    const float side = TRN_XY_DIST * TILES;
    Terrain* terrain = GeneratedTerrain(TILES);
    TrnChunkLodSetScale(terrain, scale);
    printf("distance scale %.0f\n", scale);

    uint64_t total = 0, most = 0, overBudget = 0, drawnTotal = 0;
    double worstRatio = 0;
    unsigned busyFrames = 0;
    const auto start = std::chrono::steady_clock::now();
    double slowest = 0;
    for (unsigned frame = 0; frame < FRAMES; ++frame) {
        // A wide loop over the middle of the terrain, low over the ground.
        const float angle = (float)frame * SPEED / (side * 0.3f);
        const float camera[3] = {side * 0.5f + side * 0.3f * cosf(angle), side * 0.5f + side * 0.3f * sinf(angle),
                                 -1500.0f};
        const auto frameStart = std::chrono::steady_clock::now();
        const uint64_t spent = ITerrain::UpdateFrame(terrain, camera, camera, 1);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart).count();
        if (frame)
            slowest = ms > slowest ? ms : slowest;
        const uint64_t resident = ResidentTriangles(terrain);
        drawnTotal += resident;
        if (!spent)
            continue;
        const uint64_t budget = terrain->update.lastRunUnits;
        ++busyFrames;
        total += spent;
        most = spent > most ? spent : most;
        const double ratio = (double)spent / (double)budget;
        worstRatio = ratio > worstRatio ? ratio : worstRatio;
        overBudget += ratio > 1.1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("frames %u, frames with work %u, units per busy frame %.0f, most %llu\n", FRAMES, busyFrames,
           busyFrames ? (double)total / busyFrames : 0.0, (unsigned long long)most);
    printf("worst frame against its budget %.3f, frames over budget by more than 10%%: %llu\n", worstRatio,
           (unsigned long long)overBudget);
    printf("update time per frame %.3f ms, slowest after the first %.3f ms\n", 1000.0 * seconds / FRAMES, slowest);
    printf("installed triangles per frame %.0f\n", (double)drawnTotal / FRAMES);
    TrnDestroy(terrain);
    TrnChunkLodSetScale(nullptr, 1.0f);
    return overBudget ? 1 : 0;
}

}  // namespace

int BenchUpdate() {
    TrnBuildTables();
    return Flight(1.0f) | Flight(10.0f);
}
