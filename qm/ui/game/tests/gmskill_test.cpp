// The skills' helpers as tables: the bar's grid and edge, the scaled values
// of a description over its ranks (0..12 for an attribute's skill, 0..15 for
// a title's), the text of each type and form, and the quarter-step numbers.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/text/coded.h"
#include "engine/text/text.h"
#include "qm/param/param.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/controls/gmctlskwidget.h"
#include "qm/ui/game/gmskill.h"
#include "qm/ui/game/gmskilltest.h"
// Last: it brings the system's headers, whose FrameRect would hide the frames'.
#include "qm/const/tests/consttest.h"

namespace {

// Checks the skill helpers against tables of inputs and wanted results. LoadSkills turns ROWS into
// skill records, and the GmSkillTexts fixture loads them and the default preferences before each
// test that reads a skill by id. The bar's geometry and the quarter numbers depend on their
// arguments alone, so those tests run without the fixture. Coded texts are compared by searching
// one for the characters of another, with the wanted part built by the same encoder.
const uint32_t E = SKILLFLAG_ELITE, H = SKILLFLAG_HALF_RANGE, T = SKILLFLAG_TOUCH;

struct Row {
    SkillId skill;
    uint32_t type, flags, profession, title, comboProvided, compat;
};
// Each row is one case for the type texts: 1 to 6 vary the flags of type 4, 7 to 10 the compat and
// combo values of type 14, and 14 and 15 the profession of type 22. Skills 1 and 16 differ only in
// title, 48 against 7, which gives them different top ranks. A changed row changes the ids wanted
// below.
const Row ROWS[] = {
    {1, 4, 0, 0, 48, 0, 0},   {2, 4, E, 0, 48, 0, 0},   {3, 4, H, 0, 48, 0, 0},     {4, 4, E | H, 0, 48, 0, 0},
    {5, 4, T, 0, 48, 0, 0},   {6, 4, T | H, 0, 48, 0, 0}, {7, 14, 0, 0, 48, 0, 2},  {8, 14, H, 0, 48, 0, 2},
    {9, 14, 0, 0, 48, 1, 8},  {10, 14, 0, 0, 48, 0, 3}, {11, 17, 0, 0, 48, 0, 0},   {12, 6, 0x800000, 0, 48, 0, 0},
    {13, 99, 0, 0, 48, 0, 0}, {14, 22, 0, 2, 48, 0, 0}, {15, 22, 0, 5, 7, 0, 0},    {16, 4, 0, 0, 7, 0, 0},
};

bool LoadSkills() {
    std::vector<SkillRecordRow> rows;
    for (const Row& r : ROWS) {
        SkillRecordRow row(r.skill);
        row.Word(12) = r.type;
        row.Word(16) = r.flags;
        row.Word(36) = r.compat;
        // Three fields share this word: the profession in the low byte, 5 in the next, the title
        // from bit 16 up. Skill 15 gives 5 | 0x500 | 0x70000 = 0x70505.
        row.Word(40) = r.profession | 5u << 8 | r.title << 16;
        row.Word(48) = r.comboProvided;
        row.Word(68) = row.Word(72) = 30;  // the third value the same at every rank
        // The pair holds the values at ranks 0 and 15, so rank 12 gives 10 + 90 * 12 / 15 = 82.
        row.Word(92) = 10, row.Word(96) = 100;  // the first grows
        // From 0 to 15 over 15 ranks, this value equals its rank.
        row.Word(100) = 0, row.Word(104) = 15;
        row.Word(152) = 5000, row.Word(156) = 5001;
        rows.push_back(row);
    }
    return LoadSkillRows(rows);
}

class GmSkillTexts : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadSkills());
        ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);  // the defaults: no local file here
        PrefInit();
    }
    // The tables outlive a test, so the made-up skills are dropped here.
    void TearDown() override { ConstTablesReset(); }
};

// Whether the coded text holds the other one's characters.
bool Holds(const wchar_t text[], const wchar_t part[]) {
    // An empty part would be found in every text, so the wanted text must have characters for a
    // match to mean anything.
    return std::wcsstr(text, part) != nullptr;
}

}  // namespace

TEST(GmSkillBar, TheGridFollowsTheBarsShape) {
    struct Case {
        float w, h;
        bool single;
        unsigned columns, rows;
        float size;
    };
    // The wanted grids are those whose columns over rows come nearest to w over h, not those with
    // the largest squares. For 50 x 160 the ratio is 0.3125, which is 0.1875 away from both 1/8
    // and 2/4. The square's side is then the smaller of w / columns and h / rows: 100 x 100 in 2
    // by 4 gives 25. A single bar skips the choice and keeps 8 by 1.
    const Case cases[] = {
        {400, 50, false, 8, 1, 50}, {200, 100, false, 4, 2, 50}, {100, 100, false, 2, 4, 25},
        {50, 160, false, 1, 8, 20},  // a tie between 1 and 2 columns takes 1
        {400, 0, false, 8, 1, 0},    {100, 100, true, 8, 1, 12.5f}, {400, 60, true, 8, 1, 50},
    };
    for (const Case& c : cases) {
        const GmSkillBarGrid g = GmSkillBarGetGrid(c.w, c.h, c.single);
        EXPECT_EQ(g.columns, c.columns) << c.w << " x " << c.h;
        EXPECT_EQ(g.rows, c.rows) << c.w << " x " << c.h;
        EXPECT_FLOAT_EQ(g.size, c.size) << c.w << " x " << c.h;
    }
}

TEST(GmSkillBar, ACentredBarDocksAtTheBottomOrTheLeft) {
    // A wide bar is judged by its height on the screen, a tall one by its place across it. Here
    // 375 + 25 = 400 is half of 800, and 475 + 25 = 500 half of 1000; both ties go to the lower
    // number's side.
    EXPECT_EQ(GmSkillBarEdge({300, 10}, {400, 50}, {1000, 800}), 0u);
    EXPECT_EQ(GmSkillBarEdge({300, 375}, {400, 50}, {1000, 800}), 0u) << "exactly centred";
    EXPECT_EQ(GmSkillBarEdge({300, 700}, {400, 50}, {1000, 800}), 3u);
    EXPECT_EQ(GmSkillBarEdge({475, 100}, {50, 400}, {1000, 800}), 1u) << "exactly centred";
    EXPECT_EQ(GmSkillBarEdge({900, 100}, {50, 400}, {1000, 800}), 2u);
}

TEST_F(GmSkillTexts, ADescriptionSpansItsSkillsRanks) {
    EXPECT_EQ(GmSkillGetDescriptionRankMax(1), 12u) << "an attribute's skill";
    EXPECT_EQ(GmSkillGetDescriptionRankMax(16), 15u) << "a title's skill";
    const uint32_t grows[2] = {10, 100}, same[2] = {30, 30}, small[2] = {0, 15}, falls[2] = {100, 0};
    struct Case {
        const uint32_t* values;
        unsigned low, high;
        GmSkillScaled want;
    };
    // Each value is low + (high - low) * rank / 15, also when the last rank is 12: at rank 7 the
    // first pair gives 10 + 42 = 52, and the falling one at 12 gives 100 - 80 = 20. The grows flag
    // is set for any pair whose ends differ, falling ones too.
    const Case cases[] = {
        {grows, 0, 12, {10, 82, true}},  {grows, 0, 15, {10, 100, true}}, {grows, 7, 7, {52, 52, true}},
        {same, 0, 12, {30, 30, false}},  {small, 0, 12, {0, 12, true}},   {small, 5, 5, {5, 5, true}},
        {falls, 0, 15, {100, 0, true}},  {falls, 12, 12, {20, 20, true}},
    };
    for (const Case& c : cases) {
        const GmSkillScaled v = GmSkillGetScaledValue(c.values, c.low, c.high);
        EXPECT_EQ(v.low, c.want.low) << c.values[0] << ".." << c.values[1] << " at " << c.low;
        EXPECT_EQ(v.high, c.want.high) << c.values[0] << ".." << c.values[1] << " at " << c.high;
        EXPECT_EQ(v.grows, c.want.grows);
    }
    // The whole range: 10..82 of the first value, in colour, at 0..12; 10..100 at 0..15.
    const TextParam range12[] = {{TEXT_PARAM_NUM1, 10, nullptr}, {TEXT_PARAM_NUM1 + 1, 82, nullptr}, {}};
    const TextParam range15[] = {{TEXT_PARAM_NUM1, 10, nullptr}, {TEXT_PARAM_NUM1 + 1, 100, nullptr}, {}};
    const std::wstring want12 = TextEncodeParams(859, range12), want15 = TextEncodeParams(859, range15);
    const std::wstring colour = TextEncodeLiteral(L"<c=#8fff8f>");
    TArray<wchar_t> attribute, title;
    GmSkillGetDescriptionText(1, &attribute);
    GmSkillGetDescriptionText(16, &title);
    EXPECT_TRUE(Holds(attribute.Ptr(), want12.c_str()));
    EXPECT_FALSE(Holds(attribute.Ptr(), want15.c_str()));
    EXPECT_TRUE(Holds(title.Ptr(), want15.c_str()));
    EXPECT_TRUE(Holds(attribute.Ptr(), colour.c_str()));
    // At one rank the same value is one number, not a range.
    TArray<wchar_t> atRank;
    GmSkillGetDescriptionAtRank(1, 12, &atRank);
    const TextParam number[] = {{TEXT_PARAM_NUM1, 82, nullptr}, {}};
    EXPECT_TRUE(Holds(atRank.Ptr(), std::wstring(TextEncodeParams(4, number)).c_str()));
    EXPECT_FALSE(Holds(atRank.Ptr(), want12.c_str()));
    TextFreeScratch();
}

TEST_F(GmSkillTexts, EachTypeAndFormHasItsText) {
    struct Case {
        SkillId skill;
        bool concise, plain;
        unsigned id;
    };
    const Case cases[] = {
        {1, true, false, 948},   {2, true, false, 949},    {3, true, false, 64890}, {4, true, false, 71977},
        {5, true, false, 64891}, {6, false, false, 948},   // touch and half range dropped first
        {2, true, true, 948},    {3, false, false, 948},   {7, true, false, 915},   {8, true, false, 64883},
        {9, true, false, 927},   {11, true, false, 1},     {12, true, false, 92313}, {14, true, false, 932},
    };
    // The call takes plain before concise, the reverse of the order in Case.
    for (const Case& c : cases)
        EXPECT_EQ(GmSkillTypeTextId(c.skill, c.plain, c.concise), c.id) << c.skill;
    // Records no form fits are the content's fault: logged, the missing text.
    CLogCapture log;
    // Skill 6 has a text only in the longer form above; asked for concisely, touch with half range
    // has none. Skill 15 shares its type with 14 and differs in profession and title.
    for (SkillId skill : {6u, 10u, 13u, 15u})
        EXPECT_EQ(GmSkillTypeTextId(skill, false, true), GM_SKILL_TYPE_TEXT_MISSING) << skill;
    EXPECT_EQ(log.Count(L"There is no string to describe"), 4u);
}

TEST(GmSkillQuarterFormat, ValuesGoToTheNearestQuarter) {
    struct Case {
        float value;
        uint32_t whole;
        unsigned quarter;
    };
    // The value is rounded in quarters and then split, so a carry can reach the whole number:
    // 0.875 is 3.5 quarters, rounds to 4 and becomes 1 and 0. Likewise 10.2 is 40.8 quarters,
    // rounds to 41 and becomes 10 and 1.
    const Case cases[] = {
        {0, 0, 0},    {0.25f, 0, 1}, {1.5f, 1, 2},   {0.1f, 0, 1}, {0.625f, 0, 2},  // 2.5 quarters: the even 2
        {0.375f, 0, 2}, {0.125f, 0, 1},  // half a quarter rounds to none, but a value above 0 shows one
        {2, 2, 0},    {2.75f, 2, 3}, {0.875f, 1, 0}, {10.2f, 10, 1},
    };
    for (const Case& c : cases) {
        const GmSkillQuarters q = GmSkillGetQuarters(c.value);
        EXPECT_EQ(q.whole, c.whole) << c.value;
        EXPECT_EQ(q.quarter, c.quarter) << c.value;
    }
    // The text: the number, then the quarter's character.
    TArray<wchar_t> text;
    GmSkillFormatQuarters(1.5f, &text);
    const TextParam one[] = {{TEXT_PARAM_NUM1, 1, nullptr}, {}};
    EXPECT_TRUE(Holds(text.Ptr(), std::wstring(TextEncodeParams(4, one)).c_str()));
    EXPECT_TRUE(Holds(text.Ptr(), L"\x00BD"));
    TArray<wchar_t> quarter;
    GmSkillFormatQuarters(0.25f, &quarter);
    EXPECT_TRUE(Holds(quarter.Ptr(), L"\x00BC"));
    EXPECT_FALSE(Holds(quarter.Ptr(), std::wstring(TextEncodeParams(4, one)).c_str()));
    // A negative value breaks the precondition and ends the process, so the call runs in a death
    // test that matches the assertion's text.
    EXPECT_DEATH(GmSkillGetQuarters(-0.5f), "value >= 0");
    TextFreeScratch();
}
