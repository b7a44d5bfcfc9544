#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_result.h"

namespace tonal {

// What a hardware channel hands DirectSound: levels in hundredths of a decibel
// (2000 x log10 of the gain, at most -10000), positions in buffer bytes.

// Linear 0..1; exactly 1 is 0 and 0 is silence (-8000 for float buffers, whose
// -10000 DirectSound would not take as silence).
int32_t DSoundVolume(float volume, bool floatSample);
// -1 left .. 1 right.
int32_t DSoundPan(float pan);
// The cone's outside volume: -10000 below 0.00001, 0 above 0.9999.
int32_t DSoundConeOutsideVolume(float volume);

// A channel position in a time unit (1 ms, 2 samples, 4 bytes) to buffer bytes
// and back; other units give RESULT_FORMAT.
TonalResult DSoundPositionToBytes(uint32_t position, uint32_t unit, float frequency, uint32_t frameBytes,
                                  uint32_t* bytes);
TonalResult DSoundBytesToPosition(uint32_t bytes, uint32_t unit, float frequency, uint32_t frameBytes,
                                  uint32_t* position);

}  // namespace tonal
