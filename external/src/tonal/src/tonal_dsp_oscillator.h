#pragma once

#include "external/src/tonal/src/tonal_dsp_desc.h"

namespace tonal {

// "Tonal Oscillator": one channel of sine, square, saws, triangle or noise.
DspDescription* TonalDspOscillatorGetDescription();

struct DSPOscillator {
    float phaseStep;  // frequency / output rate
    int32_t type;
    float frequency;
    int32_t direction;
    float phase;
};

}  // namespace tonal
