/*
 * Exercises a default terrain from creation to destruction, along with the scratch slots, shade
 * colour packing and vertex light that work beside it. Size tests feed map rectangles in and
 * compare the tile counts and the adjusted rectangle. Content tests read the same terrain back
 * through the query calls and, where no query is used, straight from its fields. The light tests
 * first fix the result of the per-vertex function for known slopes, then use that function as the
 * yardstick for a chunk refresh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlight.h"

namespace {

TEST(TrnCreateDefault, SizesRoundToWholeChunks) {
    // A tile is 96 units and a chunk 32 tiles, so 3200 units (33.3 tiles) need 64, while half a
    // tile over, 3120 units (32.5 tiles), still gives 32. An empty rectangle gives 64 x 64, not
    // the smallest size.
    const struct {
        float width, height;
        unsigned dimsX, dimsY;
    } cases[] = {
        {0, 0, 64, 64},          {100, 3040, 32, 32},       {3200, 6144, 64, 64},
        {6144, 6144, 64, 64},    {393216, 96, 4096, 32},    {3072 + 48, 96 * 32.5f, 32, 32},
    };
    for (const auto& c : cases) {
        const TrnRect rect = {1000, 2000, 1000 + c.width, 2000 + c.height};
        Terrain* terrain = TrnCreateDefault(rect, 0);
        ASSERT_NE(terrain, nullptr) << c.width;
        EXPECT_EQ(TrnGetDims(terrain).x, c.dimsX) << c.width;
        EXPECT_EQ(TrnGetDims(terrain).y, c.dimsY) << c.height;
        // The top-left corner stays.
        const TrnRect kept = TrnGetMapRect(terrain);
        EXPECT_EQ(kept.x0, 1000.0f);
        EXPECT_EQ(kept.y1, 2000.0f + c.height);
        EXPECT_EQ(kept.x1, 1000.0f + 96.0f * (float)c.dimsX);
        // Growth and shrinkage both happen at the right and at low y: a height of 3120 becomes
        // 3072, which moves y0 up by 48.
        EXPECT_EQ(kept.y0, kept.y1 - 96.0f * (float)c.dimsY);
        TrnDestroy(terrain);
    }
}

TEST(TrnCreateDefault, TooLargeIsRefused) {
    // 393312 is 4097 tiles, one past the limit. The other two don't fit an integer, and converting
    // them to one is undefined.
    for (float width : {393312.0f, 1e30f, INFINITY}) {
        CLogCapture log;
        EXPECT_EQ(TrnCreateDefault({0, 0, width, 96}, 0), nullptr) << width;
        EXPECT_TRUE(log.Saw(L"larger than 4096 tiles"));
    }
}

TEST(TrnCreateDefault, FlatAndLit) {
    Terrain* terrain = TrnCreateDefault({0, 0, 6144, 3072}, TRN_CREATE_ALT_MATERIALS);
    ASSERT_NE(terrain, nullptr);
    const TrnCoord dims = TrnGetDims(terrain);
    // Vertices outnumber tiles by one per axis, hence the inclusive bounds: 65 x 33 here.
    for (unsigned y = 0; y <= dims.y; ++y) {
        for (unsigned x = 0; x <= dims.x; ++x) {
            ASSERT_EQ(TrnGetHeight(terrain, x, y), -100.0f) << x << "," << y;
            ASSERT_EQ(TrnGetIntensity(terrain, x, y), 255) << x << "," << y;
            ASSERT_EQ(TrnGetTileType(terrain, {x, y}), 0u);
        }
    }
    for (unsigned cy = 0; cy < dims.y / 32; ++cy) {
        for (unsigned cx = 0; cx < dims.x / 32; ++cx) {
            float box[6];
            TrnGetChunkBounds(terrain, {cx, cy}, box);
            EXPECT_EQ(box[2], -100.0f);
            EXPECT_EQ(box[5], -100.0f);
            // The 0xCC fill proves that the call itself writes the zeros.
            std::vector<uint8_t> image(TRN_SHADOW_BYTES, 0xCC);
            EXPECT_TRUE(TrnGetChunkShadow(terrain, {cx, cy}, image.data()));
            EXPECT_EQ(image, std::vector<uint8_t>(TRN_SHADOW_BYTES, 0));
        }
    }
    unsigned count;
    TrnGetTileTypeTable(terrain, &count);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(terrain->textures.shadeColor, 0u);
    EXPECT_EQ(terrain->textures.textureFileCount, 0u);
    EXPECT_EQ(terrain->textures.variant, 1);  // created with the alternate materials
    EXPECT_FALSE(TrnGetDebugModel(terrain));
    TrnToggleDebugModel(terrain);
    EXPECT_TRUE(TrnGetDebugModel(terrain));
    TrnDestroy(terrain);
}

TEST(TrnScratch, SlotsHoldOneBufferEach) {
    uint8_t* a = (uint8_t*)TrnScratchPush(0);
    uint8_t* b = (uint8_t*)TrnScratchPush(3);
    a[TRN_SCRATCH_BYTES - 1] = 1;
    b[0] = 2;
    EXPECT_EQ(TrnScratchGet(0), a);
    EXPECT_NE(a, b);
    TrnScratchPop(0);
    TrnScratchPop(3);
    // The death statement runs in a child process, so the slots of this process stay as they are.
    EXPECT_DEATH(TrnScratchPop(1), "Assertion failed: s_stack\\[index\\]");
    EXPECT_DEATH(TrnScratchPush(4), "Assertion failed: index < TRN_SCRATCH_SLOTS");
}

TEST(TrnTexMgr, ShadeColourFromChannels) {
    Terrain* terrain = TrnCreateDefault({0, 0, 0, 0}, 0);
    ASSERT_NE(terrain, nullptr);
    const struct {
        uint8_t b, g, r;
        unsigned rgb565;
    } cases[] = {
        {0, 0, 255, (38u * 31 + 128) / 255 << 11},  // red scaled to 38 before packing
        {0, 0, 0, 0},
        {20, 30, 10, (10 * 31 + 128) / 255 << 11 | (30 * 63 + 128) / 255 << 5 | (20 * 31 + 128) / 255},
    };
    for (const auto& c : cases) {
        // Channels go in as blue, green, red. The third case packs to 1, 7, 2, or 0x08E2, and the
        // field holds it in both halves.
        TrnSetShadeColorRgb(terrain, c.b, c.g, c.r);
        EXPECT_EQ(terrain->textures.shadeColor, c.rgb565 | c.rgb565 << 16);
    }
    TrnDestroy(terrain);
}

TEST(TrnIntensity, KnownValues) {
    const float e = 0.6981317f;  // 40 degrees
    const float light[3] = {cosf(e), 0, sinf(e)};
    EXPECT_EQ(TrnVertexIntensity(-50, -50, -50, -50, -50, light), 251);
    // A steep slope that faces away from the sun, and the same slope facing it.
    EXPECT_EQ(TrnVertexIntensity(0, -5000, 5000, 0, 0, light), 0);
    EXPECT_EQ(TrnVertexIntensity(0, 5000, -5000, 0, 0, light), 254);
    // And facing the sun head on is fully lit.
    const float overhead[3] = {0, 0, 1};
    EXPECT_EQ(TrnVertexIntensity(7, 7, 7, 7, 7, overhead), 255);
}

// A refreshed chunk on raised ground darkens where the slope faces away.
TEST(TrnIntensity, ChunkRefreshFollowsTheHeights) {
    Terrain* terrain = TrnCreateDefault({0, 0, 6144, 3072}, 0);
    ASSERT_NE(terrain, nullptr);
    for (unsigned y = 0; y <= 32; ++y)
        *terrain->mapMgr.heights.Cell(40, y) = -3000;  // a ridge along column 40
    // Writing heights directly leaves the stored intensities stale until this call.
    TrnRefreshChunkIntensity(terrain, {1, 0});
    const float* light = terrain->textures.lightDir;
    EXPECT_EQ(TrnGetIntensity(terrain, 40, 5), TrnVertexIntensity(-3000, -100, -100, -3000, -3000, light));
    EXPECT_EQ(TrnGetIntensity(terrain, 41, 5), TrnVertexIntensity(-100, -3000, -100, -100, -100, light));
    EXPECT_EQ(TrnGetIntensity(terrain, 39, 5), TrnVertexIntensity(-100, -100, -3000, -100, -100, light));
    EXPECT_LT(TrnGetIntensity(terrain, 41, 5), 100);
    EXPECT_EQ(TrnGetIntensity(terrain, 31, 5), 255);  // outside the chunk: not refreshed
    TrnDestroy(terrain);
}

}  // namespace
