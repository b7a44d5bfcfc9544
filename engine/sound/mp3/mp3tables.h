// The decoder's constant tables: bit rates, sample rates, scale-factor bands,
// Huffman codes and the synthesis window prototype.
#pragma once

#include <cstdint>

// Bit rates in kbit/s by ID (0 the lower rates, 1 MPEG-1) and bit-rate index
// 0-14; index 0 is free format.
extern const uint16_t MP3_BITRATES[2][15];
// Sample rates in Hz by row (ID + 2 x MPEG-2.5 flag) and sample-rate index 0-2.
extern const uint16_t MP3_SAMPLE_RATES[4][3];

// Scale-factor bands by row (Mp3BandRow: MPEG-2, MPEG-1, the halved rates,
// each by sample-rate index): the first line of each long band and of each
// short band (lines of one window), with the end as the last entry.
struct Mp3Bands {
    uint16_t longStart[23];
    uint16_t shortStart[14];
};
const unsigned MP3_BAND_ROWS = 9;
extern const Mp3Bands MP3_BANDS[MP3_BAND_ROWS];

// Where each line goes for the inverse transform, whose input holds value k
// of subband sb at k x 32 + sb. Long blocks: line i is value i % 18 of
// subband i / 18. Short blocks, by band row: the j-th line of window w in
// short band b, at frequency f = start of b + j, is value w x 6 + f % 6 of
// subband f / 6.
struct Mp3HybridOrder {
    uint16_t longLine[576];
    uint16_t shortLine[MP3_BAND_ROWS][576];
};
extern const Mp3HybridOrder MP3_HYBRID_ORDER;

extern const uint8_t MP3_PRETAB[22];
// slen1 and slen2 by scalefac_compress (MPEG-1).
extern const uint8_t MP3_SLEN[2][16];
// Scale factors per partition at the lower rates: [slen case][long, short, mixed][partition].
extern const uint8_t MP3_SFB_PARTITIONS[6][3][4];

// One Huffman code, most significant bit first.
struct Mp3HuffCode {
    uint8_t length;
    uint32_t bits;
};

// A code list: size x size codes for the pairs (x, y) in x-major order, or the
// 16 codes of a count1 table for the values v w x y (v the highest bit).
struct Mp3HuffList {
    const Mp3HuffCode* codes;
    uint16_t count;
    uint8_t size;
};
const unsigned MP3_HUFF_LISTS = 17;  // 15 pair lists, count1 tables A and B
const unsigned MP3_COUNT1_A = 15;
const unsigned MP3_COUNT1_B = 16;
const uint8_t MP3_HUFF_NONE = 0xFF;
extern const Mp3HuffList MP3_HUFF_LISTS_BY_ID[MP3_HUFF_LISTS];

// The 32 big-value table indices: code list (MP3_HUFF_NONE for none) and linbits.
struct Mp3BigValueTable {
    uint8_t list;
    uint8_t linbits;
};
extern const Mp3BigValueTable MP3_BIG_VALUE_TABLES[32];

// The synthesis window prototype: 257 of its 512 taps x 65536 (symmetric
// about tap 256); the window's sign flips every 64 taps.
extern const int32_t MP3_SYNTH_PROTOTYPE[257];

// Alias-reduction coefficients c[i].
extern const double MP3_ALIAS_C[8];
