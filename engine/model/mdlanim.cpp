// The model clock: ticks of 1/100000 s advanced once per frame, with the
// periodic upkeep it drives. The clock is 64-bit so that it never wraps: a
// 32-bit count turned negative after six hours and froze every track that
// runs on it for as long again.
#include "engine/model/mdlimpostor.h"
#include "engine/model/mdlpreload.h"
#include "engine/model/mdlpriv.h"

namespace {

// Unused shared records are purged this often (10 s of model time).
const int32_t PURGE_TICKS = 1000000;

int64_t s_clock;
int32_t s_expiryTicks;

}  // namespace

int32_t ModelSecondsToTicks(float seconds) {
    const double ticks = (double)seconds * 100000.0;
    if (!(ticks > -2147483648.0))
        return INT32_MIN;
    return ticks < 2147483647.0 ? (int32_t)ticks : INT32_MAX;
}

void ModelAdvanceTime(float seconds) {
    const int32_t ticks = ModelSecondsToTicks(seconds);
    ImpostorsUpdate(s_clock);
    if (ticks > 0)
        s_clock += ticks;  // a negative frame time never turns the clock back
    ModelPreloadUpdate();
    s_expiryTicks = (int32_t)((uint32_t)s_expiryTicks + (uint32_t)ticks);
    if (s_expiryTicks >= PURGE_TICKS) {
        s_expiryTicks = 0;
        ModelFilePurgeUnused();
    }
    MtlSetExpire(ticks);
}

int64_t ModelGetClock() {
    return s_clock;
}
