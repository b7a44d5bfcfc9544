// The match cards' order and ring, and the cards made for the teams the
// mission knows.
#include <gtest/gtest.h>

#include <vector>

#include "qm/ui/game/gmmatch.h"

namespace {

TEST(GmMatch, CardsByRatingTheUnratedLast) {
    GmMatchTeam teams[] = {{1, 1500}, {2, 0}, {3, 1200}, {4, 1800}};
    GmMatchOrder(teams, 4);
    const uint32_t order[] = {3, 1, 4, 2};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(teams[i].id, order[i]) << i;
    GmMatchTeam same[] = {{5, 0}, {6, 7}, {7, 0}, {8, 0xFFFFFFFF}};
    GmMatchOrder(same, 4);  // unrated count as the highest: ties keep their order
    const uint32_t kept[] = {6, 5, 7, 8};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(same[i].id, kept[i]) << i;
}

TEST(GmMatch, TheRingBySize) {
    const struct {
        unsigned teams;
        float radius, delayStep;
    } cases[] = {{2, 100, 0}, {3, 200, 0.2f}, {4, 200, 0.2f}, {5, 240, 0.2f}, {8, 240, 0.2f}};
    for (const auto& c : cases) {
        const GmMatchRing r = GmMatchRingFor(c.teams);
        EXPECT_FLOAT_EQ(r.radius, c.radius) << c.teams;
        EXPECT_FLOAT_EQ(r.delayStep, c.delayStep) << c.teams;
        EXPECT_NEAR(r.angleStep * (float)c.teams, 2 * 3.14159265f, 1e-5) << c.teams;
    }
    // Two teams: 100 above and below the middle.
    const GmMatchRing two = GmMatchRingFor(2);
    const FrameVec2 a = GmMatchCardCentre({800, 600}, two, 0), b = GmMatchCardCentre({800, 600}, two, 1);
    EXPECT_NEAR(a.x, 400, 1e-3);
    EXPECT_NEAR(a.y, 400, 1e-3);
    EXPECT_NEAR(b.x, 400, 1e-3);
    EXPECT_NEAR(b.y, 200, 1e-3);
    // Four: the second clockwise, right of the middle.
    const FrameVec2 c = GmMatchCardCentre({800, 600}, GmMatchRingFor(4), 1);
    EXPECT_NEAR(c.x, 600, 1e-3);
    EXPECT_NEAR(c.y, 300, 1e-3);
}

}  // namespace

// In the frame system: the match frame with its cards, none for a party the
// mission does not know; and a progress item for a record that is gone by
// the time it is read is not made.
#include "base/rtl/tests/logcapture.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/gmmissionprogress.h"

namespace {

unsigned MatchType() {
    return 3;
}
unsigned MatchParties(uint32_t ids[], unsigned max) {
    const uint32_t known[] = {11, 12, 99, 13};
    for (unsigned i = 0; i < 4 && i < max; ++i)
        ids[i] = known[i];
    return 4;
}
bool MatchParty(uint32_t id, GmMatchParty* out) {
    if (id == 99)
        return false;
    *out = {nullptr, 0, id * 100, 0};
    return true;
}

bool g_recordKept = true;
bool ProgressRecord(uint32_t id, GmProgressRecord* out) {
    if (id != 5 || !g_recordKept)
        return false;
    *out = {L"", nullptr, 0, 0, 0.5f, 0xFF00FF00, 0xFFFFFFFF};
    return true;
}

class GmHudFrames : public testing::Test {
protected:
    void SetUp() override {
        FrameCoreStart(800, 600);
        m_view = FrameCreate(0, 0, 1, FrameDefProc, 0, nullptr);
    }
    void TearDown() override {
        GmMatchSetSource(nullptr);
        GmMissionProgressSetSource(nullptr);
        MissionCliSetMap(MISSION_MAP_OUTPOST);
        FrameCoreStop();
    }
    FrameId m_view = 0;
};

}  // namespace

TEST_F(GmHudFrames, NoCardForAPartyTheMissionDoesNotKnow) {
    CLogCapture log;
    MissionCliSetMap(MISSION_MAP_GAME);
    GmMatchShow(m_view);  // without a source: nothing
    EXPECT_FALSE(FrameGetChild(m_view, 0));
    const GmMatchSource source = {MatchType, MatchParties, MatchParty};
    GmMatchSetSource(&source);
    GmMatchShow(m_view);
    const FrameId match = FrameGetChild(m_view, 0);
    ASSERT_TRUE(match);
    for (uint32_t id : {11u, 12u, 13u})
        EXPECT_TRUE(FrameGetChild(match, id)) << id;
    EXPECT_FALSE(FrameGetChild(match, 99));
    EXPECT_EQ(log.Count(L"GmMatch: no card for team party 99"), 1u);
}

TEST_F(GmHudFrames, AProgressRecordGoneBeforeItsReadIsSkipped) {
    CLogCapture log;
    const GmMissionProgressSource source = {ProgressRecord};
    GmMissionProgressSetSource(&source);
    const FrameId panel = FrameCreate(m_view, 0, 84, GmMissionProgressProc, 0, nullptr);
    uint32_t id = 5;
    FrameBroadcast(0x100000AC, &id, sizeof(id));
    EXPECT_TRUE(FrameGetChild(panel, 5));
    id = 6;  // announced, but its record went before the panel read it
    FrameBroadcast(0x100000AC, &id, sizeof(id));
    EXPECT_FALSE(FrameGetChild(panel, 6));
    g_recordKept = false;
    id = 5;
    FrameBroadcast(0x100000AE, &id, sizeof(id));  // changed, then gone: the item stays as it was
    EXPECT_TRUE(FrameGetChild(panel, 5));
    EXPECT_EQ(log.Count(L"GmMissionProgress: progress 6 has no record"), 1u);
    EXPECT_EQ(log.Count(L"GmMissionProgress: progress 5 has no record"), 1u);
    g_recordKept = true;
}
