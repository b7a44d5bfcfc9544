// The agent dialogue bubble on a queue of the test's own, on a driven clock:
// how long a line shows with and without lines waiting, what a hurry leaves,
// the queue's end message, and a line without a portrait.
#include "qm/ui/tests/uitest.h"

#include <vector>

#include "engine/frame/frmdrawi.h"
#include "engine/text/text.h"
#include "qm/ui/game/gmagentdialogue.h"
#include "qm/ui/uiframequeue.h"

namespace {

std::vector<unsigned> g_raised;
uint32_t g_active, g_waiting;

int QueueProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (n->notifyId == UI_QUEUED_NOTIFY_IS_ACTIVE)
            *(uint32_t*)n->notifyData = g_active;
        else if (n->notifyId == UI_QUEUED_NOTIFY_LATER_QUEUED)
            *(uint32_t*)n->notifyData = g_waiting;
        else if (n->notifyId >= FRAME_NOTIFY_EX)
            g_raised.push_back(n->notifyId);
    }
    return FrameDefProc(hdr, p1, p2);
}

class GmAgentDialogue : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_raised.clear();
        g_active = 1;
        g_waiting = 0;
        m_queue = FrameCreate(0, 0, 92, QueueProc, 0);
        FrameSetRect(m_queue, {0, 0}, {800, 600});
    }
    void TearDown() override {
        FrameDestroy(m_queue);
        UiTest::TearDown();
    }
    FrameId Create(uint32_t ms) {
        const GmAgentDialogueLine line = {7, TextEncodeLiteral(L"Ferryman"), TextEncodeLiteral(L"The river is high."), ms};
        return FrameCreate(m_queue, 0x300, 7, GmAgentDialogueProc, (uintptr_t)&line);
    }
    static void Pass(float seconds) {
        FrameTimersAdvance(seconds);
        FrContentTick(seconds);
    }
    // The seconds until the bubble leaves its queue, in tenths.
    static float ShownFor() {
        for (unsigned tenths = 1; tenths <= 200; ++tenths) {
            Pass(0.1f);
            if (!g_raised.empty())
                return (float)tenths / 10;
        }
        return 0;
    }
    FrameId m_queue = 0;
};

}  // namespace

TEST_F(GmAgentDialogue, TheTimeALineShows) {
    const struct {
        uint32_t ms;
        uint32_t waiting;
        float seconds;
    } cases[] = {
        {2500, 0, 3.5f},  // a second more than given
        {9000, 1, 4},     // cut short for the line waiting
        {3000, 1, 4},     // short enough: nothing to cut, and the second more
    };
    for (const auto& c : cases) {
        g_raised.clear();
        g_waiting = c.waiting;
        const FrameId bubble = Create(c.ms);
        ASSERT_TRUE(bubble);
        EXPECT_EQ(FrameGetOpacity(bubble), 0.0f);
        FrameSendMsg(bubble, GM_AGENT_DIALOGUE_MSG_START, nullptr, nullptr);
        EXPECT_NEAR(ShownFor(), c.seconds, 0.15f) << c.ms;
        EXPECT_EQ(g_raised, std::vector<unsigned>{UI_QUEUED_NOTIFY_LEAVE});
        Pass(1.1f);  // faded out, and gone at the next tick
        Pass(0.01f);
        EXPECT_FALSE(FrameIsValid(bubble)) << c.ms;
    }
}

TEST_F(GmAgentDialogue, AHurryLeavesFourSecondsAtMost) {
    EXPECT_FLOAT_EQ(GmAgentDialogueHurrySeconds(11, 1, true), 3);   // a 10 s line, a second in
    EXPECT_FLOAT_EQ(GmAgentDialogueHurrySeconds(11, 1, false), 3);
    EXPECT_FLOAT_EQ(GmAgentDialogueHurrySeconds(4, 1, true), 3);    // less than 4 s left: unchanged
    EXPECT_LT(GmAgentDialogueHurrySeconds(11, 4, true), 0);         // 4 s shown on its turn: ends now
    EXPECT_FLOAT_EQ(GmAgentDialogueHurrySeconds(11, 5, false), 0);  // not its turn: its time is up, never ended
}

// The queue's end message: the answer is 0, the bubble fades out over a
// second and goes, without telling the queue.
TEST_F(GmAgentDialogue, EndedByItsQueue) {
    const FrameId bubble = Create(5000);
    FrameSendMsg(bubble, GM_AGENT_DIALOGUE_MSG_START, nullptr, nullptr);
    Pass(1);
    EXPECT_NEAR(FrameGetOpacity(bubble), 1, 0.01f);
    uint32_t answer = 1;
    FrameSendMsg(bubble, GM_AGENT_DIALOGUE_MSG_END, nullptr, &answer);
    EXPECT_EQ(answer, 0u);
    Pass(0.5f);
    EXPECT_NEAR(FrameGetOpacity(bubble), 0.5f, 0.01f);
    Pass(0.6f);
    Pass(0.01f);
    EXPECT_FALSE(FrameIsValid(bubble));
    EXPECT_TRUE(g_raised.empty());
}

// Without a doll the bubble has no portrait and shows its texts alone (the
// program's picture shows the name above the line).
TEST_F(GmAgentDialogue, ALineWithoutPortrait) {
    const FrameId bubble = Create(5000);
    EXPECT_FALSE(FrameGetChild(bubble, GM_AGENT_DIALOGUE_CHILD_PORTRAIT));
    EXPECT_TRUE(FrameGetChild(bubble, GM_AGENT_DIALOGUE_CHILD_FIRST));
    EXPECT_TRUE(FrameGetChild(bubble, GM_AGENT_DIALOGUE_CHILD_SECOND));
}
