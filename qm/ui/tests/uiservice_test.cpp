// The UI's small services: the frame-rate rule, anchor edges, territory
// names, the graphics chip lists and the display mode table.
#include <gtest/gtest.h>

#include "qm/ui/tests/uitest.h"
#include "qm/ui/ui.h"

namespace {

TEST(UiFrameRate, RuleByOptionPreferenceAndDisplay) {
    const struct {
        unsigned request;
        UiDisplayPacing pacing;
        unsigned rate;
    } cases[] = {
        {0, {true, 60, false, 100, 0}, 100},  // the option caps the maximum
        {0, {true, 60, false, 10, 0}, 15},    // and is clamped
        {60, {true, 60, false, 0, 1}, 30},    // FpsLimit 30 while inactive
        {0, {true, 60, false, 0, 1}, 30},
        {20, {true, 60, false, 0, 1}, 20},    // below the limit: clamped only
        {0, {true, 60, false, 0, 2}, 60},
        {0, {true, 75, true, 0, 3}, 0},       // the refresh with vertical sync: no limit
        {0, {true, 75, false, 0, 3}, 75},
        {0, {false, 0, false, 0, 3}, 60},     // no device: a 60 Hz display
        {0, {true, 60, false, 0, 0}, 400},
        {1000, {true, 60, false, 0, 0}, 400},
        {5, {true, 60, false, 0, 0}, 15},
        {400, {true, 60, true, 0, 0}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiFrameRateFor(c.request, c.pacing), c.rate)
            << c.request << " fps " << c.pacing.fpsOption << " limit " << c.pacing.fpsLimit;
}

TEST(UiAnchorEdges, NearestEdgesOrCentre) {
    const FrameVec2 parent = {1000, 800};
    const struct {
        FrameVec2 at, size;
        bool noCentre;
        unsigned anchors;
    } cases[] = {
        {{450, 350}, {100, 100}, false, 0},  // centred on both axes
        {{450, 350}, {100, 100}, true, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM},  // a tie keeps the low edges
        {{10, 20}, {100, 100}, false, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM},
        {{880, 690}, {100, 100}, false, FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_TOP},
        {{440, 20}, {100, 100}, false, FRAME_ANCHOR_BOTTOM},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiRectGetAnchorEdges(c.at, c.size, parent, c.noCentre), c.anchors) << c.at.x << ", " << c.at.y;
}

// The tournament party sort and the skill list's three tables; any other
// index has none, and both outs are cleared first.
TEST(UiPrefMapping, TheFourMappedValuesAndNoOther) {
    const struct {
        unsigned pref, pairs;
    } cases[] = {{0, 2}, {16, 3}, {17, 8}, {18, 3}, {1, 0}, {15, 0}, {19, 0}, {40, 0}};
    for (const auto& c : cases) {
        static const PrefValuePair stale = {7, 7};
        const PrefValuePair* table = &stale;
        unsigned count = 99;
        UiGetPrefValueMapping(c.pref, &table, &count);
        EXPECT_EQ(count, c.pairs) << c.pref;
        EXPECT_EQ(table != nullptr, c.pairs != 0) << c.pref;
    }
}

TEST(UiTerritory, TextIds) {
    const int territories[] = {0, 1, 2, 3, 4, 5, 6, -2, 7, -1};
    const unsigned ids[] = {2576, 2580, 2578, 2581, 2579, 2577, 2577, 2575, 100298, 100298};
    for (unsigned i = 0; i < 10; ++i)
        EXPECT_EQ(UiGetTerritoryTextId(territories[i]), ids[i]) << territories[i];
}

TEST(UiChips, ListsByVendorAndRange) {
    EXPECT_TRUE(UiChipWarnsAlways(0x10DE, 0x0020));
    EXPECT_TRUE(UiChipWarnsAlways(0x10DE, 0x002B));
    EXPECT_TRUE(UiChipWarnsAlways(0x5333, 0x8D04));
    EXPECT_FALSE(UiChipWarnsAlways(0x10DE, 0x0021));
    EXPECT_FALSE(UiChipWarnsAlways(0x10DE, 0x0110));
    EXPECT_TRUE(UiChipWarnsWhenNew(0x10DE, 0x0110));
    EXPECT_TRUE(UiChipWarnsWhenNew(0x8086, 0x7125));
    EXPECT_TRUE(UiChipWarnsWhenNew(0x1002, 0x4C5A));
    EXPECT_FALSE(UiChipWarnsWhenNew(0x1002, 0x4C58));
    EXPECT_FALSE(UiChipWarnsWhenNew(0x5333, 0x8A26));  // other vendors are not searched
}

TEST(UiModes, RatesSortedWithoutRepeats) {
    CUiModeTable* table = UiModeTableCreate();
    UiModeTableAdd(table, {1024, 768, 24}, 75);
    UiModeTableAdd(table, {1024, 768, 24}, 60);
    UiModeTableAdd(table, {1024, 768, 24}, 75);
    UiModeTableAdd(table, {1024, 768, 16}, 85);
    unsigned count = 0;
    const unsigned* rates = UiModeTableFind(table, {1024, 768, 24}, &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(rates[0], 60u);
    EXPECT_EQ(rates[1], 75u);
    EXPECT_EQ(UiModeTableFind(table, {800, 600, 24}, &count), nullptr);
    EXPECT_EQ(count, 0u);
    UiModeTableDestroy(table);
}

using UiServiceTest = UiTest;

TEST_F(UiServiceTest, StateWithoutGameFrameIsNone) {
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_NONE);
}

TEST_F(UiServiceTest, WikiUrls) {
    EXPECT_TRUE(UiUrlIsWiki("https://wiki.example.org/page"));
    EXPECT_FALSE(UiUrlIsWiki("https://www.example.org/wiki"));
}

}  // namespace
