// Canonical prefix codes: built from symbol frequencies, sent as code-length
// tables ahead of each block, decoded through a 10-bit direct table.
//
// Canonical rule: symbols ordered by (length, symbol number); the first one of
// length 1 gets word 1, words decrease along the order, and moving on to the
// next length maps c to 2c + 1. The shortest code is therefore all ones.
#pragma once

#include <cstdint>

#include "base/compress/cmpio.h"
#include "base/rtl/array.h"

const unsigned CMP_HUFF_MAX_SYMBOLS = 65535;  // the size travels in 16 bits
const unsigned CMP_HUFF_MAX_BITS = 31;        // a length travels in 5 bits
const unsigned MAX_POSSIBLE_BITS = 48;        // tree depth before length limiting
const unsigned CMP_HUFF_DIRECT_BITS = 10;
const unsigned HASH_SIZE = 1u << CMP_HUFF_DIRECT_BITS;  // direct decoding table
// Decoders hold their long symbols in place; every alphabet of the stream
// (and the code of the code-length pairs) fits.
const unsigned CMP_HUFF_DECODER_SYMBOLS = 320;

struct CmpHuffCode {
    uint32_t bitCount;
    uint32_t value;
};

struct CmpHuffEncoder {
    TArray<CmpHuffCode> m_codes;  // one per symbol of the used range

    void Write(CmpBitWriter* writer, unsigned symbol) const {
        const CmpHuffCode& code = m_codes[symbol];
        writer->Write(code.value, code.bitCount);
    }
};

// Builds the code of symbols 0 .. symbols-1 and, given a writer, writes its
// code-length table. Symbols of frequency 0 get no code.
void CmpHuffBuild(CmpHuffEncoder* encoder, unsigned symbols, const unsigned freq[], CmpBitWriter* writer);

// A direct-table entry, one word: the symbol above the low byte, the code's
// length in it, CMP_HUFF_LONG when the code is longer than the table.
using CmpHuffDirect = uint32_t;
const unsigned CMP_HUFF_DIRECT_SYMBOL_SHIFT = 8;
const uint32_t CMP_HUFF_DIRECT_BITS_MASK = 0xFF;

inline CmpHuffDirect CmpHuffDirectEntry(unsigned bits, unsigned symbol) {
    return symbol << CMP_HUFF_DIRECT_SYMBOL_SHIFT | bits;
}

struct CmpHuffLong {
    uint32_t firstCode;  // smallest word of this length, left-aligned
    uint32_t index;      // position of this length's last symbol in m_longSymbols
    uint32_t bitCount;
    uint32_t codeCount;  // words of this length; beyond them lies unused code space
};

const uint32_t CMP_HUFF_LONG = CMP_HUFF_DIRECT_BITS_MASK;
// CmpHuffDecode's result for a bit pattern that is no code word.
const unsigned CMP_HUFF_BAD_SYMBOL = 0xFFFFFFFF;

struct CmpHuffDecoder {
    CmpHuffDirect m_direct[HASH_SIZE];
    CmpHuffLong m_long[CMP_HUFF_MAX_BITS - CMP_HUFF_DIRECT_BITS];
    unsigned m_longCount;
    unsigned m_symbolCount;  // N of the table
    uint32_t m_longSymbols[CMP_HUFF_DECODER_SYMBOLS];
};

// Reads a code-length table for an alphabet of at most maxSymbols symbols.
// False for a table that is no prefix code of that alphabet (a run below
// symbol 0, an over-full length, too many symbols); the decoder is then
// empty: every lookup gives symbol 0 of no bits.
bool CmpHuffReadTable(CmpBitReader* reader, CmpHuffDecoder* decoder, unsigned maxSymbols);

// Fills the decoder from explicit lengths (0 = no code) by the canonical rule;
// false when the lengths over-fill the code space.
bool CmpHuffSetLengths(CmpHuffDecoder* decoder, unsigned symbols, const uint8_t lengths[]);

// The canonical code words of the code-length pair alphabet (256 symbols).
const CmpHuffCode* CmpHuffPairCodes();

// Codes longer than the direct table, for the decoder below: the symbol and
// its length as a direct entry, CMP_HUFF_LONG for no code word.
CmpHuffDirect CmpHuffDecodeLong(const CmpHuffDecoder& decoder, uint32_t peek);

// Either bit reader: the checked one, or the unchecked one of a decoding loop.
template <class TReader>
inline unsigned CmpHuffDecode(const CmpHuffDecoder& decoder, TReader* reader) {
    const uint32_t peek = reader->Peek();
    CmpHuffDirect direct = decoder.m_direct[peek >> (32 - CMP_HUFF_DIRECT_BITS)];
    if (__builtin_expect((direct & CMP_HUFF_DIRECT_BITS_MASK) == CMP_HUFF_LONG, 0)) {
        direct = CmpHuffDecodeLong(decoder, peek);
        if (direct == CMP_HUFF_LONG)
            return CMP_HUFF_BAD_SYMBOL;
    }
    reader->Consume(direct & CMP_HUFF_DIRECT_BITS_MASK);
    return direct >> CMP_HUFF_DIRECT_SYMBOL_SHIFT;
}
