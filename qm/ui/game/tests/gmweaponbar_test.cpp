// The weapon set bar's grid and selection rules.
#include <gtest/gtest.h>

#include "qm/ui/game/gmweaponbar.h"

TEST(GmWeaponBar, GridFollowsTheBarsAspect) {
    struct Case {
        float w, h;
        unsigned columns, rows;
        float cell;
    };
    const Case cases[] = {
        {208, 52, 4, 1, 52},    // four times wider than high: one row
        {100, 100, 2, 2, 57.142857f},  // square: 2 x 2, cells overlapping by a quarter
        {52, 208, 1, 4, 52},    // tall: one column
        {169, 52, 4, 1, 52},    // 3.25 cells wide: four overlapping cells
        {200, 0, 4, 1, 0},      // no height: cell 0
        {150, 100, 2, 2, 57.142857f},  // aspect 1.5 is nearer 1 than 4
        {250, 100, 2, 2, 57.142857f},  // 2.5: a tie between 1 and 4 takes the smaller
    };
    for (const Case& c : cases) {
        const GmWeaponBarGrid grid = GmWeaponBarGetGrid(c.w, c.h);
        EXPECT_EQ(grid.columns, c.columns) << c.w << " x " << c.h;
        EXPECT_EQ(grid.rows, c.rows) << c.w << " x " << c.h;
        EXPECT_NEAR(grid.cell, c.cell, 1e-3) << c.w << " x " << c.h;
    }
    // Slots from the upper left, a quarter overlapping; the measure is what they cover.
    const GmWeaponBarGrid square = GmWeaponBarGetGrid(100, 100);
    const FrameRect s3 = GmWeaponBarSlotRect(square, 3, 100);
    EXPECT_NEAR(s3.x0, 0.75f * square.cell, 1e-3);
    EXPECT_NEAR(s3.y0, 100 - 0.75f * square.cell - square.cell, 1e-3);
    const FrameVec2 size = GmWeaponBarMeasure(GmWeaponBarGetGrid(169, 52));
    EXPECT_NEAR(size.x, 169, 1e-3);
    EXPECT_NEAR(size.y, 52, 1e-3);
}

TEST(GmWeaponBar, SelectingAsksOnceUntilTheServerAnswers) {
    GmWeaponBarState state = {0, -1};
    GmWeaponBarAction a = GmWeaponBarSelect(&state, 2, true, false, false, true);
    EXPECT_TRUE(a.request && a.highlight);
    EXPECT_EQ(state.pending, 2);
    // The second selection before the answer (another click, the release) asks nothing.
    a = GmWeaponBarSelect(&state, 2, true, false, false, true);
    EXPECT_FALSE(a.request || a.highlight || a.dropBundle);
    a = GmWeaponBarSelect(&state, 1, true, false, false, true);
    EXPECT_FALSE(a.request);
    // The answer for the pending set makes it current.
    EXPECT_TRUE(GmWeaponBarSetChanged(&state, 2));
    EXPECT_EQ(state.current, 2);
    EXPECT_EQ(state.pending, -1);
    // A change nothing asked for leaves the bar as it is; a refusal clears the request.
    EXPECT_FALSE(GmWeaponBarSetChanged(&state, 3));
    EXPECT_EQ(state.current, 2);
    GmWeaponBarSelect(&state, 0, true, false, false, false);
    GmWeaponBarRefused(&state);
    EXPECT_EQ(state.current, 2);
    EXPECT_EQ(state.pending, -1);
}

TEST(GmWeaponBar, TheActiveSetDropsABundleAndDisabledSetsDoNothing) {
    GmWeaponBarState state = {1, -1};
    GmWeaponBarAction a = GmWeaponBarSelect(&state, 1, true, true, false, true);
    EXPECT_TRUE(a.dropBundle);
    EXPECT_FALSE(a.request);
    a = GmWeaponBarSelect(&state, 1, true, false, false, true);
    EXPECT_FALSE(a.dropBundle || a.request);
    a = GmWeaponBarSelect(&state, 3, false, false, true, true);
    EXPECT_FALSE(a.request || a.equip);
    EXPECT_EQ(state.pending, -1);
    // With the report key held the set's items are equipped as well, when it has any.
    EXPECT_TRUE(GmWeaponBarSelect(&state, 1, true, false, true, true).equip);
    EXPECT_FALSE(GmWeaponBarSelect(&state, 1, true, false, true, false).equip);
}

TEST(GmWeaponBar, CyclingSkipsDisabledSets) {
    const bool sets02[] = {true, false, true, false};
    GmWeaponBarState state = {0, -1};
    EXPECT_EQ(GmWeaponBarCycle(state, 0, true, sets02), 2u);
    state.current = 2;
    EXPECT_EQ(GmWeaponBarCycle(state, 0, true, sets02), 0u);
    EXPECT_EQ(GmWeaponBarCycle(state, 0, false, sets02), 0u);
    // No current set: from the active one; no other enabled set: back at the start.
    state.current = -1;
    EXPECT_EQ(GmWeaponBarCycle(state, 2, false, sets02), 0u);
    const bool only1[] = {false, true, false, false};
    state.current = 1;
    EXPECT_EQ(GmWeaponBarCycle(state, 1, true, only1), 1u);
}
