/*
 * Checks the sample converter between float and the integer PCM formats in both directions, and
 * for format pairs it turns down. FormatConvert hands its bool parameter to PcmForceScalar, so one
 * set of expectations holds the scalar and the vector code to identical results. FromFloat sends
 * single samples through for the saturation table; the other tests call the converter on arrays
 * directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_format_convert.h"
#include "external/src/tonal/src/tonal_pcm.h"
#include "external/src/tonal/src/tonal_pcm_test.h"

using namespace tonal;

namespace {

// One float through to an integer format, read back sign-extended.
int64_t FromFloat(float x, int32_t format) {
    // The fill makes a byte that the converter leaves unwritten show up as 0xEE instead of passing
    // for a zero sample.
    uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(TonalFormatConvert(out, &x, format, SOUND_FORMAT_PCMFLOAT, 1, 1, 1, 1.0f), RESULT_OK);
    switch (format) {
    case SOUND_FORMAT_PCM8:
        return int8_t(out[0]);
    case SOUND_FORMAT_PCM16:
        return int16_t(out[0] | out[1] << 8);
    case SOUND_FORMAT_PCM24:
        // The three bytes go to the top of the word so that the shift back copies the sign: 00 00
        // 80 becomes 0x80000000, then -8388608.
        return int32_t(uint32_t(out[0]) << 8 | uint32_t(out[1]) << 16 | uint32_t(out[2]) << 24) >> 8;
    default:
        return int32_t(uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24);
    }
}

// The scalar switch outlasts a single test, so TearDown puts it back to false; otherwise tests
// that run after a scalar one would inherit it.
class FormatConvert : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { PcmForceScalar(GetParam()); }
    void TearDown() override { PcmForceScalar(false); }
};

}  // namespace

TEST_P(FormatConvert, FloatToIntegersTruncatesAndSaturates) {
    struct Case {
        float x;
        int64_t pcm8, pcm16, pcm24, pcm32;
    } cases[] = {
        {1.0f, 127, 32767, 8388607, 2147483647},
        {-1.0f, -128, -32768, -8388608, -2147483647 - 1},
        {0.5f, 64, 16384, 4194304, 1073741824},
        {-3.0f, -128, -32768, -8388608, -2147483647},  // below -2^31: one above the least
        {2.0f, 127, 32767, 8388607, 2147483647},
        {0.999f, 127, 32735, 8380219, 2145336192},  // 0.99900001287 x 2^n, in float
        {-0.4f / 32768.0f, 0, 0, -102, -26214},  // toward zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(FromFloat(c.x, SOUND_FORMAT_PCM8), c.pcm8);
        EXPECT_EQ(FromFloat(c.x, SOUND_FORMAT_PCM16), c.pcm16);
        EXPECT_EQ(FromFloat(c.x, SOUND_FORMAT_PCM24), c.pcm24);
        EXPECT_EQ(FromFloat(c.x, SOUND_FORMAT_PCM32), c.pcm32);
    }
    EXPECT_EQ(FromFloat(std::nanf(""), SOUND_FORMAT_PCM32), 0);
}

TEST_P(FormatConvert, IntegersToFloatWithScaleAndStrides) {
    const uint8_t pcm8[] = {0x80, 0x7F, 0x00, 0x40};
    const int16_t pcm16[] = {-32768, 32767, 0, 16384};
    const uint8_t pcm24[] = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0x00, 0x00, 0x40};
    const int32_t pcm32[] = {-2147483647 - 1, 2147483647, 0, 1073741824};
    // In the last row 2147483647 / 2^31 needs more than float's 24 significant bits and rounds to
    // 1.0, while 8388607 / 2^23 above it is exact.
    const float expected[][4] = {
        {-1.0f, 127.0f / 128.0f, 0.0f, 0.5f},
        {-1.0f, 32767.0f / 32768.0f, 0.0f, 0.5f},
        {-1.0f, 8388607.0f / 8388608.0f, 0.0f, 0.5f},
        {-1.0f, 1.0f, 0.0f, 0.5f},
    };
    const void* inputs[] = {pcm8, pcm16, pcm24, pcm32};
    // inputs and expected are indexed by format - 1, which relies on the PCM formats being
    // numbered from 1 without gaps in this order.
    for (int32_t format = SOUND_FORMAT_PCM8; format <= SOUND_FORMAT_PCM32; ++format) {
        SCOPED_TRACE(format);
        float out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        // Into the right channel of four stereo frames, at half scale.
        ASSERT_EQ(TonalFormatConvert(out + 1, inputs[format - 1], SOUND_FORMAT_PCMFLOAT, format, 4, 2, 1, 0.5f),
                  RESULT_OK);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(out[2 * i], 9.0f);
            EXPECT_EQ(out[2 * i + 1], expected[format - 1][i] * 0.5f) << i;
        }
    }
}

TEST_P(FormatConvert, PairsWithoutFloatAreRefusedAndUnknownFormatsDoNothing) {
    int16_t in[2] = {1, 2};
    uint8_t out[4] = {7, 7, 7, 7};
    EXPECT_EQ(TonalFormatConvert(out, in, SOUND_FORMAT_PCM8, SOUND_FORMAT_PCM16, 2, 1, 1, 1.0f), RESULT_DSP_FORMAT);
    float f[2] = {0.5f, 0.5f};
    EXPECT_EQ(TonalFormatConvert(out, f, SOUND_FORMAT_ADPCM64, SOUND_FORMAT_PCMFLOAT, 2, 1, 1, 1.0f), RESULT_OK);
    EXPECT_EQ(TonalFormatConvert(f, out, SOUND_FORMAT_PCMFLOAT, SOUND_FORMAT_BYTES1, 2, 1, 1, 1.0f), RESULT_OK);
    // Both calls aimed at out must leave its 7s alone: the refused pair, and the ADPCM64 target
    // that returns RESULT_OK without writing.
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(f[0], 0.5f);
    // Float to float scales only.
    float g[2] = {};
    EXPECT_EQ(TonalFormatConvert(g, f, SOUND_FORMAT_PCMFLOAT, SOUND_FORMAT_PCMFLOAT, 2, 1, 1, 4.0f), RESULT_OK);
    EXPECT_EQ(g[1], 2.0f);
}

// Every 16-bit value through float and back comes out unchanged, in the
// scalar and the vector member alike.
TEST_P(FormatConvert, SixteenBitRoundTripsExactly) {
    // A 16-bit value over 32768 is exact in float, so truncation on the way back has nothing to
    // cut off: 32767 / 32768 times 32768 is 32767 again.
    std::vector<int16_t> in(65536), back(65536);
    for (int32_t i = 0; i < 65536; ++i)
        in[size_t(i)] = int16_t(i - 32768);
    std::vector<float> mid(65536);
    ASSERT_EQ(TonalFormatConvert(mid.data(), in.data(), SOUND_FORMAT_PCMFLOAT, SOUND_FORMAT_PCM16, 65536, 1, 1, 1.0f),
              RESULT_OK);
    ASSERT_EQ(TonalFormatConvert(back.data(), mid.data(), SOUND_FORMAT_PCM16, SOUND_FORMAT_PCMFLOAT, 65536, 1, 1,
                                 1.0f),
              RESULT_OK);
    EXPECT_EQ(in, back);
}

INSTANTIATE_TEST_SUITE_P(ScalarAndVector, FormatConvert, testing::Bool());
