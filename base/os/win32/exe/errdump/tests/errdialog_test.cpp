/*
 * Drives the real crash dialog through window messages and checks its texts, its layout, the mail
 * it sends and how it ends. ErrShowCrashDialog blocks the test's thread, so RunCrashDialog runs
 * the test's script on a second thread, which finds the windows by thread and class and the
 * controls by id. CSmtpStandIn plays the mail server and must be configured before the dialog
 * opens. Button presses are posted, not sent, so a script has to poll for their effect, and the
 * polls are bounded so that a missing window fails the test.
 */
#include "base/os/win32/exe/errdump/errdialog.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/os/win32/core/exetime.h"
#include "base/os/win32/core/exetimetest.h"
#include "mailtest.h"

namespace {

const char PROGRAM[] = "ErrTest.exe";
const char REPORT[] = "*--> Crash <--*\r\nAssertion: index < m_count\r\nbase/rtl/array.h(42)\r\n";

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

// For a window of this process this sends WM_GETTEXT, so the driver thread waits until the
// dialog's thread handles messages. Text beyond 1023 characters is cut.
std::string TextOf(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

std::string ItemText(HWND dialog, int id) {
    return TextOf(GetDlgItem(dialog, id));
}

// A control that does not exist also counts as hidden, and so does one whose dialog is hidden.
bool ItemVisible(HWND dialog, int id) {
    return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE;
}

// The visible dialog-class windows of a thread: the crash dialog has the
// report edit, a message box does not.
struct WindowSearch {
    bool crashDialog;
    HWND found;
};

// Message boxes share the system dialog class "#32770" with the crash dialog, so control 1003, the
// report edit, tells them apart. Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
    WindowSearch* s = (WindowSearch*)param;
    if (!IsWindowVisible(window) || ClassOf(window) != "#32770")
        return TRUE;
    if ((GetDlgItem(window, 1003) != nullptr) != s->crashDialog)
        return TRUE;
    s->found = window;
    return FALSE;
}

HWND FindWindowOf(DWORD thread, bool crashDialog) {
    WindowSearch search = {crashDialog, nullptr};
    EnumThreadWindows(thread, MatchWindow, (LPARAM)&search);
    return search.found;
}

// Polls for about five seconds; null means the window never showed up.
HWND WaitForWindow(DWORD thread, bool crashDialog) {
    for (int i = 0; i < 1000; ++i) {
        if (HWND window = FindWindowOf(thread, crashDialog))
            return window;
        Sleep(5);
    }
    return nullptr;
}

// Runs the condition on the calling thread, under the same limit as WaitForWindow.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
        if (done())
            return true;
        Sleep(5);
    }
    return false;
}

// The message box's text, from its static children.
struct TextSearch {
    const char* text;
    bool found;
};

// Compares whole texts, and goes through all children because a message box also has an icon and a
// button.
BOOL CALLBACK MatchText(HWND child, LPARAM param) {
    TextSearch* s = (TextSearch*)param;
    s->found = s->found || TextOf(child) == s->text;
    return TRUE;
}

bool BoxShows(HWND box, const char text[]) {
    TextSearch search = {text, false};
    EnumChildWindows(box, MatchText, (LPARAM)&search);
    return search.found;
}

// Posting returns at once. A sent message would hold the script until the handler returns, which
// may be only after a message box has been closed.
void Press(HWND window, int id) {
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

// Runs the crash dialog on this thread while script drives it from another;
// whatever the script leaves open is cancelled, so no test can hang here.
void RunCrashDialog(const std::function<void(DWORD thread, HWND dialog)>& script) {
    // Larger than the text, because the dialog is told the size of the buffer, not the length of
    // the report.
    std::vector<char> report(8192);
    strcpy(report.data(), REPORT);
    // Taken here, since inside the lambda it would name the driver thread.
    DWORD thread = GetCurrentThreadId();
    std::thread driver([&] {
        HWND dialog = WaitForWindow(thread, true);
        // Not fatal, so that the closing loop below still runs when the dialog was not found in
        // time.
        EXPECT_NE(dialog, nullptr);
        if (dialog)
            script(thread, dialog);
        for (int i = 0; i < 1000; ++i) {
            HWND box = FindWindowOf(thread, false);
            // A message box goes first: while it is open, the dialog that owns it is disabled.
            HWND left = box ? box : FindWindowOf(thread, true);
            if (!left)
                break;
            Press(left, IDCANCEL);
            Sleep(5);
        }
    });
    ErrShowCrashDialog(PROGRAM, "Assertion", "base/rtl/array.h", 42, (unsigned)report.size(), report.data());
    // The scripts hold references to the test's locals, so the driver must end before this
    // returns.
    driver.join();
}

// Cancelling must not even connect to the server. An "&" in the texts marks the shortcut key and
// is part of what the control returns.
TEST(ErrDialog, ShowsItsTextsAndCancelSendsNothing) {
    CSmtpStandIn server(CSmtpStandIn::MODE_NORMAL);
    MailTestConfigure(server.Server());
    RunCrashDialog([](DWORD, HWND dialog) {
        EXPECT_EQ(TextOf(dialog), PROGRAM);
        // Ids 1 and 2 are the standard IDOK and IDCANCEL, which is why the closing loop in
        // RunCrashDialog presses the second button.
        const struct {
            int id;
            const char* text;
        } texts[] = {
            {1, "&Send report to Karnwork"},
            {2, "Don't send"},
            {1000, "A serious error has occurred that prevents the program from continuing to run; however, your "
                   "help can help prevent this error from occurring in the future by reporting the error to "
                   "Karnwork. Please press the send button to report this error."},
            {1001, "Your assistance in tracking this error is greatly appreciated, and your email address will "
                   "not be used for any purpose other than in relation to this error report."},
            {1002, "&Please enter any notes you think might be helpful to solving this problem."},
            {1005, "&Include email reply address"},
            {1006, "Sho&w details >>"},
            {1003, REPORT},
        };
        for (const auto& t : texts)
            EXPECT_EQ(ItemText(dialog, t.id), t.text) << t.id;
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1005), (UINT)BST_CHECKED);
        // The report is filled in from the start but stays hidden until the details are asked for;
        // the notes edit, 1004, is visible.
        EXPECT_FALSE(ItemVisible(dialog, 1003));
        EXPECT_TRUE(ItemVisible(dialog, 1004));
        Press(dialog, 2);
    });
    EXPECT_FALSE(server.Accepted());
}

TEST(ErrDialog, ShowsReplacedTexts) {
    const char* saved = ErrGetFatalText(0);
    ErrSetFatalText(0, "Senden");
    ErrSetFatalText(10, "ignored");
    RunCrashDialog([](DWORD, HWND dialog) {
        EXPECT_EQ(ItemText(dialog, 1), "Senden");
        Press(dialog, 2);
    });
    // The texts outlive one dialog, so the first is put back for the tests that follow.
    ErrSetFatalText(0, saved);
}

TEST(ErrDialog, DetailsGrowTheDialog) {
    RunCrashDialog([](DWORD, HWND dialog) {
        RECT before, notes, report, after;
        GetWindowRect(dialog, &before);
        GetWindowRect(GetDlgItem(dialog, 1004), &notes);
        GetWindowRect(GetDlgItem(dialog, 1003), &report);
        // The dialog grows by the height between the bottoms of the two edits, half upwards and
        // half downwards. With the notes ending at 300 and the report at 500, the top moves up by
        // 100 and the bottom down by 100.
        int half = (report.bottom - notes.bottom) / 2;
        EXPECT_GT(half, 0);
        Press(dialog, 1006);
        // The size may be read only after the posted press has been handled, and the visible
        // report shows that.
        EXPECT_TRUE(WaitFor([&] { return ItemVisible(dialog, 1003); }));
        EXPECT_FALSE(ItemVisible(dialog, 1006));
        GetWindowRect(dialog, &after);
        EXPECT_EQ(after.top, before.top - half);
        EXPECT_EQ(after.bottom, before.bottom + half);
        Press(dialog, 2);
    });
}

// Covers the whole path of a sent report: notes typed, mail delivered, thanks shown, dialog closed
// by the box's OK alone.
TEST(ErrDialog, SentReportThanksAndEnds) {
    CSmtpStandIn server(CSmtpStandIn::MODE_NORMAL);
    MailTestConfigure(server.Server());
    bool thanked = false;
    RunCrashDialog([&](DWORD thread, HWND dialog) {
        SetDlgItemTextW(dialog, 1004, L"froze\r\nin town \u00e9");
        Press(dialog, 1);
        HWND box = WaitForWindow(thread, false);
        // A fatal check returns from the script only; the driver then closes the windows, and
        // thanked stays false.
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(TextOf(box), PROGRAM);
        thanked = BoxShows(box, "Your error log has been sent to Karnwork. Your help is appreciated!");
        // Looks for the prefix at position 0 only, because the seconds after it vary. The button
        // is hidden by now but keeps its text.
        EXPECT_EQ(ItemText(dialog, 1).rfind("Cancel send:", 0), 0u);
        for (int id : {1, 2, 1005})
            EXPECT_FALSE(ItemVisible(dialog, id)) << id;
        Press(box, IDOK);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    });
    EXPECT_TRUE(thanked);
    EXPECT_EQ(server.Received(),
              MailTestDialogue("Error:Assertion ErrTest.exe (array.h:42) (notes)", REPORT, MAIL_REPLY,
                               "User notes:\r\nfroze\r\nin town \xC3\xA9\r\n"));
}

// Without the tick the mail names MAIL_SENDER in place of MAIL_REPLY, and without notes the
// subject has no "(notes)" and the notes part is empty.
TEST(ErrDialog, UntickedBoxNamesTheDefaultSender) {
    CSmtpStandIn server(CSmtpStandIn::MODE_NORMAL);
    MailTestConfigure(server.Server());
    RunCrashDialog([&](DWORD thread, HWND dialog) {
        CheckDlgButton(dialog, 1005, BST_UNCHECKED);
        Press(dialog, 1);
        HWND box = WaitForWindow(thread, false);
        ASSERT_NE(box, nullptr);
        Press(box, IDOK);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    });
    EXPECT_EQ(server.Received(), MailTestDialogue("Error:Assertion ErrTest.exe (array.h:42)", REPORT, MAIL_SENDER, ""));
}

// A failure leaves the dialog open with the details button and the close box.
void ExpectFailureShown(DWORD thread, HWND dialog) {
    HWND box = WaitForWindow(thread, false);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(BoxShows(box, "An error prevented your email from being sent to Karnwork!"));
    Press(box, IDOK);
    // The box must be gone before the dialog is checked, since its OK is only posted.
    EXPECT_TRUE(WaitFor([&] { return !FindWindowOf(thread, false); }));
    EXPECT_TRUE(IsWindowVisible(dialog));
    for (int id : {1, 2, 1005})
        EXPECT_FALSE(ItemVisible(dialog, id)) << id;
    EXPECT_TRUE(ItemVisible(dialog, 1006));
    // The command still closes the dialog although its button is hidden.
    Press(dialog, 2);
}

// The server answers but refuses the recipient, so the failure comes from a reply and not from the
// clock.
TEST(ErrDialog, ServerErrorShowsFailure) {
    CSmtpStandIn server(CSmtpStandIn::MODE_REJECT_RCPT);
    MailTestConfigure(server.Server());
    RunCrashDialog([&](DWORD thread, HWND dialog) {
        Press(dialog, 1);
        ExpectFailureShown(thread, dialog);
    });
}

TEST(ErrDialog, DeadlineShowsFailure) {
    CSmtpStandIn server(CSmtpStandIn::MODE_SILENT);
    MailTestConfigure(server.Server());
    RunCrashDialog([&](DWORD thread, HWND dialog) {
        Press(dialog, 1);
        EXPECT_TRUE(server.WaitAccepted(5000));
        // Seeing 59 proves that the countdown is running before the clock is moved.
        EXPECT_TRUE(WaitFor([&] { return ItemText(dialog, 1) == "Cancel send:59"; }));
        EXPECT_TRUE(IsWindowVisible(dialog));
        // Moves the test clock a minute on, past the 59 seconds left, so that the test does not
        // wait them out.
        ExeTimeTestSetMs(ExeTimeGetMs() + 60000);
        ExpectFailureShown(thread, dialog);
    });
}

// While a send is under way button 1 cancels it: the dialog closes at once, with neither thanks
// nor failure shown.
TEST(ErrDialog, SecondPressEndsWhileSending) {
    CSmtpStandIn server(CSmtpStandIn::MODE_SILENT);
    MailTestConfigure(server.Server());
    bool ended = false;
    RunCrashDialog([&](DWORD thread, HWND dialog) {
        Press(dialog, 1);
        EXPECT_TRUE(server.WaitAccepted(5000));
        Press(dialog, 1);
        ended = WaitFor([&] { return !IsWindow(dialog); });
        EXPECT_EQ(FindWindowOf(thread, false), nullptr);
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(server.Received(), "\x08");
}

// A visible topmost window of this class must be hidden while the dialog is up and become its
// owner, so the dialog cannot open behind it.
TEST(ErrDialog, HidesOurTopMostGameWindowAndIsOwnedByIt) {
    WNDCLASSA cls = {};
    cls.lpfnWndProc = DefWindowProcA;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = "Karnwork_Dx_Window_Class";
    RegisterClassA(&cls);
    HWND game = CreateWindowExA(WS_EX_TOPMOST, cls.lpszClassName, "game", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64,
                                nullptr, nullptr, cls.hInstance, nullptr);
    ASSERT_NE(game, nullptr);
    RunCrashDialog([&](DWORD, HWND dialog) {
        EXPECT_FALSE(IsWindowVisible(game));
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), game);
        Press(dialog, 2);
    });
    // The window goes first: a class cannot be unregistered while a window of it exists.
    DestroyWindow(game);
    UnregisterClassA(cls.lpszClassName, cls.hInstance);
}

}  // namespace
