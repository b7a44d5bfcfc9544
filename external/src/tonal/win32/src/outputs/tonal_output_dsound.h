#pragma once

#include "external/src/tonal/src/tonal_output.h"

namespace tonal {

// Plays the mix through one looping DirectSound secondary buffer of at least
// 500 ms that the mixer thread fills block by block, and records through
// DirectSound capture.
OutputDescription* OutputDSoundGetDescription();

}  // namespace tonal
