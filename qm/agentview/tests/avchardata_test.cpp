// The character data store: its rows' clamped adds, advances and rescaled
// maxima, the status the HUD reads, the defaults of agents without data, the
// status broadcast, and the servers' values it refuses.
#include <gtest/gtest.h>

#include <cmath>

#include "qm/agentview/avchardata.h"
#include "qm/agentview/tests/avchartest.h"

namespace {

using namespace avtest;
using IAgentView::CStatRow;

TEST(AvCharRow, ClampedAdds) {
    struct Case {
        float value, delta, sum, applied;
    } cases[] = {
        {0.5f, 0.7f, 1, 0.5f},       // at most 1
        {0.5f, -0.3f, 0.2f, -0.3f},
        {0.5f, -0.7f, 0, -0.5f},     // a positive value stops at 0
        {-0.1f, -0.2f, -0.1f, 0},    // one at or below 0 is not pushed further down
        {-0.1f, 0.05f, -0.05f, 0.05f},
        {0, -0.1f, 0, 0},
    };
    for (const Case& c : cases) {
        float applied = 99;
        EXPECT_NEAR(AvCharClampedAdd(c.value, c.delta, &applied), c.sum, 1e-6f) << c.value << " + " << c.delta;
        EXPECT_NEAR(applied, c.applied, 1e-6f) << c.value << " + " << c.delta;
    }
}

TEST(AvCharRow, AddsAdvancesAndMaxima) {
    CStatRow row = {0, 0, 0.4f, 0.8f, 100};
    AvCharRowAdd(&row, 0.1f, nullptr);  // onto the smaller fraction
    EXPECT_NEAR(row.fractionB, 0.5f, 1e-6f);
    EXPECT_NEAR(AvCharRowFraction(row), 0.4f, 1e-6f);

    row = {-0.5f, 0.1f, 0.3f, 0.5f, 100};
    AvCharRowAdvance(&row, 1);
    EXPECT_NEAR(row.fractionB, 0.6f, 1e-6f);
    EXPECT_EQ(row.fractionA, 0);

    // 100 points to 200: half of A's 100 becomes 150 of 200; B stays full; the
    // rates halve.
    row = {4, 10, 0.5f, 1, 100};
    AvCharRowSetMaximum(&row, 200);
    EXPECT_NEAR(row.fractionA, 0.75f, 1e-6f);
    EXPECT_NEAR(row.fractionB, 1, 1e-6f);
    EXPECT_NEAR(row.rateA, 2, 1e-6f);
    EXPECT_NEAR(row.rateB, 5, 1e-6f);
    EXPECT_EQ(row.maximum, 200u);
    // Down to 50: the 50 points lost come off both.
    row = {0, 0, 0.5f, 1, 100};
    AvCharRowSetMaximum(&row, 50);
    EXPECT_NEAR(row.fractionA, 0, 1e-6f);
    EXPECT_NEAR(row.fractionB, 1, 1e-6f);
    // An unknown maximum takes the new one as it is; 0 resets the row.
    row = {1, 1, 0.25f, 0.5f, 0};
    AvCharRowSetMaximum(&row, 80);
    EXPECT_EQ(row.fractionA, 0.25f);
    AvCharRowSetMaximum(&row, 0);
    EXPECT_EQ(row.fractionA, 1);
    EXPECT_EQ(row.fractionB, 1);
    EXPECT_EQ(row.rateA, 0);
    EXPECT_EQ(row.maximum, 0u);
}

class AvCharData : public AvCharTest {};

TEST_F(AvCharData, AgentsWithoutDataAnswerTheDefaults) {
    AvCharStatus status = {};
    AvCharGetStatus(40, &status);
    EXPECT_EQ(status.fraction, 1);
    EXPECT_EQ(status.maximum, 0u);
    EXPECT_EQ(status.rate, 0);
    EXPECT_EQ(status.fractionA, 0);
    EXPECT_EQ(status.status, 0u);
    EXPECT_EQ(AvCharGetInfoByte(40), 255u);
    EXPECT_EQ(AvCharGetAllegiance(40), 7u);
    EXPECT_EQ(AvCharGetFlags(40), 0u);
    unsigned primary = 9, secondary = 9;
    AvCharGetProfessions(40, &primary, &secondary);
    EXPECT_EQ(primary, 0u);
    EXPECT_EQ(secondary, 0u);
    EXPECT_FALSE(AvCharExists(40));
    EXPECT_FALSE(AvCharHasCharData(40));
    // Data may come before the view.
    ASSERT_TRUE(CharDataSetLevel(40, 17));
    ASSERT_TRUE(CharDataSetProfessions(40, 3, 5));
    EXPECT_TRUE(AvCharExists(40));
    EXPECT_EQ(AvCharGetInfoByte(40), 17u);
    AvCharGetProfessions(40, &primary, &secondary);
    EXPECT_EQ(primary, 3u);
    EXPECT_EQ(secondary, 5u);
}

TEST_F(AvCharData, TheStatusRecord) {
    ASSERT_TRUE(CharDataSetRow(41, AV_CHAR_STAT_HEALTH, {0, -0.1f, 0.9f, 0.6f, 480}));
    ASSERT_TRUE(CharDataSetRow(41, AV_CHAR_STAT_ENERGY, {0, 0.5f, -0.2f, 1, 30}));
    AvCharStatus health, energy;
    AvCharGetStatus(41, &health);
    AvCharGetStatusAlt(41, &energy);
    EXPECT_NEAR(health.fraction, 0.6f, 1e-6f);
    EXPECT_EQ(health.maximum, 480u);
    EXPECT_NEAR(health.rate, -0.1f, 1e-6f);
    EXPECT_NEAR(health.fractionA, 0.9f, 1e-6f);
    EXPECT_EQ(energy.fraction, 0);  // min(A, B) clamped
    EXPECT_EQ(energy.fractionA, 0);
    ASSERT_TRUE(CharDataSetStatus(41, CHAR_STATUS_DEAD));
    AvCharGetStatus(41, &health);
    EXPECT_EQ(health.fraction, 0);
    EXPECT_EQ(health.rate, 0);
    EXPECT_EQ(health.status, CHAR_STATUS_DEAD);
    // A view's shown copy reports fraction A as whole while dead.
    MakeChar(41, 0, 0);
    AvCharGetStatus(41, &health);
    EXPECT_EQ(health.fractionA, 1);
}

// Every frame the rows of every record move on, with or without a view.
TEST_F(AvCharData, RowsAdvanceEveryFrame) {
    ASSERT_TRUE(CharDataSetRow(50, AV_CHAR_STAT_HEALTH, {0, 0.1f, 1, 0.5f, 100}));
    AvUpdate(1);
    AvCharStatus health;
    AvCharGetStatus(50, &health);
    EXPECT_NEAR(health.fraction, 0.6f, 1e-5f);
}

// The UI hears of changes of the reported bits only.
TEST_F(AvCharData, StatusChangesAreReported) {
    g_heard.clear();
    ASSERT_TRUE(CharDataSetStatus(42, CHAR_STATUS_DEAD | 0x1));
    ASSERT_TRUE(CharDataSetStatus(42, CHAR_STATUS_DEAD | 0x3));
    ASSERT_TRUE(CharDataSetStatus(42, CHAR_STATUS_DEAD | 0x2 | 0x4000));
    std::vector<Heard> heard;
    for (const Heard& h : g_heard)
        if (h.msg == AV_MSG_CHAR_STATUS)
            heard.push_back(h);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].words[0], 42u);
    EXPECT_EQ(heard[0].words[1], CHAR_STATUS_DEAD);
    EXPECT_EQ(heard[0].words[2], CHAR_STATUS_DEAD);
    EXPECT_EQ(heard[1].words[1], CHAR_STATUS_DEAD | 0x2);
    EXPECT_EQ(heard[1].words[2], 0x2u);
}

// A reset keeps only the status sequence; a view's going resets its record
// unless the character counts for alerts.
TEST_F(AvCharData, AResetKeepsTheStatusSequence) {
    ASSERT_TRUE(CharDataSetStatusSequence(43, 4));
    ASSERT_TRUE(CharDataSetLevel(43, 9));
    ASSERT_TRUE(CharDataSetGuild(43, 77));
    MakeChar(43, 0, 0);
    AvCharRemove(43);
    const IAgentView::CCharData* data = CharDataFind(43);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->level, 255u);
    EXPECT_EQ(data->guildId, 0u);
    EXPECT_EQ(data->statusSequence, 4u);
}

TEST_F(AvCharData, ValuesARecordCannotHoldAreRefused) {
    mdltest::CLogLines::Get().Take();
    EXPECT_FALSE(CharDataGet(0));
    EXPECT_FALSE(CharDataGet(AGENT_ID_LIMIT));
    EXPECT_FALSE(CharDataSetLevel(44, 256));
    EXPECT_FALSE(CharDataSetProfessions(44, 300, 0));
    EXPECT_FALSE(CharDataSetTeamColor(44, 256));
    EXPECT_FALSE(CharDataSetGuild(44, 0x10000));
    EXPECT_FALSE(CharDataSetStatusSequence(44, 6));
    EXPECT_FALSE(CharDataSetRow(44, 2, {0, 0, 1, 1, 0}));
    EXPECT_FALSE(CharDataSetRow(44, 1, {NAN, 0, 1, 1, 0}));
    EXPECT_FALSE(CharDataSetRow(44, 1, {0, 0, INFINITY, 1, 0}));
    EXPECT_FALSE(CharDataSetStatus(AGENT_ID_LIMIT + 5, 0));
    EXPECT_FALSE(CharDataFind(44));
    const std::vector<std::wstring> lines = mdltest::CLogLines::Get().Take();
    EXPECT_EQ(lines.size(), 11u);
}

}  // namespace
