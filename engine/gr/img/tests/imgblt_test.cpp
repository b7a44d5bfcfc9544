#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/os/win32/core/exeheap.h"
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgmem.h"
#include "engine/gr/img/imgmip.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/gr/img/tests/imgtest_levels.h"

namespace {

uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b) { return a << 24 | r << 16 | g << 8 | b; }

// An ARGB 8888 image whose every level is one colour of its own.
struct ArgbImage {
    void** bits;
    Coord2u dims;
    ArgbImage(Coord2u d, unsigned levels, const uint32_t colors[]) : dims(d) {
        bits = ImgMemAlloc(GR_FORMAT_ARGB8888, d, levels, nullptr);
        for (unsigned level = 0; level < levels; ++level) {
            const Coord2u ld = ImgCalcLevelDims(d, level);
            for (unsigned i = 0; i < ld.x * ld.y; ++i)
                ((uint32_t*)bits[level])[i] = colors[level];
        }
    }
    ~ArgbImage() { FREE(bits); }
    uint32_t At(unsigned level, unsigned x, unsigned y) const {
        return ((uint32_t*)bits[level])[y * ImgCalcLevelDims(dims, level).x + x];
    }
};

const uint32_t DEST[3] = {Argb(255, 0, 0, 0), Argb(255, 1, 1, 1), Argb(255, 2, 2, 2)};
const uint32_t SOURCE[3] = {Argb(255, 200, 100, 40), Argb(255, 10, 20, 30), Argb(255, 50, 60, 70)};

// Which levels of an 8x8 blit at (4, 4) are converted and which rebuilt.
TEST(ImgBlt, AlignedLevelsConvertMisalignedRebuild) {
    for (unsigned sourceX : {4u, 5u}) {
        ArgbImage dest({16, 16}, 3, DEST), source({16, 16}, 3, SOURCE);
        unsigned passes = 0;
        ImgBlt(dest.bits, nullptr, GR_FORMAT_ARGB8888, {4, 4}, dest.dims, nullptr, source.bits, nullptr,
               GR_FORMAT_ARGB8888, {sourceX, 4, sourceX + 8, 12}, source.dims, nullptr, 3, 0, &passes);
        EXPECT_EQ(passes, 1u);
        EXPECT_EQ(dest.At(0, 4, 4), SOURCE[0]);
        EXPECT_EQ(dest.At(0, 11, 11), SOURCE[0]);
        EXPECT_EQ(dest.At(0, 12, 11), DEST[0]);
        EXPECT_EQ(dest.At(0, 3, 4), DEST[0]);
        // Starts 2 and 1 line up only with the source at 4; at 5 the smaller
        // levels are filtered from the destination's level 0.
        const uint32_t one = sourceX == 4 ? SOURCE[1] : SOURCE[0], two = sourceX == 4 ? SOURCE[2] : SOURCE[0];
        EXPECT_EQ(dest.At(1, 2, 2), one);
        EXPECT_EQ(dest.At(1, 5, 5), one);
        EXPECT_EQ(dest.At(1, 6, 5), DEST[1]);
        EXPECT_EQ(dest.At(2, 1, 1), two);
        EXPECT_EQ(dest.At(2, 2, 2), two);
        EXPECT_EQ(dest.At(2, 0, 1), DEST[2]);
        EXPECT_EQ(dest.At(2, 3, 1), DEST[2]);
    }
}

TEST(ImgBlt, PartialPixelOfSmallerLevel) {
    // 2x2 at x = 2: level 1 pixel 1 lines up and is converted.
    {
        ArgbImage dest({8, 8}, 2, DEST), source({8, 8}, 2, SOURCE);
        ImgBlt(dest.bits, nullptr, GR_FORMAT_ARGB8888, {2, 0}, dest.dims, nullptr, source.bits, nullptr,
               GR_FORMAT_ARGB8888, {2, 0, 4, 2}, source.dims, nullptr, 2, 0, nullptr);
        EXPECT_EQ(dest.At(1, 1, 0), SOURCE[1]);
        EXPECT_EQ(dest.At(1, 0, 0), DEST[1]);
        EXPECT_EQ(dest.At(1, 2, 0), DEST[1]);
    }
    // At x = 1 level 1 spans 0.5 to 1.5: pixels 0 and 1 are filtered, each
    // from two new and two old pixels of level 0.
    {
        ArgbImage dest({8, 8}, 2, DEST), source({8, 8}, 2, SOURCE);
        ImgBlt(dest.bits, nullptr, GR_FORMAT_ARGB8888, {1, 0}, dest.dims, nullptr, source.bits, nullptr,
               GR_FORMAT_ARGB8888, {1, 0, 3, 2}, source.dims, nullptr, 2, 0, nullptr);
        const uint32_t mixed = Argb(255, 100, 50, 20);
        EXPECT_EQ(dest.At(1, 0, 0), mixed);
        EXPECT_EQ(dest.At(1, 1, 0), mixed);
        EXPECT_EQ(dest.At(1, 2, 0), DEST[1]);
        EXPECT_EQ(dest.At(1, 0, 1), DEST[1]);
    }
}

TEST(ImgBlt, ClippedToDestination) {
    ArgbImage dest({16, 4}, 1, DEST), source({16, 4}, 1, SOURCE);
    ((uint32_t*)source.bits[0])[3] = 0x12345678;
    ImgBlt(dest.bits, nullptr, GR_FORMAT_ARGB8888, {12, 0}, dest.dims, nullptr, source.bits, nullptr,
           GR_FORMAT_ARGB8888, {0, 0, 16, 1}, source.dims, nullptr, 1, 0, nullptr);
    EXPECT_EQ(dest.At(0, 11, 0), DEST[0]);
    EXPECT_EQ(dest.At(0, 12, 0), SOURCE[0]);
    EXPECT_EQ(dest.At(0, 15, 0), 0x12345678u);
    EXPECT_EQ(dest.At(0, 0, 1), DEST[0]);
}

// Decodes texel (x, y) of a DXT1 level of the given width.
uint32_t Dxt1Texel(const void* level, unsigned width, unsigned x, unsigned y) {
    const uint32_t* block = (const uint32_t*)level + 2 * ((y / 4) * ((width + 3) / 4) + x / 4);
    uint32_t pixels[16];
    ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
    return pixels[(y % 4) * 4 + x % 4];
}

TEST(ImgBlt, HalfBlockOfCompressedLevel) {
    // One DXT1 block at (4, 4) of 16x16: level 1 holds half a block, rebuilt
    // over block (0, 0) from level 0's 8x8 pixels at (0, 0).
    const uint32_t blue = Argb(255, 0, 0, 255), green = Argb(255, 0, 255, 0), red = Argb(255, 255, 0, 0);
    void** dest = ImgMemAlloc(GR_FORMAT_DXT1, {16, 16}, 2, nullptr);
    for (unsigned level = 0; level < 2; ++level) {
        uint32_t block[2];
        ImgDxtEncodeSolidColor(block, level ? green : blue, 0);
        for (unsigned i = 0; i < (level ? 4u : 16u); ++i) {
            ((uint32_t*)dest[level])[2 * i] = block[0];
            ((uint32_t*)dest[level])[2 * i + 1] = block[1];
        }
    }
    const uint32_t colors[2] = {red, red};
    ArgbImage source({16, 16}, 2, colors);
    unsigned passes = 0;
    ImgBlt(dest, nullptr, GR_FORMAT_DXT1, {4, 4}, {16, 16}, nullptr, source.bits, nullptr, GR_FORMAT_ARGB8888,
           {4, 4, 8, 8}, {16, 16}, nullptr, 2, 0, &passes);
    EXPECT_EQ(passes, 1u);
    EXPECT_EQ(Dxt1Texel(dest[0], 16, 4, 4), red);
    EXPECT_EQ(Dxt1Texel(dest[0], 16, 8, 4), blue);
    for (unsigned y = 0; y < 4; ++y) {
        for (unsigned x = 0; x < 4; ++x)
            EXPECT_EQ(Dxt1Texel(dest[1], 8, x, y), x >= 2 && y >= 2 ? red : blue) << x << "," << y;
    }
    EXPECT_EQ(Dxt1Texel(dest[1], 8, 4, 0), green);
    EXPECT_EQ(Dxt1Texel(dest[1], 8, 0, 4), green);
    FREE(dest);
}

// A DXT1 image with one colour per level.
void** SolidDxt1(Coord2u dims, unsigned levels, const uint32_t colors[]) {
    void** image = ImgMemAlloc(GR_FORMAT_DXT1, dims, levels, nullptr);
    for (unsigned level = 0; level < levels; ++level) {
        uint32_t block[2];
        ImgDxtEncodeSolidColor(block, colors[level], 0);
        for (unsigned i = 0; i < ImgCalcFormatLevelSize(GR_FORMAT_DXT1, dims, level) / 8; ++i) {
            ((uint32_t*)image[level])[2 * i] = block[0];
            ((uint32_t*)image[level])[2 * i + 1] = block[1];
        }
    }
    return image;
}

TEST(ImgBlt, MixedBlockSizesLineUp) {
    const uint32_t red = Argb(255, 255, 0, 0), green = Argb(255, 0, 255, 0), blue = Argb(255, 0, 0, 255);
    const uint32_t black = Argb(255, 0, 0, 0);
    // Into DXT1 from ARGB at x = 4: levels 1 and 2 still line up (source
    // pixels 2 and 1 at block 0), level 3 (half a block) no longer does.
    {
        const uint32_t colors[4] = {red, green, blue, black};
        void** dest = SolidDxt1({16, 16}, 4, colors);
        const uint32_t sourceColors[4] = {green, blue, red, red};
        ArgbImage source({32, 16}, 4, sourceColors);
        ImgBlt(dest, nullptr, GR_FORMAT_DXT1, {0, 0}, {16, 16}, nullptr, source.bits, nullptr, GR_FORMAT_ARGB8888,
               {4, 0, 20, 16}, source.dims, nullptr, 4, 0, nullptr);
        EXPECT_EQ(Dxt1Texel(dest[0], 16, 15, 15), green);
        EXPECT_EQ(Dxt1Texel(dest[1], 8, 7, 7), blue);
        EXPECT_EQ(Dxt1Texel(dest[2], 4, 3, 3), red);
        EXPECT_EQ(Dxt1Texel(dest[3], 2, 0, 0), red);
        EXPECT_EQ(Dxt1Texel(dest[3], 2, 1, 1), red);
        FREE(dest);
    }
    // Into ARGB at x = 2 from DXT1: level 1 lines up (destination pixel 1 at
    // source block 0), level 2 does not and is filtered from level 1.
    {
        const uint32_t colors[3] = {red, green, blue};
        void** source = SolidDxt1({16, 16}, 3, colors);
        ArgbImage dest({32, 16}, 3, DEST);
        ImgBlt(dest.bits, nullptr, GR_FORMAT_ARGB8888, {2, 0}, dest.dims, nullptr, source, nullptr, GR_FORMAT_DXT1,
               {0, 0, 16, 16}, {16, 16}, nullptr, 3, 0, nullptr);
        EXPECT_EQ(dest.At(0, 2, 0), red);
        EXPECT_EQ(dest.At(1, 0, 0), DEST[1]);
        EXPECT_EQ(dest.At(1, 1, 0), green);
        EXPECT_EQ(dest.At(1, 8, 7), green);
        EXPECT_EQ(dest.At(1, 9, 0), DEST[1]);
        // Pixel 0 of level 2 from level 1's pixels 0 and 1: old and green.
        EXPECT_EQ(dest.At(2, 0, 0), Argb(255, 1, 128, 1));
        EXPECT_EQ(dest.At(2, 2, 3), green);
        EXPECT_EQ(dest.At(2, 4, 0), Argb(255, 1, 128, 1));
        EXPECT_EQ(dest.At(2, 5, 0), DEST[2]);
        FREE(source);
    }
}

TEST(ImgBlt, PalettedCopies) {
    unsigned paletteA[256] = {}, paletteB[256] = {};
    for (unsigned i = 0; i < 256; ++i)
        paletteA[i] = paletteB[i] = Argb(255, 0, 0, 0);
    const uint32_t colors[3] = {Argb(255, 255, 0, 0), Argb(255, 0, 255, 0), Argb(255, 0, 0, 255)};
    for (unsigned i = 0; i < 3; ++i) {
        paletteA[1 + i] = colors[i];
        paletteB[5 + i] = colors[i];
    }
    uint8_t source[4] = {1, 2, 3, 0}, dest[4] = {};
    const void* sourceBits[1] = {source};
    void* destBits[1] = {dest};
    unsigned passes = 0;
    // The same palette: the copy routine.
    ImgBltLevels(destBits, paletteA, GR_FORMAT_P8, nullptr, sourceBits, paletteA, GR_FORMAT_P8, nullptr, {4, 1}, 1, 0,
                 &passes);
    EXPECT_EQ(passes, 1u);
    EXPECT_EQ(memcmp(dest, source, 4), 0);
    // Another palette: through the colours into the nearest entries.
    ImgBltLevels(destBits, paletteB, GR_FORMAT_P8, nullptr, sourceBits, paletteA, GR_FORMAT_P8, nullptr, {4, 1}, 1, 0,
                 &passes);
    EXPECT_EQ(passes, 2u);
    EXPECT_EQ(dest[0], 5);
    EXPECT_EQ(dest[1], 6);
    EXPECT_EQ(dest[2], 7);
    EXPECT_EQ(paletteB[dest[3]], Argb(255, 0, 0, 0));
}

TEST(ImgBlt, FindChoosesPasses) {
    const CImgBltNode *one, *two;
    ImgBltFind(GR_FORMAT_RGB565, GR_FORMAT_ARGB8888, 0, true, &one, &two);
    EXPECT_EQ(one, ImgBltFindNode(GR_FORMAT_RGB565, GR_FORMAT_ARGB8888, 0));
    EXPECT_EQ(two, nullptr);
    ImgBltFind(GR_FORMAT_P8, GR_FORMAT_P8, 0, false, &one, &two);
    EXPECT_EQ(one, ImgBltFindNode(GR_FORMAT_ARGB8888, GR_FORMAT_P8, 0));
    EXPECT_EQ(two, ImgBltFindNode(GR_FORMAT_P8, GR_FORMAT_ARGB8888, 0));
}

bool HasRoute(EGrFormat dest, EGrFormat source) {
    return ImgBltFindNode(dest, source, 0) ||
           (ImgBltFindNode(GR_FORMAT_ARGB8888, source, 0) && ImgBltFindNode(dest, GR_FORMAT_ARGB8888, 0));
}

// A format's levels as ARGB 8888, through the library's own decoder.
void DecodeChain(void* const argb[], const void* const bits[], const unsigned* palette, EGrFormat format,
                 Coord2u dims, unsigned levels) {
    ImgBltLevels(argb, nullptr, GR_FORMAT_ARGB8888, nullptr, bits, palette, format, nullptr, dims, levels, 0, nullptr);
}

// Two levels hold the same image: the same bytes, or bytes that differ only
// where the format gives them no meaning (the X byte of XRGB 8888, bit 15 of
// RGB 555), so that they decode alike.
void ExpectSameLevel(const imgtest::CGuardedLevels& got, const imgtest::CGuardedLevels& expect, EGrFormat format,
                     const unsigned* palette, Coord2u dims, unsigned level, const char what[]) {
    if (got.Copy(level) == expect.Copy(level))
        return;
    ASSERT_TRUE(ImgBltFindNode(GR_FORMAT_ARGB8888, format, 0)) << what << " level " << level;
    const Coord2u levelDims = ImgCalcLevelDims(dims, level);
    std::vector<uint32_t> a((size_t)levelDims.x * levelDims.y), b(a.size());
    void* argb[2] = {a.data(), b.data()};
    const void* bits[2] = {got.Level(level), expect.Level(level)};
    DecodeChain(&argb[0], &bits[0], palette, format, levelDims, 1);
    DecodeChain(&argb[1], &bits[1], palette, format, levelDims, 1);
    EXPECT_EQ(a, b) << what << " level " << level;
}

// Every pair of formats with a route, whole images and a rectangle whose
// smaller levels hold partial blocks, each level in memory that ends at a
// no-access page. Each result must equal decoding the source to ARGB 8888
// and blitting that, which is how pairs without a routine of their own go.
TEST(ImgBlt, EveryPair) {
    unsigned palette[256];
    for (unsigned i = 0; i < 256; ++i)
        palette[i] = Argb(i, i, 255 - i, i / 2);
    const Coord2u dims(16, 16);
    const unsigned LEVELS = 5;  // down to 1x1: the smallest levels are partial blocks
    std::mt19937 random(7);
    unsigned pairs = 0, compared = 0;
    for (unsigned d = 0; d < GR_FORMATS; ++d) {
        for (unsigned s = 0; s < GR_FORMATS; ++s) {
            const EGrFormat destFormat = (EGrFormat)d, sourceFormat = (EGrFormat)s;
            if (!HasRoute(destFormat, sourceFormat))
                continue;
            ++pairs;
            SCOPED_TRACE(std::string("dest ") + std::to_string(d) + " source " + std::to_string(s));
            const unsigned* destPalette = (ImgFmtClassify(destFormat) & IMG_FMT_PALETTED) ? palette : nullptr;
            const unsigned* sourcePalette = (ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED) ? palette : nullptr;
            imgtest::CGuardedLevels source(sourceFormat, dims, LEVELS), dest(destFormat, dims, LEVELS);
            imgtest::CGuardedLevels argb(GR_FORMAT_ARGB8888, dims, LEVELS), expect(destFormat, dims, LEVELS);
            for (unsigned level = 0; level < LEVELS; ++level) {
                imgtest::FillRandom(source.Level(level), source.LevelBytes(level), &random);
                // Floats stay within 0 to 1.
                for (unsigned i = 0; sourceFormat == GR_FORMAT_R32F && i < source.LevelBytes(level) / 4; ++i)
                    ((float*)source.Level(level))[i] = (float)(i % 7) / 6;
            }
            DecodeChain(argb.Bits(), source.Bits(), sourcePalette, sourceFormat, dims, LEVELS);

            unsigned passes = 0;
            ImgBltLevels(dest.Bits(), destPalette, destFormat, nullptr, source.Bits(), sourcePalette, sourceFormat,
                         nullptr, dims, LEVELS, 0, &passes);
            EXPECT_EQ(passes, ImgBltFindNode(destFormat, sourceFormat, 0) ? 1u : 2u);  // one palette for both
            // Copies keep every byte, and block-to-block routines keep the
            // blocks they can: decoding and encoding again would not, so a
            // copy is checked against its source and a block routine only
            // for staying inside its levels.
            const bool copy = d == s;
            const bool blocks = !copy && ImgBltFindNode(destFormat, sourceFormat, 0) &&
                                (ImgFmtClassify(destFormat) & ImgFmtClassify(sourceFormat) & IMG_FMT_COMPRESSED);
            const bool encodable = !copy && !blocks;
            if (encodable) {
                ImgBltLevels(expect.Bits(), destPalette, destFormat, nullptr, argb.Bits(), nullptr,
                             GR_FORMAT_ARGB8888, nullptr, dims, LEVELS, 0, nullptr);
            } else if (copy) {
                for (unsigned level = 0; level < LEVELS; ++level)
                    memcpy(expect.Level(level), source.Level(level), source.LevelBytes(level));
            }
            for (unsigned level = 0; level < LEVELS && !blocks; ++level)
                ExpectSameLevel(dest, expect, destFormat, destPalette, dims, level, "whole");

            // 8x4 at (4, 4): level 1 is block-aligned only for uncompressed
            // formats, level 2 holds half blocks of compressed ones. Which
            // levels line up depends on the source's blocks, and the ARGB
            // 8888 copy has none: a block source starts at 0, where its
            // levels line up whenever the copy's do.
            const bool sourceBlocks = ImgFmtClassify(sourceFormat) & IMG_FMT_COMPRESSED;
            const bool destBlocks = ImgFmtClassify(destFormat) & IMG_FMT_COMPRESSED;
            const Coord2u destPos = sourceBlocks && destBlocks ? Coord2u(0, 0) : Coord2u(4, 4);
            const ImgBltRect rect = sourceBlocks ? ImgBltRect{0, 0, 8, 4} : ImgBltRect{8, 4, 16, 8};
            const unsigned levels = ImgMipFindNode(destFormat) ? LEVELS : 1;
            ImgBlt(dest.Bits(), destPalette, destFormat, destPos, dims, nullptr, source.Bits(), sourcePalette,
                   sourceFormat, rect, dims, nullptr, levels, 0, &passes);
            if (!encodable)
                continue;
            ++compared;
            ImgBlt(expect.Bits(), destPalette, destFormat, destPos, dims, nullptr, argb.Bits(), nullptr,
                   GR_FORMAT_ARGB8888, rect, dims, nullptr, levels, 0, &passes);
            for (unsigned level = 0; level < LEVELS; ++level)
                ExpectSameLevel(dest, expect, destFormat, destPalette, dims, level, "rectangle");
        }
    }
    EXPECT_GT(pairs, 400u);
    EXPECT_GT(compared, 380u);
}

// A blit in runs writes what the whole blit writes, wherever the runs split
// the chain: in lined-up levels, misaligned ones and below a block.
TEST(ImgBlt, RunsWriteWhatTheWholeBlitWrites) {
    struct Case {
        EGrFormat destFormat;
        Coord2u destPos;
        ImgBltRect rect;
    };
    const Case cases[] = {
        {GR_FORMAT_ARGB8888, {4, 4}, {4, 4, 12, 12}},  // lines up to the end
        {GR_FORMAT_ARGB8888, {4, 4}, {5, 4, 13, 12}},  // filtered from level 1
        {GR_FORMAT_ARGB8888, {2, 0}, {2, 0, 4, 2}},    // no whole pixel at level 2
        {GR_FORMAT_DXT1, {4, 4}, {4, 4, 8, 8}},        // half a block at level 1
    };
    const Coord2u dims(16, 16);
    const unsigned LEVELS = 5;
    std::mt19937 random(3);
    for (const Case& c : cases) {
        imgtest::CImage source(GR_FORMAT_ARGB8888, dims), whole(c.destFormat, dims);
        source.Randomise(&random);
        whole.Randomise(&random);
        std::vector<std::vector<uint8_t>> start;
        for (unsigned level = 0; level < LEVELS; ++level)
            start.push_back(whole.Level(level));
        ImgBlt(whole.Bits(), nullptr, c.destFormat, c.destPos, dims, nullptr, source.Bits(), nullptr,
               GR_FORMAT_ARGB8888, c.rect, dims, nullptr, LEVELS, 0, nullptr);
        for (unsigned split = 1; split < LEVELS; ++split) {
            imgtest::CImage runs(c.destFormat, dims);
            for (unsigned level = 0; level < LEVELS; ++level)
                memcpy(runs.Bits()[level], start[level].data(), start[level].size());
            for (unsigned first = 0; first < LEVELS; first += split) {
                const unsigned count = LEVELS - first < split ? LEVELS - first : split;
                ImgBltRun(runs.Bits(), nullptr, c.destFormat, c.destPos, dims, nullptr, source.Bits(), nullptr,
                          GR_FORMAT_ARGB8888, c.rect, dims, nullptr, first, count, 0, nullptr);
            }
            for (unsigned level = 0; level < LEVELS; ++level)
                EXPECT_EQ(runs.Level(level), whole.Level(level))
                    << c.rect.x0 << " split " << split << " level " << level;
        }
    }
}

TEST(ImgBltDeath, Checks) {
    const uint32_t colors[1] = {0};
    ArgbImage dest({4, 4}, 1, colors), source({4, 4}, 1, colors);
    EXPECT_EXIT(ImgBlt(dest.bits, nullptr, GR_FORMAT_ARGB8888, {0, 0}, dest.dims, nullptr, source.bits, nullptr,
                       GR_FORMAT_ARGB8888, {0, 0, 4, 4}, source.dims, nullptr, 1,
                       GR_BLT_PRESERVE_DEST_RGB | GR_BLT_PRESERVE_DEST_ALPHA, nullptr),
                testing::ExitedWithCode(1), "RGB\\) .. !\\(bltFlags & GR_BLT_PRESERVE_DEST_ALPHA\\)");
    // An empty rectangle has no whole block at level 0.
    EXPECT_EXIT(ImgBlt(dest.bits, nullptr, GR_FORMAT_ARGB8888, {0, 0}, dest.dims, nullptr, source.bits, nullptr,
                       GR_FORMAT_ARGB8888, {2, 2, 2, 4}, source.dims, nullptr, 1, 0, nullptr),
                testing::ExitedWithCode(1), "level");
    // Corners off the block grid.
    void** dxt = ImgMemAlloc(GR_FORMAT_DXT1, {8, 8}, 1, nullptr);
    EXPECT_EXIT(ImgBlt(dxt, nullptr, GR_FORMAT_DXT1, {2, 0}, {8, 8}, nullptr, source.bits, nullptr,
                       GR_FORMAT_ARGB8888, {0, 0, 4, 4}, source.dims, nullptr, 1, 0, nullptr),
                testing::ExitedWithCode(1), "destRect.x0 & destBlockMaskX");
    FREE(dxt);
    EXPECT_EXIT(ImgBlt(dest.bits, nullptr, GR_FORMAT_ARGB8888, {0, 0}, {6, 4}, nullptr, source.bits, nullptr,
                       GR_FORMAT_ARGB8888, {0, 0, 4, 4}, source.dims, nullptr, 1, 0, nullptr),
                testing::ExitedWithCode(1), "MathIsPow2\\(destDims.x\\)");
}

}  // namespace
