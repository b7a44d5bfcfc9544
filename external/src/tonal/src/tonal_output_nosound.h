#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_output.h"

namespace tonal {

// Outputs that make no sound: one pretends to play a ring at the mixer rate,
// the other mixes one block per system update.
OutputDescription* OutputNoSoundGetDescription();
OutputDescription* OutputNoSoundNrtGetDescription();

// The sample the pretended play has reached after `ms` milliseconds; the
// product is kept in 64 bits so that it does not wrap after 89 s at 48 kHz.
uint32_t OutputNoSoundClockPosition(int32_t rate, uint32_t ms);

}  // namespace tonal
