// The SSE kernels: the transforms four subbands or four time slots at a time,
// and the windowing four samples at a time, with the same sums in the same
// order as the plain kernels.
#include <emmintrin.h>

#include <cstring>

#include "engine/sound/mp3/mp3int.h"
#include "engine/sound/mp3/mp3lanes.h"

namespace {

struct F4 {
    static constexpr int WIDTH = 4;
    __m128 v;
    F4() = default;
    F4(__m128 x) : v(x) {}
    F4(float c) : v(_mm_set1_ps(c)) {}
    static F4 Load(const float* p) { return _mm_loadu_ps(p); }
    void Store(float* p) const { _mm_storeu_ps(p, v); }
    static void Transpose(const float* rows, int stride, F4* columns, int n) {
        for (int k = 0; k < n; k += 4) {
            __m128 r0 = _mm_loadu_ps(rows + k), r1 = _mm_loadu_ps(rows + stride + k);
            __m128 r2 = _mm_loadu_ps(rows + 2 * stride + k), r3 = _mm_loadu_ps(rows + 3 * stride + k);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            columns[k] = r0;
            columns[k + 1] = r1;
            columns[k + 2] = r2;
            columns[k + 3] = r3;
        }
    }
    static void TransposeStore(const F4* columns, float* rows, int stride, int n) {
        for (int k = 0; k < n; k += 4) {
            __m128 c0 = columns[k].v, c1 = columns[k + 1].v, c2 = columns[k + 2].v, c3 = columns[k + 3].v;
            _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
            _mm_storeu_ps(rows + k, c0);
            _mm_storeu_ps(rows + stride + k, c1);
            _mm_storeu_ps(rows + 2 * stride + k, c2);
            _mm_storeu_ps(rows + 3 * stride + k, c3);
        }
    }
};
inline F4 operator+(F4 a, F4 b) {
    return _mm_add_ps(a.v, b.v);
}
inline F4 operator-(F4 a, F4 b) {
    return _mm_sub_ps(a.v, b.v);
}
inline F4 operator*(F4 a, F4 b) {
    return _mm_mul_ps(a.v, b.v);
}

}  // namespace

void Mp3Imdct36Sse(const float* lines, float* out, float* overlap, int from, int to, const float* window) {
    mp3lanes::Imdct36Range<F4>(lines, out, overlap, from, to, window);
}

void Mp3Imdct12Sse(const float* lines, float* out, float* overlap, int from, int to) {
    mp3lanes::Imdct12Range<F4>(lines, out, overlap, from, to);
}

void Mp3Dct32Sse(const float* in, float* out) {
    mp3lanes::Dct32Slots<F4>(in, out, s_mp3DctScale);
}

namespace {

// The sums of 16 samples from `first` on, converted to PCM: four sums in
// registers, which with their operands fit the eight registers of 32-bit code.
inline void Window16(const float* ring, int slot, int first, int16_t* out) {
    __m128 s0 = _mm_setzero_ps(), s1 = _mm_setzero_ps(), s2 = _mm_setzero_ps(), s3 = _mm_setzero_ps();
    for (int age = 0; age < 16; ++age) {
        const float* v = ring + ((slot + age) & 15) * 64 + (age & 1) * 32 + first;
        const float* d = s_mp3SynthWindow + age * 32 + first;
        s0 = _mm_add_ps(s0, _mm_mul_ps(_mm_load_ps(v), _mm_load_ps(d)));
        s1 = _mm_add_ps(s1, _mm_mul_ps(_mm_load_ps(v + 4), _mm_load_ps(d + 4)));
        s2 = _mm_add_ps(s2, _mm_mul_ps(_mm_load_ps(v + 8), _mm_load_ps(d + 8)));
        s3 = _mm_add_ps(s3, _mm_mul_ps(_mm_load_ps(v + 12), _mm_load_ps(d + 12)));
    }
    // Saturation in floats first: the conversion of a sum beyond 32 bits gives the lowest integer.
    const __m128 lowest = _mm_set1_ps(-32768.0f);
    const __m128 highest = _mm_set1_ps(32767.0f);
    const __m128i p0 = _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(s0, lowest), highest));
    const __m128i p1 = _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(s1, lowest), highest));
    const __m128i p2 = _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(s2, lowest), highest));
    const __m128i p3 = _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(s3, lowest), highest));
    _mm_store_si128((__m128i*)out, _mm_packs_epi32(p0, p1));
    _mm_store_si128((__m128i*)(out + 8), _mm_packs_epi32(p2, p3));
}

}  // namespace

void Mp3WindowSse(const float* ring, int slot, int16_t* pcm, int step) {
    alignas(16) int16_t out[32];
    Window16(ring, slot, 0, out);
    Window16(ring, slot, 16, out + 16);
    if (step == 1) {
        memcpy(pcm, out, sizeof(out));
    } else {
        for (int j = 0; j < 32; ++j)
            pcm[j * step] = out[j];
    }
}
