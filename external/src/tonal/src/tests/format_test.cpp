/*
 * Pins the arithmetic that turns sample counts into bytes and back for the sound formats 0 to 10,
 * and milliseconds into samples. Tables of inputs and expected results drive most of it, with
 * separate calls for bad formats and large counts. The tests share no state.
 */
#include <gtest/gtest.h>

#include "external/src/tonal/src/tonal_format.h"

TEST(Format, Bits) {
    const uint32_t expect[] = {0, 8, 16, 24, 32, 32, 0, 0, 0, 0, 0};
    for (int32_t format = 0; format <= 10; ++format) {
        // Starting from 99 tells a stored 0 from an untouched variable.
        uint32_t bits = 99;
        EXPECT_EQ(TonalFormatGetBits(format, &bits), RESULT_OK);
        EXPECT_EQ(bits, expect[format]) << format;
    }
    uint32_t bits;
    EXPECT_EQ(TonalFormatGetBits(11, &bits), RESULT_FORMAT);
}

TEST(Format, SamplesAndBytesBothWays) {
    struct Case {
        int32_t format;
        uint32_t channels, samples, bytes, samplesBack;
    } cases[] = {
        {SOUND_FORMAT_NONE, 2, 100, 0, 0},
        {SOUND_FORMAT_PCM8, 2, 100, 200, 100},
        {SOUND_FORMAT_PCM16, 2, 100, 400, 100},
        {SOUND_FORMAT_PCM24, 1, 10, 30, 10},
        {SOUND_FORMAT_PCM32, 6, 3, 72, 3},
        {SOUND_FORMAT_PCMFLOAT, 1, 7, 28, 7},
        {SOUND_FORMAT_ADPCM14, 1, 15, 16, 28},  // two 8-byte frames
        {SOUND_FORMAT_ADPCM64, 1, 64, 36, 64},
        {SOUND_FORMAT_ADPCM28, 2, 29, 64, 56},
        {SOUND_FORMAT_BYTES1, 2, 1234, 1234, 1234},  // no channel factor
        {SOUND_FORMAT_BYTES2, 0, 5, 5, 5},
    };
    // ADPCM rounds up to whole blocks, so the way back can give more samples than went in: 29
    // samples on 2 channels take two blocks of 28, 64 bytes, which read back as 56.
    for (const Case& c : cases) {
        uint32_t bytes = 0, samples = 0;
        EXPECT_EQ(TonalSamplesToBytes(c.samples, &bytes, c.channels, c.format), RESULT_OK);
        EXPECT_EQ(bytes, c.bytes) << c.format;
        // Zero channels are refused on the way back, as the next test shows for PCM16, so that row
        // is checked one way only.
        if (c.channels) {
            EXPECT_EQ(TonalBytesToSamples(c.bytes, &samples, c.channels, c.format), RESULT_OK);
            EXPECT_EQ(samples, c.samplesBack) << c.format;
        }
    }
}

TEST(Format, ErrorsAndWideProducts) {
    uint32_t out;
    EXPECT_EQ(TonalBytesToSamples(36, &out, 1, SOUND_FORMAT_ADPCM64), RESULT_OK);
    EXPECT_EQ(out, 64u);
    EXPECT_EQ(TonalBytesToSamples(100, &out, 0, SOUND_FORMAT_PCM16), RESULT_INVALID_PARAM);
    EXPECT_EQ(TonalBytesToSamples(100, &out, 1, 11), RESULT_FORMAT);
    EXPECT_EQ(TonalSamplesToBytes(100, &out, 1, -1), RESULT_FORMAT);
    // The byte count times 8 does not fit 32 bits.
    EXPECT_EQ(TonalBytesToSamples(0xF0000000u, &out, 2, SOUND_FORMAT_PCM16), RESULT_OK);
    // 0xF0000000 bytes over 2 channels of 2 bytes each. A product cut to 32 bits would keep
    // 0x80000000 and give 0x04000000.
    EXPECT_EQ(out, 0x3C000000u);
}

TEST(Format, MillisecondsToSamples) {
    struct Case {
        uint32_t ms, rate, samples;
    } cases[] = {
        {0, 48000, 0},
        {1, 44100, 44},              // 44.1, truncated
        {999, 44100, 44055},         // 44055.9
        {3600000, 48000, 172800000}, // an hour: a float product gives 172800016
        {3600000, 44100, 158760000},
        {0xFFFFFFFFu, 1000, 0xFFFFFFFFu},  // the product passes 32 bits on the way
        {5000, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TonalMsToSamples(c.ms, c.rate), c.samples) << c.ms << " ms at " << c.rate << " Hz";
}
