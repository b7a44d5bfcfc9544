// Fields of 0 to 32 bits packed into bytes with no alignment, least
// significant bit first: the first bit written is bit 0 of the first byte, so
// multi-byte fields come out little-endian. The last byte is zero above its
// last field.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

class CBitReader {
public:
    CBitReader() : m_error(0), m_rackBitCount(0), m_rackData(0), m_cursor(nullptr), m_start(nullptr), m_end(nullptr) {}
    explicit CBitReader(const TArray<uint8_t>& source) { Init(source.Ptr(), source.Count()); }
    CBitReader(const void* data, unsigned bytes) { Init(data, bytes); }

    void Init(const void* data, unsigned bytes);

    // The next bitCount (0 to 32) bits. Past the end the missing bits read as
    // zero and the error flag is set; from then on the reader is complete.
    unsigned Read(unsigned bitCount);

    // Bytes loaded so far, counting a byte whose bits are only partly used.
    unsigned GetBytesRead() const { return (unsigned)(m_cursor - m_start); }
    // Nothing is left to read.
    bool IsComplete() const { return !m_rackBitCount && m_cursor == m_end; }
    // A read needed bits beyond the end.
    bool HasError() const { return m_error != 0; }

private:
    int m_error;
    unsigned m_rackBitCount;
    uint64_t m_rackData;
    const uint8_t* m_cursor;
    const uint8_t* m_start;
    const uint8_t* m_end;
};

class CBitWriter {
public:
    CBitWriter() : m_rackBitCount(0), m_rackData(0), m_targetArray(nullptr) {}
    // Finished bytes are appended to target, which is not owned.
    explicit CBitWriter(TArray<uint8_t>* target) : m_rackBitCount(0), m_rackData(0), m_targetArray(target) {}

    // Appends the low bitCount (0 to 32) bits of value; higher bits must be 0.
    void Write(unsigned bitCount, unsigned value);
    // Writes the partial last byte, if any.
    void Flush();

private:
    unsigned m_rackBitCount;
    uint64_t m_rackData;
    TArray<uint8_t>* m_targetArray;
};
