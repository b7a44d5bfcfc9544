// The executive's millisecond clock. It starts close to its wrap: compare times by difference.
#pragma once

#include <cstdint>

unsigned ExeTimeGetMs();
uint64_t ExeTimeGetFileTime();  // 100-ns units since 1601-01-01 UTC

// The offset that turns the system's ms-since-boot reading sysMs, taken when
// the clock is first read, into the clock: it puts the first value just past
// 0x7FFF0000 or 0xFFFF0000, so every user meets a wrap within about a minute.
unsigned ExeTimeStartOffset(unsigned sysMs);

// A per-thread clock refined by the performance counter (the workers own one each).
struct ExePerfClock {
    uint64_t frequency;
    uint64_t baseCounter;
    unsigned baseMs;  // on the ExeTimeGetMs scale
    unsigned lastMs;  // the last value returned
};

void ExePerfClockStart(ExePerfClock* clock);
// Never goes backwards (by signed difference).
unsigned ExePerfClockGetMs(ExePerfClock* clock);

// ExePerfClockGetMs without the system: one step from a counter reading and an
// ExeTimeGetMs reading.
unsigned ExePerfClockUpdate(ExePerfClock* clock, uint64_t counter, unsigned ms);
