#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "base/rtl/endian.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/map/terrain/trnlightmap.h"

namespace {

// The inputs of a chunk's light, kept as plain arrays: shadow bits as a grid
// of 272 x 272 flags (the chunk's 256 and 8 of border on each side).
struct Chunk {
    std::vector<uint8_t> intensity = std::vector<uint8_t>(33 * 33, 255);
    std::vector<uint8_t> mask = std::vector<uint8_t>(TRN_SHADOW_MASK_BYTES, 0);
    std::vector<bool> bits = std::vector<bool>(272 * 272, false);

    void SetBit(int x, int y) { bits[(size_t)(y + 8) * 272 + (size_t)(x + 8)] = true; }
    bool GetBit(int x, int y) const { return bits[(size_t)(y + 8) * 272 + (size_t)(x + 8)]; }
    void MaskTile(unsigned tx, unsigned ty) { mask[ty * 4 + tx / 8] |= (uint8_t)(0x80 >> (tx % 8)); }

    // The shadow image as the codec writes it: rows of 34 bytes, leftmost bit high.
    std::vector<uint8_t> Image() const {
        std::vector<uint8_t> image(TRN_SHADOW_BYTES, 0);
        for (unsigned y = 0; y < 272; ++y)
            for (unsigned x = 0; x < 272; ++x)
                if (bits[y * 272 + x])
                    image[y * 34 + x / 8] |= (uint8_t)(0x80 >> (x % 8));
        return image;
    }

    std::vector<uint8_t> Light(unsigned level) const {
        const std::vector<uint8_t> image = Image();
        const TrnLightSource source = {intensity.data(), mask.data(), image.data()};
        std::vector<uint8_t> light(TRN_LIGHT_BYTES, 0xEE);
        // Two batches of rows, as the texturing runs level 0.
        TrnLightRows(source, level, 0, 16, light.data());
        TrnLightRows(source, level, 16, 16, light.data());
        return light;
    }
};

// The plane value at (i / n, j / n) of a tile, rounded half up, in floating point.
unsigned PlaneValue(const unsigned c[4], unsigned i, unsigned j, unsigned n) {
    const double u = (double)i / n, v = (double)j / n;
    const double value = u + v <= 1 ? c[0] + (c[1] - (double)c[0]) * u + (c[2] - (double)c[0]) * v
                                    : c[3] + (c[2] - (double)c[3]) * (1 - u) + (c[1] - (double)c[3]) * (1 - v);
    return (unsigned)std::floor(value + 0.5);
}

// The shadow weight of texel (x, y) at a level, and its maximum, from the flags.
unsigned Weight(const Chunk& chunk, unsigned level, int x, int y, unsigned* max) {
    auto count = [&](int x0, int y0, int size) {
        unsigned n = 0;
        for (int yy = y0; yy < y0 + size; ++yy)
            for (int xx = x0; xx < x0 + size; ++xx)
                n += chunk.GetBit(xx, yy);
        return n;
    };
    const int kernel[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    unsigned w = 0;
    switch (level) {
        case 0:
        case 1: {
            const int size = level ? 2 : 1;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    w += kernel[dy + 1][dx + 1] * count(size * (x + dx), size * (y + dy), size);
            *max = level ? 64 : 16;
            return w;
        }
        case 2:
            *max = 16;
            return count(4 * x, 4 * y, 4);
        default:
            *max = 64;
            return count(8 * x, 8 * y, 8);
    }
}

// Every texel of a level as the rules say, computed texel by texel.
std::vector<uint8_t> Expected(const Chunk& chunk, unsigned level) {
    const unsigned n = 8 >> level, side = 256 >> level;
    std::vector<uint8_t> light(TRN_LIGHT_BYTES, 0xEE);
    for (unsigned y = 0; y < side; ++y) {
        for (unsigned x = 0; x < side; ++x) {
            const unsigned tx = x / n, ty = y / n;
            if (chunk.mask[ty * 4 + tx / 8] & (0x80 >> (tx % 8))) {
                light[y * side + x] = 0;
                continue;
            }
            const uint8_t* g = &chunk.intensity[ty * 33 + tx];
            const unsigned c[4] = {g[0], g[1], g[33], g[34]};
            unsigned max;
            const unsigned w = Weight(chunk, level, (int)x, (int)y, &max);
            light[y * side + x] = (uint8_t)(PlaneValue(c, x % n, y % n, n) * (max - w) / max);
        }
    }
    return light;
}

TEST(TrnLightMap, FlatLightAtEveryLevel) {
    Chunk chunk;
    std::fill(chunk.intensity.begin(), chunk.intensity.end(), 143);
    for (unsigned level = 0; level < TRN_TILE_LEVELS; ++level) {
        const std::vector<uint8_t> light = chunk.Light(level);
        const unsigned side = 256 >> level;
        for (unsigned i = 0; i < side * side; ++i)
            ASSERT_EQ(light[i], 143) << "level " << level << " texel " << i;
        if (level) {
            EXPECT_EQ(light[side * side], 0xEE) << "past the level";
        }
    }
}

TEST(TrnLightMap, TwoTexelsPerTileKnownValues) {
    Chunk chunk;
    for (unsigned i = 0; i < chunk.intensity.size(); ++i)
        chunk.intensity[i] = (uint8_t)(i * 37 % 256);
    const std::vector<uint8_t> light = chunk.Light(2);
    // Tile (5, 9): c0, (c0 + c1 + 1) >> 1, (c0 + c2 + 1) >> 1, (c1 + c2 + 1) >> 1.
    const unsigned at = 9 * 33 + 5;
    const unsigned c0 = chunk.intensity[at], c1 = chunk.intensity[at + 1], c2 = chunk.intensity[at + 33];
    EXPECT_EQ(light[18 * 64 + 10], c0);
    EXPECT_EQ(light[18 * 64 + 11], (c0 + c1 + 1) >> 1);
    EXPECT_EQ(light[19 * 64 + 10], (c0 + c2 + 1) >> 1);
    EXPECT_EQ(light[19 * 64 + 11], (c1 + c2 + 1) >> 1);
    // One texel per tile: its top-left corner.
    EXPECT_EQ(chunk.Light(3)[9 * 32 + 5], c0);
}

TEST(TrnLightMap, EveryLevelAgainstTheRules) {
    // Varied corners, scattered shadow bits inside and around the chunk, two masked tiles.
    Chunk chunk;
    std::mt19937 random(75);
    for (uint8_t& v : chunk.intensity)
        v = (uint8_t)random();
    for (int i = 0; i < 6000; ++i)
        chunk.SetBit((int)(random() % 272) - 8, (int)(random() % 272) - 8);
    chunk.MaskTile(0, 0);
    chunk.MaskTile(17, 30);
    for (unsigned level = 0; level < TRN_TILE_LEVELS; ++level) {
        const std::vector<uint8_t> light = chunk.Light(level);
        const std::vector<uint8_t> expected = Expected(chunk, level);
        const unsigned side = 256 >> level;
        for (unsigned i = 0; i < side * side; ++i)
            ASSERT_EQ(light[i], expected[i]) << "level " << level << " texel (" << i % side << ", " << i / side << ")";
    }
}

TEST(TrnLightMap, NeighbourShadowReachesTheBorderAtFineLevels) {
    // A shadow bit of the chunk on the left, next to the border, at row 100.
    Chunk chunk;
    chunk.SetBit(-1, 100);
    const struct {
        unsigned level;
        unsigned x, y;  // the border texel next to it
        unsigned value;
    } cases[] = {
        {0, 0, 100, 255 * 14 / 16},  // weight 2 of 16
        {1, 0, 50, 255 * 62 / 64},   // one bit of the left cell, weight 2 of 64
        {2, 0, 25, 255},
        {3, 0, 12, 255},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> light = chunk.Light(c.level);
        EXPECT_EQ(light[c.y * (256 >> c.level) + c.x], c.value) << "level " << c.level;
    }
}

// A light image's DXT5 levels in one buffer.
struct Levels {
    explicit Levels(unsigned side) {
        for (unsigned s = side; s >= 1; s /= 2) {
            offsets.push_back(bytes);
            bytes += (size_t)std::max(1u, s / 4) * std::max(1u, s / 4) * 16;
        }
        bits.resize(bytes, 0xCC);
        for (size_t o : offsets)
            pointers.push_back(bits.data() + o);
    }
    const uint8_t* Block(unsigned level, unsigned bx, unsigned by, unsigned side) const {
        return bits.data() + offsets[level] + ((size_t)by * std::max(1u, side / 4) + bx) * 16;
    }
    std::vector<size_t> offsets;
    size_t bytes = 0;
    std::vector<uint8_t> bits;
    std::vector<void*> pointers;
};

TEST(TrnLightMap, MaskedTilesAreDark) {
    Chunk chunk;
    std::fill(chunk.mask.begin(), chunk.mask.end(), 0xFF);
    const std::vector<uint8_t> light = chunk.Light(1);
    for (unsigned i = 0; i < 128 * 128; ++i)
        ASSERT_EQ(light[i], 0);
    // Compressed, the darkness is 255 everywhere.
    Levels levels(128);
    std::vector<uint8_t> values = light;
    TrnLightCompress(values.data(), 1, 0x84108410, levels.pointers.data());
    for (size_t b = 0; b < levels.bytes; b += 16) {
        ASSERT_EQ(levels.bits[b], 255);
        ASSERT_EQ(levels.bits[b + 1], 255);
    }
}

TEST(TrnLightMap, CompressedLevelsAgainstTheImageLibrary) {
    // A level-2 chunk (64 x 64) of varied values: every level's blocks decode,
    // in the image library, to 255 minus the averaged values within a step of
    // their block's ramp; the ends are exact.
    std::mt19937 random(141);
    std::vector<uint8_t> values(TRN_LIGHT_BYTES, 0);
    for (unsigned i = 0; i < 64 * 64; ++i)
        values[i] = (uint8_t)(random() % 200 + (i % 64) / 2);
    std::vector<uint8_t> level = std::vector<uint8_t>(values.begin(), values.begin() + 64 * 64);
    Levels levels(64);
    std::vector<uint8_t> work = values;
    TrnLightCompress(work.data(), 2, 0xA5A5A5A5, levels.pointers.data());
    unsigned mip = 0;
    for (unsigned side = 64; side >= 1; side /= 2, ++mip) {
        const unsigned blocks = std::max(1u, side / 4);
        for (unsigned by = 0; by < blocks; ++by) {
            for (unsigned bx = 0; bx < blocks; ++bx) {
                const uint8_t* block = levels.Block(mip, bx, by, side);
                uint32_t words[4];
                for (unsigned i = 0; i < 4; ++i)
                    words[i] = LeGet32(block + 4 * i);
                EXPECT_EQ(words[2], 0xA5A5A5A5u);
                EXPECT_EQ(words[3], 0u);
                uint32_t pixels[16];
                ImgDxtDecodeBlock(pixels, words, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT);
                unsigned lo = 255, hi = 0;
                const unsigned w = std::min(4u, side);
                for (unsigned r = 0; r < w; ++r)
                    for (unsigned c = 0; c < w; ++c) {
                        const unsigned v = level[(4 * by + r) * side + 4 * bx + c];
                        lo = std::min(lo, v);
                        hi = std::max(hi, v);
                    }
                ASSERT_EQ(block[0], 255 - lo) << side;
                ASSERT_EQ(block[1], 255 - hi) << side;
                for (unsigned r = 0; r < w; ++r)
                    for (unsigned c = 0; c < w; ++c) {
                        const int v = level[(4 * by + r) * side + 4 * bx + c];
                        ASSERT_NEAR((int)(pixels[4 * r + c] >> 24), 255 - v, (int)(hi - lo) / 14 + 1)
                            << "side " << side << " block " << bx << ", " << by;
                    }
            }
        }
        // The next level: 2 x 2 averages, rounded down.
        std::vector<uint8_t> next(std::max(1u, side / 2) * std::max(1u, side / 2));
        for (unsigned y = 0; y < side / 2; ++y)
            for (unsigned x = 0; x < side / 2; ++x)
                next[y * (side / 2) + x] = (uint8_t)((level[2 * y * side + 2 * x] + level[2 * y * side + 2 * x + 1] +
                                                      level[(2 * y + 1) * side + 2 * x] +
                                                      level[(2 * y + 1) * side + 2 * x + 1]) >> 2);
        level = next;
    }
    EXPECT_EQ(levels.bits.size(), levels.bytes);
}

}  // namespace
