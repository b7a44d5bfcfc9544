// The executive's millisecond clock. It starts close to its wrap: compare times by difference.
#pragma once

#include <cstdint>

unsigned ExeTimeGetMs();
uint64_t ExeTimeGetFileTime();  // 100-ns units since 1601-01-01 UTC

// A per-thread clock refined by the performance counter (the workers own one each).
struct ExePerfClock {
    uint64_t frequency;
    uint64_t baseCounter;
    unsigned baseMs;
    unsigned lastMs;
};

void ExePerfClockStart(ExePerfClock* clock);
unsigned ExePerfClockGetMs(ExePerfClock* clock);
