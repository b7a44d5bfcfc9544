#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/gr/img/imgadj.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgprec.h"
#include "engine/gr/img/tests/imgtest_levels.h"

namespace {

using imgtest::CImage;

const EGrFormat ADJUSTED[] = {
    GR_FORMAT_ARGB8888, GR_FORMAT_XRGB8888, GR_FORMAT_ARGB4444, GR_FORMAT_ARGB1555, GR_FORMAT_RGB888,
    GR_FORMAT_RGB565,   GR_FORMAT_RGB555,   GR_FORMAT_AL88,     GR_FORMAT_AL44,     GR_FORMAT_AL8,
    GR_FORMAT_L8,       GR_FORMAT_DXT1,     GR_FORMAT_DXT2,     GR_FORMAT_DXT3,     GR_FORMAT_DXT4,
    GR_FORMAT_DXT5,     GR_FORMAT_DXTL,
};

uint32_t Word(const void* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

// One level adjusted by a matrix.
template <class T>
void Apply(EGrFormat format, T* bits, Coord2u dims, const ImgAdjMatrix& matrix) {
    void* levels[] = {bits};
    ImgAdjApply(levels, format, dims, 1, &matrix);
}

ImgAdjMatrix Identity() {
    ImgAdjMatrix m;
    ImgAdjIdentity(&m);
    return m;
}

ImgAdjMatrix Inverting() {
    ImgAdjMatrix m = {};
    for (unsigned r = 0; r < 3; ++r) {
        m.m[r][r] = -1.0f;
        m.m[r][3] = 255.0f;
    }
    return m;
}

TEST(ImgAdj, Registry) {
    EXPECT_EQ(ImgAdjRegistry().Count(), 17u);
    for (EGrFormat format : ADJUSTED)
        EXPECT_NE(ImgAdjFindNode(format), nullptr) << format;
    for (EGrFormat format : {GR_FORMAT_R32F, GR_FORMAT_A8, GR_FORMAT_P8, GR_FORMAT_VU88, GR_FORMAT_DXTA,
                             GR_FORMAT_DXTN})
        EXPECT_EQ(ImgAdjFindNode(format), nullptr) << format;
}

TEST(ImgAdj, BuildersConcatenateInOrder) {
    // Scale by 2, then add a quarter brightness (64): 2x + 64.
    ImgAdjMatrix m = Identity();
    ImgAdjScaleRgb(2.0f, 2.0f, 2.0f, &m);
    ImgAdjBrightnessContrast(0.25f, 1.0f, &m);
    EXPECT_FLOAT_EQ(m.m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(m.m[1][3], 64.0f);
    // The other way round the offset is scaled too: 2(x + 64).
    m = Identity();
    ImgAdjBrightnessContrast(0.25f, 1.0f, &m);
    ImgAdjScaleRgb(2.0f, 2.0f, 2.0f, &m);
    EXPECT_FLOAT_EQ(m.m[2][3], 128.0f);
    // Per-channel brightness and contrast: offset (2b + 1 - c) * 128.
    m = Identity();
    ImgAdjBrightnessContrastRgb(0.0f, 0.5f, -0.5f, 0.5f, &m);
    EXPECT_FLOAT_EQ(m.m[0][3], 64.0f);
    EXPECT_FLOAT_EQ(m.m[1][3], 192.0f);
    EXPECT_FLOAT_EQ(m.m[2][3], -64.0f);
    EXPECT_FLOAT_EQ(m.m[2][2], 0.5f);
}

TEST(ImgAdj, NeutralHueIsIdentity) {
    ImgAdjMatrix m = Identity();
    ImgAdjHueSaturation(0.0f, 1.0f, 1.0f, &m);
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_NEAR(m.m[r][c], r == c ? 1.0f : 0.0f, 2e-6f);
    // Saturation 0 leaves the grey axis: every channel the mean, less the
    // fraction cut off.
    m = Identity();
    ImgAdjHueSaturation(1.0f, 0.0f, 1.0f, &m);
    uint32_t texel = 0xFFFF0000;
    Apply(GR_FORMAT_ARGB8888, &texel, {1, 1}, m);
    for (unsigned shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR((int)((texel >> shift) & 0xFF), 85, 1);
    // A half turn maps a colour to its opposite about grey.
    m = Identity();
    ImgAdjHueSaturation(3.14159265f, 1.0f, 1.0f, &m);
    texel = 0xFF808000 | 0x20;
    Apply(GR_FORMAT_ARGB8888, &texel, {1, 1}, m);
    EXPECT_NEAR((int)(texel >> 16 & 0xFF), 64, 1);
    EXPECT_NEAR((int)(texel >> 8 & 0xFF), 64, 1);
    EXPECT_NEAR((int)(texel & 0xFF), 160, 1);
}

TEST(ImgAdj, FixedPointKnownAnswers) {
    // 0.5 * 255 in 16.16 is 8355840: 127 after the cut.
    ImgAdjMatrix m = Identity();
    ImgAdjScaleRgb(0.5f, 0.25f, 1.0f / 3.0f, &m);
    ImgAdjFixed fixed;
    ImgAdjToFixed(&fixed, &m);
    EXPECT_EQ(fixed.m[0][0], 32768);
    EXPECT_EQ(fixed.m[2][2], 21845);  // cut toward zero
    const unsigned in[3] = {255, 255, 255};
    unsigned out[3];
    ImgAdjPixel(fixed, in, out);
    EXPECT_EQ(out[0], 127u);
    EXPECT_EQ(out[1], 63u);
    EXPECT_EQ(out[2], 84u);
    // Negative results clamp to 0; huge ones to 255; negative weights cut
    // toward zero.
    m.m[0][3] = -300.0f;
    m.m[1][3] = 1000.0f;
    m.m[2][2] = -0.5f;
    ImgAdjToFixed(&fixed, &m);
    EXPECT_EQ(fixed.m[2][2], -32768);
    ImgAdjPixel(fixed, in, out);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[1], 255u);
    EXPECT_EQ(out[2], 0u);
    // Out of range floats saturate rather than overflow.
    m.m[0][0] = 1e20f;
    m.m[0][1] = -1e20f;
    ImgAdjToFixed(&fixed, &m);
    EXPECT_EQ(fixed.m[0][0], INT32_MAX);
    EXPECT_EQ(fixed.m[0][1], INT32_MIN);
}

TEST(ImgAdj, ContrastAndBrightnessExtremes) {
    uint32_t texels[3] = {0x10000000, 0x20FFFFFF, 0x30123456};
    ImgAdjMatrix m = Identity();
    ImgAdjBrightnessContrast(0.0f, 0.0f, &m);
    Apply(GR_FORMAT_ARGB8888, texels, {3, 1}, m);
    EXPECT_EQ(texels[0], 0x10808080u);
    EXPECT_EQ(texels[1], 0x20808080u);
    EXPECT_EQ(texels[2], 0x30808080u);
    m = Identity();
    ImgAdjBrightnessContrast(1.0f, 1.0f, &m);
    Apply(GR_FORMAT_ARGB8888, texels, {3, 1}, m);
    EXPECT_EQ(texels[0], 0x10FFFFFFu);
    EXPECT_EQ(texels[2], 0x30FFFFFFu);
}

TEST(ImgAdj, PackedFormatsKnownAnswers) {
    ImgAdjMatrix half = Identity();
    ImgAdjScaleRgb(0.5f, 0.5f, 0.5f, &half);
    // ARGB 4444: 15 widens to 255 and halves to 127; alpha kept.
    uint16_t argb4444 = 0xAFFF;
    Apply(GR_FORMAT_ARGB4444, &argb4444, {1, 1}, half);
    EXPECT_EQ(argb4444, 0xA000 | ImgPrecFrom8(127, 4) * 0x111);
    // ARGB 1555: 31 -> 255 -> 127; bit 15 kept.
    uint16_t argb1555 = 0xFFFF;
    Apply(GR_FORMAT_ARGB1555, &argb1555, {1, 1}, half);
    const unsigned five = ImgPrecFrom8(127, 5);
    EXPECT_EQ(argb1555, 0x8000 | five << 10 | five << 5 | five);
    // RGB 555 under the identity: bit 15 comes back clear.
    uint16_t rgb555 = 0xFFFF;
    Apply(GR_FORMAT_RGB555, &rgb555, {1, 1}, Identity());
    EXPECT_EQ(rgb555, 0x7FFF);
    // RGB 565 green keeps six bits.
    uint16_t rgb565 = 0x07E0;
    Apply(GR_FORMAT_RGB565, &rgb565, {1, 1}, half);
    EXPECT_EQ(rgb565, ImgPrecFrom8(127, 6) << 5);
    // RGB 888 bytes blue, green, red.
    uint8_t rgb888[3] = {10, 20, 30};
    ImgAdjMatrix swap = {};
    swap.m[0][2] = swap.m[1][1] = swap.m[2][0] = 1.0f;  // blue <-> red
    Apply(GR_FORMAT_RGB888, rgb888, {1, 1}, swap);
    EXPECT_EQ(rgb888[0], 30);
    EXPECT_EQ(rgb888[2], 10);
    // Luminance: the new grey is weighted from the three adjusted channels.
    uint8_t l8 = 200;
    ImgAdjMatrix redOnly = Identity();
    ImgAdjScaleRgb(0.0f, 0.0f, 1.0f, &redOnly);
    Apply(GR_FORMAT_L8, &l8, {1, 1}, redOnly);
    EXPECT_EQ(l8, (14443 * 200) >> 16);
    uint8_t al88[2] = {100, 0x42};
    Apply(GR_FORMAT_AL88, al88, {1, 1}, half);
    EXPECT_EQ(al88[0], 50);
    EXPECT_EQ(al88[1], 0x42);
    uint8_t al44 = 0x3F;
    Apply(GR_FORMAT_AL44, &al44, {1, 1}, half);
    EXPECT_EQ(al44, 0x30 | ImgPrecFrom8(127, 4));
}

// The identity leaves every format's decoded pixels as they were.
TEST(ImgAdj, IdentityKeepsEveryFormat) {
    std::mt19937 random(21);
    for (EGrFormat format : ADJUSTED) {
        CImage image(format, {8, 8});
        image.Randomise(&random);
        const std::vector<uint8_t> blocks = image.Level(0);
        const std::vector<uint32_t> before = image.Decode(0);
        Apply(format, image.Bits()[0], {8, 8}, Identity());
        std::vector<uint32_t> after = image.Decode(0);
        if (format == GR_FORMAT_DXTL) {
            // Decoded, kept exactly and encoded anew.
            CImage expected(format, {8, 8}, 1);
            const void* source = before.data();
            ImgBltLevels(expected.Bits(), nullptr, format, nullptr, &source, nullptr, GR_FORMAT_ARGB8888, nullptr,
                         {8, 8}, 1, 0, nullptr);
            EXPECT_EQ(image.Level(0), expected.Level(0));
            continue;
        }
        EXPECT_EQ(after, before) << ImgFmtGetName(format);
        if (format >= GR_FORMAT_DXT2 && format <= GR_FORMAT_DXT5) {
            // Four-colour blocks keep colour0 >= colour1; three-colour ones their mode.
            const uint8_t* block = (const uint8_t*)image.Bits()[0];
            for (unsigned b = 0; b < 4; ++b) {
                const uint32_t old = Word(&blocks[16 * b + 8]), ends = Word(block + 16 * b + 8);
                if ((old & 0xFFFF) > (old >> 16))
                    EXPECT_GE(ends & 0xFFFF, ends >> 16);
                else
                    EXPECT_LE(ends & 0xFFFF, ends >> 16);
            }
        }
    }
}

TEST(ImgAdj, Dxt1KeepsItsMode) {
    // Three-colour block with equal endpoints: indices 0 and 1 trade places.
    uint32_t block[2] = {0x12341234, 0xE4E4E4E4};
    Apply(GR_FORMAT_DXT1, block, {4, 4}, Identity());
    EXPECT_EQ(block[0], 0x12341234u);
    EXPECT_EQ(block[1], 0xE1E1E1E1u);

    // Inverting a three-colour block keeps it three-colour.
    std::mt19937 random(4);
    for (unsigned i = 0; i < 200; ++i) {
        uint32_t b[2] = {(uint32_t)random(), (uint32_t)random()};
        const bool fourColor = (b[0] & 0xFFFF) > (b[0] >> 16);
        Apply(GR_FORMAT_DXT1, b, {4, 4}, Inverting());
        const unsigned c0 = b[0] & 0xFFFF, c1 = b[0] >> 16;
        if (fourColor)
            EXPECT_TRUE(c0 > c1 || (c0 == c1 && b[1] == 0)) << std::hex << b[0];
        else
            EXPECT_LE(c0, c1) << std::hex << b[0];
    }

    // Inverting a four-colour block swaps its endpoints and XORs its indices.
    uint32_t four[2] = {0x0000FFFF, 0x1B1B1B1B};
    Apply(GR_FORMAT_DXT1, four, {4, 4}, Inverting());
    EXPECT_EQ(four[0], 0x0000FFFFu);
    EXPECT_EQ(four[1], 0x1B1B1B1Bu ^ 0x55555555u);

    // Endpoints that become equal in a four-colour block: every index 0.
    uint32_t flat[2] = {0x0000FFFF, 0x1B1B1B1B};
    ImgAdjMatrix black = {};
    Apply(GR_FORMAT_DXT1, flat, {4, 4}, black);
    EXPECT_EQ(flat[0], 0u);
    EXPECT_EQ(flat[1], 0u);
}

TEST(ImgAdj, Dxt5ColourBlockInFourColourOrder) {
    uint32_t block[4] = {0x11223344, 0x55667788, 0x0000FFFF, 0xE4E4E4E4};
    Apply(GR_FORMAT_DXT5, block, {4, 4}, Inverting());
    EXPECT_EQ(block[0], 0x11223344u);  // alpha untouched
    EXPECT_EQ(block[1], 0x55667788u);
    EXPECT_EQ(block[2], 0x0000FFFFu);
    EXPECT_EQ(block[3], 0xE4E4E4E4u ^ 0x55555555u);
}

TEST(ImgAdj, ChainWalksEveryLevel) {
    // 8x8, 4x4, 2x2, 1x1 DXT1: 4, 1, 1 and 1 blocks, then a sentinel.
    uint32_t blocks[8][2];
    for (auto& b : blocks) {
        b[0] = 0x0000FFFF;
        b[1] = 0;
    }
    void* levels[] = {blocks[0], blocks[4], blocks[5], blocks[6]};
    const ImgAdjMatrix m = Inverting();
    ImgAdjApply(levels, GR_FORMAT_DXT1, {8, 8}, 4, &m);
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_EQ(blocks[i][1], 0x55555555u) << i;
    EXPECT_EQ(blocks[7][1], 0u);
}

TEST(ImgAdjDeath, FormatsWithoutAdjuster) {
    uint32_t bits[4] = {};
    void* levels[] = {bits};
    const ImgAdjMatrix m = Identity();
    EXPECT_EXIT(ImgAdjApply(levels, GR_FORMAT_R32F, {1, 1}, 1, &m), testing::ExitedWithCode(1), "adj");
    EXPECT_EXIT(ImgAdjApply(levels, GR_FORMAT_P8, {1, 1}, 1, &m), testing::ExitedWithCode(1),
                "IMG_FMT_PALETTED");
}

}  // namespace
