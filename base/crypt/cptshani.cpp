// SHA-1 and SHA-256 compression on the x86 SHA extensions, chosen at run
// time when the processor has them. Same results as the portable rounds.
#include "base/crypt/cptsha.h"

#if defined(__i386__) || defined(__x86_64__)

#include <cpuid.h>
#include <immintrin.h>

#define SHA_NI_TARGET __attribute__((target("sha,ssse3,sse4.1")))

bool ShaNiAvailable() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    const bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    return ssse3 && sse41 && (b & (1u << 29));
}

// Four rounds per instruction. The state sits with A in the top lane; message
// words are loaded so that the first word of each group of four is on top.
// Group g >= 4 derives its words from the four groups before it.
#define SHA1_NI_GROUP(g, f)                                                                               \
    do {                                                                                                  \
        if ((g) >= 4)                                                                                     \
            m[(g) & 3] = _mm_sha1msg2_epu32(                                                              \
                _mm_xor_si128(_mm_sha1msg1_epu32(m[(g) & 3], m[((g) + 1) & 3]), m[((g) + 2) & 3]),       \
                m[((g) + 3) & 3]);                                                                        \
        e = (g) ? _mm_sha1nexte_epu32(prev, m[(g) & 3]) : _mm_add_epi32(e, m[0]);                         \
        prev = abcd;                                                                                      \
        abcd = _mm_sha1rnds4_epu32(abcd, e, f);                                                           \
    } while (0)

SHA_NI_TARGET void Sha1CompressShaNi(unsigned state[5], const uint8_t* block, unsigned blocks) {
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)state), 0x1B);
    __m128i e0 = _mm_set_epi32((int)state[4], 0, 0, 0);
    for (; blocks; --blocks, block += 64) {
        const __m128i abcdSave = abcd, eSave = e0;
        __m128i m[4], e = e0, prev = abcd;
        for (int i = 0; i < 4; ++i)
            m[i] = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(block + 16 * i)), reverse);
        SHA1_NI_GROUP(0, 0);
        SHA1_NI_GROUP(1, 0);
        SHA1_NI_GROUP(2, 0);
        SHA1_NI_GROUP(3, 0);
        SHA1_NI_GROUP(4, 0);
        SHA1_NI_GROUP(5, 1);
        SHA1_NI_GROUP(6, 1);
        SHA1_NI_GROUP(7, 1);
        SHA1_NI_GROUP(8, 1);
        SHA1_NI_GROUP(9, 1);
        SHA1_NI_GROUP(10, 2);
        SHA1_NI_GROUP(11, 2);
        SHA1_NI_GROUP(12, 2);
        SHA1_NI_GROUP(13, 2);
        SHA1_NI_GROUP(14, 2);
        SHA1_NI_GROUP(15, 3);
        SHA1_NI_GROUP(16, 3);
        SHA1_NI_GROUP(17, 3);
        SHA1_NI_GROUP(18, 3);
        SHA1_NI_GROUP(19, 3);
        // E after four rounds is A from before them, rotated.
        e0 = _mm_sha1nexte_epu32(prev, eSave);
        abcd = _mm_add_epi32(abcd, abcdSave);
    }
    _mm_storeu_si128((__m128i*)state, _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = (unsigned)_mm_extract_epi32(e0, 3);
}

// Two rounds per instruction over the halves (A, B, E, F) and (C, D, G, H);
// after two rounds the old first half is the new second half.
SHA_NI_TARGET void Sha256CompressShaNi(unsigned state[8], const uint8_t* block, unsigned blocks,
                                       const unsigned k[64]) {
    const __m128i swap = _mm_set_epi64x(0x0C0D0E0F08090A0BLL, 0x0405060700010203LL);
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)state), 0xB1);      // B A D C
    __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)(state + 4)), 0x1B);  // H G F E
    __m128i abef = _mm_alignr_epi8(abcd, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, abcd, 0xF0);
    for (; blocks; --blocks, block += 64) {
        const __m128i abefSave = abef, cdghSave = cdgh;
        __m128i m[4];
        for (int i = 0; i < 4; ++i)
            m[i] = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(block + 16 * i)), swap);
#pragma GCC unroll 16
        for (int g = 0; g < 16; ++g) {
            if (g >= 4) {
                const __m128i t = _mm_add_epi32(_mm_sha256msg1_epu32(m[g & 3], m[(g + 1) & 3]),
                                                _mm_alignr_epi8(m[(g + 3) & 3], m[(g + 2) & 3], 4));
                m[g & 3] = _mm_sha256msg2_epu32(t, m[(g + 3) & 3]);
            }
            __m128i wk = _mm_add_epi32(m[g & 3], _mm_loadu_si128((const __m128i*)(k + 4 * g)));
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
            wk = _mm_shuffle_epi32(wk, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, wk);
        }
        abef = _mm_add_epi32(abef, abefSave);
        cdgh = _mm_add_epi32(cdgh, cdghSave);
    }
    const __m128i front = _mm_shuffle_epi32(abef, 0x1B);  // A B E F
    const __m128i back = _mm_shuffle_epi32(cdgh, 0xB1);   // G H C D
    _mm_storeu_si128((__m128i*)state, _mm_blend_epi16(front, back, 0xF0));
    _mm_storeu_si128((__m128i*)(state + 4), _mm_alignr_epi8(back, front, 8));
}

#else

bool ShaNiAvailable() {
    return false;
}
void Sha1CompressShaNi(unsigned*, const uint8_t*, unsigned) {}
void Sha256CompressShaNi(unsigned*, const uint8_t*, unsigned, const unsigned*) {}

#endif
