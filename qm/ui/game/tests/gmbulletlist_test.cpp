// The bulleted text list on a queue of the test's own, its items from the
// character client, its timers and fades on a driven clock: what it tells its
// queue, when it shows, which items have bullets, when the arrival sound
// plays, and that a close only hides it.
#include "qm/ui/tests/uitest.h"

#include "engine/frame/frmdrawi.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/ui/game/gmbulletlist.h"
#include "qm/ui/game/gmbulletlisttest.h"
#include "qm/ui/uiframequeue.h"

namespace {

std::vector<unsigned> g_raised;
uint32_t g_showNow;

// The queue: records what the list raises and answers whether it may show.
int QueueProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (n->notifyId >= FRAME_NOTIFY_EX) {
            g_raised.push_back(n->notifyId);
            if (n->notifyId == UI_QUEUED_NOTIFY_IS_ACTIVE)
                *(uint32_t*)n->notifyData = g_showNow;
        }
    }
    return FrameDefProc(hdr, p1, p2);
}

class GmBulletList : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_raised.clear();
        g_showNow = 1;
        m_queue = FrameCreate(0, 0, GM_VIEW_CHILD_BLURB, QueueProc, 0);
        FrameSetRect(m_queue, {0, 0}, {800, 600});
    }
    void TearDown() override {
        FrameDestroy(m_queue);
        CharCliBulletTextClear();
        UiTest::TearDown();
    }
    FrameId Create() {
        m_list = FrameCreate(m_queue, 0, GM_BLURB_CHILD_BULLETS, GmBulletListProc, 0);
        return m_list;
    }
    static void Add(uint32_t flags, const wchar_t text[]) { ASSERT_TRUE(CharCliBulletTextAdd(flags, TextEncodeLiteral(text))); }
    FrameId Item(unsigned index) {
        const FrameId items = FrameGetChild(m_list, GM_BULLET_LIST_CHILD_ITEMS);
        FrameId item = FrameGetRelated(items, 1, 0);  // the first child, then each next
        for (unsigned i = 0; i < index && item; ++i)
            item = FrameGetRelated(items, 5, item);
        return item;
    }
    unsigned Items() {
        unsigned n = 0;
        while (Item(n))
            ++n;
        return n;
    }
    bool HasBullet(unsigned index) {
        const FrameId bullet = FrameGetChild(Item(index), GM_BULLET_ITEM_CHILD_BULLET);
        return bullet && FrameIsShown(bullet);
    }
    // Frame time passes: timers and fades.
    void Pass(float seconds) {
        FrameTimersAdvance(seconds);
        FrContentTick(seconds);
    }
    std::vector<unsigned> Raised() {
        std::vector<unsigned> raised;
        raised.swap(g_raised);
        return raised;
    }
    FrameId m_queue = 0;
    FrameId m_list = 0;
};

}  // namespace

// Made with nothing held: it says so and stays invisible; made with items
// held: they are its first items.
TEST_F(GmBulletList, CreatedFromWhatTheCharacterClientHolds) {
    Create();
    EXPECT_EQ(Raised(), std::vector<unsigned>{UI_QUEUED_NOTIFY_DONE});
    EXPECT_EQ(FrameGetOpacity(m_list), 0.0f);
    EXPECT_TRUE(FrameTestStyles(m_list, 0x20));
    FrameDestroy(m_list);
    Add(CHAR_BULLET_HEADING, L"Heading");
    Add(0, L"one");
    Create();
    EXPECT_TRUE(Raised().empty());
    EXPECT_EQ(Items(), 2u);
}

// A lone item has no bullet; the first gains one when the second arrives; a
// heading never has one.
TEST_F(GmBulletList, Bullets) {
    Create();
    Add(0, L"first");
    EXPECT_FALSE(HasBullet(0));
    Add(0, L"second");
    EXPECT_TRUE(HasBullet(0));
    EXPECT_TRUE(HasBullet(1));
    Add(CHAR_BULLET_HEADING | CHAR_BULLET_NEW_LIST, L"heading");
    EXPECT_EQ(Items(), 1u);
    Add(0, L"below");
    EXPECT_FALSE(HasBullet(0));
    EXPECT_FALSE(FrameGetChild(Item(0), GM_BULLET_ITEM_CHILD_BULLET));
    EXPECT_TRUE(HasBullet(1));
    EXPECT_EQ(FrameGetTextStyle(FrameGetChild(Item(0), GM_BULLET_ITEM_CHILD_TEXT)), GM_BULLET_HEADING_STYLE);
    EXPECT_EQ(FrameGetTextStyle(FrameGetChild(Item(1), GM_BULLET_ITEM_CHILD_TEXT)), GM_BULLET_ITEM_STYLE);
}

// Shown at once when the queue lets it: a second's fade in, 21 seconds shown,
// a second's fade out; then 7, and 8 a second later.
TEST_F(GmBulletList, ShowsFadesAndTellsItsQueue) {
    Create();
    Raised();
    const unsigned sounds = GmBulletListTestSoundsPlayed();
    Add(0, L"news");
    EXPECT_EQ(Raised(), std::vector<unsigned>{UI_QUEUED_NOTIFY_IS_ACTIVE});
    EXPECT_EQ(GmBulletListTestSoundsPlayed(), sounds + 1);
    Pass(0.5f);
    EXPECT_NEAR(FrameGetOpacity(m_list), 0.5f, 0.01f);
    Pass(0.5f);
    EXPECT_NEAR(FrameGetOpacity(m_list), 1, 0.01f);
    Pass(19.5f);
    EXPECT_TRUE(Raised().empty());
    Pass(0.5f);  // 21 seconds: the fade out starts within this step
    EXPECT_EQ(Raised(), std::vector<unsigned>{UI_QUEUED_NOTIFY_LEAVE});
    EXPECT_NEAR(FrameGetOpacity(m_list), 0.5f, 0.01f);
    Pass(0.5f);
    EXPECT_NEAR(FrameGetOpacity(m_list), 0, 0.01f);
    EXPECT_TRUE(Raised().empty());
    Pass(0.5f);  // a second after the fade began
    EXPECT_EQ(Raised(), std::vector<unsigned>{UI_QUEUED_NOTIFY_HIDE});
}

// While the queue holds the list back, items accumulate and it asks again
// each time; the sound plays once, at the first showing of the batch.
TEST_F(GmBulletList, HeldBackItemsAccumulateAndTheSoundPlaysOnce) {
    Create();
    Raised();
    g_showNow = 0;
    const unsigned sounds = GmBulletListTestSoundsPlayed();
    Add(0, L"one");
    Add(0, L"two");
    Add(0, L"three");
    EXPECT_EQ(Raised(), (std::vector<unsigned>{UI_QUEUED_NOTIFY_IS_ACTIVE, UI_QUEUED_NOTIFY_REQUEUE,
                                               UI_QUEUED_NOTIFY_IS_ACTIVE, UI_QUEUED_NOTIFY_REQUEUE,
                                               UI_QUEUED_NOTIFY_IS_ACTIVE, UI_QUEUED_NOTIFY_REQUEUE}));
    EXPECT_EQ(Items(), 3u);
    EXPECT_EQ(FrameGetOpacity(m_list), 0.0f);
    FrameSendMsg(m_list, GM_BULLET_LIST_MSG_SHOW, nullptr, nullptr);
    FrameSendMsg(m_list, GM_BULLET_LIST_MSG_SHOW, nullptr, nullptr);
    EXPECT_EQ(GmBulletListTestSoundsPlayed(), sounds + 1);
    // The queue's hide: answered 0, the list fades out by itself.
    uint32_t answer = 1;
    FrameSendMsg(m_list, GM_BULLET_LIST_MSG_HIDE, nullptr, &answer);
    EXPECT_EQ(answer, 0u);
    Pass(1);
    EXPECT_EQ(Raised(), std::vector<unsigned>{UI_QUEUED_NOTIFY_HIDE});
}

// The texts cleared: out it fades, and the next item starts an empty list.
TEST_F(GmBulletList, ClearedTextsFadeOutAndTheNextItemStartsAfresh) {
    Create();
    Add(0, L"one");
    Add(0, L"two");
    Pass(1);
    Raised();
    CharCliBulletTextClear();
    EXPECT_EQ(Raised(), std::vector<unsigned>{UI_QUEUED_NOTIFY_LEAVE});
    EXPECT_EQ(Items(), 2u);  // still shown while it fades
    Pass(1);
    EXPECT_EQ(Raised(), std::vector<unsigned>{UI_QUEUED_NOTIFY_HIDE});
    Add(0, L"three");
    EXPECT_EQ(Items(), 1u);
}

// Asking it to close hides it at once and never destroys it.
TEST_F(GmBulletList, CloseOnlyHides) {
    Create();
    Add(0, L"one");
    Pass(1);
    Raised();
    FrameClose(m_list);
    EXPECT_TRUE(FrameIsValid(m_list));
    EXPECT_EQ(FrameGetOpacity(m_list), 0.0f);
    EXPECT_EQ(Raised(), std::vector<unsigned>{UI_QUEUED_NOTIFY_DONE});
    Pass(30);
    EXPECT_TRUE(Raised().empty()) << "its timers stopped";
}

// Measured within the smaller of the width given and 500.
TEST_F(GmBulletList, MeasuredWithinFiveHundred) {
    Create();
    Add(0, L"a text long enough to fill more than five hundred units of width when it is laid out on one line");
    EXPECT_LE(FrameMeasure(m_list, {2000, 0}).x, GM_BULLET_LIST_MAX_WIDTH);
    EXPECT_LE(FrameMeasure(m_list, {200, 0}).x, 200.0f);
}
