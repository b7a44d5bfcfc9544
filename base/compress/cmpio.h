// Bit streams of the compressor: 32-bit little-endian words, filled from bit
// 31 down. A field that does not fit the current word continues at bit 31 of
// the next one; the last word is padded with zero bits.
#pragma once

#include <cstdint>

#include "base/os/win32/core/ederror.h"

inline uint32_t CmpLoadWord(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

inline void CmpStoreWord(uint8_t* p, uint32_t word) {
    p[0] = (uint8_t)word;
    p[1] = (uint8_t)(word >> 8);
    p[2] = (uint8_t)(word >> 16);
    p[3] = (uint8_t)(word >> 24);
}

// Never stores past its end: words that do not fit are dropped, and the
// caller sees the overflow in Bytes() reaching the limit.
class CmpBitWriter {
public:
    CmpBitWriter(void* output, unsigned bytes)
        : m_start((uint8_t*)output), m_cursor((uint8_t*)output), m_end((uint8_t*)output + (bytes & ~3u)) {}

    // 0 to 31 bits; the value must fit.
    void Write(uint32_t value, unsigned bits) {
        ASSERT(bits < 32 && !(value >> bits));
        if (bits < m_freeBits) {
            m_freeBits -= bits;
            m_word |= value << m_freeBits;
            return;
        }
        unsigned rest = bits - m_freeBits;
        m_word |= value >> rest;
        StoreWord();
        m_freeBits = 32 - rest;
        m_word = rest ? value << m_freeBits : 0;
    }

    void Flush() {
        if (m_freeBits < 32)
            StoreWord();
        m_freeBits = 32;
        m_word = 0;
    }

    // Bytes stored so far (whole words).
    unsigned Bytes() const { return (unsigned)(m_cursor - m_start); }

private:
    void StoreWord() {
        if (m_cursor != m_end) {
            CmpStoreWord(m_cursor, m_word);
            m_cursor += 4;
        }
    }

    uint8_t* m_start;
    uint8_t* m_cursor;
    uint8_t* m_end;
    unsigned m_freeBits = 32;
    uint32_t m_word = 0;
};

// 64 bits of look-ahead: m_rackData0 holds the next 32 bits left-aligned,
// m_rackData1 the m_rackBits1 bits after them. Past the end of the data the
// reader supplies zero bits and counts them, so a caller can tell a stream
// that needed more bits than it has.
class CmpBitReader {
public:
    // Loads the first two words.
    CmpBitReader(const void* data, unsigned bytes)
        : m_cursor((const uint8_t*)data), m_end((const uint8_t*)data + (bytes & ~3u)) {
        m_rackData0 = NextWord();
        m_rackData1 = NextWord();
    }

    uint32_t Peek() const { return m_rackData0; }

    // 0 to 31 bits.
    uint32_t Read(unsigned bits) {
        uint32_t value = bits ? m_rackData0 >> (32 - bits) : 0;
        Consume(bits);
        return value;
    }

    // The double shifts make a count of 0 shift out everything without a
    // branch (a single shift by 32 is undefined).
    void Consume(unsigned bits) {
        ASSERT(bits < 32);
        m_rackData0 = m_rackData0 << bits | (m_rackData1 >> 1) >> (31 - bits);
        if (bits < m_rackBits1) {
            m_rackData1 <<= bits;
            m_rackBits1 -= bits;
            return;
        }
        unsigned over = bits - m_rackBits1;
        uint32_t next = NextWord();
        m_rackData0 |= (next >> 1) >> (31 - over);
        m_rackData1 = next << over;
        m_rackBits1 = 32 - over;
    }

    // True once more bits were consumed than the data holds.
    bool Overrun() const {
        // Bits still held: 32 in m_rackData0 and m_rackBits1; each missing word
        // loaded as zeros added 32 bits that never existed.
        return (uint64_t)m_zeroWords * 32 > 32 + m_rackBits1;
    }

private:
    uint32_t NextWord() {
        if (m_cursor == m_end) {
            ++m_zeroWords;
            return 0;
        }
        uint32_t word = CmpLoadWord(m_cursor);
        m_cursor += 4;
        return word;
    }

    const uint8_t* m_cursor;
    const uint8_t* m_end;
    uint32_t m_rackData0;
    uint32_t m_rackData1;
    unsigned m_rackBits1 = 32;
    unsigned m_zeroWords = 0;
};
