// Colour adjustments of adjustment bytes, the streak classes' rows and the
// team colours' default.
#include <gtest/gtest.h>

#include "qm/const/constcolor.h"
#include "qm/const/conststreak.h"

namespace {

TEST(ConstColor, AdjustmentsOfBytes) {
    // Bytes count as signed, so 136 means 136 - 256 = -120. Saturation and value are 1 plus a
    // hundredth of that: 120 gives 2.20 and -120 gives -0.20, with no clamp at 0. A negative hue
    // gets 100 added once before scaling, so -2 becomes 98, but -120 only reaches -20 and stays
    // negative.
    struct Case {
        uint8_t h, s, v;
        float hue, saturation, value;
    } cases[] = {
        {0, 0, 0, 0, 1, 1},
        {19, 0, 246, 19 * 0.06283186f, 1, 1 - 0.10f},   // 246 is -10
        {136, 136, 136, (-120 + 100) * 0.06283186f, 1 - 1.20f, 1 - 1.20f},
        {254, 120, 120, (-2 + 100) * 0.06283186f, 2.20f, 2.20f},
        {0x80, 0x7F, 0x80, (-128 + 100) * 0.06283186f, 2.27f, 1 - 1.28f},
    };
    for (const Case& c : cases) {
        const ConstColorAdjust a = ConstColorGetAdjust(c.h, c.s, c.v);
        // The cast prints the byte as a number; a uint8_t would go out as a character.
        EXPECT_FLOAT_EQ(a.hue, c.hue) << (int)c.h;
        EXPECT_NEAR(a.saturation, c.saturation, 1e-6f) << (int)c.s;
        EXPECT_NEAR(a.value, c.value, 1e-6f) << (int)c.v;
    }
}

TEST(ConstColor, StreakClassesAndTeamDefaults) {
    EXPECT_EQ(ConstStreakGetClass(0).maxSegments, 0u);
    // Class 0 is the empty one, without segments, so the common rules start at 1.
    for (unsigned c = 1; c < STREAK_CLASSES; ++c) {
        const ConstStreakClass& row = ConstStreakGetClass(c);
        EXPECT_EQ(row.maxSegments, 128u) << c;
        EXPECT_GT(row.fadeTime, 0) << c;
        EXPECT_TRUE(row.fileId == 0 || row.fileId == 9192 || row.fileId == 85014) << c;
    }
    EXPECT_EQ(ConstStreakGetClass(9).alpha, 200);
    EXPECT_FLOAT_EQ(ConstStreakGetClass(9).fadeTime, 1.5f);
    const ConstColorTeam& t = ConstColorTeamGet(3);
    EXPECT_EQ(t.brightness, 0);
    EXPECT_EQ(t.contrast, 1);
    EXPECT_EQ(t.hue, 0);
    EXPECT_EQ(t.saturation, 1);
    EXPECT_EQ(t.value, 1);
}

}  // namespace
