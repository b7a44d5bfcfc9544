#include "base/os/win32/exe/exethread.h"

#include <process.h>
#include <windows.h>

#include <atomic>

#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/exe/errdump/errdump.h"
#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/exethreadtest.h"
#include "base/rtl/array.h"
#include "base/rtl/lasting.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"

static const unsigned WATCHDOG_PERIOD_MS = 5000;
static const unsigned DEADLOCK_LIMIT_MS = 10000;
static const unsigned DEADLOCK_POLL_MS = 10;

// Built on first use: listed threads may start while other globals are made.
struct ThreadList {
    CritSect lock;
    TList<ExeThread> list;
    ThreadList() : list(&ExeThread::link) { CritSectInit(&lock, CRITSECT_RANK_EXE_THREADS); }
};

static ThreadList& Threads() {
    return Lasting<ThreadList>();
}

static void WriteDump(const ExeThreadDumpEntry entries[], unsigned count, const char[]) {
    TArray<ErrDumpThread> threads;
    for (unsigned i = 0; i < count; ++i)
        threads.Add({(HANDLE)entries[i].handle, entries[i].name});
    ErrWriteDump(threads.Ptr(), threads.Count());
}

static std::atomic<FExeThreadDump> s_dumpProc{WriteDump};

static std::atomic<unsigned> s_watchdogFlags;
static std::atomic<bool> s_watchdogStarted;
static std::atomic<bool> s_watchdogStop;
static HANDLE s_watchdogEvent;
static HANDLE s_watchdogThread;
static unsigned s_watchdogPeriodMs = WATCHDOG_PERIOD_MS;
static unsigned s_deadlockLimitMs = DEADLOCK_LIMIT_MS;

static bool KeyChordDown() {
    static const int KEYS[] = {'D', 'L', VK_MENU, VK_SHIFT, VK_CONTROL};
    for (int key : KEYS) {
        if (!(GetAsyncKeyState(key) & 0x8000))
            return false;
    }
    return true;
}

static bool (*s_keysDown)() = KeyChordDown;

void ExeThreadSetDumpProc(FExeThreadDump proc) {
    s_dumpProc = proc ? proc : WriteDump;
}

// With the thread-list lock held.
static void DumpThreads(const char reason[]) {
    ASSERT(CritSectHeld(&Threads().lock));
    FExeThreadDump proc = s_dumpProc;
    TArray<ExeThreadDumpEntry> entries;
    TList<ExeThread>& list = Threads().list;
    for (ExeThread* thread = list.Head(); thread; thread = list.Next(thread))
        entries.Add({thread->handle, thread->name});
    proc(entries.Ptr(), entries.Count(), reason);
}

static unsigned __stdcall ThreadStart(void* param) {
    ExeThread* thread = (ExeThread*)param;
    ExeIoPerfCounterAdd(IOPERF_THREADS_STARTED, 1);
    ExeIoPerfCounterAdd(IOPERF_THREADS_RUNNING, 1);
    unsigned result = thread->proc(thread);
    {
        CCritSectLock lock(&Threads().lock);
        thread->link.Unlink();
    }
    FREE(thread);
    ExeIoPerfCounterAdd(IOPERF_THREADS_RUNNING, -1);
    _endthreadex(result);
    return result;
}

void* ExeThreadCreate(FExeThreadProc proc, void* param, const wchar_t name[]) {
    ASSERT(proc);
    ASSERT(name);
    ExeThread* thread = new (ALLOCZERO(sizeof(ExeThread))) ExeThread;
    thread->proc = proc;
    thread->param = param;
    StrCopy(thread->name, name, EXE_THREAD_NAME_CHARS);

    unsigned id;
    HANDLE handle = (HANDLE)_beginthreadex(nullptr, 0, ThreadStart, thread, CREATE_SUSPENDED, &id);
    if (!handle)
        LogPrintf(LOG_ERROR, "%s (%u)", __FILE__, (unsigned)GetLastError());
    ASSERT_TEXT(handle, "_beginthreadex");
    thread->handle = handle;
    {
        CCritSectLock lock(&Threads().lock);
        Threads().list.Link(thread);
    }
    ResumeThread(handle);
    return handle;
}

void ExeThreadWait(void* handle) {
    ASSERT(handle);
    WaitForSingleObject((HANDLE)handle, INFINITE);
    CloseHandle((HANDLE)handle);
}

static unsigned __stdcall WatchdogProc(void*) {
    for (;;) {
        WaitForSingleObject(s_watchdogEvent, s_watchdogPeriodMs);
        if (s_watchdogStop)
            return 0;
        CCritSectLock lock(&Threads().lock);
        if ((s_watchdogFlags & EXE_WATCHDOG_KEY_CHORD) && s_keysDown())
            DumpThreads("Watchdog");
    }
}

void ExeWatchdogStart(unsigned setFlags, unsigned clearFlags) {
    unsigned flags = s_watchdogFlags.load();
    while (!s_watchdogFlags.compare_exchange_weak(flags, (flags | setFlags) & ~clearFlags)) {
    }
    if (!setFlags)
        return;
    if (s_watchdogStarted.exchange(true))
        return;
    s_watchdogEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!s_watchdogEvent)
        ExeFatalError("CreateEvent %#x", (unsigned)GetLastError());
    unsigned id;
    s_watchdogThread = (HANDLE)_beginthreadex(nullptr, 0, WatchdogProc, nullptr, 0, &id);
    if (!s_watchdogThread)
        ExeFatalError("_beginthreadex %#x", (unsigned)GetLastError());
    SetThreadPriority(s_watchdogThread, THREAD_PRIORITY_HIGHEST);
}

bool ExeWatchdogIsRunning() {
    return s_watchdogThread != nullptr;
}

void ExeThreadsShutdown(unsigned waitMs) {
    if (s_watchdogThread) {
        s_watchdogStop = true;
        SetEvent(s_watchdogEvent);
        WaitForSingleObject(s_watchdogThread, waitMs);
        CloseHandle(s_watchdogThread);
        s_watchdogThread = nullptr;
        s_watchdogStop = false;
        s_watchdogStarted = false;
    }
    if (s_watchdogEvent) {
        CloseHandle(s_watchdogEvent);
        s_watchdogEvent = nullptr;
    }

    for (unsigned waited = 0; ExeGetIoPerfCounter(IOPERF_THREADS_RUNNING) && waited < s_deadlockLimitMs;
         waited += DEADLOCK_POLL_MS)
        Sleep(DEADLOCK_POLL_MS);

    CCritSectLock lock(&Threads().lock);
    if (Threads().list.Head()) {
        LogPrintf(LOG_ERROR, "Deadlock on shutdown");
        DumpThreads("Deadlock on shutdown");
    }
}

void ExeWatchdogTestSetPeriodMs(unsigned ms) {
    s_watchdogPeriodMs = ms ? ms : WATCHDOG_PERIOD_MS;
}

void ExeWatchdogTestSetKeyProc(bool (*keysDown)()) {
    s_keysDown = keysDown ? keysDown : KeyChordDown;
}

void ExeThreadsTestSetDeadlockMs(unsigned ms) {
    s_deadlockLimitMs = ms ? ms : DEADLOCK_LIMIT_MS;
}
