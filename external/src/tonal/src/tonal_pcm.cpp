#include "external/src/tonal/src/tonal_pcm.h"

#include <cmath>
#include <cpuid.h>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>
#include <tmmintrin.h>

#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_pcm_test.h"

namespace tonal {

namespace {

bool s_forceScalar;
bool s_forceNoAvx2;

inline uint64_t Fixed(const ResamplePosition& p) {
    return uint64_t(p.hi) << 32 | p.lo;
}

inline void Store(ResamplePosition* p, uint64_t value) {
    p->lo = uint32_t(value);
    p->hi = uint32_t(value >> 32);
}

// The fraction as the vector path forms it: halved, signed, times 2^-31, so
// that both paths interpolate with the very same t.
inline float Fraction(uint32_t lo) {
    return float(int32_t(lo >> 1)) * (1.0f / 2147483648.0f);
}

// One source value scaled to float; `index` counts values, not frames.
template <int32_t FORMAT>
inline float Sample(const void* source, int32_t index) {
    if constexpr (FORMAT == SOUND_FORMAT_PCM8) {
        return float(static_cast<const int8_t*>(source)[index]) * (1.0f / 128.0f);
    } else if constexpr (FORMAT == SOUND_FORMAT_PCM16) {
        return float(static_cast<const int16_t*>(source)[index]) * (1.0f / 32768.0f);
    } else if constexpr (FORMAT == SOUND_FORMAT_PCM24) {
        const uint8_t* p = static_cast<const uint8_t*>(source) + index * 3;
        int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        return float(v) * (1.0f / 8388608.0f);
    } else if constexpr (FORMAT == SOUND_FORMAT_PCM32) {
        return float(static_cast<const int32_t*>(source)[index]) * (1.0f / 2147483648.0f);
    } else {
        return static_cast<const float*>(source)[index];
    }
}

enum Interpolation { INTERP_NONE, INTERP_LINEAR, INTERP_CUBIC, INTERP_SPLINE };

template <int32_t FORMAT, Interpolation KIND>
inline float Interpolate(const void* s, int32_t i, int32_t c, int32_t channels, float t) {
    auto x = [&](int32_t k) { return Sample<FORMAT>(s, (i + k) * channels + c); };
    if constexpr (KIND == INTERP_NONE) {
        (void)t;
        return x(0);
    } else if constexpr (KIND == INTERP_LINEAR) {
        return x(1) * t + x(0) * (1.0f - t);
    } else if constexpr (KIND == INTERP_CUBIC) {
        float xm1 = x(-1), x0 = x(0), x1 = x(1), x2 = x(2);
        return x0 + t * ((x1 - xm1) * 0.5f +
                         t * (2.0f * x1 + xm1 - (5.0f * x0 + x2) * 0.5f + t * ((x2 + 3.0f * (x0 - x1) - xm1) * 0.5f)));
    } else {
        float xm2 = x(-2), xm1 = x(-1), x0 = x(0), x1 = x(1), x2 = x(2), x3 = x(3);
        return x0 + t * (2.0f * (xm2 - x2) + 16.0f * (x1 - xm1) +
                         t * (16.0f * (xm1 + x1) - xm2 - 30.0f * x0 - x2 +
                              t * (66.0f * x1 - 70.0f * x0 - 33.0f * x2 + 7.0f * x3 + 39.0f * xm1 - 9.0f * xm2 +
                                   t * (126.0f * x0 - 124.0f * x1 + 61.0f * x2 - 64.0f * xm1 - 12.0f * x3 +
                                        13.0f * xm2 +
                                        t * (25.0f * (xm1 - x2) + 50.0f * (x1 - x0) + 5.0f * (x3 - xm2)))))) *
                        0.041666668f;
    }
}

template <int32_t FORMAT, Interpolation KIND>
void ResampleLoop(float* out, uint32_t frames, const void* source, ResamplePosition* position,
                  const ResampleStep* step, int32_t channels) {
    uint64_t pos = Fixed(*position);
    const uint64_t inc = Fixed(*step);
    for (uint32_t f = 0; f < frames; ++f) {
        const int32_t i = int32_t(uint32_t(pos >> 32));
        const float t = Fraction(uint32_t(pos));
        for (int32_t c = 0; c < channels; ++c)
            *out++ = Interpolate<FORMAT, KIND>(source, i, c, channels, t);
        pos += inc;
    }
    Store(position, pos);
}

template <Interpolation KIND>
void Resample(float* out, uint32_t frames, const void* source, int32_t format, ResamplePosition* position,
              const ResampleStep* step, int32_t channels) {
    switch (format) {
    case SOUND_FORMAT_PCM8:
        return ResampleLoop<SOUND_FORMAT_PCM8, KIND>(out, frames, source, position, step, channels);
    case SOUND_FORMAT_PCM16:
        return ResampleLoop<SOUND_FORMAT_PCM16, KIND>(out, frames, source, position, step, channels);
    case SOUND_FORMAT_PCM24:
        return ResampleLoop<SOUND_FORMAT_PCM24, KIND>(out, frames, source, position, step, channels);
    case SOUND_FORMAT_PCM32:
        return ResampleLoop<SOUND_FORMAT_PCM32, KIND>(out, frames, source, position, step, channels);
    case SOUND_FORMAT_PCMFLOAT:
        return ResampleLoop<SOUND_FORMAT_PCMFLOAT, KIND>(out, frames, source, position, step, channels);
    default:
        return;
    }
}

inline float MixTail(float out, float in, float level) {
    return out + in * level;
}

}  // namespace

namespace {

// The vector members the processor has, asked once: on a virtual machine
// every CPUID traps to the host and costs more than the block it would
// choose a loop for.
struct CpuMembers {
    bool sse, ssse3, avx2;
};

CpuMembers ProbeCpu() {
    unsigned a, b, c, d;
    const bool leaf1 = __get_cpuid(1, &a, &b, &c, &d);
    // The library's own probe also asks whether the system saves the wide
    // registers. Every processor with AVX2 has BMI2 too, but a virtual one
    // may hide it.
    __builtin_cpu_init();
    return {leaf1 && ((d >> 25) & 1), leaf1 && ((c >> 9) & 1),
            __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2")};
}

// Small enough to inline: a voice's call then tests a flag where it called
// a function and saved its arguments around it.
inline const CpuMembers& Cpu() {
    static const CpuMembers s_members = ProbeCpu();
    return s_members;
}

inline bool HasSse() {
    return Cpu().sse && !s_forceScalar;
}

inline bool HasAvx2() {
    return Cpu().avx2 && !s_forceNoAvx2 && HasSse();
}

}  // namespace

bool PcmHasSse() {
    return HasSse();
}

bool PcmHasSsse3() {
    return Cpu().ssse3 && HasSse();
}

bool PcmHasAvx2() {
    return HasAvx2();
}

void PcmForceScalar(bool force) {
    s_forceScalar = force;
}

void PcmForceNoAvx2(bool force) {
    s_forceNoAvx2 = force;
}

void ResampleNone(float* out, uint32_t frames, const void* source, int32_t format, ResamplePosition* position,
                  const ResampleStep* step, int32_t channels) {
    Resample<INTERP_NONE>(out, frames, source, format, position, step, channels);
}

void ResampleLinear(float* out, uint32_t frames, const void* source, int32_t format, ResamplePosition* position,
                    const ResampleStep* step, int32_t channels) {
    if (format == SOUND_FORMAT_PCM16 && (channels == 1 || channels == 2) && PcmHasSse()) {
        if (channels == 1)
            ResampleLinearSse16Mono(out, frames, static_cast<const int16_t*>(source), position, step);
        else
            ResampleLinearSse16Stereo(out, frames, static_cast<const int16_t*>(source), position, step);
        return;
    }
    Resample<INTERP_LINEAR>(out, frames, source, format, position, step, channels);
}

void ResampleCubic(float* out, uint32_t frames, const void* source, int32_t format, ResamplePosition* position,
                   const ResampleStep* step, int32_t channels) {
    Resample<INTERP_CUBIC>(out, frames, source, format, position, step, channels);
}

void ResampleSpline(float* out, uint32_t frames, const void* source, int32_t format, ResamplePosition* position,
                    const ResampleStep* step, int32_t channels) {
    Resample<INTERP_SPLINE>(out, frames, source, format, position, step, channels);
}

ResampleKernel ResampleKernelFor(uint64_t step, int32_t kind) {
    if (step == uint64_t(1) << 32)
        return ResampleNone;
    switch (kind) {
    case 0:
        return ResampleNone;
    case 2:
        return ResampleCubic;
    case 3:
        return ResampleSpline;
    default:
        return ResampleLinear;
    }
}

namespace {

// The source frame of a position, signed: the caller's margin may lie before
// the source pointer.
inline intptr_t FrameIndex(uint64_t position) {
    return intptr_t(int64_t(position) >> 32);
}

// The four fractions of the positions as 32-bit lanes.
inline __m128i FractionLanes(uint64_t start, uint64_t step) {
    return _mm_setr_epi32(int32_t(uint32_t(start)), int32_t(uint32_t(start + step)),
                          int32_t(uint32_t(start + 2 * step)), int32_t(uint32_t(start + 3 * step)));
}

// Both weights of four fractions, t formed as the scalar loop forms it (the
// fraction halved, signed, times 2^-31) and 1 - t, scaled by a power of two,
// which commutes with rounding. For the samples the vector loops keep in the
// upper halves of 32-bit lanes (value x 2^16) the scale is 2^-31, and then
// x1 t + x0 (1 - t) is rounded exactly as the scalar loop rounds it. Where a
// level that carries 2^-62 follows (RAW), the scale is 2^31 and t needs no
// multiply: the output comes out 2^62 too large, and exact.
template <bool RAW = false>
struct LinearWeights {
    __m128 t;
    __m128 u;
    explicit LinearWeights(__m128i fraction) {
        t = _mm_cvtepi32_ps(_mm_srli_epi32(fraction, 1));
        if constexpr (!RAW)
            t = _mm_mul_ps(t, _mm_set1_ps(0x1p-62f));
        u = _mm_sub_ps(_mm_set1_ps(RAW ? 0x1p31f : 0x1p-31f), t);
    }
};
// What a level is multiplied by where the outputs come from RAW weights.
constexpr float RAW_LEVEL = 0x1p-62f;

// x0 and x1 as 16-bit values in the upper halves of their lanes.
inline __m128 LinearSse(__m128i x0High, __m128i x1High, __m128 t, __m128 u) {
    return _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(x1High), t), _mm_mul_ps(_mm_cvtepi32_ps(x0High), u));
}

inline __m128i Load32(const int16_t* p) {
    int32_t v;
    memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

inline __m128i Load64(const int16_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

}  // namespace

namespace {

// Where the window loops put their outputs, four or eight at a time, each
// put moving on past them: stored as a mono block, or added into a stereo
// block through two levels, rounded as the level mix rounds.
struct MonoSink {
    static constexpr bool RAW = false;
    float* out;
    void put(__m128 y) {
        _mm_storeu_ps(out, y);
        out += 4;
    }
    __attribute__((target("avx2"))) void put8(__m256 y) {
        _mm256_storeu_ps(out, y);
        out += 8;
    }
};

struct StereoMixSink {
    static constexpr bool RAW = false;
    float* out;
    float left, right;
    void put(__m128 y) {
        const __m128 levels = _mm_setr_ps(left, right, left, right);
        _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), _mm_mul_ps(_mm_unpacklo_ps(y, y), levels)));
        _mm_storeu_ps(out + 4, _mm_add_ps(_mm_loadu_ps(out + 4), _mm_mul_ps(_mm_unpackhi_ps(y, y), levels)));
        out += 8;
    }
    // One lane permutation per four frames doubles each value across its frame.
    __attribute__((target("avx2"))) void put8(__m256 y) {
        const __m256 levels = _mm256_setr_ps(left, right, left, right, left, right, left, right);
        const __m256i first = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
        const __m256i second = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
        _mm256_storeu_ps(out, _mm256_add_ps(_mm256_loadu_ps(out),
                                            _mm256_mul_ps(_mm256_permutevar8x32_ps(y, first), levels)));
        _mm256_storeu_ps(out + 8, _mm256_add_ps(_mm256_loadu_ps(out + 8),
                                                _mm256_mul_ps(_mm256_permutevar8x32_ps(y, second), levels)));
        out += 16;
    }
    // Outputs in the lane order 0 1 4 5 | 2 3 6 7: each doubled within its
    // half gives the frames in order.
    __attribute__((target("avx2"))) void put8Pairs(__m256 y) {
        const __m256 levels = _mm256_setr_ps(left, right, left, right, left, right, left, right);
        _mm256_storeu_ps(out, _mm256_add_ps(_mm256_loadu_ps(out), _mm256_mul_ps(_mm256_unpacklo_ps(y, y), levels)));
        _mm256_storeu_ps(out + 8,
                         _mm256_add_ps(_mm256_loadu_ps(out + 8), _mm256_mul_ps(_mm256_unpackhi_ps(y, y), levels)));
        out += 16;
    }
};

// Levels that carry RAW_LEVEL, for outputs made with RAW weights.
struct RawStereoMixSink : StereoMixSink {
    static constexpr bool RAW = true;
    RawStereoMixSink(float* to, float l, float r) : StereoMixSink{to, l * RAW_LEVEL, r * RAW_LEVEL} {}
};

// The first frame of the last 16-byte load a block may make: its eight frames
// end at the last frame the block reads.
inline intptr_t LastWindow(uint64_t pos, uint64_t inc, uint32_t frames) {
    return FrameIndex(pos + uint64_t(frames - 1) * inc) + 1 - 7;
}

// The number of groups of G outputs the window loops can take from `pos` on,
// within `frames`, each loading from its own outputs' first frame: each
// group's last 16-byte load (for its output W) must start at `last` (the
// block's LastWindow) or before.
template <uint32_t G, uint32_t W>
uint32_t WindowGroups(uint64_t pos, uint64_t inc, uint32_t frames, intptr_t last) {
    // Group k fits while its load's first frame, at pos + (kG + W) inc, lies
    // before last + 1.
    const int64_t room = int64_t(last + 1) * (int64_t(1) << 32) - int64_t(pos) - int64_t(W * inc);
    if (room <= 0)
        return 0;
    // Group k fits while k G inc < room. At most steps none or only the
    // block's last group falls short: two products then spare the 32-bit
    // build its 64-bit division.
    const uint32_t whole = frames / G;
    const uint64_t span = G * inc;
    for (uint32_t lost = 0; lost < 2 && lost < whole; ++lost)
        if (uint64_t(whole - 1 - lost) * span < uint64_t(room))
            return whole - lost;
    if (whole == 0)
        return 0;
    return uint32_t((uint64_t(room) + span - 1) / span);
}

// The groups after those take their windows from LastWindow where their own
// would reach past it, their picks moved up by as many frames: the frames they
// read still lie within the window's eight. A block that reads fewer than
// eight frames has no such window (it starts before the block's first frame).
struct ClampedWindow {
    intptr_t first;
    uint32_t shift;
    ClampedWindow(intptr_t frame, intptr_t last)
        : first(frame < last ? frame : last), shift(uint32_t(frame - first)) {}
};

// Below a step of two frames, the frames four outputs read lie within eight
// source frames: one 16-byte load holds them, and a byte shuffle per operand
// picks each lane's pair. The lane offsets from the first frame are the
// integer parts of the first fraction plus 0, 1, 2 and 3 steps: the steps'
// own integer parts, plus one where adding the fraction carried (the lane's
// fraction came out below its step's fraction). Takes every whole group of
// the block where it holds eight frames; answers the frames done.
template <typename Sink>
__attribute__((target("ssse3"))) uint32_t LinearMono16Window(Sink sink, uint32_t frames,
                                                             const int16_t* source, uint64_t* position, uint64_t inc) {
    if (frames < 4 || inc >= uint64_t(2) << 32)
        return 0;
    uint64_t pos = *position;
    const intptr_t last = LastWindow(pos, inc, frames);
    if (last < FrameIndex(pos))
        return 0;
    const uint32_t groups = WindowGroups<4, 0>(pos, inc, frames, last);
    const uint64_t inc4 = 4 * inc;
    // Shuffle control per 32-bit lane: zero in the low half, the frame at
    // offset d in the high half (bytes 2d, 2d + 1), from d = the step's part.
    const uint32_t PICK = 0x01008080u, NEXT_FRAME = 0x02020000u;
    const __m128i pick = _mm_setr_epi32(int32_t(PICK), int32_t(PICK + uint32_t(inc >> 32) * NEXT_FRAME),
                                        int32_t(PICK + uint32_t((2 * inc) >> 32) * NEXT_FRAME),
                                        int32_t(PICK + uint32_t((3 * inc) >> 32) * NEXT_FRAME));
    const __m128i sign = _mm_set1_epi32(int32_t(0x80000000u));
    const __m128i stepFractions =
        _mm_xor_si128(_mm_setr_epi32(0, int32_t(uint32_t(inc)), int32_t(uint32_t(2 * inc)), int32_t(uint32_t(3 * inc))),
                      sign);
    const __m128i nextFrame = _mm_set1_epi32(int32_t(NEXT_FRAME));
    __m128i fraction = FractionLanes(pos, inc);
    const __m128i fractionStep = _mm_set1_epi32(int32_t(uint32_t(inc4)));
    auto group = [&](intptr_t first, __m128i picks) __attribute__((target("ssse3"), always_inline)) {
        const __m128i window = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + first));
        const __m128i carried = _mm_cmpgt_epi32(stepFractions, _mm_xor_si128(fraction, sign));
        const __m128i x0 = _mm_add_epi32(picks, _mm_and_si128(carried, nextFrame));
        const __m128i x1 = _mm_add_epi32(x0, nextFrame);
        const LinearWeights<Sink::RAW> w(fraction);
        sink.put(LinearSse(_mm_shuffle_epi8(window, x0), _mm_shuffle_epi8(window, x1), w.t, w.u));
        pos += inc4;
        fraction = _mm_add_epi32(fraction, fractionStep);
    };
    for (uint32_t g = 0; g < groups; ++g)
        group(FrameIndex(pos), pick);
    for (uint32_t g = groups; g < frames / 4; ++g) {
        const ClampedWindow at(FrameIndex(pos), last);
        group(at.first, _mm_add_epi32(pick, _mm_set1_epi32(int32_t(at.shift * NEXT_FRAME))));
    }
    *position = pos;
    return frames / 4 * 4;
}

// Which outputs of a group of eight each 128-bit half computes from its own
// window: its lanes take the outputs LANE[0..3] on from its first output,
// which is output 0 for the lower half and output HIGH for the upper. At any
// step below two frames the halves take outputs 0-3 and 4-7; up to 1.2
// frames, 0, 1, 4, 5 and 2, 3, 6, 7 (PAIRS): each window still holds its
// lanes' frames, and a stereo mix doubles the outputs into frame order
// within each half, where the other order needs a lane permutation.
template <bool PAIRS>
struct GroupLanes {
    static constexpr uint32_t LANE[4] = {0, 1, PAIRS ? 4u : 2u, PAIRS ? 5u : 3u};
    static constexpr uint32_t HIGH = PAIRS ? 2 : 4;
    // The widest step the windows allow.
    static bool Fits(uint64_t inc) { return PAIRS ? 5 * inc <= uint64_t(6) << 32 : inc < uint64_t(2) << 32; }

    // Every lane's output within the group, the lower half's then the upper's.
    __attribute__((target("avx2"))) static __m256i Outputs() {
        return _mm256_setr_epi32(LANE[0], LANE[1], LANE[2], LANE[3], LANE[0] + HIGH, LANE[1] + HIGH, LANE[2] + HIGH,
                                 LANE[3] + HIGH);
    }
    // The fraction of each lane's offset from the group's first position, n
    // steps for output n: a fraction wraps modulo 2^32, so 32-bit products of
    // the step's fraction give it.
    __attribute__((target("avx2"))) static __m256i OffsetFractions(uint64_t inc) {
        return _mm256_mullo_epi32(_mm256_set1_epi32(int32_t(uint32_t(inc))), Outputs());
    }
    // A lane's frame offset from its half's first position, without the
    // fraction's carry, as a shuffle control from the control of offset 0:
    // the same in both halves. n x inc in 64-bit lanes from 32-bit products.
    __attribute__((target("avx2"))) static __m256i Picks(uint32_t pick, uint32_t nextFrame, uint64_t inc) {
        const __m256i n = _mm256_setr_epi64x(LANE[0], LANE[1], LANE[2], LANE[3]);
        const __m256i whole =
            _mm256_add_epi64(_mm256_srli_epi64(_mm256_mul_epu32(n, _mm256_set1_epi32(int32_t(uint32_t(inc)))), 32),
                             _mm256_mul_epu32(n, _mm256_set1_epi32(int32_t(uint32_t(inc >> 32)))));
        const __m256i frames = _mm256_permutevar8x32_epi32(whole, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
        return _mm256_add_epi32(_mm256_set1_epi32(int32_t(pick)),
                                _mm256_mullo_epi32(frames, _mm256_set1_epi32(int32_t(nextFrame))));
    }
};

// The same eight outputs at a time: each 128-bit half shuffles its own
// window, the upper one from the frame of the output HIGH.
template <bool PAIRS, typename Sink>
__attribute__((target("avx2,bmi2"), always_inline)) inline uint32_t
LinearMono16WindowAvx2(Sink sink, uint32_t frames, const int16_t* source, uint64_t* position, uint64_t inc) {
    using Lanes = GroupLanes<PAIRS>;
    if (frames < 8 || !Lanes::Fits(inc))
        return 0;
    uint64_t pos = *position;
    const intptr_t last = LastWindow(pos, inc, frames);
    if (last < FrameIndex(pos))
        return 0;
    const uint32_t groups = WindowGroups<8, Lanes::HIGH>(pos, inc, frames, last);
    const uint64_t inc8 = 8 * inc;
    const uint32_t PICK = 0x01008080u, NEXT_FRAME = 0x02020000u;
    const __m256i pick = Lanes::Picks(PICK, NEXT_FRAME, inc);
    const __m256i sign = _mm256_set1_epi32(int32_t(0x80000000u));
    const __m256i offsetFractions = Lanes::OffsetFractions(inc);
    // A lane carries where its fraction comes out below its offset's within
    // its half: the lower half's offsets serve both.
    const __m256i stepFractions =
        _mm256_xor_si256(_mm256_permute2x128_si256(offsetFractions, offsetFractions, 0x00), sign);
    const __m256i nextFrame = _mm256_set1_epi32(int32_t(NEXT_FRAME));
    // The controls of lanes whose fraction carried: one blend picks them,
    // where a mask and an add would take two operations.
    const __m256i pickCarried = _mm256_add_epi32(pick, nextFrame);
    __m256i fraction = _mm256_add_epi32(_mm256_set1_epi32(int32_t(uint32_t(pos))), offsetFractions);
    const __m256i fractionStep = _mm256_set1_epi32(int32_t(uint32_t(inc8)));
    // The positions of the first output of each half.
    uint64_t low = pos, high = pos + Lanes::HIGH * inc;
    auto group = [&](__m256i window, __m256i picks, __m256i picksCarried)
                     __attribute__((target("avx2,bmi2"), always_inline)) {
        const __m256i carried = _mm256_cmpgt_epi32(stepFractions, _mm256_xor_si256(fraction, sign));
        const __m256i x0 = _mm256_blendv_epi8(picks, picksCarried, carried);
        const __m256i x1 = _mm256_add_epi32(x0, nextFrame);
        __m256 t = _mm256_cvtepi32_ps(_mm256_srli_epi32(fraction, 1));
        if constexpr (!Sink::RAW)
            t = _mm256_mul_ps(t, _mm256_set1_ps(0x1p-62f));
        // t - 1 and a subtraction in place of 1 - t and an addition: rounding
        // is symmetric, so the result is the same to the bit, and the one
        // need not be held in a register (the 32-bit build has eight).
        const __m256 negU = _mm256_sub_ps(t, _mm256_set1_ps(Sink::RAW ? 0x1p31f : 0x1p-31f));
        const __m256 y = _mm256_sub_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_shuffle_epi8(window, x1)), t),
                                       _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_shuffle_epi8(window, x0)), negU));
        if constexpr (PAIRS)
            sink.put8Pairs(y);
        else
            sink.put8(y);
        low += inc8;
        high += inc8;
        fraction = _mm256_add_epi32(fraction, fractionStep);
    };
    const auto load = [&](intptr_t first) __attribute__((target("avx2"), always_inline)) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + first));
    };
    // Counted down: the 32-bit build then keeps the source in a register
    // instead of the loop's bound. Two groups a pass: a group is some 35
    // instructions, and the front end's six a cycle, not the vector units,
    // set the pace; the pass's own few then count once per two.
#pragma GCC unroll 2
    for (uint32_t g = groups; g; --g)
        group(_mm256_setr_m128i(load(FrameIndex(low)), load(FrameIndex(high))), pick, pickCarried);
    for (uint32_t g = groups; g < frames / 8; ++g) {
        const ClampedWindow lower(FrameIndex(low), last), upper(FrameIndex(high), last);
        const __m256i shift = _mm256_setr_m128i(_mm_set1_epi32(int32_t(lower.shift * NEXT_FRAME)),
                                                _mm_set1_epi32(int32_t(upper.shift * NEXT_FRAME)));
        group(_mm256_setr_m128i(load(lower.first), load(upper.first)), _mm256_add_epi32(pick, shift),
              _mm256_add_epi32(pickCarried, shift));
    }
    *position = low;
    return frames / 8 * 8;
}

// The loop above in a frame of its own, for callers not compiled for eight
// lanes and for the steps a voice seldom takes.
template <bool PAIRS, typename Sink>
__attribute__((target("avx2,bmi2"), noinline)) uint32_t WindowsAvx2(Sink sink, uint32_t frames,
                                                                  const int16_t* source, uint64_t* position,
                                                                  uint64_t inc) {
    return LinearMono16WindowAvx2<PAIRS>(sink, frames, source, position, inc);
}

}  // namespace

void ResampleLinearSse16Mono(float* out, uint32_t frames, const int16_t* source, ResamplePosition* position,
                             const ResampleStep* step) {
    uint64_t pos = Fixed(*position);
    const uint64_t inc = Fixed(*step);
    uint32_t done = HasAvx2() ? WindowsAvx2<false>(MonoSink{out}, frames, source, &pos, inc) : 0;
    // A block the eight lanes took whole wants no call of the four-lane loop.
    if (done < frames && PcmHasSsse3())
        done += LinearMono16Window(MonoSink{out + done}, frames - done, source, &pos, inc);
    out += done;
    frames -= done;
    uint32_t f = 0;
    if (frames >= 4) {
        const uint64_t inc2 = 2 * inc, inc3 = 3 * inc, inc4 = 4 * inc;
        __m128i fraction = FractionLanes(pos, inc);
        const __m128i fractionStep = _mm_set1_epi32(int32_t(uint32_t(inc4)));
        const __m128i high = _mm_set1_epi32(int32_t(0xFFFF0000u));
        for (; f + 4 <= frames; f += 4) {
            // Each 32-bit load holds a frame (low half) and the next one (high half).
            const __m128i p01 = _mm_unpacklo_epi32(Load32(source + FrameIndex(pos)), Load32(source + FrameIndex(pos + inc)));
            const __m128i p23 =
                _mm_unpacklo_epi32(Load32(source + FrameIndex(pos + inc2)), Load32(source + FrameIndex(pos + inc3)));
            const __m128i pairs = _mm_unpacklo_epi64(p01, p23);
            const LinearWeights w(fraction);
            _mm_storeu_ps(out + f, LinearSse(_mm_slli_epi32(pairs, 16), _mm_and_si128(pairs, high), w.t, w.u));
            pos += inc4;
            fraction = _mm_add_epi32(fraction, fractionStep);
        }
    }
    ResamplePosition rest;
    Store(&rest, pos);
    ResampleLoop<SOUND_FORMAT_PCM16, INTERP_LINEAR>(out + f, frames - f, source, &rest, step, 1);
    *position = rest;
}

namespace {

// A level whose share of RAW_LEVEL would fall below the normal floats would
// round there: such voices take the small blocks.
inline bool MixesRaw(float left, float right) {
    const auto exact = [](float level) { return !(level != 0.0f && std::fabs(level) < 0x1p-60f); };
    return exact(left) && exact(right);
}

// A voice from `done` on, where the eight lanes left off: the four-lane
// windows, then what they leave (wide steps, the last frames, older
// processors) through a small block.
void MixVoiceRest(float* out, uint32_t frames, uint32_t done, const int16_t* source, ResamplePosition* position,
                  const ResampleStep* step, float left, float right, uint64_t pos, bool raw) {
    if (raw && PcmHasSsse3())
        done += LinearMono16Window(RawStereoMixSink(out + 2 * done, left, right), frames - done, source, &pos,
                                   Fixed(*step));
    Store(position, pos);
    constexpr uint32_t PIECE = 64;
    alignas(16) float block[PIECE];
    while (done < frames) {
        const uint32_t n = frames - done < PIECE ? frames - done : PIECE;
        ResampleLinearSse16Mono(block, n, source, position, step);
        MixMonoToStereoSse(block, out + 2 * done, n, left, right);
        done += n;
    }
}

// The voice in eight lanes, the window loop of the usual steps inlined: one
// call a voice, one stack frame and one setup of its registers.
__attribute__((target("avx2,bmi2"))) void MixVoiceAvx2(float* out, uint32_t frames, const int16_t* source,
                                                      ResamplePosition* position, const ResampleStep* step,
                                                      float left, float right) {
    uint64_t pos = Fixed(*position);
    const uint64_t inc = Fixed(*step);
    const bool raw = MixesRaw(left, right);
    uint32_t done = 0;
    if (raw) {
        const RawStereoMixSink sink(out, left, right);
        done = GroupLanes<true>::Fits(inc) ? LinearMono16WindowAvx2<true>(sink, frames, source, &pos, inc)
                                           : WindowsAvx2<false>(sink, frames, source, &pos, inc);
    }
    if (done < frames)
        return MixVoiceRest(out, frames, done, source, position, step, left, right, pos, raw);
    Store(position, pos);
}

}  // namespace

void ResampleLinearMix16MonoToStereo(float* out, uint32_t frames, const int16_t* source, ResamplePosition* position,
                                     const ResampleStep* step, float left, float right) {
    if (HasAvx2())
        return MixVoiceAvx2(out, frames, source, position, step, left, right);
    MixVoiceRest(out, frames, 0, source, position, step, left, right, Fixed(*position), MixesRaw(left, right));
}

void ResampleLinearSse16Stereo(float* out, uint32_t frames, const int16_t* source, ResamplePosition* position,
                               const ResampleStep* step) {
    uint64_t pos = Fixed(*position);
    const uint64_t inc = Fixed(*step);
    uint32_t f = 0;
    if (frames >= 4) {
        const uint64_t inc2 = 2 * inc, inc3 = 3 * inc, inc4 = 4 * inc;
        __m128i fraction = FractionLanes(pos, inc);
        const __m128i fractionStep = _mm_set1_epi32(int32_t(uint32_t(inc4)));
        for (; f + 4 <= frames; f += 4) {
            const LinearWeights w(fraction);
            const uint64_t at[4] = {pos, pos + inc, pos + inc2, pos + inc3};
            for (int h = 0; h < 2; ++h) {
                // Two frames: left and right of a frame and of the next one each,
                // as (l0 r0 l1 r1) words; lanes take l0 r0 and l1 r1 in their upper halves.
                const __m128i a = Load64(source + 2 * FrameIndex(at[2 * h]));
                const __m128i b = Load64(source + 2 * FrameIndex(at[2 * h + 1]));
                const __m128i x0 = _mm_unpacklo_epi16(_mm_setzero_si128(), _mm_unpacklo_epi32(a, b));
                const __m128i x1 = _mm_unpackhi_epi16(_mm_setzero_si128(), _mm_unpacklo_epi32(a, b));
                const __m128 th = h == 0 ? _mm_unpacklo_ps(w.t, w.t) : _mm_unpackhi_ps(w.t, w.t);
                const __m128 uh = h == 0 ? _mm_unpacklo_ps(w.u, w.u) : _mm_unpackhi_ps(w.u, w.u);
                _mm_storeu_ps(out + 2 * f + 4 * h, LinearSse(x0, x1, th, uh));
            }
            pos += inc4;
            fraction = _mm_add_epi32(fraction, fractionStep);
        }
    }
    ResamplePosition rest;
    Store(&rest, pos);
    ResampleLoop<SOUND_FORMAT_PCM16, INTERP_LINEAR>(out + 2 * f, frames - f, source, &rest, step, 2);
    *position = rest;
}

namespace {

__attribute__((target("avx2"))) uint32_t MixMonoToStereoAvx2(const float* in, StereoMixSink sink,
                                                             uint32_t frames) {
    uint32_t f = 0;
    for (; f + 8 <= frames; f += 8)
        sink.put8(_mm256_loadu_ps(in + f));
    return f;
}

}  // namespace

void MixMonoToStereoSse(const float* in, float* out, uint32_t frames, float left, float right) {
    uint32_t f = HasAvx2() ? MixMonoToStereoAvx2(in, {out, left, right}, frames) : 0;
    StereoMixSink sink = {out + 2 * f, left, right};
    for (; f + 4 <= frames; f += 4)
        sink.put(_mm_loadu_ps(in + f));
    for (; f < frames; ++f) {
        out[2 * f] = MixTail(out[2 * f], in[f], left);
        out[2 * f + 1] = MixTail(out[2 * f + 1], in[f], right);
    }
}

void MixStereoToStereoSse(const float* in, float* out, uint32_t frames, float left, float right) {
    const __m128 levels = _mm_setr_ps(left, right, left, right);
    uint32_t f = 0;
    for (; f + 4 <= frames; f += 4, in += 8, out += 8) {
        _mm_store_ps(out, _mm_add_ps(_mm_load_ps(out), _mm_mul_ps(_mm_loadu_ps(in), levels)));
        _mm_store_ps(out + 4, _mm_add_ps(_mm_load_ps(out + 4), _mm_mul_ps(_mm_loadu_ps(in + 4), levels)));
    }
    for (; f < frames; ++f, in += 2, out += 2) {
        out[0] = MixTail(out[0], in[0], left);
        out[1] = MixTail(out[1], in[1], right);
    }
}

void PcmRotateLevels6(const float* l, float* levels12) {
    const float rotated[12] = {l[0], l[1], l[2], l[3], l[4], l[5], l[0], l[1], l[2], l[3], l[4], l[5]};
    for (int i = 0; i < 12; ++i)
        levels12[i] = rotated[i];
}

void MixMonoTo6Sse(const float* in, float* out, uint32_t frames, const float* levels12) {
    const __m128 a = _mm_loadu_ps(levels12), b = _mm_loadu_ps(levels12 + 4), c = _mm_loadu_ps(levels12 + 8);
    uint32_t f = 0;
    for (; f + 4 <= frames; f += 4, in += 4, out += 24) {
        const __m128 x = _mm_loadu_ps(in);
        const __m128 v[6] = {
            _mm_mul_ps(_mm_shuffle_ps(x, x, _MM_SHUFFLE(0, 0, 0, 0)), a),
            _mm_mul_ps(_mm_shuffle_ps(x, x, _MM_SHUFFLE(1, 1, 0, 0)), b),
            _mm_mul_ps(_mm_shuffle_ps(x, x, _MM_SHUFFLE(1, 1, 1, 1)), c),
            _mm_mul_ps(_mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 2, 2, 2)), a),
            _mm_mul_ps(_mm_shuffle_ps(x, x, _MM_SHUFFLE(3, 3, 2, 2)), b),
            _mm_mul_ps(_mm_shuffle_ps(x, x, _MM_SHUFFLE(3, 3, 3, 3)), c),
        };
        for (int k = 0; k < 6; ++k)
            _mm_store_ps(out + 4 * k, _mm_add_ps(_mm_load_ps(out + 4 * k), v[k]));
    }
    for (; f < frames; ++f, ++in, out += 6)
        for (int k = 0; k < 6; ++k)
            out[k] = MixTail(out[k], in[0], levels12[k]);
}

void Mix6To6Sse(const float* in, float* out, uint32_t frames, const float* levels12) {
    const __m128 level[3] = {_mm_loadu_ps(levels12), _mm_loadu_ps(levels12 + 4), _mm_loadu_ps(levels12 + 8)};
    uint32_t f = 0;
    for (; f + 4 <= frames; f += 4, in += 24, out += 24)
        for (int k = 0; k < 6; ++k)
            _mm_store_ps(out + 4 * k,
                         _mm_add_ps(_mm_load_ps(out + 4 * k), _mm_mul_ps(_mm_loadu_ps(in + 4 * k), level[k % 3])));
    for (; f < frames; ++f, in += 6, out += 6)
        for (int k = 0; k < 6; ++k)
            out[k] = MixTail(out[k], in[k], levels12[k]);
}

void MixMonoTo8Sse(const float* in, float* out, uint32_t frames, const float* levels8) {
    const __m128 lo = _mm_loadu_ps(levels8), hi = _mm_loadu_ps(levels8 + 4);
    uint32_t f = 0;
    for (; f + 4 <= frames; f += 4, in += 4, out += 32) {
        for (int k = 0; k < 4; ++k) {
            const __m128 x = _mm_set1_ps(in[k]);
            float* o = out + 8 * k;
            _mm_store_ps(o, _mm_add_ps(_mm_load_ps(o), _mm_mul_ps(x, lo)));
            _mm_store_ps(o + 4, _mm_add_ps(_mm_load_ps(o + 4), _mm_mul_ps(x, hi)));
        }
    }
    for (; f < frames; ++f, ++in, out += 8)
        for (int k = 0; k < 8; ++k)
            out[k] = MixTail(out[k], in[0], levels8[k]);
}

void Mix8To8Sse(const float* in, float* out, uint32_t frames, const float* levels8) {
    const __m128 lo = _mm_loadu_ps(levels8), hi = _mm_loadu_ps(levels8 + 4);
    uint32_t f = 0;
    for (; f + 4 <= frames; f += 4, in += 32, out += 32) {
        for (int k = 0; k < 4; ++k) {
            float* o = out + 8 * k;
            _mm_store_ps(o, _mm_add_ps(_mm_load_ps(o), _mm_mul_ps(_mm_loadu_ps(in + 8 * k), lo)));
            _mm_store_ps(o + 4, _mm_add_ps(_mm_load_ps(o + 4), _mm_mul_ps(_mm_loadu_ps(in + 8 * k + 4), hi)));
        }
    }
    for (; f < frames; ++f, in += 8, out += 8)
        for (int k = 0; k < 8; ++k)
            out[k] = MixTail(out[k], in[k], levels8[k]);
}

void FloatToPcm16Sse(int16_t* out, const float* in, uint32_t frames, int32_t outStride, int32_t inStride,
                     float scale) {
    // Clamped in float first: a truncation of a value beyond 32 bits would
    // come back as the most negative integer.
    const __m128 s = _mm_set1_ps(scale), low = _mm_set1_ps(-32768.0f), high = _mm_set1_ps(32767.0f);
    uint32_t f = 0;
    for (; f + 4 <= frames; f += 4) {
        __m128 x = _mm_setr_ps(in[0], in[inStride], in[2 * inStride], in[3 * inStride]);
        x = _mm_min_ps(_mm_max_ps(_mm_mul_ps(x, s), low), high);
        __m128i packed = _mm_packs_epi32(_mm_cvttps_epi32(x), _mm_setzero_si128());
        alignas(16) int16_t v[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(v), packed);
        for (int k = 0; k < 4; ++k)
            out[k * outStride] = v[k];
        in += 4 * inStride;
        out += 4 * outStride;
    }
    for (; f < frames; ++f, in += inStride, out += outStride) {
        float x = in[0] * scale;
        x = x >= -32768.0f ? x : -32768.0f;  // NaN too, as the vector maximum does
        x = x > 32767.0f ? 32767.0f : x;
        *out = int16_t(int32_t(x));
    }
}

}  // namespace tonal
