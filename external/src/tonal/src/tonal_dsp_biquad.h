#pragma once

#include "external/src/tonal/src/tonal_dsp_effect.h"

namespace tonal::dspfx {

// Last two inputs and outputs of one channel of a direct-form-I biquad.
struct BiquadHistory {
    float x1, x2, y1, y2;
};

inline float BiquadStep(BiquadHistory& h, float x, float b0, float b1, float b2, float a1, float a2,
                        float inverseA0) {
    float y = (b0 * x + b1 * h.x1 + b2 * h.x2 - a1 * h.y1 - a2 * h.y2) * inverseA0;
    h.x2 = h.x1;
    h.x1 = x;
    h.y2 = h.y1;
    h.y1 = y;
    return y;
}

}  // namespace tonal::dspfx
