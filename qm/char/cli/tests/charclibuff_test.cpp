// The buffs through the buff channel, as the stand-in game server writes
// them, and the reports and drops read as it reads them: buffs on an agent
// and maintained ones, raised to the UI; morale never reported is the
// neutral one; bad ids and a second buff of one id are refused with a log
// line while the connection stays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charclibuff.h"
#include "qm/char/cli/charclistat.h"
#include "qm/char/cli/charcliworld.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "qm/const/tests/consttest.h"
#include "tools/standin/servers/sibuff.h"

namespace {

using Words = std::vector<uint32_t>;
// Different values, so an agent and a target that got swapped would show in the recorded strings.
const AgentId AGENT = 3, TARGET = 4;

// What the listener heard, one string a message in order of arrival. It outlives each fixture, so
// SetUp empties it.
std::vector<std::string> g_heard;

// Turns each message into a short string for the tests to compare. A buff of skill 1 with id 101
// and value 4 on agent 3 becomes "buff 3 1/101 4".
int ListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // What p1 holds depends on the message, so w may be read only in the cases where p1 points at
    // words.
    const uint32_t* w = (const uint32_t*)p1;
    switch (hdr->msgId) {
    case UI_MSG_BUFF_ADDED: {
        const CharCliBuffAddedNote& n = *(const CharCliBuffAddedNote*)p1;
        g_heard.push_back("buff " + std::to_string(n.agent) + " " + std::to_string(n.buff->skill) + "/" +
                          std::to_string(n.buff->buffId) + " " + std::to_string(n.buff->value));
        break;
    }
    // Here p1 is the buff's id itself, not a pointer, and must not be dereferenced.
    case UI_MSG_BUFF_REMOVED: g_heard.push_back("removed " + std::to_string((uintptr_t)p1)); break;
    case UI_MSG_UPKEEP_ADDED: {
        const CharCliUpkeepAddedNote& n = *(const CharCliUpkeepAddedNote*)p1;
        g_heard.push_back("upkeep " + std::to_string(n.agent) + " " + std::to_string(n.buff->buffId) + " on " +
                          std::to_string(n.buff->target));
        break;
    }
    case UI_MSG_UPKEEP_REMOVED: g_heard.push_back("upkeep end " + std::to_string(w[1])); break;
    // Morale is signed: without the cast -40 would print as 4294967256.
    case UI_MSG_AGENT_MORALE: g_heard.push_back("morale " + std::to_string((int32_t)w[1])); break;
    default: break;
    }
    return FrameDefProc(hdr, p1, p2);
}

class CharCliBuff : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        // Skills 1, 2 and 4 are the ones the accepted buffs name; a test that needs another skill
        // accepted must add its row here.
        ASSERT_TRUE(LoadSkillRows({SkillRecordRow(1), SkillRecordRow(2), SkillRecordRow(4)}));
        AgentSetConnection(m_channel.Conn());
        g_heard.clear();
        FrameCoreStart(640, 480);
        const FrameId listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, ListenerProc, 0, nullptr);
        for (unsigned msg : {UI_MSG_BUFF_ADDED, UI_MSG_BUFF_REMOVED, UI_MSG_UPKEEP_ADDED, UI_MSG_UPKEEP_REMOVED,
                             UI_MSG_AGENT_MORALE})
            FrameRegisterBroadcast(listener, msg);
    }
    void TearDown() override {
        // The client keeps buffs outside the fixture; leaving the world drops them, so the next
        // test starts with none.
        CharCliWorldLeave();
        FrameCoreStop();
        // The channel member closes its connection when it is destroyed, after TearDown, so the
        // agent code must let go of the pointer first.
        AgentSetConnection(nullptr);
        ConstTablesReset();
    }
    // Walks the agent's buffs with a cursor that starts at 0, until the enumeration returns false.
    // The copies keep the order of the walk, which the tests index by.
    std::vector<CharCliTargetBuff> Targets(AgentId agent) {
        std::vector<CharCliTargetBuff> out;
        unsigned cursor = 0;
        CharCliTargetBuff b;
        while (CharCliBuffEnumTarget(agent, &cursor, &b))
            out.push_back(b);
        return out;
    }
    CCharChannel m_channel;
};

}  // namespace

TEST_F(CharCliBuff, BuffsAndMaintainedBuffsAreKeptAndRaised) {
    ASSERT_TRUE(m_channel.Send(standin::BuffAdded(AGENT, 1, 4, 101, TARGET, 0)));
    ASSERT_TRUE(m_channel.Send(standin::BuffAdded(AGENT, 2, 7, 102, 0, 60)));
    ASSERT_TRUE(m_channel.Send(standin::BuffUpkeepAdded(AGENT, 4, 1, 201, TARGET)));
    const std::vector<CharCliTargetBuff> buffs = Targets(AGENT);
    // Three messages went out, but the maintained buff 201 is not listed among the agent's own
    // buffs.
    ASSERT_EQ(buffs.size(), 2u);
    EXPECT_EQ(buffs[0].source, TARGET);
    EXPECT_FLOAT_EQ(buffs[1].duration, 60);
    // No start time is given to the builder, yet the timed buff has one once it is held.
    EXPECT_NE(buffs[1].startMs, 0u);
    ASSERT_TRUE(m_channel.Send(standin::BuffRemoved(AGENT, 101)));
    ASSERT_TRUE(m_channel.Send(standin::BuffUpkeepRemoved(AGENT, 201)));
    EXPECT_EQ(g_heard, (std::vector<std::string>{"buff 3 1/101 4", "buff 3 2/102 7", "upkeep 3 201 on 4",
                                                 "removed 101", "upkeep end 201"}));
    // Removal goes by buff id, not by skill: 101 is gone and 102 stays.
    EXPECT_EQ(Targets(AGENT).size(), 1u);
    // Leaving the map forgets them.
    CharCliWorldLeave();
    EXPECT_TRUE(Targets(AGENT).empty());
}

TEST_F(CharCliBuff, MoraleNeverReportedIsNeutralNotZero) {
    EXPECT_EQ(CharCliAgentGetMorale(AGENT), CHAR_MORALE_NEUTRAL);
    EXPECT_EQ(CharCliAgentGetCounter(AGENT), 0u);
    ASSERT_TRUE(CharCliAgentSetCounter(AGENT, 2));  // a counter alone leaves the morale neutral
    EXPECT_EQ(CharCliAgentGetMorale(AGENT), CHAR_MORALE_NEUTRAL);
    ASSERT_TRUE(CharCliAgentSetMorale(AGENT, -40));
    EXPECT_EQ(CharCliAgentGetMorale(AGENT), -40);
    // Setting the counter raised no morale message; the one heard comes from setting the morale.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"morale -40"}));
}

// Send returns false once the connection drops, so each asserted Send also checks that the refusal
// before it left the connection up.
TEST_F(CharCliBuff, BadIdsAndASecondBuffOfOneIdAreRefusedAndTheConnectionStays) {
    CLogCapture log;
    const struct {
        // In order: two bad agents, three bad skills (5000 has no row loaded) and two bad buff
        // ids.
        uint32_t agent, skill, buffId;
    } bad[] = {{0xFFFFFF, 1, 1}, {0, 1, 1}, {AGENT, 0xFFFFFF, 1}, {AGENT, 5000, 1}, {AGENT, 0, 1},
               {AGENT, 1, 0xFFFFFF}, {AGENT, 1, 0}};
    for (const auto& b : bad)
        ASSERT_TRUE(m_channel.Send(standin::BuffAdded(b.agent, b.skill, 1, b.buffId, 0, 0)));
    ASSERT_TRUE(m_channel.Send(standin::BuffAdded(AGENT, 1, 1, 7, 0, -1)));  // a negative time
    // Accepted: a duration of 0 is valid where -1 is not, and so is a source of 0.
    ASSERT_TRUE(m_channel.Send(standin::BuffAdded(AGENT, 1, 1, 8, 0, 0)));
    ASSERT_TRUE(m_channel.Send(standin::BuffAdded(AGENT, 2, 1, 8, 0, 0)));  // id 8 again
    ASSERT_TRUE(m_channel.Send(standin::BuffUpkeepAdded(AGENT, 4, 1, 9, 0xFFFFFF)));
    ASSERT_TRUE(m_channel.Send(standin::BuffRemoved(AGENT, 55)));
    // Seven from the table, one for the negative time and one for the repeated id 8. The
    // maintained buff and the unknown removal are counted by their own texts below.
    EXPECT_EQ(log.Count(L"CharCli: buff"), 9u) << "every refused buff logged";
    EXPECT_EQ(log.Count(L"came twice"), 1u);
    EXPECT_EQ(log.Count(L"maintained buff's target of agent 16777215 refused"), 1u);
    EXPECT_EQ(log.Count(L"removal of buff 55"), 1u);
    EXPECT_EQ(Targets(AGENT).size(), 1u);
    // Only the first buff of id 8 reached the UI; neither the refusals nor the removal of unknown
    // id 55 raised anything.
    EXPECT_EQ(g_heard.size(), 1u);
}

TEST_F(CharCliBuff, TheReportsAndTheDropGoAsTheServerReadsThem) {
    standin::Defs defs = standin::GameClientDefs();
    standin::BuffClientDefs(&defs);
    // Reads and discards whatever was sent so far, so that the comparison at the end sees this
    // test's requests alone.
    m_channel.Sent(defs);
    CharCliRequestDropEffect(201);
    CharCliRequestCallBuff(AGENT, 201);
    CharCliRequestCallEffect(TARGET, 2);
    CLogCapture log;
    CharCliRequestDropEffect(0xFFFFFF);
    CharCliRequestCallEffect(0, 2);
    EXPECT_EQ(log.Count(L"not sent"), 2u);
    // Each entry is the message id, then its fields. The two refused requests left nothing on the
    // wire, so three entries remain.
    EXPECT_EQ(m_channel.Sent(defs), (std::vector<Words>{{0x2f, 201}, {0x26, AGENT, 201}, {0x27, TARGET, 2}}));
}

TEST_F(CharCliBuff, StatisticsAndFactionMaximaComeOnTheChannelAndBadOnesAreRefused) {
    ASSERT_TRUE(m_channel.Send(standin::BuffStat(12, 9000)));
    ASSERT_TRUE(m_channel.Send(standin::BuffFactionMax(3, 5000)));
    EXPECT_EQ(CharCliStatGet(12), 9000u);
    EXPECT_EQ(CharCliFactionGetMax(3), 5000u);
    // Capturing starts after the two valid messages, so the counts below cover the refused ones
    // alone.
    CLogCapture log;
    for (uint32_t stat : {0u, 9u, 15u, 0xFFFFFFFFu})  // the experience and the level come with their record
        ASSERT_TRUE(m_channel.Send(standin::BuffStat(stat, 1)));
    ASSERT_TRUE(m_channel.Send(standin::BuffFactionMax(4, 1)));
    EXPECT_EQ(log.Count(L"CharCli: statistic"), 4u);
    EXPECT_EQ(log.Count(L"CharCli: maximum of faction 4 refused"), 1u);
    // The experience, the level and the step's bounds are the experience record's.
    uint32_t start, end;
    CharCliSetExperience({1500, 3, 1000, 3000});
    CharCliExperienceGetSkillBounds(&start, &end);
    EXPECT_EQ(start, 1000u);
    EXPECT_EQ(end, 3000u);
    // Statistics 9 and 0 are refused from the channel but still readable: they answer with the
    // record's level, 3, and experience, 1500.
    EXPECT_EQ(CharCliStatGet(9), 3u);
    EXPECT_EQ(CharCliStatGet(0), 1500u);
}
