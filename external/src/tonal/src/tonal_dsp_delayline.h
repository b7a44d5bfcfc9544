#pragma once

#include <cstdint>

#include "external/src/tonal/win32/src/tonal_result.h"

// The 16-bit line the modulated effects read between two frames: frames of
// `channels` samples, and one guard frame past the line's end that mirrors
// its first frame (the effect copies it), so a read at the last frame can
// blend with the next.

namespace tonal::dspfx {

struct GuardedLine {
    int16_t* buffer;
    int32_t length;
    int32_t capacity;  // frames the buffer holds before its guard frame
    int32_t channels;
    int32_t position;

    // Room for the longest line, at least four frames; zeroed.
    TonalResult Allocate(float milliseconds, int32_t rate, int32_t channelCount);
    void Free();
    void Reset();
    // A new length of at least four frames and at most the capacity; the line starts over.
    void Resize(int32_t frames);
};

}  // namespace tonal::dspfx
