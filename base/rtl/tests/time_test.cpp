/*
 * Checks the conversions between file times and counts since 2001, the duration split and both
 * clock modes. A system-clock read is bracketed between two direct system reads, as its value is
 * not known beforehand, while the context-clock fixture supplies fixed times that can be compared
 * exactly. The mode is process-wide, so the fixture puts the system clock back after each test.
 */
#include "base/rtl/time.h"

#include <gtest/gtest.h>

#include "base/os/win32/core/exetime.h"
#include "base/rtl/prop.h"

// 2024-01-01 00:00 UTC: 8400 days after 2001-01-01.
const unsigned SECONDS_2024 = 8400 * 86400;

TEST(Time, EpochConversions) {
    EXPECT_EQ(TimeSecondsToFileTime(0), 0x01C07385C89DC000u);
    EXPECT_EQ(TimeFileTimeToSeconds(0x01C07385C89DC000), 0u);
    EXPECT_EQ(TimeSecondsToFileTime(SECONDS_2024), 133485408000000000u);
    EXPECT_EQ(TimeFileTimeToSeconds(133485408000000000 + 9999999), SECONDS_2024);  // truncates
    // The largest count converts without overflow because the product is formed in 64 bits.
    EXPECT_EQ(TimeSecondsToFileTime(0xFFFFFFFF), 0xFFFFFFFFull * 10000000 + 0x01C07385C89DC000);
}

TEST(Time, SplitDuration) {
    // Several cases sit on a threshold or one second below it: 2629743 is one short of a month, so
    // it gives 2629743 / 604800 = 4 weeks.
    struct Case {
        unsigned seconds, unit, count;
    } const cases[] = {
        {0, TIME_UNIT_SECONDS, 0},        {59, TIME_UNIT_SECONDS, 59},   {60, TIME_UNIT_MINUTES, 1},
        {3599, TIME_UNIT_MINUTES, 59},    {86399, TIME_UNIT_HOURS, 23},  {86400, TIME_UNIT_DAYS, 1},
        {604800, TIME_UNIT_WEEKS, 1},     {2629743, TIME_UNIT_WEEKS, 4}, {2629744, TIME_UNIT_MONTHS, 1},
        {31556925, TIME_UNIT_MONTHS, 11}, {31556926, TIME_UNIT_YEARS, 1}, {0xFFFFFFFF, TIME_UNIT_YEARS, 136},
    };
    for (const Case& c : cases) {
        TimeDuration d;
        TimeSplitDuration(c.seconds, &d);
        EXPECT_EQ(d.unit, c.unit) << c.seconds;
        EXPECT_EQ(d.count, c.count) << c.seconds;
    }
}

TEST(Time, SystemClockCountsFrom2001) {
    const uint64_t before = ExeTimeGetFileTime();
    const unsigned seconds = TimeGetSeconds();
    const unsigned minutes = TimeGetMinutes();
    const uint64_t after = ExeTimeGetFileTime();
    EXPECT_GT(seconds, SECONDS_2024);
    EXPECT_GE(seconds, TimeFileTimeToSeconds(before));
    EXPECT_LE(seconds, TimeFileTimeToSeconds(after));
    EXPECT_GE(minutes, TimeFileTimeToSeconds(before) / 60);
    EXPECT_LE(minutes, TimeFileTimeToSeconds(after) / 60);
    // The unsigned difference is read as signed, so a tick that wraps between the two reads still
    // compares correctly.
    EXPECT_LE((int)(TimeGetMs() - ExeTimeGetMs()), 0);
}

// A thread running a property context with a time context, in context mode.
class TimeContextClock : public testing::Test {
protected:
    void SetUp() override {
        m_context = PropContextCreate(0);
        PropContextSet(m_context);
        TimeUseContextClock();
    }
    // The context is taken off the thread before it is destroyed, so the thread does not keep a
    // dead one as current.
    void TearDown() override {
        TimeUseSystemClock();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }
    PropContext* m_context = nullptr;
};

TEST_F(TimeContextClock, ReadsAndAdvancesTheContextClock) {
    const uint64_t start = TimeSecondsToFileTime(SECONDS_2024);
    TimeContextSet(start, 0xFFFFFFF8);
    EXPECT_EQ(TimeGetMs(), 0xFFFFFFF8u);
    EXPECT_EQ(TimeGetFileTime(), start);
    EXPECT_EQ(TimeGetSeconds(), SECONDS_2024);
    EXPECT_EQ(TimeGetMinutes(), SECONDS_2024 / 60);

    EXPECT_EQ(TimeContextAdvance(16), 8u);  // the tick wraps like the system's
    EXPECT_EQ(TimeGetMs(), 8u);
    // 16 ms are 16 * 10000 file time units; the file time moves on although the tick has wrapped.
    EXPECT_EQ(TimeGetFileTime(), start + 160000);

    // The system tick stays the system's.
    EXPECT_LE((int)(TimeGetSystemMs() - ExeTimeGetMs()), 0);
    TimeUseSystemClock();
    EXPECT_NE(TimeGetFileTime(), start + 160000);
}

TEST_F(TimeContextClock, ThreadWithoutTimeContextReadsTheSystem) {
    // Context mode is still on here, but this context holds no time context, so reads fall back to
    // the system.
    PropContext* bare = PropContextCreate(PROP_CONTEXT_NO_SLOTS);
    PropContextSet(bare);
    EXPECT_LE((int)(TimeGetMs() - ExeTimeGetMs()), 0);
    EXPECT_GT(TimeGetSeconds(), SECONDS_2024);
    PropContextSet(m_context);
    PropContextDestroy(bare);
}

using TimeContextClockDeath = TimeContextClock;

// Each statement runs in a child process, so a time set in one case does not reach the next, and
// each starts with realTime still 0.
TEST_F(TimeContextClockDeath, Misuse) {
    EXPECT_EXIT(TimeGetMs(), testing::ExitedWithCode(1), "context->realTime");
    EXPECT_EXIT(TimeContextAdvance(1), testing::ExitedWithCode(1), "context->realTime");
    EXPECT_EXIT(TimeContextSet(0, 0), testing::ExitedWithCode(1), "failed: realTime");
    EXPECT_EXIT(
        {
            TimeContextSet(1, 0);
            TimeContextSet(2, 0);
        },
        testing::ExitedWithCode(1), "!context->realTime");
    EXPECT_EXIT(
        {
            PropContextSet(nullptr);
            TimeContextSet(1, 0);
        },
        testing::ExitedWithCode(1), "!PropIsDefault\\(\\)");
}
