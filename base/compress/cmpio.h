// Bit streams of the compressor: 32-bit little-endian words, filled from bit
// 31 down. A field that does not fit the current word continues at bit 31 of
// the next one; the last word is padded with zero bits.
#pragma once

#include <cstdint>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"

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
            LePut32(m_cursor, m_word);
            m_cursor += 4;
        }
    }

    uint8_t* m_start;
    uint8_t* m_cursor;
    uint8_t* m_end;
    unsigned m_freeBits = 32;
    uint32_t m_word = 0;
};

// A 64-bit window over the stream: the next m_bits bits, left-aligned, never
// fewer than 32, so a peek is one shift and consuming is two. Past the end of
// the data the reader supplies zero bits and counts them, so a caller can
// tell a stream that needed more bits than it has.
class CmpBitReader {
public:
    CmpBitReader(const void* data, unsigned bytes)
        : m_cursor((const uint8_t*)data), m_end((const uint8_t*)data + (bytes & ~3u)) {
        m_window = (uint64_t)NextWord() << 32;
    }

    uint32_t Peek() const { return (uint32_t)(m_window >> 32); }

    // 0 to 31 bits.
    uint32_t Read(unsigned bits) {
        // Two shifts: a count of 0 must give 0, and a 64-bit shift by 64 is undefined.
        uint32_t value = (uint32_t)((m_window >> 32) >> (32 - bits));
        Consume(bits);
        return value;
    }

    void Consume(unsigned bits) {
        ASSERT(bits < 32);
        m_window <<= bits;
        m_bits -= bits;
        if (m_bits < 32) {
            m_window |= (uint64_t)NextWord() << (32 - m_bits);
            m_bits += 32;
        }
    }

    // True once more bits were consumed than the data holds.
    bool Overrun() const {
        // Each missing word loaded as zeros added 32 bits that never existed.
        return (uint64_t)m_zeroWords * 32 > m_bits;
    }

private:
    uint32_t NextWord() {
        if (m_cursor == m_end) {
            ++m_zeroWords;
            return 0;
        }
        uint32_t word = LeGet32(m_cursor);
        m_cursor += 4;
        return word;
    }

    const uint8_t* m_cursor;
    const uint8_t* m_end;
    uint64_t m_window;
    unsigned m_bits = 32;
    unsigned m_zeroWords = 0;
};
