// Posting into a context's queue from any thread.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/time.h"
#include "engine/event/evtint.h"

unsigned EventPost(EventContext* context, unsigned source, unsigned code, const void* data, unsigned bytes) {
    ASSERT_TEXT(context, "contextPtr");
    if (!context)
        return 0;
    // A playback gets these events from its record.
    if ((context->flags & EVENT_CONTEXT_PLAYBACK) && !source)
        return 1;
    EventPostedData header = {code, source, bytes};
    if (!context->queue.Push(EVENT_POSTED, sizeof(header), &header, bytes, data))
        return 0;
    // The interactive context is stepped every frame anyway; another one is
    // woken by the first post after its step began (the step clears the mark
    // before it takes the queue, so it finds every record posted behind it).
    if (!(context->flags & EVENT_CONTEXT_INTERACTIVE) && !context->wakePending.exchange(true))
        EventContextWake(context, TimeGetSystemMs());
    return 1;
}

void EventPostClose() {
    EventContext* context = EventContextGetActive();
    ASSERT(context);
    context->queue.Push(EVENT_CLOSE, 0, nullptr);
    EventContextSetDue(context, context->curTime);
}

void EventPostMarker(EventContext* context, unsigned n) {
    ASSERT_TEXT(context, "contextPtr");
    if (context->flags & EVENT_CONTEXT_PLAYBACK) {
        bool awaited;
        {
            CCritSectLock lock(&context->markerLock);
            context->markers.SetBit(n);
            awaited = n == context->awaitMarker;
        }
        if (awaited)
            EventContextWake(context, TimeGetSystemMs());
        return;
    }
    uint32_t word = n;
    context->queue.Push(EVENT_MARKER, sizeof(word), &word);
}
