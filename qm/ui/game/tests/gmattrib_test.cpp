// The attributes window's rules: the experience bar of a step and of the
// last step (full, still with its number), the tip's text by level, the
// factions shown, and a statistic without a label.
#include <gtest/gtest.h>

#include "base/rtl/tests/logcapture.h"
#include "qm/ui/game/attributes/attributes.h"

TEST(GmAttrib, TheExperienceBarOfAStepAndOfTheLast) {
    const struct {
        uint32_t experience, start, end, level;
        uint32_t maximum, value;
        unsigned tip;
        uint32_t tipNumber;
    } cases[] = {
        {1500, 1000, 3000, 3, 2000, 500, 774, 1500},
        {1500, 1000, 3000, 20, 2000, 500, 775, 1500},     // from level 20 the tip speaks of skill points
        {90000, 80000, 0xFFFFFFFF, 20, 1, 1, 775, 0},     // no further step: a full bar
    };
    for (const auto& c : cases) {
        const GmAttribExperience e = GmAttribGetExperience(c.experience, c.start, c.end, c.level);
        EXPECT_EQ(e.maximum, c.maximum) << c.experience;
        EXPECT_EQ(e.value, c.value) << c.experience;
        EXPECT_EQ(e.tipText, c.tip) << c.level;
        EXPECT_EQ(e.tipNumber, c.tipNumber) << c.experience;
    }
}

TEST(GmAttrib, FactionTwoAloneUntilTheWorldOrATotalShowsTheOthers) {
    uint32_t stats[15] = {};
    unsigned shown[4];
    ASSERT_EQ(GmAttribFactionsShown(0, stats, shown), 1u);
    EXPECT_EQ(shown[0], 2u);
    EXPECT_EQ(GmAttribFactionsShown(2, stats, shown), 4u);
    EXPECT_EQ(shown[0], 2u);
    EXPECT_EQ(shown[3], 3u);
    for (unsigned total : {2u, 4u, 6u}) {
        uint32_t some[15] = {};
        some[total] = 1;
        EXPECT_EQ(GmAttribFactionsShown(0, some, shown), 4u) << total;
    }
    stats[12] = 9;  // faction 2's own total shows no other
    EXPECT_EQ(GmAttribFactionsShown(0, stats, shown), 1u);
}

TEST(GmAttrib, AStatisticWithoutALabelIsLogged) {
    EXPECT_EQ(GmCharStatGetLabel(9), 768u);
    EXPECT_EQ(GmCharStatGetLabel(13), 772u);
    CLogCapture log;
    EXPECT_EQ(GmCharStatGetLabel(5), 3u);
    EXPECT_EQ(log.Count(L"GmCharStat has no name for stat 5."), 1u);
}
