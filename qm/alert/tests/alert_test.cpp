// The alert box, driven through its window as the player would.
#include "qm/alert/alert.h"
#include "qm/alert/alerttest.h"

#include <string>
#include <vector>

#include "base/services/url.h"
#include "base/services/urltest.h"
#include "qm/alert/tests/dlgtest.h"
#include "testpaths.h"

namespace {

std::vector<std::string> s_opened;

// Records the address and launches nothing. The wide version below records nothing, so a link
// opened through it would leave s_opened empty.
intptr_t FakeOpenA(const char url[]) {
    s_opened.push_back(url);
    return 33;
}
intptr_t FakeOpenW(const wchar_t[]) {
    return 33;
}

// s_opened outlives each test, so SetUp empties it. TearDown passes null to put the real pump
// back, or the next alert would run a stale proc.
struct AlertFixture : testing::Test {
    void SetUp() override {
        s_opened.clear();
        UrlSetLanguage(0);
        UrlSetOpenProcs(FakeOpenA, FakeOpenW);
    }
    void TearDown() override {
        UrlSetOpenProcs(nullptr, nullptr);
        AlertTestSetRunProc(nullptr);
    }
    // Its constructor installs the paint hook before SetUp runs.
    DlgSurface m_surface;
};

// Pumps until the alert has closed its loop or 2 s passed.
void PumpFor(CDlg* dlg, unsigned ms) {
    // 2000 ms gives 200 rounds of pump and sleep; less than 10 ms gives none.
    for (unsigned i = 0; i < ms / 10 && dlg->IsOpen(); ++i) {
        DlgPump();
        Sleep(10);
    }
}

CDlg* s_dlg;
// Static because the run proc is a plain function pointer, so its lambda cannot capture.
std::vector<bool> s_openAfter;

TEST_F(AlertFixture, ReturnOnAFreshAlertPressesTheDefaultButton) {
    AlertTestSetRunProc([](CDlg* dlg) {
        DlgPostKey(dlg->GetWindow(), VK_RETURN);
        DlgPump();
    });
    EXPECT_EQ(AlertAsk("Your graphics driver is out of date.", "Continue anyway?", 1), 1);
    AlertTestSetRunProc([](CDlg* dlg) {
        DlgPostKey(dlg->GetWindow(), VK_TAB);  // to "No"
        DlgPostKey(dlg->GetWindow(), VK_RETURN);
        DlgPump();
    });
    EXPECT_EQ(AlertAsk("Your graphics driver is out of date.", "Continue anyway?", 1), 0);
}

TEST_F(AlertFixture, TheLinkOpensItsPageAndLeavesTheAlertOpen) {
    s_openAfter.clear();
    AlertTestSetRunProc([](CDlg* dlg) {
        s_dlg = dlg;
        // Client coordinates, tied to the alert's layout: moving the link or the button breaks
        // this test.
        DlgPostClick(dlg->GetWindow(), 40, 136);  // the link line of AlertShow
        DlgPump();
        // Noted before the click on "OK", which ends the alert.
        s_openAfter.push_back(dlg->IsOpen());
        DlgPostClick(dlg->GetWindow(), 300, 178);  // "OK"
        DlgPump();
    });
    AlertShow("No compatible graphics device was found.", 1);
    ASSERT_EQ(s_opened.size(), 1u);
    // Searching back from position 0 can match only there, so this tests the prefix.
    EXPECT_EQ(s_opened[0].rfind("https://", 0), 0u) << s_opened[0];
    EXPECT_EQ(s_openAfter, std::vector<bool>{true});
}

TEST_F(AlertFixture, AWindowThatGoesAwayAnswersNo) {
    AlertTestSetRunProc([](CDlg* dlg) {
        PostMessageA(dlg->GetWindow(), WM_CLOSE, 0, 0);
        PumpFor(dlg, 2000);
    });
    EXPECT_EQ(AlertAsk("Message", "Question?", 1), 0);
}

TEST_F(AlertFixture, Screenshot) {
    AlertTestSetRunProc([](CDlg* dlg) {
        DlgPostKey(dlg->GetWindow(), VK_TAB);
        DlgPump();
        // Redraw paints only when the flag is set. The surface copies these pixels, so they
        // outlast the window closed next.
        dlg->Invalidate();
        dlg->Redraw();
        PostMessageA(dlg->GetWindow(), WM_CLOSE, 0, 0);
        PumpFor(dlg, 2000);
    });
    AlertAsk("Quillmoor could not start its graphics device. Your video card may not support the features "
             "the game needs, or its driver may be out of date.",
             "Would you like to try again in a window?", 1);
    DlgShot shot = m_surface.Last();
    ASSERT_EQ(shot.width, 600u);
    ASSERT_EQ(shot.height, 200u);
    // Pixel gives red, green, blue from the high byte down: 236, 233, 216.
    EXPECT_EQ(shot.Pixel(2, 2), 0xECE9D8u);  // the background panel
    // The picture is only written, not compared, and is skipped when the image tool is
    // unavailable.
    DlgSaveShot(shot, std::string(ALERT_SCREEN_DIR) + "/alert-ask.png");
}

}  // namespace
