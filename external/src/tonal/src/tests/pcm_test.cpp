#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_pcm.h"
#include "external/src/tonal/src/tests/guard_page.h"
#include "external/src/tonal/src/tonal_pcm_test.h"

using namespace tonal;

namespace {

// Runs a test body once on the vector members (when the processor has them)
// and once with the scalar members forced.
class PcmPaths : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { PcmForceScalar(GetParam()); }
    void TearDown() override { PcmForceScalar(false); }
};

ResamplePosition Fixed(uint32_t hi, uint32_t lo) {
    return {lo, hi};
}

// Runs the vector members with the eight-lane ones on (where the processor has
// them) or off, when the four-lane windows take whole blocks.
class EightLanes {
public:
    explicit EightLanes(bool on) { PcmForceNoAvx2(!on); }
    ~EightLanes() { PcmForceNoAvx2(false); }
};
constexpr bool EIGHT_LANES_ON_AND_OFF[] = {true, false};

// Some deterministic 16-bit noise.
std::vector<int16_t> Noise(size_t count, uint32_t seed) {
    std::vector<int16_t> out(count);
    for (int16_t& v : out) {
        seed = seed * 1664525u + 1013904223u;
        v = int16_t(seed >> 16);
    }
    return out;
}

TEST_P(PcmPaths, NoneAtStepOneCopiesScaledSamples) {
    const int16_t source[] = {0, 16384, -32768, 32767, -1};
    float out[5];
    ResamplePosition at = Fixed(0, 0);
    const ResampleStep step = Fixed(1, 0);
    ResampleNone(out, 5, source, SOUND_FORMAT_PCM16, &at, &step, 1);
    const float expected[] = {0.0f, 0.5f, -1.0f, 0.999969482421875f, -0.000030517578125f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
    EXPECT_EQ(at.hi, 5u);
    EXPECT_EQ(at.lo, 0u);
}

TEST_P(PcmPaths, EveryFormatScalesToFloat) {
    struct Case {
        int32_t format;
        std::vector<uint8_t> bytes;  // two samples, little-endian
        float first, second;
    };
    const Case cases[] = {
        {SOUND_FORMAT_PCM8, {0x80, 0x7F}, -1.0f, 0.9921875f},
        {SOUND_FORMAT_PCM16, {0x00, 0x80, 0xFF, 0x7F}, -1.0f, 0.999969482421875f},
        {SOUND_FORMAT_PCM24, {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F}, -1.0f, float(8388607.0 / 8388608.0)},
        {SOUND_FORMAT_PCM32, {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40}, -1.0f, 0.5f},
        {SOUND_FORMAT_PCMFLOAT, {0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0xC0, 0xBF}, 0.25f, -1.5f},
    };
    for (const Case& c : cases) {
        float out[2];
        ResamplePosition at = Fixed(0, 0);
        const ResampleStep step = Fixed(1, 0);
        ResampleNone(out, 2, c.bytes.data(), c.format, &at, &step, 1);
        EXPECT_EQ(out[0], c.first) << c.format;
        EXPECT_EQ(out[1], c.second) << c.format;
    }
}

TEST_P(PcmPaths, LinearAtHalfAveragesNeighbours) {
    // Mono and stereo 16-bit (the vector members) and 8-bit (scalar only);
    // 7 frames cover the loop of four and the single frames after it.
    const int16_t mono[] = {0, 1000, -2000, 3000, 4000, -5000, 6000, 7000, 8000};
    float out[14];
    ResamplePosition at = Fixed(0, 0x80000000u);
    const ResampleStep step = Fixed(1, 0);
    ResampleLinear(out, 7, mono, SOUND_FORMAT_PCM16, &at, &step, 1);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(out[i], float((mono[i] + mono[i + 1]) / 2.0 / 32768.0)) << i;
    EXPECT_EQ(at.hi, 7u);
    EXPECT_EQ(at.lo, 0x80000000u);

    const int16_t stereo[] = {0, 100, 1000, -100, -2000, 300, 3000, 500, 4000, 700,
                              -5000, 900, 6000, 1100, 7000, 1300, 8000, 1500};
    at = Fixed(0, 0x80000000u);
    ResampleLinear(out, 7, stereo, SOUND_FORMAT_PCM16, &at, &step, 2);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(out[i], float((stereo[i] + stereo[i + 2]) / 2.0 / 32768.0)) << i;

    const int8_t bytes[] = {-128, 0, 64, 127};
    at = Fixed(0, 0x80000000u);
    ResampleLinear(out, 3, bytes, SOUND_FORMAT_PCM8, &at, &step, 1);
    EXPECT_EQ(out[0], -0.5f);
    EXPECT_EQ(out[1], 0.25f);
    EXPECT_EQ(out[2], float((64 + 127) / 2.0 / 128.0));
}

TEST_P(PcmPaths, PositionCarriesFromFractionIntoIndex) {
    const int16_t source[8] = {};
    float out[4];
    ResamplePosition at = Fixed(0, 0xC0000000u);
    const ResampleStep step = Fixed(0, 0x60000000u);  // 0.375 frames
    ResampleLinear(out, 4, source, SOUND_FORMAT_PCM16, &at, &step, 1);
    // 0.75 + 4 x 0.375 = 2.25
    EXPECT_EQ(at.hi, 2u);
    EXPECT_EQ(at.lo, 0x40000000u);
}

INSTANTIATE_TEST_SUITE_P(Both, PcmPaths, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Scalar" : "Vector"; });

TEST(Pcm, VectorAndScalarLinearAgreeOnNoise) {
    if (!PcmHasSse())
        GTEST_SKIP() << "no SSE";
    for (int channels = 1; channels <= 2; ++channels) {
        const std::vector<int16_t> source = Noise(4096 * size_t(channels), 7u + uint32_t(channels));
        const ResampleStep step = Fixed(1, 0x1D3C0000u);  // 44100 -> 38000-ish
        std::vector<float> vector(1000 * size_t(channels)), scalar(vector.size());
        ResamplePosition a = Fixed(3, 0x12345678u), b = a;
        ResampleLinear(vector.data(), 1000, source.data(), SOUND_FORMAT_PCM16, &a, &step, channels);
        PcmForceScalar(true);
        ResampleLinear(scalar.data(), 1000, source.data(), SOUND_FORMAT_PCM16, &b, &step, channels);
        PcmForceScalar(false);
        EXPECT_EQ(vector, scalar) << channels;
        EXPECT_EQ(a.hi, b.hi);
        EXPECT_EQ(a.lo, b.lo);
    }
}

// The wide 16-bit mono members read each group's frames through one window
// while the step stays below two frames: steps below one (sources slower than
// the mix), near one and near two, from a fraction that carries, in blocks
// that end inside a group; on the eight-lane windows and on the four-lane ones.
TEST(Pcm, VectorAndScalarLinearAgreeAtEveryStep) {
    if (!PcmHasSse())
        GTEST_SKIP() << "no SSE";
    const std::vector<int16_t> source = Noise(8192, 11u);
    const uint64_t steps[] = {0x0075999999ull /* 22050 -> 48000 */, 0x00EB333333ull /* 44100 -> 48000 */,
                              0x0100000001ull, 0x01FFFFFFFFull, 0x0200000000ull, 0x0480000000ull, 0x0000000001ull};
    for (bool eight : EIGHT_LANES_ON_AND_OFF) {
        for (uint64_t step : steps) {
            for (uint32_t frames : {5u, 13u, 1003u}) {
                const ResampleStep by = Fixed(uint32_t(step >> 32), uint32_t(step));
                std::vector<float> vector(frames), scalar(frames);
                ResamplePosition a = Fixed(3, 0xF2345678u), b = a;
                {
                    const EightLanes lanes(eight);
                    ResampleLinear(vector.data(), frames, source.data(), SOUND_FORMAT_PCM16, &a, &by, 1);
                }
                PcmForceScalar(true);
                ResampleLinear(scalar.data(), frames, source.data(), SOUND_FORMAT_PCM16, &b, &by, 1);
                PcmForceScalar(false);
                EXPECT_EQ(vector, scalar) << eight << " " << std::hex << step << " " << std::dec << frames;
                EXPECT_EQ(a.hi, b.hi);
                EXPECT_EQ(a.lo, b.lo);
            }
        }
    }
}

// A source that ends at the frame after the last output's frame, flush
// against an inaccessible page: the windows, eight lanes or four, never read
// past what the block needs.
TEST(Pcm, LinearReadsNothingPastTheBlocksLastFrame) {
    const ResampleStep step = Fixed(0, 0xEB333333u);
    const uint32_t frames = 1001;
    const uint64_t last = (uint64_t(5) << 32) + uint64_t(frames - 1) * step.lo;
    const size_t count = size_t(last >> 32) + 2;
    const std::vector<int16_t> noise = Noise(count, 5u);
    guardpage::Bytes block(count * sizeof(int16_t));
    ASSERT_TRUE(block.data());
    memcpy(block.data(), noise.data(), count * sizeof(int16_t));
    std::vector<float> expected(frames);
    ResamplePosition plain = Fixed(5, 0);
    PcmForceScalar(true);
    ResampleLinear(expected.data(), frames, noise.data(), SOUND_FORMAT_PCM16, &plain, &step, 1);
    PcmForceScalar(false);
    for (bool eight : EIGHT_LANES_ON_AND_OFF) {
        const EightLanes lanes(eight);
        std::vector<float> out(frames);
        ResamplePosition at = Fixed(5, 0);
        ResampleLinear(out.data(), frames, block.data(), SOUND_FORMAT_PCM16, &at, &step, 1);
        EXPECT_EQ(out, expected) << eight;
    }
}

TEST(Pcm, CubicMatchesTheCatmullRomPolynomial) {
    // Independent form: 0.5 (2 x0 + (x1 - x-1) t + (2 x-1 - 5 x0 + 4 x1 - x2) t^2 + (3 x0 - x-1 - 3 x1 + x2) t^3)
    const float source[] = {0.3f, -0.7f, 0.2f, 0.9f, -0.4f, 0.1f, 0.6f};
    const uint32_t fractions[] = {0, 0x40000000u, 0x80000000u, 0xE0000000u};
    for (uint32_t lo : fractions) {
        float out;
        ResamplePosition at = Fixed(2, lo);
        const ResampleStep step = Fixed(1, 0);
        ResampleCubic(&out, 1, source, SOUND_FORMAT_PCMFLOAT, &at, &step, 1);
        const double t = lo / 4294967296.0, xm = source[1], x0 = source[2], x1 = source[3], x2 = source[4];
        const double y = 0.5 * (2 * x0 + (x1 - xm) * t + (2 * xm - 5 * x0 + 4 * x1 - x2) * t * t +
                                (3 * x0 - xm - 3 * x1 + x2) * t * t * t);
        EXPECT_NEAR(out, y, 1e-6) << lo;
    }
}

TEST(Pcm, SplineReproducesLinesAndParabolas) {
    // Sampled k and k^2 around the read point come back as t and t^2.
    float line[6], parabola[6];
    for (int k = 0; k < 6; ++k) {
        line[k] = float(k - 2);
        parabola[k] = float((k - 2) * (k - 2));
    }
    for (uint32_t lo : {0u, 0x40000000u, 0x80000000u, 0xC0000000u}) {
        const double t = lo / 4294967296.0;
        float out;
        const ResampleStep step = Fixed(1, 0);
        ResamplePosition at = Fixed(2, lo);
        ResampleSpline(&out, 1, line, SOUND_FORMAT_PCMFLOAT, &at, &step, 1);
        EXPECT_NEAR(out, t, 1e-6);
        at = Fixed(2, lo);
        ResampleSpline(&out, 1, parabola, SOUND_FORMAT_PCMFLOAT, &at, &step, 1);
        EXPECT_NEAR(out, t * t, 1e-6);
    }
}

TEST(Pcm, FloatToPcm16TruncatesAndSaturates) {
    // Seven frames of channel 1 of an interleaved stereo input into channel 0
    // of interleaved stereo output: four in the vector loop, three after it.
    const float values[7] = {1.0f, -1.0f, 0.5f, -0.99999f, 1e10f, -1e10f, 0.00002f};
    const int16_t expected[7] = {32767, -32768, 16384, -32767, 32767, -32768, 0};
    float in[14] = {};
    for (int i = 0; i < 7; ++i)
        in[2 * i + 1] = values[i];
    int16_t out[14];
    for (int16_t& v : out)
        v = 0x5555;
    FloatToPcm16Sse(out, in + 1, 7, 2, 2, 32768.0f);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(out[2 * i], expected[i]) << i;
        EXPECT_EQ(out[2 * i + 1], 0x5555) << "untouched " << i;
    }
}

// out += in x level for every member, on seven frames: four in the vector
// loop and three single ones, against a plain loop.
TEST(Pcm, LevelMixesTakeSevenFramesAsFourAndThree) {
    struct Member {
        const char* name;
        int ins, outs;
    };
    const Member members[] = {{"MonoToStereo", 1, 2}, {"StereoToStereo", 2, 2}, {"MonoTo6", 1, 6},
                              {"6To6", 6, 6},         {"MonoTo8", 1, 8},       {"8To8", 8, 8}};
    const float levels[8] = {0.5f, -0.25f, 0.75f, 1.5f, -1.0f, 0.125f, 2.0f, 0.0625f};
    for (const Member& m : members) {
        alignas(16) float out[7 * 8], expected[7 * 8];
        float in[7 * 8];
        for (int i = 0; i < 7 * 8; ++i) {
            in[i] = float(i % 11) - 5.0f;
            out[i] = expected[i] = float(i % 5) * 0.5f;
        }
        for (int f = 0; f < 7; ++f)
            for (int o = 0; o < m.outs; ++o)
                expected[f * m.outs + o] += in[f * m.ins + (m.ins == 1 ? 0 : o)] * levels[o];
        float rotated[12];
        PcmRotateLevels6(levels, rotated);
        switch (m.outs * 10 + m.ins) {
        case 21: MixMonoToStereoSse(in, out, 7, levels[0], levels[1]); break;
        case 22: MixStereoToStereoSse(in, out, 7, levels[0], levels[1]); break;
        case 61: MixMonoTo6Sse(in, out, 7, rotated); break;
        case 66: Mix6To6Sse(in, out, 7, rotated); break;
        case 81: MixMonoTo8Sse(in, out, 7, levels); break;
        case 88: Mix8To8Sse(in, out, 7, levels); break;
        }
        for (int i = 0; i < 7 * m.outs; ++i)
            EXPECT_EQ(out[i], expected[i]) << m.name << " " << i;
        for (int i = 7 * m.outs; i < 7 * 8; ++i)
            EXPECT_EQ(out[i], float(i % 5) * 0.5f) << m.name << " beyond " << i;
    }
}

// The mono-to-stereo mix in blocks that take the eight-frame loop, the four-
// frame loop and single frames, into an output aligned to 16 bytes but not 32.
TEST(Pcm, MonoToStereoMixOfLongBlocksMatchesAPlainLoop) {
    const std::vector<int16_t> noise = Noise(64, 3u);
    for (uint32_t frames : {8u, 16u, 23u}) {
        float in[32];
        alignas(32) float out[4 + 64];
        float expected[64];
        for (uint32_t i = 0; i < 32; ++i)
            in[i] = float(noise[i]) * (1.0f / 4096.0f);
        for (uint32_t i = 0; i < 64; ++i)
            out[4 + i] = expected[i] = float(noise[32 + i / 2]) * (1.0f / 8192.0f);
        for (uint32_t f = 0; f < frames; ++f) {
            expected[2 * f] += in[f] * 0.7f;
            expected[2 * f + 1] += in[f] * -0.3f;
        }
        MixMonoToStereoSse(in, out + 4, frames, 0.7f, -0.3f);
        for (uint32_t i = 0; i < 64; ++i)
            EXPECT_EQ(out[4 + i], expected[i]) << frames << " " << i;
    }
}


// Resampling straight into a stereo mix gives what the resampler's block mixed
// through the levels gives, bit for bit: on the eight-lane windows, on the
// four-lane ones alone and on the small blocks that take what they leave (all
// the kernel has when the wider members are off), at steps below one
// frame, on either side of 1.2 frames (where the wide windows change their
// lanes' outputs), near two and past it, into an output aligned to 16 bytes
// but not 32; with ordinary levels and with levels so small that their
// products fall below the normal floats.
TEST(Pcm, ResamplingIntoTheMixMatchesTheBlockMixedAfter) {
    if (!PcmHasSse())
        GTEST_SKIP() << "no SSE";
    const std::vector<int16_t> source = Noise(4096, 17u);
    const uint64_t steps[] = {0x00EB333333ull, 0x0075999999ull, 0x0133333333ull,
                              0x0133333334ull, 0x01FFFFFFFFull, 0x0480000000ull};
    struct Levels {
        float left, right, start;  // what the output holds before, times noise
    };
    const Levels levels[] = {{0.7f, -0.3f, 0x1p-12f}, {0x1p-100f, -0x1p-61f, 0.0f}, {0.0f, 0x1p-64f, 0.0f}};
    for (const Levels& level : levels) {
        for (int members = 0; members < 3; ++members) {
            const bool eight = members == 0, vector = members < 2;
            for (uint64_t step : steps) {
                for (uint32_t frames : {3u, 13u, 301u}) {
                    const ResampleStep by = Fixed(uint32_t(step >> 32), uint32_t(step));
                    alignas(32) float out[4 + 2 * 301];
                    std::vector<float> expected(2 * frames), block(frames);
                    for (uint32_t i = 0; i < 2 * frames; ++i)
                        out[4 + i] = expected[i] = float(source[3000 + i]) * level.start;
                    ResamplePosition a = Fixed(3, 0xF2345678u), b = a;
                    ResampleLinear(block.data(), frames, source.data(), SOUND_FORMAT_PCM16, &b, &by, 1);
                    MixMonoToStereoSse(block.data(), expected.data(), frames, level.left, level.right);
                    {
                        const EightLanes lanes(eight);
                        PcmForceScalar(!vector);
                        ResampleLinearMix16MonoToStereo(out + 4, frames, source.data(), &a, &by, level.left,
                                                        level.right);
                        PcmForceScalar(false);
                    }
                    EXPECT_EQ(std::vector<float>(out + 4, out + 4 + 2 * frames), expected)
                        << level.left << " " << members << " " << std::hex << step << " " << std::dec << frames;
                    EXPECT_EQ(a.hi, b.hi);
                    EXPECT_EQ(a.lo, b.lo);
                }
            }
        }
    }
}

// The same source flush against an inaccessible page, mixed straight into a
// stereo block at steps on either side of 1.2 frames, where the wide windows
// change their lanes' outputs: nothing past the block's last frame is read,
// by eight lanes or four.
TEST(Pcm, MixReadsNothingPastTheBlocksLastFrame) {
    const uint32_t frames = 1001;
    for (uint64_t inc : {0x00EB333333ull, 0x0133333333ull, 0x0133333334ull, 0x01FFFFFFFFull}) {
        const ResampleStep step = Fixed(uint32_t(inc >> 32), uint32_t(inc));
        const uint64_t last = (uint64_t(5) << 32) + uint64_t(frames - 1) * inc;
        const size_t count = size_t(last >> 32) + 2;
        const std::vector<int16_t> noise = Noise(count, 9u);
        guardpage::Bytes block(count * sizeof(int16_t));
        ASSERT_TRUE(block.data());
        memcpy(block.data(), noise.data(), count * sizeof(int16_t));
        std::vector<float> expected(2 * frames), mono(frames);
        ResamplePosition plain = Fixed(5, 0);
        ResampleLinear(mono.data(), frames, noise.data(), SOUND_FORMAT_PCM16, &plain, &step, 1);
        MixMonoToStereoSse(mono.data(), expected.data(), frames, 0.7f, -0.3f);
        const int16_t* source = reinterpret_cast<const int16_t*>(block.data());
        for (bool eight : EIGHT_LANES_ON_AND_OFF) {
            const EightLanes lanes(eight);
            std::vector<float> out(2 * frames);
            ResamplePosition at = Fixed(5, 0);
            ResampleLinearMix16MonoToStereo(out.data(), frames, source, &at, &step, 0.7f, -0.3f);
            EXPECT_EQ(out, expected) << eight << " " << std::hex << inc;
        }
    }
}

}  // namespace
