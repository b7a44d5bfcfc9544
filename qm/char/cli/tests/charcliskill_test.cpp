// The skill bars through the character channel, as the stand-in game server
// writes them, and the requests that use and arrange the skills, read as it
// reads them: a bar's skills with their copies, the recharge that ends a
// pending use, and what is refused with a log line (a skill past the table,
// a recharge for a skill the bar does not hold, an adrenaline value for an
// empty hot key).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliskill.h"
#include "qm/char/cli/charcliworld.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "qm/const/tests/consttest.h"
#include "qm/mission/cli/missioncli.h"
#include "tools/standin/servers/siskill.h"

namespace {

using Words = std::vector<uint32_t>;
const AgentId PLAYER_AGENT = 1;
const uint32_t PLAYER = 7;
// Values for a record's type, not skill ids: SetUp gives them to skills 2, 3 and 1 in this order.
const uint32_t SKILL_INSTANT = 14, SKILL_PASSIVE = 17, SKILL_PLAIN = 4;

std::vector<std::string> g_heard;

// Writes skill, copy and state as "pending 1/1 1". p1 is read only inside the cases, because just
// these messages are known to carry such a record; the rest pass straight to FrameDefProc.
int ListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t* w = (const uint32_t*)p1;
    switch (hdr->msgId) {
    case UI_MSG_SKILL_BAR: g_heard.push_back("bar " + std::to_string(w[0])); break;
    case UI_MSG_SKILL_PENDING:
        g_heard.push_back("pending " + std::to_string(w[1]) + "/" + std::to_string(w[2]) + " " + std::to_string(w[3]));
        break;
    case UI_MSG_SKILL_RECHARGE: {
        const CharCliSkillRecharge& r = *(const CharCliSkillRecharge*)p1;
        // The remaining time is in seconds and is written as rounded milliseconds, so 4.0 gives
        // 4000. Infinity is tested first, as lround has no usable result for it.
        g_heard.push_back("recharge " + std::to_string(r.skill) + "/" + std::to_string(r.copy) + " " +
                          (std::isinf(r.remaining) ? "endless" : std::to_string((int)std::lround(r.remaining * 1000))));
        break;
    }
    case UI_MSG_SKILL_ACTIVE:
        g_heard.push_back("active " + std::to_string(w[1]) + "/" + std::to_string(w[2]) + " " + std::to_string(w[3]));
        break;
    default: break;
    }
    return FrameDefProc(hdr, p1, p2);
}

SkillRecordRow Skill(uint32_t skill, uint32_t type) {
    SkillRecordRow row(skill);
    row.Word(12) = type;
    row.Word(76) = 10;
    return row;
}

// Sets up everything a skill use depends on: skill records, a connection, a player bound to the
// agent and a game map. Tests then take away or change one of these to reach a refusal.
class CharCliSkill : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        // The bars name skills 1 to 3, and the client looks at their types when a skill is used,
        // so the records are loaded before any bar arrives.
        ASSERT_TRUE(LoadSkillRows({Skill(1, SKILL_PLAIN), Skill(2, SKILL_INSTANT), Skill(3, SKILL_PASSIVE)}));
        AgentSetConnection(m_channel.Conn());
        g_heard.clear();
        FrameCoreStart(640, 480);
        const FrameId listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, ListenerProc, 0, nullptr);
        for (unsigned msg : {UI_MSG_SKILL_BAR, UI_MSG_SKILL_PENDING, UI_MSG_SKILL_RECHARGE, UI_MSG_SKILL_ACTIVE})
            FrameRegisterBroadcast(listener, msg);
        // Agent 1 counts as controlled because it belongs to player 7 and 7 is the own player.
        // Both calls are needed for that; agent 2, bound to no one, is refused in the tests.
        MissionCliSetPlayerId(PLAYER);
        CharCliPlayerSetAgent(PLAYER, PLAYER_AGENT);
        MissionCliSetMap(MISSION_MAP_GAME);
    }
    // The world, the connection and the skill tables are shared by the whole process, so each is
    // put back here. m_channel still exists at this point.
    void TearDown() override {
        CharCliWorldLeave();
        FrameCoreStop();
        AgentSetConnection(nullptr);
        ConstTablesReset();
    }
    void Send(const standin::MsgBuilder& msg) { ASSERT_TRUE(m_channel.Send(msg)); }
    std::vector<Words> Sent() {
        standin::Defs defs;
        standin::SkillClientDefs(&defs);
        return m_channel.Sent(defs);
    }
    CCharChannel m_channel;
};

// Skill 1 is on hot keys 0, 2 and 5, skill 2 on 1 and 7, skill 3 on 4; keys 3 and 6 are empty. The
// tests below rely on these positions.
const uint32_t BAR[8] = {1, 2, 1, 0, 3, 1, 0, 2};

}  // namespace

TEST_F(CharCliSkill, ABarCountsTheCopiesOfEachSkill) {
    Send(standin::SkillBar(PLAYER_AGENT, BAR));
    // A copy number counts the same skill on earlier keys. Skill 1 on keys 0, 2 and 5 gets 0, 1
    // and 2; skill 2 on keys 1 and 7 gets 0 and 1. Empty keys report copy 0.
    const uint32_t copies[8] = {0, 0, 1, 0, 0, 2, 0, 1};
    for (unsigned k = 0; k < 8; ++k) {
        SkillId skill;
        uint32_t copy;
        EXPECT_TRUE(CharCliSkillBarGet(PLAYER_AGENT, k, &skill, &copy));
        EXPECT_EQ(skill, BAR[k]) << k;
        EXPECT_EQ(copy, BAR[k] ? copies[k] : 0) << k;
    }
    SkillId skill;
    uint32_t copy;
    EXPECT_FALSE(CharCliSkillBarGet(PLAYER_AGENT, 8, &skill, &copy));
    EXPECT_FALSE(CharCliSkillBarGet(2, 0, &skill, &copy));
    EXPECT_EQ(g_heard, (std::vector<std::string>{"bar 1"}));
}

// A use marks its hot key pending at once, and the server's recharge for the same skill and copy
// ends that. The copy number is what keeps several keys with one skill apart.
TEST_F(CharCliSkill, AUseIsPendingUntilItsRechargeArrives) {
    Send(standin::SkillBar(PLAYER_AGENT, BAR));
    g_heard.clear();
    EXPECT_EQ(CharCliSkillUse(PLAYER_AGENT, 2, 5, false), CHAR_SKILL_USE_SENT);  // skill 1, copy 1
    EXPECT_EQ(CharCliSkillUse(PLAYER_AGENT, 1, 0, true), CHAR_SKILL_USE_SENT);   // the instant skill 2
    // The hot key is translated before sending: key 2 goes out as skill 1, copy 1, with target 5.
    // The instant skill goes out as a different message, 0x2d instead of 0x4c, with the same order
    // of words.
    EXPECT_EQ(Sent(), (std::vector<Words>{{0x4c, 1, 1, 5, 0}, {0x2d, 2, 0, 0, 1}}));
    EXPECT_TRUE(CharCliSkillBarIsPending(PLAYER_AGENT, 2));
    Send(standin::SkillRecharge(PLAYER_AGENT, 1, 1, 4000));
    EXPECT_FALSE(CharCliSkillBarIsPending(PLAYER_AGENT, 2));
    // Time runs on between the arrival and this call, so the test leaves a second of room instead
    // of expecting 4000.
    EXPECT_GT(CharCliSkillBarGetRechargeLeft(PLAYER_AGENT, 2), 3000u);
    EXPECT_EQ(CharCliSkillBarGetRechargeLeft(PLAYER_AGENT, 0), 0u) << "copy 0 of the same skill";
    EXPECT_EQ(CharCliSkillUse(PLAYER_AGENT, 2, 5, false), CHAR_SKILL_USE_RECHARGING);
    Send(standin::SkillRecharge(PLAYER_AGENT, 2, 0, 0x7FFFFFFF));
    EXPECT_EQ(CharCliSkillBarGetRechargeLeft(PLAYER_AGENT, 1), CHAR_SKILL_RECHARGE_ENDLESS);
    // The end of pending is raised before the recharge that caused it. The refused use in between
    // raises nothing.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"pending 1/1 1", "pending 2/0 1", "pending 1/1 0", "recharge 1/1 4000",
                                                 "pending 2/0 0", "recharge 2/0 endless"}));
}

// Each call fails for a different reason with its own result, and none may reach the server. The
// map is changed last because the earlier calls need the game map to get as far as their own
// reason.
TEST_F(CharCliSkill, UsesThatCannotBeAreNotSent) {
    Send(standin::SkillBar(PLAYER_AGENT, BAR));
    EXPECT_EQ(CharCliSkillUse(PLAYER_AGENT, 3, 0, false), CHAR_SKILL_USE_EMPTY);
    EXPECT_EQ(CharCliSkillUse(PLAYER_AGENT, 4, 0, false), CHAR_SKILL_USE_NOT_USABLE);  // a passive skill
    EXPECT_EQ(CharCliSkillUse(2, 0, 0, false), CHAR_SKILL_USE_NOT_CONTROLLED);
    MissionCliSetMap(MISSION_MAP_OUTPOST);
    EXPECT_EQ(CharCliSkillUse(PLAYER_AGENT, 0, 0, false), CHAR_SKILL_USE_NOT_GAME_MAP);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CharCliSkill, InAnOutpostTheBarIsArrangedAndOnAGameMapNot) {
    Send(standin::SkillBar(PLAYER_AGENT, BAR));
    // On a game map the refusal returns the map's kind, and nothing is sent.
    EXPECT_EQ(CharCliSkillBarSetSlot(PLAYER_AGENT, 3, 2, 0), (unsigned)MISSION_MAP_GAME);
    MissionCliSetMap(MISSION_MAP_OUTPOST);
    EXPECT_EQ(CharCliSkillBarSetSlot(PLAYER_AGENT, 3, 2, 2), 0u);
    CharCliSkillBarSwap(PLAYER_AGENT, 0, 1);  // both hold skills
    CharCliSkillBarSwap(PLAYER_AGENT, 6, 0);  // one is empty
    // Two filled keys are swapped by naming both skills with their copies. With one key empty, a
    // different message names the one skill and its new key: skill 2, copy 0, to key 6. It is
    // skill 2 because the first swap had already put it on key 0, without waiting for the server.
    EXPECT_EQ(Sent(), (std::vector<Words>{{0x62, 1, 3, 2, 2}, {0x64, 1, 1, 0, 2, 0}, {0x65, 1, 2, 0, 6}}));
    SkillId skill;
    uint32_t copy;
    CharCliSkillBarGet(PLAYER_AGENT, 6, &skill, &copy);
    EXPECT_EQ(skill, 2u);
    CharCliSkillBarGet(PLAYER_AGENT, 0, &skill, &copy);
    EXPECT_EQ(skill, 0u);
}

TEST_F(CharCliSkill, WhatTheBarDoesNotHoldIsDroppedWithALogLine) {
    CLogCapture log;
    const uint32_t past[8] = {1, 2, SKILLS, 0, 0, 0, 0, 0};
    // One bad skill refuses the whole bar, including the two good ones before it.
    Send(standin::SkillBar(PLAYER_AGENT, past));
    EXPECT_FALSE(CharCliSkillBarHas(PLAYER_AGENT));
    EXPECT_EQ(log.Count(L"past the table"), 1u);
    Send(standin::SkillBar(PLAYER_AGENT, BAR));
    g_heard.clear();
    // Skill 1 has copies 0 to 2 on this bar, so copy 3 does not exist.
    Send(standin::SkillRecharge(PLAYER_AGENT, 1, 3, 1000));  // no third copy
    Send(standin::SkillRecharge(PLAYER_AGENT, 3, 0, 1000)); // fine
    Send(standin::SkillRecharge(9, 1, 0, 1000));            // no bar
    Send(standin::SkillRecharge(PLAYER_AGENT, 1, 0, 0x80000000));  // past the endless value
    Send(standin::SkillAdrenaline(PLAYER_AGENT, 3, 100));  // empty
    Send(standin::SkillAdrenaline(PLAYER_AGENT, 9, 100));  // past the bar
    Send(standin::SkillActive(PLAYER_AGENT, 6));           // empty
    Send(standin::SkillActive(PLAYER_AGENT, 9));
    // Key 0 becomes active and is raised with 1. Key 8, one past the last, stands for none: it
    // raises the same skill with 0 and is not an error, while 9 is.
    Send(standin::SkillActive(PLAYER_AGENT, 0));
    Send(standin::SkillActive(PLAYER_AGENT, 8));  // none
    EXPECT_EQ(g_heard, (std::vector<std::string>{"recharge 3/0 1000", "active 1/0 1", "active 1/0 0"}));
    EXPECT_EQ(log.Count(L"CharCli: recharge"), 3u);
    EXPECT_EQ(log.Count(L"CharCli: adrenaline"), 2u);
    EXPECT_EQ(log.Count(L"CharCli: active hot key"), 2u);
}
