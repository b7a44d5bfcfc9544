#include <gtest/gtest.h>

#include "engine/map/terrain/trnatlas.h"
#include "engine/map/terrain/trnblend.h"
#include "engine/map/terrain/trnint.h"

namespace {

using namespace ITerrain;

TEST(TrnAtlas, SlotsForTheTexturesAndTheBlank) {
    const struct {
        unsigned count;
        unsigned x, y;
    } cases[] = {{1, 2, 1}, {3, 2, 2}, {4, 4, 2}, {7, 4, 2}, {8, 4, 4}, {63, 8, 8}};
    for (const auto& c : cases) {
        TileAtlas atlas;
        AtlasCreate(&atlas, c.count);
        EXPECT_EQ(atlas.tileDims[0], c.x) << c.count;
        EXPECT_EQ(atlas.tileDims[1], c.y) << c.count;
        // The blank takes the first slot; the next texture the second.
        EXPECT_EQ(atlas.blankOrigin[0], 0.0f);
        EXPECT_EQ(atlas.blankCentre[0], 0.5f / (float)c.x);
        EXPECT_EQ(atlas.advTilePos[0], 1u);
        EXPECT_EQ(atlas.texelSize[0], 1.0f / (256.0f * (float)c.x));
    }
}

TEST(TrnAtlas, TileCoordinatesOfLayersAndPieces) {
    TileAtlas atlas;
    AtlasCreate(&atlas, 3);  // 2 x 2 slots: blank, 0, 1, 2
    TileTexture entries[3];
    TileTexture* list[3] = {&entries[0], &entries[1], &entries[2]};
    for (TileTexture* entry : list)
        AtlasAdd(&atlas, entry);
    EXPECT_EQ(entries[2].atlasOrigin[0], 0.5f);
    EXPECT_EQ(entries[2].atlasOrigin[1], 0.5f);
    const float texel = 1.0f / 512;
    const float extent = 0.25f - 17 * texel;
    // Base texture 2 in quadrant 3; texture 1 over corner 0 (mask 1: the
    // turned quadrant 3); no third layer.
    TrnTileLayers layers = {2, 3, 1, {{1, 0x1}}};
    HiresVertex v[4] = {};
    AtlasTileCoords(atlas, list, 3, layers, v);
    const float u0 = 0.5f + 0.25f + 8.5f * texel, v0 = 0.5f + 0.25f + 8.5f * texel;
    EXPECT_FLOAT_EQ(v[0].atlas[0][0], u0);
    EXPECT_FLOAT_EQ(v[0].atlas[0][1], v0);
    EXPECT_FLOAT_EQ(v[3].atlas[0][0], u0 + extent);
    EXPECT_FLOAT_EQ(v[1].atlas[0][1], v0);
    EXPECT_FLOAT_EQ(v[2].atlas[0][0], u0);
    // Turned: the top-left vertex takes the quadrant's far corner.
    const float u1 = 0 + 0.25f + 8.5f * texel, v1 = 0.5f + 0.25f + 8.5f * texel;
    EXPECT_FLOAT_EQ(v[0].atlas[1][0], u1 + extent);
    EXPECT_FLOAT_EQ(v[0].atlas[1][1], v1 + extent);
    EXPECT_FLOAT_EQ(v[3].atlas[1][0], u1);
    EXPECT_FLOAT_EQ(v[3].atlas[1][1], v1);
    // The unused set: a one-texel square at the blank's centre.
    EXPECT_FLOAT_EQ(v[0].atlas[2][0], 0.25f);
    EXPECT_FLOAT_EQ(v[3].atlas[2][0], 0.25f + texel);
    EXPECT_FLOAT_EQ(v[3].atlas[2][1], 0.25f + texel);

    // Mask 6 needs two pieces; with a second overlay the pieces past three sets are left out.
    layers = {0, 0, 2, {{1, 0x6}, {2, 0x8}}};
    AtlasTileCoords(atlas, list, 3, layers, v);
    // Texture 1's slot is the lower left; its unturned quadrant 1 is the right half.
    EXPECT_FLOAT_EQ(v[0].atlas[2][0], 0.25f + 8.5f * texel);
    EXPECT_FLOAT_EQ(v[0].atlas[2][1], 0.5f + 8.5f * texel);
}

}  // namespace
