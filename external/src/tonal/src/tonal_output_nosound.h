#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_output.h"

namespace tonal {

// Outputs that make no sound: one pretends to play a ring at the mixer rate,
// the other mixes one block per system update.
OutputDescription* OutputNoSoundGetDescription();
OutputDescription* OutputNoSoundNrtGetDescription();

// The millisecond clock carried on in 64 bits past its wraps (every 49.7 days).
struct OutputNoSoundClock {
    uint64_t ms;
    uint32_t last;
    uint8_t started;
};
uint64_t OutputNoSoundClockAdvance(OutputNoSoundClock* clock, uint32_t now);

// The sample of a ring of `ringSamples` that the pretended play has reached
// after `ms` milliseconds: the core takes the position only within the ring,
// so it moves on evenly where a 32-bit count of samples would wrap (after
// 24.9 h at 48 kHz) into a ring whose length does not divide 2^32.
uint32_t OutputNoSoundClockPosition(int32_t rate, uint64_t ms, uint32_t ringSamples);

}  // namespace tonal
