#pragma once

#include "external/src/tonal/src/tonal_codec.h"

namespace tonal {

// RIFF/WAVE: PCM, float and their extensible forms read directly, any other
// format decoded to 16-bit PCM by the system's compression manager.
CodecDescription* CodecWavGetDescription();

}  // namespace tonal
