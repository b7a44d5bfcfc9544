/*
 * Measures how much of the time between the ends of two passes an activity was busy, as a smoothed
 * percentage. start() stamps a pass, exclude() adds up the waits inside it, and stop() folds the
 * pass into running sums from which it derives the value getUsage() returns. Exclusions count only
 * while a pass is running, and stop() drops them for the next one.
 */
#include "external/src/tonal/src/tonal_cpu.h"

#include "external/src/tonal/win32/src/tonal_os.h"

namespace tonal {

namespace {

uint32_t Now() {
    uint32_t us;
    TonalTimeGetUs(&us);
    return us;
}

}  // namespace

void CpuMeter::clear() {
    startStamp = stopStamp = excludeStart = excludeEnd = previousStop = lastStop = 0;
    excluded = 0;
    nesting = 0;
    lastExclude = 0;
    running = 0;
}

TonalResult CpuMeter::start() {
    startAt(Now());
    return RESULT_OK;
}

TonalResult CpuMeter::stop(float smoothingPercent) {
    stopAt(smoothingPercent, Now());
    return RESULT_OK;
}

TonalResult CpuMeter::getUsage(float* out) const {
    if (!out)
        return RESULT_INVALID_PARAM;
    *out = usage;
    return RESULT_OK;
}

TonalResult CpuMeter::exclude(bool flag) {
    if (running)
        excludeAt(flag, Now());
    return RESULT_OK;
}

void CpuMeter::startAt(uint32_t now) {
    startStamp = now;
    running = 1;
}

void CpuMeter::stopAt(float smoothingPercent, uint32_t now) {
    float f = smoothingPercent * 0.01f;
    stopStamp = lastStop = now;
    uint32_t elapsed = now >= previousStop ? now - previousStop : 0;
    // Both sums decay by f, and the factor 1 - f scales them back to averages. With smoothing 0, a
    // pass of 2000 us that ends 10000 us after the previous stop gives a usage of 20.
    period = float(elapsed) + f * period;
    busy *= f;
    float window = (1.0f - f) * period;
    // An empty window (no time passed, or no smoothing left) adds nothing
    // rather than an infinity that would never decay.
    if (now > startStamp && window > 0.0f)
        busy += float(now - excluded - startStamp) * 100.0f / window;
    previousStop = now;
    excluded = 0;
    nesting = 0;
    running = 0;
    usage = (1.0f - f) * busy;
}

void CpuMeter::excludeAt(bool flag, uint32_t now) {
    if (!running)
        return;
    if (flag) {
        if (nesting == 0)
            excludeStart = now;
        ++nesting;
    } else if (nesting > 0) {
        // Nested waits are timed once, from the outermost begin to its matching end.
        if (--nesting == 0) {
            excludeEnd = now;
            if (excludeEnd > excludeStart)
                excluded += excludeEnd - excludeStart;
        }
    }
    lastExclude = uint8_t(flag);
}

}  // namespace tonal
