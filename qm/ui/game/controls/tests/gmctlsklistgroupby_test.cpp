// The skill list's groupings over a table of generated skills: each sort
// method's group code, sort code and title, the orders of groups and
// entries, and the menus of the list's buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/text/coded.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/const/constchar.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/controls/gmctlsklist.h"
#include "qm/ui/game/controls/gmctlskwidget.h"
// Last: it brings the system's headers, whose FrameRect would hide the frames'.
#include "qm/const/tests/consttest.h"

namespace {

// Stands for an endless recharge. The expected group code and sort code of skill 3 under method 5
// are this very value, so endless comes after every count of seconds in the table.
const uint32_t NONE = CONST_SKILL_RECHARGE_NONE;
// A record holds 51 for no attribute and 48 for no title. Skills with neither fall under group
// code 51, while title groups start at 52, so title 3 becomes 55 and cannot meet an attribute's
// code.
const uint8_t NO_ATTR = 51, NO_TITLE = 48;

// skill: attribute, title, chapter, energy, adrenaline, flags, profession, recharge, type, activation, weapons, combo
struct Row {
    SkillId skill;
    uint8_t attribute, title;
    uint32_t chapter, energy, adrenaline, flags, profession, recharge, type;
    float activation;
    uint32_t weapons, combo;
};
const Row ROWS[] = {
    {1, 10, NO_TITLE, 0, 5, 0, 0, 2, 8, 4, 2.0f, 0, 0},
    {2, NO_ATTR, 3, 1, 0, 26, 4, 3, 0, 14, 0, 0x9, 2},
    {3, NO_ATTR, NO_TITLE, 3, 0, 0, 0, 0, NONE, 6, 0.25f, 0, 0},
    {4, NO_ATTR, NO_TITLE, 2, 0, 0, 0x800000, 5, 20, 6, 0, 0, 0},
    {5, 7, NO_TITLE, 0, 10, 0, 4, 4, 0, 16, 0.75f, 0, 0},
    {6, NO_ATTR, NO_TITLE, 0, 0, 100, 0, 7, 1, 22, 0, 0, 0},
    // Records no grouping can place: both an attribute and a title, a
    // campaign and a profession past the last.
    {7, 4, 2, 9, 0, 0, 0, 12, 0, 300, 0, 0, 0},
};
const AgentId USER = 100;

// Builds one record per row and loads them as a whole. Several fields share a word: for skill 1,
// Word(40) holds profession 2, attribute 10 and title 48 as 2 | 10 << 8 | 48 << 16 = 0x300A02.
bool LoadSkills() {
    std::vector<SkillRecordRow> rows;
    for (const Row& r : ROWS) {
        SkillRecordRow row(r.skill);
        row.Word(8) = r.chapter;
        row.Word(12) = r.type;
        row.Word(16) = r.flags;
        row.Word(36) = r.weapons;
        row.Word(40) = r.profession | (uint32_t)r.attribute << 8 | (uint32_t)r.title << 16;
        row.Word(48) = r.combo;
        row.Word(52) = r.energy << 8;
        row.Word(56) = r.adrenaline;
        // The float's bits are copied as they are. An assignment would convert the number, so that
        // 0.25 would be stored as integer 0.
        memcpy(&row.Word(60), &r.activation, 4);
        row.Word(76) = r.recharge;
        rows.push_back(row);
    }
    return LoadSkillRows(rows);
}

// The three text hooks return ids in ranges of their own, so an expected title tells which hook
// was asked and with what: 70010 is attribute 10, 71003 title 3, 72001 the type of skill 1.
unsigned AttributeText(unsigned attribute) {
    return 70000 + attribute;
}
unsigned TitleText(unsigned title) {
    return 71000 + title;
}
unsigned TypeText(SkillId skill) {
    return 72000 + skill;
}
bool Allowed(SkillId) {
    return true;
}
void Tip(FrameId, SkillId, AgentId) {}
// The order must follow the hook struct's fields. AttributeText and TitleText have the same
// signature, so swapping them would still compile; only the expected titles of method 0 would show
// it.
const GmCtlSkillListHooks HOOKS = {Allowed, TypeText, AttributeText, TitleText, Tip};

// Returns a std::wstring so that the text is copied out before the buffer b is destroyed at the
// end of the function.
std::wstring Id(unsigned id) {
    TArray<wchar_t> b;
    return TextBufferEncodeId(&b, id);
}
// A coded text with one number in it. The empty entry closes the parameter list, which carries no
// count.
std::wstring Num(unsigned id, uint32_t n) {
    TArray<wchar_t> b;
    const TextParam p[] = {{TEXT_PARAM_NUM1, n, nullptr}, {}};
    return TextBufferEncodeParams(&b, id, p);
}
// A coded text with another nested in it. The parameter only borrows inner's characters, which
// stay alive until the call has returned.
std::wstring Seg(unsigned id, const std::wstring& inner) {
    TArray<wchar_t> b;
    const TextParam p[] = {{TEXT_PARAM_SEGMENT1, 0, inner.c_str()}, {}};
    return TextBufferEncodeParams(&b, id, p);
}

class SkillListGrouping : public testing::Test {
protected:
    // The user gets primary profession 2 and secondary 3. This is what makes method 4 give sort
    // code 1 to skill 1, 2 to skill 2 and 3 to skill 5, whose profession 4 is neither.
    void SetUp() override {
        ASSERT_TRUE(LoadSkills());
        GmCtlSkillListSetHooks(&HOOKS);
        ASSERT_TRUE(CharCliBuildSetProfessions(USER, 2, 3));
    }
    // The hooks, the professions and the skill table outlive the fixture object, so each is put
    // back here; a later test would otherwise start with this one's data.
    void TearDown() override {
        GmCtlSkillListSetHooks(nullptr);
        CharCliBuildReset();
        ConstTablesReset();
    }
};

}  // namespace

TEST_F(SkillListGrouping, EachMethodPlacesEachSkill) {
    struct Case {
        unsigned method;
        SkillId skill;
        AgentId user;
        // The code tells groups apart and the sort code orders them. They may differ: attribute
        // groups have codes of their own but share sort code 0, which leaves their order to the
        // headers.
        uint32_t code, sortCode;
        std::wstring title;
    };
    // Under method 2 the upper half of the code is the kind of cost and the lower half the amount,
    // so 100 adrenaline (0x10004) still sorts before 5 energy (0x20005). Under method 6 skill 2
    // packs to 0x20090E0B, its weapons 0x9 in the third byte. The type is not always carried over
    // as it stands: skill 5 has type 16 but expects 10. Skill 4 differs from skill 3 in the byte
    // above the type, as it does in its flags.
    const Case cases[] = {
        // By attribute, else title track: attributes first, then titles, then neither.
        {0, 1, 0, 10, 0, Id(70010)},
        {0, 2, 0, 3 + 52, 1, Id(71003)},
        {0, 3, 0, 51, 2, Id(886)},
        // By campaign: the core's own text, the others' short names.
        {1, 1, 0, 0, 0, Id(888)},
        {1, 3, 0, 3, 3, Id(ConstChapterGetShortText(3))},
        // By cost: none, then adrenaline in strikes of 25 (26 shows 2), then energy.
        {2, 3, 0, 0, 0, Id(892)},
        {2, 2, 0, 0x10002, 0x10002, Num(58915, 2)},
        {2, 6, 0, 0x10004, 0x10004, Num(58915, 4)},
        {2, 1, 0, 0x20005, 0x20005, Num(58916, 5)},
        // Elite first.
        {3, 5, 0, 0, 0, Id(59869)},
        {3, 1, 0, 1, 1, Id(59870)},
        // By profession: none, the user's primary, secondary, the others; without a user 4.
        {4, 3, USER, 0, 0, Seg(57818, Id(ConstCharGetProfessionName(0)))},
        {4, 1, USER, 2, 1, Seg(57820, Id(ConstCharGetProfessionName(2)))},
        {4, 2, USER, 3, 2, Seg(57822, Id(ConstCharGetProfessionName(3)))},
        {4, 5, USER, 4, 3, Seg(57819, Id(ConstCharGetProfessionName(4)))},
        {4, 1, 0, 2, 4, Seg(57821, Id(ConstCharGetProfessionName(2)))},
        // By recharge: none, endless, seconds.
        {5, 2, 0, 0, 0, Id(58917)},
        {5, 3, 0, NONE, NONE, Id(58918)},
        {5, 1, 0, 8, 8, Num(58919, 8)},
        // By type, all at sort code 0: c << 28 | d << 16 | t << 8 | b.
        {6, 1, 0, 4u << 28 | 4 << 8 | 11, 0, Id(72001)},
        {6, 2, 0, 2u << 28 | 9 << 16 | 14 << 8 | 11, 0, Id(72002)},  // an attack by weapons and combo stage
        {6, 3, 0, 4u << 28 | 6 << 8 | 11, 0, Id(72003)},
        {6, 4, 0, 4u << 28 | 1 << 16 | 6 << 8 | 11, 0, Id(72004)},
        {6, 5, 0, 4u << 28 | 10 << 8 | 11, 0, Id(72005)},
        {6, 6, 0, 4u << 28 | 22 << 8 | 7, 0, Id(72006)},
        // By activation in milliseconds.
        {7, 2, 0, 0, 0, Id(58920)},
        {7, 3, 0, 250, 250, Seg(58921, L"")},
        {7, 1, 0, 2000, 2000, Seg(58921, L"")},
    };
    for (const Case& c : cases) {
        const GmSkillListGroupKey key = GmCtlSkillListGroupOf(c.method, c.skill, c.user);
        EXPECT_EQ(key.code, c.code) << "method " << c.method << " skill " << c.skill;
        EXPECT_EQ(key.sortCode, c.sortCode) << "method " << c.method << " skill " << c.skill;
        TArray<wchar_t> title;
        GmCtlSkillListGroupTitle(c.method, c.skill, c.user, &title);
        // The method 7 titles with a time are only placeholders in the table and are not compared;
        // the expected text is built here from the record's activation. Code 0, an instant skill,
        // has a fixed title and takes the other branch.
        if (c.method == 7 && c.code) {
            // The time is nested in quarter seconds; its text is the widgets' own.
            TArray<wchar_t> time;
            GmSkillFormatQuarters(ConstSkillGetData(c.skill).activationSeconds, &time);
            EXPECT_EQ(std::wstring(title.Ptr()), Seg(58921, time.Ptr())) << c.skill;
        } else {
            EXPECT_EQ(std::wstring(title.Ptr()), c.title) << "method " << c.method << " skill " << c.skill;
        }
    }
}

TEST_F(SkillListGrouping, RecordsNoMethodCanPlaceAreLoggedAndGoWithTheNones) {
    // Must exist before the first grouping call, so that the messages of all the calls below are
    // counted.
    CLogCapture log;
    EXPECT_EQ(GmCtlSkillListGroupOf(0, 7, 0).code, 51u) << "both an attribute and a title";
    EXPECT_EQ(GmCtlSkillListGroupOf(0, 7, 0).sortCode, 2u);
    EXPECT_EQ(GmCtlSkillListGroupOf(1, 7, 0).code, 0u) << "campaign 9";
    EXPECT_EQ(GmCtlSkillListGroupOf(4, 7, USER).code, 0u) << "profession 12";
    // Type 300 does not fit the code's type byte. Cut to eight bits it would pass for type 44; the
    // expected byte is 0 instead, giving 0x4000000B.
    EXPECT_EQ(GmCtlSkillListGroupOf(6, 7, 0).code, 4u << 28 | 0 << 8 | 11) << "type 300";
    EXPECT_GE(log.Count(L"SkillList: skill 7"), 4u);
}

// Both comparisons answer whether the first argument belongs after the second. The sort code
// decides, and the header counts only between equal sort codes. Equal pairs give false, as a
// strict order must.
TEST_F(SkillListGrouping, GroupsGoBySortCodeThenHeaderAndEntriesByName) {
    EXPECT_TRUE(GmCtlSkillListGroupAfter(2, L"A", 1, L"Z"));
    EXPECT_FALSE(GmCtlSkillListGroupAfter(1, L"Z", 2, L"A"));
    EXPECT_TRUE(GmCtlSkillListGroupAfter(3, L"Necro (4)", 3, L"Mesmer (9)"));
    EXPECT_FALSE(GmCtlSkillListGroupAfter(3, L"Mesmer (9)", 3, L"Necro (4)"));
    EXPECT_FALSE(GmCtlSkillListGroupAfter(0, L"Same", 0, L"Same"));
    // Ordinal: capitals before small letters; a name before its longer forms.
    std::vector<std::wstring> names = {L"fireball", L"Flare", L"Fire", L"Fireball"};
    // std::sort wants "a before b", so the arguments are passed swapped: b after a. Passed in
    // plain order they would sort the names backwards.
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return GmCtlSkillListEntryAfter(b.c_str(), a.c_str());
    });
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Fire", L"Fireball", L"Flare", L"fireball"}));
}

TEST_F(SkillListGrouping, ButtonMenusOfferTheirValuesInTheirOrder) {
    const unsigned* values;
    // The count is asserted before the values are read, since the reads below go up to that count.
    ASSERT_EQ(GmCtlSkillListMenuGetValues(SKILL_LIST_MENU_SORT, &values), 8u);
    EXPECT_EQ(std::vector<unsigned>(values, values + 8), (std::vector<unsigned>{0, 4, 6, 2, 7, 5, 3, 1}));
    ASSERT_EQ(GmCtlSkillListMenuGetValues(SKILL_LIST_MENU_VIEW, &values), 3u);
    EXPECT_EQ(std::vector<unsigned>(values, values + 3), (std::vector<unsigned>{2, 1, 0}));
    ASSERT_EQ(GmCtlSkillListMenuGetValues(SKILL_LIST_MENU_SEALED, &values), 2u);
    EXPECT_EQ(values[0], 1u);
    struct Case {
        unsigned mode, value, icon, label, tip;
    } cases[] = {{3, 0, 5, 901, 57811},   {3, 3, 2, 59867, 59868},   {3, 7, 11, 57827, 57828},
                 {4, 0, 12, 57753, 57754}, {4, 2, 14, 57751, 57752}, {5, 0, 16, 89072, 89073},
                 {5, 1, 15, 89070, 89071}};
    for (const Case& c : cases) {
        const GmSkillListMenuEntry e = GmCtlSkillListMenuGetEntry(c.mode, c.value);
        EXPECT_EQ(e.icon, c.icon) << c.mode << "/" << c.value;
        EXPECT_EQ(e.labelTextId, c.label) << c.mode << "/" << c.value;
        EXPECT_EQ(e.tipTextId, c.tip) << c.mode << "/" << c.value;
    }
}

// The same icon has a different image per request: icon 0 gives 17 for request 4 and 16 for
// request 5. Disabled icons 1 and 4 have greyed images, while 5 and 12 have none and are not
// drawn.
TEST_F(SkillListGrouping, MenuIconsAndTheirGreyedForms) {
    struct Case {
        unsigned icon, request;
        bool enabled, drawn;
        unsigned image;
    } cases[] = {
        {0, 4, true, true, 17},  {0, 5, true, true, 16}, {14, 5, true, true, 0}, {16, 4, true, true, 33},
        {1, 4, false, true, 11}, {4, 5, false, true, 6}, {5, 4, false, false, 0}, {12, 5, false, false, 0},
    };
    for (const Case& c : cases) {
        unsigned image = 0;
        EXPECT_EQ(GmCtlSkillListMenuIconImage(c.icon, c.request, c.enabled, &image), c.drawn) << c.icon;
        // The image is compared only when the call reports that there is one to draw.
        if (c.drawn) {
            EXPECT_EQ(image, c.image) << c.icon << " request " << c.request;
        }
    }
}
