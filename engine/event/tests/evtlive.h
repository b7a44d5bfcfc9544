// Shared by the tests that run contexts on the real workers: ExeRun on a
// thread of its own, waited for with a generous limit.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/w9x/w9xthread.h"
#include "engine/event/evtint.h"
#include "engine/event/evttest.h"

const DWORD LIVE_WAIT_MS = 60000;

inline DWORD WINAPI LiveRunProc(void*) {
    ExeRun();
    return 0;
}

// ExeRun blocks until the last context is gone.
inline HANDLE StartRun() {
    return CreateThread(nullptr, 0, LiveRunProc, nullptr, 0, nullptr);
}

inline bool WaitRun(HANDLE run) {
    bool returned = WaitForSingleObject(run, LIVE_WAIT_MS) == WAIT_OBJECT_0;
    CloseHandle(run);
    return returned;
}

inline bool RunUntilQuit() {
    return WaitRun(StartRun());
}

class EventLive : public testing::Test {
protected:
    void SetUp() override {
        W9xInstall();
        EventTestReset();
    }
    void TearDown() override { EventTestReset(); }
};
