#include "base/os/win32/core/exetime.h"
#include "base/os/win32/core/exetimetest.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>

TEST(ExeTime, FirstValueSitsJustPastAWrap) {
    struct Case {
        unsigned sysMs, first;
    } const cases[] = {
        {0x00000000, 0xFFFF0001},  // bit 7 clear: below the unsigned wrap
        {0x00000080, 0x7FFF0081},  // bit 7 set: below the signed wrap
        {0x0000FFFF, 0x80000000},
        {0x0001007F, 0xFFFF0080},
        {0x1234FF7F, 0xFFFFFF80},
        {0xFFFFFFFF, 0x80000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.sysMs + ExeTimeStartOffset(c.sysMs), c.first) << c.sysMs;
    for (unsigned sysMs = 0; sysMs < 0xFFFF0000; sysMs += 65521) {
        const unsigned offset = ExeTimeStartOffset(sysMs);
        const unsigned first = sysMs + offset;
        ASSERT_TRUE(offset & 1) << sysMs;  // never 0, the "not fixed" mark
        ASSERT_TRUE((first >= 0x7FFF0001 && first <= 0x80000000) || first >= 0xFFFF0001 || first == 0) << sysMs;
    }
}

// Times compare by signed difference, across both wraps.
TEST(ExeTime, ClockCrossesItsWraps) {
    const unsigned saved = ExeTimeGetMs();
    const DWORD savedAt = GetTickCount();
    for (unsigned start : {0xFFFFFFF0u, 0x7FFFFFF0u}) {
        ExeTimeTestSetMs(start);
        const unsigned before = ExeTimeGetMs();
        Sleep(40);
        const unsigned after = ExeTimeGetMs();
        EXPECT_LT((int)(before - start), 5);
        EXPECT_GE((int)(after - before), 30);
        EXPECT_LT((int)(after - before), 5000);
        if (start == 0xFFFFFFF0u)
            EXPECT_LT(after, before);  // unsigned order breaks
        else
            EXPECT_LT((int)after, (int)before);  // signed order breaks
    }
    ExeTimeTestSetMs(saved + (GetTickCount() - savedAt));
}

TEST(ExeTime, FileTimeIsTheSystemTime) {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const uint64_t system = (uint64_t)ft.dwHighDateTime << 32 | ft.dwLowDateTime;
    const uint64_t ours = ExeTimeGetFileTime();
    EXPECT_GE(ours, system);
    EXPECT_LT(ours - system, 10000000u);   // within a second
    EXPECT_GT(ours, 133485408000000000u);  // after 2024-01-01
}

// A counter of 1000 ticks per second reads in ms; the clock starts just
// below the unsigned wrap.
class ExePerfClockStep : public testing::Test {
protected:
    static constexpr unsigned START = 0xFFFFFF00;
    ExePerfClock m_clock = {1000, 0, START, START};
    unsigned Step(uint64_t counter, unsigned msSinceStart) {
        return ExePerfClockUpdate(&m_clock, counter, START + msSinceStart) - START;
    }
};

TEST_F(ExePerfClockStep, FollowsTheCounterWhileTheClocksAgree) {
    EXPECT_EQ(Step(10, 10), 10u);
    EXPECT_EQ(Step(60, 20), 60u);  // 40 ms apart still agree: the counter rules
    EXPECT_EQ(Step(1500, 1490), 1500u);
    // Past a second on both clocks, the base moved forward by one.
    EXPECT_EQ(m_clock.baseCounter, 1000u);
    EXPECT_EQ(m_clock.baseMs, START + 1000);
    EXPECT_EQ(Step(1600, 1590), 1600u);
}

TEST_F(ExePerfClockStep, CounterJumpResynchronisesToTheMsClock) {
    EXPECT_EQ(Step(100, 100), 100u);
    EXPECT_EQ(Step(5100, 116), 116u);  // counter 5 s ahead: the ms clock rules
    EXPECT_EQ(m_clock.baseCounter, 5100u);
    EXPECT_EQ(Step(5110, 126), 126u);  // and the counter refines it again
    EXPECT_EQ(Step(5110, 500), 500u);  // counter stalled: the ms clock rules
}

TEST_F(ExePerfClockStep, NeverBehindTheLastValue) {
    EXPECT_EQ(Step(180, 100), 180u);   // counter ahead within the tolerance
    EXPECT_EQ(Step(3180, 110), 180u);  // then it jumps: the ms clock is behind, hold
    EXPECT_EQ(Step(3190, 120), 190u);
    EXPECT_EQ(Step(1000, 130), 190u);  // a counter behind its base holds too
    EXPECT_EQ(Step(1010, 200), 200u);
}

TEST_F(ExePerfClockStep, RandomJumpsNeverGoBackwards) {
    uint64_t counter = 1000000;
    unsigned ms = 0, last = Step(counter, 0), x = 12345;
    for (int i = 0; i < 20000; ++i) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        ms += x % 20;
        switch (x >> 28) {
            case 0: counter += 1000 * (1 + (x >> 8) % 10); break;  // seconds ahead
            case 1: counter -= (x >> 8) % 300; break;              // behind
            case 2: break;                                          // stalled
            default: counter += x % 20 + (x >> 8) % 3; break;       // near the ms clock
        }
        const unsigned now = Step(counter, ms);
        ASSERT_GE((int)(now - last), 0) << i;
        last = now;
    }
}

TEST(ExePerfClock, ReadsTheSystemClocks) {
    ExePerfClock clock;
    ExePerfClockStart(&clock);
    EXPECT_GT(clock.frequency, 0u);
    unsigned last = ExePerfClockGetMs(&clock);
    const unsigned start = ExeTimeGetMs();
    while ((int)(ExeTimeGetMs() - start) < 50) {
        const unsigned now = ExePerfClockGetMs(&clock);
        ASSERT_GE((int)(now - last), 0);
        last = now;
    }
    EXPECT_LT(abs((int)(last - ExeTimeGetMs())), 100);
}
