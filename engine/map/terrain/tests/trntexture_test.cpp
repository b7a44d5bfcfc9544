#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/endian.h"
#include "base/rtl/tests/logcapture.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"
#include "engine/map/terrain/trnprefs.h"

namespace {

using namespace ITerrain;

const float CHUNK = 3072.0f;
const unsigned PHASE_FINISH = 5;

// The colour half of a tile texture's cell blocks: texture t, cell m.
uint32_t CellColour(unsigned t, unsigned m) {
    const unsigned c = (t ? 0x0800 : 0x0020) * (m + 1);
    return (c & 0xFFFF) | (c & 0xFFFF) << 16;
}

// Every block of every cell opaque, of the cell's own colour.
void PaintCells(TileTexture* entry, unsigned t) {
    for (unsigned level = 0; level < LTILE_LEVELS; ++level) {
        const unsigned s = 8 >> level;
        uint8_t* block = (uint8_t*)entry->loRes[level];
        for (unsigned m = 0; m < LTILE_CELLS; ++m) {
            for (unsigned i = 0; i < s * s; ++i, block += 16) {
                LePut32(block, 0xFFFFFFFF);
                LePut32(block + 4, 0xFFFFFFFF);
                LePut32(block + 8, CellColour(t, m));
                LePut32(block + 12, 0);
            }
        }
    }
}

class TrnTextureTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TrnBuildTables(); }
    void SetUp() override {
        savedQuality = TrnPrefsGet(TRN_PREF_TEX_QUALITY);
        TrnPrefsSet(TRN_PREF_TEX_QUALITY, 0);
        TrnSetDetail(1);
        TrnChunkLodSetScale(nullptr, 1.0f);
        terrain = TrnCreateDefault({0, 0, 2 * CHUNK, CHUNK}, 0);
        ASSERT_NE(terrain, nullptr);
        const float camera[3] = {CHUNK / 2, CHUNK / 2, -2000};
        UpdateFrame(terrain, camera, camera, 1);
        while (terrain->taskQueue.Count())
            ITerrain::Run(terrain, BUDGET_FLUSH);
        // A second texture of a higher key, painted at grid point (5, 3).
        MapMgr& maps = terrain->mapMgr;
        maps.tileTypes.Add(1);
        TexWork& work = terrain->textures.work;
        work.entries.Add(new TileTexture);
        PaintCells(work.entries[0], 0);
        PaintCells(work.entries[1], 1);
        *maps.tiles.Cell(5, 3) = 1;
        work.blendKey[0] = work.blendKey[1] = -1;
        // Tile (0, 0) takes variation 2; the others draw theirs.
        maps.variation[0] = 2;
    }
    void TearDown() override {
        TrnDestroy(terrain);
        TrnPrefsSet(TRN_PREF_TEX_QUALITY, savedQuality);
    }
    Task* Queue(TrnCoord coord) {
        terrain->taskQueue.Add(TASK_TEXTURE, terrain->update.stampCounter + 1, coord);
        return terrain->taskQueue.Head(TASK_TEXTURE);
    }
    // Runs the head texture task's phases until it reaches phase, with ample units.
    void RunTo(unsigned phase) {
        for (unsigned i = 0; i < 100; ++i) {
            Task* task = terrain->taskQueue.Head(TASK_TEXTURE);
            if (!task || task->phase == phase)
                return;
            uint64_t units = 1000000;
            ASSERT_TRUE(RunTextureTask(terrain, &units));
        }
        FAIL() << "the task never reached phase " << phase;
    }
    Terrain* terrain = nullptr;
    unsigned savedQuality = 0;
};

TEST_F(TrnTextureTest, BakedBlendOfATile) {
    Queue({0, 0});
    RunTo(PHASE_FINISH);
    Chunk* chunk = terrain->chunkMgr.Lookup({0, 0});
    ASSERT_TRUE(chunk && chunk->FlagTest(CHUNK_FLAG_TEXTURING));
    const unsigned base = (unsigned)chunk->textureLevel;
    TexWork& work = terrain->textures.work;
    ASSERT_TRUE(work.loResBuffer);
    ASSERT_TRUE(work.lightMap);
    // The variations: tile (0, 0) from the map, the others from the chunk's
    // stream, one draw per tile in row order, the same draws at every level.
    std::vector<unsigned> variation(32 * 32);
    CRandomStream random(0);
    for (unsigned i = 0; i < 32 * 32; ++i) {
        const unsigned draw = random.Next() & 3;
        variation[i] = i == 0 ? 2 : draw;
    }
    const unsigned BASE_CELL[4] = {12, 2, 5, 8};
    for (unsigned level = base; level < 4; ++level) {
        const unsigned s = 8 >> level, stride = 32 * s;
        const uint8_t* out = (const uint8_t*)work.loResBuffer[level - base];
        for (unsigned ty = 0; ty < 32; ++ty) {
            for (unsigned tx = 0; tx < 32; ++tx) {
                // The painted point's four tiles show texture 1 through the corner mask.
                uint32_t expected = CellColour(0, BASE_CELL[variation[ty * 32 + tx]]);
                if (tx == 4 && ty == 2)
                    expected = CellColour(1, 8);
                else if (tx == 5 && ty == 2)
                    expected = CellColour(1, 4);
                else if (tx == 4 && ty == 3)
                    expected = CellColour(1, 2);
                else if (tx == 5 && ty == 3)
                    expected = CellColour(1, 1);
                for (unsigned by = 0; by < s; ++by)
                    for (unsigned bx = 0; bx < s; ++bx)
                        ASSERT_EQ(LeGet32(out + ((ty * s + by) * stride + tx * s + bx) * 8), expected)
                            << "level " << level << " tile " << tx << ", " << ty;
            }
        }
    }
}

TEST_F(TrnTextureTest, LightTextureOfAChunk) {
    // Flat light 200 with one dark tile; the shade colour rides in every block.
    MapMgr& maps = terrain->mapMgr;
    for (unsigned y = 0; y <= 32; ++y)
        for (unsigned x = 0; x <= 64; ++x)
            *maps.intensity.Cell(x, y) = 200;
    maps.shadows[0].mask[0] = 0x40;  // tile (1, 0)
    TrnSetShadeColor(terrain, 0x1234);
    Queue({0, 0});
    RunTo(PHASE_FINISH);
    const Chunk* chunk = terrain->chunkMgr.Lookup({0, 0});
    const unsigned level = (unsigned)chunk->textureLevel;
    const unsigned n = 8 >> level, blocksPerRow = (256 >> level) / 4;
    const uint8_t* light = (const uint8_t*)terrain->textures.work.lightMap[0];
    for (unsigned by = 0; by < blocksPerRow; ++by) {
        for (unsigned bx = 0; bx < blocksPerRow; ++bx) {
            const uint8_t* block = light + (by * blocksPerRow + bx) * 16;
            // Blocks wholly inside the dark tile are 255; those that hold part of it span both.
            const unsigned x0 = bx * 4, x1 = bx * 4 + 3, y0 = by * 4;
            const bool dark0 = y0 < n && x0 >= n && x0 < 2 * n;
            const bool dark1 = y0 < n && x1 >= n && x1 < 2 * n;
            EXPECT_EQ(block[0], dark0 && dark1 ? 255 : 55) << bx << ", " << by;
            EXPECT_EQ(block[1], dark0 || dark1 ? 255 : 55) << bx << ", " << by;
            EXPECT_EQ(LeGet32(block + 8), 0x12341234u);
        }
    }
}

TEST_F(TrnTextureTest, FinishHandsTheTexturesToTheChunk) {
    Queue({1, 0});
    RunTo(PHASE_FINISH);
    RunTo(~0u);
    Chunk* chunk = terrain->chunkMgr.Lookup({1, 0});
    EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_TEXTURING));
    EXPECT_TRUE(chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL));
    EXPECT_TRUE(chunk->handles[HANDLE_LIGHT_TEXTURE]);
    EXPECT_TRUE(chunk->handles[HANDLE_PENDING_TEXTURE]);
    EXPECT_FALSE(terrain->textures.work.lightMap);
    EXPECT_FALSE(terrain->textures.work.loResBuffer);
    EXPECT_EQ(terrain->taskQueue.Count(TASK_TEXTURE), 0u);
}

TEST_F(TrnTextureTest, DamagedShadowsLeaveTheChunkUnshadowed) {
    MapMgr& maps = terrain->mapMgr;
    maps.shadows[1].length = 3;  // a code cut short
    memset(terrain->textures.work.shadowBuffer, 0xFF, TRN_SHADOW_BYTES);
    CLogCapture log;
    Queue({1, 0});
    RunTo(2);
    EXPECT_TRUE(log.Saw(L"Shadow decompression failure"));
    for (uint8_t b : terrain->textures.work.shadowBuffer)
        ASSERT_EQ(b, 0);
    RunTo(~0u);
    EXPECT_TRUE(terrain->chunkMgr.Lookup({1, 0})->handles[HANDLE_LIGHT_TEXTURE]);
}

TEST_F(TrnTextureTest, ChunksThatAreGoneEndTheirTask) {
    // Not resident: the task ends at its start, nothing textured.
    const float far[3] = {50 * CHUNK, -50 * CHUNK, 0};
    UpdateFrame(terrain, far, far, 0);
    ASSERT_FALSE(terrain->chunkMgr.Lookup({0, 0}));
    terrain->taskQueue.RemoveAt(TASK_BUILD, {0, 0});
    const unsigned before = terrain->taskQueue.Count(TASK_TEXTURE);
    Queue({0, 0});
    uint64_t units = 0;
    EXPECT_TRUE(RunTextureTask(terrain, &units));
    EXPECT_EQ(terrain->taskQueue.Count(TASK_TEXTURE), before);
}

TEST_F(TrnTextureTest, ReleasingAChunkMidTaskFreesTheWork) {
    Queue({0, 0});
    RunTo(PHASE_FINISH);
    ASSERT_TRUE(terrain->textures.work.lightMap);
    const float far[3] = {50 * CHUNK, -50 * CHUNK, 0};
    UpdateFrame(terrain, far, far, 0);
    EXPECT_FALSE(terrain->chunkMgr.Lookup({0, 0}));
    EXPECT_FALSE(terrain->textures.work.lightMap);
    EXPECT_FALSE(terrain->textures.work.loResBuffer);
}

TEST_F(TrnTextureTest, BudgetsHoldThePhasesBack) {
    Queue({0, 0});
    Task* task = terrain->taskQueue.Head(TASK_TEXTURE);
    uint64_t units = 1000000;
    ASSERT_TRUE(RunTextureTask(terrain, &units));  // the start costs nothing
    EXPECT_EQ(units, 1000000u);
    units = 299;
    EXPECT_FALSE(RunTextureTask(terrain, &units));
    EXPECT_EQ(task->phase, 1u);
    units = 300;
    EXPECT_TRUE(RunTextureTask(terrain, &units));
    EXPECT_EQ(units, 0u);
    EXPECT_EQ(task->phase, 2u);
}

}  // namespace
