/*
 * Checks the in-place mirroring of image levels: the table of flip routines, single routines on
 * hand-built texels and blocks, then whole level chains. Most tests fill a buffer, flip it through
 * ImgFlip or a routine from ImgFlipFindNode, and compare it with a mirror worked out separately.
 * Because the flip overwrites its input, the expected result must be taken before the call.
 * Compressed levels are compared as decoded texels where the flip is exact, and as encoded bytes
 * where it has to compress again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgflip.h"
#include "engine/gr/img/tests/imgtest_levels.h"

namespace {

using imgtest::CImage;

// Mirror flags, 0 or 1: h reverses the texels of a row, v reverses the order of the rows. MODES
// leaves out {0, 0}, for which the registry test expects no routine.
struct Mode {
    unsigned h, v;
};
const Mode MODES[] = {{1, 0}, {0, 1}, {1, 1}};

// ARGB texels of a level mirrored as the flip should.
std::vector<uint32_t> Mirror(const std::vector<uint32_t>& texels, Coord2u dims, Mode mode) {
    // Expects texels packed without padding, dims.x * dims.y of them. In a level 3 wide, h sends x
    // = 0 to 2 and leaves x = 1 in place.
    std::vector<uint32_t> out(texels.size());
    for (unsigned y = 0; y < dims.y; ++y) {
        for (unsigned x = 0; x < dims.x; ++x) {
            const unsigned tx = mode.h ? dims.x - 1 - x : x, ty = mode.v ? dims.y - 1 - y : y;
            out[(size_t)ty * dims.x + tx] = texels[(size_t)y * dims.x + x];
        }
    }
    return out;
}

// Copies the bytes instead of casting the pointer, so p needs no alignment. The values expected
// below assume a little-endian host.
uint32_t Word(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

TEST(ImgFlip, Registry) {
    // Eight kinds, 0 to 3 for blocks and 8 to 32 for plain texels, times three modes make 24
    // routines. A new kind or mode changes this count.
    EXPECT_EQ(ImgFlipRegistry().Count(), 24u);
    for (unsigned kind : {0u, 1u, 2u, 3u, 8u, 16u, 24u, 32u}) {
        for (Mode mode : MODES)
            EXPECT_NE(ImgFlipFindNode(kind, mode.h, mode.v), nullptr) << kind;
        EXPECT_EQ(ImgFlipFindNode(kind, 0, 0), nullptr);
    }
    EXPECT_EQ(ImgFlipFindNode(4, 1, 0), nullptr);
    // The key hash, by hand: (h + v) ^ (k << 2) ^ high bit of k from 8.
    const unsigned key[3] = {24, 1, 1};
    // For kind 24 with both flags: h + v = 2, 24 << 2 = 96, and 4 for the high bit, giving 102.
    EXPECT_EQ(ImgFlipHash(key), (2u ^ 96u ^ 4u));
}

// With both flags, texel i of the nine ends at 8 - i. An odd height has a middle row with no
// partner to trade with, yet it must still be reversed, and texel 4 stays in the centre.
TEST(ImgFlip, ThreeByThreeBothWays) {
    uint32_t texels[9];
    for (unsigned i = 0; i < 9; ++i)
        texels[i] = 0xFF000000 | i;
    void* levels[] = {texels};
    ImgFlip(levels, GR_FORMAT_ARGB8888, 3, 3, 1, 1, 1);
    // Texel (0, 1) ends at (2, 1): the middle row is reversed too.
    EXPECT_EQ(texels[1 * 3 + 2], 0xFF000000u | 3);
    EXPECT_EQ(texels[0], 0xFF000000u | 8);
    EXPECT_EQ(texels[4], 0xFF000000u | 4);
}

TEST(ImgFlip, PlainRoutinesKeepBytesBeyondTheRow) {
    // Rows of 3 RGB 888 texels (9 bytes) in a pitch of 12.
    for (Mode mode : MODES) {
        // Each byte holds its own offset, so a byte found after the flip tells where it came from.
        uint8_t bits[4 * 12];
        for (unsigned i = 0; i < sizeof(bits); ++i)
            bits[i] = (uint8_t)i;
        // Calls the routine directly because ImgFlip takes no pitch, and the padding needs one
        // wider than the row.
        ImgFlipFindNode(24, mode.h, mode.v)->Flip(bits, {3, 4}, 12);
        for (unsigned y = 0; y < 4; ++y) {
            for (unsigned i = 9; i < 12; ++i)
                EXPECT_EQ(bits[y * 12 + i], y * 12 + i);
            for (unsigned x = 0; x < 3; ++x) {
                const unsigned sx = mode.h ? 2 - x : x, sy = mode.v ? 3 - y : y;
                // Follows the middle byte of a texel. With both flags, texel (0, 0) comes from (2,
                // 3), so byte 1 must hold 3 * 12 + 3 * 2 + 1 = 43.
                EXPECT_EQ(bits[y * 12 + 3 * x + 1], sy * 12 + 3 * sx + 1);
            }
        }
    }
}

// Two ways to ask for nothing: a level with neither flag set, then both flags with a level count
// of 0.
TEST(ImgFlip, NothingToDo) {
    uint32_t texels[4] = {1, 2, 3, 4};
    void* levels[] = {texels};
    ImgFlip(levels, GR_FORMAT_ARGB8888, 2, 2, 1, 0, 0);
    ImgFlip(levels, GR_FORMAT_ARGB8888, 2, 2, 0, 1, 1);
    EXPECT_EQ(texels[0], 1u);
    EXPECT_EQ(texels[3], 4u);
}

TEST(ImgFlip, Dxt1HorizontalKnownAnswer) {
    // Four bytes of colour endpoints, then one index byte per texel row, 2 bits per texel with the
    // leftmost lowest. 0xE4 reads 0, 1, 2, 3 from the left; mirrored it is 3, 2, 1, 0, or 0x1B.
    // The endpoints must not move.
    uint8_t block[8] = {0x34, 0x12, 0x78, 0x56, 0xE4, 0xE4, 0x00, 0x1B};
    void* levels[] = {block};
    ImgFlip(levels, GR_FORMAT_DXT1, 4, 4, 1, 1, 0);
    EXPECT_EQ(Word(block), 0x56781234u);
    EXPECT_EQ(block[4], 0x1B);
    EXPECT_EQ(block[5], 0x1B);
    EXPECT_EQ(block[6], 0x00);
    EXPECT_EQ(block[7], 0xE4);
}

TEST(ImgFlip, Dxt1TwelveByTwelveVertical) {
    uint8_t blocks[9][8];
    for (unsigned b = 0; b < 9; ++b) {
        // The colour bytes carry the block's number, and b changes only the lowest index byte, so
        // both halves show which block arrived.
        memset(blocks[b], (int)b, 4);
        const uint32_t indices = 0x03020100u + b;
        memcpy(blocks[b] + 4, &indices, 4);
    }
    void* levels[] = {blocks};
    ImgFlip(levels, GR_FORMAT_DXT1, 12, 12, 1, 0, 1);
    for (unsigned b = 0; b < 9; ++b) {
        // Block rows 0 and 2 trade places and row 1 stays: block 1 receives block 7. Inside each
        // block the four index bytes, one per texel row, reverse too, which is the byte swap:
        // 0x03020107 becomes 0x07010203.
        const unsigned source = (2 - b / 3) * 3 + b % 3;
        EXPECT_EQ(blocks[b][0], source) << b;
        EXPECT_EQ(Word(blocks[b] + 4), __builtin_bswap32(0x03020100u + source)) << b;
    }
}

TEST(ImgFlip, Dxt5TwoByTwoInsideItsBlock) {
    // Texel t has alpha code t & 7 and colour index t & 3.
    uint64_t codes = 0;
    uint32_t indices = 0;
    for (unsigned t = 0; t < 16; ++t) {
        codes |= (uint64_t)(t & 7) << (3 * t);
        indices |= (t & 3) << (2 * t);
    }
    uint8_t block[16];
    // DXT5 alpha half: two endpoint bytes, then sixteen 3-bit codes from bit 16 up.
    const uint64_t alpha = 0xC8 | 0x64 << 8 | codes << 16;
    memcpy(block, &alpha, 8);
    memcpy(block + 8, "\x11\x22\x33\x44", 4);
    memcpy(block + 12, &indices, 4);
    void* levels[] = {block};
    ImgFlip(levels, GR_FORMAT_DXT5, 2, 2, 1, 1, 0);

    uint64_t after;
    memcpy(&after, block, 8);
    EXPECT_EQ(after & 0xFFFF, 0x64C8u);
    EXPECT_EQ(Word(block + 8), 0x44332211u);
    const uint32_t afterIndices = Word(block + 12);
    for (unsigned t = 0; t < 16; ++t) {
        const unsigned x = t % 4, y = t / 4;
        // Only the 2 x 2 texels of the image trade places: texel 0 takes from 1 and texel 5 from
        // 4. The other texels of the block, such as 2 and 8, keep their codes.
        const unsigned source = x < 2 && y < 2 ? y * 4 + (1 - x) : t;
        EXPECT_EQ((after >> (16 + 3 * t)) & 7, source & 7) << t;
        EXPECT_EQ((afterIndices >> (2 * t)) & 3, source & 3) << t;
    }
}

TEST(ImgFlip, Dxt3FourByTwoInsideItsBlock) {
    // A 16 x 8 DXT3 image: level 2 is 4 x 2 and stays inside its block.
    CImage image(GR_FORMAT_DXT3, {16, 8});
    std::mt19937 random(7);
    image.Randomise(&random);
    const std::vector<uint8_t> before = image.Level(2);
    ImgFlip(image.Bits(), GR_FORMAT_DXT3, 16, 8, image.Levels(), 0, 1);
    const std::vector<uint8_t> after = image.Level(2);
    uint64_t a0, a1;
    memcpy(&a0, before.data(), 8);
    memcpy(&a1, after.data(), 8);
    // Rows 0 and 1 trade alphas and indices; rows 2 and 3 stay.
    EXPECT_EQ(a1 & 0xFFFF, a0 >> 16 & 0xFFFF);
    // DXT3 stores 4 alpha bits per texel, so each 16-bit group is one row of four.
    EXPECT_EQ(a1 >> 16 & 0xFFFF, a0 & 0xFFFF);
    EXPECT_EQ(a1 >> 32, a0 >> 32);
    EXPECT_EQ(after[12], before[13]);
    EXPECT_EQ(after[13], before[12]);
    EXPECT_EQ(after[14], before[14]);
    EXPECT_EQ(0, memcmp(after.data() + 8, before.data() + 8, 4));
}

TEST(ImgFlip, WholeBlockShuffleMatchesTexelMoves) {
    std::mt19937 random(3);
    for (unsigned kind = 0; kind < 4; ++kind) {
        for (Mode mode : MODES) {
            for (unsigned i = 0; i < 20; ++i) {
                uint8_t fast[16], slow[16];
                imgtest::FillRandom(fast, sizeof(fast), &random);
                memcpy(slow, fast, sizeof(fast));
                // The shuffle of a full block must agree with the region routine given the full 4
                // x 4. All 16 bytes are compared, so for a kind with shorter blocks the bytes
                // after the block must agree as well.
                ImgFlipBlock(fast, kind, mode.h, mode.v);
                ImgFlipBlockRegion(slow, kind, {4, 4}, mode.h, mode.v);
                EXPECT_EQ(0, memcmp(fast, slow, sizeof(fast))) << kind;
            }
        }
    }
}

// Every format and mode over a square chain, whose levels are all mirrored
// exactly (whole blocks, then inside one block): the texels of each level
// are those of the original, mirrored.
TEST(ImgFlip, EveryFormatMatchesMirroredTexels) {
    std::mt19937 random(11);
    for (unsigned f = 0; f < GR_FORMATS; ++f) {
        const EGrFormat format = (EGrFormat)f;
        const bool compressed = ImgFmtClassify(format) & IMG_FMT_COMPRESSED;
        // Used only for plain formats; compressed ones are compared by their decoded texels and
        // leave the loop body before this matters.
        const unsigned bytes = ImgFmtGetBitCount(format) / 8;
        for (Mode mode : MODES) {
            CImage image(format, {16, 16});
            image.Randomise(&random);
            std::vector<std::vector<uint8_t>> before;
            for (unsigned n = 0; n < image.Levels(); ++n)
                before.push_back(image.Level(n));
            ImgFlip(image.Bits(), format, 16, 16, image.Levels(), mode.h, mode.v);
            for (unsigned n = 0; n < image.Levels(); ++n) {
                const Coord2u dims = image.Dims(n);
                if (compressed) {
                    const std::vector<uint32_t> expected =
                        Mirror(imgtest::DecodeLevel(format, before[n].data(), dims), dims, mode);
                    EXPECT_EQ(image.Decode(n), expected) << ImgFmtGetName(format) << " level " << n;
                    continue;
                }
                // Texels are moved whole, whatever they mean.
                const std::vector<uint8_t> after = image.Level(n);
                for (unsigned y = 0; y < dims.y; ++y) {
                    for (unsigned x = 0; x < dims.x; ++x) {
                        const unsigned sx = mode.h ? dims.x - 1 - x : x, sy = mode.v ? dims.y - 1 - y : y;
                        ASSERT_EQ(0, memcmp(&after[((size_t)y * dims.x + x) * bytes],
                                            &before[n][((size_t)sy * dims.x + sx) * bytes], bytes))
                            << ImgFmtGetName(format) << " level " << n;
                    }
                }
            }
        }
    }
}

TEST(ImgFlip, NarrowBlockLevelsFlipVertically) {
    // 8 x 32 DXT1: the 2 x 8 and 1 x 4 levels are whole block rows tall.
    std::mt19937 random(5);
    CImage image(GR_FORMAT_DXT1, {8, 32});
    image.Randomise(&random);
    std::vector<std::vector<uint32_t>> expected;
    // Decoded ahead of the flip, which overwrites the levels.
    for (unsigned n = 0; n < image.Levels(); ++n)
        expected.push_back(Mirror(image.Decode(n), image.Dims(n), {0, 1}));
    ImgFlip(image.Bits(), GR_FORMAT_DXT1, 8, 32, image.Levels(), 0, 1);
    for (unsigned n = 0; n < image.Levels(); ++n)
        EXPECT_EQ(image.Decode(n), expected[n]) << n;
}

TEST(ImgFlip, OddLevelsGoThroughArgb) {
    // 32 x 8 DXT5 flipped vertically: 32 x 8 and 16 x 4 directly, the rest
    // decoded, mirrored and encoded again.
    std::mt19937 random(9);
    CImage image(GR_FORMAT_DXT5, {32, 8});
    CImage expected(GR_FORMAT_DXT5, {32, 8});
    image.Randomise(&random);
    std::vector<std::vector<uint32_t>> mirrored;
    for (unsigned n = 0; n < image.Levels(); ++n) {
        mirrored.push_back(Mirror(image.Decode(n), image.Dims(n), {0, 1}));
        const void* source = mirrored.back().data();
        // Encodes one mirrored level at a time, passing the address of its entry as a table of one
        // level.
        ImgBltLevels(&expected.Bits()[n], nullptr, GR_FORMAT_DXT5, nullptr, &source, nullptr, GR_FORMAT_ARGB8888,
                     nullptr, image.Dims(n), 1, 0, nullptr);
    }
    ImgFlip(image.Bits(), GR_FORMAT_DXT5, 32, 8, image.Levels(), 0, 1);
    ASSERT_EQ(image.Levels(), 6u);
    for (unsigned n = 0; n < 2; ++n)
        EXPECT_EQ(image.Decode(n), mirrored[n]) << n;
    // Encoding loses detail, so these levels are compared by bytes with the same mirror and encode
    // steps, not with the mirrored texels. That includes 4 x 1 and smaller, though they lie inside
    // one block.
    for (unsigned n = 2; n < image.Levels(); ++n)
        EXPECT_EQ(image.Level(n), expected.Level(n)) << n;
}

TEST(ImgFlip, DxtnIsMirroredAsDxt5) {
    EXPECT_EQ(ImgFlipGetKind(GR_FORMAT_DXTN), ImgFlipGetKind(GR_FORMAT_DXT5));
    EXPECT_EQ(ImgFlipGetKind(GR_FORMAT_RGB888), 24u);
}

TEST(ImgFlipDeath, BlockRoutinesNeedWholeBlocks) {
    uint8_t blocks[4 * 8] = {};
    // The routine must end the process with code 1 and name the failed condition: a width of 6
    // leaves 2 texels over a block of 4. The second call is refused for a height of 0.
    EXPECT_EXIT(ImgFlipFindNode(IMG_FLIP_KIND_DXT1, 1, 0)->Flip(blocks, {6, 8}, 16), testing::ExitedWithCode(1),
                "dims.x % DXT_BLOCK_CX");
    EXPECT_EXIT(ImgFlipBlockRegion(blocks, IMG_FLIP_KIND_DXT1, {2, 0}, 1, 1), testing::ExitedWithCode(1),
                "dims.y");
}

}  // namespace
