#pragma once

#include "external/src/tonal/src/tonal_output.h"

namespace tonal {

// Plays through an OpenAL 1.1 library loaded at run time: most of its sources
// become hardware channels, the last ones play the software mix as a queue of
// 16-bit blocks kept filled by the timer-driven block feeder.
OutputDescription* OutputOpenALGetDescription();

}  // namespace tonal
