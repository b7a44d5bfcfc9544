// Skill activations through the activation channel, as the stand-in game
// server writes them: each report raised to the UI with its agent, skill and
// seconds; reports of ids out of range, of agents not in the world or with
// seconds that are no time dropped with a log line while the connection
// stays; the report of a skill to the party read as the server reads it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcliactivity.h"
#include "qm/char/cli/charcliworld.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "qm/const/tests/consttest.h"
#include "tools/standin/servers/siskillmon.h"

namespace {

// SetUp puts AGENT into the world; ABSENT has an id in range but is not added, so it reaches the
// check for presence.
const AgentId AGENT = 3, ABSENT = 4;
std::vector<std::string> g_heard;

// Writes each activation message as one line of text: its offset from UI_MSG_ACTIVATION_ENDED, the
// agent and the skill. The ids from ENDED to STARTED are taken as one unbroken run. Only a start
// also adds its seconds and the size of the broadcast payload.
int ListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId >= UI_MSG_ACTIVATION_ENDED && hdr->msgId <= UI_MSG_ACTIVATION_STARTED) {
        const CharCliActivation& a = *(const CharCliActivation*)p1;
        std::string heard = std::to_string(hdr->msgId - UI_MSG_ACTIVATION_ENDED) + ": " + std::to_string(a.agent) +
                            " " + std::to_string(a.skill);
        if (hdr->msgId == UI_MSG_ACTIVATION_STARTED)
            heard += " " + std::to_string(a.seconds) + " " + std::to_string(FrameGetBroadcastBytes());
        g_heard.push_back(heard);
    }
    return FrameDefProc(hdr, p1, p2);
}

class CharCliActivationTest : public testing::Test {
protected:
    // Skill rows 1 and 2 are loaded because a skill without a row is refused, as the case of skill
    // 5000 shows. The frame core must run before the listener is created, and the agent must be in
    // the world before a report names it.
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        ASSERT_TRUE(LoadSkillRows({SkillRecordRow(1), SkillRecordRow(2)}));
        AgentSetConnection(m_channel.Conn());
        g_heard.clear();
        FrameCoreStart(640, 480);
        const FrameId listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, ListenerProc, 0, nullptr);
        for (unsigned msg = UI_MSG_ACTIVATION_ENDED; msg <= UI_MSG_ACTIVATION_STARTED; ++msg)
            FrameRegisterBroadcast(listener, msg);
        AgentState s = {};
        s.id = AGENT;
        s.def = QM_AGENTDEF_CHAR;
        ASSERT_TRUE(AgentSync(s));
    }
    // The agent connection is unset here because m_channel, which owns the channel under test, is
    // destroyed with the fixture right after.
    void TearDown() override {
        AgentDestroyAll(0);
        CharCliWorldLeave();
        FrameCoreStop();
        AgentSetConnection(nullptr);
        ConstTablesReset();
    }
    CCharChannel m_channel;
};

}  // namespace

TEST_F(CharCliActivationTest, EachReportIsRaisedWithItsAgentAndSkill) {
    ASSERT_TRUE(m_channel.Send(standin::SkillMonStarted(AGENT, 1, 2.5f)));
    ASSERT_TRUE(m_channel.Send(standin::SkillMonInstant(AGENT, 2)));
    ASSERT_TRUE(m_channel.Send(standin::SkillMonEnded(AGENT, 1)));
    ASSERT_TRUE(m_channel.Send(standin::SkillMonHalted(AGENT, 2)));
    ASSERT_TRUE(m_channel.Send(standin::SkillMonStarted(AGENT, 2, 0)));  // a start without time
    // The first entry reads: message 3 (started), agent 3, skill 1, 2.5 seconds as std::to_string
    // prints them, 16 bytes of payload. Instant, ended and halted come out as 1, 0 and 2.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"3: 3 1 2.500000 16", "1: 3 2", "0: 3 1", "2: 3 2",
                                                 "3: 3 2 0.000000 16"}));
}

TEST_F(CharCliActivationTest, BadReportsAreDroppedWithALogLineAndTheConnectionStays) {
    CLogCapture log;
    // Each row has one fault, in the agent or in the skill, and the piece of log line that must
    // name it. The last row passes the range checks and fails only because the agent is not in the
    // world.
    const struct {
        uint32_t agent, skill;
        const wchar_t* line;
    } bad[] = {
        {0xFFFFFF, 1, L"of skill 1 by agent 16777215 refused"},
        {0xFFFFFFFF, 1, L"of skill 1 by agent 4294967295 refused"},
        {AGENT_ID_LIMIT, 1, L"by agent 1048576 refused"},
        {0, 1, L"of skill 1 by agent 0 refused"},
        {AGENT, 0xFFFFFF, L"of skill 16777215 by agent 3 refused"},
        {AGENT, 5000, L"of skill 5000 by agent 3 refused"},  // past the table
        {AGENT, 0, L"of skill 0 by agent 3 refused"},
        {ABSENT, 1, L"by agent 4, who is not in the world, refused"},
    };
    for (const auto& b : bad) {
        ASSERT_TRUE(m_channel.Send(standin::SkillMonStarted(b.agent, b.skill, 2)));
        ASSERT_TRUE(m_channel.Send(standin::SkillMonInstant(b.agent, b.skill)));
        ASSERT_TRUE(m_channel.Send(standin::SkillMonEnded(b.agent, b.skill)));
        ASSERT_TRUE(m_channel.Send(standin::SkillMonHalted(b.agent, b.skill)));
        // Four kinds of report were sent, so four lines are due. One capture serves the whole
        // table, so the text of a row must not also match another row's lines.
        EXPECT_EQ(log.Count(b.line), 4u) << b.agent << " " << b.skill;
    }
    // Negative, not a number and infinite are refused; zero is a valid time, as the test above
    // shows.
    for (float seconds : {-1.0f, NAN, INFINITY})
        ASSERT_TRUE(m_channel.Send(standin::SkillMonStarted(AGENT, 1, seconds)));
    EXPECT_EQ(log.Count(L"for a time that is no time refused"), 3u);
    EXPECT_TRUE(g_heard.empty());
    // A good report after all the bad ones still arrives, which shows that the connection was
    // kept.
    ASSERT_TRUE(m_channel.Send(standin::SkillMonEnded(AGENT, 1)));
    EXPECT_EQ(g_heard, (std::vector<std::string>{"0: 3 1"}));
}

TEST_F(CharCliActivationTest, TheReportOfASkillGoesAsTheServerReadsIt) {
    standin::Defs defs = standin::GameClientDefs();
    standin::SkillMonClientDefs(&defs);
    // The result is dropped on purpose: this reads off what was sent earlier, so that the
    // comparison at the end sees only this test's request.
    m_channel.Sent(defs);
    CharCliRequestCallSkill(AGENT, 2);
    CLogCapture log;
    // Agent 0 and a skill out of range are each logged and kept off the wire, so the one good
    // request, header 0x2a with agent and skill, is all that was sent.
    CharCliRequestCallSkill(0, 2);
    CharCliRequestCallSkill(AGENT, 0xFFFFFF);
    EXPECT_EQ(log.Count(L"not sent"), 2u);
    EXPECT_EQ(m_channel.Sent(defs), (std::vector<std::vector<uint32_t>>{{0x2a, AGENT, 2}}));
}
