// The damage monitor: hits of one skill merged, a skill of its own an entry
// while there is room, the oldest entry taken when there is none, and
// reports that are not the player's, or of no skill, left alone.
#include <gtest/gtest.h>

#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frmdrawi.h"
#include "engine/frame/frmtext.h"
#include "qm/agentview/avmsg.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/gmdmgmonitor.h"

namespace {

const uint32_t PLAYER = 7, OWN = 3;  // the player and its character

class GmDmgMonitorTest : public testing::Test {
protected:
    void SetUp() override {
        FrameCoreStart(800, 600);
        m_root = FrameCreate(0, 0, 1, FrameDefProc, 0, nullptr);
        MissionCliSetPlayerId(PLAYER);
        CharCliPlayerSetAgent(PLAYER, OWN);
    }
    void TearDown() override {
        CharCliPlayerSetAgent(PLAYER, 0);
        MissionCliSetPlayerId(0);
        FrameCoreStop();
    }
    // A monitor so many entries high.
    FrameId Make(float entries) {
        const FrameId monitor = FrameCreate(m_root, 0, 14, GmDmgMonitorProc, 0, nullptr);
        const float entry = FrameGetFontHeight(monitor) / 2 + 32;
        FrameSetRect(monitor, {0, 0}, {300, entry * entries});
        FrameLayoutPass();
        return monitor;
    }
    static void Hit(uint32_t agent, uint32_t amount, uint32_t skill) {
        uint32_t words[3] = {agent, amount, skill};
        FrameBroadcast(AV_MSG_DAMAGE_NUMBER, words, sizeof(words));
    }
    static GmDmgEntryInfo Info(FrameId monitor, unsigned i) {
        GmDmgEntryInfo info = {};
        if (const FrameId e = FrameGetChild(monitor, i))
            FrameSendMsg(e, GM_DMG_MSG_INFO, nullptr, &info);
        return info;
    }
    FrameId m_root = 0;
};

}  // namespace

TEST_F(GmDmgMonitorTest, HitsOfOneSkillMergeIntoOneEntry) {
    ASSERT_EQ(CharCliAgentGetControlled(), OWN);
    const FrameId monitor = Make(3);
    for (uint32_t amount : {10u, 20u, 30u})
        Hit(OWN, amount, 5);
    const GmDmgEntryInfo e = Info(monitor, 0);
    EXPECT_EQ(e.skill, 5u);
    EXPECT_EQ(e.count, 3u);
    EXPECT_EQ(e.amount, 60u);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(FrameGetChild(monitor, 0), GM_DMG_CHILD_COUNTER)));
    EXPECT_FALSE(FrameGetChild(monitor, 1));
}

TEST_F(GmDmgMonitorTest, AThirdSkillInTwoEntriesRoomTakesTheOldest) {
    CLogCapture log;
    const FrameId monitor = Make(2.2f);
    Hit(OWN, 10, 5);
    FrSysTick(1000);  // the frame's tick: skill 5's entry ages
    EXPECT_GT(Info(monitor, 0).age, 0);
    Hit(OWN, 10, 6);
    EXPECT_TRUE(FrameGetChild(monitor, 1));
    Hit(OWN, 7, 7);
    EXPECT_FALSE(FrameGetChild(monitor, 2));
    EXPECT_EQ(Info(monitor, 0).skill, 7u) << "the oldest, skill 5's, taken";
    EXPECT_EQ(Info(monitor, 0).count, 1u);
    EXPECT_EQ(Info(monitor, 1).skill, 6u);
    // Left alone: no skill, another agent's number, a skill the tables do not hold.
    Hit(OWN, 10, 0);
    Hit(OWN + 9, 10, 6);
    Hit(OWN, 10, 100000);
    EXPECT_EQ(Info(monitor, 1).count, 1u);
    EXPECT_EQ(log.Count(L"GmDmgMonitor: damage by skill 100000 refused: no such skill"), 1u);
}

TEST_F(GmDmgMonitorTest, NoRoomBeforeItsFirstLayout) {
    const FrameId monitor = FrameCreate(m_root, 0, 14, GmDmgMonitorProc, 0, nullptr);
    Hit(OWN, 10, 5);  // no assertion, no entry
    EXPECT_FALSE(FrameGetChild(monitor, 0));
}
