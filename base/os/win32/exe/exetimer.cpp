/*
 * Runs timer callbacks one at a time on a single thread and keeps the list of idle procedures.
 * Armed timers sit in a heap ordered by due time; the thread sleeps until the first is due or
 * until ExeTimerSet signals that an earlier one came in. It drops the lock for the callback, then
 * arms the timer again from the result. Destroying a timer only queues its record, to be freed by
 * the thread or when the thread is stopped. Idle procedures have their own lock and run from a
 * copy of the list.
 */
#include "base/os/win32/exe/exetimer.h"

#include <windows.h>

#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/core/exetime.h"
#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/exethread.h"
#include "base/rtl/array.h"
#include "base/rtl/lasting.h"
#include "base/rtl/log.h"
#include "base/rtl/priq.h"
#include "base/rtl/prop.h"

struct ExeTimer {
    TPriqLink<ExeTimer, PriqTimeSeq> priority;
    FExeTimerProc proc;
    void* user;
    PropContext* context;
    TLink deleteLink;
    bool warned;
};

// Built on first use: timers may be made while other globals are.
struct TimerState {
    CritSect lock;
    TPriq<ExeTimer, PriqTimeSeq> heap;
    TList<ExeTimer> deleteList;
    unsigned seq = 0;  // equal due times run in order of arming
    HANDLE thread = nullptr;
    HANDLE event = nullptr;
    bool running = false;
    unsigned threadId = 0;
    // Set and cleared under the lock around a callback; ExeTimerDestroy polls it to learn when the
    // callback has ended.
    FExeTimerProc runningProc = nullptr;

    TimerState() : heap(&ExeTimer::priority), deleteList(&ExeTimer::deleteLink) { CritSectInit(&lock, CRITSECT_RANK_EXE_TIMERS); }
};

static TimerState& Timers() {
    return Lasting<TimerState>();
}

struct IdleState {
    CritSect lock;
    TArray<FExeIdleProc> procs;
    IdleState() { CritSectInit(&lock, CRITSECT_RANK_EXE_IDLE); }
};

static IdleState& Idle() {
    return Lasting<IdleState>();
}

// Under the timer lock. A negative delay other than -1 is a caller's bug: warn once.
static int CheckDelay(ExeTimer* timer, int delayMs) {
    // The callers deal with -1 first, so a negative value here is something like -5, which becomes
    // 120000.
    if (delayMs >= 0)
        return delayMs;
    if (!timer->warned) {
        timer->warned = true;
        LogPrintf(LOG_ERROR, "ExeTimer: negative sleep from %p", (void*)timer->proc);
    }
    return EXE_TIMER_NEGATIVE_DELAY_MS;
}

// Under the timer lock.
static void Arm(ExeTimer* timer, unsigned due) {
    TimerState& s = Timers();
    PriqTimeSeq key{due, ++s.seq};
    timer->priority.SetPriority(key);
    if (!timer->priority.IsLinked())
        s.heap.Insert(timer);
}

static unsigned TimerThreadProc(ExeThread*) {
    TimerState& s = Timers();
    CritSectEnter(&s.lock);
    s.threadId = GetCurrentThreadId();
    while (s.running) {
        unsigned now = ExeTimeGetMs();
        // Emptying this list before looking at the heap is what keeps a destroyed timer that is
        // already due from running.
        while (ExeTimer* dead = s.deleteList.Head()) {
            dead->deleteLink.Unlink();
            dead->~ExeTimer();
            FREE(dead);
        }
        DWORD waitMs = INFINITE;
        if (ExeTimer* timer = s.heap.Top()) {
            // The signed difference survives the clock's wrap: due at 5 with now at 0xFFFFFFFB
            // gives 10 ms ahead, not a time long past.
            int ahead = (int)(timer->priority.Priority().priority - now);
            if (ahead > 0)
                waitMs = (DWORD)ahead;
            else {
                // Out of the heap during the callback, so a timer found linked afterwards was
                // armed again in the meantime.
                timer->priority.Unlink();
                s.runningProc = timer->proc;
                CritSectLeave(&s.lock);
                PropContextSet(timer->context);
                int delay = timer->proc(timer->user);
                PropContextSet(nullptr);
                CritSectEnter(&s.lock);
                s.runningProc = nullptr;
                // The new delay counts from the callback's end: one that runs 30 ms and returns
                // 100 starts again about 130 ms after its last start.
                now = ExeTimeGetMs();
                if (delay != EXE_TIMER_UNARMED) {
                    unsigned due = now + (unsigned)CheckDelay(timer, delay);
                    // A callback that armed its own timer keeps the earlier time.
                    if (!timer->priority.IsLinked() || (int)(due - timer->priority.Priority().priority) < 0)
                        Arm(timer, due);
                }
                continue;
            }
        }
        CritSectLeave(&s.lock);
        WaitForSingleObject(s.event, waitMs);
        CritSectEnter(&s.lock);
    }
    CritSectLeave(&s.lock);
    return 0;
}

// Under the timer lock.
static void StartTimerThread() {
    TimerState& s = Timers();
    if (s.thread)
        return;
    if (!s.event) {
        // Auto-reset: a signal sent between releasing the lock and starting to wait is kept, so
        // the thread does not sleep through it.
        s.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!s.event)
            ExeFatalError("CreateEvent %#x", (unsigned)GetLastError());
    }
    s.running = true;
    s.thread = ExeThreadCreate(TimerThreadProc, nullptr, L"ExeTimer");
}

void ExeTimerCreate(ExeTimer** timer, FExeTimerProc proc, int delayMs, void* user, PropContext* context) {
    ASSERT(timer);
    ASSERT(proc);
    ExeTimer* t = new (ALLOC(sizeof(ExeTimer))) ExeTimer;
    t->proc = proc;
    t->user = user;
    t->context = context;
    t->warned = false;
    {
        CCritSectLock lock(&Timers().lock);
        StartTimerThread();
        *timer = t;
    }
    if (delayMs != EXE_TIMER_UNARMED)
        ExeTimerSet(t, delayMs, 0);
}

void ExeTimerSet(ExeTimer* timer, int delayMs, unsigned flags) {
    ASSERT(timer);
    TimerState& s = Timers();
    bool earliest;
    {
        CCritSectLock lock(&s.lock);
        if (delayMs == EXE_TIMER_UNARMED) {
            if (!(flags & EXE_TIMER_SET_EARLIER))
                timer->priority.Unlink();
            return;
        }
        unsigned due = ExeTimeGetMs() + (unsigned)CheckDelay(timer, delayMs);
        if (!timer->priority.IsLinked() || !(flags & EXE_TIMER_SET_EARLIER) ||
            (int)(due - timer->priority.Priority().priority) <= 0)
            Arm(timer, due);
        // The thread needs a wake-up only when this timer is now first; otherwise its present
        // sleep ends early enough.
        earliest = s.heap.Top() == timer;
    }
    if (earliest)
        SetEvent(s.event);
}

void ExeTimerDestroy(ExeTimer* timer, unsigned flags) {
    ASSERT(timer);
    ASSERT(!timer->deleteLink.IsLinked());
    TimerState& s = Timers();
    {
        CCritSectLock lock(&s.lock);
        s.deleteList.Link(timer);
    }
    if (!(flags & EXE_TIMER_DESTROY_WAIT))
        return;
    ExeAssertCanWait();
    FExeTimerProc proc = timer->proc;  // the record may be gone once we wait
    // On the timer thread the running callback could never end: a certain deadlock.
    ASSERT_TEXT(GetCurrentThreadId() != s.threadId || s.runningProc != proc, "AssertCanWait");
    // The timer is on the delete list by now and cannot start again, so one look at a different
    // value is enough. The comparison is by callback, so a run of another timer with the same
    // callback also holds the caller here.
    for (;;) {
        {
            CCritSectLock lock(&s.lock);
            if (s.runningProc != proc)
                return;
        }
        Sleep(1);
    }
}

// Stops the timer thread and frees the destroyed timers.
static void StopTimerThread(unsigned waitMs) {
    TimerState& s = Timers();
    HANDLE thread;
    {
        CCritSectLock lock(&s.lock);
        s.running = false;
        thread = s.thread;
    }
    if (thread) {
        SetEvent(s.event);
        WaitForSingleObject(thread, waitMs);
        CloseHandle(thread);
        s.thread = nullptr;
        s.threadId = 0;
    }
    if (s.event) {
        CloseHandle(s.event);
        s.event = nullptr;
    }
    CCritSectLock lock(&s.lock);
    while (ExeTimer* dead = s.deleteList.Head()) {
        dead->deleteLink.Unlink();
        dead->~ExeTimer();
        FREE(dead);
    }
}

void ExeTimerShutdown(unsigned waitMs) {
    StopTimerThread(waitMs);
    {
        CCritSectLock lock(&Timers().lock);
        ASSERT_TEXT(!Timers().heap.Top(), "!s_timerProcs.Root()");
    }
    CCritSectLock lock(&Idle().lock);
    ASSERT_TEXT(!Idle().procs.Count(), "!s_idleProcs.Count()");
}

void ExeTimerShutdownAtExit(unsigned waitMs) {
    StopTimerThread(waitMs);
    {
        CCritSectLock lock(&Timers().lock);
        // Only the arming is undone; the records stay allocated, since only ExeTimerDestroy queues
        // them for freeing.
        while (ExeTimer* armed = Timers().heap.Top())
            armed->priority.Unlink();
    }
    CCritSectLock lock(&Idle().lock);
    Idle().procs.SetCount(0);
}

void ExeIdleProcAdd(FExeIdleProc proc) {
    ASSERT(proc);
    ExeInitialize();
    {
        CCritSectLock lock(&Idle().lock);
        Idle().procs.Add(proc);
    }
    // Workers that sleep without limit would not see it until other work came.
    s_api.wake();
}

// Fills the gap with the last entry, so the order changes: removing A from A, B, C leaves C, B. A
// procedure added twice loses one entry per call, and an unknown one is ignored.
void ExeIdleProcRemove(FExeIdleProc proc) {
    IdleState& s = Idle();
    CCritSectLock lock(&s.lock);
    for (unsigned i = 0; i < s.procs.Count(); ++i) {
        if (s.procs[i] == proc) {
            s.procs[i] = *s.procs.Top();
            s.procs.SetCount(s.procs.Count() - 1);
            return;
        }
    }
}

unsigned ExeIdleProcsRun(unsigned nowMs, unsigned worker) {
    PropContextSet(nullptr);
    TArray<FExeIdleProc> procs;
    {
        CCritSectLock lock(&Idle().lock);
        // A copy lets procedures add or remove entries while they run; the change counts from the
        // next pass.
        procs = Idle().procs;
    }
    // Idle procedures may block, so the check behind ExeAssertCanWait is off while they run and on
    // again afterwards.
    ExeThreadSetFailWait(false);
    // The largest unsigned value, so any real wish is smaller: 50, none and 20 give 20, and an
    // empty list gives none.
    unsigned wish = EXE_IDLE_NO_WISH;
    for (FExeIdleProc proc : procs) {
        unsigned ms = proc(nowMs, worker);
        if (ms < wish)
            wish = ms;
    }
    ExeThreadSetFailWait(true);
    PropContextSet(nullptr);
    return wish;
}
