// The quests and the mission's objectives through the quest channel, as the
// stand-in game server writes them (tools/standin/servers/siquest.h): kept in
// order and raised to the UI, bad ones refused with a log line; and the
// player's requests about them on the game connection.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcliquest.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "tools/standin/servers/siquest.h"
#include "tools/standin/servers/siquestdone.h"
#include "tools/standin/servers/sitexts.h"

namespace {

using namespace standin;
using Words = std::vector<uint32_t>;
// A quest whose x is infinite has no location. ListenerProc and the tests compare against this
// value to tell quests with a place from those without one.
const float INF_F = std::numeric_limits<float>::infinity();

// One line for each message heard, in order of arrival. It stands outside the fixture because the
// frame procedure is a plain function with no way to reach the running test. SetUp empties it and
// Take drains it.
std::vector<std::string> g_raised;

// Turns each registered message into a short line while its record is at hand, so the tests can
// compare kind, content and order as plain strings. It hands every message on to FrameDefProc,
// heard or not.
int ListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const unsigned msg = hdr->msgId;
    // This id must be tested before the ranges. SetUp registers it through one of them, so a range
    // branch would otherwise take it and read a record from p1.
    if (msg == UI_MSG_CHALLENGE_CLEARED) {
        g_raised.push_back("cleared");
    } else if (msg >= UI_MSG_CHALLENGE_ADDED && msg <= UI_MSG_CHALLENGE_NOTED) {
        const CharCliChallengeNote& n = *(const CharCliChallengeNote*)p1;
        // The first number is the message's distance from UI_MSG_CHALLENGE_ADDED, the second the
        // quest: "0 21 at 3900" is quest 21 added with x 3900. The infinity test also guards the
        // cast, since converting an infinite float to int is undefined.
        g_raised.push_back(std::to_string(msg - UI_MSG_CHALLENGE_ADDED) + " " + std::to_string(n.challenge) +
                           (n.location.x == INF_F ? "" : " at " + std::to_string((int)n.location.x)));
    } else if (msg >= UI_MSG_QUEST_COMPLETED && msg < UI_MSG_QUEST_COMPLETED + CHAR_QUEST_COMPLETIONS) {
        const CharCliQuestCompletion& c = *(const CharCliQuestCompletion*)p1;
        std::string line = "completed " + std::to_string(msg - UI_MSG_QUEST_COMPLETED) + " " +
                           (c.notes ? "notes" : "no notes") + " " + std::to_string(c.rewardCount);
        // Each reward takes four words, so one reward gives "1 4 250 75 0": the count, then its
        // words. The two words w3 and w4 close the line even when there is no reward.
        for (unsigned i = 0; i < 4 * c.rewardCount; ++i)
            line += " " + std::to_string(c.rewards[i]);
        g_raised.push_back(line + " " + std::to_string(c.w3) + " " + std::to_string(c.w4));
    } else if (msg >= UI_MSG_QUEST_ADDED && msg <= UI_MSG_QUEST_CHANGED) {
        const CharCliQuestNote& n = *(const CharCliQuestNote*)p1;
        g_raised.push_back("objective " + std::to_string(msg - UI_MSG_QUEST_ADDED) + " " + std::to_string(n.objective) +
                           " " + std::to_string(n.flags));
    }
    return FrameDefProc(hdr, p1, p2);
}

// Joins three parts: a channel that plays the server, the client's quest state and a hidden frame
// that hears the UI messages. A test sends server messages or calls the client, then checks Take
// for what the UI heard and Sent for what went to the server.
class CharCliQuest : public testing::Test {
protected:
    // The quest state and g_raised outlive a single test, so both are emptied here. The frame core
    // has to run before the listener can be created, and the listener has to be registered before
    // the first message, or its line would be missing.
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        AgentSetConnection(m_channel.Conn());
        CharCliQuestReset();
        g_raised.clear();
        FrameCoreStart(640, 480);
        const FrameId listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, ListenerProc, 0, nullptr);
        // This range and the next include their last id, while the completion range stops before
        // its end, because completions are numbered from 0 to CHAR_QUEST_COMPLETIONS - 1. A
        // message left out of these loops would never show up in Take.
        for (unsigned msg = UI_MSG_CHALLENGE_ADDED; msg <= UI_MSG_CHALLENGE_NOTED; ++msg)
            FrameRegisterBroadcast(listener, msg);
        for (unsigned msg = UI_MSG_QUEST_ADDED; msg <= UI_MSG_QUEST_CHANGED; ++msg)
            FrameRegisterBroadcast(listener, msg);
        for (unsigned msg = UI_MSG_QUEST_COMPLETED; msg < UI_MSG_QUEST_COMPLETED + CHAR_QUEST_COMPLETIONS; ++msg)
            FrameRegisterBroadcast(listener, msg);
    }
    // m_channel is destroyed only after TearDown, so the agent world lets go of the connection
    // while it still exists. The second reset keeps this test's quests from reaching code that
    // runs later.
    void TearDown() override {
        FrameCoreStop();
        AgentSetConnection(nullptr);
        CharCliQuestReset();
    }
    // A refused message must not cost the connection, so this holds for bad input too. The
    // assertion returns from Send alone; the calling test goes on after a failure.
    void Send(const MsgBuilder& msg) { ASSERT_TRUE(m_channel.Send(msg)) << "the connection stays"; }
    void SendAll() {
        for (const QuestRow& row : QuestRows())
            Send(QuestAdd(row));
    }
    // Swapping leaves g_raised empty, so the next call returns only what was raised since this
    // one. Tests also call it without using the result, to discard the messages of their own
    // preparation.
    std::vector<std::string> Take() {
        std::vector<std::string> raised;
        raised.swap(g_raised);
        return raised;
    }
    std::vector<Words> Sent() {
        Defs defs;
        QuestClientDefs(&defs);
        return m_channel.Sent(defs);
    }
    CCharChannel m_channel;
};

// A quest with no location and with its last three texts empty. A case then changes just the field
// it is about, and a refusal can be put down to that field.
QuestRow Row(uint32_t id, const wchar_t* name = L"Q") {
    return {id, 0, L"G", name, INFINITY, INFINITY, L"", L"", L""};
}

}  // namespace

TEST_F(CharCliQuest, TheQuestsAreKeptInTheOrderTheyCameWithTheirTextsAndFlags) {
    SendAll();
    unsigned cursor = 0;
    std::vector<int32_t> ids;
    // The cursor starts at 0 and is moved on by each call; -1 ends the walk. No listed quest can
    // be mistaken for that end, since ids from 0x7fffffff up are refused.
    for (int32_t id; (id = CharCliChallengeEnum(&cursor)) != -1;)
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int32_t>{21, 22, 23, 24, 25, 26}));
    CharCliChallengeName name;
    ASSERT_TRUE(CharCliChallengeGetName(22, &name));
    EXPECT_EQ(std::wstring(name.nameText), CodedLiteral(L"Wardens' Bell"));
    EXPECT_EQ(std::wstring(name.groupText), CodedLiteral(L"Harbour Ward"));
    EXPECT_EQ(name.flags, CHAR_CHALLENGE_FLAG_GUIDE);
    ASSERT_TRUE(CharCliChallengeGetName(24, &name));
    EXPECT_EQ(name.groupText[0], 0) << "an absent text is empty";
    EXPECT_FALSE(CharCliChallengeGetName(99, &name));
    const std::vector<std::string> raised = Take();
    ASSERT_EQ(raised.size(), 6u);
    EXPECT_EQ(raised[0], "0 21 at 3900") << "the added quest's record carries its location";
    EXPECT_EQ(raised[1], "0 22");
}

// Adding a quest does not bring its description: the getter fails until the server's answer has
// come. The answer then fills the texts, sets the flag and raises message 1 for the same quest.
TEST_F(CharCliQuest, TheDescriptionArrivesOnceAskedAndSetsItsFlag) {
    SendAll();
    CharCliChallengeDesc desc;
    EXPECT_FALSE(CharCliChallengeGetDesc(21, &desc));
    Take();
    CharCliChallengeRequestDesc(21);
    EXPECT_EQ(Sent(), (std::vector<Words>{{0x13, 21}}));
    // Row 0 is quest 21, the one just asked for.
    Send(QuestDesc(QuestRows()[0]));
    ASSERT_TRUE(CharCliChallengeGetDesc(21, &desc));
    EXPECT_EQ(std::wstring(desc.objectives), CodedLiteral(L"{s}Find the toll keeper.{sc}Pay the toll."));
    EXPECT_EQ(desc.mission, CHAR_MISSION_NONE);
    CharCliChallengeName name;
    CharCliChallengeGetName(21, &name);
    EXPECT_TRUE(name.flags & CHAR_CHALLENGE_FLAG_DESC_FILLED);
    EXPECT_EQ(Take(), (std::vector<std::string>{"1 21 at 3900"}));
}

// Selecting and clearing take effect in the client at once, without an answer from the server.
// Abandoning is only a request: no removal of quest 23 is raised here, as that comes when the
// server removes it.
TEST_F(CharCliQuest, SelectingClearingAndAbandoningGoOnTheConnection) {
    SendAll();
    Take();
    CharCliChallengeSelect(21);
    CharCliChallengeSelect(22);
    int32_t current = 0;
    AgentPoint at;
    ASSERT_TRUE(CharCliChallengeGetCurrent(&current, &at, nullptr));
    EXPECT_EQ(current, 22);
    EXPECT_EQ(at.x, INF_F);
    CharCliChallengeClearActive();
    EXPECT_FALSE(CharCliChallengeGetCurrent(&current, nullptr, nullptr));
    CharCliChallengeRequestAbandon(23);
    // The last word of the select request is 0 for quest 21, which has a location, and 1 for quest
    // 22, which has none.
    EXPECT_EQ(Sent(), (std::vector<Words>{{0x16, 21, 0}, {0x16, 22, 1}, {0x14}, {0x12, 23}}));
    // Only the located quest tells where it lies.
    EXPECT_EQ(Take(), (std::vector<std::string>{"3 21 at 3900", "cleared"}));
}

TEST_F(CharCliQuest, TheServerMakesOneActiveAndRemovesOne) {
    SendAll();
    Take();
    Send(QuestRemove(23));
    Send(MsgBuilder(0x263).V(24));
    int32_t current;
    ASSERT_TRUE(CharCliChallengeGetCurrent(&current, nullptr, nullptr));
    EXPECT_EQ(current, 24);
    // Quest 24 is the active one by now, so its removal must also end the active state. Otherwise
    // the client would go on naming a quest it no longer lists. The UI hears just the removal, "4
    // 24", and no "cleared".
    Send(QuestRemove(24));
    EXPECT_FALSE(CharCliChallengeGetCurrent(&current, nullptr, nullptr)) << "the removed quest is no longer active";
    EXPECT_EQ(Take(), (std::vector<std::string>{"4 23", "5 24", "4 24"}));
}

TEST_F(CharCliQuest, TheMissionsObjectivesAreAddedDoneAndChanged) {
    for (const QuestObjectiveRow& row : QuestObjectiveRows())
        Send(QuestObjective(row.id, row.flags, CodedLiteral(row.text)));
    // Done adds bit 2 to the objective's flags: objective 1 came with 1 and is raised with 3.
    Send(QuestObjectiveDone(1));
    // Sending a listed id again replaces its text in place. The list stays 1, 2, 3 and the UI
    // hears "objective 2 3 0", a change, instead of a second addition.
    Send(QuestObjective(3, 0, CodedLiteral(L"Mind the ebb.")));
    unsigned cursor = 0;
    std::vector<int32_t> ids;
    for (int32_t id; (id = CharCliQuestEnum(&cursor)) != -1;)
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
    CharCliQuestInfo info;
    ASSERT_TRUE(CharCliQuestGetInfo(3, &info));
    EXPECT_EQ(std::wstring(info.text), CodedLiteral(L"Mind the ebb."));
    EXPECT_EQ(Take(), (std::vector<std::string>{"objective 0 1 1", "objective 0 2 1", "objective 0 3 0",
                                                "objective 1 1 3", "objective 2 3 0"}));
}

// Each case is wrong in one way and must leave one log line, no list entry and no UI message. The
// connection has to survive all of them, since every case goes over the same one.
TEST_F(CharCliQuest, BadQuestsAreRefusedWithALogLine) {
    CLogCapture log;
    struct Case {
        const char* what;
        MsgBuilder msg;
        const wchar_t* line;
    };
    QuestRow located = Row(5);
    // NaN differs from infinity, which is the accepted way to say that a quest has no location.
    located.x = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"the largest id", QuestAdd(Row(0x7fffffff)), L"refused"},
        {"an id beyond it", QuestAdd(Row(0xfffffff0)), L"refused"},
        {"a location that is no point", QuestAdd(located), L"refused"},
        {"a name that is no coded text", MsgBuilder(0x260).V(6).V(0).V(877).V(0x7f800000).V(0x7f800000)
                                             .S(L"", QUEST_NAME_CHARS).S(L"plain", QUEST_NAME_CHARS), L"refused"},
        {"a removal of a quest not listed", QuestRemove(7), L"not listed"},
        {"a description of a quest not listed", QuestDesc(Row(8)), L"not listed"},
        {"an activation of an id too large", MsgBuilder(0x263).V(0x80000000), L"refused"},
        {"an objective done that is not listed", QuestObjectiveDone(9), L"not listed"},
        {"an objective without text", QuestObjective(9, 1, L""), L"refused"},
    };
    for (const Case& c : cases) {
        // Several cases share the same log text, so each is measured by the rise from the count
        // before it. A total at the end could not tell which case failed to log.
        const unsigned before = log.Count(c.line);
        Send(c.msg);
        EXPECT_EQ(log.Count(c.line), before + 1) << c.what;
    }
    unsigned cursor = 0;
    EXPECT_EQ(CharCliChallengeEnum(&cursor), -1);
    // The objectives are a separate list, so their walk needs a cursor starting from 0 again.
    cursor = 0;
    EXPECT_EQ(CharCliQuestEnum(&cursor), -1);
    EXPECT_TRUE(Take().empty());
}

// A completion is raised as its UI message with the notes and the one
// simple reward; a completion past the five, a second reward or notes that
// are no coded text are refused with a log line.
TEST_F(CharCliQuest, ACompletionIsRaisedWithItsNotesAndReward) {
    CLogCapture log;
    // Heard as "completed 1 notes 1 4 250 75 0 0 0": the completion, its notes, one reward of the
    // four words 4, 250, 75 and 0, then w3 and w4.
    Send(QuestDone(QUEST_DONE_COMPLETION, CodedLiteral(QUEST_DONE_NOTES), 1, 250, 75, 0, 0, 0));
    // Without notes or a reward the completion is still raised, and w3 and w4 arrive as 1 and 2.
    Send(QuestDone(3, L"", 0, 0, 0, 0, 1, 2));
    EXPECT_EQ(Take(), (std::vector<std::string>{"completed 1 notes 1 4 250 75 0 0 0", "completed 3 no notes 0 1 2"}));
    const struct {
        const char* what;
        MsgBuilder msg;
    } cases[] = {
        {"completion 5", QuestDone(5, L"", 0, 0, 0, 0, 0, 0)},
        {"two rewards", QuestDone(0, L"", 2, 1, 2, 3, 0, 0)},
        {"plain notes", QuestDone(0, L"plain", 0, 0, 0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        const unsigned before = log.Count(L"CharCli: completion");
        Send(c.msg);
        EXPECT_EQ(log.Count(L"CharCli: completion"), before + 1) << c.what;
    }
    EXPECT_TRUE(Take().empty());
}
