// The mission progress panel's bars: their values, the smoothing of
// mission 467's and the items' arrangement by the panel's shape and place.
#include <gtest/gtest.h>

#include <cmath>

#include "qm/ui/game/gmmissionprogress.h"

namespace {

TEST(GmMissionProgress, BarValues) {
    const struct {
        float value;
        unsigned shown;
    } cases[] = {{-0.2f, 0}, {0, 0}, {0.5f, 1024}, {1, 2048}, {1.5f, 2048}, {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GmProgressBarValue(c.value), c.shown) << c.value;
}

TEST(GmMissionProgress, AJumpIsShownGradually) {
    GmProgressSpring s = {0, 1, 0};
    for (unsigned frame = 0; frame < 60; ++frame)
        GmProgressSmooth(&s, 1.0f / 60, 0.5f);
    EXPECT_NEAR(s.shown, 0.9f, 0.02f);  // about 0.9 of the way after a second
    for (unsigned frame = 0; frame < 600; ++frame)
        GmProgressSmooth(&s, 1.0f / 60, 0.5f);
    EXPECT_NEAR(s.shown, 1, 1e-4);
}

TEST(GmMissionProgress, ItemsGrowAwayFromTheNearestEdge) {
    const FrameVec2 bars[2] = {{300, 30}, {300, 20}}, columns[2] = {{16, 100}, {20, 100}};
    const struct {
        FrameVec2 panel;
        bool lower, left;
        const FrameVec2* sizes;
        FrameVec2 at[2];
    } cases[] = {
        {{300, 100}, true, true, bars, {{0, 0}, {0, 33}}},        // upward from the lower left, 3 apart
        {{300, 100}, false, true, bars, {{0, 70}, {0, 47}}},      // downward from the top
        {{400, 100}, true, false, bars, {{100, 0}, {100, 33}}},   // against the right edge
        {{100, 300}, true, true, columns, {{0, 0}, {18, 0}}},     // rightward, 2 apart
        {{100, 300}, false, false, columns, {{84, 200}, {62, 200}}},  // leftward from the upper right
    };
    for (const auto& c : cases) {
        FrameVec2 at[2];
        GmProgressLayOut(c.panel, c.lower, c.left, c.sizes, 2, at);
        for (unsigned i = 0; i < 2; ++i) {
            EXPECT_FLOAT_EQ(at[i].x, c.at[i].x) << c.panel.x << " x " << c.panel.y << " item " << i;
            EXPECT_FLOAT_EQ(at[i].y, c.at[i].y) << c.panel.x << " x " << c.panel.y << " item " << i;
        }
    }
    EXPECT_EQ(GmProgressOrientation({300, 100}), 0u);
    EXPECT_EQ(GmProgressOrientation({100, 100}), 1u);
}

}  // namespace
