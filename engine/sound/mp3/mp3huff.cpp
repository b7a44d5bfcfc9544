// Huffman decoding of part 3: big-value pairs in up to three regions, then
// count1 quadruples up to the end of the granule-channel's bits.
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "engine/sound/mp3/mp3int.h"
#include "engine/sound/mp3/mp3tables.h"

namespace {

const unsigned TREE_NODES = 512;

// An inner node has value -1; children are always made after their parent,
// so a walk only moves forward and ends.
struct HuffNode {
    int16_t child[2];
    int16_t value;
};

// By the next 8 bits: a code of up to 8 bits and its value, or (length 0) the
// node where the walk of a longer code goes on after those 8 bits.
struct HuffEntry {
    uint8_t value;
    uint8_t length;
    uint16_t node;
};

struct HuffDecoder {
    HuffEntry first[256];
    HuffNode* tree;
};

HuffDecoder s_huff[MP3_HUFF_LISTS];

uint8_t CodeValue(const Mp3HuffList& list, unsigned i) {
    return list.size ? (uint8_t)(i / list.size | (i % list.size) << 4) : (uint8_t)i;
}

void Build(const Mp3HuffList& list, HuffDecoder* d) {
    HuffNode* tree = (HuffNode*)ALLOC(TREE_NODES * sizeof(HuffNode));
    tree[0] = {{0, 0}, -1};
    unsigned nodes = 1;
    for (unsigned i = 0; i < list.count; ++i) {
        const Mp3HuffCode& code = list.codes[i];
        unsigned node = 0;
        for (int bit = code.length - 1; bit >= 0; --bit) {
            ASSERT(tree[node].value < 0);  // no code is a prefix of another
            int16_t& child = tree[node].child[(code.bits >> bit) & 1];
            if (!child) {
                ASSERT(nodes < TREE_NODES);
                tree[nodes] = {{0, 0}, -1};
                child = (int16_t)nodes++;
            }
            node = (unsigned)child;
            if (code.length - bit == 8 && code.length > 8)
                d->first[code.bits >> (code.length - 8)] = {0, 0, (uint16_t)node};
        }
        ASSERT(!tree[node].child[0] && !tree[node].child[1]);
        tree[node].value = CodeValue(list, i);
        if (code.length <= 8) {
            const unsigned from = code.bits << (8 - code.length);
            for (unsigned index = from; index < from + (1u << (8 - code.length)); ++index)
                d->first[index] = {CodeValue(list, i), code.length, 0};
        }
    }
    // Every inner node has both children: a walk never falls out of the tree.
    for (unsigned node = 0; node < nodes; ++node)
        ASSERT(tree[node].value >= 0 || (tree[node].child[0] && tree[node].child[1]));
    d->tree = tree;
}

unsigned DecodeValue(const HuffDecoder& d, Mp3Bits* bits) {
    const HuffEntry& e = d.first[Mp3PeekBits8(bits)];
    if (e.length) {
        bits->pos += e.length;
        return e.value;
    }
    bits->pos += 8;
    unsigned node = e.node;
    while (d.tree[node].value < 0)
        node = (unsigned)d.tree[node].child[Mp3GetBits(bits, 1)];
    return (unsigned)d.tree[node].value;
}

// A nonzero magnitude is followed by its sign bit (1 negative). Signs are
// as likely as not: no branch on them.
int Signed(Mp3Bits* bits, unsigned magnitude) {
    const uint32_t present = magnitude != 0;
    const int negative = (int)(Mp3PeekBits32(bits) >> 31 & present);
    bits->pos += present;
    return ((int)magnitude ^ -negative) + negative;
}

void DecodePairs(Mp3Bits* bits, unsigned tableSelect, int16_t* coded, unsigned from, unsigned to) {
    const Mp3BigValueTable& table = MP3_BIG_VALUE_TABLES[tableSelect];
    if (table.list == MP3_HUFF_NONE) {
        for (unsigned i = from; i < to; ++i)
            coded[i] = 0;
        return;
    }
    const HuffDecoder& d = s_huff[table.list];
    for (unsigned i = from; i < to; i += 2) {
        const unsigned value = DecodeValue(d, bits);
        unsigned x = value & 15;
        unsigned y = value >> 4;
        if (x == 15 && table.linbits)
            x += Mp3GetBits(bits, table.linbits);
        coded[i] = (int16_t)Signed(bits, x);
        if (y == 15 && table.linbits)
            y += Mp3GetBits(bits, table.linbits);
        coded[i + 1] = (int16_t)Signed(bits, y);
    }
}

unsigned Min(unsigned a, unsigned b) {
    return a < b ? a : b;
}

}  // namespace

void Mp3BuildHuffman() {
    for (unsigned i = 0; i < MP3_HUFF_LISTS; ++i)
        Build(MP3_HUFF_LISTS_BY_ID[i], &s_huff[i]);
}

void Mp3FreeHuffman() {
    for (HuffDecoder& d : s_huff) {
        FREE(d.tree);
        d.tree = nullptr;
    }
}

void Mp3ReadHuffman(Mp3Decoder* mp, Mp3Bits* bits, int gr, int ch, int16_t coded[MP3_CODED_LINES]) {
    const Mp3Granule& g = mp->granule[gr][ch];
    const uint32_t p0 = bits->pos;
    if (mp->header.id == 1)
        Mp3ReadScaleFactors(mp, bits, gr, ch);
    else
        Mp3ReadScaleFactorsLsf(mp, bits, gr, ch);
    const uint32_t end = p0 + (uint32_t)g.part23Length;

    // Region bounds, in lines; all even, none past the big values.
    const Mp3Bands& bands = MP3_BANDS[Mp3BandRow(mp)];
    const unsigned bigEnd = Min(2 * (unsigned)g.bigValues, MP3_LINES);
    unsigned region1, region2;
    if (!g.windowSwitching) {
        region1 = bands.longStart[Min((unsigned)g.region0Count + 1, 22)];
        region2 = bands.longStart[Min((unsigned)(g.region0Count + g.region1Count) + 2, 22)];
    } else {
        region1 = Mp3IsShortBlock(g) && !g.mixedBlock ? 3u * bands.shortStart[3] : bands.longStart[8];
        region2 = MP3_LINES;
    }
    region1 = Min(region1, bigEnd);
    region2 = Min(region2, bigEnd);
    DecodePairs(bits, (unsigned)g.tableSelect[0], coded, 0, region1);
    DecodePairs(bits, (unsigned)g.tableSelect[1], coded, region1, region2);
    DecodePairs(bits, (unsigned)g.tableSelect[2], coded, region2, bigEnd);

    // Count1 quadruples while bits of part 3 remain; the last may run past its end.
    const HuffDecoder& quads = s_huff[g.count1Table ? MP3_COUNT1_B : MP3_COUNT1_A];
    unsigned line = bigEnd;
    while (bits->pos < end && line < MP3_LINES) {
        const unsigned value = DecodeValue(quads, bits);
        for (int bit = 3; bit >= 0; --bit)
            coded[line++] = (int16_t)Signed(bits, (value >> bit) & 1);
    }
    const unsigned decoded = Min(line, MP3_LINES);
    for (unsigned i = decoded; i < MP3_LINES; ++i)
        coded[i] = 0;
    mp->decodedLines[ch] = (int32_t)decoded;
    bits->pos = end;
}
