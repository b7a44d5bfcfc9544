#include "base/services/bitio.h"

#include "base/rtl/rtlmath.h"

void CBitReader::Init(const void* data, unsigned bytes) {
    ASSERT(data || !bytes);
    m_error = 0;
    m_rackBitCount = 0;
    m_rackData = 0;
    m_start = m_cursor = (const uint8_t*)data;
    m_end = m_start + bytes;
}

unsigned CBitReader::Read(unsigned bitCount) {
    ASSERT(bitCount <= 32);
    if (!m_rackBitCount && m_cursor == m_end) {
        if (bitCount)
            m_error = 1;
        return 0;
    }
    while (m_rackBitCount < bitCount) {
        if (m_cursor == m_end) {
            // The rack's bits above the count are already zero.
            m_error = 1;
            m_rackBitCount = bitCount;
            break;
        }
        ASSERT(m_rackBitCount + 8 <= 8 * sizeof(m_rackData));
        m_rackData |= (uint64_t)*m_cursor++ << m_rackBitCount;
        m_rackBitCount += 8;
    }
    const unsigned value = (unsigned)m_rackData & MathBitMaskCreate(bitCount);
    m_rackData >>= bitCount;
    m_rackBitCount -= bitCount;
    return value;
}

void CBitWriter::Write(unsigned bitCount, unsigned value) {
    ASSERT(!(value & ~MathBitMaskCreate(bitCount)));
    ASSERT(m_targetArray);
    ASSERT(m_rackBitCount + bitCount <= 8 * sizeof(m_rackData));
    m_rackData |= (uint64_t)value << m_rackBitCount;
    m_rackBitCount += bitCount;
    if (m_rackBitCount < 8)
        return;
    const unsigned bytes = m_rackBitCount >> 3;
    const unsigned at = m_targetArray->Count();
    m_targetArray->SetCount(at + bytes);
    uint8_t* out = m_targetArray->Ptr() + at;
    for (unsigned i = 0; i < bytes; ++i) {
        out[i] = (uint8_t)m_rackData;
        m_rackData >>= 8;
    }
    m_rackBitCount &= 7;
}

void CBitWriter::Flush() {
    ASSERT(m_targetArray);
    ASSERT(m_rackBitCount < 8);
    if (!m_rackBitCount)
        return;
    m_targetArray->Add((uint8_t)m_rackData);
    m_rackData = 0;
    m_rackBitCount = 0;
}
