// The level-0 texture atlas: its size from the carried counts of the size
// classes, every texture inside it on a multiple of its own size and none
// overlapping, sizes the list cannot hold counted as 8 x 8, and the budget.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/map/zones/tests/zntest.h"

namespace {

// Packs lists of texture sizes and checks the atlas size and the positions that come back. Pack
// runs the packer once and keeps both results together, and ExpectPlaced then tests the positions
// against the sizes they were made from. Small lists have their atlas size worked out by hand,
// while random mixes are held only to the placement rules and the area. Lists past 2048 x 2048 in
// area follow another rule, all positions zero, so they must not go through ExpectPlaced.
struct Packed {
    ZoneAtlasSize atlas;
    std::vector<ZoneAtlasPos> at;
};

// The position array gets its full length before the call, because the packer writes through a
// bare pointer, one entry per size and in the same order.
Packed Pack(const std::vector<ZoneAtlasSize>& sizes) {
    Packed p;
    p.at.resize(sizes.size());
    p.atlas = ZnAtlasPack((unsigned)sizes.size(), sizes.data(), p.at.data());
    return p;
}

// Works on the packed size, not the one asked for, so an entry counted as 8 x 8 is checked as 8 x
// 8. Starting k below i compares each pair once.
void ExpectPlaced(const std::vector<ZoneAtlasSize>& sizes, const Packed& p) {
    for (size_t i = 0; i < sizes.size(); ++i) {
        const ZoneAtlasSize s = ZnAtlasPackedSize(sizes[i]);
        EXPECT_EQ(p.at[i].x % s.width, 0u) << i;
        EXPECT_EQ(p.at[i].y % s.height, 0u) << i;
        EXPECT_LE(p.at[i].x + s.width, p.atlas.width) << i;
        EXPECT_LE(p.at[i].y + s.height, p.atlas.height) << i;
        for (size_t k = 0; k < i; ++k) {
            const ZoneAtlasSize t = ZnAtlasPackedSize(sizes[k]);
            // Two rectangles are apart if one ends at or before the start of the other on either
            // axis. Touching is allowed: a width of 64 at x 0 and a neighbour at x 64 give 64 <=
            // 64.
            const bool apart = p.at[i].x + s.width <= p.at[k].x || p.at[k].x + t.width <= p.at[i].x ||
                               p.at[i].y + s.height <= p.at[k].y || p.at[k].y + t.height <= p.at[i].y;
            EXPECT_TRUE(apart) << i << " and " << k;
        }
    }
}

TEST(ZoneAtlas, ThreeClassesMakeAClassSevenAtlas) {
    // Classes 6, 5, 4: after carrying 1 for class 4, 2 for 5 and 6, 1 from 7 up.
    const std::vector<ZoneAtlasSize> sizes = {{64, 64}, {64, 32}, {32, 32}};
    // The areas add up to 4096 + 2048 + 1024 = 7168, more than the 4096 of class 6, so the next
    // class, 128 x 64 = 8192, is the smallest that holds them.
    const Packed p = Pack(sizes);
    EXPECT_EQ(p.atlas.width, 128u);
    EXPECT_EQ(p.atlas.height, 64u);
    ExpectPlaced(sizes, p);
}

TEST(ZoneAtlas, SizesTheListCannotHoldCountAsEightByEight) {
    // In turn: too large, too small, taller than wide, four times as wide as high, and not a power
    // of two.
    const std::vector<ZoneAtlasSize> cases[] = {{{1024, 512}}, {{4, 4}}, {{32, 64}}, {{64, 16}}, {{48, 48}}};
    for (const auto& sizes : cases) {
        const Packed p = Pack(sizes);
        EXPECT_EQ(p.atlas.width, 8u);
        EXPECT_EQ(p.atlas.height, 8u);
    }
    EXPECT_EQ(Pack({}).atlas.width, 0u);
    const Packed one = Pack({{512, 256}});
    EXPECT_EQ(one.atlas.width, 512u);
    EXPECT_EQ(one.atlas.height, 256u);
}

TEST(ZoneAtlas, PastTheBudgetEverythingLiesAtTheOrigin) {
    zntest::Logged();
    std::vector<ZoneAtlasSize> sizes(16, ZoneAtlasSize{512, 512});
    const Packed full = Pack(sizes);  // sixteen fill 2048 x 2048 exactly
    EXPECT_EQ(full.atlas.width, 2048u);
    ExpectPlaced(sizes, full);
    EXPECT_EQ(zntest::CountLogged(zntest::Logged(), L"Maximum groundcover texture budget exceeded"), 0u);
    // The sixteen already use all 4194304 texels, so even the smallest class goes past the budget.
    sizes.push_back({8, 8});
    const Packed over = Pack(sizes);
    EXPECT_EQ(over.atlas.width, 2048u);
    EXPECT_EQ(over.atlas.height, 2048u);
    for (const ZoneAtlasPos& at : over.at) {
        EXPECT_EQ(at.x, 0u);
        EXPECT_EQ(at.y, 0u);
    }
    EXPECT_EQ(zntest::CountLogged(zntest::Logged(), L"Maximum groundcover texture budget exceeded"), 1u);
}

TEST(ZoneAtlas, MixesPackWithoutOverlap) {
    // The seed is fixed, so every run packs the same 200 lists and a failure can be repeated.
    std::mt19937 random(3);
    for (unsigned round = 0; round < 200; ++round) {
        std::vector<ZoneAtlasSize> sizes;
        const unsigned n = 1 + random() % 40;
        for (unsigned i = 0; i < n; ++i) {
            const unsigned k = random() % 13;  // classes 0..12: 8 x 8 to 512 x 512
            // Odd classes are twice as wide as high: class 5 gives 8 << 3 = 64 by 8 << 2 = 32.
            sizes.push_back({8u << ((k + 1) >> 1), 8u << (k >> 1)});
        }
        const Packed p = Pack(sizes);
        uint64_t area = 0;
        for (const ZoneAtlasSize& s : sizes)
            area += (uint64_t)s.width * s.height;
        // Forty textures of 512 x 512 would need ten million texels, so some lists can exceed the
        // budget; their positions would all coincide and fail the overlap check.
        if (area > 2048u * 2048u)
            continue;
        ExpectPlaced(sizes, p);
        EXPECT_LE(area, (uint64_t)p.atlas.width * p.atlas.height);
    }
}

}  // namespace
