// CRC-32 (reflected polynomial 0xEDB88320), eight bytes per step with
// slicing-by-8 tables made by the compiler.
#include <cstring>

#include "base/rtl/hash.h"

struct CrcTables {
    unsigned m_table[8][256];
};

static constexpr CrcTables MakeCrcTables() {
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

static constexpr CrcTables s_crc = MakeCrcTables();
static_assert(s_crc.m_table[0][1] == 0x77073096 && s_crc.m_table[0][255] == 0x2D02EF8D);

unsigned Crc32(unsigned crc, const void* data, unsigned bytes) {
    ASSERT(data || !bytes);
    const unsigned char* p = (const unsigned char*)data;
    const unsigned (*t)[256] = s_crc.m_table;
    unsigned c = ~crc;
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
    return ~c;
}
