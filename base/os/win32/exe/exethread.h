// Named threads: every long-lived thread starts here, is counted and listed,
// so the watchdog can dump them and the exit can wait for them.
#pragma once

#include <cstdint>

#include "base/rtl/list.h"

struct ExeThread;
using FExeThreadProc = unsigned (*)(ExeThread* thread);

const unsigned EXE_THREAD_NAME_CHARS = 16;

struct ExeThread {
    TLink link;
    FExeThreadProc proc;
    void* handle;
    void* param;
    wchar_t name[EXE_THREAD_NAME_CHARS];
};

// Returns the thread's handle; the caller closes it (usually with ExeThreadWait).
void* ExeThreadCreate(FExeThreadProc proc, void* param, const wchar_t name[]);
// Waits without limit for the thread to end and closes the handle.
void ExeThreadWait(void* handle);

// Watchdog flags.
const unsigned EXE_WATCHDOG_KEY_CHORD = 1;  // D, L, Alt, Shift and Ctrl held: dump all threads
// Sets and clears flags; the first call with flags to set starts the watchdog.
void ExeWatchdogStart(unsigned setFlags, unsigned clearFlags);
// At exit: stops the watchdog and waits for the listed threads; the ones still
// listed after the deadlock limit are logged and dumped.
void ExeThreadsShutdown(unsigned waitMs);

bool ExeWatchdogIsRunning();
