#pragma once

#include <cstdint>

#include "external/src/tonal/win32/src/tonal_result.h"

namespace tonal {

// Smoothed share of busy time of one activity (mixer, stream pass, update),
// measured between the ends of two passes, with waits inside a pass left out.
// The ...At forms take the microsecond stamp instead of reading the clock.
struct CpuMeter {
    uint32_t startStamp;
    uint32_t stopStamp;
    uint32_t excludeStart;
    uint32_t excludeEnd;
    uint32_t previousStop;
    uint32_t lastStop;
    float busy;
    float period;
    uint32_t reserved;
    float usage;
    uint8_t lastExclude;
    uint32_t excluded;
    uint32_t nesting;
    uint8_t running;

    void clear();
    TonalResult start();
    TonalResult stop(float smoothingPercent);
    TonalResult getUsage(float* out) const;
    TonalResult exclude(bool flag);

    void startAt(uint32_t now);
    void stopAt(float smoothingPercent, uint32_t now);
    void excludeAt(bool flag, uint32_t now);
};

}  // namespace tonal
