// The event context record and the operations the module's files share.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "base/rtl/priq.h"
#include "engine/event/event.h"
#include "engine/event/evtqueue.h"
#include "engine/event/evtrecord.h"

struct PropContext;

// Context flags.
const unsigned EVENT_CONTEXT_INTERACTIVE = 0x1;
const unsigned EVENT_CONTEXT_PLAYBACK = 0x4;
const unsigned EVENT_CONTEXT_CLOSE_AT_END = 0x10;
const unsigned EVENT_CONTEXT_STARTED = 0x40;
const unsigned EVENT_CONTEXT_CLOSING = 0x80;
const unsigned EVENT_CONTEXT_DISPATCH_REPLAYED = 0x100;
const unsigned EVENT_CONTEXT_DISPATCH_SOURCE = 0x200;
const unsigned EVENT_CONTEXT_WAITING = 0x400;
const unsigned EVENT_CONTEXT_REPLAY_MARK = 0x800;
const unsigned EVENT_CONTEXT_UNPACED = 0x1000;

const unsigned EVENT_ELAPSED_MAX_MS = 600000;
const unsigned EVENT_IDLE_WAIT_MS = 600000;

struct EventHandlerNode {
    unsigned cursor;  // 1 for the place of a delivery in progress
    EventHandler handler;
    int priority;
    TLink link;
};

struct EventTimerNode {
    EventHandler handler;
    unsigned param;
    unsigned start;  // context clock when set
    TPriqLink<EventTimerNode, PriqTime> link;  // due on the context clock
};

// The scheduler's order: the earlier due time by signed difference, then the
// smaller sequence number by signed difference.
struct EventSchedKey {
    unsigned due;
    unsigned seq;

    bool operator==(const EventSchedKey&) const = default;
    bool Before(const EventSchedKey& other) const {
        int diff = (int)(due - other.due);
        return diff < 0 || (!diff && (int)(seq - other.seq) < 0);
    }
};

struct EventContext {
    unsigned flags;
    PropContext* property;
    LIST_DECLARE(EventHandlerNode, link) handler[EVENTS];
    CEventQueue queue;
    TPriq<EventTimerNode, PriqTime> timers{&EventTimerNode::link};
    TPriqLink<EventContext, EventSchedKey> sched;
    EventRenderOut render;
    unsigned curTime;  // system ms at the start of the last step
    unsigned startTime;
    unsigned clock;  // the context clock
    unsigned clockStart;
    uint64_t lastRun;  // performance counter of the last paced run
    unsigned mapId;
    unsigned owner;  // the worker bound to an interactive context, 0 = none yet
    // A post woke the context since its last step began: later posts find it
    // due already and leave the clock and the scheduler's lock alone.
    std::atomic<bool> wakePending{false};

    // Recording and playback.
    CEventQueue stream;  // records of a playback file waiting to be replayed
    CEventPlayback* reader;
    EventRecordWriter* writer;
    CEventRecordBuffer writerBuffer;
    CEventRecordBuffer recordBuffer;
    wchar_t recordFile[EVENT_RECORD_FILENAME_CHARS];  // empty: not recording
    CritSect markerLock;
    CBitArray markers;  // markers the live side reached, for a playback
    unsigned awaitMarker;
};

// evtcontext.cpp
// Makes a context of the given flags (EVENT_CONTEXT_INTERACTIVE or none) and
// queues it for the scheduler; null when the system is quitting.
struct EventContextParams {
    unsigned flags;
    EventHandler createParamHandler;  // receives event 24 with createParam at once
    unsigned createParam;
    EventHandler startHandler;
    unsigned startBytes;
    const void* startData;
    CEventPlayback* reader;
    EventRecordWriter* writer;
    const wchar_t* recordFile;
};
EventContext* EventContextInit(const EventContextParams& params);
// Appends a delivered event to the record file buffer and the writer buffer.
void EventRecordDelivered(EventContext* context, unsigned id, unsigned bytes, const void* data, bool source);
// One step at system time now; 0 when the step ended the context.
unsigned EventContextRun(EventContext* context, unsigned now);
// Destroys the context's property context and with it the context.
void EventContextDestroy(EventContext* context);

// evtsched.cpp
unsigned EventSchedulerRun(unsigned now, unsigned worker);
// Makes the context due at time unless it is due earlier already.
void EventContextWake(EventContext* context, unsigned time);
// Makes the context due at time, keeping its place among equal due times.
void EventContextSetDue(EventContext* context, unsigned time);
unsigned EventNextSeq();
bool EventIsQuitting();
uint64_t EventGetPeriodUs();
// Scheduler bookkeeping of context allocation and destruction.
void EventSchedAttach();
void EventSchedDetach(EventContext* context);
// Queues a new context; while quitting it is destroyed instead (false).
bool EventSchedInsert(EventContext* context);
// The interactive context's destruction: the quit callback, and quitting.
void EventSchedContextGone(EventContext* context);

// evthandler.cpp
void EventHandlersCall(EventContext* context, unsigned flags, unsigned id, unsigned bytes, const void* data,
                       void* out);
void EventDispatch(EventContext* context, unsigned id, unsigned bytes, const void* data, bool replayed,
                   bool source);
void EventDispatchQueue(EventContext* context, bool replayed);
void EventHandlersClear(EventContext* context);

// evttimer.cpp
void EventTimerRunDue(EventContext* context, unsigned now);
// 0 when none; else 1 and the earliest due time.
unsigned EventTimerNextDue(EventContext* context, unsigned* due);
void EventTimerClear(EventContext* context);

// evtinput.cpp
void EventOsPump(CEventQueue* queue);
struct OsMsg;
void EventOsTranslate(const OsMsg* record, CEventQueue* queue);
void EventStateUpdate(unsigned id, const void* data);

// evtcrash.cpp
const unsigned EVENT_CRASH_TEXT_CHARS = 64;
void EventCrashText(const EventContext* context, char text[EVENT_CRASH_TEXT_CHARS]);
// Puts the crash hook in front of the top-level exception filter (once).
void EventCrashInstall();
// The context this thread steps now, null between steps.
void EventCrashSetStepping(EventContext* context);
