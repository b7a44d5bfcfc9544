// The small skill widgets' tables: the stats a skill card shows and their
// numbers, and the capture flash's brightness and turn over its 3 s.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/text/coded.h"
#include "engine/text/text.h"
#include "qm/ui/game/controls/gmctlskwidget.h"
// Last: it brings the system's headers, whose FrameRect would hide the frames'.
#include "qm/const/tests/consttest.h"

namespace {

// skill: energy index, adrenaline, activation, recharge, upkeep, sacrifice, cost, flags
struct Row {
    SkillId skill;
    uint32_t energy, adrenaline;
    float activation;
    uint32_t recharge, upkeep, sacrifice, cost, flags;
};
const uint32_t NONE = CONST_SKILL_RECHARGE_NONE, UPKEEP = GM_SKILL_UPKEEP_ENERGY;
// Skills 6 and 7 differ only in flag 1, which decides whether the cost byte counts. Skill 8 has
// both energy and adrenaline, and both upkeep and sacrifice, to make two stats compete for one
// place.
const Row ROWS[] = {
    {1, 5, 0, 0.75f, 10, 0, 0, 0, 0},   {2, 0, 100, 0, 0, 0, 0, 0, 0},     {3, 0, 110, 0, NONE, 0, 0, 0, 0},
    {4, 10, 0, 2, 20, UPKEEP, 0, 0, 0}, {5, 0, 0, 1, 5, 0, 17, 0, 0},     {6, 0, 0, 0, 0, 0, 0, 3, 1},
    {7, 0, 0, 0, 0, 0, 0, 3, 0},        {8, 5, 100, 0, 0, UPKEEP, 10, 0, 0},
};

bool LoadSkills() {
    std::vector<SkillRecordRow> rows;
    for (const Row& r : ROWS) {
        SkillRecordRow row(r.skill);
        row.Word(16) = r.flags;
        // Three costs share this word, a byte each: skill 8 with energy 5 and sacrifice 10 gives 5
        // << 8 | 10 << 16 = 0xA0500.
        row.Word(52) = r.cost | r.energy << 8 | r.sacrifice << 16;
        row.Word(56) = r.adrenaline;
        // Copies the float's bits; a plain assignment would turn 0.75 into 0.
        memcpy(&row.Word(60), &r.activation, 4);
        row.Word(64) = r.upkeep;
        row.Word(76) = r.recharge;
        rows.push_back(row);
    }
    return LoadSkillRows(rows);
}

class GmCtlSkillWidgets : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LoadSkills()); }
    void TearDown() override { ConstTablesReset(); }
};

}  // namespace

TEST_F(GmCtlSkillWidgets, ACardShowsTheStatsItsSkillHas) {
    const unsigned E = GM_CTL_SKILL_STAT_ENERGY, A = GM_CTL_SKILL_STAT_ADRENALINE, T = GM_CTL_SKILL_STAT_ACTIVATION,
                   R = GM_CTL_SKILL_STAT_RECHARGE, U = GM_CTL_SKILL_STAT_UPKEEP, S = GM_CTL_SKILL_STAT_SACRIFICE,
                   C = GM_CTL_SKILL_STAT_COST, N = GM_CTL_SKILL_STAT_NONE;
    struct Case {
        SkillId skill;
        unsigned types[GM_CTL_SKILL_CARD_STATS];
    };
    // Each stat has a fixed place: energy or adrenaline first, then activation, recharge, and last
    // upkeep, sacrifice or cost. A missing stat leaves its place empty and the others do not move
    // up, so skill 5 without energy still has its activation second.
    const Case cases[] = {
        {0, {N, N, N, N}}, {1, {E, T, R, N}}, {2, {A, N, N, N}},  // a zero recharge shows none
        {3, {A, N, N, N}},                                        // nor does the endless one
        {4, {E, T, R, U}}, {5, {N, T, R, S}}, {6, {N, N, N, C}},  {7, {N, N, N, N}},  // the cost byte only with flag 1
    };
    for (const Case& c : cases) {
        // Left unset on purpose of the check: the call must write every place, the empty ones too,
        // for the comparison to hold.
        unsigned types[GM_CTL_SKILL_CARD_STATS];
        GmCtlSkillCardStats(c.skill, types);
        for (unsigned i = 0; i < GM_CTL_SKILL_CARD_STATS; ++i)
            EXPECT_EQ(types[i], c.types[i]) << c.skill << " stat " << i;
    }
    // Two costs of one place are the content's fault: logged, the first shown.
    CLogCapture log;
    unsigned types[GM_CTL_SKILL_CARD_STATS];
    // Energy wins over adrenaline in the first place and upkeep over sacrifice in the last. The
    // two clashes together give a single log entry.
    GmCtlSkillCardStats(8, types);
    EXPECT_EQ(types[0], E);
    EXPECT_EQ(types[3], U);
    EXPECT_EQ(log.Count(L"SkillCard: skill 8 has two costs"), 1u);
}

TEST_F(GmCtlSkillWidgets, EachStatHasItsIconItsTipAndItsNumber) {
    // Indexed by the stat's type number, so the rows must stay in the order of the
    // GM_CTL_SKILL_STAT values.
    const unsigned rows[GM_CTL_SKILL_STAT_TYPES][2] = {{8, 3}, {4, 905}, {5, 906}, {1, 907}, {7, 73188},
                                                       {2, 910}, {3, 908}, {0, 909}, {6, 3},   {10, 3}};
    for (unsigned type = 0; type < GM_CTL_SKILL_STAT_TYPES; ++type) {
        EXPECT_EQ(GmCtlSkillStatGetRow(type).icon, rows[type][0]) << type;
        EXPECT_EQ(GmCtlSkillStatGetRow(type).tipTextId, rows[type][1]) << type;
    }
    // Adrenaline in strikes of 25, rounded up.
    EXPECT_EQ(GmCtlSkillStatAdrenalineStrikes(100), 4u);
    // 110 / 25 is 4.4, which takes a fifth strike.
    EXPECT_EQ(GmCtlSkillStatAdrenalineStrikes(110), 5u);
    EXPECT_EQ(GmCtlSkillStatAdrenalineStrikes(0), 0u);
    TArray<wchar_t> text;
    GmCtlSkillStatFormat(2, GM_CTL_SKILL_STAT_ADRENALINE, &text);
    const TextParam four[] = {{TEXT_PARAM_NUM1, 4, nullptr}, {}};
    // The first 4 is the text's id; the 4 inside the parameters is the number of strikes, 100 /
    // 25.
    EXPECT_STREQ(text.Ptr(), TextEncodeParams(4, four));
    TArray<wchar_t> activation;
    GmCtlSkillStatFormat(1, GM_CTL_SKILL_STAT_ACTIVATION, &activation);
    // 0x00BE is the single character for three quarters. It is searched for because the activation
    // is nested in a longer coded text.
    EXPECT_NE(std::wcschr(activation.Ptr(), 0x00BE), nullptr) << "0.75 s: three quarters";
    // The count itself is one past the last type; asking for its row must end the process, not
    // return a row.
    EXPECT_DEATH(GmCtlSkillStatGetRow(GM_CTL_SKILL_STAT_TYPES), "");
    TextFreeScratch();
}

TEST(GmCtlSkillCapture, TheFlashBrightensShinesAndFadesOverThreeSeconds) {
    // The rise and the fall take 0.3 s each: 0.15 / 0.3 gives 0.5 on the way up, and (3 - 2.85) /
    // 0.3 gives 0.5 on the way down. Times past 3 s stay at 0.
    const float cases[][2] = {{0, 0},   {0.15f, 0.5f}, {0.3f, 1}, {1.5f, 1},  {2.7f, 1},
                              {2.85f, 0.5f}, {3, 0},   {4, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(GmCtlSkillCaptureBrightness(c[0]), c[1], 1e-4f) << c[0];
    const float PI = 3.14159265f;
    GmSkillCaptureGroup g[3];
    GmCtlSkillCaptureGroups(0, g);
    EXPECT_FLOAT_EQ(g[0].scale, 1);
    EXPECT_FLOAT_EQ(g[2].scale, 1.5f);
    EXPECT_FLOAT_EQ(g[0].angle, 0);
    // At the end all three groups have shrunk to 0.75, whatever size they began at. Their turns
    // differ: a half turn, 108 degrees the other way, and a quarter turn.
    GmCtlSkillCaptureGroups(3, g);
    EXPECT_FLOAT_EQ(g[0].scale, 0.75f);
    EXPECT_FLOAT_EQ(g[1].scale, 0.75f);
    EXPECT_FLOAT_EQ(g[2].scale, 0.75f);
    EXPECT_NEAR(g[0].angle, PI, 1e-5f);
    EXPECT_NEAR(g[1].angle, -0.6f * PI, 1e-5f);
    EXPECT_NEAR(g[2].angle, 0.5f * PI, 1e-5f);
    GmCtlSkillCaptureGroups(9, g);
    EXPECT_FLOAT_EQ(g[0].scale, 0.75f) << "past its end the flash stays at its last";
}
