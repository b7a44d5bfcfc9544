#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/gr/grgeo.h"
#include "engine/map/services/msvis.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"
#include "engine/map/terrain/trnprefs.h"
#include "engine/map/terrain/trntexture.h"

namespace {

using namespace ITerrain;

const float CHUNK = 3072.0f;

class TrnUpdateTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TrnBuildTables(); }
    void SetUp() override {
        savedQuality = TrnPrefsGet(TRN_PREF_TEX_QUALITY);
        TrnSetDetail(1);
        TrnChunkLodSetScale(nullptr, 1.0f);
    }
    void TearDown() override {
        if (terrain)
            TrnDestroy(terrain);
        TrnPrefsSet(TRN_PREF_TEX_QUALITY, savedQuality);
        TrnSetDetail(1);
    }
    // A flat terrain of w x h chunks with its top-left corner at (0, h chunks).
    void Make(unsigned w, unsigned h, unsigned quality = 0) {
        TrnPrefsSet(TRN_PREF_TEX_QUALITY, quality);
        terrain = TrnCreateDefault({0, 0, CHUNK * (float)w, CHUNK * (float)h}, 0);
        ASSERT_NE(terrain, nullptr);
    }
    // The world point at chunk column cx and row cy (fractions allowed).
    static void At(float cx, float cy, float out[3]) {
        out[0] = cx * CHUNK;
        out[1] = -cy * CHUNK;
        out[2] = 0;
    }
    uint64_t Frame(float cx, float cy, int runTasks = 1) {
        float camera[3];
        At(cx, cy, camera);
        camera[1] += (float)terrain->chunkDims.y * CHUNK;
        return UpdateFrame(terrain, camera, camera, runTasks);
    }
    static bool Equal(const TrnCoordRect& a, const TrnCoordRect& b) {
        return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
    }
    // What the decimate task charges for every resident chunk once.
    uint64_t DecimateCost() {
        uint64_t cost = 0;
        for (unsigned y = 0; y < terrain->chunkDims.y; ++y) {
            for (unsigned x = 0; x < terrain->chunkDims.x; ++x) {
                const Chunk* chunk = terrain->chunkMgr.Lookup({x, y});
                if (!chunk)
                    continue;
                const uint64_t leaves = chunk->boxes[0].LeafCount();
                cost += std::min<uint64_t>(1000, (leaves * 1433 + 204800) / 1024) + std::min<uint64_t>(1000, leaves + 100);
            }
        }
        return cost;
    }
    // What the texturing charges for every resident chunk once, by its texture
    // level: shadow bits, light rows, their compression, then for a baked
    // chunk the blended levels in batches of 1000 and the small mips, and the
    // finish.
    uint64_t TextureCost() {
        const uint64_t baked[4] = {300 + 2000 + 1000 + 43000 + 265 + 1000, 300 + 1000 + 601 + 11000 + 265 + 900,
                                   300 + 210 + 151 + 3000 + 265 + 90, 300 + 125 + 38 + 1000 + 265 + 50};
        uint64_t cost = 0;
        for (unsigned y = 0; y < terrain->chunkDims.y; ++y) {
            for (unsigned x = 0; x < terrain->chunkDims.x; ++x) {
                const Chunk* chunk = terrain->chunkMgr.Lookup({x, y});
                if (chunk)
                    cost += chunk->FlagTest(CHUNK_FLAG_HIRES) ? 300 + 2000 + 1000 + 500 : baked[chunk->textureLevel];
            }
        }
        return cost;
    }
    unsigned Resident() {
        unsigned count = 0;
        for (unsigned y = 0; y < terrain->chunkDims.y; ++y)
            for (unsigned x = 0; x < terrain->chunkDims.x; ++x)
                count += terrain->chunkMgr.Lookup({x, y}) != nullptr;
        return count;
    }
    Terrain* terrain = nullptr;
    unsigned savedQuality = 0;
};

TEST_F(TrnUpdateTest, RunUnitsFollowBurstAndBudgetLevelInSixtyFourBits) {
    Make(4, 3);
    struct Case {
        unsigned budget;
        uint32_t burst;
        uint32_t explicitBudget;
        uint64_t units;
    };
    const Case cases[] = {
        {0, 3, 0, 3000000},      {1, 3, 0, 5000000},  {2, 3, 0, 5000000000ull},
        {0, 5000, 0, 5000000},   {2, 10, 0, 5000000000ull}, {2, 3, 5000, 5000000},
        {0, 3, 3, 3000},
    };
    for (const Case& c : cases) {
        TrnSetBudget(terrain, c.budget);
        terrain->update.burst = c.burst;
        EXPECT_EQ(RunUnits(terrain->update, c.explicitBudget), c.units) << c.budget << " " << c.burst;
    }
    // Before any TrnSetBudget the level stands for 3000 units.
    TrnDestroy(terrain);
    Make(4, 3);
    terrain->update.burst = 3;
    EXPECT_EQ(RunUnits(terrain->update, 0), 3000u);
}

TEST_F(TrnUpdateTest, TheFirstUpdateJumpsAndBuildsTheWholeWindow) {
    Make(4, 3);
    EXPECT_TRUE(Equal(TrnGetWindow(terrain), {0, 0, 0, 0}));
    EXPECT_GT(Frame(1.25f, 1.25f), 3000u);
    EXPECT_TRUE(Equal(TrnGetWindow(terrain), {0, 0, 4, 3}));
    EXPECT_EQ(terrain->taskQueue.Count(), 0u);
    // Level 0 reaches half a chunk past the camera's chunk, then one level per chunk.
    const int levels[3][4] = {{0, 0, 1, 2}, {0, 0, 1, 2}, {1, 1, 1, 2}};
    for (unsigned y = 0; y < 3; ++y) {
        for (unsigned x = 0; x < 4; ++x) {
            const Chunk* chunk = terrain->chunkMgr.Lookup({x, y});
            ASSERT_NE(chunk, nullptr);
            EXPECT_TRUE(chunk->FlagTest(CHUNK_FLAG_BUILT));
            EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL | CHUNK_FLAG_DIRTY_HEIGHTS));
            EXPECT_EQ(chunk->lodLevel, levels[y][x]) << x << "," << y;
        }
    }
}

// Each built chunk holds a geoset of its 33 x 33 standard vertices, waiting
// for installation or installed.
TEST_F(TrnUpdateTest, BuiltChunksHoldTheirStandardGeoset) {
    Make(4, 3);
    for (unsigned y = 0; y <= 96; ++y)
        for (unsigned x = 0; x <= 128; ++x)
            *terrain->mapMgr.heights.Cell(x, y) = (float)(x * 7 + y * 3) - 500.0f;
    Frame(1.5f, 1.5f);
    const TrnTables& tables = TrnGetTables();
    for (const TrnCoord coord : {TrnCoord{0, 0}, TrnCoord{3, 2}, TrnCoord{1, 1}}) {
        const Chunk* chunk = terrain->chunkMgr.Lookup(coord);
        HandleRec* rec = chunk->handles[ITerrain::HANDLE_PENDING_GEOSET];
        rec = rec ? rec : chunk->handles[ITerrain::HANDLE_GEOSET];
        ASSERT_NE(rec, nullptr);
        const CGrGeoset* geoset = IGrGeosetFromHandle(HandleFromRec<HGrGeoset>(rec));
        ASSERT_NE(geoset, nullptr);
        const GrGeosetData& data = *geoset->m_data;
        EXPECT_EQ(data.m_fvf, 0x105u);
        ASSERT_EQ(data.m_vertexCount, 1089u);
        ASSERT_EQ(data.m_vertexSize, 32u);
        for (const TrnPos8 v : {TrnPos8{0, 0}, TrnPos8{32, 0}, TrnPos8{5, 17}, TrnPos8{32, 32}}) {
            const LodVertex* vertex =
                (const LodVertex*)data.m_vertices.Ptr() + tables.gridVertex[v.y * 33 + v.x];
            const unsigned gx = 32 * coord.x + v.x, gy = 32 * coord.y + v.y;
            EXPECT_EQ(vertex->position[0], 96.0f * (float)gx);
            EXPECT_EQ(vertex->position[1], 96.0f * (float)(96 - gy));
            EXPECT_EQ(vertex->position[2], (float)(gx * 7 + gy * 3) - 500.0f);
        }
    }
}

TEST_F(TrnUpdateTest, BurstFollowsTheCameraStep) {
    Make(8, 8);
    Frame(4.1f, 4.1f);
    struct Case {
        float dx, dy;
        uint32_t burst;
    };
    const Case cases[] = {
        {1536.0f, 0, 3}, {0, -1536.0f, 3}, {1536.1f, 0, 5000}, {0, 1536.1f, 5000},
        {1086.0f, 1086.0f, 3}, {1086.2f, 1086.2f, 5000}, {0, 0, 3},
    };
    // A frame that runs no task leaves the burst it computed in the state.
    for (const Case& c : cases) {
        float camera[3] = {4.1f * CHUNK, 3.9f * CHUNK, 0};
        UpdateFrame(terrain, camera, camera, 1);
        camera[0] += c.dx;
        camera[1] += c.dy;
        UpdateFrame(terrain, camera, camera, 0);
        EXPECT_EQ(terrain->update.burst, c.burst) << c.dx << "," << c.dy;
        UpdateFrame(terrain, camera, camera, 1);
    }
    // Two frames without tasks, the first a jump: the frame that runs next
    // spends the jump's burst and rebuilds all 64 chunks at once.
    float camera[3] = {4.1f * CHUNK, 3.9f * CHUNK, 0};
    UpdateFrame(terrain, camera, camera, 1);
    camera[0] += 2000.0f;
    UpdateFrame(terrain, camera, camera, 0);
    camera[0] += 1.0f;
    UpdateFrame(terrain, camera, camera, 0);
    EXPECT_EQ(terrain->update.burst, 5000u);
    Rebuild(terrain);
    camera[0] += 1.0f;
    // Sends of splits across chunk borders, and the neighbours triangulated
    // again when they lose some, come on top.
    EXPECT_GE(UpdateFrame(terrain, camera, camera, 1), 64u * (220 + 45) + DecimateCost() + TextureCost());
    EXPECT_EQ(terrain->update.burst, 3u);
}

TEST_F(TrnUpdateTest, WindowFollowsTheCameraClippedToTheGrid) {
    Make(32, 32);
    struct Case {
        unsigned detail;
        float cx, cy;
        TrnCoordRect window;
    };
    const Case cases[] = {
        {1, 15.5f, 15.5f, {7, 7, 24, 24}},
        {2, 15.5f, 16.5f, {3, 4, 28, 29}},  // radius 16 capped at 12: 25 x 25
        {1, 1.5f, 30.5f, {0, 22, 10, 32}},
        {1, -4.5f, 2.5f, {0, 0, 4, 11}},    // over the left edge, outside the terrain
        {1, -40.5f, 2.5f, {0, 0, 0, 0}},    // far outside: nothing resident
        {1, 2.5f, -40.5f, {0, 0, 0, 0}},
        {1, 15.5f, 15.5f, {7, 7, 24, 24}},
    };
    for (const Case& c : cases) {
        TrnSetDetail(c.detail);
        Frame(c.cx, c.cy);
        const TrnCoordRect window = TrnGetWindow(terrain);
        EXPECT_TRUE(Equal(window, c.window)) << c.cx << "," << c.cy << ": " << window.x0 << " " << window.y0 << " "
                                             << window.x1 << " " << window.y1;
        EXPECT_EQ(Resident(), (window.x1 - window.x0) * (window.y1 - window.y0));
    }
}

TEST_F(TrnUpdateTest, EachFrameSpendsItsBudgetAndNoMore) {
    Make(4, 3);
    // Off the terrain's left edge: no chunk is the nearest, so
    // every chunk of the flat ground is one box and no split crosses a border.
    Frame(-0.75f, 1.5f);
    ASSERT_EQ(terrain->taskQueue.Count(), 0u);
    // Twelve chunks rebuilt on the frame's 3000 units: 220 per build, 45 per
    // predecimation, then the triangulation and modelling of each, then their
    // texturing; what does not fit waits for the next frame.
    Rebuild(terrain);
    std::vector<uint64_t> spent;
    uint64_t total = 0;
    for (int frame = 0; frame < 1000 && (spent.empty() || spent.back()); ++frame) {
        spent.push_back(Frame(-0.75f, 1.5f));
        EXPECT_LE(spent.back(), 3000u);
        total += spent.back();
    }
    EXPECT_EQ(spent[0], 3000u);
    EXPECT_GT(spent[1], 2000u);
    EXPECT_EQ(spent.back(), 0u);
    EXPECT_EQ(total, 12u * (220 + 45) + DecimateCost() + TextureCost());
    EXPECT_EQ(terrain->taskQueue.Count(), 0u);
}

// The decimate task's three passes over four chunks whose selections are set
// by hand: chunk (1, 1) split twice, the others whole. Its left and upper
// neighbours refine their sides toward it, which makes each split its own
// top or left side too; those two splits are sent to chunk (0, 0), 5 units each.
TEST_F(TrnUpdateTest, TheDecimateTaskPaysTriangulationsSendsAndModelling) {
    Make(2, 2);
    do
        Frame(-0.75f, 1.5f);
    while (terrain->taskQueue.Count());
    UpdateState& update = terrain->update;
    for (unsigned y = 0; y < 2; ++y) {
        for (unsigned x = 0; x < 2; ++x) {
            Chunk* chunk = terrain->chunkMgr.Lookup({x, y});
            ASSERT_FALSE(chunk->FlagTest(CHUNK_FLAG_NEAREST));
            chunk->boxes[0].ResetToRoot();
            QueueTriangulation(chunk, &update.decimateList);
        }
    }
    ChunkBox& split = terrain->chunkMgr.Lookup({1, 1})->boxes[0];
    split.Split(0);
    split.Split(1);
    terrain->taskQueue.AddDecimate(TASK_DECIMATE, update.stampCounter);
    // Leaves 1, 1, 1 and 7: min(1000, (1433 leaves + 204800) / 1024) and leaves + 100 each.
    const uint64_t triangulations = 3 * ((1433 + 204800) / 1024) + (7 * 1433 + 204800) / 1024;
    const uint64_t modelling = 3 * 101 + 107;
    EXPECT_EQ(ITerrain::Run(terrain, BUDGET_FLUSH), triangulations + 2 * 5 + modelling);
    EXPECT_EQ(terrain->taskQueue.Count(), 0u);
    // Chunk (0, 0), installed, has the vertices the two splits made at the
    // middle of its right and bottom sides.
    const Chunk* corner = terrain->chunkMgr.Lookup({0, 0});
    ASSERT_TRUE(corner->handles[HANDLE_GEOSET]);
    const GrGeosetData& installed =
        *IGrGeosetFromHandle(HandleFromRec<HGrGeoset>(corner->handles[HANDLE_GEOSET]))->m_data;
    const TrnTables& tables = TrnGetTables();
    bool right = false, bottom = false;
    for (const uint16_t index : installed.m_indices) {
        const TrnPos8 v = tables.vertices[index];
        right |= v.x == 32 && v.y == 16;
        bottom |= v.x == 16 && v.y == 32;
    }
    EXPECT_TRUE(right);
    EXPECT_TRUE(bottom);
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 2; ++x)
            EXPECT_EQ(terrain->chunkMgr.Lookup({x, y})->m_splitsToBeSent, 0) << x << "," << y;
}

TEST_F(TrnUpdateTest, DisabledUpdatesMoveTheWindowButBuildOnlyOnDemand) {
    Make(8, 8);
    TrnEnableUpdates(terrain, 0);
    Frame(1.5f, 1.5f);
    EXPECT_TRUE(Equal(TrnGetWindow(terrain), {0, 0, 8, 8}));
    EXPECT_EQ(terrain->taskQueue.Count(), 64u * 3 + 1);
    Chunk* chunk = terrain->chunkMgr.Lookup({2, 3});
    BuildNow(terrain, chunk, 3);
    EXPECT_TRUE(chunk->FlagTest(CHUNK_FLAG_BUILT));
    EXPECT_TRUE(terrain->update.flags & UPDATE_DISABLED);
    TrnEnableUpdates(terrain, 1);
    Frame(1.5f, 1.5f);
    Flush(terrain);
    EXPECT_EQ(terrain->taskQueue.Count(), 0u);
}

// BuildNow once ran the queue until the chunk's first build was done, for
// ever when the chunk had no task left (its tasks dropped meanwhile).
TEST_F(TrnUpdateTest, BuildNowStopsWhenTheQueueHoldsNothingForTheChunk) {
    Make(4, 3);
    TrnEnableUpdates(terrain, 0);
    Frame(1.5f, 1.5f);
    Chunk* chunk = terrain->chunkMgr.Lookup({0, 0});
    for (unsigned type : {TASK_BUILD, TASK_PREDECIMATE, TASK_TEXTURE})
        terrain->taskQueue.RemoveAt(type, {0, 0});
    chunk->FlagClear(CHUNK_FLAG_QUEUED_BUILD | CHUNK_FLAG_QUEUED_PREDECIMATE | CHUNK_FLAG_QUEUED_TEXTURE);
    terrain->update.burst = 3;
    BuildNow(terrain, chunk, 3);
    EXPECT_TRUE(chunk->FlagTest(CHUNK_FLAG_FIRST_BUILD));
    EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_BUILT));
    // A chunk with work queued is built and triangulated.
    Chunk* other = terrain->chunkMgr.Lookup({3, 2});
    BuildNow(terrain, other, 3);
    EXPECT_TRUE(other->FlagTest(CHUNK_FLAG_BUILT));
    EXPECT_FALSE(other->FlagTest(CHUNK_FLAG_FIRST_BUILD));
}

TEST_F(TrnUpdateTest, PreferencesApplyRebuildsEveryResidentChunkInOneFlush) {
    Make(4, 3, 0);
    Frame(1.5f, 1.5f);
    const Chunk* nearest = terrain->chunkMgr.Lookup({1, 1});
    EXPECT_FALSE(nearest->FlagTest(CHUNK_FLAG_HIRES));
    const uint32_t stamp = terrain->update.stampCounter;

    TrnPrefsApply(terrain);  // unchanged: nothing happens
    EXPECT_EQ(terrain->update.stampCounter, stamp);
    EXPECT_EQ(terrain->taskQueue.Count(), 0u);

    ASSERT_TRUE(TrnPrefsSet(TRN_PREF_TEX_QUALITY, 3));
    TrnPrefsApply(terrain);
    EXPECT_EQ(terrain->taskQueue.Count(), 0u);
    EXPECT_EQ(terrain->textures.quality, 3u);
    EXPECT_TRUE(nearest->FlagTest(CHUNK_FLAG_HIRES));
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 4; ++x)
            EXPECT_FALSE(terrain->chunkMgr.Lookup({x, y})->FlagTest(CHUNK_FLAG_QUEUED_BUILD));
}

TEST_F(TrnUpdateTest, FlushingTheTexturesMakesEveryResidentChunksMaterialAnewInOneCall) {
    Make(4, 3);
    Frame(1.5f, 1.5f);
    Flush(terrain);
    // The old materials are held here, so that no new one takes an old one's place.
    std::vector<HandleRec*> before;
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 4; ++x) {
            const Chunk* chunk = terrain->chunkMgr.Lookup({x, y});
            ASSERT_TRUE(chunk && chunk->handles[HANDLE_TEXTURE]) << x << "," << y;
            before.push_back(HandleDuplicate(chunk->handles[HANDLE_TEXTURE]));
        }
    TrnFlushTextures(terrain);
    EXPECT_EQ(terrain->taskQueue.Count(), 0u);
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 4; ++x) {
            const Chunk* chunk = terrain->chunkMgr.Lookup({x, y});
            EXPECT_TRUE(chunk->handles[HANDLE_TEXTURE]) << x << "," << y;
            EXPECT_NE(HandleGetObject(chunk->handles[HANDLE_TEXTURE], HANDLE_KEY_GRMATERIAL),
                      HandleGetObject(before[y * 4 + x], HANDLE_KEY_GRMATERIAL))
                << x << "," << y;
            EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_QUEUED_TEXTURE | CHUNK_FLAG_QUEUED_BUILD)) << x << "," << y;
        }
    for (HandleRec* handle : before)
        HandleClose(handle);
}

TEST_F(TrnUpdateTest, ReleasedChunksTakeTheirQueuedTasksWithThem) {
    Make(32, 4);
    TrnEnableUpdates(terrain, 0);
    Frame(10.5f, 1.5f);
    EXPECT_TRUE(Equal(TrnGetWindow(terrain), {2, 0, 19, 4}));
    EXPECT_EQ(terrain->taskQueue.Count(), 68u * 3 + 1);
    // Three chunks to the right: columns 2 .. 4 leave, 19 .. 21 arrive with
    // a decimate task of their own.
    Frame(13.5f, 1.5f);
    EXPECT_TRUE(Equal(TrnGetWindow(terrain), {5, 0, 22, 4}));
    EXPECT_EQ(Resident(), 68u);
    EXPECT_EQ(terrain->taskQueue.Count(), 68u * 3 + 2);
    TrnEnableUpdates(terrain, 1);
    Flush(terrain);
    EXPECT_EQ(terrain->taskQueue.Count(), 0u);
}

// A chunk released between the two steps of its build takes the head build
// task with it, and only that one.
TEST_F(TrnUpdateTest, AChunkReleasedMidBuildTakesTheHeadBuildTask) {
    Make(32, 4);
    Frame(1.5f, 1.5f, 0);
    const unsigned builds = terrain->taskQueue.Count(TASK_BUILD);
    // The first step of a build costs 120 units, the second (fresh heights) 970.
    ITerrain::Run(terrain, 1);
    const Task* head = terrain->taskQueue.Head(TASK_BUILD);
    ASSERT_NE(head, nullptr);
    const TrnCoord building = head->coord;
    const Chunk* chunk = terrain->chunkMgr.Lookup(building);
    ASSERT_TRUE(chunk && chunk->FlagTest(CHUNK_FLAG_BUILDING));
    Frame(28.5f, 1.5f, 0);
    EXPECT_EQ(terrain->chunkMgr.Lookup(building), nullptr);
    head = terrain->taskQueue.Head(TASK_BUILD);
    ASSERT_NE(head, nullptr);
    EXPECT_FALSE(head->coord.x == building.x && head->coord.y == building.y);
    EXPECT_EQ(head->phase, 0u);
    while (terrain->taskQueue.Count())
        Flush(terrain);
    EXPECT_GT(builds, 0u);
    for (unsigned y = 0; y < 4; ++y) {
        for (unsigned x = 20; x < 32; ++x) {
            const Chunk* c = terrain->chunkMgr.Lookup({x, y});
            ASSERT_TRUE(c) << x << "," << y;
            EXPECT_TRUE(c->FlagTest(CHUNK_FLAG_BUILT)) << x << "," << y;
        }
    }
}

// The chunks the map's visibility leaves out are not drawn: its level of one
// bit a chunk, here a window whose corner is chunk (-11, -12), lets through
// chunks (0, 0) and (2, 1) of the view and (3, 2) of the reflection.
uint32_t s_chunkBits[2][25];

bool ChunkLevel(unsigned type, unsigned level, MsVisLevel* out) {
    EXPECT_EQ(level, 4u);
    *out = {s_chunkBits[type], 25, 25, 1, -11, -12};
    return true;
}

TEST_F(TrnUpdateTest, RenderModelsOfTheChunksTheMapSees) {
    Make(4, 3);
    Frame(1.25f, 1.25f);
    auto modelsOf = [&](std::vector<TrnCoord> chunks) {
        std::vector<HGrModel> out;
        for (const TrnCoord& c : chunks)
            if (HandleRec* rec = terrain->chunkMgr.Lookup(c)->handles[ITerrain::HANDLE_MODEL])
                out.push_back(HandleFromRec<HGrModel>(rec));
        return out;
    };
    auto render = [&](unsigned pass) {
        TArray<HGrModel> models;
        TrnGetRenderModels(terrain, pass, &models);
        return std::vector<HGrModel>(models.begin(), models.end());
    };
    std::vector<TrnCoord> every;
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 4; ++x)
            every.push_back({x, y});
    ASSERT_EQ(modelsOf(every).size(), 12u);
    EXPECT_EQ(render(0), modelsOf(every));  // no visibility published: every chunk
    memset(s_chunkBits, 0, sizeof(s_chunkBits));
    s_chunkBits[0][12] = 1u << 11;
    s_chunkBits[0][13] = 1u << 13 | 1u << 24;  // (13, 1) lies beyond the terrain
    s_chunkBits[1][14] = 1u << 14;
    MsVisSetSource(ChunkLevel);
    EXPECT_EQ(render(0), modelsOf({{0, 0}, {2, 1}}));
    EXPECT_EQ(render(1), modelsOf({{3, 2}}));
    MsVisSetSource(nullptr);
}

TEST_F(TrnUpdateTest, MisuseIsAnAssertion) {
    Make(4, 3);
    EXPECT_DEATH(TrnSetBudget(terrain, 3), "budget < MAP_TERRAIN_BUDGETS");
}

}  // namespace
