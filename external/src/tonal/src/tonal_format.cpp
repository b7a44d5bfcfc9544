/*
 * Converts between sample counts and byte sizes for each sound format. Both directions share the
 * tables indexed by format, and reject formats outside the known range before using them as an
 * index.
 */
#include "external/src/tonal/src/tonal_format.h"

namespace {

struct Frame {
    uint32_t bytes, samples;
};

// ADPCM framings, formats 6..8.
constexpr Frame kFrames[] = {{8, 14}, {36, 64}, {16, 28}};

const uint32_t kBits[] = {0, 8, 16, 24, 32, 32, 0, 0, 0, 0, 0};

bool Known(int32_t format) {
    return format >= SOUND_FORMAT_NONE && format <= SOUND_FORMAT_MAX;
}

bool IsAdpcm(int32_t format) {
    return format >= SOUND_FORMAT_ADPCM14 && format <= SOUND_FORMAT_ADPCM28;
}

}  // namespace

TonalResult TonalFormatGetBits(int32_t format, uint32_t* bits) {
    if (!Known(format))
        return RESULT_FORMAT;
    *bits = kBits[format];
    return RESULT_OK;
}

TonalResult TonalSamplesToBytes(uint32_t samples, uint32_t* bytes, uint32_t channels, int32_t format) {
    if (!Known(format))
        return RESULT_FORMAT;
    // From this format on a sample count is a byte count, and channels is ignored.
    if (format >= SOUND_FORMAT_BYTES1) {
        *bytes = samples;
        return RESULT_OK;
    }
    uint32_t perChannel;
    if (IsAdpcm(format)) {
        const Frame& frame = kFrames[format - SOUND_FORMAT_ADPCM14];
        // Rounds up to whole frames: 15 samples at 14 per 8-byte frame need 2 frames, 16 bytes per
        // channel. The 64-bit sum keeps large counts from wrapping.
        perChannel = uint32_t((uint64_t(samples) + frame.samples - 1) / frame.samples * frame.bytes);
    } else {
        perChannel = uint32_t(uint64_t(samples) * kBits[format] / 8);
    }
    *bytes = perChannel * channels;
    return RESULT_OK;
}

TonalResult TonalBytesToSamples(uint32_t bytes, uint32_t* samples, uint32_t channels, int32_t format) {
    if (!Known(format))
        return RESULT_FORMAT;
    if (format >= SOUND_FORMAT_BYTES1) {
        *samples = bytes;
        return RESULT_OK;
    }
    if (channels == 0)
        return RESULT_INVALID_PARAM;
    uint64_t total = 0;
    if (IsAdpcm(format)) {
        const Frame& frame = kFrames[format - SOUND_FORMAT_ADPCM14];
        total = uint64_t(bytes) * frame.samples / frame.bytes;
    } else if (kBits[format]) {
        // Multiplies before dividing to keep precision: 100 bytes of 16-bit stereo give 50
        // samples, 25 per channel. Formats with no bit size skip this and yield 0.
        total = uint64_t(bytes) * 8 / kBits[format];
    }
    *samples = uint32_t(total / channels);
    return RESULT_OK;
}
