#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "base/os/win32/core/exeheap.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgmem.h"
#include "engine/gr/img/imgmip.h"
#include "engine/gr/img/imgmipavg.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/gr/img/tests/imgtest_levels.h"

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

// The averaging rule of each builder, and for block formats how blocks are
// decoded and encoded again.
struct MipRule {
    EGrFormat format;
    unsigned rule;
    unsigned decodeAlpha = 0, alphaEnc = 0, colorMode = 0;
    bool unpremultiply = false;
};
const MipRule MIP_RULES[] = {
    {GR_FORMAT_ARGB8888, IMG_MIP_WEIGHTED},
    {GR_FORMAT_XRGB8888, IMG_MIP_WEIGHTED},
    {GR_FORMAT_ARGB4444, IMG_MIP_WEIGHTED},
    {GR_FORMAT_ARGB1555, IMG_MIP_ONE_BIT},
    {GR_FORMAT_RGB888, IMG_MIP_PLAIN},
    {GR_FORMAT_RGB565, IMG_MIP_PLAIN},
    {GR_FORMAT_RGB555, IMG_MIP_PLAIN},
    {GR_FORMAT_AL88, IMG_MIP_WEIGHTED},
    {GR_FORMAT_AL44, IMG_MIP_WEIGHTED},
    {GR_FORMAT_AL8, IMG_MIP_PLAIN},
    {GR_FORMAT_L8, IMG_MIP_PLAIN},
    {GR_FORMAT_A8, IMG_MIP_PLAIN},
    {GR_FORMAT_DXT1, IMG_MIP_ONE_BIT, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT},
    {GR_FORMAT_DXT2, IMG_MIP_WEIGHTED, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED,
     true},
    {GR_FORMAT_DXT3, IMG_MIP_WEIGHTED, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_STRAIGHT},
    {GR_FORMAT_DXT4, IMG_MIP_WEIGHTED, IMG_DXT_ALPHA_INTERP, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULTIPLIED, true},
    {GR_FORMAT_DXT5, IMG_MIP_WEIGHTED, IMG_DXT_ALPHA_INTERP, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT},
    {GR_FORMAT_DXTA, IMG_MIP_PLAIN, IMG_DXT_ALPHA_INTERP, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE},
    {GR_FORMAT_DXTL, IMG_MIP_PLAIN, IMG_DXT_ALPHA_INTERP, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT},
};

// The channels of a texel word, alpha last, from the format's masks (the X
// byte of XRGB counts as its alpha; AL 8 is one channel).
ImgMipChannels ChannelsOf(const MipRule& r) {
    ImgMipChannels ch = {r.rule, 0, {}, {}};
    unsigned masks[IMG_CHANNELS];
    ImgFmtGetMasks(masks, r.format == GR_FORMAT_XRGB8888 || (ImgFmtClassify(r.format) & IMG_FMT_COMPRESSED)
                              ? GR_FORMAT_ARGB8888
                              : r.format);
    for (unsigned c = 0; c < IMG_CHANNELS; ++c) {
        if (!masks[c] || (c == IMG_CHANNEL_A && masks[c] == masks[IMG_CHANNEL_R]))
            continue;
        ch.shift[ch.count] = __builtin_ctz(masks[c]);
        ch.bits[ch.count] = __builtin_popcount(masks[c]);
        ++ch.count;
    }
    return ch;
}

// Level `level` made from level - 1 the long way: every texel of the level
// above read on its own (blocks decoded), filtered, and written (blocks
// encoded) into a packed level of its own.
std::vector<uint8_t> ReferenceHalve(const MipRule& r, const void* above, Coord2u aboveDims, Coord2u dims) {
    const ImgMipChannels ch = ChannelsOf(r);
    const unsigned bits = ImgFmtGetBitCount(r.format);
    const uint8_t* in = (const uint8_t*)above;
    const bool blocks = ImgFmtClassify(r.format) & IMG_FMT_COMPRESSED;
    const unsigned sx = dims.x < aboveDims.x ? 2 : 1, sy = dims.y < aboveDims.y ? 2 : 1;
    const unsigned blockBytes = bits * DXT_BLOCK_PIXELS / 8;
    const unsigned aboveBlocksX = (aboveDims.x + 3) / 4;
    auto texel = [&](unsigned x, unsigned y) -> uint32_t {
        x = x < aboveDims.x ? x : aboveDims.x - 1;  // beyond a level smaller than a block: its edge
        y = y < aboveDims.y ? y : aboveDims.y - 1;
        if (!blocks) {
            uint32_t v = 0;
            memcpy(&v, in + ((size_t)y * aboveDims.x + x) * (bits / 8), bits / 8);
            return v;
        }
        uint32_t block[DXT_BLOCK_MAX_WORDS], pixels[DXT_BLOCK_PIXELS];
        memcpy(block, in + ((size_t)(y / 4) * aboveBlocksX + x / 4) * blockBytes, blockBytes);
        ImgDxtDecodeBlock(pixels, block, r.decodeAlpha,
                          r.colorMode == IMG_DXT_COLOR_NONE ? IMG_DXT_COLOR_NONE : IMG_DXT_COLOR_STRAIGHT);
        uint32_t p = pixels[(y % 4) * 4 + x % 4];
        const unsigned a = p >> 24;
        if (r.unpremultiply && a) {
            uint32_t straight = p & 0xff000000;
            for (unsigned shift = 0; shift < 24; shift += 8)
                straight |= std::min(255u, 255 * ((p >> shift) & 255) / a) << shift;
            p = straight;
        }
        return p;
    };
    auto filtered = [&](unsigned x, unsigned y) -> uint32_t {
        if (sx == 2 && sy == 2) {
            const uint32_t v[4] = {texel(2 * x, 2 * y), texel(2 * x + 1, 2 * y), texel(2 * x, 2 * y + 1),
                                   texel(2 * x + 1, 2 * y + 1)};
            return ImgMipAverage<4>(ch, v);
        }
        const uint32_t v[2] = {texel(sx * x, sy * y), texel(sx * x + sx - 1, sy * y + sy - 1)};
        return ImgMipAverage<2>(ch, v);
    };
    std::vector<uint8_t> out(ImgCalcFormatLevelSize(r.format, dims, 0));
    if (!blocks) {
        for (unsigned y = 0; y < dims.y; ++y) {
            for (unsigned x = 0; x < dims.x; ++x) {
                const uint32_t v = filtered(x, y);
                memcpy(&out[((size_t)y * dims.x + x) * (bits / 8)], &v, bits / 8);
            }
        }
        return out;
    }
    const unsigned blocksX = (dims.x + 3) / 4, blocksY = (dims.y + 3) / 4;
    for (unsigned by = 0; by < blocksY; ++by) {
        for (unsigned bx = 0; bx < blocksX; ++bx) {
            uint32_t pixels[DXT_BLOCK_PIXELS], encoded[DXT_BLOCK_MAX_WORDS];
            for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i)
                pixels[i] = filtered(bx * 4 + i % 4, by * 4 + i / 4);
            unsigned words;
            ImgDxtEncodeBlock(encoded, &words, pixels, r.alphaEnc, r.colorMode);
            EXPECT_EQ(words * 4, blockBytes);
            memcpy(&out[((size_t)by * blocksX + bx) * blockBytes], encoded, blockBytes);
        }
    }
    return out;
}

// Every builder down whole chains, each level in memory that ends at a
// no-access page, against decode-filter-encode of the level above.
TEST(ImgMip, EveryFormatFullChain) {
    EXPECT_EQ(sizeof(MIP_RULES) / sizeof(MIP_RULES[0]), 19u);  // one row per registered builder
    std::mt19937 random(5);
    for (const MipRule& r : MIP_RULES) {
        ASSERT_TRUE(ImgMipFindNode(r.format)) << r.format;
        for (Coord2u dims : {Coord2u(16, 8), Coord2u(4, 16), Coord2u(32, 2), Coord2u(8, 8)}) {
            const unsigned levels = ImgCalcLevelCount(dims);
            imgtest::CGuardedLevels image(r.format, dims, levels);
            imgtest::FillRandom(image.Level(0), image.LevelBytes(0), &random);
            ImgMipGenerate(image.Bits(), r.format, dims, nullptr, 1, levels);
            for (unsigned level = 1; level < levels; ++level) {
                const std::vector<uint8_t> expect = ReferenceHalve(
                    r, image.Level(level - 1), ImgCalcLevelDims(dims, level - 1), ImgCalcLevelDims(dims, level));
                EXPECT_EQ(image.Copy(level), expect)
                    << ImgFmtGetName(r.format) << " " << dims.x << "x" << dims.y << " level " << level;
            }
        }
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
