// The kernels of the hybrid filter bank and the synthesis: the transforms
// against the standard's formulas in double precision, the kernels of every
// instruction set against the plain ones, the conversion to PCM, and the
// choice of kernels by the processor's features. The 3DNow! kernels' own
// instructions are not run here (this processor has none of them): their
// code runs with a plain pair of floats in place of the 3DNow! registers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/sound/mp3/mp3imdct.h"
#include "engine/sound/mp3/mp3int.h"
#include "engine/sound/mp3/mp3lanes.h"
#include "engine/sound/mp3/mp3pairs.h"
#include "engine/sound/mp3/mp3tables.h"

namespace {

const double PI = 3.14159265358979323846;

// The 3DNow! kernels' pair, with plain floats: pfadd, pfsub and pfmul are
// single-precision operations, pf2id truncates and saturates to 32 bits,
// packssdw saturates to 16.
struct P2 {
    static constexpr int WIDTH = 2;
    float a[2];
    P2() = default;
    // Implicit on purpose of use: a plain float in an expression becomes a pair with that value in
    // both lanes.
    P2(float c) : a{c, c} {}
    static P2 Load(const float* p) {
        P2 r;
        r.a[0] = p[0];
        r.a[1] = p[1];
        return r;
    }
    void Store(float* p) const {
        p[0] = a[0];
        p[1] = a[1];
    }
    // Gathers two rows, `stride` floats apart, into n pairs: with a stride of 32, columns[0] is
    // {rows[0], rows[32]}. TransposeStore is the exact inverse.
    static void Transpose(const float* rows, int stride, P2* columns, int n) {
        for (int k = 0; k < n; ++k) {
            columns[k].a[0] = rows[k];
            columns[k].a[1] = rows[stride + k];
        }
    }
    static void TransposeStore(const P2* columns, float* rows, int stride, int n) {
        for (int k = 0; k < n; ++k) {
            rows[k] = columns[k].a[0];
            rows[stride + k] = columns[k].a[1];
        }
    }
    // Clamps before the cast, because converting an out-of-range floating value to an integer is
    // undefined. 1.9 gives 1, -1.9 gives -1 and 3e9 gives 32767, the same as saturating to 32 bits
    // and then to 16.
    static int16_t Truncate(float x) {
        const double t = std::trunc((double)x);
        return (int16_t)(t > 32767 ? 32767 : t < -32768 ? -32768 : t);
    }
    static void StorePcm(P2 x, P2 y, int16_t* out) {
        out[0] = Truncate(x.a[0]);
        out[1] = Truncate(x.a[1]);
        out[2] = Truncate(y.a[0]);
        out[3] = Truncate(y.a[1]);
    }
};
// Each lane is stored back as a float, so every operation rounds to single precision. The tests
// compare transforms bit for bit, which a wider intermediate result could upset.
P2 operator+(P2 x, P2 y) {
    P2 r;
    r.a[0] = x.a[0] + y.a[0];
    r.a[1] = x.a[1] + y.a[1];
    return r;
}
P2 operator-(P2 x, P2 y) {
    P2 r;
    r.a[0] = x.a[0] - y.a[0];
    r.a[1] = x.a[1] - y.a[1];
    return r;
}
P2 operator*(P2 x, P2 y) {
    P2 r;
    r.a[0] = x.a[0] * y.a[0];
    r.a[1] = x.a[1] * y.a[1];
    return r;
}

// This wrapper and the two after it give the templates the plain signatures that KernelSet's
// pointers need.
void Imdct36Pairs(const float* lines, float* out, float* overlap, int from, int to, const float* window) {
    mp3lanes::Imdct36Range<P2>(lines, out, overlap, from, to, window);
}
void Imdct12Pairs(const float* lines, float* out, float* overlap, int from, int to) {
    mp3lanes::Imdct12Range<P2>(lines, out, overlap, from, to);
}
void Dct32Pairs(const float* in, float* out) {
    mp3lanes::Dct32Slots<P2>(in, out, s_mp3DctScale);
}

// One set of kernels as it would be chosen, by name.
struct KernelSet {
    const char* name;
    void (*imdct36)(const float*, float*, float*, int, int, const float*);
    void (*imdct12)(const float*, float*, float*, int, int);
    void (*dct32)(const float*, float*);
    void (*window)(const float*, int, int16_t*, int);
    // Set when the windowing cuts the fraction off instead of rounding; the tests then allow one
    // step of difference or expect the truncated value.
    bool truncates;
};
// The first row is the reference itself, so the loops over this table also run the plain kernels
// through the same checks.
const KernelSet KERNEL_SETS[] = {
    {"plain", Mp3Imdct36C, Mp3Imdct12C, Mp3Dct32C, Mp3WindowC, false},
    {"SSE", Mp3Imdct36Sse, Mp3Imdct12Sse, Mp3Dct32Sse, Mp3WindowSse, false},
    {"3DNow! code on plain pairs", Imdct36Pairs, Imdct12Pairs, Dct32Pairs, mp3lanes::WindowPairs<P2>, true},
};

class Mp3Kernel : public testing::Test {
protected:
    // Tests here call kernels and read tables directly, without a decoder, so the startup has to
    // come first.
    void SetUp() override { Mp3Startup(); }
    std::vector<float> Random(size_t n, float scale) {
        std::vector<float> v(n);
        for (float& x : v)
            x = std::uniform_real_distribution<float>(-scale, scale)(rng_);
        return v;
    }
    // The test framework makes a new fixture object for each test, so every test draws the same
    // numbers whatever ran before it.
    std::mt19937 rng_{2024};
};

// The standard's windows of block types 0, 1 and 3 (before Mp3PrepareImdctWindow).
double LongWindow(int type, int i) {
    const double long36 = std::sin((i + 0.5) * PI / 36);
    // Type 1 rises as a long sine over 0-17, holds 1 over 18-23, falls as a short sine over 24-29
    // and is 0 from 30 on. Type 3 is its mirror image: the value at i equals that of type 1 at 35
    // - i.
    if (type == 1)
        return i < 18 ? long36 : i < 24 ? 1 : i < 30 ? std::sin((i - 18 + 0.5) * PI / 12) : 0;
    if (type == 3)
        return i < 6 ? 0 : i < 12 ? std::sin((i - 6 + 0.5) * PI / 12) : i < 18 ? 1 : long36;
    return long36;
}

}  // namespace

TEST_F(Mp3Kernel, LongTransformMatchesTheFormulaForEveryBlockType) {
    // Block types in the order of s_mp3ImdctWindows: index 2 holds the window of type 3, as type 2
    // is the short transform with a test of its own.
    const int types[3] = {0, 1, 3};
    for (int w = 0; w < 3; ++w) {
        SCOPED_TRACE(types[w]);
        // 18 rows of 32 floats: line k of subband sb lies at k * 32 + sb, so neighbouring floats
        // belong to neighbouring subbands. Output and overlap use the same layout.
        const std::vector<float> lines = Random(18 * 32, 1000);
        std::vector<float> overlap = Random(18 * 32, 1000);
        // The kernel replaces the overlap in place, and the expected output needs the old values.
        const std::vector<float> before = overlap;
        std::vector<float> out(18 * 32);
        Mp3Imdct36C(lines.data(), out.data(), overlap.data(), 0, 32, s_mp3ImdctWindows[w]);
        for (int sb = 0; sb < 32; ++sb) {
            for (int i = 0; i < 36; ++i) {
                double y = 0;
                // 18 lines give 36 windowed values. The first 18 are added to the overlap left by
                // the previous block and become output; the last 18 become the overlap for the
                // next one.
                for (int k = 0; k < 18; ++k)
                    y += lines[k * 32 + sb] * std::cos(PI / 72 * (2 * i + 1 + 18) * (2 * k + 1));
                const double z = y * LongWindow(types[w], i);
                if (i < 18) {
                    // Odd samples of odd subbands change sign, the frequency inversion ahead of
                    // the synthesis: sb 3 with i 5 is negated, sb 2 with i 5 is not.
                    const double sign = (sb & i & 1) ? -1 : 1;
                    EXPECT_NEAR(out[i * 32 + sb], sign * (z + before[i * 32 + sb]), 0.02) << sb << " " << i;
                } else {
                    EXPECT_NEAR(overlap[(i - 18) * 32 + sb], z, 0.02) << sb << " " << i;
                }
            }
        }
    }
}

TEST_F(Mp3Kernel, ShortTransformMatchesTheFormula) {
    const std::vector<float> lines = Random(18 * 32, 1000);
    std::vector<float> overlap = Random(18 * 32, 1000);
    const std::vector<float> before = overlap;
    std::vector<float> out(18 * 32);
    Mp3Imdct12C(lines.data(), out.data(), overlap.data(), 0, 32);
    for (int sb = 0; sb < 32; ++sb) {
        // Three windows of 12 values start at 6, 12 and 18, each overlapping the next by half.
        // They cover 6 to 29, so the first and last six entries stay 0 and there the old overlap
        // passes through alone.
        double z[36] = {};
        for (int w = 0; w < 3; ++w) {
            for (int i = 0; i < 12; ++i) {
                double y = 0;
                // Window w takes its six lines from rows 6w to 6w + 5: window 1 reads rows 6 to
                // 11.
                for (int k = 0; k < 6; ++k)
                    y += lines[(6 * w + k) * 32 + sb] * std::cos(PI / 24 * (2 * i + 1 + 6) * (2 * k + 1));
                z[6 + 6 * w + i] += y * std::sin((i + 0.5) * PI / 12);
            }
        }
        for (int i = 0; i < 18; ++i) {
            const double sign = (sb & i & 1) ? -1 : 1;
            EXPECT_NEAR(out[i * 32 + sb], sign * (z[i] + before[i * 32 + sb]), 0.01) << sb << " " << i;
            EXPECT_NEAR(overlap[i * 32 + sb], z[18 + i], 0.01) << sb << " " << i;
        }
    }
}

TEST_F(Mp3Kernel, MatrixingMatchesTheFormula) {
    const std::vector<float> in = Random(18 * 32, 1000);
    std::vector<float> x(18 * 32);
    // The transform yields 32 values per time slot; Mp3FillSlot spreads them to the 64 that the
    // formula defines. The two are therefore checked together.
    Mp3Dct32C(in.data(), x.data());
    for (int t = 0; t < 18; ++t) {
        float slot[64];
        Mp3FillSlot(&x[t * 32], slot);
        for (int i = 0; i < 64; ++i) {
            double v = 0;
            for (int k = 0; k < 32; ++k)
                v += in[t * 32 + k] * std::cos((16 + i) * (2 * k + 1) * PI / 64);
            EXPECT_NEAR(slot[i], v, 0.02) << t << " " << i;
        }
    }
}

// The whole synthesis (matrixing, ring and windowing) against the standard's
// flow with its 1024-value history, in double precision.
TEST_F(Mp3Kernel, SynthesisMatchesTheStandardsFlow) {
    // The prototype is read up to index 256 and mirrored above it: entry 300 comes from 212.
    // Dividing by 65536 scales the table's values, and each odd block of 64 is negated, such as 64
    // to 127.
    double window[512];
    for (int i = 0; i < 512; ++i)
        window[i] = MP3_SYNTH_PROTOTYPE[i <= 256 ? i : 512 - i] / 65536.0 * ((i / 64) % 2 ? -1 : 1);
    std::vector<double> history(1024, 0.0);
    // 16 slots of 64 values, with 4 floats to spare: rounding the address up to a multiple of 16
    // skips at most 12 bytes, or 3 floats.
    std::vector<float> ring(16 * 64 + 4, 0.0f);
    float* aligned = (float*)(((uintptr_t)ring.data() + 15) & ~(uintptr_t)15);
    int slot = 0;
    // Ring and history carry over between granules. 3 × 18 = 54 slots go through the 16-slot ring,
    // so it wraps several times.
    for (int granule = 0; granule < 3; ++granule) {
        const std::vector<float> in = Random(18 * 32, granule ? 0.05f : 0.5f);
        std::vector<float> x(18 * 32);
        Mp3Dct32C(in.data(), x.data());
        for (int t = 0; t < 18; ++t) {
            // The ring runs downwards, and the mask wraps it: from 0 the next slot is 15. The new
            // values overwrite the oldest slot, and nothing else moves.
            slot = (slot - 1) & 15;
            Mp3FillSlot(&x[t * 32], aligned + slot * 64);
            int16_t pcm[32];
            Mp3WindowC(aligned, slot, pcm, 1);

            // The reference really shifts its history by 64. It goes from the top down, so that
            // each value is copied before it is overwritten.
            for (int i = 1023; i >= 64; --i)
                history[i] = history[i - 64];
            for (int i = 0; i < 64; ++i) {
                double v = 0;
                for (int k = 0; k < 32; ++k)
                    v += in[t * 32 + k] * std::cos((16 + i) * (2 * k + 1) * PI / 64);
                history[i] = v;
            }
            for (int j = 0; j < 32; ++j) {
                double sample = 0;
                // Of every 128 history values the first 32 and the last 32 are used. With i = 7
                // and j = 31 the second product reaches history[1023] and window[511], the last
                // entry of each.
                for (int i = 0; i < 8; ++i)
                    sample += history[128 * i + j] * window[64 * i + j] +
                              history[128 * i + 96 + j] * window[64 * i + 32 + j];
                const double expected = std::fmin(std::fmax(sample * MP3_PCM_SCALE, -32768), 32767);
                // Rounding to an integer accounts for up to half a step; the rest of the tolerance
                // is left for single-precision error.
                EXPECT_NEAR(pcm[j], expected, 1.0) << granule << " " << t << " " << j;
            }
        }
    }
}

TEST_F(Mp3Kernel, EveryKernelSetAgreesWithThePlainOne) {
    for (const KernelSet& set : KERNEL_SETS) {
        SCOPED_TRACE(set.name);
        const std::vector<float> lines = Random(18 * 32, 1000);
        const std::vector<float> overlap = Random(18 * 32, 1000);
        for (int w = 0; w < 3; ++w) {
            // Ranges that start and end inside a group of lanes, as mixed blocks and limits do.
            const int ranges[][2] = {{0, 32}, {0, 2}, {2, 32}, {1, 7}, {4, 12}};
            for (const auto& range : ranges) {
                // The fill value 7 shows a write outside the range: a set that touches more
                // subbands than the plain kernel leaves something else there, and the whole arrays
                // are compared, exactly.
                std::vector<float> outPlain(18 * 32, 7.0f), outSet(18 * 32, 7.0f);
                std::vector<float> overlapPlain = overlap, overlapSet = overlap;
                Mp3Imdct36C(lines.data(), outPlain.data(), overlapPlain.data(), range[0], range[1],
                            s_mp3ImdctWindows[w]);
                set.imdct36(lines.data(), outSet.data(), overlapSet.data(), range[0], range[1], s_mp3ImdctWindows[w]);
                EXPECT_EQ(outPlain, outSet) << w << " " << range[0] << "-" << range[1];
                EXPECT_EQ(overlapPlain, overlapSet);
                // The short transform takes no window argument, so one pass over the ranges is
                // enough.
                if (w)
                    continue;
                outPlain.assign(18 * 32, 7.0f);
                outSet.assign(18 * 32, 7.0f);
                overlapPlain = overlapSet = overlap;
                Mp3Imdct12C(lines.data(), outPlain.data(), overlapPlain.data(), range[0], range[1]);
                set.imdct12(lines.data(), outSet.data(), overlapSet.data(), range[0], range[1]);
                EXPECT_EQ(outPlain, outSet) << range[0] << "-" << range[1];
                EXPECT_EQ(overlapPlain, overlapSet);
            }
        }
        std::vector<float> xPlain(18 * 32), xSet(18 * 32);
        Mp3Dct32C(lines.data(), xPlain.data());
        set.dct32(lines.data(), xSet.data());
        EXPECT_EQ(xPlain, xSet);

        // The windowing: the same sums; a truncating conversion is at most one step off.
        std::vector<float> ring(16 * 64 + 4);
        float* aligned = (float*)(((uintptr_t)ring.data() + 15) & ~(uintptr_t)15);
        // All 16 slots are filled, because the loop below takes each of them in turn as the
        // newest.
        for (int s = 0; s < 16; ++s)
            Mp3FillSlot(&xPlain[(s % 18) * 32], aligned + s * 64);
        for (int slot = 0; slot < 16; ++slot) {
            // Step 1 packs the 32 samples together, step 2 leaves every other place free as for
            // interleaved stereo. All 64 places are compared, so a stray write into a gap shows as
            // well.
            for (int step = 1; step <= 2; ++step) {
                int16_t plain[64] = {}, other[64] = {};
                Mp3WindowC(aligned, slot, plain, step);
                set.window(aligned, slot, other, step);
                for (int j = 0; j < 64; ++j) {
                    if (set.truncates)
                        EXPECT_LE(abs(plain[j] - other[j]), 1) << slot << " " << j;
                    else
                        EXPECT_EQ(plain[j], other[j]) << slot << " " << j;
                }
            }
        }
    }
}

// Sums become samples rounded to nearest, ties to even (the 3DNow! kernel
// truncates), saturated to 16 bits.
TEST_F(Mp3Kernel, SumsBecomeSaturatedSamples) {
    // Ties go to the even neighbour: 0.5 gives 0, 1.5 gives 2 and 32766.5 gives 32766. The sums of
    // ±3e9 lie beyond 32 bits, where a kernel that converts to int first must still end at the
    // right limit.
    const struct {
        float sum;
        int16_t rounded, truncated;
    } cases[] = {
        {40000, 32767, 32767},   {-40000, -32768, -32768}, {0.5f, 0, 0},           {1.5f, 2, 1},
        {-2.5f, -2, -2},         {1.9f, 2, 1},             {-1.9f, -2, -1},        {32766.5f, 32766, 32766},
        {-32768.5f, -32768, -32768}, {3e9f, 32767, 32767}, {-3e9f, -32768, -32768}, {-0.4f, 0, 0},
    };
    const size_t n = sizeof(cases) / sizeof(cases[0]);
    for (const auto& c : cases)
        EXPECT_EQ(Mp3PcmRound(c.sum), c.rounded) << c.sum;
    // A window of ones for the newest slot's taps makes each sum the slot's value.
    float saved[512];
    // The window table is global, so it is put back at the end. The checks in between are EXPECT,
    // not ASSERT, which would return early and leave the altered table to later tests.
    memcpy(saved, s_mp3SynthWindow, sizeof(saved));
    for (int i = 0; i < 512; ++i)
        s_mp3SynthWindow[i] = i < 32 ? 1.0f : 0.0f;
    std::vector<float> ring(16 * 64 + 4, 0.0f);
    float* aligned = (float*)(((uintptr_t)ring.data() + 15) & ~(uintptr_t)15);
    const int slot = 5;
    // The 12 cases repeat over the 32 samples: the first one lands at 0, 12 and 24.
    for (size_t j = 0; j < 32; ++j)
        aligned[slot * 64 + j] = cases[j % n].sum;
    for (const KernelSet& set : KERNEL_SETS) {
        int16_t pcm[32];
        set.window(aligned, slot, pcm, 1);
        for (size_t j = 0; j < 32; ++j)
            EXPECT_EQ(pcm[j], set.truncates ? cases[j % n].truncated : cases[j % n].rounded)
                << set.name << " " << cases[j % n].sum;
    }
    memcpy(s_mp3SynthWindow, saved, sizeof(saved));
}

TEST(Mp3Cpu, FeatureWord) {
    // Bit positions in the feature words that CPUID returns: the first three from function 1, the
    // 3DNow! bit from extended function 0x80000001.
    const uint32_t MMX = 1u << 23, SSE = 1u << 25, SSE2 = 1u << 26, AMD_3DNOW = 1u << 31;
    const struct {
        const char* what;
        // In the rows below: whether CPUID exists, its feature word, the highest extended function
        // and the extended feature word. Without CPUID or MMX the result is 0 whatever else is
        // set, and the 3DNow! bit counts just when the highest extended function reaches
        // 0x80000001.
        Mp3CpuId id;
        uint32_t features;
    } cases[] = {
        {"no CPUID", {false, MMX | SSE, 0x80000001, AMD_3DNOW}, 0},
        {"no MMX", {true, SSE | SSE2, 0x80000001, AMD_3DNOW}, 0},
        {"MMX", {true, MMX, 0, 0}, MP3_CPU_MMX},
        {"SSE and SSE2", {true, MMX | SSE | SSE2, 0x80000008, 0}, MP3_CPU_MMX | MP3_CPU_SSE | MP3_CPU_SSE2},
        {"3DNow!", {true, MMX, 0x80000001, AMD_3DNOW}, MP3_CPU_MMX | MP3_CPU_3DNOW},
        {"3DNow! bit without the extended function", {true, MMX, 0x80000000, AMD_3DNOW}, MP3_CPU_MMX},
        {"3DNow! and SSE", {true, MMX | SSE, 0x80000001, AMD_3DNOW}, MP3_CPU_MMX | MP3_CPU_SSE | MP3_CPU_3DNOW},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mp3CpuFeaturesFrom(c.id), c.features) << c.what;
    // This processor: whatever it has, a 64-bit one has SSE2.
#if defined(_WIN64)
    EXPECT_EQ(Mp3CpuFeatures() & (MP3_CPU_MMX | MP3_CPU_SSE | MP3_CPU_SSE2),
              MP3_CPU_MMX | MP3_CPU_SSE | MP3_CPU_SSE2);
#endif
}

TEST(Mp3Cpu, KernelsByFeatures) {
    Mp3Startup();
    // The expected order of preference: the SSE kernels need SSE2 as well and then win over
    // 3DNow!; SSE without SSE2 falls back to 3DNow! if present, otherwise to the plain kernels.
    const struct {
        uint32_t features;
        void (*dct32)(const float*, float*);
        void (*window)(const float*, int, int16_t*, int);
    } cases[] = {
        {0, Mp3Dct32C, Mp3WindowC},
        {MP3_CPU_MMX, Mp3Dct32C, Mp3WindowC},
        {MP3_CPU_MMX | MP3_CPU_SSE, Mp3Dct32C, Mp3WindowC},
        {MP3_CPU_MMX | MP3_CPU_SSE | MP3_CPU_SSE2, Mp3Dct32Sse, Mp3WindowSse},
        {MP3_CPU_MMX | MP3_CPU_3DNOW, Mp3Dct32_3DNow, Mp3Window_3DNow},
        {MP3_CPU_MMX | MP3_CPU_3DNOW | MP3_CPU_SSE, Mp3Dct32_3DNow, Mp3Window_3DNow},
        {MP3_CPU_MMX | MP3_CPU_3DNOW | MP3_CPU_SSE | MP3_CPU_SSE2, Mp3Dct32Sse, Mp3WindowSse},
    };
    for (const auto& c : cases) {
        // Replaces the global kernel table. Just the pointers are compared and no kernel is
        // called, so rows for instructions this processor lacks can be checked too.
        Mp3ChooseKernels(c.features);
        EXPECT_EQ(s_mp3Kernels.dct32, c.dct32) << c.features;
        EXPECT_EQ(s_mp3Kernels.window, c.window) << c.features;
    }
    // Puts back the choice for the real processor; a later test would otherwise decode with the
    // kernels of the last row.
    Mp3ChooseKernels(Mp3CpuFeatures());
}
