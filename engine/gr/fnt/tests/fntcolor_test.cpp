// Colour ramps and the converters that look pixels up in them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rtl/exe/tests/filetest.h"
#include "engine/gr/fnt/fntcolor.h"
#include "engine/gr/fnt/fntconv.h"
#include "engine/gr/grfont.h"
#include "engine/gr/img/tests/imgtest_guard.h"

namespace {

const uint8_t FIXED_LEVELS[4] = {0, 255, 255, 255};

class FontRamp : public ::testing::Test {
protected:
    void TearDown() override { FontRampPurge(true); }
};

// A ramp whose entries are the coverage itself: converters show which row and coverage they chose.
std::vector<uint32_t> IndexRamp() {
    std::vector<uint32_t> ramp(FONT_RAMP_ROWS * 256);
    for (unsigned i = 0; i < ramp.size(); ++i)
        ramp[i] = i;
    return ramp;
}

}  // namespace

TEST_F(FontRamp, FixedLevelsGrowAlphaLinearly) {
    const uint32_t* ramp = FontRampLookup(GR_FORMAT_ARGB8888, 0xFF204080, FIXED_LEVELS);
    for (unsigned j : {0u, 1u, 100u, 254u, 255u})
        EXPECT_EQ(ramp[j], (j << 24) | 0x204080) << j;
    for (unsigned j = 0; j < 256; ++j)
        ASSERT_EQ(ramp[256 + j], ramp[j]) << j;
    // The strongest shadow (alpha of coverage 240) under empty coverage: black.
    EXPECT_EQ(ramp[16 * 256 + 0], 0xF0000000u);
    EXPECT_EQ(FontRampLookup(GR_FORMAT_ARGB8888, 0xFF204080, FIXED_LEVELS), ramp);
    EXPECT_EQ(FontRampCount(), 1u);
}

TEST_F(FontRamp, LevelsDarkenAndBrighten) {
    const uint8_t levels[4] = {10, 100, 200, 250};
    const uint32_t* ramp = FontRampLookup(GR_FORMAT_ARGB8888, 0x80604020, levels);
    // Black level and below: transparent; opaque level and above: the colour's alpha.
    EXPECT_EQ(ramp[10] >> 24, 0u);
    EXPECT_EQ(ramp[55] >> 24, 45u * 128 / 90);
    EXPECT_EQ(ramp[100] >> 24, 128u);
    // Dark colour D = C x 100 / 200 up to the opaque level; the colour at 200; L from 250.
    EXPECT_EQ(ramp[100] & 0xFFFFFF, 0x302010u);
    EXPECT_EQ(ramp[200] & 0xFFFFFF, 0x604020u);
    const unsigned lb = (0x60 + 5 * 0x20) / 3, lg = (0x60 + 5 * 0x40) / 3, lr = (0x40 + 5 * 0x60) / 3;
    EXPECT_EQ(ramp[250] & 0xFFFFFF, (std::min(lr, 255u) << 16) | (lg << 8) | lb);
}

TEST_F(FontRamp, PackedForTheFormatAndAgedOut) {
    const uint32_t* ramp = FontRampLookup(GR_FORMAT_ARGB4444, 0xFFFFFFFF, FIXED_LEVELS);
    EXPECT_EQ(ramp[255], 0xFFFFu);
    EXPECT_EQ(ramp[0], 0x0FFFu);
    for (unsigned frame = 1; frame < FONT_RAMP_MAX_AGE; ++frame)
        FontRampPurge(false);
    EXPECT_EQ(FontRampCount(), 1u);
    FontRampLookup(GR_FORMAT_ARGB4444, 0xFFFFFFFF, FIXED_LEVELS);  // in frame 6000
    for (unsigned frame = 1; frame < FONT_RAMP_MAX_AGE; ++frame)
        FontRampPurge(false);
    EXPECT_EQ(FontRampCount(), 1u);
    FontRampPurge(false);
    EXPECT_EQ(FontRampCount(), 0u);
}

TEST(FontConverter, RegistryAndFallback) {
    struct {
        unsigned bpp, effects;
        bool present;
    } const CASES[] = {
        {1, 0, true},     {2, 0, true},     {4, 0, true},     {2, 0x1, true},   {4, 0x1, false},
        {1, 0x4, true},   {4, 0x4, true},   {2, 0x8, true},   {4, 0x8, false},  {1, 0x10, true},
        {4, 0x10, true},  {2, 0x20, true},  {1, 0x20, false}, {2, 0x40, true},  {2, 0x11, false},
    };
    for (const auto& c : CASES)
        EXPECT_EQ(FontConverterFind(c.bpp, c.effects) != nullptr, c.present) << c.bpp << " " << c.effects;
}

// A 3 x 3 band converted through every registered 2-byte converter, into a
// 4-pixel pitch that ends at a no-access page.
TEST(FontConverter, RowsAndCoverages) {
    const std::vector<uint32_t> ramp = IndexRamp();
    const uint8_t band[9] = {255, 0, 0, 0, 32, 0, 0, 0, 16};
    struct {
        unsigned flags;
        uint16_t out[9];  // row x 256 + coverage, cut to 16 bits
    } const CASES[] = {
        {0x0, {255, 0, 0, 0, 32, 0, 0, 0, 16}},
        {0x2, {255, 0, 0, 0, 32, 0, 0, 0, 16}},  // the mnemonic flag selects nothing
        {0x1, {255, 255, 0, 0, 32, 32, 0, 0, 16}},
        {0x4, {0, 255, 255, 255, 223, 255, 255, 255, 239}},
        {0x10, {255, 0, 0, 0, 16 * 256 + 32, 0, 0, 0, 3 * 256 + 16}},
        {0x20, {3 * 256 + 255, 0, 0, 0, 2 * 256 + 32, 0, 0, 0, 16}},
        // 3 x 3 sums: 287, 287, 32 / 287, 303, 48 / 32, 48, 48
        {0x8, {9 * 256 + 255, 9 * 256, 2 * 256, 9 * 256, 10 * 256 + 32, 2 * 256, 2 * 256, 2 * 256, 2 * 256 + 16}},
        // 5 x 5 sums: 303 everywhere
        {0x40, {2 * 256 + 255, 2 * 256, 2 * 256, 2 * 256, 2 * 256 + 32, 2 * 256, 2 * 256, 2 * 256, 2 * 256 + 16}},
    };
    for (const auto& c : CASES) {
        imgtest::CGuarded dest(2 * (4 * 2 + 3));
        memset(dest.Ptr(), 0xEE, 2 * (4 * 2 + 3));
        void* destLevels[1] = {dest.Ptr()};
        const uint8_t* bandLevels[1] = {band};
        FontConvert(destLevels, Coord2u(0, 0), 4, bandLevels, Coord2u(3, 3), 1, c.flags, ramp.data(), 2);
        const uint16_t* out = (const uint16_t*)dest.Ptr();
        for (unsigned y = 0; y < 3; ++y) {
            for (unsigned x = 0; x < 3; ++x)
                EXPECT_EQ(out[y * 4 + x], c.out[y * 3 + x]) << "flags " << c.flags << " at " << x << "," << y;
            if (y < 2) {
                EXPECT_EQ(out[y * 4 + 3], 0xEEEE);  // the pitch's spare pixel is left alone
            }
        }
    }
}

// Runs of empty pixels, of every length about the eight a plain converter
// takes at once, between inked ones, at 1, 2 and 4 bytes a pixel: each pixel
// is its coverage's ramp entry (the empty one not zero here), and the pitch's
// spare pixel is left alone.
TEST(FontConverter, PlainRunsOfEmptyPixels) {
    std::vector<uint32_t> ramp = IndexRamp();
    ramp[0] = 0x5A6B7C8Du;
    const unsigned W = 37, H = 3;
    uint8_t band[W * H] = {};
    unsigned x = 0;
    for (unsigned gap = 0; x < W; gap = (gap + 5) % 11) {
        x += gap;
        if (x < W) {
            band[x] = (uint8_t)(x * 7 + 1);
            ++x;
        }
    }
    band[2 * W + W - 1] = 200;  // the last row: empty but for its last pixel
    for (unsigned bpp : {1u, 2u, 4u}) {
        const unsigned pitch = W + 1;
        std::vector<uint8_t> dest(bpp * pitch * H, 0xEE);
        void* destLevels[1] = {dest.data()};
        const uint8_t* bandLevels[1] = {band};
        FontConvert(destLevels, Coord2u(0, 0), pitch, bandLevels, Coord2u(W, H), 1, 0, ramp.data(), bpp);
        for (unsigned y = 0; y < H; ++y) {
            for (unsigned i = 0; i < W; ++i) {
                uint32_t got = 0;
                memcpy(&got, &dest[bpp * (y * pitch + i)], bpp);
                const uint32_t entry = ramp[band[y * W + i]];
                const uint32_t want = bpp == 4 ? entry : entry & ((1u << 8 * bpp) - 1);
                ASSERT_EQ(got, want) << bpp << " at " << i << "," << y;
            }
            EXPECT_EQ(dest[bpp * (y * pitch + W)], 0xEE) << bpp << " row " << y;
        }
    }
}

TEST(FontConverter, ShadowUnderFullInkUsesTheLastRow) {
    const std::vector<uint32_t> ramp = IndexRamp();
    const uint8_t band[4] = {255, 0, 0, 0};
    uint32_t out[4] = {};
    void* destLevels[1] = {out};
    const uint8_t* bandLevels[1] = {band};
    FontConvert(destLevels, Coord2u(0, 0), 2, bandLevels, Coord2u(2, 2), 1, 0x10, ramp.data(), 4);
    EXPECT_EQ(out[3], 16u * 256);
}

TEST(FontConverter, LevelsAndPositions) {
    const std::vector<uint32_t> ramp = IndexRamp();
    const uint8_t level0[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const uint8_t level1[4] = {21, 22, 23, 24};
    uint8_t dest0[8 * 8] = {};
    uint8_t dest1[4 * 4] = {};
    void* destLevels[2] = {dest0, dest1};
    const uint8_t* bandLevels[2] = {level0, level1};
    FontConvert(destLevels, Coord2u(4, 2), 8, bandLevels, Coord2u(4, 4), 2, 0, ramp.data(), 1);
    EXPECT_EQ(dest0[2 * 8 + 4], 1);
    EXPECT_EQ(dest0[5 * 8 + 7], 16);
    EXPECT_EQ(dest1[1 * 4 + 2], 21);
    EXPECT_EQ(dest1[2 * 4 + 3], 24);
}

// The device's end of frame and its destruction reach the ramp cache.
TEST_F(FontRamp, DeviceHooks) {
    FontRampLookup(GR_FORMAT_ARGB8888, 0xFF102030, FIXED_LEVELS);
    for (unsigned frame = 0; frame + 1 < FONT_RAMP_MAX_AGE; ++frame)
        IGrGlyphRampAge();
    EXPECT_EQ(FontRampCount(), 1u);
    IGrGlyphRampAge();
    EXPECT_EQ(FontRampCount(), 0u);
    FontRampLookup(GR_FORMAT_ARGB8888, 0xFF102030, FIXED_LEVELS);
    FontRampLookup(GR_FORMAT_ARGB4444, 0xFF102030, FIXED_LEVELS);
    EXPECT_EQ(FontRampCount(), 2u);
    IGrGlyphRampFreeAll();
    EXPECT_EQ(FontRampCount(), 0u);
}

TEST(FontConverter, FallbackIsLogged) {
    const std::vector<uint32_t> ramp = IndexRamp();
    const uint8_t band[4] = {7, 8, 9, 10};
    uint16_t out[4] = {};
    void* destLevels[1] = {out};
    const uint8_t* bandLevels[1] = {band};
    CFileTestLog log;
    FontConvert(destLevels, Coord2u(0, 0), 2, bandLevels, Coord2u(2, 2), 1, 0x2, ramp.data(), 2);
    EXPECT_FALSE(log.Saw(L"No converter"));
    FontConvert(destLevels, Coord2u(0, 0), 2, bandLevels, Coord2u(2, 2), 1, 0x11, ramp.data(), 2);
    EXPECT_EQ(log.Count(L"FontConvert(): No converter available for effects 0x11"), 1u);
    EXPECT_EQ(out[3], 10u);  // the plain converter
}
