#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_sample_software.h"

namespace tonal {

struct OpenALOutput;

// The caller supplies the sample's data.
constexpr uint32_t OPENAL_MODE_USER_DATA = 0x10000000;

struct OpenALSampleDesc {
    int32_t format;  // SoundFormat
    int32_t channels;
    uint32_t length;           // samples
    uint32_t compressedBytes;  // the formats counted in bytes
};

// A sound for the OpenAL hardware channels: its PCM in pool memory, 16-byte
// aligned, with a guard of four frames on either side for the resampler. It
// is a software sample in all but how it is made and freed, so that the
// channel's wavetable unit reads it in place and its loop guard is kept.
class SampleOpenAL : public SampleSoftware {
public:
    explicit SampleOpenAL(SystemI* system) : SampleSoftware(system) {}

    TonalResult release(bool freeThis) override;
    // A byte range within the data, wrapping to the start for the rest; a
    // length over the data's is cut to it.
    TonalResult lockOwn(uint32_t offset, uint32_t length, void** first, void** second, uint32_t* firstLength,
                        uint32_t* secondLength) override;
};

// The output's create-sample operation: a new sample, or an existing one given its data.
TonalResult OpenALCreateSample(OpenALOutput* output, uint32_t mode, const OpenALSampleDesc* desc,
                               SampleOpenAL** sample);

}  // namespace tonal
