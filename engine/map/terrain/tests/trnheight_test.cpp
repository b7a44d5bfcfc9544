/*
 * Checks the height decoder in two layers: the Huffman reader on hand-written descriptions, then
 * whole chunks of 32 x 32 heights built from known coefficients. PutDescription writes the code
 * table that both layers need; ChunkCode puts the bases before it and 64 blocks after it,
 * DecodeOne runs the decoder over the result and At picks out one height. The last test does
 * without these helpers and decodes the generator's data instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/map/terrain/tests/trngen.h"
#include "engine/map/terrain/tests/trntest.h"
#include "engine/map/terrain/trnheight.h"
#include "engine/map/terrain/trnhuffman.h"

namespace {

using trntest::Bits;

// A code description: the count width, the counts of lengths 1..18, the symbols.
void PutDescription(Bits* bits, unsigned countBits, const std::vector<std::pair<unsigned, unsigned>>& counts,
                    const std::vector<unsigned>& symbols) {
    // The width is stored less one: a width of 3 is written as 2.
    bits->Put(8, countBits - 1);
    // Lengths without codes are written too, as zeros, because a count is known only by its
    // position. With {1, 1} and {3, 3} the sequence starts 1, 0, 3.
    for (unsigned length = 1; length <= 18; ++length) {
        unsigned count = 0;
        for (const auto& c : counts)
            count = c.first == length ? c.second : count;
        bits->Put(countBits, count);
    }
    // Symbols go in code order, shortest code first. Ten bits limit them to 0..1023.
    for (unsigned symbol : symbols)
        bits->Put(10, symbol);
}

// An incomplete code is accepted: one code of one bit leaves the patterns that start with 1
// unassigned. Such a pattern decodes as 0 and costs the full 18 bits, so the total goes from 1 to
// 19 and the reader then stands exactly on the 0xA5.
TEST(TrnHuffman, SingleCodeOfOneBit) {
    Bits bits;
    PutDescription(&bits, 1, {{1, 1}}, {700});
    bits.Put(1, 0);         // the code
    bits.Put(18, 0x3FFFF);  // no code: 8 bits, then lengths 9..18 bit by bit
    bits.Put(8, 0xA5);
    const std::vector<uint8_t>& data = bits.Bytes();
    CTrnBitReader reader(data.data(), (unsigned)data.size());
    CTrnHuffman code;
    ASSERT_TRUE(code.Read(&reader));
    const uint64_t start = reader.Remaining();
    EXPECT_EQ(code.Decode(&reader), 700u);
    EXPECT_EQ(start - reader.Remaining(), 1u);
    EXPECT_EQ(code.Decode(&reader), 0u);
    EXPECT_EQ(start - reader.Remaining(), 19u);
    EXPECT_EQ(reader.Read(8), 0xA5u);
}

TEST(TrnHuffman, CanonicalCodesOfMixedLengths) {
    // Lengths 1, 3, 3, 3, 10, 10, 10, 10: codes 0, 100, 101, 110, 1110000000 ...
    Bits bits;
    // Each longer length continues from the next unused code, shifted left by the added bits:
    // after 0 comes 1 << 2 = 4 for length 3, and after 6 comes 7 << 7 = 0x380 for length 10.
    PutDescription(&bits, 3, {{1, 1}, {3, 3}, {10, 4}}, {5, 6, 7, 8, 900, 901, 902, 903});
    const std::vector<std::pair<unsigned, unsigned>> codes = {
        {1, 0}, {3, 4}, {3, 5}, {3, 6}, {10, 0x380}, {10, 0x381}, {10, 0x382}, {10, 0x383}};
    for (const auto& c : codes)
        bits.Put(c.first, c.second);
    const std::vector<uint8_t>& data = bits.Bytes();
    CTrnBitReader reader(data.data(), (unsigned)data.size());
    CTrnHuffman code;
    ASSERT_TRUE(code.Read(&reader));
    for (unsigned expected : {5, 6, 7, 8, 900, 901, 902, 903})
        EXPECT_EQ(code.Decode(&reader), expected);
}

// Descriptions that are no code are refused before anything is built from them.
TEST(TrnHuffman, InvalidDescriptionsAreRefused) {
    struct Case {
        const char* what;
        unsigned countBits;
        std::vector<std::pair<unsigned, unsigned>> counts;
        std::vector<unsigned> symbols;
    };
    // The symbols repeat only after 1024, so the first 257 are distinct and their case can fail
    // only on its lengths.
    std::vector<unsigned> many(1025);
    for (unsigned i = 0; i < many.size(); ++i)
        many[i] = i % 1024;
    // Lengths ask for too many codes when the sum of count / 2^length exceeds 1: it is 3/2 in the
    // first case, 257/256 in the second and 1/2 + 3/4 in the third. The width must hold the
    // largest count, hence 9 bits for 257 and 11 for 1025.
    const Case cases[] = {
        {"three codes of one bit", 2, {{1, 3}}, {1, 2, 3}},
        {"257 codes of eight bits", 9, {{8, 257}}, std::vector<unsigned>(many.begin(), many.begin() + 257)},
        {"a full code and one more", 2, {{1, 1}, {2, 3}}, {1, 2, 3, 4}},
        {"counts of 32 bits", 32, {{1, 1}}, {1}},
        {"1025 symbols", 11, {{18, 1025}}, many},
        {"a symbol twice", 2, {{2, 2}}, {5, 5}},
    };
    for (const Case& c : cases) {
        Bits bits;
        PutDescription(&bits, c.countBits, c.counts, c.symbols);
        // Leaves bits behind the description, so that a refusal does not come from data that stops
        // right after it.
        bits.Put(32, 0);
        const std::vector<uint8_t>& data = bits.Bytes();
        CTrnBitReader reader(data.data(), (unsigned)data.size());
        CTrnHuffman code;
        EXPECT_FALSE(code.Read(&reader)) << c.what;
    }
    CTrnBitReader empty(nullptr, 0);
    CTrnHuffman code;
    EXPECT_FALSE(code.Read(&empty));
}

// A chunk code over the symbols 512 (code 0) and second (code 1), with a DC
// and escapes of 16 bits from -32768; ac(block, i) gives each block's AC
// symbols, an escaped value v as ESCAPED + v + 32768.
const unsigned ESCAPED = 1u << 20;

// ac must return 512, second or an escaped value, since whatever is neither 512 nor escaped is
// written as the code of second. Symbol 512 stands for the coefficient 0 and 513 for 1. Escaped
// values need second = 1023, the symbol after which 16 raw bits follow.
template <class FAc>
std::vector<uint8_t> ChunkCode(unsigned second, FAc ac, const std::vector<int>& dcs) {
    Bits bits;
    bits.Put(16, 0x8000);  // DC base -32768
    bits.Put(4, 15);
    bits.Put(16, 0x8000);  // escape base -32768
    bits.Put(4, 15);
    bits.Align();
    PutDescription(&bits, 2, {{1, 2}}, {512, second});
    // 64 blocks of 4 x 4 heights cover the chunk, eight to a row, each with one DC and 15 ACs.
    for (unsigned block = 0; block < 64; ++block) {
        // Stored as the distance from the base: a DC of -1000 is written as 31768.
        bits.Put(16, (unsigned)(dcs[block] + 32768));
        for (unsigned i = 0; i < 15; ++i) {
            const unsigned value = ac(block, i);
            // ESCAPED lies above the 10-bit symbols, so this comparison separates the two kinds,
            // and the subtraction leaves 0 for -32768 and 65535 for 32767.
            if (value >= ESCAPED) {
                bits.Put(1, 1);
                bits.Put(16, value - ESCAPED);
            } else {
                bits.Put(1, value == 512 ? 0 : 1);
            }
        }
    }
    return bits.Bytes();
}

// The cursor must end exactly at the end of the code, so bytes left unread fail here as well. The
// output is raw bytes, four to a height.
std::vector<float> DecodeOne(const std::vector<uint8_t>& code) {
    TArray<uint8_t> out;
    const uint8_t* cursor = code.data();
    EXPECT_TRUE(TrnDecodeHeights(32, 32, &cursor, code.data() + code.size(), &out));
    EXPECT_EQ(cursor, code.data() + code.size());
    std::vector<float> heights(out.Count() / 4);
    memcpy(heights.data(), out.Ptr(), out.Count());
    return heights;
}

// Height at (x, y) of a decoded chunk.
float At(const std::vector<float>& heights, unsigned x, unsigned y) {
    return heights[y * 32 + x];
}

TEST(TrnHeightCode, BlocksOfKnownCoefficients) {
    std::vector<int> dcs(64);
    for (unsigned i = 0; i < 64; ++i)
        dcs[i] = (int)i * 37 - 1000;
    // Block 1: c[1] = 1; block 2: c[4] = 1; every other AC is 0.
    const auto ac = [](unsigned block, unsigned i) { return block == 1 && i == 0 ? 513u : block == 2 && i == 3 ? 513u : 512u; };
    const std::vector<float> heights = DecodeOne(ChunkCode(513, ac, dcs));
    ASSERT_EQ(heights.size(), 1024u);
    // Block 11, for example, covers columns 12..15 and rows 4..7 at 11 * 37 - 1000 = -593.
    for (unsigned block = 3; block < 64; ++block) {  // flat at the DC value
        for (unsigned r = 0; r < 4; ++r)
            for (unsigned k = 0; k < 4; ++k)
                EXPECT_EQ(At(heights, block % 8 * 4 + k, block / 8 * 4 + r), (float)dcs[block]);
    }
    // A coefficient of 1 lowers the first two positions by 1 and raises the last two. c[1] does so
    // across the columns, c[4] down the rows.
    const float steps[4] = {-1, -1, 1, 1};
    for (unsigned r = 0; r < 4; ++r) {
        for (unsigned k = 0; k < 4; ++k) {
            EXPECT_EQ(At(heights, 4 + k, r), (float)dcs[1] + steps[k]) << r << k;
            EXPECT_EQ(At(heights, 8 + k, r), (float)dcs[2] + steps[r]) << r << k;
        }
    }
}

TEST(TrnHeightCode, EscapesReachEverySixteenBitValue) {
    const std::vector<int> dcs(64, 0);
    const int values[2] = {-32768, 32767};
    const auto ac = [&](unsigned block, unsigned i) {
        return block < 2 && i == 0 ? (unsigned)(ESCAPED + values[block] + 32768) : 512u;
    };
    const std::vector<float> heights = DecodeOne(ChunkCode(1023, ac, dcs));
    for (unsigned block = 0; block < 2; ++block) {
        // For -32768 the left half becomes +32768, which a signed 16-bit integer cannot hold but a
        // float holds exactly.
        for (unsigned k = 0; k < 4; ++k)
            EXPECT_EQ(At(heights, block * 4 + k, 0), (float)(k < 2 ? -values[block] : values[block]));
    }
}

TEST(TrnHeightCode, RunningOutOfBitsFails) {
    const std::vector<int> dcs(64, 5);
    const std::vector<uint8_t> code = ChunkCode(513, [](unsigned, unsigned) { return 512u; }, dcs);
    // Every shorter prefix, the empty one included, must leave out empty, even if whole blocks
    // were decoded before the data ended.
    for (size_t bytes = 0; bytes < code.size(); ++bytes) {
        TArray<uint8_t> out;
        const uint8_t* cursor = code.data();
        EXPECT_FALSE(TrnDecodeHeights(32, 32, &cursor, code.data() + bytes, &out)) << bytes;
        EXPECT_EQ(out.Count(), 0u);
    }
}

// The generator's own encoder against our decoder, over its random heights:
// what it says its code gives back, and on the code's lattice the heights
// themselves.
TEST(TrnHeightCode, RoundTripsOfGeneratedHeights) {
    for (const trntest::Variant& v : trntest::VARIANTS) {
        const trntest::Generated& g = trntest::Generate(v.name);
        ASSERT_FALSE(g.strip.empty()) << v.name;
        // The height section begins after magic, version, tag 0, 9 bytes and tag 1.
        const uint8_t* cursor = g.strip.data() + 19;
        TArray<uint8_t> out;
        ASSERT_TRUE(TrnDecodeHeights(g.dimsX, g.dimsY, &cursor, g.strip.data() + g.strip.size(), &out)) << v.name;
        EXPECT_EQ(*cursor, 2) << v.name;  // the texture grid's tag follows
        ASSERT_EQ(out.Count(), g.dimsX * g.dimsY * 4);
        const float* decoded = (const float*)out.Ptr();
        unsigned mismatches = 0;
        for (unsigned y = 0; y < g.dimsY; ++y) {
            for (unsigned x = 0; x < g.dimsX; ++x) {
                // The decoder writes chunk after chunk, the generator row by row over the whole
                // map. On a map 64 wide, (40, 33) lies in chunk 1 * 2 + 1 = 3, at index 3072 + 32
                // + 8 = 3112.
                const unsigned chunk = (y / 32) * (g.dimsX / 32) + x / 32;
                const float value = decoded[chunk * 1024 + (y % 32) * 32 + x % 32];
                mismatches += value != g.decoded[y * g.dimsX + x];
                if (!strcmp(v.name, "lattice") || !strcmp(v.name, "flat"))
                    mismatches += value != g.heights[y * g.dimsX + x];
            }
        }
        EXPECT_EQ(mismatches, 0u) << v.name;
    }
}

}  // namespace
