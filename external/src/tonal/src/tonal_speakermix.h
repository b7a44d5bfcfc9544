#pragma once

#include <cstdint>

#include "external/src/tonal/win32/src/tonal_result.h"

namespace tonal {

enum SpeakerIndex : int32_t {
    SPEAKER_FL = 0,
    SPEAKER_FR = 1,
    SPEAKER_C = 2,
    SPEAKER_LFE = 3,
    SPEAKER_BL = 4,
    SPEAKER_BR = 5,
    SPEAKER_SL = 6,
    SPEAKER_SR = 7,
};

constexpr int32_t SPEAKER_MIX_LEVELS = 8;
constexpr int32_t SPEAKER_MIX_MAX_INPUTS = 16;

// How a sound's speaker mask lays its channels out.
enum SpeakerMaskKind : int32_t {
    SPEAKER_MASK_PLAIN = 0,
    SPEAKER_MASK_CENTRE = 1,  // every channel to the centre
    SPEAKER_MASK_PAIRS = 2,   // left, right, left, right ...
};

// The level matrix a connection needs for eight speaker levels: one row per
// speaker of the mode, in speaker order, and one column per input channel,
// row-major into `matrix` (room for 8 x 16). A column count of 0 means the
// layout has no matrix and the connection keeps its levels.
TonalResult SpeakerMixMatrix(const float levels[SPEAKER_MIX_LEVELS], int32_t speakerMode, int32_t inputs,
                             int32_t maskKind, float* matrix, int32_t* rows, int32_t* columns);

// The speakers that are rows of the matrix in a mode; -1 ends the list.
const int8_t* SpeakerMixRows(int32_t speakerMode);

}  // namespace tonal
