// What the worker and file tests share: installation and a stand-in for an
// object whose operations the workers carry out.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>

#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/exeio.h"
#include "base/os/win32/exe/w9x/w9xthread.h"

const DWORD GENEROUS_MS = 10000;

class W9xTest : public testing::Test {
protected:
    static void SetUpTestSuite() { W9xInstall(); }
};

// Each operation's argument is a FakeOp; it records where and when it ran, and
// can be held until released.
struct FakeOp {
    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, TRUE, nullptr);  // set: does not block
    std::atomic<DWORD> threadId{0};
    std::atomic<int> sequence{-1};
    std::atomic<bool> completed{false};
    bool notifies = false;
    ~FakeOp() {
        CloseHandle(started);
        CloseHandle(release);
    }
    void Hold() { ResetEvent(release); }
};

class CFakeTarget : public CExeOpTarget {
public:
    void OpAddRef() override { ++m_refs; }
    void OpRelease() override { --m_refs; }
    void OpExecute(void* arg, CritSect* workerLock, unsigned, FIoFileNotify notify) override {
        CritSectLeave(workerLock);
        auto* op = (FakeOp*)arg;
        if (notify && op->notifies)
            notify(nullptr, 0, nullptr, nullptr);
        op->threadId = GetCurrentThreadId();
        op->sequence = m_sequence++;
        SetEvent(op->started);
        WaitForSingleObject(op->release, GENEROUS_MS);
    }
    void OpComplete(void* arg) override { ((FakeOp*)arg)->completed = true; }
    bool OpNotifies(const void* arg) const override { return ((const FakeOp*)arg)->notifies; }
    bool OpMayPass(const void*, const void*) const override { return false; }

    std::atomic<int> m_refs{0};
    std::atomic<int> m_sequence{0};
};

// Both workers held on operations of their own object until released, so
// that whatever is queued meanwhile stays pending.
class CHeldWorkers {
public:
    CHeldWorkers() {
        for (unsigned w = 0; w < 2; ++w) {
            m_holds[w].Hold();
            m_keys[w] = ExeQueueOp(&m_target, &m_holds[w]);
        }
        for (FakeOp& hold : m_holds)
            EXPECT_EQ(WaitForSingleObject(hold.started, GENEROUS_MS), WAIT_OBJECT_0);
    }
    ~CHeldWorkers() { EXPECT_TRUE(Release()); }
    // True once both have ended.
    bool Release() {
        for (FakeOp& hold : m_holds)
            SetEvent(hold.release);
        bool ended = true;
        for (unsigned key : m_keys)
            ended = IoFileWaitOp(nullptr, key, GENEROUS_MS) && ended;
        return ended && m_target.m_refs == 0;
    }

private:
    CFakeTarget m_target;
    FakeOp m_holds[2];
    unsigned m_keys[2] = {};
};
