// CRC-32 (reflected polynomial 0xEDB88320). Eight bytes per step with
// slicing-by-8 tables made by the compiler; on processors with carry-less
// multiplication, 64 bytes per step by folding.
#include <cstdint>
#include <cstring>

#include "base/rtl/hash.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#define CRC_CLMUL 1
#endif

namespace {

struct CrcTables {
    unsigned m_table[8][256];
};

constexpr CrcTables MakeCrcTables() {
    CrcTables t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB88320 ^ (c >> 1) : c >> 1;
        t.m_table[0][i] = c;
    }
    // Table k gives the CRC of a byte followed by k zero bytes.
    for (unsigned k = 1; k < 8; ++k) {
        for (unsigned i = 0; i < 256; ++i) {
            unsigned c = t.m_table[k - 1][i];
            t.m_table[k][i] = t.m_table[0][c & 0xFF] ^ (c >> 8);
        }
    }
    return t;
}

constexpr CrcTables s_crc = MakeCrcTables();
static_assert(s_crc.m_table[0][1] == 0x77073096 && s_crc.m_table[0][255] == 0x2D02EF8D);

// On the inverted running value.
unsigned TableUpdate(unsigned c, const unsigned char* p, size_t bytes) {
    const unsigned (*t)[256] = s_crc.m_table;
    for (; bytes >= 8; bytes -= 8, p += 8) {
        unsigned lo;
        unsigned hi;
        memcpy(&lo, p, 4);  // little-endian words
        memcpy(&hi, p + 4, 4);
        lo ^= c;
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    for (; bytes; --bytes, ++p)
        c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c;
}

#if CRC_CLMUL

//----------------------------------------------------------------------------
// Folding constants. In the bit-reflected order of this CRC a 128-bit block
// folds forward over n bits by multiplying its halves with x^(n+32) mod P and
// x^(n-32) mod P; each constant is reflected and shifted left by one so the
// product lands aligned. The final 64 to 32 bit step is a Barrett reduction
// with mu = x^64 div P.

const uint64_t POLY = 0x104C11DB7;  // P in normal bit order, x^32 included

constexpr uint64_t Reflect(uint64_t v, unsigned bits) {
    uint64_t r = 0;
    for (unsigned i = 0; i < bits; ++i)
        r |= ((v >> i) & 1) << (bits - 1 - i);
    return r;
}

constexpr uint64_t XPowModP(unsigned n) {
    uint64_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if (r >> 32)
            r ^= POLY;
    }
    return r;
}

constexpr uint64_t FoldConstant(unsigned n) {
    return Reflect(XPowModP(n), 32) << 1;
}

// Long division, one dividend bit at a time from x^64 down.
constexpr uint64_t X64DivP() {
    uint64_t quotient = 0;
    uint64_t rest = 0;
    for (int i = 64; i >= 0; --i) {
        rest = rest << 1 | (i == 64);
        if (rest >> 32) {
            rest ^= POLY;
            quotient |= (uint64_t)1 << i;
        }
    }
    return quotient;
}

const unsigned BLOCK_BITS = 128;
alignas(16) constexpr uint64_t K_FOLD4[2] = {FoldConstant(4 * BLOCK_BITS + 32), FoldConstant(4 * BLOCK_BITS - 32)};
alignas(16) constexpr uint64_t K_FOLD1[2] = {FoldConstant(BLOCK_BITS + 32), FoldConstant(BLOCK_BITS - 32)};
alignas(16) constexpr uint64_t K_64[2] = {FoldConstant(64), 0};
alignas(16) constexpr uint64_t K_BARRETT[2] = {Reflect(POLY, 33), Reflect(X64DivP(), 33)};
static_assert(XPowModP(32) == (POLY & 0xFFFFFFFF) && Reflect(POLY & 0xFFFFFFFF, 32) == 0xEDB88320);

#define CRC_TARGET __attribute__((target("pclmul,sse4.1")))

// One block folded over 128 bits onto the next.
CRC_TARGET inline __attribute__((always_inline)) __m128i Fold(__m128i acc, __m128i next, __m128i k) {
    __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
    __m128i hi = _mm_clmulepi64_si128(acc, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(hi, lo), next);
}

// In 16-byte blocks, at least 64 bytes; on the inverted running value.
CRC_TARGET unsigned ClmulUpdate(unsigned c, const unsigned char* p, size_t bytes) {
    const __m128i* in = (const __m128i*)p;
    __m128i x1 = _mm_xor_si128(_mm_loadu_si128(in), _mm_cvtsi32_si128((int)c));
    __m128i x2 = _mm_loadu_si128(in + 1);
    __m128i x3 = _mm_loadu_si128(in + 2);
    __m128i x4 = _mm_loadu_si128(in + 3);
    in += 4;
    bytes -= 64;

    __m128i k = _mm_load_si128((const __m128i*)K_FOLD4);
    for (; bytes >= 64; bytes -= 64, in += 4) {
        __m128i lo1 = _mm_clmulepi64_si128(x1, k, 0x00);
        __m128i lo2 = _mm_clmulepi64_si128(x2, k, 0x00);
        __m128i lo3 = _mm_clmulepi64_si128(x3, k, 0x00);
        __m128i lo4 = _mm_clmulepi64_si128(x4, k, 0x00);
        x1 = _mm_clmulepi64_si128(x1, k, 0x11);
        x2 = _mm_clmulepi64_si128(x2, k, 0x11);
        x3 = _mm_clmulepi64_si128(x3, k, 0x11);
        x4 = _mm_clmulepi64_si128(x4, k, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, lo1), _mm_loadu_si128(in));
        x2 = _mm_xor_si128(_mm_xor_si128(x2, lo2), _mm_loadu_si128(in + 1));
        x3 = _mm_xor_si128(_mm_xor_si128(x3, lo3), _mm_loadu_si128(in + 2));
        x4 = _mm_xor_si128(_mm_xor_si128(x4, lo4), _mm_loadu_si128(in + 3));
    }

    // Four blocks into one, then the remaining whole blocks.
    k = _mm_load_si128((const __m128i*)K_FOLD1);
    x1 = Fold(x1, x2, k);
    x1 = Fold(x1, x3, k);
    x1 = Fold(x1, x4, k);
    for (; bytes >= 16; bytes -= 16, ++in)
        x1 = Fold(x1, _mm_loadu_si128(in), k);

    // 128 bits to 64.
    const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
    __m128i t = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
    k = _mm_load_si128((const __m128i*)K_64);
    t = _mm_srli_si128(x1, 4);
    x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k, 0x00);
    x1 = _mm_xor_si128(x1, t);

    // Barrett reduction to 32 bits.
    k = _mm_load_si128((const __m128i*)K_BARRETT);
    t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), k, 0x00);
    x1 = _mm_xor_si128(x1, t);
    return (unsigned)_mm_extract_epi32(x1, 1);
}

bool DetectClmul() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    return (c & bit_PCLMUL) && (c & bit_SSE4_1);
}

// Dynamic initialisation: a call made before it runs takes the table path.
const bool s_clmul = DetectClmul();

#endif  // CRC_CLMUL

}  // namespace

unsigned Crc32(unsigned crc, const void* data, unsigned bytes) {
    ASSERT(data || !bytes);
    const unsigned char* p = (const unsigned char*)data;
    unsigned c = ~crc;
#if CRC_CLMUL
    const unsigned CLMUL_MIN_BYTES = 64;
    if (s_clmul && bytes >= CLMUL_MIN_BYTES) {
        unsigned blocks = bytes & ~15u;
        c = ClmulUpdate(c, p, blocks);
        p += blocks;
        bytes -= blocks;
    }
#endif
    return ~TableUpdate(c, p, bytes);
}

unsigned Crc32Portable(unsigned crc, const void* data, unsigned bytes) {
    ASSERT(data || !bytes);
    return ~TableUpdate(~crc, (const unsigned char*)data, bytes);
}

bool Crc32UsesClmul() {
#if CRC_CLMUL
    return s_clmul;
#else
    return false;
#endif
}
