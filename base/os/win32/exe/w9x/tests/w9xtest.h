// What the worker and file tests share: installation and a stand-in for an
// object whose operations the workers carry out.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>

#include "base/os/win32/exe/exeapi.h"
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
    void OpExecute(void* arg, CritSect* workerLock, unsigned) override {
        CritSectLeave(workerLock);
        auto* op = (FakeOp*)arg;
        op->threadId = GetCurrentThreadId();
        op->sequence = m_sequence++;
        SetEvent(op->started);
        WaitForSingleObject(op->release, GENEROUS_MS);
    }
    void OpComplete(void* arg) override { ((FakeOp*)arg)->completed = true; }
    bool OpNotifies(const void* arg) const override { return ((const FakeOp*)arg)->notifies; }

    std::atomic<int> m_refs{0};
    std::atomic<int> m_sequence{0};
};
