/*
 * Encodes images to ATEX and ATTX files, loads them back and compares blocks, and also feeds the
 * identifier, loader and decoder files built by hand, cut short or altered. A file here is a
 * 12-byte header followed by levels, each starting with a size word that counts its own 8-byte
 * prefix and then a flags word, so offsets 12, 16 and 20 are level 0's size, flags and first
 * payload word. Save goes from image to bytes; Load identifies first and then loads with the
 * format, size and level count it was told, the order the loader relies on. Random data comes from
 * fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/gr/img/imgatex.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/gr/img/tests/imgtest_levels.h"

namespace {

using imgtest::CImage;
using Bytes = std::vector<uint8_t>;

const EGrFormat ATEX_FORMATS[] = {GR_FORMAT_DXT1, GR_FORMAT_DXT2, GR_FORMAT_DXT3, GR_FORMAT_DXT4,
                                  GR_FORMAT_DXT5, GR_FORMAT_DXTA, GR_FORMAT_DXTL, GR_FORMAT_DXTN};

// Bytes in one 4 x 4 block. The 16-byte formats hold 8 bytes of alpha followed by 8 of colour,
// which is why PutStageBlock writes colour at offset 8 for them.
unsigned BlockBytes(EGrFormat format) { return format == GR_FORMAT_DXT1 || format == GR_FORMAT_DXTA ? 8 : 16; }

// Reads a little-endian word at any alignment. The top byte is cast before its shift because a
// value of 128 or more would otherwise be shifted into the sign bit of an int.
uint32_t Word(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
void PutWord(Bytes* out, uint32_t v) {
    for (unsigned i = 0; i < 4; ++i)
        out->push_back((uint8_t)(v >> (8 * i)));
}
// Overwrites four bytes in place, where the other overload appends. It copies the host's byte
// order, which matches Word and the appending form because Windows runs little-endian.
void PutWord(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }

// Builds the 12 bytes before the first level: magic, format code, then width and height as 16-bit
// little-endian numbers. 65535 is therefore the largest size it can express; higher bits are
// dropped.
Bytes Header(const char magic[4], const char format[4], unsigned width, unsigned height) {
    Bytes out(12);
    memcpy(&out[0], magic, 4);
    memcpy(&out[4], format, 4);
    out[8] = (uint8_t)width;
    out[9] = (uint8_t)(width >> 8);
    out[10] = (uint8_t)height;
    out[11] = (uint8_t)(height >> 8);
    return out;
}

// Returns a copy, so the bytes outlive the encoder's buffer. The success check is not fatal: after
// a failed encode the test goes on with whatever the buffer holds.
Bytes Save(const CImage& image, EGrFormat format, Coord2u dims, unsigned levels, const char magic[4] = "ATEX") {
    CImgFileData data;
    EXPECT_TRUE(ImgAtexEncode(image.Bits(), format, dims, levels, magic, &data));
    return Bytes(data.Ptr(), data.Ptr() + data.Count());
}

// Identifies and loads into a fresh image of the whole chain; false when the
// data is refused at either step or too large for a test.
bool Load(const uint8_t* data, size_t bytes, std::unique_ptr<CImage>* out, EGrFormat* format = nullptr) {
    EGrFormat fileFormat;
    Coord2u dims;
    unsigned levels;
    if (!ImgAtexIdentify(data, (unsigned)bytes, &fileFormat, &dims, &levels))
        return false;
    EXPECT_GE(levels, 1u);
    // More levels than the full chain would index past the level pointers of the image allocated
    // below.
    EXPECT_LE(levels, ImgCalcLevelCount(dims));
    // Altered headers can claim huge sizes, so the image is allocated only up to 4194304 pixels,
    // for example 2048 x 2048. A refusal here looks to the caller like unrecognised data, and
    // format is left unset.
    if (!ImgMemCheckSize(fileFormat, dims, 0, false) || (uint64_t)dims.x * dims.y > (1u << 22))
        return false;
    out->reset(new CImage(fileFormat, dims));
    if (format)
        *format = fileFormat;
    return ImgAtexLoad(data, (unsigned)bytes, fileFormat, dims, levels, (*out)->Bits(), nullptr);
}

bool Load(const Bytes& file, std::unique_ptr<CImage>* out) { return Load(file.data(), file.size(), out); }

// Blocks a stage replaces, in the form the loader writes them back.
void PutStageBlock(uint8_t* block, EGrFormat format, unsigned which) {
    // Kind 0 is transparent, kind 1 has uniform non-zero alpha and kind 2 is solid white. A kind
    // the format has no form for leaves the block as it was: kind 1 for DXT1, kind 2 for DXTA. In
    // formats with separate alpha, each kind touches its own half and keeps the other.
    const unsigned colorOffset = format == GR_FORMAT_DXT1 ? 0 : 8;
    const bool hasColor = format != GR_FORMAT_DXTA;
    if (format != GR_FORMAT_DXT1 && which < 2) {
        // Uniform alpha: 0, or 9 (explicit) / 0x90 (interpolated).
        const bool explicitAlpha = format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT3;
        const unsigned a = which ? (explicitAlpha ? 9 : 0x90) : 0;
        // Explicit alpha repeats a 4-bit value for 16 pixels, so 9 gives 0x99999999 twice.
        // Interpolated alpha stores two equal endpoints and zero indices, so 0x90 gives 0x00009090
        // and then 0.
        PutWord(block, explicitAlpha ? a * 0x11111111u : (a | a << 8));
        PutWord(block + 4, explicitAlpha ? a * 0x11111111u : 0);
    }
    if (format == GR_FORMAT_DXT1 && which == 0) {
        // The first endpoint, 0xFFFE, is below the second, 0xFFFF, which selects DXT1's
        // three-colour mode. There index 3 means transparent, and the second word sets all 16
        // indices to 3.
        PutWord(block, 0xFFFFFFFE);
        PutWord(block + 4, 0xFFFFFFFF);
    } else if (hasColor && which == 2) {
        uint32_t solid[2];
        ImgDxtEncodeSolidColor(solid, 0xFFFFFFFF, format == GR_FORMAT_DXT1);
        PutWord(block + colorOffset, solid[0]);
        PutWord(block + colorOffset + 4, solid[1]);
    }
}

TEST(ImgAtex, RoundTripEveryFormat) {
    std::mt19937 random(1);
    for (EGrFormat format : ATEX_FORMATS) {
        CImage image(format, {32, 16});
        image.Randomise(&random);
        // A third of the blocks of each level are of the uniform kinds.
        for (unsigned n = 0; n < image.Levels(); ++n) {
            // Small levels still hold at least one whole block, so blocks are counted from the
            // level's byte size and not from its pixel dimensions.
            const unsigned bytes = BlockBytes(format), count = image.LevelBytes(n) / bytes;
            for (unsigned b = 0; b < count; ++b) {
                if (random() % 3 == 0)
                    PutStageBlock((uint8_t*)image.Bits()[n] + b * bytes, format, random() % 3);
            }
        }
        const Bytes file = Save(image, format, {32, 16}, image.Levels());
        std::unique_ptr<CImage> loaded;
        ASSERT_TRUE(Load(file, &loaded)) << ImgFmtGetName(format);
        for (unsigned n = 0; n < image.Levels(); ++n)
            EXPECT_EQ(loaded->Level(n), image.Level(n)) << ImgFmtGetName(format) << " level " << n;
        // The stages paid for themselves on level 0.
        EXPECT_NE(Word(&file[16]), 0u) << ImgFmtGetName(format);
        // Left raw, the level would take its 8-byte prefix plus all its blocks. Coming in below
        // that shows the saved blocks outweigh the codes that mark them.
        EXPECT_LT(Word(&file[12]), 8 + image.LevelBytes(0)) << ImgFmtGetName(format);
    }
}

// Sizes that round up to the next power of two end their chain in two 1 x 1
// levels: every level written is read back. Files that stop a level earlier
// (as readers once counted), with or without bytes after, stay readable.
TEST(ImgAtex, NonSquareChainsReadBackWhole) {
    std::mt19937 random(12);
    // For 12 x 4 the width shifts down as 12, 6, 3, 1, 0, and both 1 and 0 stand for a level one
    // pixel wide. The last shift to 0 is the extra level.
    for (Coord2u dims : {Coord2u(12, 4), Coord2u(6, 6), Coord2u(3, 1), Coord2u(24, 40)}) {
        SCOPED_TRACE(std::to_string(dims.x) + "x" + std::to_string(dims.y));
        CImage image(GR_FORMAT_DXT5, dims);
        ASSERT_EQ(image.Levels(), ImgCalcLevelCount(dims));
        image.Randomise(&random);
        const Bytes file = Save(image, GR_FORMAT_DXT5, dims, image.Levels());
        EGrFormat format;
        Coord2u size;
        unsigned levels;
        ASSERT_TRUE(ImgAtexIdentify(file.data(), (unsigned)file.size(), &format, &size, &levels));
        EXPECT_EQ(levels, image.Levels());
        std::unique_ptr<CImage> loaded;
        ASSERT_TRUE(Load(file, &loaded));
        for (unsigned n = 0; n < image.Levels(); ++n)
            EXPECT_EQ(loaded->Level(n), image.Level(n)) << "level " << n;

        // One level fewer, then some bytes that are no level.
        const Bytes shorter = Save(image, GR_FORMAT_DXT5, dims, image.Levels() - 1);
        ASSERT_TRUE(ImgAtexIdentify(shorter.data(), (unsigned)shorter.size(), &format, &size, &levels));
        EXPECT_EQ(levels, image.Levels() - 1);
        Bytes trailing = shorter;
        // A size of 3 cannot be a level, since a size includes the 8 bytes of the size and flags
        // words themselves.
        PutWord(&trailing, 3);
        PutWord(&trailing, 0);
        // Both sides shifted to 0 mark the extra 1 x 1 level. When that is the level left out, the
        // chain already counts as complete and the bytes after it are ignored; for any other
        // missing level they make the file invalid.
        const bool lastIsExtra = (dims.x >> (image.Levels() - 1)) == 0 && (dims.y >> (image.Levels() - 1)) == 0;
        EXPECT_EQ(ImgAtexIdentify(trailing.data(), (unsigned)trailing.size(), &format, &size, &levels), lastIsExtra);
        if (lastIsExtra) {
            EXPECT_EQ(levels, image.Levels() - 1);
        }
    }
}

TEST(ImgAtex, TransparentDxt1KnownBytes) {
    struct Case {
        unsigned size;
        // Codes are packed from the top bit down, each run length followed by one bit that tells
        // whether its blocks are replaced. 16 x 16 pixels are 16 blocks, one run; 24 x 24 are 36
        // blocks, two runs of 18, the longest run a code can hold.
        uint32_t stream;  // runs of 16 ("000001" "1"), or of 18 and 18 ("01" "1" "01" "1")
    } cases[] = {{16, 0x06000000}, {24, 0x6C000000}};
    for (const Case& c : cases) {
        CImage image(GR_FORMAT_DXT1, {c.size, c.size}, 1);
        for (unsigned b = 0; b < image.LevelBytes(0) / 8; ++b)
            PutStageBlock((uint8_t*)image.Bits()[0] + 8 * b, GR_FORMAT_DXT1, 0);
        Bytes expected = Header("ATEX", "DXT1", c.size, c.size);
        // 8 bytes of prefix and one code word: with every block replaced, no block data follows.
        PutWord(&expected, 12);
        PutWord(&expected, ATEX_LEVEL_TRANSPARENT);
        PutWord(&expected, c.stream);
        EXPECT_EQ(Save(image, GR_FORMAT_DXT1, {c.size, c.size}, 1), expected);
        std::unique_ptr<CImage> loaded;
        ASSERT_TRUE(Load(expected, &loaded));
        EXPECT_EQ(loaded->Level(0), image.Level(0));
    }
}

// Runs of 1, 2, 17 and 18 blocks: codes 1, 001111, 000000 and 01.
TEST(ImgAtex, RunLengthCodesBothWays) {
    const unsigned count = 38;
    CImage image(GR_FORMAT_DXT1, {4 * count, 4}, 1);
    uint8_t* blocks = (uint8_t*)image.Bits()[0];
    std::vector<unsigned> open;
    for (unsigned b = 0; b < count; ++b) {
        // Block 0 is transparent, 1 and 2 are not, 3 to 19 are, and 20 to 37 are not: runs of 1,
        // 2, 17 and 18, which add up to 38.
        const bool transparent = b == 0 || (b >= 3 && b < 20);
        if (transparent) {
            PutStageBlock(blocks + 8 * b, GR_FORMAT_DXT1, 0);
            continue;
        }
        // The first endpoint, 0xF000 + b, is above the second, 0x1234, so the block is in
        // four-colour mode and opaque. Its mixed indices keep it from being solid, so it has to be
        // stored, and adding b makes each one distinct so that a swap would show.
        PutWord(blocks + 8 * b, 0x1234F000 + b);
        PutWord(blocks + 8 * b + 4, 0x1B1B1B1B + b);
        open.push_back(b);
    }
    Bytes expected = Header("ATEX", "DXT1", 4 * count, 4);
    // 8 bytes of prefix, 4 of codes and 8 for each of the 20 stored blocks, 172 in all. Replaced
    // blocks take no room beyond their codes.
    PutWord(&expected, 12 + 8 * (unsigned)open.size());
    PutWord(&expected, ATEX_LEVEL_TRANSPARENT);
    // 1 1 | 001111 0 | 000000 1 | 01 0
    PutWord(&expected, 0xCF014000);
    for (unsigned b : open)
        PutWord(&expected, 0x1234F000 + b);
    for (unsigned b : open)
        PutWord(&expected, 0x1B1B1B1B + b);
    EXPECT_EQ(Save(image, GR_FORMAT_DXT1, {4 * count, 4}, 1), expected);
    std::unique_ptr<CImage> loaded;
    ASSERT_TRUE(Load(expected, &loaded));
    EXPECT_EQ(loaded->Level(0), image.Level(0));
}

TEST(ImgAtex, RawLayoutWhenNoStagePays) {
    // Two DXT5 blocks: alpha words first, then endpoints, then indices.
    const uint32_t words[2][4] = {{0x11111111, 0x12121212, 0x1313F313, 0x14141414},
                                  {0x21212121, 0x22222222, 0x2323F323, 0x24242424}};
    CImage image(GR_FORMAT_DXT5, {8, 4}, 1);
    memcpy(image.Bits()[0], words, sizeof(words));
    Bytes expected = Header("ATEX", "DXT5", 8, 4);
    PutWord(&expected, 8 + sizeof(words));
    PutWord(&expected, 0);
    // With flags 0 there is no code stream and the words follow directly. Both alpha words of a
    // block stay together, while endpoints and indices are each gathered across all blocks, so the
    // order is a0 a0 a1 a1 c0 c1 i0 i1.
    for (unsigned b = 0; b < 2; ++b) {
        PutWord(&expected, words[b][0]);
        PutWord(&expected, words[b][1]);
    }
    for (unsigned w = 2; w < 4; ++w)
        for (unsigned b = 0; b < 2; ++b)
            PutWord(&expected, words[b][w]);
    EXPECT_EQ(Save(image, GR_FORMAT_DXT5, {8, 4}, 1), expected);
}

TEST(ImgAtex, AlternatingAlphaNibblesStayRaw) {
    CImage image(GR_FORMAT_DXT3, {16, 4}, 1);
    std::mt19937 random(2);
    image.Randomise(&random);
    // The byte 0xF0 gives neighbouring pixels alpha 0 and 15. All bytes are equal but the nibbles
    // are not, so a test for uniform alpha that compared bytes would wrongly replace these blocks.
    for (unsigned b = 0; b < 4; ++b)
        memset((uint8_t*)image.Bits()[0] + 16 * b, 0xF0, 8);
    const Bytes file = Save(image, GR_FORMAT_DXT3, {16, 4}, 1);
    EXPECT_EQ(Word(&file[16]), 0u);
    EXPECT_EQ(file.size(), 12 + 8 + image.LevelBytes(0));
}

// The colour a solid DXT1 block of this colour shows.
uint32_t SolidShown(uint32_t color) {
    uint32_t block[2], pixels[16];
    ImgDxtEncodeSolidColor(block, 0xFF000000 | color, 1);
    ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
    return pixels[0] & 0xFFFFFF;
}

TEST(ImgAtex, SolidColourBecomesOneThatReproducesItself) {
    // Four DXT1 blocks showing one interpolated colour in every pixel, one
    // that a solid block cannot show exactly.
    CImage image(GR_FORMAT_DXT1, {16, 4}, 1);
    uint32_t shown = 0;
    // Each step of 0x0841 adds 1 to red, 2 to green and 1 to blue in 5-6-5 form, so the second
    // endpoint climbs from black through greys. The loop ends at the first usable colour, leaving
    // its blocks in the image. Zero can mean not found because every mix tried is two thirds
    // white.
    for (uint32_t c1 = 0; c1 < 0x10000 && !shown; c1 += 0x0841) {
        const uint32_t ends = 0xFFFF | c1 << 16;
        for (unsigned b = 0; b < 4; ++b) {
            PutWord((uint8_t*)image.Bits()[0] + 8 * b, ends);
            // Index 2 in every pixel. White is above every second endpoint tried, so the block is
            // in four-colour mode and shows two thirds white and one third of the other endpoint.
            PutWord((uint8_t*)image.Bits()[0] + 8 * b + 4, 0xAAAAAAAA);
        }
        const uint32_t color = image.Decode(0)[0] & 0xFFFFFF;
        if (SolidShown(color) != color)
            shown = color;
    }
    ASSERT_NE(shown, 0u);
    const Bytes file = Save(image, GR_FORMAT_DXT1, {16, 4}, 1);
    ASSERT_EQ(Word(&file[16]), ATEX_LEVEL_SOLID_COLOR);
    // The colour sits in the top 24 bits of the first payload word. It has to be one a solid block
    // shows exactly, so that saving the loaded image again does not drift further from the
    // original.
    const uint32_t x = Word(&file[20]) >> 8;
    EXPECT_EQ(SolidShown(x), x);
    std::unique_ptr<CImage> loaded;
    ASSERT_TRUE(Load(file, &loaded));
    for (uint32_t pixel : loaded->Decode(0))
        EXPECT_EQ(pixel, 0xFF000000 | x);
    for (unsigned shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR((int)(x >> shift & 0xFF), (int)(shown >> shift & 0xFF), 8);
}

// The block a border block mirrors, and the pixel a border pixel mirrors.
unsigned SourceIndex(unsigned i) { return (1u << (i & 31)) & TERRAIN_BORDERS ? i ^ 3 : i; }
// The same mirror in pixels, with c the place within a 128-pixel quarter: 0 takes 15, 7 takes 8,
// 120 takes 119 and 127 takes 112. Blocks cover 4 pixels, so this has to agree with SourceIndex.
unsigned SourcePixel(unsigned p) {
    const unsigned c = p % 128;
    return c < 8 ? p - c + 15 - c : c >= 120 ? p - c + 239 - c : p;
}

TEST(ImgAtex, TerrainBordersMirrorTheirNeighbours) {
    std::mt19937 random(8);
    for (EGrFormat format : {GR_FORMAT_DXT3, GR_FORMAT_DXT2}) {
        CImage image(format, {256, 256});
        image.Randomise(&random);
        const Bytes atex = Save(image, format, {256, 256}, image.Levels(), "ATEX");
        const Bytes attx = Save(image, format, {256, 256}, image.Levels(), "ATTX");
        // 960 of the 4096 blocks of level 0 are left out.
        EXPECT_EQ(atex.size() - attx.size(), 960u * 16);
        EXPECT_EQ(Word(&attx[16]), ATEX_LEVEL_TERRAIN_BORDERS);

        std::unique_ptr<CImage> plain, terrain;
        ASSERT_TRUE(Load(atex, &plain));
        ASSERT_TRUE(Load(attx, &terrain));
        for (unsigned n = 0; n < image.Levels(); ++n) {
            EXPECT_EQ(plain->Level(n), image.Level(n)) << n;
            // Borders are dropped from level 0 alone; smaller levels must come back byte for byte.
            if (n) {
                EXPECT_EQ(terrain->Level(n), image.Level(n)) << n;
            }
        }
        const uint8_t* original = (const uint8_t*)image.Bits()[0];
        const uint8_t* loaded = (const uint8_t*)terrain->Bits()[0];
        for (unsigned y = 0; y < 64; ++y) {
            for (unsigned x = 0; x < 64; ++x) {
                // Each axis is mirrored by itself, so a corner block takes its source from the
                // diagonal. Alpha and indices are reordered by the mirroring, so border blocks are
                // compared here by endpoints and below by decoded pixels.
                const unsigned sx = SourceIndex(x), sy = SourceIndex(y);
                if (sx == x && sy == y) {
                    ASSERT_EQ(0, memcmp(loaded + 16 * (64 * y + x), original + 16 * (64 * y + x), 16));
                    continue;
                }
                // Endpoints come along unchanged.
                ASSERT_EQ(Word(loaded + 16 * (64 * y + x) + 8), Word(original + 16 * (64 * sy + sx) + 8));
            }
        }
        // Pixels: each quarter's outer 8 pixels mirror the 8 inside them.
        const std::vector<uint32_t> pixels = terrain->Decode(0);
        for (unsigned y = 0; y < 256; ++y)
            for (unsigned x = 0; x < 256; ++x)
                ASSERT_EQ(pixels[256 * y + x], pixels[256 * SourcePixel(y) + SourcePixel(x)]) << x << "," << y;
    }
}

TEST(ImgAtex, Recognition) {
    CImage image(GR_FORMAT_DXT5, {8, 8});
    std::mt19937 random(3);
    image.Randomise(&random);
    const Bytes file = Save(image, GR_FORMAT_DXT5, {8, 8}, image.Levels());
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    ASSERT_TRUE(ImgAtexIdentify(file.data(), (unsigned)file.size(), &format, &dims, &levels));
    EXPECT_EQ(format, GR_FORMAT_DXT5);
    EXPECT_EQ(dims.x, 8u);
    EXPECT_EQ(levels, 4u);
    // Only the first level: still recognised, one level.
    const unsigned first = Word(&file[12]);
    ASSERT_TRUE(ImgAtexIdentify(file.data(), 12 + first, &format, &dims, &levels));
    EXPECT_EQ(levels, 1u);

    auto refused = [](Bytes data) {
        EGrFormat f;
        Coord2u d;
        unsigned l;
        return !ImgAtexIdentify(data.data(), (unsigned)data.size(), &f, &d, &l);
    };
    Bytes small = Header("ATEX", "DXT1", 4, 4);
    PutWord(&small, 9);
    PutWord(&small, 0);
    small.push_back(0);
    EXPECT_FALSE(refused(small));  // 21 bytes: a level of one payload byte
    // 19 bytes leave 7 after the header, one short of a level's size and flags words.
    small.resize(19);
    EXPECT_TRUE(refused(small));
    Bytes eight = Header("ATEX", "DXT1", 4, 4);
    // A size of 8 is a prefix with no payload, which is refused even though more bytes follow.
    PutWord(&eight, 8);
    PutWord(&eight, 0);
    PutWord(&eight, 0);
    EXPECT_TRUE(refused(eight));
    Bytes flags = file;
    // Replaces the whole flags word with a bit that is not among the known ones; unknown flags
    // refuse the file.
    PutWord(&flags[16], 32);
    EXPECT_TRUE(refused(flags));
    Bytes past = file;
    PutWord(&past[12], first + 1000);
    EXPECT_TRUE(refused(past));
    Bytes magic = file;
    magic[1] = 'X';
    EXPECT_TRUE(refused(magic));
    Bytes code = file;
    code[7] = '6';
    EXPECT_TRUE(refused(code));
    Bytes zero = file;
    zero[8] = zero[9] = 0;
    EXPECT_TRUE(refused(zero));
    // The last level cut short.
    Bytes tail = file;
    tail.resize(tail.size() - 3);
    EXPECT_TRUE(refused(tail));
    EXPECT_TRUE(refused(Bytes()));
}

TEST(ImgAtex, TruncatedLevelReadsAsZero) {
    CImage image(GR_FORMAT_DXT5, {8, 4}, 1);
    std::mt19937 random(6);
    image.Randomise(&random);
    Bytes file = Save(image, GR_FORMAT_DXT5, {8, 4}, 1);
    // Drop the last index word and a byte of the one before it.
    file.resize(file.size() - 5);
    // The size word must match the shortened file, or identification would refuse it before the
    // loader runs.
    PutWord(&file[12], (unsigned)file.size() - 12);
    std::unique_ptr<CImage> loaded;
    ASSERT_TRUE(Load(file, &loaded));
    Bytes expected = image.Level(0);
    // Bytes 12 to 15 and 28 to 31 are the index words of the two blocks. The one missing a single
    // byte reads as zero entirely, not as its three remaining bytes.
    memset(&expected[12], 0, 4);
    memset(&expected[28], 0, 4);
    EXPECT_EQ(loaded->Level(0), expected);
}

TEST(ImgAtex, LoaderRefusesWhatWasNotRecognised) {
    CImage image(GR_FORMAT_DXT1, {8, 8});
    std::mt19937 random(15);
    image.Randomise(&random);
    const Bytes file = Save(image, GR_FORMAT_DXT1, {8, 8}, 2);
    EXPECT_TRUE(ImgAtexLoad(file.data(), (unsigned)file.size(), GR_FORMAT_DXT1, {8, 8}, 2, image.Bits(), nullptr));
    // The file holds two levels, so asking for three fails. The calls below disagree with the
    // header on format and on size, and the last one ends inside level 0.
    EXPECT_FALSE(ImgAtexLoad(file.data(), (unsigned)file.size(), GR_FORMAT_DXT1, {8, 8}, 3, image.Bits(), nullptr));
    EXPECT_FALSE(ImgAtexLoad(file.data(), (unsigned)file.size(), GR_FORMAT_DXT5, {8, 8}, 1, image.Bits(), nullptr));
    EXPECT_FALSE(ImgAtexLoad(file.data(), (unsigned)file.size(), GR_FORMAT_DXT1, {16, 8}, 1, image.Bits(), nullptr));
    EXPECT_FALSE(ImgAtexLoad(file.data(), 30, GR_FORMAT_DXT1, {8, 8}, 1, image.Bits(), nullptr));
}

TEST(ImgAtex, EncoderRefusals) {
    CImage image(GR_FORMAT_ARGB8888, {4, 4});
    CImgFileData data;
    // A marker size: a refusal must leave the caller's buffer as it was.
    data.SetSize(3);
    EXPECT_FALSE(ImgAtexEncode(image.Bits(), GR_FORMAT_ARGB8888, {4, 4}, 1, "ATEX", &data));
    // 65536 does not fit the header's 16 bits. The refusal has to come before any block is read,
    // because this image holds far less than such a level.
    EXPECT_FALSE(ImgAtexEncode(image.Bits(), GR_FORMAT_DXT1, {65536, 4}, 1, "ATEX", &data));
    EXPECT_FALSE(ImgAtexEncode(image.Bits(), GR_FORMAT_DXT1, {4, 4}, 0, "ATEX", &data));
    EXPECT_EQ(data.Count(), 3u);
    // These read the ARGB image's memory as DXT1. That stays in bounds, as one block needs 8 bytes
    // and the image has 64.
    EXPECT_TRUE(ImgAtexSave(image.Bits(), nullptr, GR_FORMAT_DXT1, {4, 4}, 1, &data));
    EXPECT_EQ(0, memcmp(data.Ptr(), "ATEXDXT1", 8));
    EXPECT_TRUE(ImgAttxSave(image.Bits(), nullptr, GR_FORMAT_DXT1, {4, 4}, 1, &data));
    EXPECT_EQ(0, memcmp(data.Ptr(), "ATTXDXT1", 8));
}

TEST(ImgAtex, HugeHeadersAreRefused) {
    // A level far too short for the blocks its header claims.
    Bytes file = Header("ATEX", "DXT5", 65535, 65535);
    PutWord(&file, 12);
    PutWord(&file, 0);
    PutWord(&file, 0);
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    EXPECT_FALSE(ImgAtexIdentify(file.data(), (unsigned)file.size(), &format, &dims, &levels));
    CImgFileData out;
    ImgAtexJob* job = nullptr;
    EXPECT_EQ(ImgAtexDecode((unsigned)file.size(), file.data(), &out, &job), 0);
    EXPECT_EQ(job, nullptr);

    // Long enough to be a plausible stream, but too large an image.
    const unsigned blocks = 16384 * 16384, payload = (blocks + 47) / 48;
    file = Header("ATEX", "DXT1", 65535, 65535);
    PutWord(&file, 8 + payload);
    PutWord(&file, ATEX_LEVEL_TRANSPARENT);
    file.resize(file.size() + payload);
    ASSERT_TRUE(ImgAtexIdentify(file.data(), (unsigned)file.size(), &format, &dims, &levels));
    EXPECT_FALSE(ImgMemCheckSize(format, dims, 0, false));
    EXPECT_EQ(ImgAtexDecode((unsigned)file.size(), file.data(), &out, nullptr), 0);
    // One byte less is not.
    PutWord(&file[12], 8 + payload - 1);
    file.pop_back();
    EXPECT_FALSE(ImgAtexIdentify(file.data(), (unsigned)file.size(), &format, &dims, &levels));

    // 16384 x 16384 DXT1 fits the heap's limit, and so would its ARGB 8888
    // copy (1.4 GB), which a 32-bit process cannot hold: not decoded.
    const unsigned smaller = 4096 * 4096 / 48 + 1;
    file = Header("ATEX", "DXT1", 16384, 16384);
    PutWord(&file, 8 + smaller);
    PutWord(&file, ATEX_LEVEL_TRANSPARENT);
    file.resize(file.size() + smaller);
    ASSERT_TRUE(ImgAtexIdentify(file.data(), (unsigned)file.size(), &format, &dims, &levels));
    EXPECT_TRUE(ImgMemCheckSize(GR_FORMAT_ARGB8888, dims, 0, false));
    EXPECT_FALSE(ImgFileCheckSize(GR_FORMAT_ARGB8888, dims, false));
    EXPECT_EQ(ImgAtexDecode((unsigned)file.size(), file.data(), &out, &job), 0);
    EXPECT_EQ(job, nullptr);
}

// Mutated files: whatever is recognised loads without reading past the data.
TEST(ImgAtex, FuzzedFilesNeverReadPastTheirEnd) {
    std::mt19937 random(12345);
    std::vector<Bytes> seeds;
    for (EGrFormat format : {GR_FORMAT_DXT1, GR_FORMAT_DXT3, GR_FORMAT_DXT5, GR_FORMAT_DXTA}) {
        CImage image(format, {32, 16});
        image.Randomise(&random);
        for (unsigned n = 0; n < image.Levels(); ++n) {
            const unsigned bytes = BlockBytes(format), count = image.LevelBytes(n) / bytes;
            for (unsigned b = 0; b < count; ++b)
                if (random() % 2)
                    PutStageBlock((uint8_t*)image.Bits()[n] + b * bytes, format, random() % 3);
        }
        seeds.push_back(Save(image, format, {32, 16}, image.Levels()));
    }
    unsigned recognised = 0;
    for (unsigned i = 0; i < 3000; ++i) {
        Bytes file = seeds[random() % seeds.size()];
        switch (random() % 4) {
            // The new length may be anything from 0 to the full file, so empty and header-only
            // files occur too.
            case 0: file.resize(random() % (file.size() + 1)); break;
            case 1:
                // Small dims keep the test's images small.
                file[8] = (uint8_t)(random() % 80);
                file[10] = (uint8_t)(random() % 80);
                break;
            // Strikes level 0's size or flags word, the fields that decide how its payload is
            // read.
            case 2: file[12 + random() % 8] = (uint8_t)random(); break;
            default: break;
        }
        for (unsigned m = random() % 6; m && !file.empty(); --m)
            file[random() % file.size()] ^= (uint8_t)(1u << (random() % 8));
        // The buffer is exactly as long as the file, so that a read past the end hits the guard
        // and does not land unnoticed in spare memory. The empty file is tried as well, hence the
        // check before memcpy.
        imgtest::CGuarded guard(file.size());
        if (!file.empty())
            memcpy(guard.Ptr(), file.data(), file.size());
        const uint8_t* data = guard.Ptr();
        std::unique_ptr<CImage> image;
        recognised += Load(data, file.size(), &image);
        if (i % 50 == 0 && !file.empty()) {
            CImgFileData out;
            ImgAtexDecode((unsigned)file.size(), data, &out, nullptr);
        }
    }
    // Keeps the test meaningful: if nearly every mutation were refused, the loader would hardly
    // run.
    EXPECT_GT(recognised, 100u);
}

TEST(ImgAtex, DecodeCompletesTheChainStepByStep) {
    CImage image(GR_FORMAT_DXT5, {256, 256}, 1);
    std::mt19937 random(13);
    image.Randomise(&random);
    const Bytes file = Save(image, GR_FORMAT_DXT5, {256, 256}, 1);

    CImgFileData stepped;
    ImgAtexJob* job = nullptr;
    unsigned steps = 0;
    int result;
    // A result of 1 with a job still set means more work is left; the call that finishes returns 1
    // and clears the job. The same job pointer and output must be passed each time. steps counts
    // the calls that left work, so the finishing call is not in it.
    while ((result = ImgAtexDecode((unsigned)file.size(), file.data(), &stepped, &job)) == 1 && job)
        ++steps;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(job, nullptr);
    EXPECT_EQ(steps, 1u + 1 + 8 + 8);

    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    ASSERT_TRUE(ImgAtexIdentify(stepped.Ptr(), stepped.Count(), &format, &dims, &levels));
    EXPECT_EQ(levels, 9u);
    std::unique_ptr<CImage> loaded;
    ASSERT_TRUE(Load(stepped.Ptr(), stepped.Count(), &loaded));
    EXPECT_EQ(loaded->Level(0), image.Level(0));

    // All at once: the same file.
    CImgFileData whole;
    // Without a job pointer the decoder cannot pause, so one call does all the work, and the
    // output must not depend on how it was divided.
    EXPECT_EQ(ImgAtexDecode((unsigned)file.size(), file.data(), &whole, nullptr), 1);
    ASSERT_EQ(whole.Count(), stepped.Count());
    EXPECT_EQ(0, memcmp(whole.Ptr(), stepped.Ptr(), whole.Count()));
}

TEST(ImgAtex, DecodeGoesOnFromTheLastLevelGiven) {
    CImage image(GR_FORMAT_DXT1, {64, 64});
    std::mt19937 random(14);
    image.Randomise(&random);
    const Bytes file = Save(image, GR_FORMAT_DXT1, {64, 64}, 2);
    CImgFileData out;
    ASSERT_EQ(ImgAtexDecode((unsigned)file.size(), file.data(), &out, nullptr), 1);
    std::unique_ptr<CImage> loaded;
    ASSERT_TRUE(Load(out.Ptr(), out.Count(), &loaded));
    EXPECT_EQ(loaded->Levels(), 7u);
    EXPECT_EQ(loaded->Level(0), image.Level(0));
    // Level 1 is random and unrelated to level 0, so it would differ here if the decoder rebuilt
    // it rather than keeping the one in the file.
    EXPECT_EQ(loaded->Level(1), image.Level(1));
}

TEST(ImgAtexDeath, LoaderTakesNoPalette) {
    CImage image(GR_FORMAT_DXT1, {4, 4});
    const Bytes file = Save(image, GR_FORMAT_DXT1, {4, 4}, 1);
    // Left unset because the check is on the pointer being non-null, which ends the process with
    // the failed condition's text before any entry matters.
    unsigned palette[256];
    EXPECT_EXIT(ImgAtexLoad(file.data(), (unsigned)file.size(), GR_FORMAT_DXT1, {4, 4}, 1, image.Bits(), palette),
                testing::ExitedWithCode(1), "!palette");
}

}  // namespace
