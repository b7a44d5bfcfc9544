#pragma once

#include <cstdint>

#include "external/src/tonal/win32/src/tonal_result.h"

// The sample formats of the whole audio library.
enum SoundFormat : int32_t {
    SOUND_FORMAT_NONE = 0,
    SOUND_FORMAT_PCM8 = 1,
    SOUND_FORMAT_PCM16 = 2,
    SOUND_FORMAT_PCM24 = 3,
    SOUND_FORMAT_PCM32 = 4,
    SOUND_FORMAT_PCMFLOAT = 5,
    SOUND_FORMAT_ADPCM14 = 6,  // frames of 8 bytes holding 14 samples
    SOUND_FORMAT_ADPCM64 = 7,  // frames of 36 bytes holding 64 samples
    SOUND_FORMAT_ADPCM28 = 8,  // frames of 16 bytes holding 28 samples
    SOUND_FORMAT_BYTES1 = 9,   // compressed, counted in bytes
    SOUND_FORMAT_BYTES2 = 10,
    SOUND_FORMAT_MAX = SOUND_FORMAT_BYTES2,
};

// Time units, as bits: what a codec's length and position entries accept.
enum TimeUnit : uint32_t {
    TIMEUNIT_MS = 1,
    TIMEUNIT_PCM = 2,       // samples per channel
    TIMEUNIT_PCMBYTES = 4,
    TIMEUNIT_RAWBYTES = 8,  // file bytes from the start of the sample data
};

// Milliseconds to samples at a rate in Hz, truncated, in exact integer arithmetic (a
// float product drifts by whole float steps: 16 samples after an hour at 48 kHz).
// Results beyond 32 bits keep their low 32 bits, as every position in samples does.
inline uint64_t TonalMsToSamples64(uint64_t ms, uint32_t rate) {
    return ms * rate / 1000;
}
inline uint32_t TonalMsToSamples(uint32_t ms, uint32_t rate) {
    return uint32_t(TonalMsToSamples64(ms, rate));
}

TonalResult TonalFormatGetBits(int32_t format, uint32_t* bits);
TonalResult TonalSamplesToBytes(uint32_t samples, uint32_t* bytes, uint32_t channels, int32_t format);
TonalResult TonalBytesToSamples(uint32_t bytes, uint32_t* samples, uint32_t channels, int32_t format);
