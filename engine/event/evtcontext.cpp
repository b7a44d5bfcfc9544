// The event context of each property context: its making, its start, one
// step, and its end.
#include <cstring>
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/core/exetime.h"
#include "base/os/win32/ostime.h"
#include "base/rtl/prop.h"
#include "base/rtl/time.h"
#include "engine/event/evtint.h"

static void* EventContextAlloc() {
    EventSchedAttach();
    EventContext* context = new (ALLOCZERO(sizeof(EventContext))) EventContext();
    context->render.waitMs = EVENT_IDLE_WAIT_MS;
    context->lastRun = OsTimeGetPerfCounter();
    return context;
}

static void EventContextFree(void* object) {
    EventContext* context = (EventContext*)object;
    if (context->flags & EVENT_CONTEXT_INTERACTIVE)
        EventSchedContextGone(context);
    EventTimerClear(context);
    EventHandlersClear(context);
    EventSchedDetach(context);  // leaves the heap; the last context ends the run
    context->~EventContext();
    FREE(context);
}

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

EventContext* EventContextInit(unsigned flags, EventHandler startHandler, unsigned startBytes,
                               const void* startData) {
    ASSERT(!(flags & ~EVENT_CONTEXT_INTERACTIVE));
    ASSERT(!startBytes || startData);
    PropContext* previous = PropContextGet();
    PropContext* property = PropContextCreate(flags & EVENT_CONTEXT_INTERACTIVE ? PROP_CONTEXT_INTERACTIVE : 0);
    ASSERT(property);
    PropContextSet(property);
    EventContext* context = (EventContext*)property->slots[PROP_SLOT_EVENT];
    ASSERT(context);

    context->render.waitMs = EVENT_IDLE_WAIT_MS;
    context->flags = flags;
    context->property = property;
    context->curTime = context->startTime = TimeGetSystemMs();
    context->queue.SetSourceMode(!(flags & EVENT_CONTEXT_PLAYBACK));
    context->sched.SetPriority({context->curTime, EventNextSeq()});
    if (startHandler)
        EventRegisterHandler(EVENT_START, startHandler, 0);
    uint64_t fileTime = ExeTimeGetFileTime();
    EventStartData start = {(uint32_t)fileTime, (uint32_t)(fileTime >> 32), context->curTime, startBytes};
    context->queue.Push(EVENT_START, sizeof(start), &start, startBytes, startData);

    PropContextSet(previous);
    return EventSchedInsert(context) ? context : nullptr;
}

EventContext* EventContextCreate(EventHandler startHandler, unsigned startBytes, const void* startData) {
    ASSERT(!PropContextGet());
    ASSERT_TEXT(startHandler, "createHandler");
    return EventContextInit(EVENT_CONTEXT_INTERACTIVE, startHandler, startBytes, startData);
}

void EventContextDestroy(EventContext* context) {
    ASSERT(context);
    if (PropContextGet() == context->property)
        PropContextSet(nullptr);
    PropContextDestroy(context->property);
}

static void DeliverLive(EventContext* context, unsigned id, unsigned elapsed, void* out) {
    EventStateUpdate(id, &elapsed);
    context->flags = (context->flags & ~EVENT_CONTEXT_DISPATCH_REPLAYED) | EVENT_CONTEXT_DISPATCH_SOURCE;
    EventHandlersCall(context, EVENT_HDR_SOURCE, id, sizeof(elapsed), &elapsed, out);
}

unsigned EventContextRun(EventContext* context, unsigned now) {
    ASSERT(context);
    int passed = (int)(now - context->curTime);
    unsigned elapsed = passed <= 0 ? 0 : passed >= (int)EVENT_ELAPSED_MAX_MS ? EVENT_ELAPSED_MAX_MS : (unsigned)passed;
    context->curTime = now;
    PropContextSet(context->property);
    if (context->flags & EVENT_CONTEXT_INTERACTIVE)
        EventOsPump(&context->queue);

    if (EventIsQuitting()) {
        context->flags |= EVENT_CONTEXT_CLOSING;
        context->flags = (context->flags & ~EVENT_CONTEXT_DISPATCH_REPLAYED) | EVENT_CONTEXT_DISPATCH_SOURCE;
        EventHandlersCall(context, EVENT_HDR_SOURCE, EVENT_CLOSE, 0, nullptr, nullptr);
    } else if (context->flags & EVENT_CONTEXT_STARTED) {
        context->clock = TimeContextAdvance(elapsed);
        DeliverLive(context, EVENT_TICK, elapsed, nullptr);
        EventDispatchQueue(context, false);
        if (!(context->flags & EVENT_CONTEXT_CLOSING)) {
            EventTimerRunDue(context, context->clock);
            context->render = {0, 0, EVENT_IDLE_WAIT_MS};
            DeliverLive(context, EVENT_RENDER, elapsed, &context->render);
        }
    } else {
        EventDispatchQueue(context, false);  // the queued start event starts it
    }

    if (context->flags & EVENT_CONTEXT_CLOSING) {
        EventContextDestroy(context);
        return 0;
    }
    return 1;
}
