/*
 * Checks the DXT block encoder and decoder one 16-pixel block at a time, plus the lookup tables of
 * the 4-bit alpha code. The decode tests come first and compare hand-built blocks with palettes
 * worked out by hand, so they do not depend on the encoder. The encode tests check the output
 * words directly where the result is fixed, and otherwise pass them back through the decoder and
 * bound the error; a decoder fault can therefore fail encode tests too. Blocks encoded with
 * IMG_DXT_ALPHA_NONE are decoded as IMG_DXT_ALPHA_ONE_BIT, because the decoder refuses the former,
 * as the death test at the end shows.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/gr/img/imgalpha.h"
#include "engine/gr/img/imgdxt.h"

namespace {

uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b) { return a << 24 | r << 16 | g << 8 | b; }
unsigned ChanA(uint32_t p) { return p >> 24; }
unsigned ChanR(uint32_t p) { return (p >> 16) & 0xff; }
unsigned ChanG(uint32_t p) { return (p >> 8) & 0xff; }
unsigned ChanB(uint32_t p) { return p & 0xff; }
// Largest difference over blue, green and red, at shifts 0, 8 and 16. The loop stops before shift
// 24, so a difference in alpha does not count.
unsigned MaxChannelError(uint32_t a, uint32_t b) {
    unsigned worst = 0;
    for (unsigned shift = 0; shift < 24; shift += 8) {
        int d = (int)((a >> shift) & 0xff) - (int)((b >> shift) & 0xff);
        worst = (unsigned)std::abs(d) > worst ? (unsigned)std::abs(d) : worst;
    }
    return worst;
}

// Index words and code fields built pixel by pixel, as the formats define them.
uint32_t ColorIndices(unsigned (*indexOf)(unsigned pixel)) {
    // Pixel 0 takes the lowest two bits and pixel 15 the highest. For i & 3 each row of four gives
    // the byte 0xE4, so the word is 0xE4E4E4E4.
    uint32_t word = 0;
    for (unsigned i = 0; i < 16; ++i)
        word |= indexOf(i) << (2 * i);
    return word;
}
// Writes the two alpha words only; callers with a colour block fill words 2 and 3 themselves. The
// sixteen 3-bit codes make 48 bits: the low 16 go above the two end values in word 0, the other 32
// into word 1. The code of pixel 5 starts at bit 15 and so straddles both words, which is why the
// codes are gathered in 64 bits first.
void InterpAlphaBlock(uint32_t block[2], unsigned a0, unsigned a1, unsigned (*codeOf)(unsigned pixel)) {
    uint64_t codes = 0;
    for (unsigned i = 0; i < 16; ++i)
        codes |= (uint64_t)codeOf(i) << (3 * i);
    block[0] = a0 | a1 << 8 | (uint32_t)(codes & 0xffff) << 16;
    block[1] = (uint32_t)(codes >> 16);
}

// Goes on after a mismatch, so one run reports every wrong pixel. A failure carries the line of
// this helper, not of the caller, so a test that loops over cases needs a SCOPED_TRACE to tell
// which case failed.
void ExpectPixels(const uint32_t got[16], const uint32_t expect[16]) {
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(got[i], expect[i]) << "pixel " << i << std::hex << ": " << got[i] << " != " << expect[i];
}

TEST(ImgDxtDecode, FourColorModeWidensAndInterpolatesEndpoints) {
    // Red 31 and blue 31 widen to 255; entries 2 and 3 lie a third of the way.
    uint32_t block[2] = {0xF800 | 0x001F << 16, ColorIndices([](unsigned i) { return i & 3; })};
    // Colour 0 (0xF800) is above colour 1 (0x001F), which selects the four-colour mode. Entry 2 is
    // two parts colour 0 and one part colour 1: red 2 * 255 / 3 = 170, blue 255 / 3 = 85. Entry 3
    // swaps the weights.
    const uint32_t palette[4] = {Argb(255, 255, 0, 0), Argb(255, 0, 0, 255), Argb(255, 170, 0, 85),
                                 Argb(255, 85, 0, 170)};
    uint32_t pixels[16], expect[16];
    for (unsigned i = 0; i < 16; ++i)
        expect[i] = palette[i & 3];
    ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
    ExpectPixels(pixels, expect);

    // 5 and 6 bits widen by replication: R 16 -> 132, G 32 -> 130; thirds round.
    block[0] = 0x8410 | 0x0000 << 16;
    // Green shows the rounding in both directions: 2 * 130 / 3 = 86.67 becomes 87, and 130 / 3 =
    // 43.33 becomes 43.
    const uint32_t palette2[4] = {Argb(255, 132, 130, 132), Argb(255, 0, 0, 0), Argb(255, 88, 87, 88),
                                  Argb(255, 44, 43, 44)};
    for (unsigned i = 0; i < 16; ++i)
        expect[i] = palette2[i & 3];
    ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
    ExpectPixels(pixels, expect);
}

TEST(ImgDxtDecode, ThreeColorModeKeepsTheMidpointForTransparentPixels) {
    // Colour 0 is the lower value here, and that order alone selects the three-colour mode. The u
    // suffix keeps 0xF800 << 16 from shifting into the sign bit of an int.
    uint32_t block[2] = {0x001F | 0xF800u << 16, ColorIndices([](unsigned i) { return i & 3; })};
    // The midpoint of 0 and 255 is 127.5 and rounds up to 128. Index 3 has the same colour with
    // alpha 0.
    const uint32_t palette[4] = {Argb(255, 0, 0, 255), Argb(255, 255, 0, 0), Argb(255, 128, 0, 128),
                                 Argb(0, 128, 0, 128)};
    uint32_t pixels[16], expect[16];
    for (unsigned i = 0; i < 16; ++i)
        expect[i] = palette[i & 3];
    ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
    ExpectPixels(pixels, expect);
    // Equal endpoints are the three-colour mode too.
    block[0] = 0x07E0 | 0x07E0 << 16;
    // Index 3 everywhere tells the modes apart: in the four-colour mode this pixel would be opaque
    // green, here it is green with alpha 0.
    block[1] = 0xFFFFFFFF;
    ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
    EXPECT_EQ(pixels[5], Argb(0, 0, 255, 0));
}

TEST(ImgDxtDecode, ExplicitAlpha) {
    // Nibble i holds the value i, lowest nibble first, and a 4-bit alpha widens by 17, so 15
    // becomes 255. Both colour ends are white and all indices 0, so the colour stays constant.
    uint32_t block[4] = {0x76543210, 0xFEDCBA98, 0xFFFF | 0xFFFFu << 16, 0};
    uint32_t pixels[16], expect[16];
    for (unsigned i = 0; i < 16; ++i)
        expect[i] = Argb(17 * i, 255, 255, 255);
    ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_STRAIGHT);
    ExpectPixels(pixels, expect);
    // The alpha decoder alone leaves the colour bits.
    for (unsigned i = 0; i < 16; ++i)
        pixels[i] = 0x00123456 + i;
    // The pixels go in with a zero top byte, so this shows that the colour bits survive, not what
    // happens to an alpha already there.
    ImgDxtDecodeExplicitAlpha(pixels, block);
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(pixels[i], (17 * i) << 24 | (0x123456 + i));
}

TEST(ImgDxtDecode, InterpolatedAlphaBothModes) {
    struct Case {
        unsigned a0, a1;
        unsigned values[8];
    };
    // The order of the ends selects the mode. 200 > 60 gives eight values: code 2 is (6 * 200 +
    // 60) / 7 = 180. 40 < 240 gives six: code 2 is (4 * 40 + 240) / 5 = 80, and codes 6 and 7 are
    // fixed at 0 and 255. Equal ends, as in 7 and 7, count as the six-value mode.
    const Case cases[] = {
        {200, 60, {200, 60, 180, 160, 140, 120, 100, 80}},  // 8 values: (8-n)a0 + (n-1)a1, rounded
        {40, 240, {40, 240, 80, 120, 160, 200, 0, 255}},    // 6 values, then exact 0 and 255
        {7, 7, {7, 7, 7, 7, 7, 7, 0, 255}},
        {255, 0, {255, 0, 219, 182, 146, 109, 73, 36}},
    };
    for (const Case& c : cases) {
        uint32_t block[4];
        // Multiplying by 5, an odd number, visits all eight codes in each run of eight pixels (0,
        // 5, 2, 7, 4, 1, 6, 3), so each palette entry is checked twice.
        InterpAlphaBlock(block, c.a0, c.a1, [](unsigned i) { return (i * 5) & 7; });
        block[2] = 0xF800 | 0xF800u << 16;  // red, three-colour mode
        block[3] = 0;
        uint32_t pixels[16], expect[16];
        for (unsigned i = 0; i < 16; ++i)
            expect[i] = Argb(c.values[(i * 5) & 7], 255, 0, 0);
        ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT);
        // The trace names a case by its a0 alone, so a new case needs an a0 of its own to be
        // recognisable.
        SCOPED_TRACE(c.a0);
        ExpectPixels(pixels, expect);
    }
}

TEST(ImgDxtDecode, PremultipliedScaledAndAlphaOnly) {
    // DXT2: colour divided by alpha, clamped; alpha 0 keeps its colour.
    uint32_t block[4] = {0x8 | 0xF << 4, 0, 0x8410 | 0x8410u << 16, 0};
    uint32_t pixels[16];
    // The alpha nibbles are 8, 15 and then zeros: pixel 0 has alpha 136, pixel 1 has 255 and the
    // rest 0. The division rounds by adding half the alpha, hence the 68 below; green gives (255 *
    // 130 + 68) / 136 = 244.
    ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED);
    EXPECT_EQ(pixels[0], Argb(136, 248, 244, 248));  // (255 * 132 + 68) / 136
    EXPECT_EQ(pixels[1], Argb(255, 132, 130, 132));
    EXPECT_EQ(pixels[2], Argb(0, 132, 130, 132));
    block[2] = 0xFFFF | 0xFFFFu << 16;
    ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED);
    EXPECT_EQ(pixels[0], Argb(136, 255, 255, 255));  // above the alpha: clamped

    // DXTL: colour times alpha, alpha becomes opaque.
    InterpAlphaBlock(block, 100, 100, [](unsigned) { return 0u; });
    block[2] = 0xFFFF | 0xFFFFu << 16;
    block[3] = 0;
    ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_SCALED);
    // White scaled by alpha 100 is 255 * 100 / 255 = 100 in each channel.
    EXPECT_EQ(pixels[9], Argb(255, 100, 100, 100));

    // DXTA: no colour block at all.
    InterpAlphaBlock(block, 90, 30, [](unsigned i) { return i & 1; });
    ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE);
    // Words 2 and 3 still hold white from the step above, so a colour of 0 shows that they are not
    // read into the pixels.
    EXPECT_EQ(pixels[0], Argb(90, 0, 0, 0));
    EXPECT_EQ(pixels[1], Argb(30, 0, 0, 0));
}

TEST(ImgDxtEncode, WhiteBlock) {
    uint32_t pixels[16], out[4];
    // Starts at a value no block size has, so a count the encoder failed to write would be
    // noticed.
    unsigned words = 99;
    for (uint32_t& p : pixels)
        p = 0xFFFFFFFF;
    ImgDxtEncodeBlock(out, &words, pixels, IMG_DXT_ALPHA_NONE, IMG_DXT_COLOR_STRAIGHT);
    ASSERT_EQ(words, 2u);
    // Colour 0 is 0xFFFF and colour 1 is 0xFFFE. The ends differ by one so that colour 0 stays the
    // higher and the block reads as four-colour; index 0 then gives pure white.
    EXPECT_EQ(out[0], 0xFFFEFFFFu);
    EXPECT_EQ(out[1], 0u);
}

TEST(ImgDxtEncode, TransparentPixelsOfDxt1) {
    uint32_t pixels[16], out[4], decoded[16];
    unsigned words;
    // All below 128: colour0 = c - 1, colour1 = c, every index 3.
    for (uint32_t& p : pixels)
        p = Argb(127, 0x84, 0x82, 0x84);  // 565 0x8410
    ImgDxtEncodeBlock(out, &words, pixels, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
    ASSERT_EQ(words, 2u);
    // Colour 0 must not exceed colour 1, or index 3 would mean an opaque colour instead of a
    // transparent pixel.
    EXPECT_EQ(out[0], 0x840Fu | 0x8410u << 16);
    EXPECT_EQ(out[1], 0xFFFFFFFFu);
    ImgDxtDecodeBlock(decoded, out, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
    EXPECT_EQ(ChanA(decoded[0]), 0u);
    EXPECT_NE(decoded[0] & 0xFFFFFF, 0u);  // the midpoint colour, not black
    for (uint32_t& p : pixels)
        p = 0x00000000;
    ImgDxtEncodeBlock(out, &words, pixels, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
    // Black has no c - 1, so the pair becomes 0 and 1, which still keeps colour 0 the lower.
    EXPECT_EQ(out[0], 0x00010000u);
    EXPECT_EQ(out[1], 0xFFFFFFFFu);

    // One pixel of alpha 127 among opaque ones: three-colour mode, index 3 for it only.
    for (unsigned i = 0; i < 16; ++i)
        pixels[i] = Argb(255, 16 * i, 255 - 16 * i, 80);
    pixels[6] = Argb(127, 10, 10, 10);
    ImgDxtEncodeBlock(out, &words, pixels, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
    // Equal ends are allowed, since they select the three-colour mode as well.
    EXPECT_LE(out[0] & 0xFFFF, out[0] >> 16);
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(((out[1] >> (2 * i)) & 3) == 3, i == 6) << i;
}

TEST(ImgDxtEncode, InterpolatedAlpha) {
    struct Case {
        unsigned alphas[3];  // repeated over the block
        unsigned a0, a1;
    };
    // The ends are fitted to the alphas other than 0 and 255, which codes 6 and 7 supply. With
    // only one other value, such as 128, the second end is one higher, to stay in the six-value
    // mode. For 10, 20, 30 the ends run 30 to 10, and the palette values nearest to 20 are 19 and
    // 21, inside the tolerance of 2 below.
    const Case cases[] = {
        {{255, 255, 255}, 254, 255},  // six-value mode, code 7
        {{0, 0, 0}, 254, 255},        // six-value mode, code 6
        {{0, 255, 128}, 128, 129},    // six-value mode keeps 0 and 255 exact
        {{10, 20, 30}, 30, 10},       // eight-value mode
        {{77, 77, 77}, 77, 78},       // flat: exact
    };
    for (const Case& c : cases) {
        uint32_t pixels[16], block[2], decoded[16];
        for (unsigned i = 0; i < 16; ++i)
            pixels[i] = Argb(c.alphas[i % 3], 1, 2, 3);
        ImgDxtEncodeInterpAlpha(block, pixels);
        SCOPED_TRACE(c.alphas[2]);
        EXPECT_EQ(block[0] & 0xff, c.a0);
        EXPECT_EQ((block[0] >> 8) & 0xff, c.a1);
        for (unsigned i = 0; i < 16; ++i)
            decoded[i] = 0x00abcdef;
        ImgDxtDecodeInterpAlpha(decoded, block);
        for (unsigned i = 0; i < 16; ++i) {
            unsigned want = c.alphas[i % 3], got = ChanA(decoded[i]);
            EXPECT_EQ(decoded[i] & 0xffffff, 0xabcdefu);
            // Comparing the first two alphas is enough to spot a flat case, because the mixed
            // cases in the table all differ there.
            if (want == 0 || want == 255 || c.alphas[0] == c.alphas[1])
                EXPECT_EQ(got, want) << i;
            else
                EXPECT_LE(std::abs((int)got - (int)want), 2) << i;
        }
    }
    // A ramp over the whole range: the decoded alpha stays within half a step.
    uint32_t pixels[16], block[2], decoded[16] = {};
    for (unsigned i = 0; i < 16; ++i)
        pixels[i] = Argb(17 * i, 0, 0, 0);
    ImgDxtEncodeInterpAlpha(block, pixels);
    ImgDxtDecodeInterpAlpha(decoded, block);
    // The bound has room for either mode: eight values over 0 to 255 lie about 36 apart, and six
    // values over 17 to 238 about 44, so the nearest is at most some 18 or 22 away.
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_LE(std::abs((int)ChanA(decoded[i]) - (int)(17 * i)), 26) << i;
}

TEST(ImgDxtEncode, ExplicitAlphaRounds) {
    uint32_t pixels[16], block[2];
    // Pixels 0 and 1 sit on either side of the rounding point between nibbles 0 and 1, which is
    // 8.5: 8 goes down to 0 and 9 up to 1. The others are exact multiples of 17, so nibble i is
    // again i.
    for (unsigned i = 0; i < 16; ++i)
        pixels[i] = Argb(i == 0 ? 8 : i == 1 ? 9 : 17 * i, 0, 0, 0);
    ImgDxtEncodeExplicitAlpha(block, pixels);
    EXPECT_EQ(block[0], 0x76543210u);
    EXPECT_EQ(block[1], 0xFEDCBA98u);
}

TEST(ImgDxtEncode, ScaledColorOfDxtl) {
    uint32_t pixels[16], out[4], decoded[16];
    unsigned words;
    for (uint32_t& p : pixels)
        p = Argb(33, 100, 50, 25);
    ImgDxtEncodeBlock(out, &words, pixels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_SCALED);
    ASSERT_EQ(words, 4u);
    // The source alpha of 33 is dropped, as this format stores brightness in the alpha block. Red
    // is the largest channel and becomes 100 * 255 / 100 = 255; green and blue are scaled alike
    // and lose a little in 6 and 5 bits, hence the tolerance of 2 for them after decoding.
    EXPECT_EQ(out[0] & 0xff, 100u);                // alpha carries max(R, G, B)
    EXPECT_EQ((out[2] & 0xffff) >> 11, 31u);      // red scaled up to 255
    ImgDxtDecodeBlock(decoded, out, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_SCALED);
    for (uint32_t p : decoded) {
        EXPECT_EQ(ChanA(p), 255u);
        EXPECT_EQ(ChanR(p), 100u);
        EXPECT_LE(std::abs((int)ChanG(p) - 50), 2);
        EXPECT_LE(std::abs((int)ChanB(p) - 25), 2);
    }
}

TEST(ImgDxtEncode, PremultipliedRoundTrip) {
    uint32_t pixels[16], out[4], decoded[16];
    unsigned words;
    for (unsigned i = 0; i < 16; ++i)
        pixels[i] = Argb(255, 200, 100, 50);
    // One transparent pixel among opaque ones. Premultiplying leaves the opaque ones unchanged, so
    // they can be compared with the plain source colour.
    pixels[3] = Argb(0, 200, 100, 50);
    ImgDxtEncodeBlock(out, &words, pixels, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED);
    ASSERT_EQ(words, 4u);
    ImgDxtDecodeBlock(decoded, out, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED);
    EXPECT_EQ(ChanA(decoded[3]), 0u);
    EXPECT_EQ(ChanA(decoded[0]), 255u);
    // Within the refinement's stopping distance (see Gradients).
    EXPECT_LE(std::abs((int)ChanR(decoded[0]) - 200), 6);
    EXPECT_LE(std::abs((int)ChanG(decoded[0]) - 100), 6);
    EXPECT_LE(std::abs((int)ChanB(decoded[0]) - 50), 6);
    // DXTA writes the alpha block only.
    ImgDxtEncodeBlock(out, &words, pixels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE);
    EXPECT_EQ(words, 2u);
}

TEST(ImgDxtEncode, SolidColor) {
    struct Case {
        uint32_t color;
        unsigned allowThree;
        uint32_t c0, c1, index;
    };
    // With three colours allowed, 0x0020 and 0x0821 widen to (0, 4, 0) and (8, 4, 8), whose
    // midpoint is exactly 4, 4, 4. Without them the ends swap to keep colour 0 the higher, and
    // index 3 gives 8 / 3, rounded to 3, in red and blue. Black without three colours must use
    // index 1, since colour 0 has to be above colour 1 and so cannot be 0.
    const Case cases[] = {
        {Argb(255, 4, 4, 4), 1, 0x0020, 0x0821, 2},  // the midpoint is exactly 4
        {Argb(255, 4, 4, 4), 0, 0x0821, 0x0020, 3},
        {Argb(255, 255, 255, 255), 0, 0xFFFF, 0xFFFE, 0},
        {Argb(255, 0, 0, 0), 0, 0x0001, 0x0000, 1},
        {Argb(255, 0, 0, 0), 1, 0x0000, 0x0000, 2},
    };
    for (const Case& c : cases) {
        uint32_t block[2];
        ImgDxtEncodeSolidColor(block, c.color, c.allowThree);
        SCOPED_TRACE(testing::Message() << std::hex << c.color << " " << c.allowThree);
        EXPECT_EQ(block[0] & 0xffff, c.c0);
        EXPECT_EQ(block[0] >> 16, c.c1);
        // The multiplication repeats a 2-bit index for all 16 pixels: index 2 gives 0xAAAAAAAA.
        EXPECT_EQ(block[1], c.index * 0x55555555u);
    }
    uint32_t block[2], decoded[16];
    ImgDxtEncodeSolidColor(block, Argb(255, 4, 4, 4), 1);
    ImgDxtDecodeBlock(decoded, block, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
    EXPECT_EQ(decoded[0], Argb(255, 4, 4, 4));
    ImgDxtEncodeSolidColor(block, Argb(255, 4, 4, 4), 0);
    ImgDxtDecodeBlock(decoded, block, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
    EXPECT_EQ(decoded[0], Argb(255, 3, 4, 3));  // green is exact in 6 bits

    ImgDxtEncodeSolidAlpha(block, 0x5a);
    // Both ends hold the same alpha and all codes are 0, so each pixel reads the first end.
    EXPECT_EQ(block[0], 0x5a5au);
    EXPECT_EQ(block[1], 0u);
}

// Every grey and every pure channel value, through the solid-colour encoder:
// the four-colour palette reaches within 2 of any 8-bit value.
TEST(ImgDxtEncode, SolidColorError) {
    for (unsigned v = 0; v < 256; ++v) {
        const uint32_t colors[4] = {Argb(255, v, v, v), Argb(255, v, 0, 0), Argb(255, 0, v, 0), Argb(255, 0, 0, v)};
        for (uint32_t color : colors) {
            uint32_t block[2], decoded[16];
            ImgDxtEncodeSolidColor(block, color, 0);
            ImgDxtDecodeBlock(decoded, block, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
            EXPECT_LE(MaxChannelError(decoded[0], color), 2u) << std::hex << color;
        }
    }
}

// A flat block of any 565 colour decodes exactly; a flat block of any other
// colour within 2 per channel (the thirds of the palette).
TEST(ImgDxtEncode, FlatBlocks) {
    uint32_t pixels[16], out[4], decoded[16];
    unsigned words;
    // A fixed seed repeats the same colours from run to run with one C library. The order in which
    // the three rand() arguments below are evaluated is up to the compiler, so the channels may
    // trade values between builds; the bounds have to hold for any colour.
    srand(7);
    for (unsigned round = 0; round < 2000; ++round) {
        uint32_t c = (unsigned)rand() & 0xffff;
        // Odd rounds widen a 565 value by repeating its top bits, as the decoder does: 0x8410
        // becomes 132, 130, 132. Such a colour can be an end of the palette, so no error is
        // allowed for it. Even rounds take any 8-bit colour.
        uint32_t color = round & 1 ? Argb(255, ((c >> 11) << 3) | (c >> 13), (((c >> 5) & 63) << 2) | ((c >> 9) & 3),
                                          ((c & 31) << 3) | ((c >> 2) & 7))
                                   : Argb(255, rand() & 255, rand() & 255, rand() & 255);
        for (uint32_t& p : pixels)
            p = color;
        ImgDxtEncodeBlock(out, &words, pixels, IMG_DXT_ALPHA_NONE, IMG_DXT_COLOR_STRAIGHT);
        ImgDxtDecodeBlock(decoded, out, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
        for (unsigned i = 0; i < 16; ++i) {
            ASSERT_EQ(decoded[i], decoded[0]);
            ASSERT_LE(MaxChannelError(decoded[i], color), round & 1 ? 0u : 2u) << std::hex << color;
        }
    }
}

// Gradients along each channel and across all three. The refinement stops
// once the average luma/chroma distance per pixel is below 2^19, some 6 levels
// of red, so the bound is coarser than the best possible fit: at most 10 per
// channel and 3.6 on average over these blocks.
TEST(ImgDxtEncode, Gradients) {
    uint32_t pixels[16], source[16], out[4], decoded[16];
    unsigned words, worst = 0;
    double sum = 0;
    unsigned count = 0;
    for (unsigned base = 0; base < 200; base += 7) {
        for (unsigned step = 1; step <= 4; ++step) {
            for (unsigned kind = 0; kind < 4; ++kind) {
                for (unsigned i = 0; i < 16; ++i) {
                    // Kinds 0 to 2 ramp one channel across each row and repeat the row four times.
                    // Kind 3 runs through all 16 pixels in half steps, with red and green rising
                    // while blue falls. The largest v is 196 + 4 * 15 / 2 = 226, so the clamp
                    // below takes effect only if the loops are widened.
                    unsigned v = base + step * (i % 4 + 4 * (kind == 3 ? i / 4 : 0)) / (kind == 3 ? 2 : 1);
                    v = v > 255 ? 255 : v;
                    unsigned r = kind == 0 || kind == 3 ? v : 90, g = kind == 1 || kind == 3 ? v : 160;
                    unsigned b = kind == 2 ? v : kind == 3 ? 255 - v : 40;
                    // The error is measured against this separate copy, so it stays correct
                    // whatever the encoder does to its input array.
                    source[i] = pixels[i] = Argb(255, r, g, b);
                }
                ImgDxtEncodeBlock(out, &words, pixels, IMG_DXT_ALPHA_NONE, IMG_DXT_COLOR_STRAIGHT);
                ImgDxtDecodeBlock(decoded, out, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
                for (unsigned i = 0; i < 16; ++i) {
                    unsigned e = MaxChannelError(decoded[i], source[i]);
                    worst = e > worst ? e : worst;
                    // Adds the worst channel of each pixel, so the average checked below is of
                    // worst channels, not of all channels.
                    sum += e;
                    ++count;
                }
            }
        }
    }
    EXPECT_LE(worst, 10u);
    EXPECT_LE(sum / count, 3.6);
}

TEST(ImgAlpha, Tables) {
    ImgAlphaInit();  // already ran at start-up; harmless again
    // The first index is a 4-bit alpha and the second an 8-bit value, giving value * alpha / 15:
    // 255 * 7 / 15 = 119.
    EXPECT_EQ(g_alphaBlendTable[7][255], 119u);
    EXPECT_EQ(g_alphaBlendTable[8][255], 136u);
    EXPECT_EQ(g_alphaBlendTable[15][200], 200u);
    EXPECT_EQ(g_alphaBlendTable[0][200], 0u);
    // The expanded alpha is already in the top byte of a pixel: 15 * 17 = 0xFF and 1 * 17 = 0x11.
    EXPECT_EQ(g_alphaExpandTable[15], 0xFF000000u);
    EXPECT_EQ(g_alphaExpandTable[1], 0x11000000u);
}

TEST(ImgDxtDeath, Preconditions) {
    uint32_t pixels[16], block[4] = {};
    // Each statement runs in a child process, which must exit with code 1 and print text matching
    // the pattern, so rewording those messages breaks this test.
    EXPECT_EXIT(ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_NONE, IMG_DXT_COLOR_STRAIGHT),
                testing::ExitedWithCode(1), "No valid case for switch variable 'alphaEnc'");
    // 256 is the first value that no longer fits the 8 bits of an alpha end.
    EXPECT_EXIT(ImgDxtEncodeSolidAlpha(block, 256), testing::ExitedWithCode(1), "alpha <= 0xff");
}

}  // namespace
