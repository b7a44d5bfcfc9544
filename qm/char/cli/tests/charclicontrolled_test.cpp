// The controlled character: the player's agent, its steering direction, its
// movement stamp and its flag word, each kept for the agent they were set for.
#include <gtest/gtest.h>

#include "base/rtl/prop.h"
#include "base/rtl/time.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/mission/cli/missioncli.h"

namespace {

const uint32_t PLAYER = 7;

// A context of its own, on a clock the test moves.
class CharCliControlledTest : public testing::Test {
protected:
    void SetUp() override {
        m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
        PropContextSet(m_context);
        TimeContextSet(TIME_FILETIME_2001, 1000);
        TimeUseContextClock();
    }
    void TearDown() override {
        TimeUseSystemClock();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }
    static void Control(AgentId agent) {
        MissionCliSetPlayerId(PLAYER);
        CharCliPlayerSetAgent(PLAYER, agent);
    }
    PropContext* m_context = nullptr;
};

}  // namespace

TEST_F(CharCliControlledTest, NothingWithoutAControlledCharacter) {
    EXPECT_EQ(CharCliAgentGetControlled(), 0u);
    const float east[2] = {1, 0};
    CharCliControlledSteer(east);
    CharCliControlledNoteMovement();
    CharCliSetHiddenByCamera(true);
    float dir[2] = {5, 5};
    CharCliControlledGetSteerDir(dir);
    EXPECT_EQ(dir[0], 0.0f);
    EXPECT_EQ(dir[1], 0.0f);
    EXPECT_FALSE(CharCliControlledIsRecent());
    EXPECT_EQ(CharCliControlledGetFlags(), 0u);
    Control(40);
    CharCliControlledGetSteerDir(dir);
    EXPECT_EQ(dir[0], 0.0f);  // what was steered before stays lost
    EXPECT_EQ(CharCliControlledGetFlags(), 0u);
}

TEST_F(CharCliControlledTest, SteeringAndFlagsBelongToTheAgent) {
    Control(40);
    EXPECT_EQ(CharCliAgentGetControlled(), 40u);
    const float north[2] = {0, 3};
    CharCliControlledSteer(north);
    CharCliSetHiddenByCamera(true);
    float dir[2];
    CharCliControlledGetSteerDir(dir);
    EXPECT_EQ(dir[0], 0.0f);
    EXPECT_EQ(dir[1], 3.0f);
    EXPECT_EQ(CharCliControlledGetFlags(), CHAR_CONTROLLED_HIDDEN_BY_CAMERA);
    CharCliSetHiddenByCamera(false);
    EXPECT_EQ(CharCliControlledGetFlags(), 0u);
    CharCliSetHiddenByCamera(true);
    // The player's agent changes: a new character starts from nothing.
    Control(41);
    CharCliControlledGetSteerDir(dir);
    EXPECT_EQ(dir[1], 0.0f);
    EXPECT_EQ(CharCliControlledGetFlags(), 0u);
}

TEST_F(CharCliControlledTest, MovementIsRecentFor2500Ms) {
    Control(40);
    EXPECT_FALSE(CharCliControlledIsRecent());  // never moved
    CharCliControlledNoteMovement();
    EXPECT_TRUE(CharCliControlledIsRecent());
    TimeContextAdvance(2499);
    EXPECT_TRUE(CharCliControlledIsRecent());
    TimeContextAdvance(1);
    EXPECT_FALSE(CharCliControlledIsRecent());
    CharCliControlledNoteMovement();
    EXPECT_TRUE(CharCliControlledIsRecent());
}
