// The skill bar's slots in a frame tree against the character client: each
// slot takes its hot key's skill, and a notification for a slot whose skill
// the client no longer holds there is dropped with a log line.
#include <gtest/gtest.h>

#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliint.h"
#include "qm/char/cli/charcliskill.h"
#include "qm/char/cli/charcliworld.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/param/param.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/controls/gmctlskimage.h"
#include "qm/ui/game/gmskill.h"
// Last: it brings the system's headers, whose FrameRect would hide the frames'.
#include "qm/const/tests/consttest.h"

namespace {

const AgentId PLAYER_AGENT = 1;
const uint32_t PLAYER = 7;
const SkillId BAR[CHAR_SKILL_HOTKEYS] = {1, 2, 3, 0, 0, 0, 0, 0};

class GmSkillBarFrames : public testing::Test {
protected:
    void SetUp() override {
        std::vector<SkillRecordRow> rows;
        for (SkillId skill : {1u, 2u, 3u}) {
            SkillRecordRow row(skill);
            row.Word(12) = 4;  // a usable type
            rows.push_back(row);
        }
        ASSERT_TRUE(LoadSkillRows(rows));
        ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);  // the defaults: no local file here
        PrefInit();
        FrameCoreStart(640, 480);
        MissionCliSetPlayerId(PLAYER);
        CharCliPlayerSetAgent(PLAYER, PLAYER_AGENT);
        MissionCliSetMap(MISSION_MAP_GAME);
        ASSERT_TRUE(CharCliSkillBarSetAll(PLAYER_AGENT, BAR));
        m_bar = FrameCreate(0, SKILL_SLOT_STYLE_USABLE, 101, GmSkillBarProc, 0);
        ASSERT_TRUE(m_bar);
    }
    void TearDown() override {
        FrameCoreStop();
        CharCliWorldLeave();
        ConstTablesReset();
    }
    FrameId Icon(unsigned hotKey) { return FrameGetChild(FrameGetChild(m_bar, hotKey), SKILL_SLOT_CHILD_ICON); }
    bool HasClock(unsigned hotKey) { return FrameGetChild(Icon(hotKey), GM_SKILL_OVERLAY_RECHARGE) != 0; }
    FrameId m_bar = 0;
};

}  // namespace

TEST_F(GmSkillBarFrames, ARechargeReachesItsSlotAndOneTheSlotNoLongerHoldsIsDropped) {
    CharCliSkillRecharge recharge = {PLAYER_AGENT, 2, 0, 3, 3};
    FrameBroadcast(UI_MSG_SKILL_RECHARGE, &recharge, sizeof(recharge));
    EXPECT_TRUE(HasClock(1));
    EXPECT_FALSE(HasClock(0));

    // The client's bar changed without its notification: the slot's cache
    // disagrees, and what comes for its old skill is dropped.
    CharCliSkillBar* bar = nullptr;
    for (CharCliSkillBar& b : ICharCliContext()->skillBars)
        if (b.agent == PLAYER_AGENT)
            bar = &b;
    ASSERT_TRUE(bar);
    bar->skills[0] = 3;
    CLogCapture log;
    recharge.skill = 1;
    FrameBroadcast(UI_MSG_SKILL_RECHARGE, &recharge, sizeof(recharge));
    EXPECT_FALSE(HasClock(0));
    EXPECT_EQ(log.Count(L"SkillBar: recharge for hot key 0"), 1u);
    // The bar's own notification brings the slot back to the client's.
    AgentId agent = PLAYER_AGENT;
    FrameBroadcast(UI_MSG_SKILL_BAR, &agent, sizeof(agent));
    recharge.skill = 3;
    recharge.copy = 0;
    FrameBroadcast(UI_MSG_SKILL_RECHARGE, &recharge, sizeof(recharge));
    EXPECT_TRUE(HasClock(0));
}
