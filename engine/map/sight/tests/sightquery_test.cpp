// The line query: the solid test case by case, then thousands of random lines,
// thin and thick, with masks and options, over the generator's sight chunk,
// each answered as a judge answers that tests every solid.
#include <gtest/gtest.h>

#include <random>

#include "base/rtl/endian.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/sight/sightint.h"
#include "engine/map/sight/tests/sighttest.h"

namespace {

using sighttest::Generate;
using sighttest::Generated;
using sighttest::MAP_RECT;

// A cube 20 across about the origin, as planes in the chunk's bytes.
std::vector<uint8_t> Cube() {
    const float planes[6][4] = {{1, 0, 0, -10}, {-1, 0, 0, -10}, {0, 1, 0, -10},
                                {0, -1, 0, -10}, {0, 0, 1, -10}, {0, 0, -1, -10}};
    std::vector<uint8_t> bytes(sizeof(planes));
    for (unsigned i = 0; i < 24; ++i)
        LePut32(&bytes[4 * i], MathFloatBits(planes[i / 4][i % 4]));
    return bytes;
}

struct SolidCase {
    const char* what;
    float s[3], e[3];
    float radius;
    bool hit;
    float fraction;
};

const SolidCase SOLID_CASES[] = {
    {"thin through the middle", {-20, 0, 0}, {20, 0, 0}, 0, true, 0.25f},
    {"thin beside it", {-20, 15, 0}, {20, 15, 0}, 0, false, 1},
    {"thin from inside", {0, 0, 0}, {20, 0, 0}, 0, false, 1},
    {"thin into it", {-20, 0, 0}, {0, 0, 0}, 0, true, 0.5f},
    {"thin stopping short", {-20, 0, 0}, {-10.5f, 0, 0}, 0, false, 1},
    {"thick from inside", {0, 0, 0}, {20, 0, 0}, 1, true, 0},
    {"thick grazing by its radius", {-20, 15, 0}, {20, 15, 0}, 6, true, 0.1f},
    {"thick beside it", {-20, 17, 0}, {20, 17, 0}, 6, false, 1},
    // Enters the x face's slab only after leaving the y faces' far behind:
    // a hit only when the test clips by the faces the line leaves through too.
    {"thick passing a corner", {-30, 0, 0}, {70, 500, 0}, 1, false, 1},
    {"thin passing a corner", {-30, 0, 0}, {70, 500, 0}, 0, false, 1},
    {"shrunk through the middle", {-20, 0, 0}, {20, 0, 0}, -2, true, 0.3f},
    {"shrunk from inside", {0, 0, 0}, {20, 0, 0}, -2, false, 1},
};

TEST(SightSolid, Cases) {
    const std::vector<uint8_t> cube = Cube();
    for (const SolidCase& c : SOLID_CASES) {
        float fraction = 1;
        EXPECT_EQ(SightHitSolid(cube.data(), 6, c.s, c.e, c.radius, &fraction), c.hit) << c.what;
        EXPECT_NEAR(fraction, c.fraction, 1e-5) << c.what;
    }
}

TEST(SightSolid, WithoutPlanesOnlyAThickLineHitsAtItsStart) {
    const float s[3] = {0, 0, 0}, e[3] = {1, 0, 0};
    float fraction = 1;
    EXPECT_FALSE(SightHitSolid(nullptr, 0, s, e, 0, &fraction));
    EXPECT_TRUE(SightHitSolid(nullptr, 0, s, e, 2, &fraction));
    EXPECT_EQ(fraction, 0);
}

TEST(SightQuery, WithoutATreeNothingBlocksAndTheFractionStays) {
    Sight* sight = SightCreateDefault(MAP_RECT, MAP_RECT);
    const float s[3] = {0, 0, 0}, e[3] = {100, 100, 0};
    float fraction = 0.42f;
    EXPECT_EQ(SightQueryLine(sight, s, e, 0, &fraction, 0), 0u);
    EXPECT_EQ(SightQueryLine(sight, s, e, 0, &fraction, 10), 0u);
    EXPECT_EQ(fraction, 0.42f);
    SightSetOption(sight, 7, 1);  // no placement carries it
    SightDestroy(sight);
    SightDestroy(nullptr);
}

// Random lines over the map: some short, some across it, some from a solid's
// inside; a third thick.
struct Tally {
    unsigned compared = 0, blocked = 0, skipped = 0;
};

void CompareRandomLines(Sight* sight, const Generated& g, unsigned lines, unsigned seed, Tally* tally) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> across(-300, 6444), height(-160, 20), unit(0, 1);
    const unsigned masks[] = {0, SIGHT_KIND_A, SIGHT_KIND_B, SIGHT_KIND_A | SIGHT_KIND_B, 0x1C};
    std::map<uint32_t, unsigned> options;
    for (unsigned i = 0; i < lines; ++i) {
        if (i % 100 == 0) {  // new options for the placements with ids
            for (const sighttest::Placement& p : g.placements) {
                if (p.id != SIGHT_NO_ID) {
                    options[p.id] = rng() % 3;
                    SightSetOption(sight, p.id, options[p.id]);
                }
            }
        }
        float s[3] = {across(rng), across(rng), height(rng)}, e[3];
        if (i % 5 == 1) {  // from a placement's spot
            const sighttest::Placement& p = g.placements[rng() % g.placements.size()];
            s[0] = (float)p.toWorld[0][3];
            s[1] = (float)p.toWorld[1][3];
            s[2] = -10;
        }
        const float reach = i % 4 == 0 ? 6000.0f : 600.0f;
        for (unsigned k = 0; k < 2; ++k)
            e[k] = s[k] + (unit(rng) * 2 - 1) * reach;
        e[2] = height(rng);
        const float radius = i % 3 == 2 ? 1 + unit(rng) * 30 : 0;
        const unsigned mask = masks[rng() % 5];
        const sighttest::Answer judged = sighttest::JudgeWithin(g, s, e, mask, radius, options);
        if (judged.unsure) {
            ++tally->skipped;
            continue;
        }
        float fraction = -1;
        const unsigned blocked = SightQueryLine(sight, s, e, mask, &fraction, radius);
        ++tally->compared;
        ASSERT_EQ(blocked, judged.blocked ? 1u : 0u) << "line " << i << " radius " << radius << " mask " << mask;
        if (blocked) {
            ++tally->blocked;
            EXPECT_GE(fraction, judged.low) << "line " << i;
            EXPECT_LE(fraction, judged.high) << "line " << i;
        } else {
            EXPECT_EQ(fraction, 1) << "line " << i;
        }
    }
}

TEST(SightQuery, RandomLinesAnswerAsEverySolidTested) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    Sight* sight = SightImport(MAP_RECT, MAP_RECT, (unsigned)g.bloat.size(), g.bloat.data());
    ASSERT_TRUE(sight);
    Tally tally;
    CompareRandomLines(sight, g, 6000, 1, &tally);
    SightDestroy(sight);
    // The lines must have exercised both answers, and few may be too close to call.
    EXPECT_GT(tally.blocked, tally.compared / 10);
    EXPECT_LT(tally.blocked, tally.compared * 9 / 10);
    EXPECT_LT(tally.skipped, 60u);
}

TEST(SightQuery, AMaskOfNoneIsTheSecondKind) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    Sight* sight = SightImport(MAP_RECT, MAP_RECT, (unsigned)g.bloat.size(), g.bloat.data());
    ASSERT_TRUE(sight);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> across(0, 6144);
    unsigned differs = 0;
    for (unsigned i = 0; i < 500; ++i) {
        const float s[3] = {across(rng), across(rng), -20}, e[3] = {across(rng), across(rng), -20};
        float f0, f8, f4;
        const unsigned b0 = SightQueryLine(sight, s, e, 0, &f0, 0);
        EXPECT_EQ(b0, SightQueryLine(sight, s, e, SIGHT_KIND_B, &f8, 0));
        EXPECT_EQ(f0, f8);
        differs += b0 != SightQueryLine(sight, s, e, SIGHT_KIND_A, &f4, 0);
    }
    EXPECT_GT(differs, 0u);
    SightDestroy(sight);
}

}  // namespace
