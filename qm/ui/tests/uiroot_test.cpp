// The root frame on the frame system without a device: the URL warning and
// what its check box keeps, the shell's refusal of anything but web
// addresses, the return prompt and the play-time notice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/services/url.h"
#include "engine/frame/frmint.h"
#include "engine/dialog/dlgmsg.h"
#include "qm/ui/controls/uimsgdlg.h"
#include "qm/ui/tests/uitest.h"
#include "qm/ui/ui.h"
#include "qm/ui/uiroot.h"
#include "base/services/urltest.h"

namespace {

// g_shell holds the addresses that got as far as being opened. g_opened holds what the UI
// broadcast about them, with a prefix on declined ones so that one list tells both outcomes apart.
std::vector<std::string> g_shell;
std::vector<std::string> g_opened;

int UrlListener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_URL_OPENED)
        g_opened.push_back((const char*)p1);
    if (hdr->msgId == UI_MSG_URL_DECLINED)
        g_opened.push_back(std::string("declined ") + (const char*)p1);
    return FrameDefProc(hdr, p1, p2);
}

class UiRootTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_shell.clear();
        g_opened.clear();
        // The replacement records the address and starts no browser. It is installed before the
        // root exists, so no address can reach the real shell from these tests.
        UrlSetOpenProcs([](const char url[]) -> intptr_t {
            g_shell.push_back(url);
            return 42;
        }, nullptr);
        UiRootCreate();
        m_root = FrameFindByName(0, L"Root");
        // A hidden frame is enough to receive broadcasts, but it has to register for each message
        // it wants.
        const FrameId listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, UrlListener, 0);
        FrameRegisterBroadcast(listener, UI_MSG_URL_OPENED);
        FrameRegisterBroadcast(listener, UI_MSG_URL_DECLINED);
    }
    void TearDown() override {
        FrameDestroy(m_root);
        UrlSetOpenProcs(nullptr, nullptr);
        UiTest::TearDown();
    }
    // Looked up afresh on each call, because a warning comes and goes within a test. The result is
    // 0 while none is open.
    FrameId Warning() const { return FrameGetChild(m_root, 8); }
    FrameId m_root = 0;
};

TEST_F(UiRootTest, UrlWithoutWarningOpensAtOnceAndOnlyWebAddressesReachTheShell) {
    PrefSetFlag(PREF_FLAG_WARN_ON_URL_LAUNCH_GENERIC, 0);
    UiOpenUrl("https://www.example.org/");
    EXPECT_EQ(g_shell, std::vector<std::string>{"https://www.example.org/"});
    // The warning is off, so no dialog stands between this address and the shell. The count
    // staying at 1 shows that the refusal does not depend on the user's answer.
    UiOpenUrl("file:///C:/windows/system32/calc.exe");
    EXPECT_EQ(g_shell.size(), 1u);  // refused by the URL layer
    EXPECT_FALSE(Warning());
}

TEST_F(UiRootTest, WarningAsksAndItsTickedBoxStopsTheNextOne) {
    PrefSetFlag(PREF_FLAG_WARN_ON_URL_LAUNCH_GENERIC, 1);
    // Both flags start on, so that the later checks can show that ticking the box clears one and
    // leaves the other.
    PrefSetFlag(PREF_FLAG_WARN_ON_URL_LAUNCH_WIKI, 1);
    UiOpenUrl("https://www.example.org/a");
    ASSERT_TRUE(Warning());
    EXPECT_TRUE(g_shell.empty());
    // Declined: nothing opens.
    FrameNotify(Warning(), DLG_MSG_NOTIFY_CANCEL, 0, nullptr);
    EXPECT_TRUE(g_shell.empty());
    EXPECT_EQ(g_opened, std::vector<std::string>{"declined https://www.example.org/a"});
    // Accepted with the box ticked: opens, and the generic warning is off.
    UiOpenUrl("https://www.example.org/b");
    // The box is ticked before OK is sent, since the answer is what stores its state in the
    // preference.
    FrameSendMsg(Warning(), DLG_MSG_MSG_SET_CHECKED, (void*)1, nullptr);
    FrameNotify(Warning(), DLG_MSG_NOTIFY_OK, 0, nullptr);
    EXPECT_EQ(g_shell, std::vector<std::string>{"https://www.example.org/b"});
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_WARN_ON_URL_LAUNCH_GENERIC), 0u);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_WARN_ON_URL_LAUNCH_WIKI), 1u);
    // The answered dialog may still exist as child 8. Left there, it would be taken for a new
    // warning in the check after the next address.
    if (const FrameId old = Warning())
        FrameDestroy(old);
    UiOpenUrl("https://www.example.org/c");
    EXPECT_FALSE(Warning());
    EXPECT_EQ(g_shell.size(), 2u);
    // A wiki address still asks.
    UiOpenUrl("https://wiki.example.org/d");
    EXPECT_TRUE(Warning());
}

TEST_F(UiRootTest, ReturnPromptAsksToLeave) {
    // The broadcast carries a pointer to this value, and 1 asks for the prompt to be shown.
    uint32_t show = 1;
    FrameBroadcast(UI_MSG_RELOG_PROMPT, &show, 0);
    const FrameId prompt = FrameGetChild(m_root, 9);
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(FrameGetChild(prompt, DLG_MSG_BTN_OK));
    EXPECT_TRUE(FrameGetChild(prompt, DLG_MSG_BTN_CANCEL));
}

TEST_F(UiRootTest, PlayTimeNoticeHourlyAfterTheFirstHour) {
    uint32_t play[2] = {1, 0};
    FrameBroadcast(UI_MSG_CHARACTER_PLAY, play, 0);
    // Clears whatever the setup and the broadcast recorded, so that the list holds just what the
    // timer messages cause.
    g_asked.clear();
    UiContext* context = UiContextGet();
    FrameMsgTimer timer = {1, 300};
    // The timer message is sent straight to the root frame, so the test does not wait for a real
    // timer.
    CMsgSend(FrameFromId(m_root), FRAME_MSG_TIMER, &timer, nullptr);
    EXPECT_TRUE(g_asked.empty());  // not before 60 minutes
    // Moving both marks back 61 minutes has the effect of that much play time. Both are needed:
    // one passes the first hour, the other makes the last notice more than an hour old.
    context->playStartMinute -= 61;
    context->lastNoticeMinute -= 61;
    CMsgSend(FrameFromId(m_root), FRAME_MSG_TIMER, &timer, nullptr);
    EXPECT_EQ(g_asked, std::vector<std::string>{"post 2"});
    // The notice just posted renewed the last-notice mark, so the same timer message finds less
    // than an hour gone and posts nothing.
    CMsgSend(FrameFromId(m_root), FRAME_MSG_TIMER, &timer, nullptr);
    EXPECT_EQ(g_asked.size(), 1u);  // at most once an hour
}

}  // namespace
