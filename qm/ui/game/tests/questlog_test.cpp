// The quest log window on the character client's quests: the first
// selection, the active quest the selections choose, the abandon button's
// states and its confirmation, the detail pages with their objective lines,
// and the requests on the game connection, read as the stand-in reads them.
#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/agent/agent.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/dialog/dlgmsg.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "qm/ui/game/tests/questtest.h"

namespace {

using Words = std::vector<uint32_t>;
// Child codes of the quest log window, repeated here by value; they must stay equal to the codes
// under which GmQuestProc creates its children.
const unsigned CHILD_ACTION = 0, CHILD_CONFIRM = 1, CHILD_LIST = 3, CHILD_DETAIL = 6;

// The whole window with a game connection behind it. SetUp does not open the log, because many
// tests need quests, an active quest or a map in place first; they call Open() when the state is
// ready.
class QuestLog : public QuestTest {
protected:
    void SetUp() override {
        QuestTest::SetUp();
        ASSERT_TRUE(m_channel.Ready());
        AgentSetConnection(m_channel.Conn());
    }
    void TearDown() override {
        // The connection belongs to m_channel, which is destroyed with the fixture after TearDown,
        // so the agent must let go of it here.
        AgentSetConnection(nullptr);
        QuestTest::TearDown();
    }
    void Open() {
        m_log = FrameCreate(m_owner, 0, 0, GmQuestProc, 0);
        FrameSetRect(m_log, {0, 0}, {300, 500});
    }
    FrameId ListPage() const { return CtlViewGetPage(FrameGetChild(m_log, CHILD_LIST)); }
    // Returns 0 while no quest is shown, as in an empty log; Shown() then answers QUEST_TAG_NONE.
    FrameId DetailPage() const { return CtlViewGetPage(FrameGetChild(m_log, CHILD_DETAIL)); }
    QuestTag Shown() const {
        QuestTag tag = QUEST_TAG_NONE;
        if (const FrameId page = DetailPage())
            FrameSendMsg(page, QUEST_PAGE_MSG_GET_TAG, nullptr, &tag);
        return tag;
    }
    QuestTag Selected() const {
        QuestTag tag = QUEST_TAG_NONE;
        FrameSendMsg(ListPage(), QUEST_LIST_MSG_SELECTED, nullptr, &tag);
        return tag;
    }
    FrameId Action() const { return FrameGetChild(m_log, CHILD_ACTION); }
    // Reads the requests sent since the last call as lists of words, the message number first.
    // Tests call it once without looking at the result to drop what opening the log has sent.
    std::vector<Words> Sent() {
        standin::Defs defs;
        standin::QuestClientDefs(&defs);
        return m_channel.Sent(defs);
    }
    // The objective lines of the detail page: "text" and, when done, "(done)".
    std::vector<std::string> Lines(FrameId list) {
        std::vector<std::string> out;
        for (unsigned code = 0, next = 0, i = 0;; code = next, ++i) {
            const FrameId line =
                CtlFrameListGetItem(list, i ? CTL_FRAMELIST_RELATION_NEXT : CTL_FRAMELIST_RELATION_FIRST, code, &next);
            if (!line)
                return out;
            const FrameId text = FrameGetChild(line, QUEST_TASK_CHILD_TEXT);
            TArray<wchar_t> shown;
            CtlTextMlGetText(text, &shown);
            std::string row = QuestNarrow(shown.Ptr());
            if (FrameGetTextStyle(text) == 128)
                row += " (done)";
            if (!FrameGetChild(line, QUEST_TASK_CHILD_BULLET))
                row += " (no bullet)";
            out.push_back(row);
        }
    }
    CCharChannel m_channel;
    FrameId m_log = 0;
};

}  // namespace

TEST_F(QuestLog, ACharacterWithoutQuestsOpensAnEmptyLog) {
    Open();
    EXPECT_TRUE(CtlFrameListIsEmpty(FrameGetChild(ListPage(), 0)));
    EXPECT_FALSE(DetailPage());
    EXPECT_FALSE(FrameIsShown(Action()));
    EXPECT_TRUE(Sent().empty());
}

// The active quest is taken over only if it has a location. Quest 22 has none, so the log falls
// back to the mission and sends 0x14. Quest 21 has one, so it stays active without a new 0x16 and
// the log only asks for its texts with 0x13.
TEST_F(QuestLog, TheLogOpensOnTheLocatedActiveQuestElseOnTheMission) {
    StoreAll();
    StoreObjectives();
    CharCliChallengeMakeActive(22);  // no location
    Open();
    EXPECT_EQ(Shown(), (QuestTag{QUEST_TYPE_MISSION, -1}));
    EXPECT_EQ(Selected(), (QuestTag{QUEST_TYPE_MISSION, -1}));
    EXPECT_EQ(Sent(), (std::vector<Words>{{0x14}})) << "following the mission clears the active quest";
    // The first selection is made when the window opens, so the second half needs a fresh window.
    FrameDestroy(m_log);
    CharCliChallengeMakeActive(21);  // located
    Open();
    EXPECT_EQ(Shown(), (QuestTag{QUEST_TYPE_CHALLENGE, 21}));
    EXPECT_EQ(Sent(), (std::vector<Words>{{0x13, 21}})) << "the active quest is not chosen again; its texts are asked";
}

// A click on a quest sends two requests, 0x13 for its texts and then 0x16 to make it active; a
// click on the mission sends 0x14 alone. A quest made active from the server's side must not send
// 0x16, or the log would answer the server with its own choice.
TEST_F(QuestLog, SelectingChoosesTheActiveQuestOrClearsIt) {
    StoreAll();
    StoreObjectives();
    Open();
    Sent();
    Click(EntryOf(ListPage(), 23));
    EXPECT_EQ(Sent(), (std::vector<Words>{{0x13, 23}, {0x16, 23, 1}}));
    Click(EntryOf(ListPage(), 21));
    EXPECT_EQ(Sent(), (std::vector<Words>{{0x13, 21}, {0x16, 21, 0}}));
    Click(EntryOf(ListPage(), -1));
    EXPECT_EQ(Sent(), (std::vector<Words>{{0x14}}));
    // The server makes a quest active: shown and selected, nothing asked back but its texts.
    CharCliChallengeMakeActive(24);
    EXPECT_EQ(Selected(), (QuestTag{QUEST_TYPE_CHALLENGE, 24}));
    EXPECT_EQ(Sent(), (std::vector<Words>{{0x13, 24}}));
}

// The tip is there only when the button is shown but disabled. The map and the active quest are
// set before each Open(), so each case tests the state that a new window starts with.
TEST_F(QuestLog, TheAbandonButtonFollowsTheQuestAndTheMap) {
    StoreAll();
    const struct {
        int32_t quest;
        unsigned map;
        bool shown, enabled, tip;
    } cases[] = {
        {21, MISSION_MAP_OUTPOST, true, true, false},
        {21, MISSION_MAP_GAME, true, false, true},   // outposts only
        {26, MISSION_MAP_OUTPOST, true, false, true},  // cannot be abandoned
        {25, MISSION_MAP_OUTPOST, false, false, false},  // the mission's own
    };
    for (const auto& c : cases) {
        MissionCliSetMap(c.map);
        CharCliChallengeMakeActive(c.quest);
        Open();
        EXPECT_EQ(Selected().id, c.quest);
        EXPECT_EQ(FrameIsShown(Action()), c.shown) << c.quest << " on map " << c.map;
        EXPECT_EQ(FrameIsEnabled(Action()), c.enabled) << c.quest << " on map " << c.map;
        EXPECT_EQ(FrameHasTip(Action()), c.tip) << c.quest << " on map " << c.map;
        FrameDestroy(m_log);
    }
}

// The button's click only raises the question; 0x12 goes out after OK. Quest 21 is still in the
// client then, since only a discard removes it, and so the button can raise the question a second
// time for the steps that follow.
TEST_F(QuestLog, AbandoningAsksFirstAndTheConfirmationGoesWithItsQuest) {
    StoreAll();
    CharCliChallengeMakeActive(21);
    Open();
    Sent();
    FrameSendMsg(Action(), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    // Looked up by its child code again after every step, because the dialog is destroyed and
    // created anew during the test.
    FrameId confirm = FrameGetChild(m_log, CHILD_CONFIRM);
    ASSERT_TRUE(confirm);
    FrameSendMsg(FrameGetChild(confirm, DLG_MSG_BTN_OK), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(Sent(), (std::vector<Words>{{0x12, 21}}));
    EXPECT_FALSE(FrameGetChild(m_log, CHILD_CONFIRM)) << "the dialog closes after its button";
    // Another quest going leaves the question; its own quest going closes it.
    FrameSendMsg(Action(), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    ASSERT_TRUE(CharCliChallengeDiscard(23));
    EXPECT_TRUE(FrameGetChild(m_log, CHILD_CONFIRM));
    ASSERT_TRUE(CharCliChallengeDiscard(21));
    EXPECT_FALSE(FrameGetChild(m_log, CHILD_CONFIRM));
    EXPECT_EQ(Shown(), QUEST_TAG_NONE) << "the removed quest's page goes with its entry";
    EXPECT_TRUE(Sent().empty());
}

// With nothing selected, the first objective selects the mission. Each quest that arrives then
// takes the selection from the one before, so after StoreAll() the last row, 26, holds it.
// Objective 9 comes while 26 is selected and leaves it alone.
TEST_F(QuestLog, AnArrivingQuestIsSelectedAnArrivingObjectiveOnlyWhenNothingIs) {
    Open();
    StoreObjectives();
    EXPECT_EQ(Shown(), (QuestTag{QUEST_TYPE_MISSION, -1}));
    StoreAll();
    EXPECT_EQ(Selected(), (QuestTag{QUEST_TYPE_CHALLENGE, 26})) << "the last quest to arrive";
    ASSERT_TRUE(CharCliQuestStore(9, 1, standin::CodedLiteral(L"Mind the gulls.").c_str()));
    EXPECT_EQ(Selected(), (QuestTag{QUEST_TYPE_CHALLENGE, 26}));
}

TEST_F(QuestLog, TheQuestPageShowsItsObjectiveLinesPlaceAndDescription) {
    StoreAll();
    CharCliChallengeMakeActive(21);
    Open();
    EXPECT_EQ(Sent(), (std::vector<Words>{{0x13, 21}})) << "asked once for the texts";
    const FrameId page = DetailPage();
    EXPECT_TRUE(CtlFrameListIsEmpty(FrameGetChild(page, 0))) << "empty until the texts come";
    const standin::QuestRow& row = standin::QuestRows()[0];
    ASSERT_TRUE(CharCliChallengeStoreDesc(21, 877, standin::CodedLiteral(row.description).c_str(),
                                          standin::CodedLiteral(row.objectives).c_str(),
                                          standin::CodedLiteral(row.place).c_str()));
    // On a quest page child 0 is the list of objective lines, child 1 the description and child 2
    // the place line. The open page fills in as soon as the texts are stored, without asking
    // again.
    EXPECT_EQ(Lines(FrameGetChild(page, 0)), (std::vector<std::string>{"Find the toll keeper.", "Pay the toll. (done)"}));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(page, 2))) << "the place line";
    TArray<wchar_t> description;
    CtlTextMlGetText(FrameGetChild(page, 1), &description);
    EXPECT_EQ(QuestNarrow(description.Ptr()), "The ferryman wants his toll before dusk.");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(QuestLog, TheQuirkAndTheMissingTextsOfAQuestPage) {
    StoreAll();
    CLogCapture log;
    for (int32_t id : {24, 23}) {
        const standin::QuestRow* row = nullptr;
        for (const standin::QuestRow& r : standin::QuestRows())
            if ((int32_t)r.id == id)
                row = &r;
        // An empty text is passed as it is and not wrapped as a coded literal, so that the client
        // holds no text at all for it.
        const std::wstring objectives = row->objectives[0] ? standin::CodedLiteral(row->objectives) : L"";
        const std::wstring description = row->description[0] ? standin::CodedLiteral(row->description) : L"";
        ASSERT_TRUE(CharCliChallengeStoreDesc(id, 877, description.c_str(), objectives.c_str(), L""));
    }
    CharCliChallengeMakeActive(24);
    Open();
    // "{s}" directly before "{sc}": one open line with the token as it stands.
    EXPECT_EQ(Lines(FrameGetChild(DetailPage(), 0)), (std::vector<std::string>{"{sc}Pay the guild."}));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(DetailPage(), 2))) << "no place and no mission: no place line";
    CharCliChallengeMakeActive(23);
    EXPECT_TRUE(CtlFrameListIsEmpty(FrameGetChild(DetailPage(), 0)));
    // Exactly one message: quest 23 has no description, and showing its page reports that once.
    EXPECT_EQ(log.Count(L"No description text found for challenge 23"), 1u);
    EXPECT_TRUE(Sent().empty()) << "the texts were there";
}

TEST_F(QuestLog, TheMissionPageFollowsItsObjectives) {
    StoreObjectives();
    Open();
    // On the mission page child 0 is a view, and the list is that view's page, one level deeper
    // than on a quest page. The same list frame is read before and after the changes, so the page
    // must update it in place.
    const FrameId lines = CtlViewGetPage(FrameGetChild(DetailPage(), 0));
    EXPECT_EQ(Lines(lines), (std::vector<std::string>{"Reach the pier.", "Light the beacon.", "Mind the tide. (no bullet)"}));
    ASSERT_TRUE(CharCliQuestMarkDone(3));
    // Storing an id that is there already changes its text and keeps its place, while the new id 4
    // is added at the end.
    ASSERT_TRUE(CharCliQuestStore(2, 1, standin::CodedLiteral(L"Light both beacons.").c_str()));
    ASSERT_TRUE(CharCliQuestStore(4, 1, standin::CodedLiteral(L"Sound the horn.").c_str()));
    EXPECT_EQ(Lines(lines), (std::vector<std::string>{"Reach the pier.", "Light both beacons.",
                                                      "Mind the tide. (done) (no bullet)", "Sound the horn."}));
}

TEST_F(QuestLog, NoticesOfQuestsTheCharacterDoesNotHaveAreDropped) {
    Open();
    CLogCapture log;
    // The notices are broadcast directly and nothing is stored, so they name a quest that the
    // client cannot find. Three go out and exactly two are logged; none may add an entry.
    CharCliChallengeNote note = {0x7fffffff, {INFINITY, INFINITY, 0, 0}, 877, 0};
    FrameBroadcast(UI_MSG_CHALLENGE_ADDED, &note, sizeof note);
    FrameBroadcast(UI_MSG_CHALLENGE_ACTIVE, &note, sizeof note);
    FrameBroadcast(UI_MSG_CHALLENGE_REMOVED, &note, sizeof note);
    EXPECT_EQ(log.Count(L"is not the character's"), 2u);
    EXPECT_TRUE(CtlFrameListIsEmpty(FrameGetChild(ListPage(), 0)));
}
