// The event context of each property context: its making, its start, one
// step, and its end.
#include <cstring>
#include <new>

#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/core/exetime.h"
#include "base/os/win32/ostime.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/time.h"
#include "engine/event/evtint.h"

// Fills the event slot of a new property context. The flags are still zero here; EventContextInit
// sets them and the rest once the property context exists.
static void* EventContextAlloc() {
    EventSchedAttach();
    EventContext* context = new (ALLOCZERO(sizeof(EventContext))) EventContext();
    context->render.waitMs = EVENT_IDLE_WAIT_MS;
    context->lastRun = OsTimeGetPerfCounter();
    CritSectInit(&context->markerLock, CRITSECT_RANK_EVENT_MARKERS);
    return context;
}

// Runs when the property context is destroyed, and undoes EventContextAlloc. The order matters:
// the record is written and the scheduler left while the object is still whole, and the destructor
// and FREE come last.
static void EventContextFree(void* object) {
    EventContext* context = (EventContext*)object;
    if (context->flags & EVENT_CONTEXT_INTERACTIVE)
        EventSchedContextGone(context);
    // Written however the context ends: by its close, or dropped at its creation.
    if ((context->flags & EVENT_CONTEXT_INTERACTIVE) && context->recordFile[0] &&
        !EventRecordOpen(&context->recordBuffer, context->recordFile))
        LogPrintf(LOG_ERROR, L"Failed to write the event record file '%s'", context->recordFile);
    // Still set only if the context ends before its reader has run dry; Replay frees it otherwise.
    // It was made by placement new, so the destructor is called by hand.
    if (context->reader) {
        context->reader->~CEventPlayback();
        FREE(context->reader);
    }
    CritSectDestroy(&context->markerLock);
    EventTimerClear(context);
    EventHandlersClear(context);
    EventSchedDetach(context);  // leaves the heap; the last context ends the run
    context->~EventContext();
    FREE(context);
}

// These two constants exist for their initialisers, which register the slot's functions before
// main runs.
[[maybe_unused]] static const unsigned s_createSlot = PropRegisterCreate(PROP_SLOT_EVENT, EventContextAlloc);
[[maybe_unused]] static const unsigned s_destroySlot = PropRegisterDestroy(PROP_SLOT_EVENT, EventContextFree);

EventContext* EventContextGetActive() {
    PropContext* property = PropContextGet();
    return property ? (EventContext*)property->slots[PROP_SLOT_EVENT] : nullptr;
}

void EventContextSetParam(unsigned mapId) {
    EventContext* context = EventContextGetActive();
    ASSERT(context);
    context->mapId = mapId;
}

bool EventContextIsPlayback() {
    EventContext* context = EventContextGetActive();
    return context && (context->flags & EVENT_CONTEXT_PLAYBACK);
}

// Makes a property context, sets up the event context in its slot and hands it to the scheduler.
// The new property context is active only during the setup, because EventRegisterHandler works on
// the active one; the caller's is put back before returning.
EventContext* EventContextInit(const EventContextParams& params) {
    unsigned flags = params.flags;
    ASSERT(!(flags & ~(EVENT_CONTEXT_INTERACTIVE | EVENT_CONTEXT_PLAYBACK | EVENT_CONTEXT_CLOSE_AT_END)));
    ASSERT(!params.startBytes || params.startData);
    PropContext* previous = PropContextGet();
    PropContext* property = PropContextCreate(flags & EVENT_CONTEXT_INTERACTIVE ? PROP_CONTEXT_INTERACTIVE : 0);
    ASSERT_TEXT(property, "property");
    PropContextSet(property);
    EventContext* context = (EventContext*)property->slots[PROP_SLOT_EVENT];
    ASSERT_TEXT(context, "context");

    context->render.waitMs = EVENT_IDLE_WAIT_MS;
    context->flags = flags;
    context->property = property;
    // Equal at first, so the first step's elapsed time counts from the creation.
    context->curTime = context->startTime = TimeGetSystemMs();
    context->queue.SetSourceMode(!(flags & EVENT_CONTEXT_PLAYBACK));
    context->sched.SetPriority({context->curTime, EventNextSeq()});
    if (params.recordFile) {
        wcsncpy(context->recordFile, params.recordFile, EVENT_RECORD_FILENAME_CHARS - 1);
        // wcsncpy writes no terminator when the name fills the buffer; a longer name is cut.
        context->recordFile[EVENT_RECORD_FILENAME_CHARS - 1] = 0;
        context->recordBuffer.m_limit = EVENT_RECORD_FILE_LIMIT;
    }
    // The context owns the reader from here on and frees it in Replay or EventContextFree.
    if ((context->reader = params.reader))
        context->reader->Open(context);
    context->writer = params.writer;
    // Called directly, not queued: this handler has finished before the start handler is even
    // registered.
    if (params.createParamHandler) {
        EventRegisterHandler(EVENT_CREATE_PARAM, params.createParamHandler, 0);
        uint32_t param = params.createParam;
        EventHandlersCall(context, EVENT_HDR_SOURCE, EVENT_CREATE_PARAM, sizeof(param), &param, nullptr);
    }
    if (params.startHandler)
        EventRegisterHandler(EVENT_START, params.startHandler, 0);
    // A playback context takes its start event, with the recorded time, from the stream. A second
    // one would be refused by FitsClock.
    if (!(flags & EVENT_CONTEXT_PLAYBACK)) {
        uint64_t fileTime = ExeTimeGetFileTime();
        // The 64-bit file time goes in as two words: 0x0000000100000002 becomes low 2, high 1.
        EventStartData start = {(uint32_t)fileTime, (uint32_t)(fileTime >> 32), context->curTime, params.startBytes};
        context->queue.Push(EVENT_START, sizeof(start), &start, params.startBytes, params.startData);
    }

    PropContextSet(previous);
    // The setup must be complete by now, since a worker may step the context as soon as it is
    // inserted.
    if (EventSchedInsert(context))
        return context;
    return nullptr;
}

// The calling thread must have no property context. An empty record file name counts as none.
EventContext* EventContextCreate(EventHandler startHandler, unsigned startBytes, const void* startData,
                                 const wchar_t recordFile[]) {
    ASSERT(!PropContextGet());
    ASSERT_TEXT(startHandler, "createHandler");
    EventContextParams params = {};
    params.flags = EVENT_CONTEXT_INTERACTIVE;
    params.startHandler = startHandler;
    params.startBytes = startBytes;
    params.startData = startData;
    params.recordFile = recordFile && recordFile[0] ? recordFile : nullptr;
    return EventContextInit(params);
}

// Differs from a live context in its reader and flags: events come from the file, and EVENT_CLOSE
// follows once the stream is used up.
EventContext* EventContextCreatePlayback(EventHandler startHandler, const wchar_t recordFile[]) {
    ASSERT_TEXT(!PropContextGet(), "PropIsDefault()");
    ASSERT_TEXT(startHandler, "createHandler");
    ASSERT_TEXT(recordFile, "recordFilename");
    EventContextParams params = {};
    params.flags = EVENT_CONTEXT_INTERACTIVE | EVENT_CONTEXT_PLAYBACK | EVENT_CONTEXT_CLOSE_AT_END;
    params.startHandler = startHandler;
    params.reader = new (ALLOC(sizeof(CEventPlayback))) CEventPlayback(recordFile);
    return EventContextInit(params);
}

// Serves two separate sinks: the record file's buffer, kept in memory until the context is freed,
// and the writer's buffer, flushed at the end of each step.
void EventRecordDelivered(EventContext* context, unsigned id, unsigned bytes, const void* data, bool source) {
    if (context->recordFile[0] && !EventRecordWrite(&context->recordBuffer, id, bytes, data, source)) {
        // Full: the record is lost, the context runs on.
        EventRecordClear(&context->recordBuffer);
        // The empty name switches recording off, both for later events and for the write in
        // EventContextFree.
        context->recordFile[0] = 0;
    }
    if (context->writer)
        EventRecordWrite(&context->writerBuffer, id, bytes, data, source);
}

// Destroying the property context frees the event context through its slot, so the pointer is dead
// afterwards. The thread must not keep it as its active one.
void EventContextDestroy(EventContext* context) {
    ASSERT(context);
    if (PropContextGet() == context->property)
        PropContextSet(nullptr);
    PropContextDestroy(context->property);
}

// The input state is updated first, so a handler that asks for a key or button sees this event
// already applied.
static void DeliverLive(EventContext* context, unsigned id, unsigned bytes, const void* data, void* out) {
    EventStateUpdate(id, data);
    EventRecordDelivered(context, id, bytes, data, true);
    context->flags = (context->flags & ~EVENT_CONTEXT_DISPATCH_REPLAYED) | EVENT_CONTEXT_DISPATCH_SOURCE;
    EventHandlersCall(context, EVENT_HDR_SOURCE, id, bytes, data, out);
}

// Delivers the close at once, without the queue. The closing flag makes EventContextRun destroy
// the context at the end of the same step. In a playback context the event carries neither the
// source nor the replayed flag.
static void DeliverClose(EventContext* context) {
    bool live = !(context->flags & EVENT_CONTEXT_PLAYBACK);
    context->flags |= EVENT_CONTEXT_CLOSING;
    EventRecordDelivered(context, EVENT_CLOSE, 0, nullptr, live);
    context->flags &= ~(EVENT_CONTEXT_DISPATCH_REPLAYED | EVENT_CONTEXT_DISPATCH_SOURCE);
    if (live)
        context->flags |= EVENT_CONTEXT_DISPATCH_SOURCE;
    EventHandlersCall(context, live ? EVENT_HDR_SOURCE : 0, EVENT_CLOSE, 0, nullptr, nullptr);
}

// Zero means that no marker is awaited. The lock is needed because markers may be posted from any
// thread.
static bool MarkerReached(EventContext* context) {
    CCritSectLock lock(&context->markerLock);
    return !context->awaitMarker || context->markers.BitTest(context->awaitMarker);
}

// A record file's start and ticks drive the clock: a start without a time, a
// second start or a tick before the start would break it.
static bool FitsClock(const EventContext* context, unsigned id, const void* data) {
    bool started = (context->flags & EVENT_CONTEXT_STARTED) != 0;
    if (id == EVENT_TICK)
        return started;
    if (id != EVENT_START)
        return true;
    EventStartData start;
    memcpy(&start, data, sizeof(start));
    // Only a time with both halves zero is refused; one zero half is valid.
    return !started && (start.fileTimeLow || start.fileTimeHigh);
}

// The records of the stream up to and including one render.
static void Replay(EventContext* context) {
    {
        // Lives in its own block so that it is gone before the stream's size is passed to Feed.
        CEventQueueReader reader(&context->stream);
        unsigned id, bytes;
        bool source;
        while (const void* data = reader.Next(&id, &bytes, &source)) {
            if (!FitsClock(context, id, data)) {
                LogPrintf(LOG_ERROR, "Event log file invalid");
                continue;
            }
            if (id == EVENT_TICK) {
                context->flags &= ~EVENT_CONTEXT_WAITING;
                if (!(context->flags & EVENT_CONTEXT_UNPACED)) {
                    uint32_t elapsed;
                    memcpy(&elapsed, data, sizeof(elapsed));
                    // Both times count from the start of the context. With 1000 ms replayed, a
                    // tick of 50 and 1030 ms really passed, the target is 1050: the step waits 20
                    // ms and puts the tick back to be read again.
                    unsigned target = context->clock - context->clockStart + elapsed;
                    unsigned real = context->curTime - context->startTime;
                    if (target > real) {
                        context->render.waitMs = target - real;
                        context->flags |= EVENT_CONTEXT_WAITING;
                        reader.Unread(id, bytes, source);
                        break;
                    }
                }
            } else if (id == EVENT_RENDER) {
                // Queued events go out before the render. If one of them closes the context, the
                // render is put back undelivered.
                EventDispatchQueue(context, false);
                if (context->flags & EVENT_CONTEXT_CLOSING) {
                    reader.Unread(id, bytes, source);
                    break;
                }
            } else if (id == EVENT_MARKER) {
                uint32_t n;
                memcpy(&n, data, sizeof(n));
                {
                    CCritSectLock lock(&context->markerLock);
                    // Set before the test, which reads it. The lock is released first because
                    // MarkerReached takes it itself.
                    context->awaitMarker = n;
                }
                if (!MarkerReached(context)) {
                    // The marker has not been posted yet: the record stays in the stream and the
                    // next step tries it again.
                    reader.Unread(id, bytes, source);
                    break;
                }
                CCritSectLock lock(&context->markerLock);
                context->awaitMarker = 0;
            }
            EventDispatch(context, id, bytes, data, true, source);
            if (id == EVENT_RENDER)
                break;  // one render per step
        }
    }
    // False means the reader has nothing more to give. What is left in the stream is still
    // replayed, since EventContextRun also checks the stream.
    if (context->reader && !context->reader->Feed(context->stream.Bytes())) {
        context->reader->~CEventPlayback();
        FREE(context->reader);
        context->reader = nullptr;
    }
}

// One step of the context. Returns 0 when the context was destroyed, after which the caller must
// not touch it, and 1 when it lives on.
unsigned EventContextRun(EventContext* context, unsigned now) {
    ASSERT(context);
    // The signed difference survives the wrap of the millisecond counter: from 0xFFFFFFF0 to 0x10
    // is 32 ms. A time that went backwards counts as 0, and a long gap is capped.
    int passed = (int)(now - context->curTime);
    unsigned elapsed = passed <= 0 ? 0 : passed >= (int)EVENT_ELAPSED_MAX_MS ? EVENT_ELAPSED_MAX_MS : (unsigned)passed;
    context->curTime = now;
    PropContextSet(context->property);
    if (context->flags & EVENT_CONTEXT_INTERACTIVE)
        EventOsPump(&context->queue);

    // Tested first, so quitting also cuts a replay short.
    if (EventIsQuitting()) {
        DeliverClose(context);
    } else if (context->reader || !context->stream.IsEmpty()) {
        Replay(context);
    } else if (context->flags & EVENT_CONTEXT_PLAYBACK) {
        // Without this flag a playback context stays open when its stream is empty.
        if (context->flags & EVENT_CONTEXT_CLOSE_AT_END)
            DeliverClose(context);
    } else if (context->flags & EVENT_CONTEXT_STARTED) {
        // The clock moves before the tick is delivered, so tick handlers and the timers below see
        // the new time.
        context->clock = TimeContextAdvance(elapsed);
        DeliverLive(context, EVENT_TICK, sizeof(elapsed), &elapsed, nullptr);
        EventDispatchQueue(context, false);
        if (!(context->flags & EVENT_CONTEXT_CLOSING)) {
            EventTimerRunDue(context, context->clock);
            // Reset for each render, so a handler that reports nothing leaves the idle wait and
            // not the values of the last frame.
            context->render = {0, 0, EVENT_IDLE_WAIT_MS};
            DeliverLive(context, EVENT_RENDER, sizeof(elapsed), &elapsed, &context->render);
            uint32_t result[2] = {context->render.renderA, context->render.renderB};
            // Goes into the record only; no handler receives it.
            EventRecordDelivered(context, EVENT_RENDER_RESULT, sizeof(result), result, true);
        }
    } else {
        EventDispatchQueue(context, false);  // the queued start event starts it
    }
    // Must precede the destruction below, because the buffer is part of the context. This way the
    // closing event is flushed too.
    if (context->writer)
        EventRecordFlush(&context->writerBuffer, context->writer);

    if (context->flags & EVENT_CONTEXT_CLOSING) {
        EventContextDestroy(context);
        return 0;
    }
    return 1;
}
