/*
 * Turns symbol frequencies into length-limited canonical prefix codes, sends each code as its
 * lengths alone, and rebuilds the same words when reading. Building counts leaf depths in a
 * Huffman tree, caps them at 31, gives the shortest lengths to the most frequent symbols and
 * derives the words from the lengths. Reading turns the lengths into a direct lookup table plus a
 * list of longer codes. Both directions number words by the same canonical rule, so changing the
 * order in one alone breaks decoding. The lengths travel as run-and-length pairs under a fixed
 * code shared by writer and reader.
 */
#include "base/compress/cmphuff.h"

#include <algorithm>
#include <cstring>

#include "base/os/win32/core/exeheap.h"

namespace {

// Code lengths of the code-length pairs, indexed by repeat * 32 + length.
constexpr uint8_t PAIR_LENGTHS[256] = {
    // repeat 0
     4, 10, 10,  7,  6,  6,  5,  4,  3,  3,  3,  4,  4,  7, 11, 15,
    15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    // repeat 1
     6, 16, 13,  9,  8,  7,  7,  7,  6,  5,  5,  6,  6, 10, 13, 16,
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    // repeat 2
     6, 16, 16, 10, 10, 10,  9,  8,  7,  7,  6,  8,  8, 11, 14, 16,
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    // repeat 3
     9, 16, 16,  9, 11, 10, 10,  9,  9,  8,  8, 11, 11, 14, 16, 16,
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    // repeat 4
    10, 16, 16, 12, 11, 11, 12, 10,  9,  9, 10, 11, 13, 15, 16, 16,
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    // repeat 5
     9, 16, 16, 16, 11, 11, 12, 12, 10, 10, 11, 15, 15, 16, 16, 16,
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    // repeat 6
    10, 16, 16, 16, 13, 16, 14, 12, 11, 10, 12, 16, 15, 16, 16, 16,
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    // repeat 7
     5, 16, 16, 16, 13, 11, 13, 12,  9, 10, 15, 16, 14, 16, 16, 16,
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
};

const unsigned PAIR_SYMBOLS = 256;
const unsigned PAIR_REPEAT_MAX = 7;
const unsigned PAIR_LENGTH_BITS = 5;
const unsigned TABLE_SIZE_BITS = 16;

// Highest code word of each length by the canonical rule, in 64 bits so that
// an over-full set of lengths shows as a count the length cannot hold.
// False when the counts do not fit.
bool CanonicalFirstCodes(const unsigned count[CMP_HUFF_MAX_BITS + 1], uint32_t first[CMP_HUFF_MAX_BITS + 1]) {
    // c is the highest word still free at the current length, so c + 1 words remain. Lengths 1, 2,
    // 2 give c = 1, then 2 * (1 - 1) + 1 = 1, then -1: the code is full. From there c stays -1 and
    // any longer symbol is refused, since its count exceeds c + 1 = 0.
    int64_t c = 1;
    for (unsigned len = 1; len <= CMP_HUFF_MAX_BITS; ++len) {
        if (count[len]) {
            if (c >= ((int64_t)1 << len) || (int64_t)count[len] > c + 1)
                return false;
        }
        first[len] = (uint32_t)c;
        c = 2 * (c - count[len]) + 1;
    }
    return true;
}

struct PairCodes {
    CmpHuffCode codes[PAIR_SYMBOLS];
};

// Applies the canonical rule at compile time, walking symbols in ascending order within each
// length. The shortest pair length is 3, so c runs 1, 3, 7 and symbols 8, 9 and 10 get 111, 110
// and 101.
constexpr PairCodes BuildPairCodes() {
    PairCodes table{};
    uint32_t c = 1;
    for (unsigned len = 1; len <= CMP_HUFF_MAX_BITS; ++len) {
        for (unsigned s = 0; s < PAIR_SYMBOLS; ++s) {
            if (PAIR_LENGTHS[s] == len)
                table.codes[s] = {len, c--};
        }
        c = 2 * c + 1;
    }
    return table;
}

constexpr PairCodes s_pairCodes = BuildPairCodes();

// Makes every lookup yield the given symbol while consuming no bits. A loop that decodes until the
// input runs out would therefore not end on such a decoder; the number of symbols has to come from
// elsewhere.
void ClearDecoder(CmpHuffDecoder* decoder, unsigned symbol) {
    for (CmpHuffDirect& direct : decoder->m_direct)
        direct = CmpHuffDirectEntry(0, symbol);
    decoder->m_longCount = 0;
}

// zeroSymbol: the lone symbol of a zero-bit code, or -1.
bool FillDecoder(CmpHuffDecoder* decoder, unsigned symbols, const uint8_t lengths[], int zeroSymbol) {
    ASSERT(symbols <= CMP_HUFF_DECODER_SYMBOLS);
    decoder->m_symbolCount = symbols;
    if (zeroSymbol >= 0) {
        ClearDecoder(decoder, (unsigned)zeroSymbol);
        return true;
    }

    unsigned count[CMP_HUFF_MAX_BITS + 1] = {};
    for (unsigned s = 0; s < symbols; ++s) {
        ASSERT(lengths[s] <= CMP_HUFF_MAX_BITS);
        ++count[lengths[s]];
    }
    // Starts as the highest word of each length and is counted down as symbols take their words,
    // so the long entries below must be computed before the symbol loop changes it.
    uint32_t next[CMP_HUFF_MAX_BITS + 1];
    if (!CanonicalFirstCodes(count, next)) {
        ClearDecoder(decoder, 0);
        return false;
    }

    // Long symbols by length, then symbol: each length's slice starts here.
    unsigned slot[CMP_HUFF_MAX_BITS + 1];
    unsigned longCount = 0;
    decoder->m_longCount = 0;
    for (unsigned len = CMP_HUFF_DIRECT_BITS + 1; len <= CMP_HUFF_MAX_BITS; ++len) {
        slot[len] = longCount;
        if (count[len]) {
            // Words fall as symbols rise, so the smallest word belongs to the last symbol of the
            // slice. With next 5 and count 3 the words are 5, 4, 3: firstCode comes from 3, and
            // index points at the third symbol.
            uint32_t smallest = next[len] - count[len] + 1;
            decoder->m_long[decoder->m_longCount++] = {smallest << (32 - len), longCount + count[len] - 1, len,
                                                       count[len]};
        }
        longCount += count[len];
    }

    // Unclaimed patterns of an incomplete code take the long path and fail.
    for (CmpHuffDirect& direct : decoder->m_direct)
        direct = CMP_HUFF_LONG;
    for (unsigned s = 0; s < symbols; ++s) {
        unsigned len = lengths[s];
        if (!len)
            continue;
        uint32_t word = next[len]--;
        if (len <= CMP_HUFF_DIRECT_BITS) {
            // A short word owns every 10-bit pattern that begins with it. Word 01 of length 2 has
            // shift 8 and fills entries 256 to 511.
            unsigned shift = CMP_HUFF_DIRECT_BITS - len;
            CmpHuffDirect* direct = decoder->m_direct + (word << shift);
            for (unsigned i = 0; i < 1u << shift; ++i)
                direct[i] = CmpHuffDirectEntry(len, s);
        } else {
            decoder->m_longSymbols[slot[len]++] = s;
        }
    }
    return true;
}

// Built on the first call and shared by later ones; it must stay unchanged, as every table read
// goes through it.
const CmpHuffDecoder& PairDecoder() {
    static const CmpHuffDecoder s_decoder = [] {
        CmpHuffDecoder decoder;
        bool valid = FillDecoder(&decoder, PAIR_SYMBOLS, PAIR_LENGTHS, -1);
        ASSERT(valid);
        return decoder;
    }();
    return s_decoder;
}

// Depth of every leaf of the Huffman tree over freq[order[0 .. n-1]]
// (sorted by falling frequency), as a count of leaves per depth.
void CountTreeDepths(unsigned n, const unsigned freq[], const uint32_t order[], unsigned depthCount[MAX_POSSIBLE_BITS + 1]) {
    // Joining n leaves in pairs takes n - 1 inner nodes. The root is left out of the depth count,
    // so n must be at least 2 for every leaf to be counted.
    unsigned nodes = 2 * n - 1;
    // Weights, then parents, then a leaf flag per node: one scratch block.
    uint64_t* weight = (uint64_t*)ALLOC(nodes * (sizeof(uint64_t) + sizeof(uint32_t) + 1));
    uint32_t* parent = (uint32_t*)(weight + nodes);
    uint8_t* isLeaf = (uint8_t*)(parent + nodes);

    // Nodes are made in order of non-decreasing weight: the two oldest unpaired
    // nodes are always the two lightest.
    unsigned leaves = n;
    unsigned pair = 0;
    for (unsigned made = 0; made < nodes; ++made) {
        // Joins the two oldest unpaired nodes only if their sum is strictly below the next leaf;
        // on a tie the leaf goes first. Frequencies 5, 2, 1, 1 end at depths 1, 2, 3, 3.
        if (pair + 1 < made &&
            (!leaves || weight[pair] + weight[pair + 1] < freq[order[leaves - 1]])) {
            weight[made] = weight[pair] + weight[pair + 1];
            parent[pair] = parent[pair + 1] = made;
            isLeaf[made] = 0;
            pair += 2;
        } else {
            ASSERT(leaves);
            weight[made] = freq[order[--leaves]];
            isLeaf[made] = 1;
        }
    }

    // Parents come after their children: walk down from the root.
    memset(depthCount, 0, (MAX_POSSIBLE_BITS + 1) * sizeof(unsigned));
    // A 32-bit depth needs half of a weight slot, so writing the depths does not reach the parents
    // that the loop still reads.
    uint32_t* level = (uint32_t*)weight;  // node depths, in the spent weight slots
    level[nodes - 1] = 0;
    for (unsigned i = nodes - 1; i-- > 0;) {
        level[i] = level[parent[i]] + 1;
        ASSERT(level[i] <= MAX_POSSIBLE_BITS);
        if (isLeaf[i])
            ++depthCount[level[i]];
    }
    FREE(weight);
}

// Moves leaves up from depths beyond CMP_HUFF_MAX_BITS while keeping both the number of leaves and
// the used code space. Working from the deepest level up means a cleared level is not refilled,
// because leaves land at len - 1 or above.
void LimitLengths(unsigned count[MAX_POSSIBLE_BITS + 1]) {
    for (unsigned len = MAX_POSSIBLE_BITS; len > CMP_HUFF_MAX_BITS; --len) {
        while (count[len]) {
            unsigned j = len - 2;
            while (j && !count[j])
                --j;
            ASSERT(j);
            // Two deepest siblings are taken away: one replaces their parent at len - 1, the other
            // is paired with a leaf from depth j, both now at j + 1. With two leaves at 32 and one
            // at 30, the result is three at 31.
            count[len] -= 2;
            count[len - 1] += 1;
            count[j + 1] += 2;
            count[j] -= 1;
        }
    }
}

// Runs are taken from the last symbol down to the first, the order in which CmpHuffReadTable fills
// its array.
void WriteLengths(CmpBitWriter* writer, unsigned symbols, const CmpHuffEncoder& encoder) {
    writer->Write(symbols, TABLE_SIZE_BITS);
    for (unsigned end = symbols; end;) {
        unsigned len = encoder.m_codes[end - 1].bitCount;
        unsigned run = 1;
        // A run holds at most 8 symbols, stored as run - 1 in three bits. Three symbols of length
        // 9 become pair 2 * 32 + 9 = 73; twenty equal lengths split into runs of 8, 8 and 4.
        while (run <= PAIR_REPEAT_MAX && run < end && encoder.m_codes[end - 1 - run].bitCount == len)
            ++run;
        const CmpHuffCode& code = s_pairCodes.codes[(run - 1) << PAIR_LENGTH_BITS | len];
        writer->Write(code.value, code.bitCount);
        end -= run;
    }
}

}  // namespace

const CmpHuffCode* CmpHuffPairCodes() {
    return s_pairCodes.codes;
}

void CmpHuffBuild(CmpHuffEncoder* encoder, unsigned symbols, const unsigned freq[], CmpBitWriter* writer) {
    ASSERT(symbols <= CMP_HUFF_MAX_SYMBOLS);
    // Trailing unused symbols are cut from the table and from m_codes, so a symbol may only be
    // written later if its frequency was counted here.
    unsigned used = symbols;
    while (used && !freq[used - 1])
        --used;
    encoder->m_codes.SetCount(used);
    CmpHuffCode* codes = encoder->m_codes.Ptr();
    for (unsigned s = 0; s < used; ++s)
        codes[s] = {0, 0};

    // Most frequent first, ties by symbol number; unused symbols dropped.
    uint32_t* order = used ? (uint32_t*)ALLOC(used * sizeof(uint32_t)) : nullptr;
    unsigned n = 0;
    for (unsigned s = 0; s < used; ++s) {
        if (freq[s])
            order[n++] = s;
    }
    std::sort(order, order + n, [freq](uint32_t a, uint32_t b) {
        return freq[a] != freq[b] ? freq[a] > freq[b] : a < b;
    });

    // A lone used symbol keeps length 0 and costs no bits. Its number survives because the table
    // ends right at it: if only symbol 5 occurs, six zero lengths are sent.
    if (n >= 2) {
        unsigned count[MAX_POSSIBLE_BITS + 1];
        CountTreeDepths(n, freq, order, count);
        LimitLengths(count);
        ASSERT_TEXT(!count[0], "!groupCount[0]");

        // Only the number of leaves per depth matters, not which leaf sat where: walking the
        // symbols by falling frequency hands out lengths from short to long.
        unsigned len = 1;
        for (unsigned i = 0; i < n; ++i) {
            while (!count[len])
                ++len;
            --count[len];
            codes[order[i]].bitCount = len;
        }
        // Counted again because handing out the lengths used up count.
        unsigned lenCount[CMP_HUFF_MAX_BITS + 1] = {};
        for (unsigned i = 0; i < n; ++i)
            ++lenCount[codes[order[i]].bitCount];
        uint32_t next[CMP_HUFF_MAX_BITS + 1];
        bool complete = CanonicalFirstCodes(lenCount, next);
        ASSERT(complete);
        // Words go out in symbol order, not frequency order, since a reader knows just the lengths
        // and must arrive at the same words.
        for (unsigned s = 0; s < used; ++s) {
            if (codes[s].bitCount)
                codes[s].value = next[codes[s].bitCount]--;
        }
    }
    FREE(order);

    if (writer)
        WriteLengths(writer, used, *encoder);
}

// Entries run from shorter to longer lengths, and their left-aligned firstCode falls along the
// way, so the first one not above peek gives the length. Patterns below every entry belong to no
// word.
CmpHuffDirect CmpHuffDecodeLong(const CmpHuffDecoder& decoder, uint32_t peek) {
    for (unsigned i = 0; i < decoder.m_longCount; ++i) {
        const CmpHuffLong& entry = decoder.m_long[i];
        if (entry.firstCode <= peek) {
            // The shift drops the bits after the code word, leaving the distance above the
            // smallest word. Stepping back that far from the slice's last symbol finds the match:
            // distance 2 is two symbols earlier.
            const uint32_t back = (peek - entry.firstCode) >> (32 - entry.bitCount);
            if (back >= entry.codeCount)
                return CMP_HUFF_LONG;
            return CmpHuffDirectEntry(entry.bitCount, decoder.m_longSymbols[entry.index - back]);
        }
    }
    return CMP_HUFF_LONG;
}

bool CmpHuffSetLengths(CmpHuffDecoder* decoder, unsigned symbols, const uint8_t lengths[]) {
    return FillDecoder(decoder, symbols, lengths, -1);
}

bool CmpHuffReadTable(CmpBitReader* reader, CmpHuffDecoder* decoder, unsigned maxSymbols) {
    ASSERT(maxSymbols <= CMP_HUFF_DECODER_SYMBOLS);
    unsigned symbols = reader->Read(TABLE_SIZE_BITS);
    // Stays 0 when the table is empty or refused before the lengths are complete.
    decoder->m_symbolCount = 0;
    if (symbols > maxSymbols) {
        ClearDecoder(decoder, 0);
        return false;
    }
    if (!symbols) {
        ClearDecoder(decoder, 0);
        return true;
    }

    const CmpHuffDecoder& pairs = PairDecoder();
    uint8_t lengths[CMP_HUFF_DECODER_SYMBOLS];
    bool joined = false;
    for (unsigned left = symbols; left;) {
        unsigned pair = CmpHuffDecode(pairs, reader);  // the pair code is complete
        unsigned len = pair & ((1u << PAIR_LENGTH_BITS) - 1);
        unsigned run = (pair >> PAIR_LENGTH_BITS) + 1;
        if (run > left) {
            ClearDecoder(decoder, 0);
            return false;
        }
        // Stays false only if two or more symbols all have length 0. A one-symbol table is told
        // apart below, because a nonzero length there makes it an ordinary code with a real word.
        joined |= len != 0 || symbols < 2;
        memset(lengths + left - run, (int)len, run);
        left -= run;
    }

    // All lengths zero: a one-symbol alphabet, whose symbol is the last one.
    int zeroSymbol = -1;
    if (!joined)
        zeroSymbol = (int)symbols - 1;
    else if (symbols == 1 && !lengths[0])
        zeroSymbol = 0;
    return FillDecoder(decoder, symbols, lengths, zeroSymbol);
}
