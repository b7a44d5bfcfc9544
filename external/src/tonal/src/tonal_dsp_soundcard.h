#pragma once

#include "external/src/tonal/src/tonal_dspi.h"

namespace tonal {

// The root of the DSP network: reads the whole network for a block and
// hands it over in the output's sample format.
class DSPSoundCard : public DSPFilter {
public:
    TonalResult setup(const DspDescription* description) override;
    TonalResult release(bool freeMemory) override;

    // `*out` is where the caller wants the block. A float output may get a
    // pointer to the mix instead; any other format is converted into `*out`.
    TonalResult mix(float* in, void** out, uint32_t* length, int32_t channels, int32_t* outChannels,
                    int32_t speakerMode);

    float* conversion = nullptr;  // 16-byte aligned; null for a float output
    void* conversionRaw = nullptr;
};

}  // namespace tonal
