#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/endian.h"
#include "base/rtl/prop.h"
#include "base/rtl/tests/logcapture.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"
#include "engine/map/terrain/trnprefs.h"
#include "engine/map/terrain/trntexture.h"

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
    void Drain() {
        const float camera[3] = {CHUNK / 2, CHUNK / 2, -2000};
        UpdateFrame(terrain, camera, camera, 1);
        while (terrain->taskQueue.Count())
            ITerrain::Run(terrain, BUDGET_FLUSH);
    }
    // New handles to the chunks' light textures, to tell new textures from old.
    std::vector<HandleRec*> LightTextures() {
        std::vector<HandleRec*> textures;
        for (unsigned x = 0; x < 2; ++x)
            textures.push_back(HandleDuplicate(terrain->chunkMgr.Lookup({x, 0})->handles[HANDLE_LIGHT_TEXTURE]));
        return textures;
    }
    // Each texture's object is another's.
    static void ExpectAllNew(const std::vector<HandleRec*>& before, const std::vector<HandleRec*>& after,
                             const char* what) {
        for (unsigned i = 0; i < before.size(); ++i) {
            EXPECT_NE(after[i]->object, before[i]->object) << what << " " << i;
            HandleClose(before[i]);
            HandleClose(after[i]);
        }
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

// Each light setter stores its value and queues, for every built chunk, its
// light and its texturing: the flat ground's intensity follows the sun's
// new elevation, 255 (1 - (1 - sin e)^4), and every light texture is made anew.
TEST_F(TrnTextureTest, LightSettersRelightTheResidentChunks) {
    const struct {
        const char* what;
        void (*set)(Terrain*);
    } setters[] = {
        {"ambient", [](Terrain* t) { TrnSetAmbient(t, 0.3f); }},
        {"diffuse", [](Terrain* t) { TrnSetDiffuse(t, 0.9f); }},
        {"elevation", [](Terrain* t) { TrnSetLightElevation(t, 0.5235988f); }},
        {"shade colour", [](Terrain* t) { TrnSetShadeColor(t, 0x1234); }},
    };
    for (const auto& s : setters) {
        const std::vector<HandleRec*> before = LightTextures();
        s.set(terrain);
        EXPECT_EQ(terrain->taskQueue.Count(), 4u) << s.what;  // a light and a texture task a chunk
        Drain();
        ExpectAllNew(before, LightTextures(), s.what);
    }
    EXPECT_EQ(terrain->textures.ambient, 0.3f);
    EXPECT_EQ(terrain->textures.diffuse, 0.9f);
    EXPECT_EQ(terrain->textures.shadeColor, 0x12341234u);
    EXPECT_EQ(TrnGetIntensity(terrain, 40, 20), 239);  // sin 30 degrees = 0.5
}

// A new variant textures the resident chunks again, once; the same one does nothing.
TEST_F(TrnTextureTest, TheVariantRetexturesOnChange) {
    const std::vector<HandleRec*> before = LightTextures();
    TrnSetTextureVariant(terrain, 0);
    EXPECT_EQ(terrain->taskQueue.Count(), 0u);
    const std::vector<HandleRec*> same = LightTextures();
    for (unsigned i = 0; i < same.size(); ++i) {
        EXPECT_EQ(same[i]->object, before[i]->object) << i;
        HandleClose(same[i]);
    }
    TrnSetTextureVariant(terrain, 1);
    EXPECT_EQ(terrain->textures.variant, 1);
    EXPECT_EQ(terrain->taskQueue.Count(), 0u);  // finished at once
    ExpectAllNew(before, LightTextures(), "variant");
}

// Outside the interactive context a terrain keeps its texture names and
// shine but makes no graphics resource (which would stop the program there).
TEST(TrnTexContext, NoGraphicsOutsideTheInteractiveContext) {
    TrnBuildTables();
    PropContext* context = PropContextCreate(0);
    PropContextSet(context);
    ASSERT_FALSE(PropIsInteractive());
    Terrain* terrain = TrnCreateDefault({0, 0, CHUNK, CHUNK}, TRN_CREATE_ALT_MATERIALS);
    ASSERT_TRUE(terrain);
    const std::wstring names = std::wstring(L"a.dds") + L'\0' + L"b.dds" + L'\0';
    TrnSetTextureFiles(terrain, 2, names.c_str());
    TrnSetShiny(terrain, L"shine.dds", 1, 1, 1, 1);
    const TexMgr& tex = terrain->textures;
    EXPECT_FALSE(tex.interactive);
    EXPECT_EQ(tex.textureFileCount, 2u);
    EXPECT_STREQ(tex.shinyName.Ptr(), L"shine.dds");
    EXPECT_FALSE(tex.shinyTexture);
    EXPECT_EQ(tex.work.entries.Count(), 0u);
    EXPECT_FALSE(tex.work.atlas.texture);
    EXPECT_EQ(tex.work.lightBuffer.Count(), 0u);
    unsigned count = 9;
    TrnGetTextureColors(terrain, &count);
    EXPECT_EQ(count, 0u);
    TrnDestroy(terrain);
    PropContextSet(nullptr);
    PropContextDestroy(context);
}

}  // namespace
