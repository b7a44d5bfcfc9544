// The controlled character's movement requests through the message layer:
// what each sends as the stand-in reads it, the prediction it leaves in the
// agent world, and the requests that send nothing (no character, a dead one,
// a point off the map or of no number).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "base/rtl/prop.h"
#include "base/rtl/time.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclimove.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "qm/mission/cli/missioncli.h"

namespace {

using Words = std::vector<uint32_t>;
const uint32_t PLAYER = 7;
const AgentId HERO = 40;

uint32_t F(float v) {
    return std::bit_cast<uint32_t>(v);
}

class CharCliMoveTest : public testing::Test {
protected:
    void SetUp() override {
        m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
        PropContextSet(m_context);
        ASSERT_TRUE(m_channel.Ready());
        TimeContextSet(TIME_FILETIME_2001, 1000);
        TimeUseContextClock();
        AgentSetConnection(m_channel.Conn());
        const float map[4] = {-1000, -1000, 1000, 1000};
        AgentSetWorldBounds(map);
        AgentState s = {};
        s.id = HERO;
        s.point = {100, 200, 3, 0};
        s.def = QM_AGENTDEF_CHAR;
        ASSERT_TRUE(AgentSync(s));
        MissionCliSetPlayerId(PLAYER);
        CharCliPlayerSetAgent(PLAYER, HERO);
    }
    void TearDown() override {
        AgentSetConnection(nullptr);
        MissionCliSetPlayerId(0);
        TimeUseSystemClock();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }
    CCharChannel m_channel;
    PropContext* m_context = nullptr;
};

}  // namespace

TEST_F(CharCliMoveTest, KindsFollowTheSigns) {
    const struct {
        int forward, lateral;
        uint32_t kind;
    } cases[] = {{1, -1, 2},  {1, 0, 1},  {1, 1, 3},  {-1, -1, 5}, {-1, 0, 4},
                 {-1, 1, 6},  {0, -1, 7}, {0, 0, 1},  {0, 1, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(CharCliMoveKind(c.forward, c.lateral), c.kind) << c.forward << " " << c.lateral;
}

TEST_F(CharCliMoveTest, EachRequestSendsItsMessage) {
    const float east[2] = {1, 0};
    CharCliRequestMoveToPoint(east, 768, 1, -1, true);
    CharCliRequestMoveToPoint(east, 768, 1, 0, false);  // the prediction alone
    CharCliRequestMoveToGroundPoint({-500, 600, 2, 9});
    CharCliRequestMoveToMapPoint({10, 20, 0, 0});
    CharCliControlledRotate(-0.425f);
    CharCliControlledRotate(3);  // held to the full rate
    CharCliRequestStopAction();
    const std::vector<Words> want = {
        {0x43, F(868), F(200), 3, 2},       {0x44, F(-500), F(600), 2, 9}, {0x4e, F(10), F(20), 0, 0},
        {0x46, F(-0.425f)},                 {0x46, F(1)},                  {0x4d, F(100), F(200), 3},
    };
    EXPECT_EQ(m_channel.Sent(), want);
    EXPECT_TRUE(CharCliControlledIsRecent());
}

// The move is seen at once in the predicted world; the ground point and the
// stop halt the guess where the character stands.
TEST_F(CharCliMoveTest, TheMoveIsPredicted) {
    const float north[2] = {0, 1};
    CharCliRequestMoveToPoint(north, 768, 1, 0, true);
    AgentAdvanceTime(1000);
    AgentPoint p = {};
    ASSERT_TRUE(AgentGetPoint(&p, HERO));
    EXPECT_FLOAT_EQ(p.y, 200 + CHAR_WALK_SPEED);
    CharCliRequestMoveToGroundPoint({0, 0, 0, 0});
    AgentAdvanceTime(1000);
    ASSERT_TRUE(AgentGetPoint(&p, HERO));
    EXPECT_FLOAT_EQ(p.y, 200 + CHAR_WALK_SPEED);
    CharCliRequestMoveToPoint(north, 2, 1, 0, false);
    AgentAdvanceTime(1000);
    ASSERT_TRUE(AgentGetPoint(&p, HERO));
    EXPECT_FLOAT_EQ(p.y, 202 + CHAR_WALK_SPEED);  // a short step ends on its target
}

TEST_F(CharCliMoveTest, NothingIsSentThatMayNotGo) {
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    const float east[2] = {1, 0}, bad[2] = {nan, 0};
    CharCliRequestMoveToPoint(bad, 768, 1, 0, true);
    CharCliRequestMoveToPoint(east, inf, 1, 0, true);
    CharCliRequestMoveToGroundPoint({1000.5f, 0, 0, 0});
    CharCliRequestMoveToGroundPoint({0, -1001, 0, 0});
    CharCliRequestMoveToGroundPoint({nan, 0, 0, 0});
    CharCliRequestMoveToMapPoint({0, inf, 0, 0});
    CharCliControlledRotate(nan);
    EXPECT_TRUE(m_channel.Sent().empty());

    // A dead character neither moves nor turns; the server's word brings it back.
    ASSERT_TRUE(m_channel.Send(standin::CharStatus(HERO, CHAR_STATUS_FLAG_DEAD, true)));
    EXPECT_TRUE(CharCliControlledIsDead());
    CharCliRequestMoveToPoint(east, 768, 1, 0, true);
    CharCliRequestMoveToGroundPoint({0, 0, 0, 0});
    CharCliControlledRotate(1);
    EXPECT_TRUE(m_channel.Sent().empty());
    ASSERT_TRUE(m_channel.Send(standin::CharStatus(HERO, 0, false)));
    EXPECT_FALSE(CharCliControlledIsDead());
    CharCliControlledRotate(1);
    EXPECT_EQ(m_channel.Sent().size(), 1u);

    // Without a controlled character nothing goes.
    CharCliPlayerSetAgent(PLAYER, 0);
    CharCliRequestMoveToPoint(east, 768, 1, 0, true);
    CharCliRequestStopAction();
    EXPECT_TRUE(m_channel.Sent().empty());
}
