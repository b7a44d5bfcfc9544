#include "base/os/win32/osinstance.h"
#include "base/os/win32/osinstancetest.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// A title of its own per test: the mutexes are named for the whole machine.
std::string UniqueTitle(const char what[]) {
    return std::string("QmInstanceTest-") + what + "-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount());
}

struct Check {
    std::string title;
    int result = -1;
    int timedOut = -1;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // set after the check
    HANDLE end = CreateEventW(nullptr, TRUE, FALSE, nullptr);   // the thread ends when set
    ~Check() {
        CloseHandle(done);
        CloseHandle(end);
    }
};

// A mutex belongs to the thread that took it: a thread stands for an instance,
// and its end for the end of that instance's process.
DWORD WINAPI InstanceThread(void* param) {
    Check* check = (Check*)param;
    check->result = OsSingleInstanceCheck(check->title.c_str(), &check->timedOut);
    SetEvent(check->done);
    WaitForSingleObject(check->end, INFINITE);
    return 0;
}

// Waits with this thread's windows answering: reading the title of a window
// of another thread of the same process sends it a message.
DWORD WaitPumping(HANDLE handle, DWORD ms) {
    for (const DWORD start = GetTickCount();;) {
        const DWORD passed = GetTickCount() - start;
        const DWORD result =
            MsgWaitForMultipleObjects(1, &handle, FALSE, passed < ms ? ms - passed : 0, QS_ALLINPUT);
        if (result != WAIT_OBJECT_0 + 1)
            return result;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
}

// The foreground is one for the whole desktop and other programs' windows may
// take it at any moment: the test window notes its own activation instead.
bool s_activated;

LRESULT CALLBACK NoteActivation(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE)
        s_activated = true;
    return DefWindowProcA(window, message, wParam, lParam);
}

HANDLE StartInstance(Check* check) {
    HANDLE thread = CreateThread(nullptr, 0, InstanceThread, check, 0, nullptr);
    EXPECT_EQ(WaitPumping(check->done, 10000), WAIT_OBJECT_0);
    return thread;
}

void EndInstance(Check* check, HANDLE thread) {
    SetEvent(check->end);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

class SingleInstance : public testing::Test {
protected:
    void TearDown() override { OsSingleInstanceTestSetLimitMs(0); }
};

}  // namespace

TEST_F(SingleInstance, TheFirstGoesOnAndASecondWithoutAWindowGivesUpAfterTheLimit) {
    Check first;
    first.title = UniqueTitle("limit");
    HANDLE thread = StartInstance(&first);
    EXPECT_EQ(first.result, 0);
    EXPECT_EQ(first.timedOut, 0);

    OsSingleInstanceTestSetLimitMs(600);
    Check second;
    second.title = first.title;
    const DWORD start = GetTickCount();
    HANDLE other = StartInstance(&second);
    EXPECT_EQ(second.result, 1);
    EXPECT_EQ(second.timedOut, 1);
    EXPECT_GE(GetTickCount() - start, 500u);  // 250 ms steps up to the limit
    EndInstance(&second, other);
    EndInstance(&first, thread);
}

TEST_F(SingleInstance, ASecondTakesOverOnceTheFirstEndsWithoutAWindow) {
    Check first;
    first.title = UniqueTitle("takeover");
    HANDLE thread = StartInstance(&first);
    ASSERT_EQ(first.result, 0);

    Check second;
    second.title = first.title;
    HANDLE other = CreateThread(nullptr, 0, InstanceThread, &second, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(second.done, 600), (DWORD)WAIT_TIMEOUT);  // waits while the first runs
    EndInstance(&first, thread);  // never released: abandoned
    ASSERT_EQ(WaitForSingleObject(second.done, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(second.result, 0);
    EXPECT_EQ(second.timedOut, 0);
    EndInstance(&second, other);
}

TEST_F(SingleInstance, ASecondBringsTheFirstsWindowToTheFrontAndStops) {
    Check first;
    first.title = UniqueTitle("window");
    HANDLE thread = StartInstance(&first);
    ASSERT_EQ(first.result, 0);

    // The first instance's window: a class beginning with "Karnwork" and the title.
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = NoteActivation;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "Karnwork_Instance_Test";
    RegisterClassA(&windowClass);
    HWND other = CreateWindowA("Static", first.title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
    HWND window = CreateWindowA(windowClass.lpszClassName, first.title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                100, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_TRUE(window);
    ShowWindow(other, SW_SHOW);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(other);  // a window of another class is never the match
    WaitPumping(GetCurrentProcess(), 100);
    s_activated = false;

    Check second;
    second.title = first.title;
    const DWORD start = GetTickCount();
    HANDLE thread2 = StartInstance(&second);
    EXPECT_EQ(second.result, 1);
    EXPECT_EQ(second.timedOut, 0);
    EXPECT_LT(GetTickCount() - start, 5000u);
    EndInstance(&second, thread2);
    for (const DWORD wait = GetTickCount(); !s_activated && GetTickCount() - wait < 5000;)
        WaitPumping(GetCurrentProcess(), 10);
    EXPECT_TRUE(s_activated);
    DestroyWindow(window);
    DestroyWindow(other);
    UnregisterClassA(windowClass.lpszClassName, windowClass.hInstance);
    EndInstance(&first, thread);
}
