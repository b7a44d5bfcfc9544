// What the named threads and the watchdog offer tests.
#pragma once

// The watchdog's wake-up period, the key chord reader, and the limit of
// the exit-time wait for listed threads.
void ExeWatchdogTestSetPeriodMs(unsigned ms);
void ExeWatchdogTestSetKeyProc(bool (*keysDown)());
void ExeThreadsTestSetDeadlockMs(unsigned ms);

// The thread dump in place of the crash reporter's ErrWriteDump (null
// restores it). Called with the thread-list lock held, so the list cannot
// change while the dump suspends and reads the threads.
struct ExeThreadDumpEntry {
    void* handle;
    const wchar_t* name;
};
using FExeThreadDump = void (*)(const ExeThreadDumpEntry entries[], unsigned count, const char reason[]);
void ExeThreadSetDumpProc(FExeThreadDump proc);
