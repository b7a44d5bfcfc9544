#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_output.h"

namespace tonal {

// What the Windows outputs share with the core beyond the output description.

// Copies at most length - 1 bytes of a device name and ends it; a null name or
// a length below 1 copies nothing.
void OutputCopyName(const char* text, char* name, int32_t length);

// The record lock shared by the outputs that record into a ring of their own:
// the length is clamped to the ring and the range split at its end; an offset
// beyond the ring gives empty regions and RESULT_INVALID_PARAM.
TonalResult OutputRingRecordLock(uint8_t* ring, uint32_t ringBytes, uint32_t offset, uint32_t length, void** first,
                                 void** second, uint32_t* firstLength, uint32_t* secondLength);

// The wave format every recording and the extensible outputs hand to Windows:
// WAVE_FORMAT_EXTENSIBLE, channel mask 0, PCM or IEEE-float sub-format.
struct OutputWaveFormat {
    uint8_t bytes[40];  // WAVEFORMATEXTENSIBLE
};
OutputWaveFormat OutputExtensibleFormat(int32_t format, uint32_t bits, int32_t channels, uint32_t rate);

}  // namespace tonal
