// SightQueryLine over the generator's sight chunk (6144 x 6144, about 400
// placements) against the same solid tests made for every placement without
// the tree: 100,000 random lines, thin and thick, per second. One line per
// figure: what, ours, peer, ratio.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "base/rtl/endian.h"
#include "engine/map/sight/sightint.h"
#include "engine/map/sight/tests/sighttest.h"

namespace {

// Times the same random lines through the k-d tree and through a plain loop over the placements,
// and prints both rates with their ratio. main imports the generated chunk once, then for a thin
// and a thick radius builds one list of lines and hands it to PerSecond twice, first with
// SightQueryLine and then with TestEveryPlacement. Both queries give 1 for a blocked line, so the
// summed counts can be compared as well as the speeds.
const unsigned LINES = 100000;

struct Line {
    float s[3], e[3], radius;
};

// Every placement's solids tested, as the tree would but without it.
unsigned TestEveryPlacement(const Sight* sight, const Line& line, float* fraction) {
    const SightData& data = *sight->data;
    *fraction = 1;
    // The loop does not stop at the first hit, because a later placement may block nearer to the
    // start.
    for (const StPlacement& placement : data.placements) {
        float s[3], e[3];
        for (unsigned r = 0; r < 3; ++r) {
            const float* row = placement.rows[r];
            // The stored rows lead from world to model, so the line is moved to the model and the
            // planes are used as they are.
            s[r] = row[0] * line.s[0] + row[1] * line.s[1] + row[2] * line.s[2] + row[3];
            e[r] = row[0] * line.e[0] + row[1] * line.e[1] + row[2] * line.e[2] + row[3];
        }
        const uint8_t* model = &data.models[placement.model];
        for (uint32_t i = 0; i < LeGet32(model); ++i) {
            // Solid offsets count from the start of the models section, not from the model's own
            // record.
            const uint8_t* solid = &data.models[LeGet32(model + 4 + 4 * i)];
            const uint32_t flags = LeGet32(solid);  // options are 0: no solid that waits for one
            if ((flags & SIGHT_KIND_B) && !(flags & (SIGHT_SOLID_OPTION_1 | SIGHT_SOLID_OPTION_2)))
                SightHitSolid(solid + 8, LeGet32(solid + 4), s, e, line.radius, fraction);
        }
    }
    return *fraction < 1;
}

template <class QUERY>
double PerSecond(const std::vector<Line>& lines, QUERY query, unsigned* blocked) {
    const auto start = std::chrono::steady_clock::now();
    *blocked = 0;
    // Each result goes into a count that is printed, so the calls cannot be dropped as dead work.
    for (const Line& line : lines)
        *blocked += query(line);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return lines.size() / took.count();
}

}  // namespace

int main() {
    const sighttest::Generated& g = sighttest::Generate();
    if (!g.ok) {
        printf("the generator did not run\n");
        return 1;
    }
    Sight* sight = SightImport(sighttest::MAP_RECT, sighttest::MAP_RECT, (unsigned)g.bloat.size(), g.bloat.data());
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> across(0, 6144), height(-150, 0), unit(-1, 1);
    for (float radius : {0.0f, 16.0f}) {
        std::vector<Line> lines(LINES);
        for (Line& line : lines) {
            // Braces fix the order of the draws: x, y, then height.
            line = Line{{across(rng), across(rng), height(rng)}, {}, radius};
            // The end is not clamped to the map: a start at 6000 and a draw of 0.8 give 7200.
            line.e[0] = line.s[0] + unit(rng) * 1500;
            line.e[1] = line.s[1] + unit(rng) * 1500;
            line.e[2] = height(rng);
        }
        unsigned oursBlocked, peerBlocked;
        float fraction;
        const double ours = PerSecond(
            lines, [sight, &fraction](const Line& l) { return SightQueryLine(sight, l.s, l.e, 0, &fraction, l.radius); },
            &oursBlocked);
        const double peer = PerSecond(
            lines, [sight, &fraction](const Line& l) { return TestEveryPlacement(sight, l, &fraction); }, &peerBlocked);
        printf("%s lines of up to 1500 units per second (blocked: %u and %u of %u), %.0f, %.0f, %.2f\n",
               radius ? "thick" : "thin", oursBlocked, peerBlocked, LINES, ours, peer, ours / peer);
    }
    SightDestroy(sight);
    return 0;
}
