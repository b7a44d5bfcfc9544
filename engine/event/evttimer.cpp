// One-shot timers on the context clock, fired just before each render.
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "engine/event/evtint.h"

// One constant header serves each firing, since only the EventTimerData differs.
static const EventHdr s_timerHdr = {0, EVENT_TIMER, sizeof(EventTimerData), nullptr, nullptr};

void EventTimerAdd(float seconds, EventHandler handler, unsigned param) {
    EventContext* context = EventContextGetActive();
    ASSERT(context);
    ASSERT(handler);
    if (!handler)
        return;
    EventTimerNode* node = new (ALLOC(sizeof(EventTimerNode))) EventTimerNode;
    node->handler = handler;
    node->param = param;
    node->start = context->clock;
    // The due time wraps with the clock: at clock 4294967290, 0.25 s adds 250 and gives 244, which
    // the signed comparison in EventTimerRunDue still takes as later.
    node->link.SetPriority({context->clock + (unsigned)(int64_t)(seconds * 1000.0f)});
    context->timers.Insert(node);
    // Other contexts may be asleep past the new timer, so they are woken for the earliest due
    // time, which can belong to an older timer.
    if (context->flags & (EVENT_CONTEXT_INTERACTIVE | EVENT_CONTEXT_PLAYBACK))
        return;
    unsigned due;
    ASSERT_TEXT(EventTimerNextDue(context, &due), "timerValid");
    // The wake compares system times: the timer's distance on the context clock
    // is carried over to the time of the last step.
    EventContextWake(context, context->curTime + (due - context->clock));
}

// Removes one timer at most: the first match in heap order, which among duplicates need not be the
// one due soonest.
void EventTimerRemove(EventHandler handler, unsigned param) {
    EventContext* context = EventContextGetActive();
    ASSERT(context);
    for (unsigned i = 0; i < context->timers.Count(); ++i) {
        EventTimerNode* node = context->timers.At(i);
        if (node->handler == handler && node->param == param) {
            node->~EventTimerNode();  // leaves the heap
            FREE(node);
            return;
        }
    }
}

void EventTimerRunDue(EventContext* context, unsigned now) {
    while (EventTimerNode* node = context->timers.Top()) {
        // A difference of 0 passes, so a timer due exactly now fires.
        if ((int)(node->link.Priority().priority - now) > 0)
            break;
        EventTimerData data = {node->param, (float)(now - node->start) / 1000.0f};
        EventHandler handler = node->handler;
        // The node goes before the handler runs, with all it needs copied out, so the handler may
        // add or remove timers; the loop then reads Top afresh.
        node->~EventTimerNode();
        FREE(node);
        ASSERT(handler);
        handler(&s_timerHdr, &data);
    }
}

// Returns 0 and leaves *due untouched when no timer waits.
unsigned EventTimerNextDue(EventContext* context, unsigned* due) {
    EventTimerNode* node = context->timers.Top();
    if (!node)
        return 0;
    *due = node->link.Priority().priority;
    return 1;
}

void EventTimerClear(EventContext* context) {
    while (EventTimerNode* node = context->timers.Top()) {
        node->~EventTimerNode();
        FREE(node);
    }
}
