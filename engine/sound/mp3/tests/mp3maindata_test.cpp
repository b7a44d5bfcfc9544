// The main data stages on bits written here: the bit reader at the end of its
// buffer, the Huffman code lists, the regions and count1 quadruples, the
// scale factors of MPEG-1 and of the lower rates, and requantisation.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstring>

#include "engine/sound/mp3/mp3int.h"
#include "engine/sound/mp3/mp3tables.h"
#include "engine/sound/mp3/tests/mp3writer.h"

using namespace mp3test;

namespace {

// Each test fills one granule's side info by hand through G(), writes the matching bits and calls
// Read(), then checks coded_ and the state left in mp_. SetUp zeroes mp_ per test, but within a
// test only the granule is reset with G() = {}. Scale factors and scfsi carry over from one Read()
// to the next.
class Mp3MainData : public testing::Test {
protected:
    void SetUp() override {
        Mp3Startup();
        memset(&mp_, 0, sizeof(mp_));
        mp_.header.id = 1;  // MPEG-1, 44.1 kHz
        mp_.channels = 2;
        mp_.granules = 2;
    }
    Mp3Granule& G(int gr = 0, int ch = 0) { return mp_.granule[gr][ch]; }
    // Decodes part 2 and 3 of granule-channel (gr, ch) from the written bits;
    // returns where the reader stopped.
    uint32_t Read(const BitWriter& written, int gr = 0, int ch = 0, uint32_t from = 0) {
        data_ = written.Data();
        // The reader holds a raw pointer, so the bytes are kept in data_, which outlives the
        // decode. Its position counts in bits: from = 5 starts inside the first byte.
        Mp3Bits bits = {data_.data(), (uint32_t)data_.size(), from};
        // Lines the decoder leaves untouched keep this pattern, so a zero found later was really
        // written, and a write past the end shows.
        for (int16_t& v : coded_)
            v = 0x5A5A;
        Mp3ReadHuffman(&mp_, &bits, gr, ch, coded_);
        return bits.pos;
    }
    Mp3Decoder mp_;
    Bytes data_;
    int16_t coded_[MP3_CODED_LINES + 2];  // two sentinels past the end
};

void PutCode(BitWriter* bits, const Mp3HuffCode& code) {
    bits->Put(code.bits, code.length);
}

}  // namespace

TEST(Mp3Bits, ReadsStopAtTheBufferAndTheRestIsZeros) {
    const size_t page = 4096;
    // Two pages, the second made no-access below: the data ends exactly at the border, so reading
    // even one byte too many faults instead of passing unnoticed.
    uint8_t* base = (uint8_t*)VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    DWORD old;
    VirtualProtect(base + page, page, PAGE_NOACCESS, &old);
    uint8_t* data = base + page - 3;  // three bytes before the no-access page
    data[0] = 0xA5;
    data[1] = 0xFF;
    data[2] = 0x81;
    Mp3Bits bits = {data, 3, 0};
    // Peeking must not advance: the next call still gets 0xA, the top half of the same byte.
    EXPECT_EQ(Mp3PeekBits8(&bits), 0xA5u);
    EXPECT_EQ(Mp3GetBits(&bits, 4), 0xAu);
    EXPECT_EQ(Mp3GetBits(&bits, 12), 0x5FFu);
    EXPECT_EQ(Mp3GetBits(&bits, 1), 1u);
    EXPECT_EQ(Mp3GetBits(&bits, 9), 0x004u);  // the last 7 bits, then zeros
    // The position moves on by the full count, 17 + 9 = 26, although only 24 bits exist.
    EXPECT_EQ(bits.pos, 26u);
    EXPECT_EQ(Mp3GetBits(&bits, 25), 0u);
    bits.pos = 1u << 20;  // far past: zeros, no read
    EXPECT_EQ(Mp3PeekBits8(&bits), 0u);
    // With size 0 the bounds check has to come before any use of the null pointer.
    Mp3Bits empty = {nullptr, 0, 0};
    EXPECT_EQ(Mp3GetBits(&empty, 8), 0u);
    VirtualFree(base, 0, MEM_RELEASE);
}

// Every code list is a complete prefix code of the right size, so that the
// trees built from them have no dead ends.
TEST(Mp3Huffman, CodeListsAreCompletePrefixCodes) {
    for (unsigned id = 0; id < MP3_HUFF_LISTS; ++id) {
        const Mp3HuffList& list = MP3_HUFF_LISTS_BY_ID[id];
        // A pair list has a code for each x and y below its size; size 0 marks a list of
        // quadruples, 2^4 = 16 codes.
        EXPECT_EQ(list.count, list.size ? list.size * list.size : 16u) << id;
        // The Kraft sum, in units of 2^-19 (the longest code).
        uint64_t sum = 0;
        for (unsigned i = 0; i < list.count; ++i) {
            // Checked first, since a longer code would make the shift count below invalid.
            ASSERT_LE(list.codes[i].length, 19) << id;
            // A code of length n takes 2^(19 - n) units: a 1-bit code is 2^18, half of the whole.
            // A smaller total than 2^19 would mean bit patterns that lead to no code.
            sum += 1ull << (19 - list.codes[i].length);
        }
        EXPECT_EQ(sum, 1ull << 19) << id;
    }
}

// Every pair of every big-value table, with linbits and signs, through the
// first-level tables and the trees.
TEST_F(Mp3MainData, EveryPairOfEveryTableDecodes) {
    // Table 0 has no codes to try; the regions test covers it.
    for (unsigned table = 1; table < 32; ++table) {
        SCOPED_TRACE(table);
        const Mp3BigValueTable& t = MP3_BIG_VALUE_TABLES[table];
        const Mp3HuffList& list = MP3_HUFF_LISTS_BY_ID[t.list];
        BitWriter bits;
        std::vector<int> expected;
        for (unsigned i = 0; i < list.count; ++i) {
            PutCode(&bits, list.codes[i]);
            // The list is ordered by x, then y: with size 16, code 240 is (15, 0).
            unsigned xy[2] = {i / list.size, i % list.size};
            for (int k = 0; k < 2; ++k) {
                int value = (int)xy[k];
                // 15 is an escape only in a table with linbits; elsewhere it is a plain value.
                // With 4 linbits, code 255 gets extras 9435 % 16 = 11 and 12, so the pair is -26,
                // -27. The order in the stream is code, x's linbits and sign, then y's.
                if (value == 15 && t.linbits) {
                    const unsigned extra = (i * 37 + (unsigned)k) % (1u << t.linbits);
                    bits.Put(extra, t.linbits);
                    value += (int)extra;
                }
                // A zero has no sign bit; writing one would shift all that follows.
                if (value) {
                    bits.Put(i & 1, 1);
                    value = i & 1 ? -value : value;
                }
                expected.push_back(value);
            }
        }
        G() = {};
        G().part23Length = (int32_t)bits.Bits();
        // Counted in pairs, so the lines are twice this: 256 codes fill 512 of the 576.
        G().bigValues = (int32_t)list.count;
        // Large counts push the region borders up, and all three regions use the same table, so it
        // does not matter where the borders fall.
        G().region0Count = 15;
        G().region1Count = 7;
        for (int r = 0; r < 3; ++r)
            G().tableSelect[r] = (int32_t)table;
        EXPECT_EQ(Read(bits), bits.Bits());
        EXPECT_EQ(mp_.decodedLines[0], (int32_t)expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(coded_[i], expected[i]) << i;
        for (size_t i = expected.size(); i < MP3_LINES; ++i)
            ASSERT_EQ(coded_[i], 0) << i;
    }
}

TEST_F(Mp3MainData, RegionsAndQuadruples) {
    const Mp3HuffCode* table1 = MP3_HUFF_LISTS_BY_ID[0].codes;    // table 1: x, y in 0-1
    const Mp3HuffCode* quadsA = MP3_HUFF_LISTS_BY_ID[15].codes;
    {
        SCOPED_TRACE("a region with table 0 is zeros and reads no bits");
        BitWriter bits;
        PutCode(&bits, table1[3]);  // (1, 1) and two signs
        bits.Put(0, 2);
        PutCode(&bits, table1[0]);  // (0, 0)
        G() = {};
        G().bigValues = 4;  // region 0 ends at line 4 (band 1), region 1 at line 8
        G().region0Count = 0;
        G().region1Count = 0;
        G().tableSelect[0] = 0;
        G().tableSelect[1] = 1;
        G().part23Length = (int32_t)bits.Bits();
        Read(bits);
        const int expected[8] = {0, 0, 0, 0, 1, 1, 0, 0};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(coded_[i], expected[i]) << i;
    }
    {
        SCOPED_TRACE("nothing at all: 576 zeros, the reader stays");
        G() = {};
        BitWriter bits;
        bits.Put(0xFFFF, 16);
        // part23Length is 0, so the set bits that follow must not be taken for a quadruple.
        EXPECT_EQ(Read(bits, 0, 0, 5), 5u);
        EXPECT_EQ(mp_.decodedLines[0], 0);
        for (unsigned i = 0; i < MP3_LINES; ++i)
            ASSERT_EQ(coded_[i], 0);
    }
    {
        SCOPED_TRACE("a quadruple from line 572 ends at 575");
        BitWriter bits;
        PutCode(&bits, quadsA[15]);  // v w x y all 1
        // One sign bit per nonzero value, in the order v w x y; 1 is negative.
        bits.Put(0b0101, 4);
        G() = {};
        // 286 pairs are 572 lines, zeros without any bits because table 0 is selected, which
        // leaves room for exactly one quadruple.
        G().bigValues = 286;
        G().part23Length = (int32_t)bits.Bits();
        Read(bits);
        EXPECT_EQ(mp_.decodedLines[0], 576);
        EXPECT_EQ(coded_[571], 0);
        const int expected[4] = {1, -1, 1, -1};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(coded_[572 + i], expected[i]);
        EXPECT_EQ(coded_[578], 0x5A5A);
        EXPECT_EQ(coded_[579], 0x5A5A);
    }
    {
        SCOPED_TRACE("a quadruple that runs past part 3 counts; the next one starts at the end");
        BitWriter bits;
        PutCode(&bits, quadsA[0]);  // "1": four zeros
        PutCode(&bits, quadsA[8]);  // v only, then its sign
        bits.Put(1, 1);
        G() = {};
        G().part23Length = 3;  // ends inside the second quadruple
        // The second quadruple is decoded with bits from beyond the end, but the position is set
        // to the end of part 3, where the next granule-channel begins.
        EXPECT_EQ(Read(bits), 3u);
        EXPECT_EQ(mp_.decodedLines[0], 8);
        EXPECT_EQ(coded_[4], -1);
    }
    {
        SCOPED_TRACE("more big values than lines stop at line 576");
        BitWriter bits;
        for (int i = 0; i < 300; ++i)
            PutCode(&bits, table1[0]);
        G() = {};
        G().bigValues = 511;
        G().tableSelect[0] = G().tableSelect[1] = G().tableSelect[2] = 1;
        G().region0Count = 15;
        G().region1Count = 7;
        G().part23Length = 4095;
        Read(bits);
        EXPECT_EQ(mp_.decodedLines[0], 576);
        EXPECT_EQ(coded_[576], 0x5A5A);
        EXPECT_EQ(coded_[578], 0x5A5A);
    }
}

// 15 plus 13 linbits reach 8206, which requantises through the power table.
TEST_F(Mp3MainData, TheLargestValueRequantises) {
    const Mp3HuffList& list = MP3_HUFF_LISTS_BY_ID[MP3_BIG_VALUE_TABLES[23].list];
    BitWriter bits;
    PutCode(&bits, list.codes[15 * 16]);  // (15, 0)
    bits.Put(8191, 13);
    bits.Put(1, 1);
    G() = {};
    G().bigValues = 1;
    G().tableSelect[0] = 23;
    // A global gain of 210 is a factor of 1, so the result is the bare 4/3 power.
    G().globalGain = 210;
    G().part23Length = (int32_t)bits.Bits();
    Read(bits);
    EXPECT_EQ(coded_[0], -8206);
    float lines[MP3_LINES];
    Mp3Requantize(&mp_, 0, 0, coded_, lines);
    EXPECT_FLOAT_EQ(lines[0], -(float)std::pow(8206.0, 4.0 / 3.0));
    EXPECT_EQ(lines[1], 0.0f);
}

// Band gains: global gain, scale factors with their multiplier and pretab,
// subblock gains of short windows.
TEST_F(Mp3MainData, RequantisationByBand) {
    const Mp3Bands& bands = MP3_BANDS[3];  // 44.1 kHz
    // 1 to the power 4/3 is 1, so each output line is its band's gain itself.
    int16_t coded[MP3_CODED_LINES] = {};
    for (unsigned i = 0; i < MP3_LINES; ++i)
        coded[i] = 1;
    G() = {};
    G().globalGain = 214;  // 2^1
    G().scalefacScale = 1;
    G().preflag = 1;
    // Set by hand because no Read() comes before: requantisation takes the number of lines from
    // here.
    mp_.decodedLines[0] = 576;
    int32_t* sf = mp_.scalefac[0][0];
    for (int b = 0; b < 22; ++b)
        sf[b] = b % 3;
    float lines[MP3_LINES];
    Mp3Requantize(&mp_, 0, 0, coded, lines);
    for (int b = 0; b < 22; ++b) {
        // 2 x 2^(-(1 + 1) / 2 x (sf + pretab))
        const float expected = 2.0f * std::ldexp(1.0f, -(b % 3 + MP3_PRETAB[b]));
        // First and last line of the band, so that a border off by one shows. Band 2 with pretab 0
        // gives 2 x 2^-2 = 0.5.
        EXPECT_FLOAT_EQ(lines[bands.longStart[b]], expected) << b;
        EXPECT_FLOAT_EQ(lines[bands.longStart[b + 1] - 1], expected) << b;
    }

    // preflag stays set from above, yet the expected gains have no pretab term: it does not apply
    // to short windows.
    G().windowSwitching = 1;
    G().blockType = 2;
    G().scalefacScale = 0;
    G().subblockGain[0] = 0;
    G().subblockGain[1] = 1;
    G().subblockGain[2] = 3;
    for (int w = 0; w < 3; ++w)
        for (int b = 0; b < 13; ++b)
            sf[23 + 13 * w + b] = b < 12 ? 2 * w : 0;
    // coded is still 1 from here on, so the zeros must come from this limit.
    mp_.decodedLines[0] = 500;  // lines from 500 on are zero
    Mp3Requantize(&mp_, 0, 0, coded, lines);
    for (int b = 0; b < 13; ++b) {
        const int width = bands.shortStart[b + 1] - bands.shortStart[b];
        for (int w = 0; w < 3; ++w) {
            // In the bitstream order a band's three windows follow each other: band 3 starts at 3
            // x 12 = 36, its window 1 at 40.
            const int line = 3 * bands.shortStart[b] + w * width;
            if (line >= 500)
                continue;
            // 2 x 2^(-2 subblock_gain) x 2^(-1/2 x sf)
            const float expected = 2.0f * std::ldexp(1.0f, -2 * G().subblockGain[w] - (b < 12 ? w : 0));
            // Window 2 of band 0: 2 x 2^-6 x 2^-2 = 2^-7.
            EXPECT_FLOAT_EQ(lines[line], expected) << b << " " << w;
        }
    }
    for (unsigned i = 500; i < MP3_LINES; ++i)
        ASSERT_EQ(lines[i], 0.0f) << i;
}

// MPEG-1: a set scfsi bit makes granule 1 reuse granule 0's scale factors of
// the group; in granule 0 the bits change nothing.
TEST_F(Mp3MainData, ScaleFactorReuse) {
    mp_.scfsi[0][0] = 1;
    mp_.scfsi[0][2] = 1;
    const int groupStart[5] = {0, 6, 11, 16, 21};
    // Granule 0 has to be read first, as granule 1 takes the reused factors from what it left in
    // mp_.
    for (int gr = 0; gr < 2; ++gr) {
        G(gr) = {};
        G(gr).scalefacCompress = 15;  // 4 bits, then 3
        BitWriter bits;
        for (int group = 0; group < 4; ++group) {
            if (gr == 1 && mp_.scfsi[0][group])
                continue;
            // Granule 1's values are shifted by 3, so a reused factor differs from a newly read
            // one: band 12 keeps 4, where 7 would be new.
            for (int b = groupStart[group]; b < groupStart[group + 1]; ++b)
                bits.Put((unsigned)(b + gr * 3) % 8, group < 2 ? 4 : 3);
        }
        G(gr).part23Length = (int32_t)bits.Bits();
        // Granule 1 has only groups 1 and 3, 5 x 4 + 5 x 3 = 35 bits; the position shows that
        // reused groups take none.
        EXPECT_EQ(Read(bits, gr), bits.Bits());
    }
    for (int b = 0; b < 21; ++b) {
        const bool reused = b < 6 || (b >= 11 && b < 16);
        EXPECT_EQ(mp_.scalefac[0][0][b], b % 8) << b;
        EXPECT_EQ(mp_.scalefac[1][0][b], reused ? b % 8 : (b + 3) % 8) << b;
    }
    // Band 21 has no factor in the stream and must be 0.
    EXPECT_EQ(mp_.scalefac[1][0][21], 0);
}

TEST_F(Mp3MainData, MixedBlockScaleFactors) {
    G() = {};
    G().windowSwitching = 1;
    G().blockType = 2;
    G().mixedBlock = 1;
    G().scalefacCompress = 11;  // slen 3 and 1
    BitWriter bits;
    for (int b = 0; b < 8; ++b)
        bits.Put((unsigned)b, 3);
    // The stream goes band by band with the three windows together, while the array keeps each
    // window's bands together. Short bands 0-2 are left out, as the 8 long bands take their place.
    for (int b = 3; b < 12; ++b)
        for (int w = 0; w < 3; ++w)
            bits.Put(b < 6 ? (unsigned)(b + w) : (unsigned)w % 2, b < 6 ? 3 : 1);
    G().part23Length = (int32_t)bits.Bits();
    EXPECT_EQ(Read(bits), bits.Bits());
    const int32_t* sf = mp_.scalefac[0][0];
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ(sf[b], b);
    for (int b = 3; b < 12; ++b)
        for (int w = 0; w < 3; ++w)
            EXPECT_EQ(sf[23 + 13 * w + b], b < 6 ? b + w : w % 2) << b << " " << w;
    for (int w = 0; w < 3; ++w)
        EXPECT_EQ(sf[23 + 13 * w + 12], 0);
}

// The lower rates: field widths and partitions from scalefac_compress; the
// right channel under intensity stereo halves it, its low bit being the
// intensity scale, and records each band's largest position.
TEST_F(Mp3MainData, LowerRateScaleFactors) {
    mp_.header.id = 0;
    mp_.header.sampleRateIndex = 0;
    mp_.granules = 1;
    // Each row is worked back from the widths. Case 1: 14 is 3 x 4 + 2, and 3 splits by 5 into 0
    // and 3, giving 0, 3, 2. Intensity case 3: 259 halves to 129 = 3 x 36 + 3 x 6 + 3, giving 3,
    // 3, 3, with the odd bit as scale 1.
    const struct {
        const char* what;
        int channel, modeExtension, compress;
        unsigned slen[4], counts[4];
        int preflag, intensityScale;
    } cases[] = {
        {"case 0", 0, 0, 303, {3, 3, 3, 3}, {6, 5, 5, 5}, 0, -1},
        {"case 1", 0, 0, 400 + 3 * 4 + 2, {0, 3, 2, 0}, {6, 5, 7, 3}, 0, -1},
        {"case 2 with preflag", 0, 0, 500 + 7, {2, 1, 0, 0}, {11, 10, 0, 0}, 1, -1},
        {"right channel without intensity", 1, 2, 303, {3, 3, 3, 3}, {6, 5, 5, 5}, 0, -1},
        {"intensity case 3", 1, 1, 2 * 129 + 1, {3, 3, 3, 0}, {7, 7, 7, 0}, 0, 1},
        {"intensity case 4", 1, 3, 2 * (180 + 0x1B), {1, 2, 3, 0}, {6, 6, 6, 3}, 0, 0},
        {"intensity case 5", 1, 1, 2 * (244 + 7) + 1, {2, 1, 0, 0}, {8, 8, 5, 0}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mp_.header.mode = 1;
        mp_.header.modeExtension = c.modeExtension;
        // -1 stays when the reader does not set the scale, as the rows without intensity expect.
        mp_.intensityScale = -1;
        G(0, c.channel) = {};
        G(0, c.channel).scalefacCompress = c.compress;
        BitWriter bits;
        std::vector<int> expected;
        for (int p = 0; p < 4; ++p) {
            for (unsigned i = 0; i < c.counts[p]; ++i) {
                const unsigned value = c.slen[p] ? (i * 5 + (unsigned)p) % (1u << c.slen[p]) : 0;
                bits.Put(value, c.slen[p]);
                expected.push_back((int)value);
            }
        }
        G(0, c.channel).part23Length = (int32_t)bits.Bits();
        EXPECT_EQ(Read(bits, 0, c.channel), bits.Bits());
        // At these rates preflag follows from scalefac_compress, so the reader must set it in the
        // cleared granule.
        EXPECT_EQ(G(0, c.channel).preflag, c.preflag);
        EXPECT_EQ(mp_.intensityScale, c.intensityScale);
        ASSERT_EQ(expected.size(), 21u);
        size_t band = 0;
        for (int p = 0; p < 4; ++p) {
            for (unsigned i = 0; i < c.counts[p]; ++i, ++band) {
                EXPECT_EQ(mp_.scalefac[0][c.channel][band], expected[band]) << band;
                if (c.channel == 1) {
                    // The largest value the field can hold: 7 for 3 bits, 0 for a field of no
                    // bits. The right channel's limits are expected even in the row without
                    // intensity.
                    EXPECT_EQ(mp_.intensityLimit[band], (1 << c.slen[p]) - 1) << band;
                }
            }
        }
    }
}
