// The SSE windowing: four samples per instruction, the same sums in the same
// order as the plain kernel.
#include <emmintrin.h>

#include <cstring>

#include "engine/sound/mp3/mp3int.h"

void Mp3WindowSse(const float* ring, int slot, int16_t* pcm, int step) {
    alignas(16) int16_t out[32];
    const __m128 lowest = _mm_set1_ps(-32768.0f);
    const __m128 highest = _mm_set1_ps(32767.0f);
    // Two halves of 16 samples: four sums and their operands fit the eight
    // registers of 32-bit code.
    for (int half = 0; half < 32; half += 16) {
        __m128 sum[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
        for (int age = 0; age < 16; ++age) {
            const float* v = ring + ((slot + age) & 15) * 64 + (age & 1) * 32 + half;
            const float* d = s_mp3SynthWindow + age * 32 + half;
            for (int q = 0; q < 4; ++q)
                sum[q] = _mm_add_ps(sum[q], _mm_mul_ps(_mm_load_ps(v + 4 * q), _mm_load_ps(d + 4 * q)));
        }
        __m128i pcm32[4];
        for (int q = 0; q < 4; ++q)
            pcm32[q] = _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(sum[q], lowest), highest));
        _mm_store_si128((__m128i*)(out + half), _mm_packs_epi32(pcm32[0], pcm32[1]));
        _mm_store_si128((__m128i*)(out + half + 8), _mm_packs_epi32(pcm32[2], pcm32[3]));
    }
    if (step == 1) {
        memcpy(pcm, out, sizeof(out));
    } else {
        for (int j = 0; j < 32; ++j)
            pcm[j * step] = out[j];
    }
}
