/*
 * Read takes the code lengths and symbols from the stream and refuses impossible ones, then Build
 * numbers the codes and fills the look-up tables. Decode relies on those tables, so it may be
 * called only after Read has returned true. It tries the next 8 bits in one look-up and goes on
 * bit by bit for longer codes.
 */
#include "engine/map/terrain/trnhuffman.h"

#include <cstring>

bool CTrnHuffman::Read(CTrnBitReader* reader) {
    const unsigned countBits = reader->Read(TRN_HUFF_COUNT_WIDTH_BITS) + 1;
    if (countBits >= 32)
        return false;
    // Kraft: every length-L code takes 2^(18 - L) of the 2^18 longest codes.
    uint64_t space = 0;
    unsigned total = 0;
    m_counts[0] = 0;
    for (unsigned length = 1; length <= TRN_HUFF_MAX_LENGTH; ++length) {
        const unsigned count = reader->Read(countBits);
        m_counts[length] = count;
        space += (uint64_t)count << (TRN_HUFF_MAX_LENGTH - length);
        // Clamped so that a huge count cannot wrap total past the check below; that check also
        // keeps m_symbols from overflowing.
        total += count > TRN_HUFF_SYMBOLS ? TRN_HUFF_SYMBOLS + 1 : count;
        if (space > 1u << TRN_HUFF_MAX_LENGTH || total > TRN_HUFF_SYMBOLS)
            return false;
    }
    if (!reader->Remaining())
        return false;
    uint32_t seen[TRN_HUFF_SYMBOLS / 32] = {};
    for (unsigned i = 0; i < total; ++i) {
        const unsigned symbol = reader->Read(TRN_HUFF_SYMBOL_BITS);
        const uint32_t bit = 1u << symbol % 32;
        if (seen[symbol / 32] & bit)
            return false;
        seen[symbol / 32] |= bit;
        m_symbols[i] = (uint16_t)symbol;
    }
    Build();
    return true;
}

void CTrnHuffman::Build() {
    memset(m_table, 0, sizeof(m_table));
    // Codes of one length are consecutive, and the next length goes on from the doubled value: one
    // code of length 1 and two of length 2 give 0, 10 and 11.
    unsigned code = 0;
    unsigned pos = 0;
    for (unsigned length = 1; length <= TRN_HUFF_MAX_LENGTH; ++length) {
        m_firstPos[length] = pos;
        m_firstCode[length] = (int)code;
        for (unsigned i = 0; i < m_counts[length]; ++i, ++code, ++pos) {
            if (length > TRN_HUFF_TABLE_BITS)
                continue;
            // A short code fills every entry that begins with it: code 10 has shift 6 and takes
            // entries 128 to 191.
            const unsigned shift = TRN_HUFF_TABLE_BITS - length;
            for (unsigned entry = code << shift; entry < (code + 1) << shift; ++entry)
                m_table[entry] = {m_symbols[pos], (uint16_t)length};
        }
        m_lastCode[length] = m_counts[length] ? (int)code - 1 : -1;
        code <<= 1;
    }
}

unsigned CTrnHuffman::Decode(CTrnBitReader* reader) const {
    const unsigned prefix = reader->Peek() >> (32 - TRN_HUFF_TABLE_BITS);
    const Entry& entry = m_table[prefix];
    if (entry.length) {
        reader->Consume(entry.length);
        return entry.symbol;
    }
    // No short code matched, so all 8 prefix bits belong to a longer code and value grows from
    // them.
    reader->Consume(TRN_HUFF_TABLE_BITS);
    int value = (int)prefix;
    for (unsigned length = TRN_HUFF_TABLE_BITS + 1; length <= TRN_HUFF_MAX_LENGTH; ++length) {
        value = 2 * value + (int)reader->Read(1);
        if (m_lastCode[length] != -1 && value <= m_lastCode[length] && value >= m_firstCode[length])
            return m_symbols[m_firstPos[length] + (unsigned)(value - m_firstCode[length])];
    }
    // Reached when the code leaves code space unused and 18 bits match nothing; those bits stay
    // consumed.
    return 0;
}
