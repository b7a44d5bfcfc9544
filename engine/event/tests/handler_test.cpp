/*
 * Exercises how an event travels through a context's handler list: the order of the calls,
 * stopping, changes to the list during a delivery, and the flags that handlers see. Small handlers
 * record themselves in g_seen under a tag of their own, so a test compares the list of tags with
 * the expected order of calls. Most deliveries go straight to EventDispatch, so the contexts need
 * not be started; the marker test starts its context first because it goes through the queue and a
 * step.
 */
#include <cstring>

#include "engine/event/tests/evttest.h"

namespace {

using EventHandlers = EventManual;

void First(const EventHdr* hdr, const void* data) {
    KeepEvent(hdr, data, 1);
}
void Second(const EventHdr* hdr, const void* data) {
    KeepEvent(hdr, data, 2);
}
void Third(const EventHdr* hdr, const void* data) {
    KeepEvent(hdr, data, 3);
}
// Records itself before it sets the stop flag through the header's pointer, so its tag still shows
// in the result.
void Stopper(const EventHdr* hdr, const void* data) {
    KeepEvent(hdr, data, 4);
    *hdr->stop = 1;
}
// Unregisters the very entry the walk stands on; the walk must still find the next one.
void LeavesItself(const EventHdr* hdr, const void* data) {
    KeepEvent(hdr, data, 5);
    EventUnregisterHandler(hdr->id, LeavesItself);
}
// Adds one handler ahead of the walk and one behind it.
void AddsOthers(const EventHdr* hdr, const void* data) {
    KeepEvent(hdr, data, 6);
    EventUnregisterHandler(hdr->id, AddsOthers);
    // The other handlers in that test have priority 0, so 10 lands before the walk's place and -10
    // after it.
    EventRegisterHandler(hdr->id, Third, 10);
    EventRegisterHandler(hdr->id, Second, -10);
}

std::vector<unsigned> Tags() {
    std::vector<unsigned> tags;
    for (const SeenEvent& seen : g_seen)
        tags.push_back(seen.tag);
    return tags;
}

// Bypasses the queue, so the handlers have run by the time it returns. Callers wrap it in In,
// which makes the context active.
void Deliver(EventContext* context, unsigned id) {
    uint32_t word = 0;
    EventDispatch(context, id, sizeof(word), &word, false, true);
}

TEST_F(EventHandlers, HigherPriorityFirstThenRegistrationOrder) {
    EventContext* context = Create();
    In(context, [&] {
        EventRegisterHandler(EVENT_APP_ACTIVE, First, 0);
        EventRegisterHandler(EVENT_APP_ACTIVE, Second, 0);
        EventRegisterHandler(EVENT_APP_ACTIVE, Third, 1);
        Deliver(context, EVENT_APP_ACTIVE);
    });
    EXPECT_EQ(Tags(), (std::vector<unsigned>{3, 1, 2}));
    EXPECT_EQ(g_seen[0].flags, EVENT_HDR_SOURCE);
}

TEST_F(EventHandlers, StopKeepsTheEventFromLaterHandlers) {
    EventContext* context = Create();
    In(context, [&] {
        EventRegisterHandler(EVENT_FOCUS_LOST, First, 2);
        EventRegisterHandler(EVENT_FOCUS_LOST, Stopper, 1);
        EventRegisterHandler(EVENT_FOCUS_LOST, Second, 0);
        Deliver(context, EVENT_FOCUS_LOST);
    });
    // Stopper runs second and is recorded; Second, at priority 0, is never reached.
    EXPECT_EQ(Tags(), (std::vector<unsigned>{1, 4}));
}

TEST_F(EventHandlers, HandlersMayChangeTheListWhileItIsWalked) {
    EventContext* context = Create();
    In(context, [&] {
        EventRegisterHandler(EVENT_FOCUS_GAINED, First, 0);
        EventRegisterHandler(EVENT_FOCUS_GAINED, LeavesItself, 0);
        EventRegisterHandler(EVENT_FOCUS_GAINED, AddsOthers, 0);
        EventRegisterHandler(EVENT_FOCUS_GAINED, First, 0);  // twice: runs twice
        Deliver(context, EVENT_FOCUS_GAINED);
    });
    // The one added ahead of the walk waits for the next delivery; the one behind it runs now.
    EXPECT_EQ(Tags(), (std::vector<unsigned>{1, 5, 6, 1, 2}));
    g_seen.clear();
    In(context, [&] { Deliver(context, EVENT_FOCUS_GAINED); });
    // LeavesItself and AddsOthers are gone, so the list is now Third at 10, First twice at 0 and
    // Second at -10.
    EXPECT_EQ(Tags(), (std::vector<unsigned>{3, 1, 1, 2}));
    // Unregistering removes the first registration only.
    g_seen.clear();
    In(context, [&] {
        EventUnregisterHandler(EVENT_FOCUS_GAINED, First);
        EventUnregisterHandler(EVENT_FOCUS_GAINED, LeavesItself);  // gone already: nothing
        Deliver(context, EVENT_FOCUS_GAINED);
    });
    EXPECT_EQ(Tags(), (std::vector<unsigned>{3, 1, 2}));
}

TEST_F(EventHandlers, ReplayedAndSourceFlagsReachHandlersAndTheContext) {
    EventContext* context = Create();
    unsigned contextFlags[4];
    // A handler is a plain function pointer, so the lambda cannot capture the local array and
    // reaches it through this static pointer.
    static unsigned* s_flags;
    s_flags = contextFlags;
    In(context, [&] {
        EventRegisterHandler(EVENT_WINDOW_MOVE, [](const EventHdr* hdr, const void* data) {
            Keep(hdr, data);
            // Keep has already added its record, so size() - 1 is the index of the current
            // delivery.
            s_flags[g_seen.size() - 1] = EventContextGetActive()->flags;
        }, 0);
        uint32_t words[2] = {1, 2};
        // Bit 0 of i is passed as replayed and bit 1 as source. For i = 2 the header flags are 2
        // and the context has 0x200 set while the handler runs.
        for (unsigned i = 0; i < 4; ++i)
            EventDispatch(context, EVENT_WINDOW_MOVE, sizeof(words), words, i & 1, (i & 2) != 0);
    });
    ASSERT_EQ(g_seen.size(), 4u);
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(g_seen[i].flags, i);
        EXPECT_EQ((contextFlags[i] >> 8) & 3, i);
    }
}

TEST_F(EventHandlers, ReplayedRenderResultDeliversAMismatchOnly) {
    EventContext* context = Create();
    // The first two values are the context's own result. The replayed pair 11, 22 equals it and
    // delivers nothing; 11, 23 differs and delivers one mismatch.
    context->render = {11, 22, 600000};
    In(context, [&] {
        EventRegisterHandler(EVENT_RENDER_MISMATCH, Keep, 0);
        uint32_t same[2] = {11, 22};
        EventDispatch(context, EVENT_RENDER_RESULT, sizeof(same), same, true, true);
        uint32_t other[2] = {11, 23};
        EventDispatch(context, EVENT_RENDER_RESULT, sizeof(other), other, true, true);
        uint32_t marker = 3;
        EventDispatch(context, EVENT_MARKER, sizeof(marker), &marker, false, true);
    });
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].id, (unsigned)EVENT_RENDER_MISMATCH);
    // The mismatch carries neither flag, though the result that caused it was dispatched with
    // both.
    EXPECT_EQ(g_seen[0].flags, 0u);
    uint32_t words[4];
    ASSERT_EQ(g_seen[0].data.size(), sizeof(words));
    memcpy(words, g_seen[0].data.data(), sizeof(words));
    // The replayed pair comes first, then the context's own.
    EXPECT_EQ(words[0], 11u);
    EXPECT_EQ(words[1], 23u);
    EXPECT_EQ(words[2], 11u);
    EXPECT_EQ(words[3], 22u);
}

TEST_F(EventHandlers, MarkersAreQueuedButReachNoHandler) {
    EventContext* context = Create();
    // The first step is spent on the start event, so it has to be over before the marker's own
    // step can be observed.
    ASSERT_TRUE(Started(context));
    EventPostMarker(context, 9);
    EXPECT_FALSE(context->queue.IsEmpty());
    ASSERT_TRUE(Step(context, 1));
    EXPECT_TRUE(context->queue.IsEmpty());
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(EventHandlers, ContextParamIsKept) {
    EventContext* context = Create();
    In(context, [] { EventContextSetParam(1234); });
    EXPECT_EQ(context->mapId, 1234u);
    // In clears the active context when it returns, so outside it there is none.
    EXPECT_EQ(EventContextGetActive(), nullptr);
    In(context, [context] {
        EXPECT_EQ(EventContextGetActive(), context);
        EXPECT_FALSE(EventContextIsPlayback());
    });
}

}  // namespace
