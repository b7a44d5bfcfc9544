// The network cancel dialog shows itself only after 3 seconds and stays open
// after its button; the time-out dialog counts down once a second, takes a
// late tick's seconds at once and reports code 9 at zero.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "qm/pref/tests/preftest.h"
#include "qm/ui/controls/tests/uictldevice.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uidlgnet.h"

namespace {

// Drives both dialogs by advancing the frame timers by hand, so no test waits in real time.
// OwnerProc collects the dialogs' notification codes and TextRecorderProc the texts set on the
// time-out dialog; the tests compare these lists whole, so an extra or missing entry fails too.
// Both lists outlive a test, which is why SetUp clears them before it makes the device and the
// owner.
std::vector<unsigned> g_notified;
std::vector<std::wstring> g_texts;  // the messages the time-out dialog was given

// This is the owner's bottom class, so it ends in FrameDefProc, where the pushed recorder below
// calls its base instead.
int OwnerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The dialogs' own codes, not the frame system's.
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && ((const FrameMsgNotify*)p1)->notifyId >= FRAME_NOTIFY_EX)
        g_notified.push_back(((const FrameMsgNotify*)p1)->notifyId);
    return FrameDefProc(hdr, p1, p2);
}

// Pushed last, it sees the message before the dialog's classes do, and passing it on lets the
// dialog still show the text.
int TextRecorderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == DLG_MSG_MSG_SET_TEXT)
        g_texts.push_back((const wchar_t*)p1);
    return FrameCallBaseProc(hdr, p1, p2);
}

// Builds the text a given second should show: text 1416 with the message as its segment and the
// seconds as its number. The empty last entry ends the parameter list.
std::wstring Countdown(const wchar_t message[], unsigned seconds) {
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, message}, {TEXT_PARAM_NUM1, seconds, nullptr}, {}};
    return TextEncodeParams(1416, params);
}

class UiDlgNetTest : public PrefTest {
protected:
    void SetUp() override {
        PrefTest::SetUp();
        m_context->property->notInteractive = 0;
        g_notified.clear();
        g_texts.clear();
        m_device = new UiCtlTestDevice;
        m_owner = FrameCreate(0, 0, 0, OwnerProc, 0);
    }
    void TearDown() override {
        // The frames go first, while the device they were made on still exists.
        FrameDestroy(m_owner);
        delete m_device;
        PrefTest::TearDown();
    }
    UiCtlTestDevice* m_device = nullptr;
    FrameId Timeout(unsigned seconds) {
        // The dialog gets a pointer into this string, and the tests build their expected texts
        // from it, so it is kept in the fixture rather than in a local.
        m_message = TextEncodeId(1373);
        const FrameId dlg = FrameCreate(m_owner, 0x20, 8, DlgTimeoutProc, (uintptr_t)m_message.c_str());
        FramePushClass(dlg, UiCtlDlgProc, 0);
        FramePushClass(dlg, TextRecorderProc, 0);
        // Starting comes last, so no countdown text can be set before the recorder is in place.
        DlgTimeoutStart(dlg, seconds);
        return dlg;
    }
    FrameId m_owner = 0;
    std::wstring m_message;
};

TEST_F(UiDlgNetTest, CancelDialogShowsAfterThreeSecondsAndStaysOpenAfterItsButton) {
    const FrameId early = FrameCreate(m_owner, 0, 13, DlgNetCancelProc, 0);
    FrameTimersAdvance(2.5f);
    EXPECT_FALSE(FrameIsShown(early));
    FrameDestroy(early);  // the request ended in time: never shown
    // This brings the time to 3.5 seconds, past the moment the destroyed dialog would have shown
    // itself, so a timer left behind would fire here.
    FrameTimersAdvance(1.0f);

    const FrameId dlg = FrameCreate(m_owner, 0, 13, DlgNetCancelProc, 0);
    EXPECT_FALSE(FrameIsShown(dlg));
    // 2.9 seconds is just short of the limit and the next step reaches 3.1, which pins the showing
    // between the two.
    FrameTimersAdvance(2.9f);
    EXPECT_FALSE(FrameIsShown(dlg));
    FrameTimersAdvance(0.2f);
    EXPECT_TRUE(FrameIsShown(dlg));
    const FrameId button = FrameGetChild(dlg, DLG_MSG_BTN_CANCEL);
    ASSERT_TRUE(button);
    FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(g_notified, std::vector<unsigned>{DLG_MSG_NOTIFY_CANCEL});
    // The button only reports the cancel; destroying the dialog is left to its owner, as the next
    // line does.
    EXPECT_TRUE(FrameIsValid(dlg));
    FrameDestroy(dlg);
}

TEST_F(UiDlgNetTest, TimeoutCountsDownEverySecondAndReportsRevertAtZero) {
    const FrameId dlg = Timeout(15);
    FrameTimersAdvance(0);
    // The dialog closes itself at zero, so the loop stops once the frame is no longer valid.
    for (unsigned i = 0; i < 15 && FrameIsValid(dlg); ++i)
        FrameTimersAdvance(1.0f);
    std::vector<std::wstring> expected;
    // The condition tests n before lowering it, so the body sees 15 down to 0, which makes 16
    // texts: the starting value and one for each second.
    for (unsigned n = 16; n--;)
        expected.push_back(Countdown(m_message.c_str(), n));
    EXPECT_EQ(g_texts, expected);
    EXPECT_EQ(g_notified, std::vector<unsigned>{DLG_MSG_NOTIFY_NO});
    EXPECT_FALSE(FrameIsValid(dlg));
}

TEST_F(UiDlgNetTest, ALateTickTakesItsSecondsButNeverMoreThanRemain) {
    const FrameId dlg = Timeout(5);
    FrameTimersAdvance(0);
    // The value goes from 5 straight to 1, with no texts for 4, 3 and 2.
    FrameTimersAdvance(3.6f);  // 4 seconds pass at once
    // Just the 1 second left is taken, so the count ends at 0 instead of wrapping below it.
    FrameTimersAdvance(9.0f);  // more than remain
    const std::vector<std::wstring> expected = {Countdown(m_message.c_str(), 5), Countdown(m_message.c_str(), 1),
                                                Countdown(m_message.c_str(), 0)};
    EXPECT_EQ(g_texts, expected);
    EXPECT_EQ(g_notified, std::vector<unsigned>{DLG_MSG_NOTIFY_NO});
    EXPECT_FALSE(FrameIsValid(dlg));
}

TEST_F(UiDlgNetTest, KeepingEndsTheCountdownWithoutRevert) {
    const FrameId dlg = Timeout(15);
    FrameTimersAdvance(0);
    FrameTimersAdvance(1.0f);
    FrameSendMsg(FrameGetChild(dlg, DLG_MSG_BTN_YES), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_FALSE(FrameIsValid(dlg));
    // Twenty seconds are more than the 14 that were left, so a countdown outliving its dialog
    // would add a second code to the list.
    for (unsigned i = 0; i < 20; ++i)
        FrameTimersAdvance(1.0f);
    EXPECT_EQ(g_notified, std::vector<unsigned>{DLG_MSG_NOTIFY_YES});
}

}  // namespace
