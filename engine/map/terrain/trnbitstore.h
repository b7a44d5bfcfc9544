// The terrain's bit store: fields packed most significant bit first, bytes in
// order. The height code and the shadow images use it.
#pragma once

#include <cstdint>

#include "base/os/win32/core/ederror.h"

class CTrnBitReader {
public:
    CTrnBitReader() : m_data(nullptr), m_bits(0), m_pos(0) {}
    CTrnBitReader(const uint8_t* data, unsigned bytes) { Init(data, bytes); }

    void Init(const uint8_t* data, unsigned bytes) {
        m_data = data;
        m_bits = (uint64_t)bytes * 8;
        m_pos = 0;
    }

    // Bits left before the end of the data; 0 once it is exhausted.
    uint64_t Remaining() const { return m_pos < m_bits ? m_bits - m_pos : 0; }
    // The next 32 bits, the first in bit 31; bits beyond the end read 0.
    uint32_t Peek() const;
    // Drops bitCount (below 32) bits.
    void Consume(unsigned bitCount);
    // The next bitCount (1 to 31) bits as an unsigned value.
    uint32_t Read(unsigned bitCount) {
        ASSERT(bitCount);
        const uint32_t value = Peek() >> (32 - bitCount);
        Consume(bitCount);
        return value;
    }
    // Moves to the next byte boundary (nothing once the data is exhausted).
    void Align() {
        if (m_pos < m_bits)
            m_pos = (m_pos + 7) & ~(uint64_t)7;
    }
    // The bytes touched so far, a partly read last byte included.
    unsigned ConsumedBytes() const {
        const uint64_t pos = m_pos < m_bits ? m_pos : m_bits;
        return (unsigned)((pos + 7) / 8);
    }

private:
    const uint8_t* m_data;
    uint64_t m_bits;
    uint64_t m_pos;
};

// Writes into a fixed byte range and never past its end: bits that do not fit
// are dropped.
class CTrnBitWriter {
public:
    CTrnBitWriter(uint8_t* out, unsigned bytes) : m_out(out), m_bytes(bytes), m_written(0), m_acc(0), m_accBits(0) {}

    // The low bitCount (below 32) bits of value, whose higher bits are 0.
    void Write(unsigned bitCount, uint32_t value);
    // Writes the last partial byte, its unused low bits 0.
    void Flush();

private:
    uint8_t* m_out;
    unsigned m_bytes;
    unsigned m_written;
    uint64_t m_acc;
    unsigned m_accBits;
};
