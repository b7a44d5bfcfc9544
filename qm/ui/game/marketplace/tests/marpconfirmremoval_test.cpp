// The marketplace removal confirmation: the reasons' texts (6 to 9 share
// one), the owner told once with the target item whichever way the player
// answers, the dialog gone after, and the context values handed back as
// they were stored.
#include "qm/ui/tests/uitest.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/frame/frame.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/game/marketplace/marketplace.h"

namespace {

// Opens the dialog under an owner frame whose proc records the answers, then drives it with the
// messages and notifications a player's actions would cause. OwnerProc writes to the list in Told
// and the tests read it back. The list is shared by the whole process, so it is emptied before
// each use. The dialog sits at child code 5 of the owner, which is how the tests and TearDown find
// it.
const uint32_t TARGET = 0x7101, NAMED = 0x7102;

struct Heard {
    unsigned notify;
    uintptr_t param;
};
std::vector<Heard>& Told() {
    static std::vector<Heard> s_told;
    return s_told;
}
int OwnerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
        // The dialog's answers; its frame reports other things of its own.
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        // Without this filter the counts of one answer in the tests would also include the frame's
        // other reports.
        if (n->notifyId == MARP_CONFIRM_NOTIFY_CONFIRMED || n->notifyId == MARP_CONFIRM_NOTIFY_DECLINED)
            Told().push_back({n->notifyId, n->notifyParam});
        return 0;
    }
    return FrameDefProc(hdr, p1, p2);
}

class MarpConfirm : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_owner = FrameCreate(0, 0, 0x51, OwnerProc, 0);
        ASSERT_TRUE(m_owner);
        // Both items are made known to the item client, so the dialog's ItemCliValidate has an
        // entry to find for the name.
        ItemCliSetItem(TARGET, ItemCliData{});
        ItemCliSetItem(NAMED, ItemCliData{});
        Told().clear();
    }
    void TearDown() override {
        // A test may end with its dialog still open, as the context test does; it goes before its
        // owner.
        if (FrameGetChild(m_owner, 5))
            FrameDestroy(FrameGetChild(m_owner, 5));
        FrameDestroy(m_owner);
        UiTest::TearDown();
    }
    // Passes a pointer to a local struct, which is enough because the dialog reads it during
    // creation and keeps copies. The named item differs from the target, so an answer carrying the
    // wrong one shows up.
    FrameId Open(uint32_t reason) {
        const MarpConfirmRemovalCreate create = {TARGET, NAMED, reason};
        const MarpConfirmRemovalCreate* param = &create;
        return FrameCreate(m_owner, 0, 5, MarpConfirmRemovalProc, (uintptr_t)param);
    }
    FrameId m_owner = 0;
};

}  // namespace

TEST(MarpConfirmReason, TheReasonsTexts) {
    const struct {
        uint32_t reason;
        // Reason 1 is left out because asking for its text asserts.
        unsigned text;
    } cases[] = {{0, 78775}, {2, 79421}, {3, 78776}, {4, 78777}, {5, 78778},
                 {6, 78779}, {7, 78779}, {8, 78779}, {9, 78779}};
    for (const auto& c : cases)
        EXPECT_EQ(MarpRemovalReasonText(c.reason), c.text) << c.reason;
    // No item is known to be listed: the windows go straight on.
    EXPECT_FALSE(MarpIsItemListed(TARGET));
}

TEST_F(MarpConfirm, EachAnswerTellsTheOwnerOnceAndGoes) {
    const struct {
        unsigned child;
        unsigned notify;
    } answers[] = {{MARP_CONFIRM_CHILD_CONFIRM, MARP_CONFIRM_NOTIFY_CONFIRMED},
                   {MARP_CONFIRM_CHILD_DECLINE, MARP_CONFIRM_NOTIFY_DECLINED}};
    for (const auto& a : answers) {
        Told().clear();
        const FrameId dialog = Open(MARP_REASON_DYE);
        ASSERT_TRUE(dialog);
        EXPECT_EQ((uint32_t)FrameSendMsg(dialog, MARP_CONFIRM_MSG_TARGET, nullptr, nullptr), TARGET);
        // Sent from the button's own frame, so the dialog receives it with that button's child
        // code, as for a click.
        FrameNotify(FrameGetChild(dialog, a.child), 6, 0, nullptr);
        ASSERT_EQ(Told().size(), 1u) << a.child;
        EXPECT_EQ(Told()[0].notify, a.notify);
        EXPECT_EQ(Told()[0].param, TARGET);
        // The dialog is expected gone as soon as the notification returns, which also frees code 5
        // for the next round.
        EXPECT_FALSE(FrameGetChild(m_owner, 5)) << a.child;
    }
}

TEST_F(MarpConfirm, ClosingByTheFrameDeclines) {
    const FrameId dialog = Open(MARP_REASON_TRADE_CART);
    ASSERT_TRUE(dialog);
    FrameClose(dialog);
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_EQ(Told()[0].notify, MARP_CONFIRM_NOTIFY_DECLINED);
    EXPECT_EQ(Told()[0].param, TARGET);
}

TEST_F(MarpConfirm, TheContextComesBackAsStored) {
    const FrameId dialog = Open(0);
    ASSERT_TRUE(dialog);
    FrameSendMsg(dialog, MARP_CONFIRM_MSG_SET_AGENT, (void*)(uintptr_t)42, nullptr);
    // Two different values, so swapped or repeated words would be noticed.
    const uint32_t slot[2] = {3, 17};
    FrameSendMsg(dialog, MARP_CONFIRM_MSG_SET_SLOT, (void*)slot, nullptr);
    uint32_t agent = 0, back[2] = {};
    FrameSendMsg(dialog, MARP_CONFIRM_MSG_GET_AGENT, nullptr, &agent);
    FrameSendMsg(dialog, MARP_CONFIRM_MSG_GET_SLOT, nullptr, back);
    EXPECT_EQ(agent, 42u);
    EXPECT_EQ(back[0], 3u);
    EXPECT_EQ(back[1], 17u);
}
