#include "base/os/win32/exe/w9x/w9xthread.h"

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <atomic>

#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/core/exetime.h"
#include "base/os/win32/exe/exeio.h"
#include "base/os/win32/exe/exethread.h"
#include "base/os/win32/exe/exetimer.h"
#include "base/os/win32/exe/w9x/w9xfile.h"
#include "base/os/win32/exe/w9x/w9xsocket.h"
#include "base/os/win32/exe/w9x/w9xthreadtest.h"
#include "base/rtl/lasting.h"
#include "base/rtl/list.h"

static const unsigned NUM_WORKERS = 2;
static const unsigned DRAIN_POLL_MS = 10;

// A waiter first spins a moment on its state, then blocks on its event; the
// event is set only for a waiter that blocks.
enum EWaiterState { WAITER_SPINNING, WAITER_BLOCKING, WAITER_WOKEN };

struct Waiter {
    HANDLE event = nullptr;
    std::atomic<int> state{WAITER_SPINNING};
    TLink link;
};

struct OpRecord {
    CExeOpTarget* target;
    void* arg;
    unsigned key;
    TList<Waiter> waiters{&Waiter::link};
    TLink link;
};

static HANDLE s_destroyEvent;   // manual reset
static HANDLE s_signalEvent;    // auto reset
static HANDLE s_shutdownEvent;  // manual reset
static HANDLE s_workers[NUM_WORKERS];
static std::atomic<bool> s_destroying;
static std::atomic<unsigned> s_pendingCount;  // read without the worker lock
static std::atomic<int> s_idleToken{-1};  // the worker that raises it to 0 runs the idle procedures
// One spare auto-reset event for waiters: an event per wait costs two system
// calls. Only events that are not set go back.
static std::atomic<HANDLE> s_spareWaitEvent;

// Built on first use: operations may be queued while other globals are made.
struct WorkerQueue {
    CritSect lock;
    TList<OpRecord> pending;
    TList<OpRecord> running;
    unsigned lastKey = 0;
    // Workers that found nothing to do and wait for the signal event, and
    // whether it was set for them and no worker has taken that yet: a queued
    // operation sets it only when it would wake someone, as setting an event
    // is a system call (under Wine a round trip to the server).
    unsigned sleeping = 0;
    bool signalled = false;
    WorkerQueue() : pending(&OpRecord::link), running(&OpRecord::link) { CritSectInit(&lock, CRITSECT_RANK_W9X_WORKERS); }
};

static WorkerQueue& Queue() {
    return Lasting<WorkerQueue>();
}

// Under the worker lock: whether the caller is to set the signal event, as a
// worker sleeps and none has been signalled yet.
static bool TakeWake() {
    WorkerQueue& q = Queue();
    if (!q.sleeping || q.signalled)
        return false;
    q.signalled = true;
    return true;
}

static HANDLE CreateOrReset(HANDLE event, BOOL manualReset, const char name[]) {
    if (event) {
        if (manualReset)
            ResetEvent(event);
        return event;
    }
    event = CreateEventW(nullptr, manualReset, FALSE, nullptr);
    ASSERT_TEXT(event, name);
    return event;
}

static void CloseEvent(HANDLE* event) {
    if (*event) {
        CloseHandle(*event);
        *event = nullptr;
    }
}

// How long a thread spins before it blocks: new work or the end of an
// operation under way often comes sooner than a thread can block and be
// woken again (under Wine two round trips to the server).
static const unsigned SPIN_MICROSECONDS = 100;

// True once done() holds, false when the time is up first.
template <class F>
static bool SpinUntil(F done, unsigned microseconds) {
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    uint64_t limit = (uint64_t)microseconds * (uint64_t)frequency.QuadPart / 1000000;
    for (;;) {
        for (unsigned i = 0; i < 64; ++i) {
            if (done())
                return true;
            YieldProcessor();
        }
        QueryPerformanceCounter(&now);
        if ((uint64_t)(now.QuadPart - start.QuadPart) >= limit)
            return false;
    }
}

// Carries out a pending operation on this thread; entered with the worker
// lock, returns without it.
static void RunOp(OpRecord* op, FIoFileNotify notify) {
    WorkerQueue& q = Queue();
    op->link.Unlink();
    --s_pendingCount;
    q.running.Link(op);
    op->target->OpExecute(op->arg, &q.lock, op->key, notify);  // leaves the worker lock
    CritSectEnter(&q.lock);
    // Off the running list before its data goes: threads that look for the
    // operations that precede theirs read the data of running ones.
    op->link.Unlink();
    op->target->OpComplete(op->arg);
    // Released before the waiters wake: a waiter may count on the object's end
    // (a file's handle closes with its last operation).
    op->target->OpRelease();
    while (Waiter* waiter = op->waiters.Head()) {
        waiter->link.Unlink();
        // A spinning waiter may return, and its record end, at the exchange;
        // a blocking one has set its event first.
        if (waiter->state.exchange(WAITER_WOKEN) == WAITER_BLOCKING)
            SetEvent(waiter->event);
    }
    CritSectLeave(&q.lock);
    op->~OpRecord();
    FREE(op);
}

// Carries out the first pending operation; when there is none, returns false
// and, with sleep, counts the worker among the sleeping ones (it is about to
// wait).
static bool RunOneOp(bool sleep) {
    WorkerQueue& q = Queue();
    CritSectEnter(&q.lock);
    OpRecord* op = q.pending.Head();
    if (!op) {
        if (sleep)
            ++q.sleeping;
        CritSectLeave(&q.lock);
        return false;
    }
    // More were queued than wake-ups went out (one signal wakes one worker):
    // the backlog is shared with a sleeping worker.
    if (q.pending.Next(op) && TakeWake())
        SetEvent(s_signalEvent);
    RunOp(op, nullptr);
    return true;
}

static void Awake(bool signalled) {
    WorkerQueue& q = Queue();
    CCritSectLock lock(&q.lock);
    --q.sleeping;
    if (signalled)
        q.signalled = false;
}

static unsigned WorkerProc(ExeThread* thread) {
    unsigned worker = (unsigned)(uintptr_t)thread->param;
    ExePerfClock clock;
    ExePerfClockStart(&clock);
    bool holdsToken = false;
    for (;;) {
        DWORD waitMs = INFINITE;
        if (!holdsToken) {
            if (s_idleToken.fetch_add(1) + 1 == 0)
                holdsToken = true;
            else
                s_idleToken.fetch_sub(1);
        }
        bool pollOnly = false;
        if (holdsToken) {
            waitMs = ExeIdleProcsRun(ExePerfClockGetMs(&clock), worker + 1);
            if (!waitMs)
                pollOnly = true;  // keeps the token; runs them again next pass
            else {
                holdsToken = false;
                s_idleToken.fetch_sub(1);
            }
        }
        bool asleep = false;
        if (!pollOnly && !RunOneOp(false)) {
            // More work often follows at once: waiting a moment for it spares
            // its queuer waking this worker.
            bool more = SpinUntil([] { return s_pendingCount.load(std::memory_order_relaxed) || s_destroying; },
                                  std::min<unsigned>(SPIN_MICROSECONDS, waitMs * 1000ull));
            asleep = !more && !RunOneOp(true);
        }
        bool destroyed;
        if (asleep) {
            HANDLE events[2] = {s_destroyEvent, s_signalEvent};
            DWORD wait = WaitForMultipleObjects(2, events, FALSE, waitMs);
            Awake(wait == WAIT_OBJECT_0 + 1);
            destroyed = wait == WAIT_OBJECT_0;
        } else
            destroyed = s_destroying;  // set before the destroy event; no system call
        if (destroyed) {
            if (holdsToken)
                s_idleToken.fetch_sub(1);
            return 0;
        }
    }
}

static void W9xInitialize() {
    s_destroying = false;
    s_destroyEvent = CreateOrReset(s_destroyEvent, TRUE, "s_destroyEvent");
    s_signalEvent = CreateOrReset(s_signalEvent, FALSE, "s_signalEvent");
    s_shutdownEvent = CreateOrReset(s_shutdownEvent, TRUE, "s_shutdownEvent");
    for (unsigned w = 0; w < NUM_WORKERS; ++w) {
        if (!s_workers[w])
            s_workers[w] = ExeThreadCreate(WorkerProc, (void*)(uintptr_t)w, L"W9xWorker");
    }
}

static void W9xRun() {
    if (!s_shutdownEvent)
        return;
    SetEvent(s_signalEvent);
    WaitForSingleObject(s_shutdownEvent, INFINITE);
}

static void W9xQuit() {
    if (s_shutdownEvent)
        SetEvent(s_shutdownEvent);
}

static void W9xShutdown(unsigned waitMs) {
    WorkerQueue& q = Queue();
    for (;;) {
        CritSectEnter(&q.lock);
        if (!q.pending.Head() && !q.running.Head())
            break;
        // An operation queued lazily may be waiting for a worker that sleeps.
        bool wake = q.pending.Head() && TakeWake();
        CritSectLeave(&q.lock);
        if (wake)
            SetEvent(s_signalEvent);
        Sleep(DRAIN_POLL_MS);
    }
    s_destroying = true;
    CritSectLeave(&q.lock);
    if (s_destroyEvent)
        SetEvent(s_destroyEvent);
    for (unsigned w = NUM_WORKERS; w--;) {
        if (s_workers[w]) {
            WaitForSingleObject(s_workers[w], waitMs);
            CloseHandle(s_workers[w]);
            s_workers[w] = nullptr;
        }
    }
    W9xSocketStop();
    CloseEvent(&s_destroyEvent);
    CloseEvent(&s_shutdownEvent);
    CloseEvent(&s_signalEvent);
    if (HANDLE spare = s_spareWaitEvent.exchange(nullptr))
        CloseHandle(spare);
}

static void W9xWake() {
    SetEvent(s_signalEvent);
}

static void W9xSleep(unsigned ms) {
    Sleep(ms);
}

unsigned ExeQueueOp(CExeOpTarget* target, void* arg, bool lazy) {
    ASSERT(target);
    ASSERT(!s_destroying);
    OpRecord* op = new (ALLOC(sizeof(OpRecord))) OpRecord;
    op->target = target;
    op->arg = arg;
    target->OpAddRef();
    WorkerQueue& q = Queue();
    unsigned key;
    bool wake;
    {
        CCritSectLock lock(&q.lock);
        if (!++q.lastKey)
            q.lastKey = 1;
        key = op->key = q.lastKey;
        bool alone = !q.pending.Head();
        q.pending.Link(op);
        ++s_pendingCount;
        // A worker that is awake looks at the pending list before it sleeps.
        wake = !(lazy && alone) && TakeWake();
    }
    if (wake)
        SetEvent(s_signalEvent);
    return key;
}

unsigned W9xTestSleepingWorkers() {
    CCritSectLock lock(&Queue().lock);
    return Queue().signalled ? 0 : Queue().sleeping;
}

void W9xTestSetLastKey(unsigned key) {
    CCritSectLock lock(&Queue().lock);
    Queue().lastKey = key;
}

// Under the worker lock; *pending tells whether no worker has taken it yet.
static OpRecord* FindOp(unsigned key, bool* pending) {
    WorkerQueue& q = Queue();
    for (TList<OpRecord>* list : {&q.pending, &q.running}) {
        for (OpRecord* op = list->Head(); op; op = list->Next(op)) {
            if (op->key == key) {
                *pending = list == &q.pending;
                return op;
            }
        }
    }
    return nullptr;
}

// A pending operation that nothing queued before it on its object precedes
// (pending or running): the one the object's workers would run next. With
// mayPass, also one that only earlier operations it may pass precede (reads
// into separate memory: their order shows nowhere). Under the worker lock.
static bool IsNextOfItsObject(OpRecord* op, bool mayPass = false) {
    WorkerQueue& q = Queue();
    CExeOpTarget* target = op->target;
    auto precedes = [&](OpRecord* other) {
        return other->target == target && !(mayPass && target->OpMayPass(op->arg, other->arg));
    };
    for (OpRecord* other = q.running.Head(); other; other = q.running.Next(other)) {
        if (precedes(other))
            return false;
    }
    for (OpRecord* other = q.pending.Head(); other != op; other = q.pending.Next(other)) {
        if (precedes(other))
            return false;
    }
    return true;
}

static HANDLE TakeWaitEvent() {
    if (HANDLE event = s_spareWaitEvent.exchange(nullptr))
        return event;
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!event)
        ExeFatalError("CreateEvent %#x", (unsigned)GetLastError());
    return event;
}

static void GiveWaitEvent(HANDLE event) {
    HANDLE none = nullptr;
    if (!s_spareWaitEvent.compare_exchange_strong(none, event))
        CloseHandle(event);
}

static bool W9xWaitOp(IoFile*, unsigned key, unsigned waitMs) {
    WorkerQueue& q = Queue();
    CritSectEnter(&q.lock);
    bool pending;
    OpRecord* op = FindOp(key, &pending);
    // A caller that waits without limit for an operation no worker has taken
    // yet carries it out itself, in the same order on its object: the hand-off
    // to a worker and back costs more than a cached read. Not one that
    // notifies: notifications run on a worker, never inside a waiter's locks.
    if (op && waitMs == INFINITE && pending && !op->target->OpNotifies(op->arg) && IsNextOfItsObject(op)) {
        RunOp(op, nullptr);
        return true;
    }
    // Otherwise a worker carries it out, one queued lazily too.
    bool wake = op && pending && TakeWake();
    if (!op || !waitMs) {
        CritSectLeave(&q.lock);
        if (wake)
            SetEvent(s_signalEvent);
        return !op;
    }
    Waiter waiter;
    op->waiters.Link(&waiter);
    CritSectLeave(&q.lock);
    if (wake)
        SetEvent(s_signalEvent);
    // Only an operation a worker carries out now is worth spinning for.
    if (!pending && SpinUntil([&] { return waiter.state.load(std::memory_order_acquire) == WAITER_WOKEN; },
                              std::min<unsigned>(SPIN_MICROSECONDS, waitMs * 1000ull)))
        return true;
    waiter.event = TakeWaitEvent();
    if (waiter.state.exchange(WAITER_BLOCKING) == WAITER_WOKEN) {
        GiveWaitEvent(waiter.event);
        return true;
    }
    bool done = WaitForSingleObject(waiter.event, waitMs) == WAIT_OBJECT_0;
    if (!done) {
        CCritSectLock lock(&q.lock);
        if (waiter.link.IsLinked())
            waiter.link.Unlink();
        else
            WaitForSingleObject(waiter.event, 0);  // set just after the time-out: clear it
    }
    GiveWaitEvent(waiter.event);
    return done;
}

static bool W9xRunOp(IoFile*, unsigned key, FIoFileNotify notify) {
    ASSERT(notify);
    WorkerQueue& q = Queue();
    CritSectEnter(&q.lock);
    bool pending;
    OpRecord* op = FindOp(key, &pending);
    if (!op || !pending || !IsNextOfItsObject(op, true)) {
        CritSectLeave(&q.lock);
        return false;
    }
    RunOp(op, notify);
    return true;
}

static void W9xStartOp(IoFile*, unsigned key) {
    WorkerQueue& q = Queue();
    bool wake;
    {
        CCritSectLock lock(&q.lock);
        bool pending;
        wake = FindOp(key, &pending) && pending && TakeWake();
    }
    if (wake)
        SetEvent(s_signalEvent);
}

static void W9xTerminate() {
    WSACleanup();
}

void ExeApiInit(ExeApi* api) {
    api->quit = W9xQuit;
    api->run = W9xRun;
    api->initialize = W9xInitialize;
    api->shutdown = W9xShutdown;
    api->sleep = W9xSleep;
    api->wake = W9xWake;
    W9xFileInit(api);
    api->fileWaitOp = W9xWaitOp;
    api->fileRunOp = W9xRunOp;
    api->fileStartOp = W9xStartOp;
    W9xSocketInit(api);
    api->terminate = W9xTerminate;
}

void W9xInstall() {
    static bool s_installed;
    if (s_installed)
        return;
    s_installed = true;
    ExeInstallBegin();
    WSADATA data;
    if (int error = WSAStartup(MAKEWORD(1, 1), &data))
        ExeFatalError("WSAStartup %#x", (unsigned)error);
    if (data.wVersion != MAKEWORD(1, 1))
        ExeFatalError("WSA version %#x", (unsigned)data.wVersion);
    ASSERT(!s_api.initialize);
    ExeApiInit(&s_api);
    ExeInstallEnd();
}

CritSect* W9xWorkerLock() {
    return &Queue().lock;
}
