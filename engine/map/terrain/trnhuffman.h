// The canonical Huffman code of the terrain's height code: a description of
// how many codes each length 1 to 18 has and the symbols in code order, read
// from the bit store, and the decoder built from it. Codes up to 8 bits are
// decoded with one table look-up, longer ones bit by bit.
#pragma once

#include <cstdint>

#include "engine/map/terrain/trnbitstore.h"

const unsigned TRN_HUFF_SYMBOLS = 1024;
const unsigned TRN_HUFF_MAX_LENGTH = 18;
const unsigned TRN_HUFF_TABLE_BITS = 8;
const unsigned TRN_HUFF_SYMBOL_BITS = 10;     // the highest bit of 1023 is bit 9
const unsigned TRN_HUFF_COUNT_WIDTH_BITS = 8;

class CTrnHuffman {
public:
    // Reads a description and builds its decoder. False when the data runs
    // out or the description is not a code: a count wider than 31 bits, more
    // codes of some length than the code space leaves, more than 1024 symbols,
    // or a symbol listed twice.
    bool Read(CTrnBitReader* reader);
    // The next symbol; a bit pattern that is no code gives symbol 0.
    unsigned Decode(CTrnBitReader* reader) const;

private:
    struct Entry {
        uint16_t symbol;
        uint16_t length;  // 0: no code of 8 bits or fewer starts here
    };
    void Build();

    unsigned m_counts[TRN_HUFF_MAX_LENGTH + 1];
    uint16_t m_symbols[TRN_HUFF_SYMBOLS];
    Entry m_table[1 << TRN_HUFF_TABLE_BITS];
    unsigned m_firstPos[TRN_HUFF_MAX_LENGTH + 1];
    int m_firstCode[TRN_HUFF_MAX_LENGTH + 1];
    int m_lastCode[TRN_HUFF_MAX_LENGTH + 1];  // -1: no code of that length
};
