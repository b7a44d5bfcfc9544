/*
 * Manages the storage of a 16-bit delay line: Allocate fixes the capacity, and Resize then picks
 * the length in use and clears the line.
 */
#include "external/src/tonal/src/tonal_dsp_delayline.h"

#include <cstring>

#include "external/src/tonal/src/tonal_dsp_effect.h"
#include "external/src/tonal/src/tonal_memory.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_dsp_delayline"

namespace tonal::dspfx {

TonalResult GuardedLine::Allocate(float milliseconds, int32_t rate, int32_t channelCount) {
    channels = channelCount;
    capacity = FramesOf(milliseconds, rate);
    if (capacity < 4) capacity = 4;
    // The extra frame is the guard: 20 ms at 48000 Hz gives 960 frames and room for 961.
    buffer = static_cast<int16_t*>(TONAL_CALLOC(uint32_t(capacity + 1) * uint32_t(channels) * 2u));
    return buffer ? RESULT_OK : RESULT_MEMORY;
}

void GuardedLine::Free() {
    if (buffer) TONAL_FREE(buffer);
    buffer = nullptr;
}

// Needs an allocated buffer, and clears the guard frame too.
void GuardedLine::Reset() {
    position = 0;
    memset(buffer, 0, size_t(capacity + 1) * size_t(channels) * sizeof(int16_t));
}

void GuardedLine::Resize(int32_t frames) {
    if (frames < 4) frames = 4;
    length = frames < capacity ? frames : capacity;
    Reset();
}

}  // namespace tonal::dspfx
