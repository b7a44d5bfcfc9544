/*
 * Drives the timers with callbacks that run on the timer thread and report back through an event
 * the test waits for. Some tests set the executive's clock, to cross its wraps or to skip long
 * delays. Callbacks work on objects on the test's stack, so a test usually waits for the callback
 * to end, with EXE_TIMER_DESTROY_WAIT, before these go. The fixture stops the timer thread after
 * each test, so timers must be destroyed or unarmed by then.
 */
#include "base/os/win32/exe/exetimer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/os/win32/core/exetime.h"
#include "base/os/win32/core/exetimetest.h"
#include "base/os/win32/exe/exeapi.h"
#include "base/rtl/log.h"

namespace {

const DWORD TIMER_WAIT_MS = 10000;

class ExeTimerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The install step runs once per process, though more than one suite uses this fixture.
        static bool s_installed;
        if (!s_installed)
            ExeInstallBegin();
        s_installed = true;
    }
    void SetUp() override { m_done = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    void TearDown() override {
        // Fails on a timer still armed; the next test's first timer starts a new thread.
        ExeTimerShutdown(TIMER_WAIT_MS);
        CloseHandle(m_done);
    }
    bool WaitDone() { return WaitForSingleObject(m_done, TIMER_WAIT_MS) == WAIT_OBJECT_0; }

    HANDLE m_done;
};

// Runs three times from its own results, then stays unarmed.
struct Counter {
    ExeTimer* timer = nullptr;
    std::atomic<int> calls{0};
    HANDLE done;
    int stopAt;
    std::vector<int> results;  // the result of call i; -1 beyond
};

int CountProc(void* user) {
    auto* c = (Counter*)user;
    int call = c->calls++;
    // Past the end of the list the timer goes unarmed, so an empty list means one run.
    int result = call < (int)c->results.size() ? c->results[call] : -1;
    // The waiting test may end, and its counter with it, once this is set.
    if (call + 1 == c->stopAt)
        SetEvent(c->done);
    return result;
}

TEST_F(ExeTimerTest, RearmsFromTheResultAndRunsAgainOnlyWhenSet) {
    Counter c;
    c.done = m_done;
    c.stopAt = 3;
    // Calls one and two arm the timer again, after 1 ms and at once; the third leaves it unarmed
    // until the set below.
    c.results = {1, 0, -1};
    ExeTimerCreate(&c.timer, CountProc, 0, &c, nullptr);
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(c.calls, 3);

    ResetEvent(m_done);
    c.stopAt = 4;
    ExeTimerSet(c.timer, 0, 0);
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(c.calls, 4);
    ExeTimerDestroy(c.timer, EXE_TIMER_DESTROY_WAIT);
}

std::vector<int> s_order;
HANDLE s_orderDone;
unsigned s_orderCount;

int OrderProc(void* user) {
    s_order.push_back((int)(intptr_t)user);
    if (s_order.size() == s_orderCount)
        SetEvent(s_orderDone);
    return -1;
}

TEST_F(ExeTimerTest, RunInDueOrderAcrossTheClocksWraps) {
    for (unsigned wrap : {0u, 0x80000000u}) {
        s_order.clear();
        ResetEvent(m_done);
        s_orderDone = m_done;
        static const int DELAYS[] = {60, 20, 40};  // due after, before and after the wrap
        s_orderCount = 3;
        // The clock starts 30 before the wrap, so delays 60, 20 and 40 fall due about 30 after, 10
        // before and 10 after it. Comparing the plain values would give 2, 0, 1 at the first wrap.
        // The second round does the same where the signed value changes sign.
        ExeTimeTestSetMs(wrap - 30);
        ExeTimer* timers[3];
        for (int i = 0; i < 3; ++i)
            ExeTimerCreate(&timers[i], OrderProc, DELAYS[i], (void*)(intptr_t)i, nullptr);
        ASSERT_TRUE(WaitDone());
        EXPECT_EQ(s_order, (std::vector<int>{1, 2, 0})) << wrap;
        for (ExeTimer* timer : timers)
            ExeTimerDestroy(timer, EXE_TIMER_DESTROY_WAIT);
    }
}

TEST_F(ExeTimerTest, NegativeDelayWarnsOnceAndWaitsTwoMinutes) {
    LogQueue* log = LogQueueCreate(0);
    Counter c;
    c.done = m_done;
    c.stopAt = 2;
    // The test ends at the second call, which leaves the timer armed two minutes ahead, so the
    // last result is not used.
    c.results = {-5, -5, -1};
    unsigned start = ExeTimeGetMs();
    ExeTimeTestSetMs(start);
    ExeTimerCreate(&c.timer, CountProc, 0, &c, nullptr);
    // Jump the clock past each two-minute wait; an "only earlier" set changes
    // nothing but wakes the thread, as the timer is the earliest.
    for (int round = 1; round <= 2 && WaitForSingleObject(m_done, 0) != WAIT_OBJECT_0; ++round) {
        while (c.calls < round)
            Sleep(1);
        EXPECT_EQ(c.calls, round);
        // Round one moves to 121 s after the start and round two to 242 s, each past a wait of 120
        // s.
        ExeTimeTestSetMs(start + round * (EXE_TIMER_NEGATIVE_DELAY_MS + 1000));
        ExeTimerSet(c.timer, 0, EXE_TIMER_SET_EARLIER);
    }
    ASSERT_TRUE(WaitDone());
    unsigned warnings = 0;
    int severity;
    while (const wchar_t* text = LogQueueGet(log, &severity))
        warnings += wcsstr(text, L"ExeTimer: negative sleep from") != nullptr;
    EXPECT_EQ(warnings, 1u);
    LogQueueDestroy(log);
    ExeTimerDestroy(c.timer, EXE_TIMER_DESTROY_WAIT);
}

TEST_F(ExeTimerTest, OnlyEarlierNeitherDelaysNorDisarms) {
    // A later time and -1 must both leave the first due time of 10 ms in force; otherwise the wait
    // runs out.
    for (int delay : {100000, -1}) {
        Counter c;
        c.done = m_done;
        c.stopAt = 1;
        ResetEvent(m_done);
        ExeTimerCreate(&c.timer, CountProc, 10, &c, nullptr);
        ExeTimerSet(c.timer, delay, EXE_TIMER_SET_EARLIER);
        EXPECT_TRUE(WaitDone()) << delay;
        ExeTimerDestroy(c.timer, EXE_TIMER_DESTROY_WAIT);
    }
}

struct SelfSet {
    ExeTimer* timer;
    unsigned times[2];
    int calls;
    HANDLE done;
};

int SelfSetProc(void* user) {
    auto* s = (SelfSet*)user;
    s->times[s->calls] = ExeTimeGetMs();
    if (++s->calls == 2) {
        SetEvent(s->done);
        return -1;
    }
    // Arms the timer for 50 ms from now; the 1000 returned below would be later and must lose.
    ExeTimerSet(s->timer, 50, 0);
    return 1000;
}

TEST_F(ExeTimerTest, CallbackArmingItselfKeepsTheEarlierTime) {
    SelfSet s = {nullptr, {}, 0, m_done};
    ExeTimerCreate(&s.timer, SelfSetProc, 0, &s, nullptr);
    ASSERT_TRUE(WaitDone());
    unsigned elapsed = s.times[1] - s.times[0];
    EXPECT_GE(elapsed, 49u);
    EXPECT_LT(elapsed, 1000u);
    ExeTimerDestroy(s.timer, EXE_TIMER_DESTROY_WAIT);
}

struct SelfDestroy {
    ExeTimer* timer;
    std::atomic<int> calls;
};

int SelfDestroyProc(void* user) {
    auto* s = (SelfDestroy*)user;
    ++s->calls;
    // Without the wait flag, as waiting here for this same callback would never end.
    ExeTimerDestroy(s->timer, 0);
    return 0;  // asks to run again at once: destroyed timers never do
}

TEST_F(ExeTimerTest, DestroyFromItsOwnCallback) {
    SelfDestroy s = {nullptr, {0}};
    ExeTimerCreate(&s.timer, SelfDestroyProc, 0, &s, nullptr);
    // A later timer runs only after the thread went past the destroyed one.
    Counter after;
    after.done = m_done;
    after.stopAt = 1;
    ExeTimerCreate(&after.timer, CountProc, 20, &after, nullptr);
    ASSERT_TRUE(WaitDone());
    // The returned 0 arms the timer again, but its record is freed before the heap is looked at.
    EXPECT_EQ(s.calls, 1);
    ExeTimerDestroy(after.timer, EXE_TIMER_DESTROY_WAIT);
}

struct Slow {
    HANDLE entered;
    HANDLE release;
    std::atomic<bool> returned;
};

int SlowProc(void* user) {
    auto* s = (Slow*)user;
    SetEvent(s->entered);
    WaitForSingleObject(s->release, TIMER_WAIT_MS);
    // Set as the last step, so a destroy that returned too early would read false.
    s->returned = true;
    return -1;
}

TEST_F(ExeTimerTest, DestroyWithWaitReturnsAfterTheRunningCallback) {
    Slow s = {m_done, CreateEventW(nullptr, TRUE, FALSE, nullptr), {false}};
    ExeTimer* timer;
    ExeTimerCreate(&timer, SlowProc, 0, &s, nullptr);
    ASSERT_TRUE(WaitDone());
    bool returnedBeforeDestroyEnded = false;
    std::thread destroyer([&] {
        ExeTimerDestroy(timer, EXE_TIMER_DESTROY_WAIT);
        returnedBeforeDestroyEnded = s.returned;
    });
    Sleep(20);
    SetEvent(s.release);
    destroyer.join();
    EXPECT_TRUE(returnedBeforeDestroyEnded);
    CloseHandle(s.release);
}

using ExeTimerDeathTest = ExeTimerTest;

TEST_F(ExeTimerDeathTest, Misuse) {
    EXPECT_EXIT(
        {
            ExeTimer* timer;
            ExeTimerCreate(&timer, [](void*) { return -1; }, -1, nullptr, nullptr);
            ExeTimerDestroy(timer, 0);
            ExeTimerDestroy(timer, 0);
        },
        testing::ExitedWithCode(1), "!timer->deleteLink.IsLinked\\(\\)");
    // An unarmed timer has no callback running, yet the wait is refused: the thread's state is
    // checked before anything is waited for.
    EXPECT_EXIT(
        {
            ExeTimer* timer;
            ExeTimerCreate(&timer, [](void*) { return -1; }, -1, nullptr, nullptr);
            ExeThreadSetFailWait(true);
            ExeTimerDestroy(timer, EXE_TIMER_DESTROY_WAIT);
        },
        testing::ExitedWithCode(1), "AssertCanWait");
    // The callback waits for its own end, which is caught at once by comparing the thread and the
    // running callback. The timer is static so that the lambda can reach it without a capture.
    EXPECT_EXIT(
        {
            static ExeTimer* timer;
            ExeTimerCreate(&timer, [](void*) {
                ExeTimerDestroy(timer, EXE_TIMER_DESTROY_WAIT);
                return -1;
            }, 0, nullptr, nullptr);
            Sleep(TIMER_WAIT_MS);
        },
        testing::ExitedWithCode(1), "AssertCanWait");
    // Still armed for 100 seconds when the shutdown looks at the heap.
    EXPECT_EXIT(
        {
            ExeTimer* timer;
            ExeTimerCreate(&timer, [](void*) { return -1; }, 100000, nullptr, nullptr);
            ExeTimerShutdown(TIMER_WAIT_MS);
        },
        testing::ExitedWithCode(1), "!s_timerProcs.Root\\(\\)");
}

}  // namespace
