// The level bar's sizes, fill and button placement.
#include <gtest/gtest.h>

#include "qm/ui/game/gmlevelprogress.h"

namespace {

TEST(GmLevelProgress, SizesAlongTheLongerSide) {
    const struct {
        FrameVec2 limit, size;
    } cases[] = {
        {{500, 100}, {500, 40}}, {{500, 20}, {500, 20}}, {{500, 2}, {500, 4}},
        {{100, 500}, {40, 500}}, {{2, 500}, {4, 500}},   {{30, 30}, {30, 4}},
    };
    for (const auto& c : cases) {
        const FrameVec2 s = GmLevelProgressSize(c.limit);
        EXPECT_FLOAT_EQ(s.x, c.size.x) << c.limit.x << " x " << c.limit.y;
        EXPECT_FLOAT_EQ(s.y, c.size.y) << c.limit.x << " x " << c.limit.y;
    }
}

TEST(GmLevelProgress, FillsWithinTheLevelAndHoldsExperienceToItsBounds) {
    const struct {
        uint32_t experience, start, end, maximum, value;
    } cases[] = {
        {1500, 1000, 3000, 2000, 500},
        {1000, 1000, 3000, 2000, 0},
        {3000, 1000, 3000, 2000, 2000},
        {900, 1000, 3000, 2000, 0},            // below the level: held to its start
        {0xFFFFFFF0, 1000, 3000, 2000, 2000},  // beyond it: held to its end
        {5000000, 4000000, 0xFFFFFFFF, 1, 1},  // the highest level: a full bar
        {10, 20, 20, 1, 1},                    // bounds that make no level
    };
    for (const auto& c : cases) {
        uint32_t maximum = 0, value = 0;
        GmLevelProgressFill(c.experience, c.start, c.end, &maximum, &value);
        EXPECT_EQ(maximum, c.maximum) << c.experience;
        EXPECT_EQ(value, c.value) << c.experience;
    }
}

TEST(GmLevelProgress, TheButtonFacesTheMiddleOfTheScreen) {
    const struct {
        FrameVec2 bar, button;
        bool vertical, lower, right;
        FrameRect rect;  // x, y, width, height
    } cases[] = {
        {{400, 12}, {80, 20}, false, false, false, {0, -21, 400, 20}},   // widened, below the bar
        {{400, 12}, {80, 20}, false, true, true, {0, 13, 400, 20}},      // above it in the lower half
        {{400, 12}, {500, 20}, false, true, true, {-100, 13, 500, 20}},  // wider: its right end at the bar's
        {{12, 400}, {80, 20}, true, true, false, {-34, 401, 80, 20}},    // centred on a vertical bar
    };
    for (const auto& c : cases) {
        const FrameRect r = GmLevelProgressButton(c.bar, c.button, c.vertical, c.lower, c.right);
        EXPECT_FLOAT_EQ(r.x0, c.rect.x0);
        EXPECT_FLOAT_EQ(r.y0, c.rect.y0);
        EXPECT_FLOAT_EQ(r.x1, c.rect.x1);
        EXPECT_FLOAT_EQ(r.y1, c.rect.y1);
    }
}

}  // namespace
