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

// A 64-bit window over the stream: the next bits, left-aligned, never fewer
// than 32, so a peek is one shift and consuming is two. A marker bit follows
// the last of them: the window is short of 32 bits once its low half is
// zero, and the count of bits need not be kept. Past the end of the data
// the checked reader supplies zero bits and counts them, so a caller can
// tell a stream that needed more bits than it has. The unchecked one, made
// from a checked one and handed back to it, loads whole words with no end
// test: for a decoding loop's stretch that the data is known to cover.
template <bool CHECKED>
class TCmpBitReader {
public:
    TCmpBitReader(const void* data, unsigned bytes)
        : m_cursor((const uint8_t*)data), m_end((const uint8_t*)data + (bytes & ~3u)) {
        m_window = (uint64_t)NextWord() << 32 | 1u << 31;
    }
    template <bool OTHER>
    explicit TCmpBitReader(const TCmpBitReader<OTHER>& other)
        : m_cursor(other.m_cursor), m_end(other.m_end), m_window(other.m_window), m_zeroWords(other.m_zeroWords) {}

    uint32_t Peek() const { return (uint32_t)(m_window >> 32); }

    // 0 to 31 bits.
    uint32_t Read(unsigned bits) {
        // Two shifts: a count of 0 must give 0, and a shift by 32 is undefined.
        uint32_t value = (Peek() >> 1) >> (31 - bits);
        Consume(bits);
        return value;
    }

    void Consume(unsigned bits) {
        // Masked as the processor masks a shift of a register of its own
        // width: free in the 64-bit build, and below 32 the 32-bit build
        // shifts the halves without a test. Asked after the shift, so that
        // the compiler does not drop the mask.
        m_window <<= bits & (sizeof(void*) * 8 - 1);
        ASSERT(bits < 32);
        if (!(uint32_t)m_window)
            Refill();
    }

    // True once more bits were consumed than the data holds.
    bool Overrun() const {
        // Each missing word loaded as zeros added 32 bits that never existed.
        return (uint64_t)m_zeroWords * 32 > 63 - (unsigned)__builtin_ctzll(m_window);
    }

    // Whole words not yet loaded into the window, and the next of them.
    unsigned WordsLeft() const { return (unsigned)(m_end - m_cursor) / 4; }
    const uint8_t* Cursor() const { return m_cursor; }

private:
    template <bool OTHER>
    friend class TCmpBitReader;

    // The marker stands in the upper half, at bit 32 + shift: the next word
    // goes in right behind the bits before it, its own marker behind it.
    // In halves, which a 32-bit build keeps in two registers anyway.
    void Refill() {
        const uint32_t high = Peek();
        const unsigned shift = (unsigned)__builtin_ctz(high);
        const uint32_t word = NextWord();
        const uint32_t low = (word << 1 | 1) << shift;
        m_window = (uint64_t)((high ^ 1u << shift) | word >> (31 - shift)) << 32 | low;
    }

    uint32_t NextWord() {
        if (CHECKED && m_cursor == m_end) {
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
    unsigned m_zeroWords = 0;
};

using CmpBitReader = TCmpBitReader<true>;
using CmpFastBitReader = TCmpBitReader<false>;
