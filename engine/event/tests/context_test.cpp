#include <windows.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "base/os/win32/ostime.h"
#include "engine/event/evttest.h"
#include "engine/event/tests/evttest.h"

namespace {

using EventContexts = EventManual;

TEST_F(EventContexts, StartEventCarriesItsHeaderAndTheCallersData) {
    EventContext* context = Create("hello");
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(PropContextGet(), nullptr);  // the creator's thread keeps its own context
    unsigned startTime = context->startTime;
    ASSERT_TRUE(Step(context, 7));
    // The first step only delivers the queued start event.
    ASSERT_EQ(SeenIds(), std::vector<unsigned>{EVENT_START});
    const SeenEvent& start = g_seen[0];
    EXPECT_EQ(start.flags, EVENT_HDR_SOURCE);
    ASSERT_EQ(start.data.size(), 16u + 5u);
    EventStartData header = SeenAs<EventStartData>(start);
    uint64_t fileTime = (uint64_t)header.fileTimeHigh << 32 | header.fileTimeLow;
    EXPECT_GT(fileTime, TIME_FILETIME_2001);
    EXPECT_EQ(header.startMs, startTime);
    EXPECT_EQ(header.bytes, 5u);
    EXPECT_EQ(start.data.substr(16), "hello");
    EXPECT_EQ(start.clock, startTime);  // the context clock starts at the start time
    EXPECT_TRUE(context->flags & EVENT_CONTEXT_STARTED);

    // From now on each step ticks and renders.
    g_seen.clear();
    In(context, [] {
        EventRegisterHandler(EVENT_TICK, Keep, 0);
        EventRegisterHandler(EVENT_RENDER, Keep, 0);
    });
    ASSERT_TRUE(Step(context, 30));
    ASSERT_EQ(SeenIds(), (std::vector<unsigned>{EVENT_TICK, EVENT_RENDER}));
    EXPECT_EQ(SeenAs<uint32_t>(g_seen[0]), 30u);
    EXPECT_EQ(g_seen[0].flags, EVENT_HDR_SOURCE);
    EXPECT_EQ(g_seen[0].clock, startTime + 30);
    EXPECT_EQ(SeenAs<uint32_t>(g_seen[1]), 30u);
}

TEST_F(EventContexts, ElapsedTimeIsClampedAndAdvancesTheContextClock) {
    EventContext* context = Create();
    ASSERT_TRUE(Started(context));
    In(context, [] { EventRegisterHandler(EVENT_TICK, Keep, 0); });
    unsigned clock = context->clock;
    struct Case {
        int ms;
        unsigned elapsed;
    };
    const Case cases[] = {
        {15 * 60 * 1000, 600000},  // a long pause
        {600000, 600000}, {599999, 599999}, {0, 0},
        {-10, 0},  // a time earlier than the last step
        {1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        g_seen.clear();
        ASSERT_TRUE(Step(context, c.ms));
        ASSERT_EQ(g_seen.size(), 1u);
        EXPECT_EQ(SeenAs<uint32_t>(g_seen[0]), c.elapsed);
        clock += c.elapsed;
        EXPECT_EQ(context->clock, clock);
        EXPECT_EQ(g_seen[0].clock, clock);
    }
}

void PostFromHandler(const EventHdr* hdr, const void* data) {
    Keep(hdr, data);
    // Posted during the delivery: waits for the next step.
    EventPost(EventContextGetActive(), 0, 99, nullptr, 0);
}

TEST_F(EventContexts, StepDeliversTickQueueTimersThenRender) {
    EventContext* context = Create();
    ASSERT_TRUE(Started(context));
    In(context, [] {
        EventRegisterHandler(EVENT_TICK, Keep, 0);
        EventRegisterHandler(EVENT_RENDER, Keep, 0);
        EventRegisterHandler(EVENT_POSTED, PostFromHandler, 0);
        EventTimerAdd(0, Keep, 5);
    });
    uint32_t word = 7;
    EXPECT_EQ(EventPost(context, 3, 42, &word, 4), 1u);
    ASSERT_TRUE(Step(context, 16));
    ASSERT_EQ(SeenIds(), (std::vector<unsigned>{EVENT_TICK, EVENT_POSTED, EVENT_TIMER, EVENT_RENDER}));
    EventPostedData posted = SeenAs<EventPostedData>(g_seen[1]);
    EXPECT_EQ(posted.code, 42u);
    EXPECT_EQ(posted.source, 3u);
    EXPECT_EQ(posted.bytes, 4u);
    EXPECT_EQ(g_seen[1].data.size(), 16u);
    EXPECT_EQ(g_seen[1].flags, EVENT_HDR_SOURCE);

    g_seen.clear();
    ASSERT_TRUE(Step(context, 16));
    ASSERT_EQ(SeenIds(), (std::vector<unsigned>{EVENT_TICK, EVENT_POSTED, EVENT_RENDER}));
    EXPECT_EQ(SeenAs<EventPostedData>(g_seen[1]).code, 99u);
}

TEST_F(EventContexts, LargePostIsOneRecordInAChunkOfWholeKilobytes) {
    EventContext* context = Create();
    ASSERT_TRUE(Started(context));
    In(context, [] { EventRegisterHandler(EVENT_POSTED, Keep, 0); });
    std::string data(20000, 'd');
    for (unsigned i = 0; i < data.size(); ++i)
        data[i] = (char)(i * 7);
    ASSERT_EQ(EventPost(context, 1, 2, data.data(), (unsigned)data.size()), 1u);
    EXPECT_EQ(context->queue.TestUsedChunks(), 1u);
    EXPECT_EQ(context->queue.TestFirstChunkCapacity(), 20480u);
    ASSERT_TRUE(Step(context, 1));
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(SeenAs<EventPostedData>(g_seen[0]).bytes, 20000u);
    EXPECT_EQ(g_seen[0].data.substr(12), data);
}

TEST_F(EventContexts, PostCloseRefusesLaterPostsAndEndsTheContext) {
    EventContext* context = Create();
    ASSERT_TRUE(Started(context));
    In(context, [] {
        EventRegisterHandler(EVENT_CLOSE, Keep, 0);
        EventRegisterHandler(EVENT_RENDER, Keep, 0);
        EventTimerAdd(0, Keep, 1);
        EventPostClose();
    });
    EXPECT_EQ(EventPost(context, 0, 1, nullptr, 0), 0u);
    EXPECT_EQ(EventTestContextCount(), 1u);
    EXPECT_FALSE(Step(context, 1));
    // The close event comes from the queue; neither the due timer nor the render follows it.
    EXPECT_EQ(SeenIds(), std::vector<unsigned>{EVENT_CLOSE});
    EXPECT_EQ(EventTestContextCount(), 0u);
}

int s_quitCallbacks;
void CountQuitCallback() {
    ++s_quitCallbacks;
}

TEST_F(EventContexts, QuitClosesEveryContextAtItsNextStep) {
    EventContext* interactive = Create();
    EventContext* other = Create("", 0);
    ASSERT_TRUE(Started(interactive));
    ASSERT_TRUE(Started(other));
    In(interactive, [] { EventRegisterHandler(EVENT_CLOSE, Keep, 0); });
    In(other, [] { EventRegisterHandler(EVENT_CLOSE, Keep, 1); });
    s_quitCallbacks = 0;
    EventSetQuitCallback(CountQuitCallback);
    EventQuit();
    EXPECT_FALSE(Step(other, 1));
    EXPECT_FALSE(Step(interactive, 1));
    ASSERT_EQ(SeenIds(), (std::vector<unsigned>{EVENT_CLOSE, EVENT_CLOSE}));
    EXPECT_EQ(g_seen[0].tag, 0u);
    EXPECT_EQ(g_seen[0].flags, EVENT_HDR_SOURCE);
    EXPECT_EQ(s_quitCallbacks, 1);
    EXPECT_EQ(EventTestContextCount(), 0u);
    // Nothing can start once the system quits.
    EXPECT_EQ(Create(), nullptr);
    EXPECT_EQ(EventTestContextCount(), 0u);
}

TEST_F(EventContexts, EndOfTheInteractiveContextQuitsTheOthers) {
    EventContext* interactive = Create();
    EventContext* other = Create("", 0);
    ASSERT_TRUE(Started(interactive));
    ASSERT_TRUE(Started(other));
    In(other, [] { EventRegisterHandler(EVENT_CLOSE, Keep, 0); });
    In(interactive, [] { EventPostClose(); });
    EXPECT_FALSE(Step(interactive, 1));
    EXPECT_TRUE(g_seen.empty());
    EXPECT_FALSE(Step(other, 1));
    EXPECT_EQ(SeenIds(), std::vector<unsigned>{EVENT_CLOSE});
}

struct HeapCase {
    EventSchedKey a;
    EventSchedKey b;
    bool aFirst;
};

TEST(EventSchedKey, EarlierDueThenSmallerSequenceBySignedDifference) {
    const HeapCase cases[] = {
        {{1000, 5}, {1000, 7}, true},
        {{1000, 7}, {1000, 5}, false},
        {{4294967290u, 1}, {10, 0}, true},  // 10 - 4294967290 wraps to 16
        {{999, 9}, {1000, 1}, true},
        {{1000, 0xFFFFFFFFu}, {1000, 2}, true},  // the sequence wraps too
    };
    for (const HeapCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.due << "/" << c.a.seq << " vs " << c.b.due << "/" << c.b.seq);
        EXPECT_EQ(c.a.Before(c.b), c.aFirst);
        EXPECT_FALSE(c.a.Before(c.a));
    }
}

using EventScheduler = EventManual;

const unsigned W1 = EVENT_TEST_WORKER + 1;
const unsigned W2 = EVENT_TEST_WORKER + 2;

TEST_F(EventScheduler, UnlimitedRateRunsTheInteractiveContextOncePerCall) {
    EventContext* context = Create();
    g_onStart = [] { EventRegisterHandler(EVENT_TICK, Keep, 0); };
    EventSetRate(0);
    for (unsigned call = 1; call <= 4; ++call) {
        EXPECT_EQ(EventSchedulerRun(TimeGetSystemMs(), W1), 0u);
        // The first call starts the context; each later one ticks it exactly once.
        EXPECT_EQ(g_seen.size(), call);
    }
    EXPECT_EQ(context->owner, W1);
    // Bound to the first worker: another worker leaves it alone and may sleep a little.
    EXPECT_EQ(EventSchedulerRun(TimeGetSystemMs(), W2), 1u);
    EXPECT_EQ(g_seen.size(), 4u);
}

TEST_F(EventScheduler, PacedContextWaitsForItsFramePeriod) {
    Create();
    g_onStart = [] { EventRegisterHandler(EVENT_TICK, Keep, 0); };
    EventSetRate(1);  // a period of one second from the context's making
    EXPECT_EQ(EventGetPeriodUs(), 1000000u);
    // Not due yet: the worker sleeps inside and never reports a sleep.
    for (unsigned call = 0; call < 3; ++call)
        EXPECT_EQ(EventSchedulerRun(TimeGetSystemMs(), W1), 0u);
    EXPECT_TRUE(g_seen.empty());
    // A period of 250 us or less is spun out within the call, so every call runs a step.
    EventSetRate(4000);
    for (unsigned call = 1; call <= 3; ++call) {
        EXPECT_EQ(EventSchedulerRun(TimeGetSystemMs(), W1), 0u);
        EXPECT_EQ(g_seen.size(), call);
    }
    EventSetRate(60);
    EXPECT_EQ(EventGetPeriodUs(), 16666u);
}

TEST_F(EventScheduler, IdleContextSleepsUntilAPostWakesIt) {
    EventContext* context = Create("", 0);
    g_onStart = [] { EventRegisterHandler(EVENT_POSTED, Keep, 0); };
    // Due again in ten minutes, but the worker looks again within 16 ms.
    EXPECT_EQ(EventSchedulerRun(TimeGetSystemMs(), W1), 16u);
    EXPECT_EQ(g_seen.size(), 1u);
    EXPECT_EQ((int)(context->sched.Priority().due - context->curTime), 600000);
    EXPECT_EQ(EventSchedulerRun(TimeGetSystemMs(), W1), 16u);
    EXPECT_EQ(g_seen.size(), 1u);

    std::thread poster([context] { EXPECT_EQ(EventPost(context, 0, 5, nullptr, 0), 1u); });
    poster.join();
    EXPECT_EQ(EventSchedulerRun(TimeGetSystemMs(), W2), 16u);
    ASSERT_EQ(SeenIds(), (std::vector<unsigned>{EVENT_START, EVENT_POSTED}));
}

// A tick that posts to its own context: the post lands after the step began
// and before the step takes the queue, so this very step delivers it.
void PostFromTick(const EventHdr* hdr, const void*) {
    EventUnregisterHandler(hdr->id, PostFromTick);
    EventPost(EventContextGetActive(), 0, 6, nullptr, 0);
}

TEST_F(EventScheduler, PostTakenByTheStepItWokeLeavesLaterPostsWaking) {
    EventContext* context = Create("", 0);
    g_onStart = [] { EventRegisterHandler(EVENT_POSTED, Keep, 0); };
    EventSchedulerRun(TimeGetSystemMs(), W1);
    In(context, [] { EventRegisterHandler(EVENT_TICK, PostFromTick, 0); });
    std::thread([context] { EXPECT_EQ(EventPost(context, 0, 5, nullptr, 0), 1u); }).join();
    EventSchedulerRun(TimeGetSystemMs(), W1);
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(SeenAs<EventPostedData>(g_seen[2]).code, 6u);

    // Nothing is queued, yet the wake that post made found the context out of
    // the heap: the context runs once more, so that a later post wakes it.
    std::thread([context] { EXPECT_EQ(EventPost(context, 0, 7, nullptr, 0), 1u); }).join();
    EventSchedulerRun(TimeGetSystemMs(), W2);
    ASSERT_EQ(g_seen.size(), 4u);
    EXPECT_EQ(SeenAs<EventPostedData>(g_seen[3]).code, 7u);
}

TEST_F(EventScheduler, IdleContextIsDueAtItsFirstTimer) {
    EventContext* context = Create("", 0);
    g_onStart = [] { EventTimerAdd(5.0f, Keep, 1); };
    EventSchedulerRun(TimeGetSystemMs(), W1);
    EXPECT_EQ(context->sched.Priority().due, context->curTime + 5000);
    // A timer added from outside a step wakes the context for its own due time.
    In(context, [] { EventTimerAdd(0.25f, Keep, 2); });
    EXPECT_EQ(context->sched.Priority().due, context->curTime + 250);
    // After a pause the context clock lags the system's: the wake still comes
    // a quarter second after the last step, not at the clock's own value.
    // (The lag is taken before the pause: the system clock may have ticked
    // between the context's creation and its start.)
    unsigned lag = context->curTime - context->clock;
    ASSERT_TRUE(Step(context, 700000));
    EXPECT_EQ(context->curTime - context->clock, lag + (700000 - EVENT_ELAPSED_MAX_MS));
    EventContextSetDue(context, context->curTime + 600000);  // as the scheduler leaves it
    In(context, [] { EventTimerAdd(0.25f, Keep, 3); });
    EXPECT_EQ(context->sched.Priority().due, context->curTime + 250);
}

// Many threads post at once: per sender the order holds, and nothing is lost or doubled.
TEST_F(EventContexts, PostsFromManyThreadsArriveInOrderPerSender) {
    EventContext* context = Create();
    ASSERT_TRUE(Started(context));
    In(context, [] { EventRegisterHandler(EVENT_POSTED, Keep, 0); });
    const unsigned threads = 8;
    const unsigned posts = 4000;
    std::atomic<unsigned> done{0};
    std::vector<std::thread> posters;
    for (unsigned t = 0; t < threads; ++t) {
        posters.emplace_back([context, t, &done] {
            for (unsigned i = 0; i < posts; ++i) {
                // Sizes vary so that records fall across chunk ends.
                char data[300];
                unsigned bytes = (i * 37 + t) % sizeof(data);
                memset(data, (int)(t + i), bytes);
                EXPECT_EQ(EventPost(context, t + 1, i, data, bytes), 1u);
            }
            done.fetch_add(1);
        });
    }
    // The steps run while the posts arrive.
    while (done.load() < threads)
        ASSERT_TRUE(Step(context, 1));
    for (std::thread& poster : posters)
        poster.join();
    ASSERT_TRUE(Step(context, 1));
    std::vector<unsigned> next(threads + 1, 0);
    for (const SeenEvent& seen : g_seen) {
        EventPostedData posted = SeenAs<EventPostedData>(seen);
        ASSERT_GE(posted.source, 1u);
        ASSERT_LE(posted.source, threads);
        ASSERT_EQ(posted.code, next[posted.source]);
        ++next[posted.source];
        unsigned t = posted.source - 1;
        ASSERT_EQ(posted.bytes, (posted.code * 37 + t) % 300);
        ASSERT_EQ(seen.data.size(), 12 + posted.bytes);
        ASSERT_EQ(seen.data.substr(12), std::string(posted.bytes, (char)(t + posted.code)));
    }
    EXPECT_EQ(g_seen.size(), threads * posts);
    for (unsigned t = 1; t <= threads; ++t)
        EXPECT_EQ(next[t], posts);
}

}  // namespace
