#include <cstring>

#include "engine/event/tests/evttest.h"

namespace {

using EventTimers = EventManual;

std::vector<EventTimerData> TimerData() {
    std::vector<EventTimerData> out;
    for (const SeenEvent& seen : g_seen) {
        EXPECT_EQ(seen.id, (unsigned)EVENT_TIMER);
        EXPECT_EQ(seen.flags, 0u);
        out.push_back(SeenAs<EventTimerData>(seen));
    }
    return out;
}

TEST_F(EventTimers, FireAtTheFirstRenderWhoseClockHasPassedTheDelay) {
    EventContext* context = Create();
    g_onStart = [] { EventTimerAdd(0.5f, Keep, 77); };
    ASSERT_TRUE(Started(context));
    unsigned start = context->clockStart;
    ASSERT_TRUE(Step(context, 200));
    ASSERT_TRUE(Step(context, 250));
    EXPECT_TRUE(g_seen.empty());
    ASSERT_TRUE(Step(context, 100));
    std::vector<EventTimerData> fired = TimerData();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].param, 77u);
    EXPECT_FLOAT_EQ(fired[0].seconds, (context->clock - start) / 1000.0f);
    EXPECT_FLOAT_EQ(fired[0].seconds, 0.55f);
    // Once only.
    g_seen.clear();
    ASSERT_TRUE(Step(context, 1000));
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(EventTimers, RemoveTakesOneOfTwoEqualTimers) {
    EventContext* context = Create();
    ASSERT_TRUE(Started(context));
    In(context, [] {
        EventTimerAdd(0.1f, Keep, 1);
        EventTimerAdd(0.1f, Keep, 1);
        EventTimerAdd(0.1f, Keep, 2);
        EventTimerRemove(Keep, 1);
        EventTimerRemove(Keep, 3);  // no such timer
    });
    ASSERT_TRUE(Step(context, 100));
    std::vector<EventTimerData> fired = TimerData();
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].param + fired[1].param, 3u);
}

TEST_F(EventTimers, NegativeDelayFiresAtTheNextRender) {
    EventContext* context = Create();
    ASSERT_TRUE(Started(context));
    In(context, [] { EventTimerAdd(-2.0f, Keep, 9); });
    ASSERT_TRUE(Step(context, 0));
    std::vector<EventTimerData> fired = TimerData();
    ASSERT_EQ(fired.size(), 1u);
    // The seconds since it was set, not since it was due.
    EXPECT_EQ(fired[0].seconds, 0.0f);
}

void Rearm(const EventHdr* hdr, const void* data) {
    Keep(hdr, data);
    EventTimerData timer;
    memcpy(&timer, data, sizeof(timer));
    if (timer.param < 3)
        EventTimerAdd(0, Rearm, timer.param + 1);
}

TEST_F(EventTimers, TimerAddedWithNoDelayByATimerFiresInTheSameRun) {
    EventContext* context = Create();
    ASSERT_TRUE(Started(context));
    In(context, [] { EventTimerAdd(0.02f, Rearm, 1); });
    ASSERT_TRUE(Step(context, 10));
    EXPECT_TRUE(g_seen.empty());
    ASSERT_TRUE(Step(context, 10));
    std::vector<EventTimerData> fired = TimerData();
    ASSERT_EQ(fired.size(), 3u);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(fired[i].param, i + 1);
}

TEST_F(EventTimers, TimersFollowTheContextClockNotTheSystemClock) {
    EventContext* context = Create();
    ASSERT_TRUE(Started(context));
    In(context, [] { EventTimerAdd(700.0f, Keep, 1); });  // beyond the longest tick
    ASSERT_TRUE(Step(context, 3600000));  // an hour passes, the clock moves 600 s
    EXPECT_TRUE(g_seen.empty());
    ASSERT_TRUE(Step(context, 100000));
    ASSERT_EQ(TimerData().size(), 1u);
    EXPECT_FLOAT_EQ(TimerData()[0].seconds, 700.0f);
}

TEST_F(EventTimers, TimersAreFreedWithTheirContext) {
    EventContext* context = Create();
    ASSERT_TRUE(Started(context));
    In(context, [] {
        for (unsigned i = 0; i < 100; ++i)
            EventTimerAdd((float)i, Keep, i);
    });
    EXPECT_EQ(context->timers.Count(), 100u);
    In(context, [] { EventPostClose(); });
    EXPECT_FALSE(Step(context, 1));
    EXPECT_TRUE(g_seen.empty());
}

}  // namespace
