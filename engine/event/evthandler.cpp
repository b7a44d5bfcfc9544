// Handler lists and the delivery of events to them.
#include <cstring>
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/time.h"
#include "engine/event/evtint.h"

static EventContext* ActiveForHandlers(unsigned id, EventHandler handler) {
    EventContext* context = EventContextGetActive();
    ASSERT(context);
    ASSERT(id < EVENTS);
    ASSERT(id != EVENT_TIMER);
    ASSERT(handler);
    return context;
}

void EventRegisterHandler(unsigned id, EventHandler handler, int priority) {
    EventContext* context = ActiveForHandlers(id, handler);
    EventHandlerNode* node = (EventHandlerNode*)ALLOC(sizeof(EventHandlerNode));
    new (node) EventHandlerNode{0, handler, priority, {}};
    auto& list = context->handler[id];
    EventHandlerNode* before = list.Head();
    while (before && (before->cursor || before->priority >= priority))
        before = list.Next(before);
    list.Link(node, LIST_LINK_BEFORE, before);
}

void EventUnregisterHandler(unsigned id, EventHandler handler) {
    EventContext* context = ActiveForHandlers(id, handler);
    auto& list = context->handler[id];
    for (EventHandlerNode* node = list.Head(); node; node = list.Next(node)) {
        if (!node->cursor && node->handler == handler) {
            node->~EventHandlerNode();
            FREE(node);
            return;
        }
    }
}

void EventHandlersClear(EventContext* context) {
    for (auto& list : context->handler) {
        while (EventHandlerNode* node = list.Head()) {
            ASSERT(!node->cursor);
            node->~EventHandlerNode();
            FREE(node);
        }
    }
}

// A cursor node keeps the walk's place, so handlers may register and
// unregister handlers of the same id, themselves included, while they run.
void EventHandlersCall(EventContext* context, unsigned flags, unsigned id, unsigned bytes, const void* data,
                       void* out) {
    ASSERT(id < EVENTS);
    unsigned stop = 0;
    EventHdr hdr = {flags, id, bytes, &stop, out};
    auto& list = context->handler[id];
    EventHandlerNode cursor = {1, nullptr, 0, {}};
    list.Link(&cursor, LIST_LINK_AFTER);
    while (EventHandlerNode* node = list.Next(&cursor)) {
        if (node->cursor)
            break;  // the place of an outer delivery of the same id
        list.Link(&cursor, LIST_LINK_AFTER, node);
        node->handler(&hdr, data);
        if (stop)
            break;
    }
}

static void DeliverRenderMismatch(EventContext* context, const void* data) {
    uint32_t words[4];
    memcpy(words, data, 8);
    if (words[0] == context->render.renderA && words[1] == context->render.renderB)
        return;
    words[2] = context->render.renderA;
    words[3] = context->render.renderB;
    EventHandlersCall(context, 0, EVENT_RENDER_MISMATCH, sizeof(words), words, nullptr);
}

void EventDispatch(EventContext* context, unsigned id, unsigned bytes, const void* data, bool replayed,
                   bool source) {
    ASSERT(context);
    EventStateUpdate(id, data);
    void* out = nullptr;
    switch (id) {
        case EVENT_TICK: {
            ASSERT(bytes == 4);
            uint32_t elapsed;
            memcpy(&elapsed, data, 4);
            context->clock = TimeContextAdvance(elapsed);
            break;
        }
        case EVENT_RENDER:
            EventTimerRunDue(context, context->clock);
            context->render = {0, 0, EVENT_IDLE_WAIT_MS};
            out = &context->render;
            break;
        case EVENT_START: {
            EventStartData start;
            ASSERT(bytes >= sizeof(start));
            memcpy(&start, data, sizeof(start));
            TimeContextSet((uint64_t)start.fileTimeHigh << 32 | start.fileTimeLow, start.startMs);
            context->flags |= EVENT_CONTEXT_STARTED;
            context->clock = context->clockStart = start.startMs;
            break;
        }
        case EVENT_CLOSE:
            context->flags |= EVENT_CONTEXT_CLOSING;
            break;
        case EVENT_REPLAY_MARK:
            context->flags |= EVENT_CONTEXT_REPLAY_MARK;
            break;
        case EVENT_RENDER_RESULT:
            ASSERT(bytes == 8);
            DeliverRenderMismatch(context, data);
            break;
    }
    EventRecordDelivered(context, id, bytes, data, source);
    if (id == EVENT_MARKER || id == EVENT_RENDER_RESULT)
        return;
    unsigned flags = (replayed ? EVENT_HDR_REPLAYED : 0) | (source ? EVENT_HDR_SOURCE : 0);
    context->flags &= ~(EVENT_CONTEXT_DISPATCH_REPLAYED | EVENT_CONTEXT_DISPATCH_SOURCE);
    context->flags |= (replayed ? EVENT_CONTEXT_DISPATCH_REPLAYED : 0) | (source ? EVENT_CONTEXT_DISPATCH_SOURCE : 0);
    EventHandlersCall(context, flags, id, bytes, data, out);
}

void EventDispatchQueue(EventContext* context, bool replayed) {
    CEventQueueReader reader(&context->queue);
    unsigned id;
    unsigned bytes;
    bool source;
    while (const void* data = reader.Next(&id, &bytes, &source))
        EventDispatch(context, id, bytes, data, replayed, source);
}
