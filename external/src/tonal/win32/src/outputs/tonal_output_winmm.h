#pragma once

#include "external/src/tonal/src/tonal_output.h"

namespace tonal {

// Plays one endlessly looping wave-out header over the ring of blocks the mixer
// thread fills, and records through 100 short wave-in buffers.
OutputDescription* OutputWinMMGetDescription();

}  // namespace tonal
