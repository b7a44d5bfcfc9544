#pragma once

#include <cstdint>

#include "external/src/tonal/win32/src/tonal_result.h"

namespace tonal {

class SystemI;

// Matrices of per-speaker input levels for channels, one row per speaker and
// one column per input channel, kept for reuse: a stopped channel gives its
// block back and the next one takes it. The shape is fixed when the pool is
// tied to an initialised system; every writer goes through rowOf and setRow,
// so a row is never written that the block does not hold.
class SpeakerLevelsPool {
public:
    struct Slot {
        int32_t inUse;
        float* block;
    };

    void tie(SystemI* owner);
    TonalResult take(float** block);
    void giveBack(const float* block);
    void release();

    // The row that holds a speaker's levels in the system's speaker mode;
    // RESULT_INVALID_POSITION for a speaker the mode does not have.
    TonalResult rowOf(int32_t speaker, int32_t* row) const;
    // count levels of a row, clamped to 0..1; the rest of the row is kept.
    TonalResult setRow(float* block, int32_t row, const float* levels, int32_t count);
    TonalResult getRow(const float* block, int32_t row, float* levels, int32_t count) const;

    Slot* slots = nullptr;
    SystemI* system = nullptr;
    int32_t slotCount = 0;
    int32_t rows = 0;
    int32_t columns = 0;
};

// The rows a levels matrix needs in a speaker mode: every speaker a channel
// may be given levels for has one, even where the mode mixes to fewer output
// channels (two-channel matrix surround takes six speakers).
int32_t SpeakerLevelRows(int32_t speakerMode, int32_t outputChannels);

}  // namespace tonal
