// The scheduler: an idle procedure of the workers that runs each context when
// it is due, paces the interactive one to the frame period, and ends the
// executive's run when the last context is gone.
#include <algorithm>
#include <atomic>

#include "base/os/win32/core/critsect.h"
#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/exetimer.h"
#include "base/os/win32/ostime.h"
#include "base/rtl/array.h"
#include "base/rtl/prop.h"
#include "base/rtl/time.h"
#include "engine/event/evtint.h"
#include "engine/event/evttest.h"

// The last 250 us of a frame period are spun rather than slept.
static const int64_t PACE_SPIN_US = 250;
// A worker looks at the queued contexts at least this often.
static const unsigned SCHED_MAX_SLEEP_MS = 16;

namespace {

struct SchedState {
    CritSect lock;  // guards everything here and each context's scheduler link
    unsigned contextCount = 0;
    TPriq<EventContext, EventSchedKey> heap{&EventContext::sched};
    bool quit = false;
    unsigned rate = 0;
    uint64_t periodUs = 0;
    void (*quitCallback)() = nullptr;
    bool manual = false;
    bool idleProcAdded = false;
    SchedState() { CritSectInit(&lock, CRITSECT_RANK_EVENT_SCHED); }
};

SchedState& Sched() {
    static SchedState s_sched;
    return s_sched;
}

std::atomic<unsigned> s_schedSeq;
std::atomic<void (*)(unsigned, unsigned)> s_testWishProc;

// Every queued context becomes due at time, keeping its sequence number.
void MakeAllDue(SchedState& s, unsigned time) {
    TArray<EventContext*> queued;
    for (unsigned i = 0; i < s.heap.Count(); ++i)
        queued.Add(s.heap.At(i));
    for (EventContext* context : queued)
        context->sched.SetPriority({time, context->sched.Priority().seq});
}

int64_t PeriodRemainingUs(const SchedState& s, const EventContext* context, uint64_t counter) {
    return (int64_t)s.periodUs - (int64_t)OsTimePerfToUs(counter - context->lastRun);
}

// Under the lock, after a step that left the context alive.
unsigned NextDue(const SchedState& s, EventContext* context) {
    ASSERT(CritSectHeld(&s.lock));
    unsigned curTime = context->curTime;
    if (context->flags & EVENT_CONTEXT_INTERACTIVE) {
        if (!s.rate)
            return curTime;
        int64_t rem = PeriodRemainingUs(s, context, OsTimeGetPerfCounter());
        return rem <= 0 ? curTime : curTime + (unsigned)(rem / 1000);
    }
    unsigned waitMs = context->render.waitMs;
    if (s.quit)
        return curTime;
    if (context->flags & EVENT_CONTEXT_WAITING)
        return curTime + waitMs;
    // Checked under the scheduler's lock, so a post that lands after it also
    // finds the context queued again and wakes it. A post during the step
    // marked a wake that found the context out of the heap: it runs again,
    // or later posts, seeing the mark, would never wake it.
    if (!context->queue.IsEmpty() || context->wakePending.load())
        return curTime;
    unsigned due;
    if (EventTimerNextDue(context, &due) && due - context->clock < waitMs)
        return curTime + (due - context->clock);
    return curTime + waitMs;
}

}  // namespace

unsigned EventNextSeq() {
    return s_schedSeq.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool EventIsQuitting() {
    SchedState& s = Sched();
    CCritSectLock lock(&s.lock);
    return s.quit;
}

uint64_t EventGetPeriodUs() {
    SchedState& s = Sched();
    CCritSectLock lock(&s.lock);
    return s.periodUs;
}

void EventSetRate(unsigned rate) {
    SchedState& s = Sched();
    CCritSectLock lock(&s.lock);
    s.rate = rate;
    s.periodUs = rate ? 1000000 / rate : 0;
}

void EventSetQuitCallback(void (*callback)()) {
    SchedState& s = Sched();
    CCritSectLock lock(&s.lock);
    s.quitCallback = callback;
}

void EventQuit() {
    EventContext* active = EventContextGetActive();
    if (active && (active->flags & EVENT_CONTEXT_PLAYBACK))
        return;
    SchedState& s = Sched();
    bool wakeWorker;
    {
        CCritSectLock lock(&s.lock);
        s.quit = true;
        if (!s.contextCount) {
            ExeQuit();
            return;
        }
        MakeAllDue(s, TimeGetSystemMs());
        wakeWorker = s.idleProcAdded;
    }
    // A worker may sleep until a due time from before.
    if (wakeWorker)
        s_api.wake();
}

// Moves the context to a new due time (only ever earlier for a wake) and
// wakes a worker that may sleep past it.
static void Reschedule(EventContext* context, unsigned time, bool wake) {
    ASSERT(context);
    SchedState& s = Sched();
    bool wakeWorker;
    {
        CCritSectLock lock(&s.lock);
        EventSchedKey key = context->sched.Priority();
        if (wake && (int)(time - key.due) > 0)
            return;
        context->sched.SetPriority({time, wake ? EventNextSeq() : key.seq});
        wakeWorker = s.idleProcAdded && context->sched.IsLinked();
    }
    if (wakeWorker)
        s_api.wake();
}

void EventContextWake(EventContext* context, unsigned time) {
    Reschedule(context, time, true);
}

void EventContextSetDue(EventContext* context, unsigned time) {
    Reschedule(context, time, false);
}

void EventSchedAttach() {
    SchedState& s = Sched();
    CCritSectLock lock(&s.lock);
    if (s.contextCount++)
        return;
    TimeUseContextClock();
    EventCrashInstall();
    if (!s.manual) {
        ExeIdleProcAdd(EventSchedulerRun);
        s.idleProcAdded = true;
    }
}

bool EventSchedInsert(EventContext* context) {
    SchedState& s = Sched();
    {
        CCritSectLock lock(&s.lock);
        if (!s.quit) {
            s.heap.Insert(context);
            return true;
        }
    }
    // Nothing would ever run or end a context made while quitting.
    EventContextDestroy(context);
    return false;
}

void EventSchedContextGone(EventContext* context) {
    SchedState& s = Sched();
    void (*callback)();
    {
        CCritSectLock lock(&s.lock);
        callback = s.quitCallback;
        s.quitCallback = nullptr;
    }
    if (callback)
        callback();
    CCritSectLock lock(&s.lock);
    if (!s.quit) {
        s.quit = true;
        MakeAllDue(s, context->curTime);
    }
}

void EventSchedDetach(EventContext* context) {
    SchedState& s = Sched();
    CCritSectLock lock(&s.lock);
    context->sched.Unlink();
    ASSERT(s.contextCount);
    if (--s.contextCount)
        return;
    if (s.idleProcAdded) {
        ExeIdleProcRemove(EventSchedulerRun);
        s.idleProcAdded = false;
    }
    TimeUseSystemClock();
    ExeQuit();
}

unsigned EventSchedulerRun(unsigned now, unsigned worker) {
    ASSERT_TEXT(worker, "threadId");
    SchedState& s = Sched();
    unsigned runSeq = EventNextSeq();
    CritSectEnter(&s.lock);
    // A worker's late call from before the tests took the scheduler over.
    if (s.manual && worker < EVENT_TEST_WORKER) {
        CritSectLeave(&s.lock);
        return EXE_IDLE_NO_WISH;
    }
    unsigned result = EXE_IDLE_NO_WISH;
    bool haveNextDue = false;
    unsigned nextDue = 0;
    bool interactive = false;
    while (EventContext* context = s.heap.Top()) {
        bool isInteractive = (context->flags & EVENT_CONTEXT_INTERACTIVE) != 0;
        if (isInteractive) {
            if (context->owner != worker) {
                if (context->owner) {
                    result = 1;
                    break;
                }
                context->owner = worker;
            }
            interactive = true;
            result = 0;
        } else {
            now = TimeGetSystemMs();
        }

        EventSchedKey key = context->sched.Priority();
        if ((int)(runSeq - key.seq) <= 0 || (int)(now - key.due) < 0) {
            if ((int)(key.due - now) <= 0 || (isInteractive && !s.rate))
                result = 0;
            else
                result = key.due - now;
            break;
        }
        if (isInteractive && s.rate) {
            uint64_t counter = OsTimeGetPerfCounter();
            int64_t rem = PeriodRemainingUs(s, context, counter);
            if (rem > PACE_SPIN_US) {
                result = 1;
                break;
            }
            while (rem > 0) {
                counter = OsTimeGetPerfCounter();
                rem = PeriodRemainingUs(s, context, counter);
            }
            context->lastRun = counter;
        }

        context->sched.Unlink();
        CritSectLeave(&s.lock);
        // Before the step takes the queue: a post from here on wakes it again.
        context->wakePending.store(false);
        EventCrashSetStepping(context);
        unsigned alive = EventContextRun(context, now);
        EventCrashSetStepping(nullptr);
        CritSectEnter(&s.lock);
        if (alive) {
            context->sched.SetPriority({NextDue(s, context), EventNextSeq()});
            s.heap.Insert(context);
        }
        if (!isInteractive && s.heap.Top()) {
            nextDue = s.heap.Top()->sched.Priority().due;
            haveNextDue = true;
        }
    }
    bool queued = s.heap.Count() != 0;
    CritSectLeave(&s.lock);
    PropContextSet(nullptr);

    // The worker of the interactive context never reports a sleep: it waits
    // here briefly and is called again.
    if (interactive && result) {
        ExeSleep(result == 1 ? 0 : 1);
        result = 0;
    }
    if (haveNextDue) {
        int wait = (int)(nextDue - now);
        result = wait <= 0 ? 0 : std::min({result, (unsigned)wait, SCHED_MAX_SLEEP_MS});
    }
    // A worker's wake-up can be taken by the other worker while this one goes
    // to sleep for what it was told here: never sleep long while contexts wait.
    if (queued && result > SCHED_MAX_SLEEP_MS)
        result = SCHED_MAX_SLEEP_MS;
    ASSERT_TEXT(!interactive || !result, "!isInteractive || !sleep");
    if (void (*wishProc)(unsigned, unsigned) = s_testWishProc.load())
        wishProc(worker, result);
    return result;
}

unsigned EventTestContextCount() {
    SchedState& s = Sched();
    CCritSectLock lock(&s.lock);
    return s.contextCount;
}

void EventTestReset() {
    SchedState& s = Sched();
    {
        CCritSectLock lock(&s.lock);
        ASSERT(!s.contextCount);
        s.quit = false;
        s.rate = 0;
        s.periodUs = 0;
        s.quitCallback = nullptr;
    }
    EventTestResetInput();
}

void EventTestSetWishProc(void (*proc)(unsigned worker, unsigned wish)) {
    s_testWishProc = proc;
}

void EventTestSetManualScheduler(bool manual) {
    SchedState& s = Sched();
    CCritSectLock lock(&s.lock);
    ASSERT(!s.contextCount);
    s.manual = manual;
}
