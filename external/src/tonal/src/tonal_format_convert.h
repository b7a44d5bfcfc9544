#pragma once

#include <cstdint>

#include "external/src/tonal/win32/src/tonal_result.h"

namespace tonal {

// Converts `count` samples between PCM formats (SoundFormat 1-5), one of
// which is float; strides are in samples so that one call can serve one
// channel of an interleaved buffer. Float to integer truncates toward zero
// and saturates. A pair without float on either side is RESULT_DSP_FORMAT.
TonalResult TonalFormatConvert(void* out, const void* in, int32_t outFormat, int32_t inFormat, uint32_t count,
                               int32_t outStride, int32_t inStride, float scale);

}  // namespace tonal
