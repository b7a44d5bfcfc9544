/*
 * Checks the library's worker threads and the making of its global locks under contention. The
 * worker tests create a thread, wait on an event its callback sets, and close it before the
 * callback's data goes away. The lock test lets plain Windows threads race through repeated first
 * uses and compares the memory pool's byte count around each round.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>

#include "external/src/tonal/src/tonal_async.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_thread.h"
#include "external/src/tonal/win32/src/tonal_net.h"

namespace {

struct Passes {
    std::atomic<int> count{0};
    // Auto-reset, so each successful wait uses up one signal and the next wait needs a further
    // pass.
    HANDLE ran = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ~Passes() { CloseHandle(ran); }
};

void CountPass(void* data) {
    auto* passes = static_cast<Passes*>(data);
    // Counted before the event is set, so a test woken by the event already sees this pass.
    ++passes->count;
    SetEvent(passes->ran);
}

}  // namespace

TEST(Thread, BadPriorityStartsNothing) {
    TonalThread thread;
    TonalThreadInit(&thread);
    // Priority 4 is out of range. The refusal must leave the handle null, so that closing the
    // thread afterwards is harmless.
    EXPECT_EQ(TonalThreadCreate(&thread, "x", CountPass, nullptr, 4, nullptr, 0, true, 0), RESULT_INVALID_PARAM);
    EXPECT_EQ(thread.handle, nullptr);
    EXPECT_EQ(TonalThreadClose(&thread), RESULT_OK);  // never started
}

TEST(Thread, WakeRunsOnePassAndCloseLetsItLeave) {
    Passes passes;
    TonalThread thread;
    TonalThreadInit(&thread);
    ASSERT_EQ(TonalThreadCreate(&thread, "Tonal test thread", CountPass, &passes, 0, nullptr, 16384, true, 0),
              RESULT_OK);
    EXPECT_EQ(thread.started, 1);
    EXPECT_STREQ(thread.name, "Tonal test thread");
    EXPECT_EQ(passes.count, 0);
    for (int i = 1; i <= 3; ++i) {
        TonalThreadWake(&thread);
        // Waiting out each pass before the next wake-up keeps wake-ups from merging, which makes
        // the exact count predictable.
        ASSERT_EQ(WaitForSingleObject(passes.ran, 30000), WAIT_OBJECT_0);
        EXPECT_EQ(passes.count, i);
    }
    thread.spare = TonalMemAlloc(32, "test", 1, 0, false);
    EXPECT_EQ(TonalThreadClose(&thread), RESULT_OK);
    EXPECT_EQ(passes.count, 3);  // the closing wake-up runs no pass
    // Closing also disposes of the spare field, which must not keep pointing at the block.
    EXPECT_EQ(thread.spare, nullptr);
}

TEST(Thread, IntervalThreadRunsUntilClosedAndNamesItself) {
    Passes passes;
    TonalThread thread;
    TonalThreadInit(&thread);
    // This thread is never woken: with the wake flag false and an interval of 1 it repeats by
    // itself.
    ASSERT_EQ(TonalThreadCreate(&thread, nullptr, CountPass, &passes, 2, nullptr, 16384, false, 1), RESULT_OK);
    EXPECT_STREQ(thread.name, "?????");
    ASSERT_EQ(WaitForSingleObject(passes.ran, 30000), WAIT_OBJECT_0);
    ASSERT_EQ(WaitForSingleObject(passes.ran, 30000), WAIT_OBJECT_0);
    EXPECT_EQ(TonalThreadClose(&thread), RESULT_OK);
    // Two waits prove two passes, but more may run before the close, so only a lower bound holds.
    EXPECT_GE(passes.count, 2);
}

TEST(Thread, WorkerCountsItsAllocationsInItsOwnSlot) {
    struct Data {
        int slot;
        HANDLE ran;
    } data = {0, CreateEventA(nullptr, FALSE, FALSE, nullptr)};
    TonalThread thread;
    TonalThreadInit(&thread);
    ASSERT_EQ(TonalThreadCreate(
                  &thread, "slot", [](void* p) {
                      auto* d = static_cast<Data*>(p);
                      d->slot = TonalMemThreadSlot(0);
                      SetEvent(d->ran);
                  },
                  &data, 0, nullptr, 0, true, 0),
              RESULT_OK);
    TonalThreadWake(&thread);
    ASSERT_EQ(WaitForSingleObject(data.ran, 30000), WAIT_OBJECT_0);
    // The slot is looked up once on the worker and once here on the test's thread; they must
    // differ, and the worker's must lie below the shared slot.
    EXPECT_NE(data.slot, TonalMemThreadSlot(0));
    EXPECT_LT(data.slot, TONAL_MEM_SHARED_SLOT);
    // The close comes before the handle is closed, since the worker's callback uses that event.
    TonalThreadClose(&thread);
    CloseHandle(data.ran);
}

namespace {

// The library's global locks are made on their first use, which may come
// from several threads at once (two systems' callers, the loader, the
// profiling server): every round sets eight threads off together on a first
// use, and after the matching shutdown nothing may be left of a second lock
// one of them made.
struct FirstUse {
    const char* what;
    void (*use)();
    void (*shutdown)();
};

const FirstUse kFirstUses[] = {
    {"the loader's list lock", [] { tonal::AsyncGetThread(nullptr, nullptr); }, tonal::AsyncShutdown},
    {"the socket layer's lock", [] { TonalSocketStartup(); }, [] { TonalSocketCleanup(); }},
};

constexpr int RACERS = 8, ROUNDS = 30;

// Each round's use starts in every racer at once, when the round's go is set.
struct Race {
    const FirstUse* first;
    // Every round has events of its own, so nothing needs resetting while a slow racer may still
    // be waiting on an earlier round.
    HANDLE go[ROUNDS];
    HANDLE done[ROUNDS];
    volatile LONG left[ROUNDS];
};

DWORD WINAPI Racer(void* data) {
    auto* race = static_cast<Race*>(data);
    for (int round = 0; round < ROUNDS; ++round) {
        WaitForSingleObject(race->go[round], INFINITE);
        race->first->use();
        // The decrement returns the new value, so exactly one racer sees 0, and by then all eight
        // uses have returned. Shutting down earlier could pull the lock from under a racer.
        if (InterlockedDecrement(&race->left[round]) == 0)
            SetEvent(race->done[round]);
    }
    return 0;
}

}  // namespace

TEST(GlobalLocks, FirstUsesFromManyThreadsAtOnceMakeOneLock) {
    for (const FirstUse& first : kFirstUses) {
        SCOPED_TRACE(first.what);
        Race race = {&first, {}, {}, {}};
        for (int round = 0; round < ROUNDS; ++round) {
            // Manual-reset, since one set has to release all eight racers, including one that
            // reaches its wait late.
            race.go[round] = CreateEventA(nullptr, TRUE, FALSE, nullptr);
            race.done[round] = CreateEventA(nullptr, TRUE, FALSE, nullptr);
            race.left[round] = RACERS;
        }
        HANDLE threads[RACERS];
        for (HANDLE& thread : threads)
            thread = CreateThread(nullptr, 0, Racer, &race, 0, nullptr);
        for (int round = 0; round < ROUNDS; ++round) {
            // Taken after the previous round's shutdown, so the coming use is a first use again. A
            // second lock made and lost in the race would leave bytesInUse above this value.
            const int32_t before = TonalMemGetPool()->bytesInUse;
            SetEvent(race.go[round]);
            WaitForSingleObject(race.done[round], INFINITE);
            first.shutdown();
            EXPECT_EQ(TonalMemGetPool()->bytesInUse, before) << "round " << round;
        }
        // The racers hold a pointer to race on this stack frame and wait on its events, so they
        // must all have ended before the events are closed and race goes out of scope.
        WaitForMultipleObjects(RACERS, threads, TRUE, INFINITE);
        for (HANDLE thread : threads)
            CloseHandle(thread);
        for (int round = 0; round < ROUNDS; ++round) {
            CloseHandle(race.go[round]);
            CloseHandle(race.done[round]);
        }
    }
}
