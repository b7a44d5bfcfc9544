#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_sample.h"

struct IDirectSoundBuffer;
struct IDirectSound3DBuffer;

namespace tonal {

struct DSoundOutput;

// Sound modes the DirectSound buffers are made by.
enum DSoundMode : uint32_t {
    DSMODE_3D = 0x10,
    DSMODE_UNIQUE = 0x20000,  // played on its own buffer, never duplicated
};

// What a sample is made of.
struct DSoundSampleDesc {
    int32_t format;  // SoundFormat
    int32_t channels;
    uint32_t length;  // samples
    uint32_t channelMask;
};

// A sound held in a DirectSound secondary buffer of its own. The library's sample
// data is signed; 8-bit buffers hold it unsigned, so a lock shows it signed and the
// unlock stores it back.
class SampleDSound : public Sample {
public:
    explicit SampleDSound(SystemI* system) : Sample(system) {}

    TonalResult release(bool freeThis) override;
    TonalResult lockOwn(uint32_t offset, uint32_t length, void** first, void** second, uint32_t* firstLength,
                     uint32_t* secondLength) override;
    TonalResult unlockOwn(void* first, void* second, uint32_t firstLength, uint32_t secondLength) override;

    IDirectSoundBuffer* buffer = nullptr;
    IDirectSound3DBuffer* buffer3D = nullptr;
    DSoundOutput* output = nullptr;
    uint8_t software = 1;
    uint32_t bytes = 0;
    int32_t rate = 0;
};

// Makes the sample's buffer (a new sample when *sample is null). Without a
// description only the empty sample is made.
TonalResult DSoundCreateSample(DSoundOutput* output, uint32_t mode, const DSoundSampleDesc* desc,
                               SampleDSound** sample);

}  // namespace tonal
