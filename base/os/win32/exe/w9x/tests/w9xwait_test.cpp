#include <thread>

#include "base/os/win32/exe/exeio.h"
#include "base/os/win32/exe/w9x/tests/w9xtest.h"
#include "base/os/win32/exe/w9x/w9xthreadtest.h"

namespace {

const unsigned WAIT_FOREVER = INFINITE;

// Both workers held on operations of their own object until released.
class W9xWait : public W9xTest {
protected:
    void SetUp() override {
        ExeInitialize();
        m_blocker1.Hold();
        m_blocker2.Hold();
        m_kb1 = ExeQueueOp(&m_busy, &m_blocker1);
        m_kb2 = ExeQueueOp(&m_busy, &m_blocker2);
        ASSERT_EQ(WaitForSingleObject(m_blocker1.started, GENEROUS_MS), WAIT_OBJECT_0);
        ASSERT_EQ(WaitForSingleObject(m_blocker2.started, GENEROUS_MS), WAIT_OBJECT_0);
    }
    void ReleaseWorkers() {
        SetEvent(m_blocker1.release);
        SetEvent(m_blocker2.release);
    }
    void TearDown() override {
        ReleaseWorkers();
        EXPECT_TRUE(IoFileWaitOp(nullptr, m_kb1, GENEROUS_MS));
        EXPECT_TRUE(IoFileWaitOp(nullptr, m_kb2, GENEROUS_MS));
        EXPECT_EQ(m_busy.m_refs, 0);
    }

    CFakeTarget m_busy;
    FakeOp m_blocker1, m_blocker2;
    unsigned m_kb1 = 0, m_kb2 = 0;
};

TEST_F(W9xWait, WaiterWithoutLimitCarriesOutAPendingOperation) {
    CFakeTarget target;
    FakeOp op;
    unsigned key = ExeQueueOp(&target, &op);
    EXPECT_TRUE(IoFileWaitOp(nullptr, key, WAIT_FOREVER));
    EXPECT_TRUE(op.completed);
    EXPECT_EQ(op.threadId, GetCurrentThreadId());
    EXPECT_EQ(target.m_refs, 0);
    EXPECT_TRUE(IoFileWaitOp(nullptr, key, 0));
}

// A notification may take a lock its waiter holds: an operation that notifies
// is never carried out on the waiting thread.
TEST_F(W9xWait, WaiterWithoutLimitLeavesANotifyingOperationToTheWorkers) {
    CFakeTarget target;
    FakeOp op;
    op.notifies = true;
    unsigned key = ExeQueueOp(&target, &op);
    DWORD waiterId = 0;
    std::thread waiter([&] {
        waiterId = GetCurrentThreadId();
        EXPECT_TRUE(IoFileWaitOp(nullptr, key, WAIT_FOREVER));
    });
    // Time for a waiter that wrongly takes it to do so.
    WaitForSingleObject(op.started, 200);
    ReleaseWorkers();
    waiter.join();
    EXPECT_TRUE(op.completed);
    EXPECT_NE(op.threadId, waiterId);
    EXPECT_EQ(target.m_refs, 0);
}

TEST_F(W9xWait, WaiterWithALimitLeavesItToTheWorkers) {
    CFakeTarget target;
    FakeOp op;
    unsigned key = ExeQueueOp(&target, &op);
    EXPECT_FALSE(IoFileWaitOp(nullptr, key, 10));
    EXPECT_FALSE(op.completed);
    ReleaseWorkers();
    EXPECT_TRUE(IoFileWaitOp(nullptr, key, GENEROUS_MS));
    EXPECT_NE(op.threadId, GetCurrentThreadId());
}

// A waiter woken while it spins takes no event with it: the next wait, on
// an operation that does not end, must time out rather than find one set.
TEST_F(W9xWait, WaitsThatEndWhileSpinningLeaveNoEventSet) {
    ReleaseWorkers();
    CFakeTarget target;
    for (unsigned round = 0; round < 20; ++round) {
        FakeOp quick;
        quick.notifies = true;  // never carried out by its waiter
        EXPECT_TRUE(IoFileWaitOp(nullptr, ExeQueueOp(&target, &quick), GENEROUS_MS));
        FakeOp held;
        held.Hold();
        unsigned key = ExeQueueOp(&target, &held);
        ASSERT_EQ(WaitForSingleObject(held.started, GENEROUS_MS), WAIT_OBJECT_0);
        EXPECT_FALSE(IoFileWaitOp(nullptr, key, 1));
        SetEvent(held.release);
        EXPECT_TRUE(IoFileWaitOp(nullptr, key, GENEROUS_MS));
    }
    EXPECT_EQ(target.m_refs, 0);
}

TEST_F(W9xWait, WaiterDoesNotOvertakeAnEarlierOperationOnTheSameObject) {
    CFakeTarget target;
    FakeOp first, second;
    unsigned k1 = ExeQueueOp(&target, &first);
    unsigned k2 = ExeQueueOp(&target, &second);
    std::thread releaser([this] {
        Sleep(30);
        ReleaseWorkers();
    });
    EXPECT_TRUE(IoFileWaitOp(nullptr, k2, WAIT_FOREVER));
    releaser.join();
    EXPECT_TRUE(IoFileWaitOp(nullptr, k1, GENEROUS_MS));
    EXPECT_EQ(first.sequence, 0);
    EXPECT_EQ(second.sequence, 1);
    EXPECT_NE(second.threadId, GetCurrentThreadId());
}

// Operations queued lazily while both workers sleep: a worker wakes only when
// something asks for one, never for the operation alone.
class W9xLazy : public W9xTest {
protected:
    void SetUp() override {
        ExeInitialize();
        ASSERT_TRUE(WorkersAsleep());
    }
    void TearDown() override { EXPECT_EQ(m_target.m_refs, 0); }
    static bool WorkersAsleep() {
        for (DWORD start = GetTickCount(); GetTickCount() - start < GENEROUS_MS; Sleep(1)) {
            if (W9xTestSleepingWorkers() == 2)
                return true;
        }
        return false;
    }
    // Started within the limit, on a worker.
    static void ExpectStartedOnAWorker(FakeOp& op) {
        EXPECT_EQ(WaitForSingleObject(op.started, GENEROUS_MS), WAIT_OBJECT_0);
        EXPECT_NE(op.threadId, GetCurrentThreadId());
    }

    CFakeTarget m_target;
};

TEST_F(W9xLazy, AloneItIsLeftToItsQueuer) {
    FakeOp op;
    unsigned key = ExeQueueOp(&m_target, &op, true);
    EXPECT_EQ(W9xTestSleepingWorkers(), 2u);
    EXPECT_FALSE(op.completed);
    EXPECT_TRUE(IoFileWaitOp(nullptr, key, WAIT_FOREVER));
    EXPECT_EQ(op.threadId, GetCurrentThreadId());
}

TEST_F(W9xLazy, StartingItWakesAWorker) {
    FakeOp op;
    unsigned key = ExeQueueOp(&m_target, &op, true);
    IoFileStartOp(nullptr, key);
    ExpectStartedOnAWorker(op);
    EXPECT_TRUE(IoFileWaitOp(nullptr, key, GENEROUS_MS));
}

TEST_F(W9xLazy, TheNextOperationWakesAWorkerForBoth) {
    FakeOp first, second;
    unsigned k1 = ExeQueueOp(&m_target, &first, true);
    unsigned k2 = ExeQueueOp(&m_target, &second, true);
    ExpectStartedOnAWorker(first);
    ExpectStartedOnAWorker(second);
    EXPECT_TRUE(IoFileWaitOp(nullptr, k1, GENEROUS_MS));
    EXPECT_TRUE(IoFileWaitOp(nullptr, k2, GENEROUS_MS));
}

// Waits that do not carry it out themselves: with a limit, a look without
// waiting, and one for an operation that notifies.
TEST_F(W9xLazy, AWaitThatLeavesItToTheWorkersWakesOne) {
    for (unsigned waitMs : {(unsigned)GENEROUS_MS, 0u, WAIT_FOREVER}) {
        SCOPED_TRACE(waitMs);
        ASSERT_TRUE(WorkersAsleep());
        FakeOp op;
        op.notifies = waitMs == WAIT_FOREVER;
        unsigned key = ExeQueueOp(&m_target, &op, true);
        IoFileWaitOp(nullptr, key, waitMs);
        ExpectStartedOnAWorker(op);
        EXPECT_TRUE(IoFileWaitOp(nullptr, key, GENEROUS_MS));
    }
}

}  // namespace
