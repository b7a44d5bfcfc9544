// The titles page's rules: the order (a title at its top tier first, then
// class, rank and progress, and titles equal in all of these in the order
// they arrived), the bar of a tenths title, of one at its top tier and of
// one on its way, and the tip of a title whose next tier has no name.
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclititle.h"
#include "qm/ui/game/attributes/attributes.h"

namespace {

class GmAttribTitles : public testing::Test {
protected:
    void SetUp() override {
        FrameCoreStart(640, 480);
        for (uint32_t tier = 1; tier <= 4; ++tier) {
            ASSERT_TRUE(CharCliTitleTierSet(tier, {0, tier, tier * 100}));
            CharCliTitleTierSetName(tier, 0, tier == 4 ? 0 : 500 + tier);
        }
        ASSERT_TRUE(CharCliTitleTierSet(5, {0, 0, 0}));  // no rank
    }
    void TearDown() override {
        for (uint32_t tier = 1; tier <= 5; ++tier)
            CharCliTitleTierSetName(tier, 0, 0);
        CharCliTitleReset();
        FrameCoreStop();
    }
    // {flags, points, tier, start, next tier, next points}
    static void Title(unsigned title, uint32_t flags, uint32_t points, uint32_t tier, uint32_t start, uint32_t next,
                      int32_t nextPoints) {
        ASSERT_TRUE(CharCliTitleSet(title, {flags, points, tier, start, next, nextPoints, 5000, 1, 600, 700}));
    }
};

}  // namespace

TEST_F(GmAttribTitles, TheOrderIsStrictWithTitlesAlikeInTheirArrivalOrder) {
    Title(9, 0, 150, 2, 100, 3, 300);   // a quarter on the way
    Title(5, 0, 150, 2, 100, 3, 300);   // alike, arrived later
    Title(20, 0, 900, 3, 400, 0, -1);   // at its top tier
    Title(12, 0, 250, 2, 100, 3, 300);  // further along
    Title(30, 0, 10, 5, 0, 3, 300);     // a tier without a rank: the last class
    Title(31, 1, 10, 3, 0, 4, 400);     // tenths: the middle class
    const unsigned order[] = {20, 12, 9, 5, 31, 30};
    for (unsigned i = 0; i < 6; ++i)
        for (unsigned j = 0; j < 6; ++j)
            EXPECT_EQ(GmAttribTitleAfter(order[i], order[j]), i > j) << order[i] << " after " << order[j];
    // The higher rank first among the same class.
    Title(40, 0, 350, 3, 300, 4, 400);
    EXPECT_TRUE(GmAttribTitleAfter(12, 40));
}

TEST_F(GmAttribTitles, TheBarsOfATenthsATopAndAnOnTheWayTitle) {
    Title(1, 1, 1234, 2, 0, 3, 300);
    const GmAttribTitleBar tenths = GmAttribGetTitleBar(1);
    EXPECT_EQ(tenths.maximum, 1000u);
    EXPECT_EQ(tenths.value, 1000u);
    const TextParam points[] = {{TEXT_PARAM_NUM1, 123}, {TEXT_PARAM_NUM1 + 1, 4}, {}};
    const std::wstring tenthsText = TextEncodeParams(33145, points);
    const TextParam name[] = {{TEXT_PARAM_SEGMENT1, 0, tenthsText.c_str()}, {}};
    EXPECT_EQ(std::wstring(tenths.text), TextEncodeParams(600, name));

    Title(2, 0, 900, 3, 400, 0, -1);
    const GmAttribTitleBar top = GmAttribGetTitleBar(2);
    EXPECT_EQ(top.maximum, 1u);
    EXPECT_EQ(top.value, 1u);

    Title(3, 0, 150, 2, 100, 3, 300);
    const GmAttribTitleBar on = GmAttribGetTitleBar(3);
    EXPECT_EQ(on.maximum, 200u);
    EXPECT_EQ(on.value, 50u);
}

TEST_F(GmAttribTitles, ANextTierWithoutANameIsLeftOutOfTheTip) {
    Title(12, 0, 500, 3, 400, 4, 800);
    CLogCapture log;
    const std::wstring tip = GmAttribGetTitleTip(12);
    EXPECT_EQ(log.Count(L"tier 4 of title 12 has no name"), 1u);
    const TextParam points[] = {{TEXT_PARAM_NUM1, 500}, {}};
    const std::wstring plain = TextEncodeParams(4, points);
    const TextParam want[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(1)}, {TEXT_PARAM_SEGMENT1 + 1, 0, plain.c_str()}, {}};
    EXPECT_EQ(tip, TextEncodeParams(700, want));

    // A named next tier, and none logged.
    Title(13, 0, 150, 2, 100, 3, 300);
    CLogCapture quiet;
    GmAttribGetTitleTip(13);
    EXPECT_EQ(quiet.Count(L"has no name"), 0u);
}

TEST_F(GmAttribTitles, ATitleOrTierPastTheTablesIsRefused) {
    CLogCapture log;
    EXPECT_FALSE(CharCliTitleSet(CHAR_TITLES, {0, 1, 1, 0, 2, 100, 100, 1, 600, 700}));
    EXPECT_FALSE(CharCliTitleSet(1, {0, 1, CHAR_TITLE_TIERS, 0, 2, 100, 100, 1, 600, 700}));
    EXPECT_FALSE(CharCliTitleSet(1, {0, 1, 1, 0, CHAR_TITLE_TIERS, 100, 100, 1, 600, 700}));
    EXPECT_FALSE(CharCliTitleTierSet(CHAR_TITLE_TIERS, {0, 1, 1}));
    EXPECT_EQ(log.Count(L"refused"), 4u);
    unsigned cursor = 0;
    EXPECT_EQ(CharCliTitleEnum(&cursor), -1);
}
