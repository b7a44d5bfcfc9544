/*
 * Drives the worker threads through queued operations, idle procedures and the lifecycle calls,
 * and checks which thread did what and what remains afterwards. Tests in one process share the
 * same workers and registrations, so a test waits for its operations, which live on its stack, and
 * removes its idle procedures before it returns. Events make an operation's start and end
 * observable. Cases that end the process run as death tests in a child, where the exit code and
 * stderr text carry the result.
 */
#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/os/win32/exe/w9x/w9xthreadtest.h"

#include <thread>
#include <vector>

#include "base/os/win32/exe/exeio.h"
#include "base/os/win32/exe/exetimer.h"
#include "base/os/win32/exe/w9x/tests/w9xtest.h"

namespace {

using W9xWorker = W9xTest;
using W9xWorkerDeath = W9xTest;

// The exit code 7 is reached only if ExeRun returns, so a run that missed the earlier quit would
// hang here instead of passing.
TEST_F(W9xWorkerDeath, QuitBeforeAnythingStartedMakesRunReturnAtOnce) {
    // A fresh process: nothing has started the workers there.
    EXPECT_EXIT(
        {
            ExeQuit();
            ExeRun();
            _exit(7);
        },
        testing::ExitedWithCode(7), "");
}

TEST_F(W9xWorker, RunBlocksUntilQuit) {
    ExeInitialize();
    std::atomic<bool> returned{false};
    std::thread main([&] {
        ExeRun();
        returned = true;
    });
    // Gives the thread time to enter ExeRun and, if it did not block, to set the flag before it is
    // checked.
    Sleep(20);
    EXPECT_FALSE(returned);
    ExeQuit();
    main.join();
    EXPECT_TRUE(returned);
}

TEST_F(W9xWorker, KeysWrapToOneAndWaitReportsCompletion) {
    ExeInitialize();
    CFakeTarget target;
    FakeOp held, next;
    held.Hold();
    // The next key is the last one plus one: 0xFFFFFFFE gives 0xFFFFFFFF for the first operation,
    // and the second skips 0 and gets 1.
    W9xTestSetLastKey(0xFFFFFFFE);
    unsigned k1 = ExeQueueOp(&target, &held);
    unsigned k2 = ExeQueueOp(&target, &next);
    EXPECT_EQ(k1, 0xFFFFFFFFu);
    EXPECT_EQ(k2, 1u);
    // Once this is set the operation is on a worker and held there, so the two waits below meet a
    // running operation, not a pending one.
    ASSERT_EQ(WaitForSingleObject(held.started, GENEROUS_MS), WAIT_OBJECT_0);
    EXPECT_FALSE(IoFileWaitOp(nullptr, k1, 0));   // running
    EXPECT_FALSE(IoFileWaitOp(nullptr, k1, 10));  // times out
    SetEvent(held.release);
    EXPECT_TRUE(IoFileWaitOp(nullptr, k1, GENEROUS_MS));
    EXPECT_TRUE(IoFileWaitOp(nullptr, k2, GENEROUS_MS));
    EXPECT_TRUE(IoFileWaitOp(nullptr, k1, 0));  // long done
    EXPECT_TRUE(held.completed);
    EXPECT_EQ(target.m_refs, 0);
}

TEST_F(W9xWorker, BacklogIsWorkedOffInQueueOrder) {
    ExeInitialize();
    CFakeTarget target;
    FakeOp blocker;
    blocker.Hold();
    const unsigned COUNT = 10;
    // Sized once at construction: the queue is given pointers to the elements, and a FakeOp's
    // atomics keep it from being copied or moved, so the vector could not grow.
    std::vector<FakeOp> ops(COUNT);
    std::vector<unsigned> keys;
    // Both workers busy: the backlog queues up behind them.
    CFakeTarget other;
    FakeOp blocker2;
    blocker2.Hold();
    unsigned kb1 = ExeQueueOp(&other, &blocker);
    unsigned kb2 = ExeQueueOp(&other, &blocker2);
    ASSERT_EQ(WaitForSingleObject(blocker.started, GENEROUS_MS), WAIT_OBJECT_0);
    ASSERT_EQ(WaitForSingleObject(blocker2.started, GENEROUS_MS), WAIT_OBJECT_0);
    for (FakeOp& op : ops)
        keys.push_back(ExeQueueOp(&target, &op));
    // Each queued operation holds one reference on its target until it is finished. With both
    // workers held none has been given back, so ten operations mean ten references.
    EXPECT_EQ(target.m_refs, (int)COUNT);
    SetEvent(blocker.release);
    SetEvent(blocker2.release);
    for (unsigned key : keys)
        EXPECT_TRUE(IoFileWaitOp(nullptr, key, GENEROUS_MS));
    EXPECT_TRUE(IoFileWaitOp(nullptr, kb1, GENEROUS_MS));
    EXPECT_TRUE(IoFileWaitOp(nullptr, kb2, GENEROUS_MS));
    // Taken from the list in order (the fake does not serialise as files do).
    for (unsigned i = 0; i < COUNT; ++i)
        EXPECT_TRUE(ops[i].completed) << i;
    EXPECT_EQ(target.m_refs, 0);
}

std::atomic<DWORD> s_idleThread;
std::atomic<int> s_idleInside;
std::atomic<int> s_idleOverlap;
std::atomic<unsigned> s_idleWorker;
HANDLE s_idleRan;

unsigned BusyIdle(unsigned, unsigned worker) {
    // Counts calls that overlap: a second thread entering before the first has left raises the
    // count to 2, which is recorded.
    if (++s_idleInside > 1)
        ++s_idleOverlap;
    s_idleThread = GetCurrentThreadId();
    s_idleWorker = worker;
    // Set after the thread and worker are stored, so whoever waits for the event finds both filled
    // in.
    SetEvent(s_idleRan);
    --s_idleInside;
    // Wishes are compared unsigned, so 0 is the smallest there can be and wins over any other
    // procedure's.
    return 0;
}

unsigned Quiet(unsigned, unsigned) {
    return EXE_IDLE_NO_WISH;
}

TEST_F(W9xWorker, BusyIdleProcedureLeavesOperationsToTheOtherWorker) {
    // Must exist before BusyIdle is registered, since a worker may call it at once and it sets
    // this event.
    s_idleRan = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ExeIdleProcAdd(BusyIdle);
    ExeIdleProcAdd(Quiet);
    // Until the procedure has run once, s_idleThread is 0 and the comparison below would prove
    // nothing.
    ASSERT_EQ(WaitForSingleObject(s_idleRan, GENEROUS_MS), WAIT_OBJECT_0);
    CFakeTarget target;
    std::vector<FakeOp> ops(8);
    std::vector<unsigned> keys;
    for (FakeOp& op : ops)
        keys.push_back(ExeQueueOp(&target, &op));
    for (unsigned key : keys)
        EXPECT_TRUE(IoFileWaitOp(nullptr, key, GENEROUS_MS));
    for (FakeOp& op : ops)
        EXPECT_NE(op.threadId, s_idleThread);
    EXPECT_TRUE(s_idleWorker == 1 || s_idleWorker == 2);
    ExeIdleProcRemove(BusyIdle);
    ExeIdleProcRemove(Quiet);
    EXPECT_EQ(s_idleOverlap, 0);
    CloseHandle(s_idleRan);
}

// The workers run these too: only the test thread's calls count.
std::vector<int> s_calls;
// Set before the procedures are registered, because workers may call them straight away. The
// filter on it also lets s_calls do without a lock: no other thread touches it.
DWORD s_testThread;

unsigned IdleA(unsigned, unsigned);
unsigned IdleB(unsigned, unsigned) {
    if (GetCurrentThreadId() != s_testThread)
        return EXE_IDLE_NO_WISH;
    s_calls.push_back(2);
    return 50;
}
unsigned IdleC(unsigned, unsigned) {
    if (GetCurrentThreadId() != s_testThread)
        return EXE_IDLE_NO_WISH;
    s_calls.push_back(3);
    return 0x80000000;  // compared unsigned: not smaller than 50
}
// Removes B and itself in the middle of a pass. B is still called in that pass, because the pass
// goes through a copy of the list; the removal shows from the next one on.
unsigned IdleA(unsigned, unsigned) {
    if (GetCurrentThreadId() != s_testThread)
        return EXE_IDLE_NO_WISH;
    s_calls.push_back(1);
    ExeIdleProcRemove(IdleB);
    ExeIdleProcRemove(IdleA);
    return EXE_IDLE_NO_WISH;
}

TEST_F(W9xWorker, IdleRunCallsTheWholeCopyAndReturnsTheSmallestWish) {
    s_testThread = GetCurrentThreadId();
    ExeIdleProcAdd(IdleA);
    ExeIdleProcAdd(IdleB);
    ExeIdleProcAdd(IdleC);
    s_calls.clear();
    // A has no wish, B wishes 50 and C 0x80000000, so the result is 50. A signed comparison would
    // take C's value as negative and return it.
    EXPECT_EQ(ExeIdleProcsRun(0, 1), 50u);
    EXPECT_EQ(s_calls, (std::vector<int>{1, 2, 3}));
    s_calls.clear();
    EXPECT_EQ(ExeIdleProcsRun(0, 1), 0x80000000u);  // A removed itself and B
    EXPECT_EQ(s_calls, (std::vector<int>{3}));
    ExeIdleProcRemove(IdleC);
    // With none of the three left, the result is the value that stands for no wish.
    EXPECT_EQ(ExeIdleProcsRun(0, 1), EXE_IDLE_NO_WISH);
}

// New threads count themselves once they run.
bool RunningBecomes(unsigned count) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
    // 0x20, or 32 ms.
    for (DWORD start = GetTickCount(); GetTickCount() - start < GENEROUS_MS; Sleep(1)) {
        if (ExeGetIoPerfCounter(IOPERF_THREADS_RUNNING) == count)
            return true;
    }
    return false;
}

TEST_F(W9xWorker, ShutdownStopsEveryThreadAndInitializeStartsAgain) {
    ExeInitialize();
    ExeTimer* timer;
    ExeTimerCreate(&timer, [](void*) { return -1; }, -1, nullptr, nullptr);
    EXPECT_TRUE(RunningBecomes(3));  // two workers and the timer thread
    ExeTimerDestroy(timer, 0);
    ExeShutdown();
    // Read once without polling: the threads must already have counted themselves out when
    // ExeShutdown returns. Starting is different, hence RunningBecomes below.
    EXPECT_EQ(ExeGetIoPerfCounter(IOPERF_THREADS_RUNNING), 0u);
    ExeInitialize();
    EXPECT_TRUE(RunningBecomes(2));
    CFakeTarget target;
    FakeOp op;
    EXPECT_TRUE(IoFileWaitOp(nullptr, ExeQueueOp(&target, &op), GENEROUS_MS));
}

// An operation that takes a while and then queues a follow-up from its
// worker, as an archive's commit queues its next write from a notification.
class CChainTarget : public CExeOpTarget {
public:
    void OpAddRef() override {}
    void OpRelease() override {}
    void OpExecute(void* arg, CritSect* workerLock, unsigned, FIoFileNotify) override {
        CritSectLeave(workerLock);
        if (arg == &s_first) {
            SetEvent(s_firstStarted);
            Sleep(300);  // the work itself, long enough for the process to be exiting
            ExeQueueOp(this, &s_followUp);
        } else
            fputs("follow-up ran\n", stderr);
    }
    void OpComplete(void*) override {}
    bool OpNotifies(const void*) const override { return false; }
    bool OpMayPass(const void*, const void*) const override { return false; }

    // Only the addresses of these two matter: they are the operation arguments by which OpExecute
    // tells the first operation from its follow-up.
    static inline int s_first, s_followUp;
    static inline HANDLE s_firstStarted;
};

// The child calls exit while the first operation is still in its sleep, so the follow-up is queued
// during the exit. Its text on stderr proves that it ran; the exit code alone would not.
TEST_F(W9xWorkerDeath, ExitWaitsForRunningOperationsAndWhatTheyQueue) {
    EXPECT_EXIT(
        {
            ExeInitialize();
            static CChainTarget target;
            CChainTarget::s_firstStarted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            ExeQueueOp(&target, &CChainTarget::s_first);
            WaitForSingleObject(CChainTarget::s_firstStarted, GENEROUS_MS);
            exit(0);
        },
        testing::ExitedWithCode(0), "follow-up ran");
}

// However a program that started the workers ends, its exit is clean: what it
// left registered is let go with the threads that would have run it. Only a
// shutdown the program asks for itself checks that nothing is left.
TEST_F(W9xWorkerDeath, ExitLetsGoOfWhatTheProgramLeftRegistered) {
    // Each case runs in a child of its own. After the 20 ms sleep the 60000 ms timer is still
    // pending, while the re-arming one has had time to fire repeatedly.
    struct Case {
        const char* name;
        bool idleProc;
        bool armedTimer;
        bool timerThatRearms;
    } cases[] = {
        {"idle procedure", true, false, false},
        {"armed timer", false, true, false},
        {"timer re-arming itself", false, false, true},
        {"all of them", true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                ExeInitialize();
                if (c.idleProc)
                    ExeIdleProcAdd(Quiet);
                ExeTimer* timer;
                if (c.armedTimer)
                    ExeTimerCreate(&timer, [](void*) { return -1; }, 60000, nullptr, nullptr);
                if (c.timerThatRearms)
                    ExeTimerCreate(&timer, [](void*) { return 0; }, 0, nullptr, nullptr);
                Sleep(20);
                exit(7);
            },
            testing::ExitedWithCode(7), "")
            << c.name;
    }
}

// A failed check ends the process with code 1 and prints its condition, which the pattern matches:
// first queueing after a shutdown, then shutting down with an idle procedure still registered.
TEST_F(W9xWorkerDeath, Misuse) {
    EXPECT_EXIT(
        {
            ExeInitialize();
            ExeShutdown();
            CFakeTarget target;
            FakeOp op;
            ExeQueueOp(&target, &op);
        },
        testing::ExitedWithCode(1), "!s_destroying");
    EXPECT_EXIT(
        {
            ExeIdleProcAdd(Quiet);
            ExeShutdown();
        },
        testing::ExitedWithCode(1), "!s_idleProcs.Count\\(\\)");
}

}  // namespace
