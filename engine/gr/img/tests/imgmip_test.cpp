#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/os/win32/core/exeheap.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgmem.h"
#include "engine/gr/img/imgmip.h"

namespace {

uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b) { return a << 24 | r << 16 | g << 8 | b; }

// Halves a small image once: two levels in separate buffers.
// T holds one texel, or one byte of three-byte texels.
template <class T>
std::vector<T> Halve(EGrFormat format, Coord2u dims, std::vector<T> top) {
    const Coord2u next = ImgCalcLevelDims(dims, 1);
    const unsigned count = next.x * next.y * (format == GR_FORMAT_RGB888 ? 3 : 1);
    std::vector<T> out(count + 16, (T)0xcc);
    void* levels[2] = {top.data(), out.data()};
    ImgMipGenerate(levels, format, dims, nullptr, 1, 2);
    for (unsigned i = count; i < out.size(); ++i)
        EXPECT_EQ(out[i], (T)0xcc) << "written past the level";
    out.resize(count);
    return out;
}

TEST(ImgMip, Registry) {
    EXPECT_EQ(ImgMipRegistry().Count(), 19u);
    for (EGrFormat format : {GR_FORMAT_R32F, GR_FORMAT_P8, GR_FORMAT_VU88, GR_FORMAT_DXTN})
        EXPECT_EQ(ImgMipFindNode(format), nullptr) << format;
    // ARGB and XRGB share their routines, as do the three byte formats.
    EXPECT_EQ(typeid(*ImgMipFindNode(GR_FORMAT_ARGB8888)), typeid(*ImgMipFindNode(GR_FORMAT_XRGB8888)));
    EXPECT_EQ(typeid(*ImgMipFindNode(GR_FORMAT_AL8)), typeid(*ImgMipFindNode(GR_FORMAT_A8)));
}

TEST(ImgMip, Argb8888KnownAnswers) {
    // Four opaque primaries and black: (255 + 2) >> 2 on each channel.
    EXPECT_EQ(Halve<uint32_t>(GR_FORMAT_ARGB8888, {2, 2},
                              {Argb(255, 0, 0, 0), Argb(255, 0, 0, 255), Argb(255, 0, 255, 0), Argb(255, 255, 0, 0)}),
              std::vector<uint32_t>{Argb(255, 64, 64, 64)});
    // A transparent texel adds nothing to the colour.
    EXPECT_EQ(Halve<uint32_t>(GR_FORMAT_ARGB8888, {2, 1}, {Argb(0, 255, 255, 255), Argb(255, 0, 0, 0)}),
              std::vector<uint32_t>{Argb(127, 0, 0, 0)});
    // Weighted: (200·255 + 100·51) / 306, alpha 306 / 4.
    EXPECT_EQ(Halve<uint32_t>(GR_FORMAT_ARGB8888, {2, 2},
                              {Argb(255, 200, 0, 0), Argb(51, 100, 0, 0), Argb(0, 7, 7, 7), Argb(0, 9, 9, 9)}),
              std::vector<uint32_t>{Argb(76, 183, 0, 0)});
    // XRGB filters its X byte as ARGB filters alpha.
    EXPECT_EQ(Halve<uint32_t>(GR_FORMAT_XRGB8888, {1, 2}, {Argb(3, 1, 2, 3), Argb(3, 2, 2, 4)}),
              std::vector<uint32_t>{Argb(3, 2, 2, 4)});
}

TEST(ImgMip, FullChainByHand) {
    // 4x4 -> 2x2 -> 1x1 of an opaque grey ramp.
    uint32_t level0[16], level1[4], level2[1];
    for (unsigned i = 0; i < 16; ++i)
        level0[i] = Argb(255, 10 * i, 0, i);
    void* levels[3] = {level0, level1, level2};
    ImgMipGenerate(levels, GR_FORMAT_ARGB8888, {4, 4}, nullptr, 1, 3);
    // Texel (0, 0) from 0, 1, 4, 5: red (0 + 10 + 40 + 50 + 2) >> 2 = 25, blue (10 + 2) >> 2 = 3.
    EXPECT_EQ(level1[0], Argb(255, 25, 0, 3));
    EXPECT_EQ(level1[1], Argb(255, 45, 0, 5));
    EXPECT_EQ(level1[2], Argb(255, 105, 0, 11));
    EXPECT_EQ(level1[3], Argb(255, 125, 0, 13));
    EXPECT_EQ(level2[0], Argb(255, 75, 0, 8));
}

TEST(ImgMip, SixteenBitFormats) {
    struct Case {
        EGrFormat format;
        Coord2u dims;
        std::vector<uint16_t> in, out;
    } cases[] = {
        // Three transparent, one opaque red: transparent, with the opaque colour.
        {GR_FORMAT_ARGB1555, {2, 2}, {0x001f, 0x03e0, 0xfc00, 0x7fff}, {0x7c00}},
        // Two opaque (red, blue): opaque, their average.
        {GR_FORMAT_ARGB1555, {2, 2}, {0x001f, 0x801f, 0xfc00, 0x7fff}, {0xbc0f}},
        // Same alphas: plain rounding, alpha kept.
        {GR_FORMAT_ARGB1555, {2, 1}, {0x0001, 0x0002}, {0x0002}},
        // Halving one dimension takes the opaque texel whole.
        {GR_FORMAT_ARGB1555, {2, 1}, {0x7fff, 0x8421}, {0x8421}},
        // Bit 15 never survives.
        {GR_FORMAT_RGB555, {2, 2}, {0xffff, 0xffff, 0x8000, 0x8000}, {0x4210}},
        {GR_FORMAT_RGB565, {2, 2}, {0xffff, 0x0000, 0x0000, 0x0020}, {0x4208}},
        // 4-bit fields weight by 4-bit alphas: (15·15 + 0·5) / 20, alpha 20 / 4.
        {GR_FORMAT_ARGB4444, {2, 2}, {0xff00, 0x5000, 0x0000, 0x0000}, {0x5b00}},
        // Luminance 200 at alpha 255 and 0 at alpha 1: 51000 / 256, alpha 128.
        {GR_FORMAT_AL88, {2, 1}, {0xffc8, 0x0100}, {0x80c7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Halve<uint16_t>(c.format, c.dims, c.in), c.out) << c.format << " " << c.in[0];
}

TEST(ImgMip, ByteFormats) {
    // AL 44: luminance 15 at alpha 15 beside alpha 0: luminance stays, alpha 15 / 2.
    EXPECT_EQ(Halve<uint8_t>(GR_FORMAT_AL44, {2, 1}, {0xff, 0x03}), std::vector<uint8_t>{0x7f});
    for (EGrFormat format : {GR_FORMAT_AL8, GR_FORMAT_L8, GR_FORMAT_A8})
        EXPECT_EQ(Halve<uint8_t>(format, {2, 2}, {1, 2, 2, 2}), std::vector<uint8_t>{2});
    // Three-byte texels, tightly packed: 2x2 -> 1x1 reads 12 bytes.
    EXPECT_EQ(Halve<uint8_t>(GR_FORMAT_RGB888, {2, 2}, {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 16}),
              (std::vector<uint8_t>{7, 8, 9}));
}

TEST(ImgMip, OneDimensionalImages) {
    // 4x1 halves the width only, 1x4 the height only.
    for (Coord2u dims : {Coord2u(4, 1), Coord2u(1, 4)}) {
        uint8_t level0[4] = {0, 10, 20, 31}, level1[2], level2[1];
        void* levels[3] = {level0, level1, level2};
        ImgMipGenerate(levels, GR_FORMAT_L8, dims, nullptr, 1, 3);
        EXPECT_EQ(level1[0], 5);
        EXPECT_EQ(level1[1], 26);
        EXPECT_EQ(level2[0], 16);
    }
}

TEST(ImgMip, PitchesAndPackedPitches) {
    // Null pitches: an 8-wide ARGB level is read 32 bytes a row and written 16.
    std::vector<uint32_t> top(16);
    for (unsigned i = 0; i < 16; ++i)
        top[i] = Argb(255, 0, 0, 4 * i);
    EXPECT_EQ(Halve<uint32_t>(GR_FORMAT_ARGB8888, {8, 2}, top),
              (std::vector<uint32_t>{Argb(255, 0, 0, 18), Argb(255, 0, 0, 26), Argb(255, 0, 0, 34),
                                     Argb(255, 0, 0, 42)}));
    // Given pitches pad the rows; the padding is neither read nor written.
    uint16_t level0[2][4] = {{0xff10, 0xff20, 0xeeee, 0xeeee}, {0xff30, 0xff40, 0xeeee, 0xeeee}};
    uint16_t level1[2] = {0, 0x5555};
    const unsigned pitches[2] = {8, 0};
    void* levels[2] = {level0, level1};
    ImgMipGenerate(levels, GR_FORMAT_AL88, {2, 2}, pitches, 1, 2);
    EXPECT_EQ(level1[0], 0xff28);
    EXPECT_EQ(level1[1], 0x5555);
    // Levels already present are skipped: start halving from level 1.
    uint8_t a[16] = {}, b[4] = {9, 9, 9, 200}, c[1] = {0};
    void* chain[3] = {a, b, c};
    ImgMipGenerate(chain, GR_FORMAT_A8, {4, 4}, nullptr, 2, 3);
    EXPECT_EQ(c[0], (9 * 3 + 200 + 2) >> 2);
}

void SolidBlock(uint32_t out[4], unsigned* words, uint32_t color, unsigned alphaEnc, unsigned colorMode) {
    uint32_t pixels[16];
    for (uint32_t& p : pixels)
        p = color;
    ImgDxtEncodeBlock(out, words, pixels, alphaEnc, colorMode);
}

TEST(ImgMip, Dxt5EightByEight) {
    // Four solid source blocks, one per quadrant of the single result block.
    const uint32_t colors[4] = {Argb(255, 255, 0, 0), Argb(0, 0, 0, 255), Argb(255, 0, 0, 255), Argb(0, 255, 0, 0)};
    uint32_t level0[2][2][4], level1[4];
    for (unsigned i = 0; i < 4; ++i) {
        unsigned words;
        SolidBlock(level0[i / 2][i % 2], &words, colors[i], IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT);
        ASSERT_EQ(words, 4u);
    }
    void* levels[2] = {level0, level1};
    ImgMipGenerate(levels, GR_FORMAT_DXT5, {8, 8}, nullptr, 1, 2);
    uint32_t pixels[16];
    ImgDxtDecodeBlock(pixels, level1, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT);
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(pixels[i], colors[(i / 8) * 2 + (i % 4) / 2]) << i;
}

TEST(ImgMip, Dxt1TransparentAndNarrow) {
    // All transparent stays transparent.
    uint32_t clear[2], out[2];
    unsigned words;
    SolidBlock(clear, &words, 0, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
    void* levels[2] = {clear, out};
    ImgMipGenerate(levels, GR_FORMAT_DXT1, {4, 4}, nullptr, 1, 2);
    uint32_t pixels[16];
    ImgDxtDecodeBlock(pixels, out, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
    for (uint32_t p : pixels)
        EXPECT_EQ(p >> 24, 0u);

    // 4x16 halves to 2x8 from all four blocks of its single column.
    const uint32_t colors[4] = {Argb(255, 255, 0, 0), Argb(255, 0, 255, 0), Argb(255, 0, 0, 255),
                                Argb(255, 255, 255, 255)};
    uint32_t column[4][2], half[2][2];
    for (unsigned i = 0; i < 4; ++i)
        SolidBlock(column[i], &words, colors[i], IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
    void* narrow[2] = {column, half};
    ImgMipGenerate(narrow, GR_FORMAT_DXT1, {4, 16}, nullptr, 1, 2);
    for (unsigned b = 0; b < 2; ++b) {
        ImgDxtDecodeBlock(pixels, half[b], IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
        for (unsigned y = 0; y < 4; ++y) {
            for (unsigned x = 0; x < 2; ++x)
                EXPECT_EQ(pixels[y * 4 + x], colors[2 * b + y / 2]) << b << " " << x << "," << y;
        }
    }
}

TEST(ImgMip, Dxt3WeightsByAlpha) {
    // Opaque white beside transparent black (halve width): white at alpha 127,
    // near 119 after 4-bit alpha.
    uint32_t level0[2][4], level1[4];
    unsigned words;
    SolidBlock(level0[0], &words, Argb(255, 255, 255, 255), IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_STRAIGHT);
    SolidBlock(level0[1], &words, Argb(0, 0, 0, 0), IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_STRAIGHT);
    void* levels[2] = {level0, level1};
    ImgMipGenerate(levels, GR_FORMAT_DXT3, {8, 4}, nullptr, 1, 2);
    uint32_t pixels[16];
    ImgDxtDecodeBlock(pixels, level1, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_STRAIGHT);
    for (unsigned y = 0; y < 4; ++y) {
        EXPECT_EQ(pixels[y * 4 + 1], Argb(255, 255, 255, 255));
        EXPECT_EQ(pixels[y * 4 + 2], Argb(0, 0, 0, 0));
    }
}

TEST(ImgMip, Dxt2AveragesStraightColour) {
    // Grey 200 at two alphas, stored premultiplied: averaged as stored it
    // would darken to about 167; un-premultiplied first it stays 200.
    uint32_t pixels[16];
    for (unsigned i = 0; i < 16; ++i)
        pixels[i] = Argb(i % 2 ? 255 : 136, 200, 200, 200);
    uint32_t level0[4], level1[4];
    unsigned words;
    ImgDxtEncodeBlock(level0, &words, pixels, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED);
    void* levels[2] = {level0, level1};
    ImgMipGenerate(levels, GR_FORMAT_DXT2, {4, 4}, nullptr, 1, 2);
    uint32_t out[16];
    ImgDxtDecodeBlock(out, level1, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED);
    EXPECT_NEAR((int)(out[0] >> 24), 195, 9);
    EXPECT_NEAR((int)(out[0] & 0xff), 200, 6);
}

TEST(ImgMip, EveryFormatFullChain) {
    // Each builder runs down a full 16x8 chain without touching memory it does not own.
    for (unsigned f = 0; f < GR_FORMATS; ++f) {
        const EGrFormat format = (EGrFormat)f;
        if (!ImgMipFindNode(format))
            continue;
        void** image = ImgMemAlloc(format, {16, 8}, 0, nullptr);
        const unsigned levels = ImgCalcLevelCount({16, 8});
        const unsigned size0 = ImgCalcFormatLevelSize(format, {16, 8}, 0);
        for (unsigned i = 0; i < size0; ++i)
            ((uint8_t*)image[0])[i] = (uint8_t)(i * 37 + 11);
        ImgMipGenerate(image, format, {16, 8}, nullptr, 1, levels);
        EXPECT_TRUE(ImgMemValidate(image, format, {16, 8}, levels, false)) << f;
        FREE(image);
    }
}

TEST(ImgMipDeath, Obligations) {
    uint32_t buf[64] = {};
    void* levels[4] = {buf, buf + 36, buf + 45, buf + 50};
    // 6x6 -> 3x3 is fine; 3x3 cannot halve.
    ImgMipGenerate(levels, GR_FORMAT_ARGB8888, {6, 6}, nullptr, 1, 2);
    EXPECT_EXIT(ImgMipGenerate(levels, GR_FORMAT_ARGB8888, {6, 6}, nullptr, 1, 3), testing::ExitedWithCode(1),
                "prevDims.x == 1");
    EXPECT_EXIT(ImgMipGenerate(levels, GR_FORMAT_R32F, {4, 4}, nullptr, 1, 2), testing::ExitedWithCode(1), "shrink");
    EXPECT_EXIT(ImgMipGenerate(levels, GR_FORMAT_ARGB8888, {4, 4}, nullptr, 3, 2), testing::ExitedWithCode(1),
                "levelsProvided <= levelsRequested");
    EXPECT_EXIT(ImgMipGenerate(levels, GR_FORMAT_ARGB8888, {1, 1}, nullptr, 1, 2), testing::ExitedWithCode(1),
                "prevDims.y > nextDims.y");
}

}  // namespace
