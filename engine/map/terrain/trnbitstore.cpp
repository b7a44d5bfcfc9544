/*
 * Packs and unpacks bit fields, most significant bit first, within a bounded byte range.
 */
#include "engine/map/terrain/trnbitstore.h"


uint32_t CTrnBitReader::Peek() const {
    if (m_pos >= m_bits)
        return 0;
    const uint64_t byte = m_pos / 8;
    const uint64_t bytes = m_bits / 8;
    // Five bytes are needed because 32 bits may start up to 7 bits into a byte. At m_pos 13 the
    // window starts at byte 1 and shifts right by 3; the cast drops the 5 bits already read.
    uint64_t window = 0;
    for (unsigned i = 0; i < 5; ++i)
        window = window << 8 | (byte + i < bytes ? m_data[byte + i] : 0);
    return (uint32_t)(window >> (8 - m_pos % 8));
}

void CTrnBitReader::Consume(unsigned bitCount) {
    ASSERT(bitCount < 8 * sizeof(uint32_t));
    m_pos += bitCount;
}

void CTrnBitWriter::Write(unsigned bitCount, uint32_t value) {
    ASSERT(bitCount < 8 * sizeof(uint32_t));
    ASSERT(!(value & ~((1u << bitCount) - 1)));
    m_acc = m_acc << bitCount | value;
    m_accBits += bitCount;
    while (m_accBits >= 8) {
        m_accBits -= 8;
        if (m_written < m_bytes)
            m_out[m_written++] = (uint8_t)(m_acc >> m_accBits);
    }
    // At most 7 bits stay pending.
    m_acc &= (1u << m_accBits) - 1;
}

void CTrnBitWriter::Flush() {
    if (m_accBits && m_written < m_bytes)
        m_out[m_written++] = (uint8_t)(m_acc << (8 - m_accBits));
    m_acc = 0;
    m_accBits = 0;
}
