// Draw ordering: the rule of each sort group with its tie-breaks, and the
// per-key minimum depths rule 1 orders by.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/gr/grdrawsort.h"

namespace {

// Sorts copies of the keys in one group and answers their original positions.
std::vector<int> Order(unsigned group, const std::vector<GrDrawKey>& keys, bool keepDepths = false) {
    std::vector<const GrDrawKey*> list;
    for (const GrDrawKey& k : keys)
        list.push_back(&k);
    GrDrawMinDepths depths;
    if (keepDepths)
        IGrDrawCoverDepths(&depths, (unsigned)list.size(), list.data());
    else
        IGrDrawMinDepths(&depths, (unsigned)list.size(), list.data());
    IGrDrawSortGroup(group, depths, (unsigned)list.size(), list.data());
    std::vector<int> order;
    for (const GrDrawKey* k : list)
        order.push_back((int)(k - keys.data()));
    return order;
}

TEST(DrawSort, RulesOfTheGroups) {
    const unsigned expected[GR_SORTS] = {0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 2, 2};
    for (unsigned g = 0; g < GR_SORTS; ++g)
        EXPECT_EQ(IGrDrawSortRule(g), expected[g]) << g;
}

TEST(DrawSort, OrdersAndTieBreaks) {
    // {group, depth, shader, material, camera}
    const struct {
        const char* name;
        unsigned group;
        std::vector<GrDrawKey> keys;
        std::vector<int> order;
    } cases[] = {
        {"rule 1: camera breaks the tie", 1, {{1, 4, 2, 2, 9}, {1, 1, 2, 2, 3}}, {1, 0}},
        {"rule 2: camera breaks the tie", 5, {{5, 4, 2, 2, 9}, {5, 1, 2, 2, 3}}, {1, 0}},
        {"rule 3: camera breaks the tie", 12, {{12, 4, 2, 2, 9}, {12, 4, 2, 2, 3}}, {1, 0}},
        // Shader 7's nearest item is at 5, shader 3's at 9: all of shader 7 first.
        {"rule 1: nearest shader first",
         2,
         {{2, 9, 3, 1, 0}, {2, 20, 7, 1, 0}, {2, 5, 7, 2, 0}, {2, 30, 3, 1, 0}},
         {2, 1, 0, 3}},
        {"rule 1: equal minima by shader index", 3, {{3, 5, 8, 1, 0}, {3, 5, 4, 1, 0}}, {1, 0}},
        {"rule 1: nearest material within a shader",
         1,
         {{1, 8, 1, 6, 0}, {1, 2, 1, 9, 0}, {1, 4, 1, 6, 0}},
         {1, 0, 2}},
        {"rule 2: shader, then material", 15, {{15, 0, 2, 1, 0}, {15, 0, 1, 5, 0}, {15, 0, 1, 4, 0}}, {2, 1, 0}},
        {"rule 3: far to near", 13, {{13, 2, 0, 0, 0}, {13, 10, 0, 0, 0}}, {1, 0}},
        {"rule 3: equal depths by shader", 14, {{14, 3, 6, 0, 0}, {14, 3, 2, 0, 0}}, {1, 0}},
        // A depth clamped to 0 sorts as nearest.
        {"rule 1: depth 0 is nearest", 1, {{1, 1, 5, 0, 0}, {1, 0, 6, 0, 0}}, {1, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Order(c.group, c.keys), c.order) << c.name;
}

TEST(DrawSort, MinimumDepthsPerKey) {
    const float INF = std::numeric_limits<float>::infinity();
    const GrDrawKey a{1, 4, 2, 3, 0}, b{1, 1.5f, 2, 0, 0};
    const GrDrawKey* keys[] = {&a, &b};
    GrDrawMinDepths depths;
    IGrDrawMinDepths(&depths, 2, keys);
    ASSERT_EQ(depths.shader.Count(), 3u);
    EXPECT_EQ(depths.shader[0], INF);
    EXPECT_EQ(depths.shader[2], 1.5f);
    ASSERT_EQ(depths.material.Count(), 4u);
    EXPECT_EQ(depths.material[3], 4);
    EXPECT_EQ(depths.material[0], 1.5f);
    // Keeping them: old values stay, a key never seen before starts at 0.
    const GrDrawKey c{1, 7, 2, 5, 0};
    const GrDrawKey* more[] = {&c};
    IGrDrawCoverDepths(&depths, 1, more);
    EXPECT_EQ(depths.material[3], 4);
    ASSERT_EQ(depths.material.Count(), 6u);
    EXPECT_EQ(depths.material[5], 0);
    EXPECT_EQ(depths.material[4], 0);
    // A new call starts again from +infinity.
    IGrDrawMinDepths(&depths, 1, more);
    EXPECT_EQ(depths.material[3], INF);
    EXPECT_EQ(depths.material[5], 7);
}

}  // namespace
