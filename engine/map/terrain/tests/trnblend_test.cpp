/*
 * Checks how a tile's four corner textures become a base layer and masked overlays. TrnBlendOrder
 * sorts the corners by key into one byte, and TrnTileLayersOf walks that order, so the tie order
 * pinned here also decides which texture a mixed group shows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/map/terrain/trnblend.h"

namespace {

// Unpacks an order byte, two bits a corner with the lowest key's corner in the low bits: 0x9C
// gives 0, 3, 1, 2.
std::array<unsigned, 4> Corners(uint8_t order) {
    return {order & 3u, order >> 2 & 3u, order >> 4 & 3u, order >> 6 & 3u};
}

// Four keys have at most four distinct values, so the 256 combinations of 0 to 3 cover every
// relative order, ties included.
TEST(TrnBlend, OrderSortsEveryKeyCombination) {
    for (unsigned code = 0; code < 256; ++code) {
        const uint8_t keys[4] = {(uint8_t)(code & 3), (uint8_t)(code >> 2 & 3), (uint8_t)(code >> 4 & 3),
                                 (uint8_t)(code >> 6 & 3)};
        const std::array<unsigned, 4> corners = Corners(TrnBlendOrder(keys));
        std::array<unsigned, 4> sorted = corners;
        std::sort(sorted.begin(), sorted.end());
        // Proves a permutation; a corner listed twice could still pass the key comparison below.
        EXPECT_EQ(sorted, (std::array<unsigned, 4>{0, 1, 2, 3})) << "keys " << code;
        for (unsigned i = 1; i < 4; ++i)
            EXPECT_LE(keys[corners[i - 1]], keys[corners[i]]) << "keys " << code;
    }
}

// The sort isn't stable: four equal keys give 0, 2, 1, 3.
TEST(TrnBlend, OrderOfEqualKeysFollowsTheNetwork) {
    const struct {
        uint8_t keys[4];
        std::array<unsigned, 4> corners;
    } cases[] = {
        {{0, 1, 1, 0}, {0, 3, 1, 2}},
        {{5, 5, 5, 5}, {0, 2, 1, 3}},
        {{1, 0, 0, 1}, {1, 2, 0, 3}},
        {{9, 3, 7, 1}, {3, 1, 2, 0}},
        {{0, 5, 1, 9}, {0, 2, 1, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Corners(TrnBlendOrder(c.keys)), c.corners)
            << (int)c.keys[0] << " " << (int)c.keys[1] << " " << (int)c.keys[2] << " " << (int)c.keys[3];
    }
}

// Bit i of a mask stands for corner i, and overlays come in rising key order. With keys 0, 2, 1,
// 2, corner 2 goes first (0x4), then corners 1 and 3 together (0xA).
TEST(TrnBlend, LayersOfTiles) {
    const struct {
        const char* what;
        unsigned textures[4];
        uint8_t keys[4];
        unsigned base;
        std::vector<TrnTileOverlay> overlays;
    } cases[] = {
        {"one texture", {7, 7, 7, 7}, {2, 2, 2, 2}, 7, {}},
        {"one corner over", {1, 1, 4, 1}, {0, 0, 3, 0}, 1, {{4, 0x4}}},
        {"two keys over", {1, 2, 3, 2}, {0, 2, 1, 2}, 1, {{3, 0x4}, {2, 0xA}}},
        // Equal keys, different textures: the group takes its first corner's.
        {"mixed group", {5, 6, 8, 9}, {0, 1, 1, 0}, 5, {{6, 0x6}}},
        {"three overlays", {0, 1, 2, 3}, {0, 1, 2, 3}, 0, {{1, 0x2}, {2, 0x4}, {3, 0x8}}},
    };
    for (const auto& c : cases) {
        CRandomStream random(99);
        TrnTileLayers layers;
        TrnTileLayersOf(c.textures, c.keys, TrnBlendOrder(c.keys), 2, &random, &layers);
        EXPECT_EQ(layers.base, c.base) << c.what;
        EXPECT_EQ(layers.variation, 2u) << c.what;
        ASSERT_EQ(layers.overlayCount, c.overlays.size()) << c.what;
        for (unsigned i = 0; i < layers.overlayCount; ++i) {
            EXPECT_EQ(layers.overlays[i].texture, c.overlays[i].texture) << c.what << " " << i;
            EXPECT_EQ(layers.overlays[i].mask, c.overlays[i].mask) << c.what << " " << i;
        }
    }
}

// A map value other than 0 is the variation itself, while 0 takes the low two bits of a draw.
TEST(TrnBlend, VariationFromTheMapOrTheChunksStream) {
    const unsigned textures[4] = {3, 3, 3, 3};
    const uint8_t keys[4] = {0, 0, 0, 0};
    const uint8_t order = TrnBlendOrder(keys);
    // The stream of chunk (2, 5) is seeded with 2 << 16 ^ 5 and advances once per tile.
    CRandomStream expected(2 << 16 ^ 5);
    CRandomStream random = TrnTileRandom({2, 5});
    const unsigned mapValues[6] = {0, 1, 0, 3, 0, 0};
    for (unsigned value : mapValues) {
        // Drawn for each tile, even where the map value wins, or the two streams would fall out of
        // step after the first such tile.
        const unsigned draw = expected.Next() & 3;
        TrnTileLayers layers;
        TrnTileLayersOf(textures, keys, order, value, &random, &layers);
        EXPECT_EQ(layers.variation, value ? value : draw);
    }
}

}  // namespace
