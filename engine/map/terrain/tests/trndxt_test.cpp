#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "base/rtl/endian.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/map/terrain/trndxt.h"

namespace {

using Block8 = std::array<uint8_t, 8>;
using Block16 = std::array<uint8_t, 16>;

Block8 ColourBlock(unsigned c0, unsigned c1, uint32_t indices) {
    Block8 b;
    LePut16(b.data(), c0);
    LePut16(b.data() + 2, c1);
    LePut32(b.data() + 4, indices);
    return b;
}

// A DXT3 layer: alpha nibbles (texel t at bits 4t), then a colour block.
Block16 Layer(uint64_t alpha, const Block8& colour) {
    Block16 b;
    LePut64(b.data(), alpha);
    memcpy(b.data() + 8, colour.data(), 8);
    return b;
}

const uint64_t OPAQUE = ~0ull;
const uint64_t CLEAR = 0;

// A layer of one colour (c0 = c1, indices 0).
Block16 Solid(uint64_t alpha, unsigned rgb565) {
    return Layer(alpha, ColourBlock(rgb565, rgb565, 0));
}

unsigned Rgb565(unsigned r5, unsigned g6, unsigned b5) {
    return r5 << 11 | g6 << 5 | b5;
}

// The 16 texels of a DXT1 block as the image library decodes them, back in 5:6:5.
std::array<unsigned, 16> Decode1(const Block8& block) {
    uint32_t words[2] = {LeGet32(block.data()), LeGet32(block.data() + 4)};
    uint32_t pixels[16];
    ImgDxtDecodeBlock(pixels, words, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
    std::array<unsigned, 16> out;
    for (unsigned t = 0; t < 16; ++t) {
        const uint32_t p = pixels[t];
        out[t] = Rgb565((p >> 19) & 31, (p >> 10) & 63, (p >> 3) & 31);
    }
    return out;
}

// The alphas of a DXT5 block as the image library decodes them.
std::array<unsigned, 16> DecodeAlpha5(const Block16& block) {
    uint32_t words[4];
    for (unsigned i = 0; i < 4; ++i)
        words[i] = LeGet32(block.data() + 4 * i);
    uint32_t pixels[16];
    ImgDxtDecodeBlock(pixels, words, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT);
    std::array<unsigned, 16> out;
    for (unsigned t = 0; t < 16; ++t)
        out[t] = pixels[t] >> 24;
    return out;
}

unsigned AlphaCode(const Block16& block, unsigned t) {
    uint64_t bits = 0;
    for (unsigned i = 0; i < 6; ++i)
        bits |= (uint64_t)block[2 + i] << (8 * i);
    return (bits >> (3 * t)) & 7;
}

struct AlphaResult {
    Block16 block;
    uint8_t reduced[4];
};

AlphaResult AlphaBlock(const std::array<uint8_t, 16>& values, uint32_t colourWord = 0x12345678) {
    // Rows 5 apart, as a light buffer's.
    std::vector<uint8_t> source(4 * 5, 0xEE);
    for (unsigned t = 0; t < 16; ++t)
        source[(t / 4) * 5 + t % 4] = values[t];
    std::vector<uint8_t> reduced(2 * 5, 0xEE);
    AlphaResult r;
    TrnDxtAlphaBlock(source.data(), 5, colourWord, r.block.data(), reduced.data());
    r.reduced[0] = reduced[0];
    r.reduced[1] = reduced[1];
    r.reduced[2] = reduced[5];
    r.reduced[3] = reduced[6];
    EXPECT_EQ(reduced[2], 0xEE) << "past the reduced block";
    return r;
}

TEST(TrnDxt, AlphaBlockKnownBlocks) {
    std::array<uint8_t, 16> flat;
    flat.fill(77);
    AlphaResult r = AlphaBlock(flat);
    EXPECT_EQ(r.block[0], 178);
    EXPECT_EQ(r.block[1], 178);
    for (unsigned t = 0; t < 16; ++t)
        EXPECT_EQ(AlphaCode(r.block, t), 0u);
    EXPECT_EQ(LeGet32(r.block.data() + 8), 0x12345678u);
    EXPECT_EQ(LeGet32(r.block.data() + 12), 0u);
    EXPECT_EQ(r.reduced[0], 77);

    // 0s and 255s: the 0s are the low end (code 0), the 255s the high end (code 1).
    std::array<uint8_t, 16> checks;
    for (unsigned t = 0; t < 16; ++t)
        checks[t] = (t + t / 4) % 2 ? 255 : 0;
    r = AlphaBlock(checks);
    EXPECT_EQ(r.block[0], 255);
    EXPECT_EQ(r.block[1], 0);
    for (unsigned t = 0; t < 16; ++t)
        EXPECT_EQ(AlphaCode(r.block, t), checks[t] ? 1u : 0u) << t;
    for (uint8_t v : r.reduced)
        EXPECT_EQ(v, 127);  // 510 / 4, rounded down
}

TEST(TrnDxt, AlphaBlockRampAndReduction) {
    // Values 10 + 7k: each sits on ramp position k exactly.
    std::array<uint8_t, 16> values;
    const unsigned ramp[16] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0};
    for (unsigned t = 0; t < 16; ++t)
        values[t] = (uint8_t)(10 + 7 * ramp[t]);
    const AlphaResult r = AlphaBlock(values);
    EXPECT_EQ(r.block[0], 245);
    EXPECT_EQ(r.block[1], 196);
    const unsigned codeOfPosition[8] = {0, 2, 3, 4, 5, 6, 7, 1};
    for (unsigned t = 0; t < 16; ++t)
        EXPECT_EQ(AlphaCode(r.block, t), codeOfPosition[ramp[t]]) << t;
    // The image library reads back 255 - value within rounding.
    const std::array<unsigned, 16> alpha = DecodeAlpha5(r.block);
    for (unsigned t = 0; t < 16; ++t)
        EXPECT_NEAR((int)alpha[t], 255 - values[t], 1) << t;
    // 2 x 2 averages, rounded down: (10 + 17 + 38 + 45) / 4 = 27.5.
    EXPECT_EQ(r.reduced[0], (10 + 17 + 38 + 45) / 4);
    EXPECT_EQ(r.reduced[1], (24 + 31 + 52 + 59) / 4);
    EXPECT_EQ(r.reduced[2], (59 + 52 + 31 + 24) / 4);
    EXPECT_EQ(r.reduced[3], (45 + 38 + 17 + 10) / 4);
}

// A one-layer blend re-encodes the layer's colours.
Block8 Blend(const Block16* layers, unsigned count) {
    static_assert(sizeof(Block16) == 16);
    const auto* first = reinterpret_cast<const uint8_t(*)[16]>(layers[0].data());
    Block8 out;
    TrnDxtBlend(first, first + count, out.data());
    return out;
}

Block8 Encode(const Block16& layer) {
    return Blend(&layer, 1);
}

// A layer whose texel t has the colour colours[t]: a block per texel would
// need 16 colours, so the fixture makes them from two endpoints and indices.
Block16 TwoEnds(unsigned c0, unsigned c1, const unsigned index[16]) {
    uint32_t indices = 0;
    for (unsigned t = 0; t < 16; ++t)
        indices |= index[t] << (2 * t);
    return Layer(OPAQUE, ColourBlock(c0, c1, indices));
}

TEST(TrnDxt, EncodeQuantisesByLuminance) {
    // Grey ramp along green: luminance 5 g. With endpoints green 0 and 3 the
    // four-colour palette is g 0, 3, 1, 2: luminance 0, 15, 5, 10, range 15.
    const unsigned index[16] = {0, 2, 3, 1, 0, 2, 3, 1, 0, 2, 3, 1, 0, 2, 3, 1};
    const Block8 out = Encode(TwoEnds(Rgb565(0, 0, 0), Rgb565(0, 3, 0), index));
    // c0 is the brighter colour, so steps 3, 0, 2, 1 take indices 0, 1, 2, 3.
    EXPECT_EQ(LeGet16(out.data()), Rgb565(0, 3, 0));
    EXPECT_EQ(LeGet16(out.data() + 2), Rgb565(0, 0, 0));
    // Range 15: multiplier 0x30000 / 15 = 13107, bias 2: q = ((d + 2) 13107) >> 16.
    // d 0 -> 0, 5 -> 1, 10 -> 2, 15 -> 3: indices 1, 3, 2, 0 for g 0, 1, 2, 3.
    const unsigned expected[4] = {1, 3, 2, 0};  // by green level
    const unsigned green[16] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
    const uint32_t indices = LeGet32(out.data() + 4);
    for (unsigned t = 0; t < 16; ++t)
        EXPECT_EQ((indices >> (2 * t)) & 3, expected[green[t]]) << t;
    const std::array<unsigned, 16> decoded = Decode1(out);
    for (unsigned t = 0; t < 16; ++t)
        EXPECT_EQ(decoded[t], Rgb565(0, green[t], 0)) << t;
}

TEST(TrnDxt, EncodeSmallRangesReachBothEnds) {
    // Two texel colours a luminance step of 1, 2 or 3 apart: each keeps its own
    // endpoint (a multiplier held to 16 bits gave the bright ones the dark end).
    const struct {
        unsigned dark, bright;
    } cases[] = {
        {Rgb565(0, 0, 4), Rgb565(0, 0, 5)},   // range 1
        {Rgb565(0, 0, 3), Rgb565(0, 0, 5)},   // range 2
        {Rgb565(0, 2, 0), Rgb565(1, 2, 0)},   // range 3
        {Rgb565(7, 9, 2), Rgb565(7, 9, 3)},   // range 1 off grey
    };
    const unsigned index[16] = {0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0};
    for (const auto& c : cases) {
        const Block8 out = Encode(TwoEnds(c.dark, c.bright, index));
        const std::array<unsigned, 16> decoded = Decode1(out);
        for (unsigned t = 0; t < 16; ++t)
            EXPECT_EQ(decoded[t], index[t] ? c.bright : c.dark) << std::hex << c.bright << " texel " << t;
    }
}

TEST(TrnDxt, EncodeLuminanceStepsOfFour) {
    // Blues lo .. lo + 4 (luminance steps of 1, range 4) quantise to 0, 0, 1, 2, 3.
    // Five colours need a fixture of two layers: the blend of a half-covering
    // layer over a base gives exact mixes only at nibble 0 and 15, so the
    // texels are built from two opaque layers' colours with a mask instead.
    const unsigned lo = 10;
    const unsigned blue[16] = {10, 11, 12, 13, 14, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 14};
    // Base: blue 10 (index 0) or 14 (index 1); top: blues 11, 12, 13 through a mask.
    uint32_t baseIdx = 0;
    for (unsigned t = 0; t < 16; ++t)
        baseIdx |= (blue[t] == 14 ? 1u : 0u) << (2 * t);
    const Block16 base = Layer(OPAQUE, ColourBlock(Rgb565(0, 0, lo), Rgb565(0, 0, 14), baseIdx));
    // Top colour block: c0 = 13 > c1 = 11 (four colours 13, 11, 12, 12), texels 1..3.
    const uint32_t topIdx = 1u << 2 | 2u << 4 | 0u << 6;
    const Block16 top = Layer(0xFFFull << 4, ColourBlock(Rgb565(0, 0, 13), Rgb565(0, 0, 11), topIdx));
    const Block16 layers[2] = {base, top};
    const Block8 out = Blend(layers, 2);
    EXPECT_EQ(LeGet16(out.data()), Rgb565(0, 0, 14));
    EXPECT_EQ(LeGet16(out.data() + 2), Rgb565(0, 0, 10));
    const unsigned step[5] = {0, 0, 1, 2, 3};
    const unsigned indexOfStep[4] = {1, 3, 2, 0};
    const uint32_t indices = LeGet32(out.data() + 4);
    for (unsigned t = 0; t < 16; ++t)
        EXPECT_EQ((indices >> (2 * t)) & 3, indexOfStep[step[blue[t] - lo]]) << t;
}

TEST(TrnDxt, EncodeEqualLuminance) {
    // One colour everywhere: c0 = c1 and every index names one of them.
    Block8 out = Encode(Solid(OPAQUE, Rgb565(9, 20, 3)));
    EXPECT_EQ(LeGet16(out.data()), Rgb565(9, 20, 3));
    EXPECT_EQ(LeGet16(out.data() + 2), Rgb565(9, 20, 3));
    const uint32_t indices = LeGet32(out.data() + 4);
    for (unsigned t = 0; t < 16; ++t)
        EXPECT_LE((indices >> (2 * t)) & 3, 1u);
    // Two colours of one luminance (blue 5 = green 1): the endpoints are the
    // colours of the texels first and last in column order, and every texel
    // takes step 0, the first one's: luminance alone tells colours apart.
    const unsigned index[16] = {0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1};
    out = Encode(TwoEnds(Rgb565(0, 0, 5), Rgb565(0, 1, 0), index));
    EXPECT_EQ(LeGet16(out.data()), Rgb565(0, 1, 0));
    EXPECT_EQ(LeGet16(out.data() + 2), Rgb565(0, 0, 5));
    for (unsigned v : Decode1(out))
        EXPECT_EQ(v, Rgb565(0, 0, 5));
}

TEST(TrnDxt, BlendByAlphaNibble) {
    const unsigned base = Rgb565(31, 0, 0);
    const unsigned over = Rgb565(0, 63, 31);
    // Nibble n per texel: texel t gets n = t, so a = 17 t.
    uint64_t alpha = 0;
    for (unsigned t = 0; t < 16; ++t)
        alpha |= (uint64_t)t << (4 * t);
    const Block16 layers[2] = {Solid(0x1234, base), Solid(alpha, over)};  // the base's alpha is ignored
    const std::array<unsigned, 16> decoded = Decode1(Blend(layers, 2));
    // Texel 15 (a = 255) is the layer's colour; texel 0 (a = 0) the base's, up
    // to the factor 258 and the re-encoding to two endpoints.
    EXPECT_EQ(decoded[15], over);
    EXPECT_EQ(decoded[0], (((255 * 31) * 258) >> 16) << 11);
    // A transparent layer is skipped: the base stands.
    const Block16 clear[2] = {Solid(OPAQUE, base), Solid(CLEAR, over)};
    EXPECT_EQ(Decode1(Blend(clear, 2))[7], (((255 * 31) * 258) >> 16) << 11);
}

TEST(TrnDxt, CompositeChoosesTheVisibleLayers) {
    const Block16 bottom = Layer(0x5555, ColourBlock(Rgb565(1, 2, 3), Rgb565(0, 0, 0), 0x1B1B1B1B));
    const Block16 middleFull = Layer(OPAQUE, ColourBlock(Rgb565(4, 5, 6), Rgb565(1, 1, 1), 0xE4E4E4E4));
    const Block16 middleClear = Layer(CLEAR, ColourBlock(Rgb565(7, 8, 9), 0, 0));
    const Block16 middleHalf = Layer(0xF0F0F0F0F0F0F0F0ull, ColourBlock(Rgb565(10, 11, 12), 0, 0));
    const Block16 topFull = Layer(OPAQUE, ColourBlock(Rgb565(13, 14, 15), Rgb565(2, 2, 2), 0x12345678));
    const Block16 topClear = Layer(CLEAR, ColourBlock(Rgb565(16, 17, 18), 0, 0));
    const Block16 topHalf = Layer(0x0F0F0F0F0F0F0F0Full, ColourBlock(Rgb565(19, 20, 21), 0, 0));
    auto colour = [](const Block16& b) {
        Block8 c;
        memcpy(c.data(), b.data() + 8, 8);
        return c;
    };
    const Block16 bm[2] = {bottom, middleHalf};
    const Block16 mt[2] = {middleFull, topHalf};
    const Block16 bmt[3] = {bottom, middleHalf, topHalf};
    const Block8 blended[3] = {Blend(bm, 2), Blend(mt, 2), Blend(bmt, 3)};
    const struct {
        const char* what;
        Block16 layers[3];
        Block8 expected;
    } cases[] = {
        {"top full", {bottom, middleHalf, topFull}, colour(topFull)},
        {"top clear, middle full", {bottom, middleFull, topClear}, colour(middleFull)},
        {"top and middle clear", {bottom, middleClear, topClear}, colour(bottom)},
        {"top clear, middle part", {bottom, middleHalf, topClear}, blended[0]},
        {"top part over full middle", {bottom, middleFull, topHalf}, blended[1]},
        {"top part over part middle", {bottom, middleHalf, topHalf}, blended[2]},
    };
    for (const auto& c : cases) {
        Block8 out;
        TrnDxtComposite(reinterpret_cast<const uint8_t(*)[16]>(c.layers[0].data()), out.data());
        EXPECT_EQ(out, c.expected) << c.what;
    }
    // The blends themselves: half the texels show the upper layer's colour.
    EXPECT_EQ(Decode1(blended[1])[0], Rgb565(19, 20, 21));
    EXPECT_EQ(Decode1(blended[1])[1], Rgb565(1, 1, 1));
}

// Four blocks of a 2 x 2 group, a row of blocks 3 wide (stride 3).
std::vector<uint8_t> Group(const Block8 blocks[4]) {
    std::vector<uint8_t> row(2 * 3 * 8, 0xCD);
    for (unsigned q = 0; q < 4; ++q)
        memcpy(row.data() + ((q >> 1) * 3 + (q & 1)) * 8, blocks[q].data(), 8);
    return row;
}

TEST(TrnDxt, ReduceAveragesQuadrants) {
    // Four one-colour blocks: each becomes its quadrant of the result.
    const Block8 solids[4] = {ColourBlock(Rgb565(31, 0, 0), Rgb565(31, 0, 0), 0),
                              ColourBlock(Rgb565(0, 63, 0), Rgb565(0, 63, 0), 0),
                              ColourBlock(Rgb565(0, 0, 31), Rgb565(0, 0, 31), 0),
                              ColourBlock(Rgb565(31, 63, 31), Rgb565(31, 63, 31), 0)};
    std::vector<uint8_t> group = Group(solids);
    Block8 out;
    TrnDxtReduce(group.data(), 3, out.data());
    const std::array<unsigned, 16> decoded = Decode1(out);
    // The result holds only two endpoints: the darkest (blue, luminance 31)
    // and the brightest (white); red (93) and green (315) fall on the steps
    // between, as the luminance says.
    const unsigned white = Rgb565(31, 63, 31), blue = Rgb565(0, 0, 31);
    EXPECT_EQ(decoded[15], white);
    EXPECT_EQ(decoded[8], blue);
    EXPECT_EQ(LeGet16(out.data()), white);
    EXPECT_EQ(LeGet16(out.data() + 2), blue);
    // Every texel of a quadrant has the same index.
    const uint32_t indices = LeGet32(out.data() + 4);
    for (unsigned q = 0; q < 4; ++q) {
        const unsigned first = (indices >> (2 * (8 * (q >> 1) + 2 * (q & 1)))) & 3;
        for (unsigned i = 0; i < 2; ++i)
            for (unsigned j = 0; j < 2; ++j)
                EXPECT_EQ((indices >> (2 * (4 * (2 * (q >> 1) + i) + 2 * (q & 1) + j))) & 3, first) << q;
    }

    // Within a block: texels 2 x 2 averaged, rounded down per component.
    // Block 0 alternates two greens by column; the others are all green 10.
    const unsigned g10 = Rgb565(0, 10, 0);
    const Block8 mixed[4] = {ColourBlock(Rgb565(0, 21, 0), Rgb565(0, 0, 0), 0x44444444), ColourBlock(g10, g10, 0),
                             ColourBlock(g10, g10, 0), ColourBlock(g10, g10, 0)};
    group = Group(mixed);
    TrnDxtReduce(group.data(), 3, out.data());
    // (21 + 0 + 21 + 0) / 4 = 10.5 -> 10: one colour throughout.
    for (unsigned v : Decode1(out))
        EXPECT_EQ(v, g10);
}

TEST(TrnDxt, ReduceReadsThreeColourBlocksAsTheDeviceDoes) {
    // c0 <= c1: index 2 is the midpoint and index 3 black, as the device shows
    // the block (read as four colours, index 3 would be a light grey).
    const unsigned c0 = Rgb565(10, 20, 10), c1 = Rgb565(20, 40, 20);
    const Block8 three = ColourBlock(c0, c1, 0xFFFFFFFF);  // every texel index 3
    const Block8 mid = ColourBlock(c0, c1, 0xAAAAAAAA);    // every texel index 2
    const Block8 blocks[4] = {three, mid, three, mid};
    const std::vector<uint8_t> group = Group(blocks);
    Block8 out;
    TrnDxtReduce(group.data(), 3, out.data());
    const std::array<unsigned, 16> decoded = Decode1(out);
    // The image library agrees on what the source blocks show: index 3 transparent.
    uint32_t words[2] = {LeGet32(three.data()), LeGet32(three.data() + 4)};
    uint32_t pixels[16];
    ImgDxtDecodeBlock(pixels, words, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
    EXPECT_EQ(pixels[0] >> 24, 0u);
    EXPECT_EQ(Decode1(mid)[0], Rgb565(15, 30, 15));
    EXPECT_EQ(decoded[0], 0u);
    EXPECT_EQ(decoded[3], Rgb565(15, 30, 15));
}

}  // namespace
