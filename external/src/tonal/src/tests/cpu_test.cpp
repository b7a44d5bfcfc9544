/*
 * Checks the meter's arithmetic by feeding it microsecond stamps, with one run on the real clock.
 * A pass opens with startAt and closes with stopAt, whose first argument is the percentage of the
 * old average to keep. The period runs from stop to stop, and excluded time is taken out of the
 * busy part.
 */
#include <gtest/gtest.h>

#include "external/src/tonal/src/tonal_cpu.h"

using tonal::CpuMeter;

namespace {

CpuMeter Fresh() {
    CpuMeter meter{};
    meter.clear();
    return meter;
}

}  // namespace

TEST(CpuMeter, SmoothedBusyShare) {
    CpuMeter meter = Fresh();
    // Passes of 250 us every 1000 us, smoothed with p = 95.
    uint32_t t = 1000;
    meter.stopAt(95, t);
    // At 95 percent the weight of the starting zeros is 0.95 to the power 400, which is negligible
    // by the end.
    for (int i = 0; i < 400; ++i) {
        // Starting 750 us after the last stop leaves 250 us busy in each 1000, hence 25 percent.
        meter.startAt(t + 750);
        t += 1000;
        meter.stopAt(95, t);
    }
    float usage;
    EXPECT_EQ(meter.getUsage(&usage), RESULT_OK);
    EXPECT_NEAR(usage, 25.0f, 0.5f);
    EXPECT_EQ(meter.getUsage(nullptr), RESULT_INVALID_PARAM);
}

TEST(CpuMeter, FirstPassKnownAnswer) {
    CpuMeter meter = Fresh();
    meter.startAt(100);
    meter.stopAt(50, 300);
    // period = 300, busy = 200 * 100 / (0.5 * 300), usage = 0.5 * busy.
    EXPECT_FLOAT_EQ(meter.period, 300.0f);
    EXPECT_FLOAT_EQ(meter.busy, 200.0f * 100.0f / 150.0f);
    EXPECT_FLOAT_EQ(meter.usage, 0.5f * 200.0f * 100.0f / 150.0f);
    EXPECT_EQ(meter.running, 0);
}

TEST(CpuMeter, StopWithoutStartDecays) {
    CpuMeter meter = Fresh();
    meter.startAt(100);
    meter.stopAt(50, 300);
    float busy = meter.busy, usage = meter.usage;
    meter.stopAt(50, 100);  // start stamp not below now
    EXPECT_FLOAT_EQ(meter.busy, busy * 0.5f);
    EXPECT_FLOAT_EQ(meter.usage, usage * 0.5f);
}

TEST(CpuMeter, NestedExclusionsCountOnceAndOnlyWhileRunning) {
    CpuMeter meter = Fresh();
    meter.excludeAt(true, 5);  // not running: ignored
    EXPECT_EQ(meter.nesting, 0u);
    meter.startAt(0);
    meter.excludeAt(true, 100);
    meter.excludeAt(true, 150);
    // This only closes the inner exclusion. The outer one runs from 100 to 400, so 300 us are
    // excluded once.
    meter.excludeAt(false, 200);
    EXPECT_EQ(meter.excluded, 0u);
    meter.excludeAt(false, 400);
    EXPECT_EQ(meter.excluded, 300u);
    meter.stopAt(0, 1000);
    // p = 0: usage is the pass's own share, 700 of 1000 us.
    EXPECT_FLOAT_EQ(meter.usage, 70.0f);
    EXPECT_EQ(meter.excluded, 0u);
}

TEST(CpuMeter, ClockDrivenPassesRun) {
    CpuMeter meter = Fresh();
    EXPECT_EQ(meter.start(), RESULT_OK);
    EXPECT_EQ(meter.exclude(true), RESULT_OK);
    EXPECT_EQ(meter.exclude(false), RESULT_OK);
    EXPECT_EQ(meter.stop(95), RESULT_OK);
    // Real elapsed time varies from run to run, so only the sign can be checked.
    EXPECT_GE(meter.usage, 0.0f);
}
