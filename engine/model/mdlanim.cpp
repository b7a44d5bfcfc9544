// The model clock: ticks of 1/100000 s advanced once per frame, with the
// periodic upkeep it drives. The animation pass joins it here.
#include "engine/model/mdlpriv.h"

namespace {

// Unused shared records are purged this often (10 s of model time).
const int32_t PURGE_TICKS = 1000000;

int32_t s_clock;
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
    s_clock = (int32_t)((uint32_t)s_clock + (uint32_t)ticks);  // wraps after about six hours
    s_expiryTicks = (int32_t)((uint32_t)s_expiryTicks + (uint32_t)ticks);
    if (s_expiryTicks >= PURGE_TICKS) {
        s_expiryTicks = 0;
        ModelFilePurgeUnused();
    }
}

int32_t ModelGetClock() {
    return s_clock;
}
