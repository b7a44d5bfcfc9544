/*
 * Tests alpha sampling from DXT5 blocks and the in-place unpacking of alpha for ARGB 8888 and
 * DXT5. Dxt5Block packs endpoints and codes into raw blocks, which go either to ImgSampleAlpha
 * through Sample or to ImgUnpack as a table of level pointers. Unpacking overwrites its input, so
 * the tests compare the same memory afterwards with known values or with a copy taken before.
 * Formats without a routine must end the process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgunpack.h"

namespace {

// A DXT5 block: alpha endpoints, one code per texel, colour block zero.
struct Dxt5Block {
    uint8_t bytes[16];

    Dxt5Block(unsigned a0, unsigned a1, const unsigned codes[16] = nullptr) {
        // The endpoints fill the two low bytes and the 3-bit codes follow from bit 16, so texel 15
        // ends at bit 63. The 8-byte copy relies on little-endian order. Without codes each texel
        // has code 0 and reads as a0.
        uint64_t alpha = a0 | a1 << 8;
        for (unsigned t = 0; codes && t < 16; ++t)
            alpha |= (uint64_t)codes[t] << (16 + 3 * t);
        memcpy(bytes, &alpha, 8);
        memset(bytes + 8, 0, 8);
    }
};

unsigned Sample(const void* bits, Coord2u dims, float u, float v) {
    return ImgSampleAlpha(bits, GR_FORMAT_DXT5, dims, {u, v});
}

TEST(ImgSampleAlpha, Corners) {
    // 16 x 16: block b has endpoints (b, 255 - b), texel t code t & 7 ...
    std::vector<Dxt5Block> blocks;
    unsigned codes[16];
    for (unsigned t = 0; t < 16; ++t)
        codes[t] = t < 15 ? 1 : 0;
    for (unsigned b = 0; b < 16; ++b)
        blocks.emplace_back(10 + b, 100, codes);
    // ... so texel 15 of a block answers a0 and the others a1.
    EXPECT_EQ(Sample(blocks.data(), {16, 16}, 0, 0), 100u);
    // Block 15 has a0 = 10 + 15 = 25, so the answer also identifies the block that was read.
    EXPECT_EQ(Sample(blocks.data(), {16, 16}, 1, 1), 25u);  // texel (15, 15): block 15, texel 15
    EXPECT_EQ(Sample(blocks.data(), {16, 16}, 0.25f, 0), 100u);
    // x = floor(0.2 * 15) = 3 and y = floor(1 * 15) = 15: block 12, texel 15.
    EXPECT_EQ(Sample(blocks.data(), {16, 16}, 0.2f, 1), 22u);
    // One row of blocks: blocks per row round the width up.
    EXPECT_EQ(Sample(blocks.data(), {6, 2}, 1, 1), 100u);
}

// With a0 > a1 the codes 2 to 7 are steps of a seventh: code 2 is (6 * 200 + 100) / 7 = 185.7,
// rounded to 186. Otherwise codes 2 to 5 are steps of a fifth, such as (4 * 100 + 200) / 5 = 120,
// and codes 6 and 7 mean 0 and 255.
TEST(ImgSampleAlpha, InterpolationKnownAnswers) {
    struct Case {
        unsigned a0, a1, code, alpha;
    } cases[] = {
        {200, 100, 2, 186}, {200, 100, 7, 114}, {100, 200, 2, 120}, {100, 200, 5, 180},
        {100, 200, 6, 0},   {100, 200, 7, 255}, {100, 200, 0, 100}, {100, 200, 1, 200},
    };
    for (const Case& c : cases) {
        unsigned codes[16];
        for (unsigned& code : codes)
            code = c.code;
        const Dxt5Block block(c.a0, c.a1, codes);
        EXPECT_EQ(Sample(block.bytes, {4, 4}, 0.5f, 0.5f), c.alpha) << c.a0 << " " << c.a1 << " " << c.code;
    }
}

TEST(ImgUnpack, Registry) {
    // Two formats with two selectors each make the four nodes.
    EXPECT_EQ(ImgUnpackRegistry().Count(), 4u);
    const unsigned key[2] = {GR_FORMAT_DXT5, 1};
    EXPECT_EQ(ImgUnpackHash(key), (unsigned)GR_FORMAT_DXT5 << 1);
    EXPECT_NE(ImgUnpackFindNode(GR_FORMAT_ARGB8888, IMG_UNPACK_LOWER), nullptr);
    EXPECT_EQ(ImgUnpackFindNode(GR_FORMAT_DXT1, IMG_UNPACK_LOWER), nullptr);
    EXPECT_EQ(ImgUnpackFindNode(GR_FORMAT_DXT5, 2), nullptr);
}

TEST(ImgUnpack, ArgbMappings) {
    // The lower half doubles alpha and saturates, so 127 gives 254 and 128 gives 255. The upper
    // half gives 0 up to 128 and then twice the excess: 200 becomes 2 * 72 = 144.
    const unsigned alphas[] = {0, 100, 127, 128, 200, 255};
    const unsigned lower[] = {0, 200, 254, 255, 255, 255};
    const unsigned upper[] = {0, 0, 0, 0, 144, 254};
    for (unsigned selector : {IMG_UNPACK_LOWER, IMG_UNPACK_UPPER}) {
        uint32_t texels[6];
        for (unsigned i = 0; i < 6; ++i)
            texels[i] = alphas[i] << 24 | 0x123456;
        void* levels[] = {texels};
        ImgUnpack(levels, GR_FORMAT_ARGB8888, {3, 2}, 1, selector);
        for (unsigned i = 0; i < 6; ++i) {
            EXPECT_EQ(texels[i] >> 24, selector ? lower[i] : upper[i]) << alphas[i];
            EXPECT_EQ(texels[i] & 0xFFFFFF, 0x123456u);
        }
    }
}

TEST(ImgUnpack, Dxt5ThroughTheAlphaBlock) {
    // 8 x 4 (two solid blocks, 100 and 60) and its 4 x 2 level (100).
    Dxt5Block blocks[3] = {{100, 100}, {60, 60}, {100, 100}};
    // The marker has to be in place before unpacking, so that the last loop can tell an untouched
    // colour block from a rewritten one.
    memset(blocks[0].bytes + 8, 0xA5, 8);
    void* levels[] = {blocks[0].bytes, blocks[2].bytes};
    ImgUnpack(levels, GR_FORMAT_DXT5, {8, 4}, 2, IMG_UNPACK_LOWER);
    uint32_t pixels[16];
    for (Dxt5Block* b : {&blocks[0], &blocks[1], &blocks[2]}) {
        uint32_t block[2];
        memcpy(block, b->bytes, 8);
        // Each decoded pixel carries its alpha in the top byte. The shift below drops the other
        // bits, which this test does not set.
        ImgDxtDecodeInterpAlpha(pixels, block);
        for (uint32_t p : pixels)
            EXPECT_EQ(p >> 24, b == &blocks[1] ? 120u : 200u);
    }
    // The colour block is not touched.
    for (unsigned i = 8; i < 16; ++i)
        EXPECT_EQ(blocks[0].bytes[i], 0xA5);
}

// A block with a0 = 0 must keep all its bytes under either selector, although its other endpoint
// is 200. The codes run through all eight values, so each kind of code is covered.
TEST(ImgUnpack, Dxt5BlocksStartingAtZeroStay) {
    unsigned codes[16];
    for (unsigned t = 0; t < 16; ++t)
        codes[t] = t % 8;
    for (unsigned selector : {IMG_UNPACK_LOWER, IMG_UNPACK_UPPER}) {
        const Dxt5Block original(0, 200, codes);
        Dxt5Block block = original;
        void* levels[] = {block.bytes};
        ImgUnpack(levels, GR_FORMAT_DXT5, {4, 4}, 1, selector);
        EXPECT_EQ(0, memcmp(block.bytes, original.bytes, 16));
    }
}

// Each statement runs in a child process that must exit with code 1 and print text matching the
// pattern, so the test program itself goes on.
TEST(ImgUnpackDeath, FormatsWithoutRoutine) {
    uint8_t block[8] = {};
    void* levels[] = {block};
    EXPECT_EXIT(ImgUnpack(levels, GR_FORMAT_DXT1, {4, 4}, 1, IMG_UNPACK_LOWER), testing::ExitedWithCode(1),
                "unpack");
    EXPECT_EXIT(ImgSampleAlpha(block, GR_FORMAT_DXT1, {4, 4}, {0, 0}), testing::ExitedWithCode(1),
                "format == GR_FORMAT_DXT5");
    EXPECT_EXIT(ImgSampleAlpha(block, GR_FORMAT_DXT5, {4, 4}, {1.5f, 0}), testing::ExitedWithCode(1), "uv.x >= 0");
}

}  // namespace
