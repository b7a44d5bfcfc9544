/*
 * Checks how view distance, detail scale and surface roughness decide a terrain chunk's detail.
 * The first tests call the metric functions directly, the next drive UpdateDetailLevel on one
 * chunk, and the last run UpdateLod, which turns the metric and the chunk's error field into a
 * selection of boxes and queues the chunks to triangulate. Chunks are created, placed and flagged
 * by hand, so no frame update is needed. The detail scale outlives a test, so the fixtures put it
 * back to 1 afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"
#include "engine/map/terrain/trnprefs.h"

namespace {

using namespace ITerrain;

class TrnLodTest : public testing::Test {
protected:
    // TrnSelectTest inherits this, so the tables are built once for each of the two suites and
    // TrnBuildTables has to bear a repeated call in one process.
    static void SetUpTestSuite() { TrnBuildTables(); }
    void TearDown() override { TrnChunkLodSetScale(nullptr, 1.0f); }
};

// The step up happens exactly at the limit: 3.0 x 2/3 = 2 is already a power of two and gives 4,
// while 2.9 x 2/3 = 1.93 still gives 2.
TEST_F(TrnLodTest, WantedSizeIsTheNextPowerOfTwoAboveTwoThirdsOfTheMetric) {
    const struct {
        float metric;
        unsigned size;
    } cases[] = {
        {0, 1}, {1.4f, 1}, {1.5f, 2}, {2.9f, 2}, {3.0f, 4}, {5.9f, 4}, {6.0f, 8}, {11.9f, 8}, {12.0f, 16},
        {47.9f, 32}, {48.0f, 64},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LodWantedSize(c.metric), c.size) << c.metric;
}

// A camera far away once passed the metric's range and stopped the program.
TEST_F(TrnLodTest, TheMetricIsClampedForADistantCamera) {
    const float corner[3] = {0, 0, 0};
    // The first view gives a finite but huge value, about (1e24 x 1e-13 + 1e6) / 5000 = 2e7. The
    // squares of 1e30 and 1e38 don't fit in a float, so the clamp must cope with overflow too.
    const struct {
        float view[3];
        float metric;
    } cases[] = {
        {{1e6f, 0, 0}, LOD_METRIC_MAX},
        {{-1e30f, 1e30f, 0}, LOD_METRIC_MAX},
        {{0, 0, 1e38f}, LOD_METRIC_MAX},
    };
    for (const auto& c : cases) {
        const float metric = LodMetric(c.view, corner);
        EXPECT_EQ(metric, c.metric);
        // Even clamped, the metric must ask for a box as large as the whole 32-tile chunk, which
        // takes a metric of at least 24.
        EXPECT_GE(LodWantedSize(metric), 32u);
    }
    const float near[3] = {5000, 0, 0};
    EXPECT_NEAR(LodMetric(near, corner), (5000 + 62.5f) / 5000, 0.01f);  // (d^4 x 1e-13 + d) / 5000
}

// The scale is read one way in both places: a larger scale divides distances,
// so it gives a smaller metric (finer boxes) as it gives a lower level.
TEST_F(TrnLodTest, ALargerScaleGivesFinerDetailEverywhere) {
    const float corner[3] = {0, 0, 0};
    const float view[3] = {20000, 0, 0};
    TrnChunkLodSetScale(nullptr, 1.0f);
    const float normal = LodMetric(view, corner);
    TrnChunkLodSetScale(nullptr, 10.0f);
    const float fine = LodMetric(view, corner);
    // The factor applies to the finished metric, not to the distance inside it. At 20000 units the
    // metric is (16000 + 20000) / 5000 = 7.2 and becomes 0.72; dividing the distance first would
    // give about 0.4 because of the fourth power.
    EXPECT_NEAR(fine / normal, 0.1f, 0.001f);
    EXPECT_NEAR(LodFactor(), 0.1f, 0.0002f);
    TrnChunkLodSetScale(nullptr, 0.01f);  // counts as 0.1
    EXPECT_NEAR(LodFactor(), 10.0f, 0.02f);
    EXPECT_NEAR(LodMetric(view, corner) / normal, 10.0f, 0.03f);
}

TEST_F(TrnLodTest, DetailLevelFollowsTheDistanceOutsideTheChunk) {
    TrnPrefsSet(TRN_PREF_TEX_QUALITY, 0);
    Terrain* terrain = TrnCreateDefault({0, 0, 3072 * 8, 3072 * 8}, 0);
    // The rectangle is half-open, so {2, 2, 3, 3} covers the single chunk (2, 2).
    ChunkMgr::Cursor cursor(&terrain->chunkMgr, {2, 2, 3, 3});
    Chunk* chunk = terrain->chunkMgr.GetOrCreate(cursor);
    chunk->SetCoord({2, 2}, terrain->mapRect);
    // The origin is the chunk's top-left corner and world y falls towards the bottom, so a point
    // inside has a larger x and a smaller y than the origin.
    const float x0 = chunk->origin[0];
    const float y0 = chunk->origin[1];
    struct Case {
        unsigned quality;
        float scale;
        float x, y;
        int level;
        int change;
        uint32_t flags;
    };
    const uint32_t NEAR = CHUNK_FLAG_NEAREST;
    const uint32_t HIRES = CHUNK_FLAG_NEAREST | CHUNK_FLAG_HIRES | CHUNK_FLAG_WANTS_HIRES;
    // Each row starts from the state the previous one left.
    const Case cases[] = {
        {0, 1, x0 + 10, y0 - 10, 0, DETAIL_LEVEL, NEAR},
        {0, 1, x0 - 1500, y0, 0, DETAIL_SAME, NEAR},
        {0, 1, x0 - 1600, y0, 1, DETAIL_LEVEL, 0},
        {0, 1, x0 + 3072 + 4700, y0, 2, DETAIL_LEVEL, 0},
        {0, 1, x0, y0 + 100000, 3, DETAIL_LEVEL, 0},
        {0, 1, x0, y0 + 1e30f, 3, DETAIL_SAME, 0},
        {0, 10, x0 - 15000, y0, 0, DETAIL_LEVEL, NEAR},  // a finer scale divides the distance
        {0, 1, x0 - 1600, y0, 1, DETAIL_LEVEL, 0},
        {2, 1, x0 - 1600, y0, 0, DETAIL_REPRESENTATION, HIRES},  // the high-detail qualities reach further
        {2, 1, x0 - 1700, y0, 0, DETAIL_SAME, HIRES},
        {2, 1, x0 - 3100, y0, 1, DETAIL_REPRESENTATION, 0},
        {2, 1, x0 - 6300, y0, 2, DETAIL_LEVEL, 0},
        {4, 1, x0 + 5, y0 - 5, 0, DETAIL_REPRESENTATION, HIRES},
        {1, 1, x0 + 5, y0 - 5, 0, DETAIL_SAME, NEAR},
    };
    for (const Case& c : cases) {
        terrain->textures.quality = c.quality;
        TrnChunkLodSetScale(nullptr, c.scale);
        const float camera[2] = {c.x, c.y};
        const int change = UpdateDetailLevel(chunk, terrain, camera);
        EXPECT_EQ(chunk->lodLevel, c.level) << c.x - x0 << "," << c.y - y0;
        EXPECT_EQ(change, c.change) << c.x - x0 << "," << c.y - y0;
        // The mask keeps just the three flags under test, so other chunk flags can't disturb the
        // comparison.
        EXPECT_EQ(chunk->flags & HIRES, c.flags) << c.x - x0 << "," << c.y - y0;
    }
    // A chunk already in its high-detail form does not want it again.
    terrain->textures.quality = 2;
    // Leaves CHUNK_FLAG_HIRES as the only one of the three set, so a CHUNK_FLAG_WANTS_HIRES seen
    // below could only come from this call.
    chunk->FlagClear(HIRES);
    chunk->FlagSet(CHUNK_FLAG_HIRES);
    const float inside[2] = {x0 + 5, y0 - 5};
    UpdateDetailLevel(chunk, terrain, inside);
    EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_WANTS_HIRES));
    TrnDestroy(terrain);
    // The preference belongs to no terrain and would otherwise stay at 0 for the tests that
    // follow.
    TrnPrefsSet(TRN_PREF_TEX_QUALITY, 2);
}

TEST_F(TrnLodTest, SettingTheScaleMarksTheTerrainWindow) {
    Terrain* terrain = TrnCreateDefault({0, 0, 3072, 3072}, 0);
    // Drops whatever creation left pending, since the check below compares the whole flag word.
    terrain->update.flags = 0;
    TrnChunkLodSetScale(terrain, 10.0f);
    EXPECT_EQ(terrain->update.flags, UPDATE_WINDOW_DIRTY);
    TrnDestroy(terrain);
}

}  // namespace

namespace {

class TrnSelectTest : public TrnLodTest {
protected:
    void SetUp() override {
        terrain = TrnCreateDefault({0, 0, 3072 * 3, 3072 * 3}, 0);
        ChunkMgr::Cursor cursor(&terrain->chunkMgr, {1, 1, 2, 2});
        chunk = terrain->chunkMgr.GetOrCreate(cursor);
        chunk->SetCoord({1, 1}, terrain->mapRect);
        chunk->FlagSet(CHUNK_FLAG_BUILT);
        chunk->FlagClear(CHUNK_FLAG_FIRST_BUILD);
        // With flat corners and a view at height 0, the metric depends on horizontal distance
        // alone.
        memset(chunk->cornerHeights, 0, sizeof(chunk->cornerHeights));
    }
    void TearDown() override {
        TrnDestroy(terrain);
        TrnLodTest::TearDown();
    }
    // Selects for a view point dx to the left of the chunk's top-left corner.
    unsigned Select(float dx) {
        const float view[3] = {chunk->origin[0] - dx, chunk->origin[1], 0};
        TArray<TrnCoord> queue;
        UpdateLod(chunk, view, &queue);
        // boxes[0] holds the new selection as soon as UpdateLod returns, before any triangulation.
        return chunk->boxes[0].LeafCount();
    }
    Terrain* terrain = nullptr;
    Chunk* chunk = nullptr;
};

// At 28000 units the metric is (61466 + 28000) / 5000 = 17.9, and two thirds of it, 11.9, rounds
// up to 16 tiles. The far rows show the roughness limit for the whole chunk: an error of 40 keeps
// one box, 41 splits it into four.
TEST_F(TrnSelectTest, BoxesFollowDistanceAndRoughness) {
    struct Case {
        const char* name;
        float dx;
        uint8_t errors[5];  // boxes 0 .. 4
        unsigned leaves;
    };
    // At 28000 units the metric asks for 16-tile boxes at the near corner.
    const Case cases[] = {
        {"far: one box", 1e6f, {0, 0, 0, 0, 0}, 1},
        {"far but rough: split once more", 1e6f, {41, 0, 0, 0, 0}, 4},
        {"far and just smooth enough", 1e6f, {40, 0, 0, 0, 0}, 1},
        {"halves wanted, children smooth: whole", 28000, {10, 4, 4, 4, 4}, 1},
        {"halves wanted, one child rough", 28000, {10, 4, 4, 4, 17}, 4},
        {"halves wanted, a child rougher than its parent", 28000, {10, 4, 11, 4, 4}, 4},
    };
    for (const Case& c : cases) {
        // Clears the previous row's errors, as the copy below overwrites just the first five.
        memset(chunk->m_errorField, 0, TRN_QT_SPLITTABLE);
        memcpy(chunk->m_errorField, c.errors, sizeof(c.errors));
        EXPECT_EQ(Select(c.dx), c.leaves) << c.name;
    }
}

// The flag overrides distance: a view that leaves a smooth chunk as one box here gives 32 x 32 =
// 1024 single-tile boxes.
TEST_F(TrnSelectTest, TheNearestChunkUsesEveryTile) {
    chunk->FlagSet(CHUNK_FLAG_NEAREST);
    EXPECT_EQ(Select(1e6f), 1024u);
}

TEST_F(TrnSelectTest, AChangedSelectionQueuesTheChunkAndTheNeighboursItTouches) {
    ChunkMgr::Cursor cursor(&terrain->chunkMgr, {0, 1, 1, 2});
    Chunk* left = terrain->chunkMgr.GetOrCreate(cursor);
    left->SetCoord({0, 1}, terrain->mapRect);
    left->FlagSet(CHUNK_FLAG_BUILT);
    // Linking works in both directions: only the left chunk is passed, yet the centre chunk gains
    // its pointer to it.
    terrain->chunkMgr.LinkNeighbours(left);
    ASSERT_EQ(chunk->neighbour[SIDE_LEFT], left);

    memset(chunk->m_errorField, 20, TRN_QT_SPLITTABLE);  // rough enough to split near the view
    const float view[3] = {chunk->origin[0] + 5, chunk->origin[1] - 5, 0};
    TArray<TrnCoord> queue;
    UpdateLod(chunk, view, &queue);
    ASSERT_EQ(queue.Count(), 2u);
    EXPECT_EQ(queue[0].x, 1u);
    EXPECT_EQ(queue[1].x, 0u);
    // Until Triangulate runs, currentBox points at boxes[1] while boxes[0] already holds the new
    // selection; triangulating moves it back to boxes[0].
    EXPECT_EQ(chunk->currentBox, &chunk->boxes[1]);
    // The left chunk's own selection was not updated; it waits because the edge it shares with the
    // changed chunk may need other splits.
    EXPECT_TRUE(left->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION));
    TArray<StitchEntry> sends;
    Triangulate(chunk, terrain->chunkDims, &queue, &sends);
    Triangulate(left, terrain->chunkDims, &queue, &sends);
    EXPECT_EQ(chunk->currentBox, &chunk->boxes[0]);
    EXPECT_EQ(chunk->boxes[0].ListCount(), chunk->boxes[0].LeafCount());

    // The same view again changes nothing and queues nobody.
    queue.Trunc(0);
    UpdateLod(chunk, view, &queue);
    EXPECT_EQ(queue.Count(), 0u);
    // An unchanged selection must not move currentBox to boxes[1], since no triangulation would
    // follow to move it back.
    EXPECT_EQ(chunk->currentBox, &chunk->boxes[0]);
    EXPECT_EQ(chunk->boxes[0].ListCount(), chunk->boxes[0].LeafCount());
}

}  // namespace
