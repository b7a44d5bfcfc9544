// Windows keeps the stack of a 32-bit callback aligned to 4 bytes only, while
// SSE data on the stack needs 16: the build realigns it where such data lives.
#include <gtest/gtest.h>
#include <windows.h>
#include <emmintrin.h>

#include <cstdint>

#include "base/os/win32/tests/stackskew.h"

namespace {

// The defaults cannot pass Expect, so a callback that never ran shows up as a failure.
struct SseResult {
    unsigned offset = ~0u;  // of the aligned data from a 16-byte boundary
    float sum = 0;
};

// A callback's work on SSE data kept on its own stack.
void UseAlignedSse(SseResult* out) {
    alignas(16) float values[4] = {1, 2, 3, 4};
    uintptr_t at = (uintptr_t)values;
    asm("" : "+r"(at));  // the check must not take the compiler's word for the alignment
    out->offset = (unsigned)(at % 16);
    // Stops before movaps, which would fault and end the whole run instead of failing one check.
    if (out->offset)
        return;
    __m128 v;
    asm volatile("movaps %1, %0" : "=x"(v) : "m"(*(const __m128*)values));  // faults unless aligned
    alignas(16) float twice[4];
    _mm_store_ps(twice, _mm_add_ps(v, v));
    // The doubled values are 2, 4, 6 and 8, so the sum is 20.
    out->sum = twice[0] + twice[1] + twice[2] + twice[3];
}

DWORD WINAPI ThreadStart(void* result) {
    UseAlignedSse((SseResult*)result);
    return 0;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // CreateWindowExW sends messages of its own before WM_APP; without the default handling the
    // window would not be created.
    if (message != WM_APP)
        return DefWindowProcW(window, message, wParam, lParam);
    UseAlignedSse((SseResult*)lParam);
    return 0;
}

// Shared with the timer's thread. The event is set after the result is written, so a waiter that
// sees it set reads a finished result.
struct TimerCall {
    SseResult result;
    HANDLE done;
};

void CALLBACK TimerProc(void* param, BOOLEAN) {
    TimerCall* call = (TimerCall*)param;
    UseAlignedSse(&call->result);
    SetEvent(call->done);
}

void RunOnThread(SseResult* result) {
    HANDLE thread = CreateThread(nullptr, 0, ThreadStart, result, 0, nullptr);
    // On failure this leaves only the helper; the result keeps its defaults and Expect then fails
    // too.
    ASSERT_TRUE(thread);
    EXPECT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
    CloseHandle(thread);
}

void RunInWindowProc(SseResult* result) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QmStackAlignTest";
    ATOM atom = RegisterClassW(&windowClass);
    ASSERT_TRUE(atom);
    HWND window = CreateWindowExW(0, L"QmStackAlignTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
    EXPECT_TRUE(window);
    if (window) {
        // The window belongs to this thread, so SendMessageW calls WindowProc directly and returns
        // once the result is filled.
        SendMessageW(window, WM_APP, 0, (LPARAM)result);
        DestroyWindow(window);
    }
    UnregisterClassW(L"QmStackAlignTest", windowClass.hInstance);
}

void RunInTimerQueue(SseResult* result) {
    TimerCall call;
    call.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE timer = nullptr;
    // A due time and a period of 0 make the timer fire once, at once.
    ASSERT_TRUE(CreateTimerQueueTimer(&timer, nullptr, TimerProc, &call, 0, 0, WT_EXECUTEDEFAULT));
    EXPECT_EQ(WaitForSingleObject(call.done, 30000), WAIT_OBJECT_0);
    // INVALID_HANDLE_VALUE makes the call wait until the callback has returned, so it no longer
    // uses the event or this stack frame when they go away.
    DeleteTimerQueueTimer(nullptr, timer, INVALID_HANDLE_VALUE);
    CloseHandle(call.done);
    *result = call.result;
}

void Expect(const SseResult& result) {
    EXPECT_EQ(result.offset, 0u);
    EXPECT_EQ(result.sum, 20.0f);
}

}  // namespace

TEST(StackAlign, CallbacksWindowsMakesKeepSseDataAligned) {
    const struct {
        const char* name;
        void (*run)(SseResult*);
    } cases[] = {{"thread start", RunOnThread}, {"window procedure", RunInWindowProc},
                 {"timer-queue callback", RunInTimerQueue}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SseResult result;
        c.run(&result);
        Expect(result);
    }
}

#if defined(__i386__)
TEST(StackAlign, EntryOnAnyFourByteBoundaryKeepsSseDataAligned) {
    // These are the four possible 4-byte positions within 16 bytes. CallSkewed lowers an aligned
    // stack pointer by 12 - skew and pushes a 4-byte argument: for a skew of 4 that is 8 + 4 = 12
    // down, which is 4 past the boundary below.
    for (unsigned skew : {0u, 4u, 8u, 12u}) {
        SCOPED_TRACE(skew);
        SseResult result;
        CallSkewed(ThreadStart, &result, skew);
        Expect(result);
    }
}
#endif
