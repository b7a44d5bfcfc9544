// Frame queues: one window shown at a time across all queues, the highest
// priority first and then the earliest turn; taking windows out; the turn
// counter; placement containers aligning their children to the nearer edges.
#include <gtest/gtest.h>

#include <vector>

#include "engine/frame/frmint.h"
#include "qm/ui/tests/uitest.h"
#include "qm/ui/uiframequeue.h"

namespace {

uint32_t g_hideAnswer = 1;
std::vector<uintptr_t> g_shownBroadcasts;

int WindowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_QUEUED_MSG_HIDE_QUERY)
        *(uint32_t*)p2 = g_hideAnswer;
    return FrameDefProc(hdr, p1, p2);
}

// A window with nothing to show: out of its queue as it is made.
int EmptyWindowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        FrameNotify(hdr->frameId, UI_QUEUED_NOTIFY_DONE, 0, nullptr);
    return FrameDefProc(hdr, p1, p2);
}

int ListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_FRAME_QUEUE_SHOWN)
        g_shownBroadcasts.push_back((uintptr_t)p1);
    return FrameDefProc(hdr, p1, p2);
}

class UiFrameQueueTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_hideAnswer = 1;
        g_shownBroadcasts.clear();
        m_listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, ListenerProc, 0);
        FrameRegisterBroadcast(m_listener, UI_MSG_FRAME_QUEUE_SHOWN);
    }
    void TearDown() override {
        FrameDestroyChildren(FrameGetRootId());
        UiTest::TearDown();
    }
    static FrameId Queue(uint32_t priority, unsigned styles = 0) {
        return FrameCreate(0, styles, 0, UiFrameQueueProc, (uintptr_t)&priority);
    }
    static FrameId Add(FrameId queue, unsigned code) {
        const UiPlacementItem item = {0, code, WindowProc, 0};
        FrameId window = 0;
        FrameSendMsg(queue, UI_FRAME_QUEUE_MSG_ADD, (void*)&item, &window);
        return window;
    }
    static void Done(FrameId window) { FrameNotify(window, UI_QUEUED_NOTIFY_DONE, 0, nullptr); }
    FrameId m_listener = 0;
};

TEST_F(UiFrameQueueTest, HigherPrioritiesFirstThenTheEarlierTurn) {
    const FrameId a = Queue(3), b = Queue(3), c = Queue(2);
    const FrameId c1 = Add(c, 1);
    EXPECT_EQ(UiFrameQueueGetActive(), c1);
    EXPECT_TRUE(FrameIsShown(c1));
    const FrameId b1 = Add(b, 1);
    const FrameId a1 = Add(a, 1);
    const FrameId c2 = Add(c, 2);
    // The lower-priority window shown first is not replaced.
    EXPECT_EQ(UiFrameQueueGetActive(), c1);
    EXPECT_FALSE(FrameIsShown(b1));
    Done(c1);
    EXPECT_EQ(UiFrameQueueGetActive(), b1);  // queued before a1
    EXPECT_FALSE(FrameIsShown(c1));
    Done(b1);
    EXPECT_EQ(UiFrameQueueGetActive(), a1);  // before c2, queued earlier but of lower priority
    Done(a1);
    EXPECT_EQ(UiFrameQueueGetActive(), c2);
    EXPECT_TRUE(FrameIsShown(c2));
    Done(c2);
    EXPECT_EQ(UiFrameQueueGetActive(), 0u);
    EXPECT_EQ(g_shownBroadcasts, (std::vector<uintptr_t>{1, 0, 1, 0, 1, 0, 1, 0}));
}

TEST_F(UiFrameQueueTest, TheFirstQueueRestartsTheTurnCounter) {
    FrameId q = Queue(0);
    Add(q, 1);
    Add(q, 2);
    EXPECT_EQ(FrameGetUserData(FrameGetChild(q, 2)), 2u);
    FrameDestroy(q);
    q = Queue(0);
    EXPECT_EQ(FrameGetUserData(Add(q, 1)), 1u);
}

TEST_F(UiFrameQueueTest, AWindowTakenOutThatStaysVisibleIsNoLongerActive) {
    const FrameId q = Queue(1);
    const FrameId w1 = Add(q, 1);
    const FrameId w2 = Add(q, 2);
    g_hideAnswer = 0;
    FrameSendMsg(q, UI_FRAME_QUEUE_MSG_REMOVE, (void*)1, nullptr);
    EXPECT_TRUE(FrameIsShown(w1));
    EXPECT_EQ(FrameGetUserData(w1), UI_QUEUED_NONE);
    EXPECT_EQ(UiFrameQueueGetActive(), w2);
    // A hidden window taken out is destroyed.
    const FrameId w3 = Add(q, 3);
    FrameSendMsg(q, UI_FRAME_QUEUE_MSG_REMOVE, (void*)3, nullptr);
    EXPECT_FALSE(FrameIsValid(w3));
}

TEST_F(UiFrameQueueTest, ATransientQueueGoesWithItsLastWindow) {
    const FrameId q = Queue(1, UI_FRAME_QUEUE_STYLE_TRANSIENT);
    const FrameId w1 = Add(q, 1);
    const FrameId w2 = Add(q, 2);
    FrameDestroy(w1);
    EXPECT_EQ(UiFrameQueueGetActive(), w2);
    EXPECT_TRUE(FrameIsValid(q));
    FrameDestroy(w2);
    EXPECT_FALSE(FrameIsValid(q));
    EXPECT_EQ(UiFrameQueueGetActive(), 0u);
}

TEST_F(UiFrameQueueTest, ContainerAlignsItsChildrenToTheNearerEdges) {
    const FrameId container = FrameCreate(0, 0, 0, UiPlacementContainerProc, 0);
    const FrameId child = UiPlacementContainerCreateItem(container, 0, 1, FrameDefProc, 0);
    EXPECT_EQ(UiPlacementContainerGetItem(container, 1), child);
    FrameSetDefSize(child, {40, 20});
    FrameMsgMoved moved = {{900, 10}, {100, 200}, {1024, 768}};  // near the right and bottom edges
    CMsgSend(FrameFromId(container), FRAME_MSG_MOVED, &moved, nullptr);
    FrameMsgLayout layout = {100, 200, {0, 0, 100, 200}};
    CMsgSend(FrameFromId(container), FRAME_MSG_LAYOUT, &layout, nullptr);
    FramePosition placed;
    FrameGetPosition(child, &placed);
    const FrameVec2 measured = FrameMeasure(child, {100, 200});
    EXPECT_FLOAT_EQ(placed.x0, 100 - measured.x);
    EXPECT_FLOAT_EQ(placed.y0, 0);
}

}  // namespace

// A window that leaves its queue while it is made takes no turn: the next
// window added is shown at once.
TEST_F(UiFrameQueueTest, AWindowGoneWhileMadeTakesNoTurn) {
    const FrameId q = Queue(0);
    const UiPlacementItem empty = {0, 1, EmptyWindowProc, 0};
    FrameId window = 0;
    FrameSendMsg(q, UI_FRAME_QUEUE_MSG_ADD, (void*)&empty, &window);
    ASSERT_TRUE(window);
    EXPECT_EQ(UiFrameQueueGetActive(), 0u);
    EXPECT_FALSE(FrameIsShown(window));
    const FrameId next = Add(q, 2);
    EXPECT_EQ(UiFrameQueueGetActive(), next);
}
