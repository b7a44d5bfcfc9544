// The completion window on a driven clock: the notes and the rewards, their
// chat lines, 7 seconds and the fade, the window's close; a completion with
// no celebration shows nothing; the rewards' blurbs.
#include "qm/ui/tests/uitest.h"

#include "engine/frame/frmdrawi.h"
#include "engine/text/text.h"
#include "qm/comm/commcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/gmquestcomplete.h"

namespace {

// Drives the completion window with broadcast quest messages and a hand-run clock, then looks at
// its children, its chat posts and its lifetime. Each test gets a new chat listener and a new
// window; Send broadcasts a message to them and Pass moves the time on. The listener is a plain
// frame procedure with no access to the fixture, so its count lives in a global that SetUp zeroes.
// The blurbs are checked by direct calls, without a message.
unsigned g_posted;  // chat lines on channel 10

int Chat(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == COMM_MSG_LOCAL_TEXT && ((const CommCliTextMsg*)p1)->channel == 10)
        ++g_posted;
    return FrameDefProc(hdr, p1, p2);
}

class GmQuestWindow : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        MissionCliSetMission(0);  // kind 0: no medals
        g_posted = 0;
        m_chat = FrameCreate(0, 0, 12, Chat, 0);
        FrameRegisterBroadcast(m_chat, COMM_MSG_LOCAL_TEXT);
        m_window = FrameCreate(0, 0x80, 8, GmQuestCompleteProc, 0);
    }
    void TearDown() override {
        // The window closes itself in some tests, so its id may already be dead here; the chat
        // frame lives until this point.
        if (FrameIsValid(m_window))
            FrameDestroy(m_window);
        FrameDestroy(m_chat);
        MissionCliSetMission(MISSION_NONE);
        UiTest::TearDown();
    }
    static void Pass(float seconds) {
        // Timers run before the content tick in each quarter-second step. A time that is no
        // multiple of 0.25 is rounded up: 0.3 takes two steps, so 0.5 s pass.
        for (; seconds > 0.001f; seconds -= 0.25f) {
            FrameTimersAdvance(0.25f);
            FrContentTick(0.25f);
        }
    }
    void Send(unsigned msg, const GmQuestCompleteMsg& m) {
        FrameBroadcast(msg, (void*)&m, sizeof(m));
    }
    static unsigned Posted() { return g_posted; }
    FrameId m_window = 0, m_chat = 0;
};

const uint32_t SIMPLE[] = {4, 100, 0, 0};

}  // namespace

TEST_F(GmQuestWindow, NotesAndRewardsForSevenSecondsThenTheWindowCloses) {
    const GmQuestCompleteMsg m = {TextEncodeLiteral(L"Well done"), 1, SIMPLE, 0, 1};
    Send(QUEST_MSG_NON_MEDAL, m);
    EXPECT_TRUE(FrameGetChild(m_window, GM_QUEST_CHILD_NOTES));
    EXPECT_TRUE(FrameGetChild(m_window, GM_QUEST_CHILD_REWARDS));
    EXPECT_EQ(Posted(), 3u) << "the notes, the primary objective's line, the rewards";
    Pass(6.5f);
    EXPECT_TRUE(FrameGetChild(m_window, GM_QUEST_CHILD_NOTES));
    Pass(2);
    EXPECT_FALSE(FrameGetChild(m_window, GM_QUEST_CHILD_NOTES)) << "faded out after 7 s";
    EXPECT_FALSE(FrameGetChild(m_window, GM_QUEST_CHILD_REWARDS));
    // The children were gone at 6.5 + 2 = 8.5 s; this brings the clock to 9.75 s.
    Pass(1.25f);
    EXPECT_FALSE(FrameIsValid(m_window)) << "closed at the next check";
}

TEST_F(GmQuestWindow, TheFirstKindPostsItsNotesButNotItsRewards) {
    const GmQuestCompleteMsg m = {TextEncodeLiteral(L"Quest"), 1, SIMPLE, 0, 0};
    Send(QUEST_MSG_DONE, m);
    EXPECT_EQ(Posted(), 1u);
    Send(QUEST_MSG_DONE_2, m);
    // The count runs on from the first message: 1, then 2 more for this kind's notes and rewards.
    EXPECT_EQ(Posted(), 3u);
}

// Bad input from the server: no celebration, a log line, and the window closes empty.
TEST_F(GmQuestWindow, AnUnknownMedalKindOrFlagsShowsNothing) {
    const GmQuestCompleteMsg medal = {TextEncodeLiteral(L"Medal"), 0, nullptr, 2, 0};
    Send(QUEST_MSG_MEDAL, medal);  // mission 0 is of kind 0
    const GmQuestCompleteMsg none = {TextEncodeLiteral(L"None"), 0, nullptr, 0, 0};
    Send(QUEST_MSG_NON_MEDAL, none);
    const uint32_t badMedal[] = {7, 1, 2, 3, 0, 0, 0, 0};
    const GmQuestCompleteMsg rewards = {TextEncodeLiteral(L"Rewards"), 1, badMedal, 0, 0};
    Send(QUEST_MSG_DONE_2, rewards);
    // A record of kind 4 is four words long, so these are two whole records; the pair is still
    // refused.
    const uint32_t simpleTwice[] = {4, 1, 2, 3, 4, 1, 2, 3};
    const GmQuestCompleteMsg twice = {TextEncodeLiteral(L"Twice"), 2, simpleTwice, 0, 0};
    Send(QUEST_MSG_DONE_2, twice);
    EXPECT_FALSE(FrameGetChild(m_window, GM_QUEST_CHILD_NOTES));
    EXPECT_EQ(Posted(), 0u);
    // With no celebration started there are no 7 seconds to wait out, and 1.25 s are enough for
    // the close.
    Pass(1.25f);
    EXPECT_FALSE(FrameIsValid(m_window));
}

TEST_F(GmQuestWindow, TheRewardsBlurbs) {
    const struct {
        // With a at 0 the text is 3 whatever b and c hold; otherwise the zeros among b and c
        // choose between four texts.
        uint32_t a, b, c;
        unsigned text;
    } SIMPLES[] = {{0, 5, 6, 3}, {1, 2, 3, 61803}, {1, 2, 0, 61802}, {1, 0, 3, 64899}, {1, 0, 0, 1237}};
    for (const auto& s : SIMPLES) {
        const uint32_t r[] = {4, s.a, s.b, s.c};
        const wchar_t* text = nullptr;
        ASSERT_TRUE(GmQuestCompleteRewardsText(r, 1, &text));
        EXPECT_STREQ(TextEncodeCodedParams(text, nullptr), TextEncodeCodedParams(TextEncodeId(s.text), nullptr))
            << s.a << " " << s.b << " " << s.c;
    }
    // Records of kinds 1 and 3 take eight words each, so a count of 2 covers all sixteen.
    const uint32_t medals[] = {1, 10, 20, 30, 0, 0, 0, 0, 3, 1, 2, 3, 0, 0, 0, 0};
    const wchar_t* text = nullptr;
    EXPECT_TRUE(GmQuestCompleteRewardsText(medals, 2, &text));
    // The array still holds two records, so the count has to be refused before the records are
    // read.
    EXPECT_FALSE(GmQuestCompleteRewardsText(medals, QUEST_REWARDS_MAX + 1, &text));
}
