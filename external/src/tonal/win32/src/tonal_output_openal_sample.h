#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_sample.h"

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
// aligned, with a guard of four frames on either side for the resampler.
class SampleOpenAL : public Sample {
public:
    explicit SampleOpenAL(SystemI* system) : Sample(system) {}

    TonalResult release(bool freeThis) override;
    // A byte range within the data, wrapping to the start for the rest.
    TonalResult lockOwn(uint32_t offset, uint32_t length, void** first, void** second, uint32_t* firstLength,
                     uint32_t* secondLength) override;
    TonalResult unlockOwn(void* first, void* second, uint32_t firstLength, uint32_t secondLength) override;

    void* block = nullptr;  // the allocation the data lies in
    uint8_t* data = nullptr;
    uint8_t* guard = nullptr;  // the guard's copy: `ownGuard` or a block of its own
    uint8_t ownGuard[8] = {};
    uint32_t guardBytes = 0;
    uint32_t bytes = 0;
};

// The output's create-sample operation: a new sample, or an existing one given its data.
TonalResult OpenALCreateSample(OpenALOutput* output, uint32_t mode, const OpenALSampleDesc* desc,
                               SampleOpenAL** sample);

}  // namespace tonal
