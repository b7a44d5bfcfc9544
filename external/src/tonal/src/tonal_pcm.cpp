#include "external/src/tonal/src/tonal_pcm.h"

#include <cpuid.h>
#include <cstring>
#include <emmintrin.h>

#include "external/src/tonal/src/tonal_format.h"

namespace tonal {

namespace {

bool s_forceScalar;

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

bool PcmHasSse() {
    // Asked once: on a virtual machine every CPUID traps to the host and
    // costs more than the block it would choose a loop for.
    static const bool s_sse = [] {
        unsigned a, b, c, d;
        return __get_cpuid(1, &a, &b, &c, &d) && ((d >> 25) & 1);
    }();
    return s_sse && !s_forceScalar;
}

void PcmForceScalar(bool force) {
    s_forceScalar = force;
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

// Four positions four frames at a time: the frame indices in plain 64-bit
// arithmetic, the fractions as 32-bit lanes whose carries the indices take.
struct PositionLanes {
    uint64_t pos;
    uint64_t inc;
    __m128i fraction;
    __m128i step4;

    PositionLanes(uint64_t start, uint64_t step)
        : pos(start), inc(step),
          fraction(_mm_setr_epi32(int32_t(uint32_t(start)), int32_t(uint32_t(start + step)),
                                  int32_t(uint32_t(start + 2 * step)), int32_t(uint32_t(start + 3 * step)))),
          step4(_mm_set1_epi32(int32_t(uint32_t(4 * step)))) {}
    int32_t index(int k) const { return int32_t(uint32_t((pos + uint64_t(k) * inc) >> 32)); }
    void advance() {
        pos += 4 * inc;
        fraction = _mm_add_epi32(fraction, step4);
    }
};

inline __m128 FractionSse(__m128i fraction) {
    return _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(fraction, 1)), _mm_set1_ps(1.0f / 2147483648.0f));
}

// x0 (1 - t) + x1 t, the 16-bit values already widened to 32 bits.
inline __m128 LinearSse(__m128i x0, __m128i x1, __m128 t) {
    const __m128 scale = _mm_set1_ps(1.0f / 32768.0f);
    const __m128 a = _mm_mul_ps(_mm_cvtepi32_ps(x0), scale);
    const __m128 b = _mm_mul_ps(_mm_cvtepi32_ps(x1), scale);
    return _mm_add_ps(_mm_mul_ps(a, _mm_sub_ps(_mm_set1_ps(1.0f), t)), _mm_mul_ps(b, t));
}

inline int32_t Load32(const int16_t* p) {
    int32_t v;
    memcpy(&v, p, 4);
    return v;
}

inline __m128i Load64(const int16_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

}  // namespace

void ResampleLinearSse16Mono(float* out, uint32_t frames, const int16_t* source, ResamplePosition* position,
                             const ResampleStep* step) {
    uint64_t pos = Fixed(*position);
    const uint64_t inc = Fixed(*step);
    uint32_t f = 0;
    if (frames >= 4) {
        PositionLanes lanes(pos, inc);
        for (; f + 4 <= frames; f += 4) {
            // Each 32-bit load holds a frame and the next one.
            const __m128i pairs = _mm_setr_epi32(Load32(source + lanes.index(0)), Load32(source + lanes.index(1)),
                                                 Load32(source + lanes.index(2)), Load32(source + lanes.index(3)));
            const __m128i x0 = _mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16);
            const __m128i x1 = _mm_srai_epi32(pairs, 16);
            _mm_storeu_ps(out + f, LinearSse(x0, x1, FractionSse(lanes.fraction)));
            lanes.advance();
        }
        pos += uint64_t(f) * inc;
    }
    ResamplePosition rest;
    Store(&rest, pos);
    ResampleLoop<SOUND_FORMAT_PCM16, INTERP_LINEAR>(out + f, frames - f, source, &rest, step, 1);
    *position = rest;
}

void ResampleLinearSse16Stereo(float* out, uint32_t frames, const int16_t* source, ResamplePosition* position,
                               const ResampleStep* step) {
    uint64_t pos = Fixed(*position);
    const uint64_t inc = Fixed(*step);
    uint32_t f = 0;
    if (frames >= 4) {
        PositionLanes lanes(pos, inc);
        for (; f + 4 <= frames; f += 4) {
            const __m128 t = FractionSse(lanes.fraction);
            for (int h = 0; h < 2; ++h) {
                // Two frames: left and right of a frame and of the next one each.
                const __m128i v = _mm_unpacklo_epi64(Load64(source + 2 * lanes.index(2 * h)),
                                                     Load64(source + 2 * lanes.index(2 * h + 1)));
                const __m128i first = _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 2, 0));
                const __m128i second = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 1));
                const __m128i x0 = _mm_srai_epi32(_mm_unpacklo_epi16(first, first), 16);
                const __m128i x1 = _mm_srai_epi32(_mm_unpacklo_epi16(second, second), 16);
                const __m128 th = h == 0 ? _mm_unpacklo_ps(t, t) : _mm_unpackhi_ps(t, t);
                _mm_storeu_ps(out + 2 * f + 4 * h, LinearSse(x0, x1, th));
            }
            lanes.advance();
        }
        pos += uint64_t(f) * inc;
    }
    ResamplePosition rest;
    Store(&rest, pos);
    ResampleLoop<SOUND_FORMAT_PCM16, INTERP_LINEAR>(out + 2 * f, frames - f, source, &rest, step, 2);
    *position = rest;
}

void MixMonoToStereoSse(const float* in, float* out, uint32_t frames, float left, float right) {
    const __m128 levels = _mm_setr_ps(left, right, left, right);
    uint32_t f = 0;
    for (; f + 4 <= frames; f += 4, in += 4, out += 8) {
        __m128 x = _mm_loadu_ps(in);
        __m128 a = _mm_unpacklo_ps(x, x);
        __m128 b = _mm_unpackhi_ps(x, x);
        _mm_store_ps(out, _mm_add_ps(_mm_load_ps(out), _mm_mul_ps(a, levels)));
        _mm_store_ps(out + 4, _mm_add_ps(_mm_load_ps(out + 4), _mm_mul_ps(b, levels)));
    }
    for (; f < frames; ++f, ++in, out += 2) {
        out[0] = MixTail(out[0], in[0], left);
        out[1] = MixTail(out[1], in[0], right);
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
