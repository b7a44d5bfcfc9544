// What the profiling server offers tests.
#pragma once

#include <cstdint>

namespace tonal {

// The millisecond clock of the timestamps (null: the library's).
using ProfileClockFn = uint32_t (*)();
void ProfileSetClock(ProfileClockFn now);

}  // namespace tonal
