// The chunk cache: the window's chunks asked for once, inside the world only;
// built one a step as their files arrive and faded in over 0.25 s; kept 10 s
// after leaving the window; an undecodable image or a missing file leaves an
// empty chunk; a refused material stops chunks for good.
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "qm/ui/game/map/gmmapint.h"

namespace {

// Files and models are numbered cells of its own; a chunk's file exists
// unless listed missing, loads when marked, and decodes unless listed broken.
class CTestIo : public CMapChunkIo {
public:
    std::set<std::pair<uint32_t, uint32_t>> missing, broken, loaded;
    bool refuse = false;
    unsigned opened = 0, closedFiles = 0, closedModels = 0, validations = 0, open = 0;

    HFile Open(unsigned, uint32_t column, uint32_t row) override {
        if (missing.count({column, row}))
            return nullptr;
        ++opened, ++open;
        cells.push_back({column, row});
        return reinterpret_cast<HFile>(&cells.back());
    }
    bool IsLoaded(HFile file) override { return loaded.count(*Cell(file)); }
    void CloseFile(HFile) override { ++closedFiles, --open; }
    bool Build(MapChunk* chunk, bool validate, bool* refused) override {
        if (broken.count({chunk->column, chunk->row}))
            return false;
        if (validate) {
            ++validations;
            if (refuse) {
                *refused = true;
                return true;
            }
        }
        models.push_back({chunk->column, chunk->row});
        chunk->model = reinterpret_cast<HGrModel>(&models.back());
        return true;
    }
    void CloseModel(HGrModel) override { ++closedModels; }
    void Reshape(MapChunk* chunk) override { reshaped.insert({chunk->column, chunk->row}); }
    std::set<std::pair<uint32_t, uint32_t>> reshaped;

private:
    std::deque<std::pair<uint32_t, uint32_t>> cells, models;
    static const std::pair<uint32_t, uint32_t>* Cell(HFile f) {
        return reinterpret_cast<const std::pair<uint32_t, uint32_t>*>(f);
    }
};

class GmMapChunks : public testing::Test {
protected:
    CTestIo io;
    CMapChunkCache cache;
    void SetUp() override { cache.Init(0, 4, 3, &io); }
    void TearDown() override {
        cache.Destroy();
        EXPECT_EQ(io.open, 0u);
        EXPECT_EQ(cache.Count(), 0u);
    }
    void LoadAll() {
        for (uint32_t r = 0; r < 3; ++r)
            for (uint32_t c = 0; c < 4; ++c)
                io.loaded.insert({c, r});
    }
};

TEST_F(GmMapChunks, TheWindowIsAskedForInsideTheWorldOnce) {
    cache.RequestChunks(-1, -1, 3, 3, 0);  // columns -1..1, rows -1..1
    EXPECT_EQ(cache.Count(), 4u);
    EXPECT_EQ(io.opened, 4u);
    EXPECT_TRUE(cache.Find(1, 1));
    EXPECT_FALSE(cache.Find(2, 0));
    cache.RequestChunks(-1, -1, 3, 3, 1);
    EXPECT_EQ(io.opened, 4u);
    cache.RequestChunks(3, 2, 5, 5, 1);  // only the last chunk of the world
    EXPECT_EQ(cache.Count(), 5u);
    EXPECT_TRUE(cache.Find(3, 2));
}

TEST_F(GmMapChunks, ChunksAreBuiltOneAStepAsTheirFilesArriveAndFadeIn) {
    cache.RequestChunks(0, 0, 3, 1, 0);
    io.loaded = {{2, 0}, {1, 0}};
    cache.Update(0.1f);
    // The first loaded one in the pending order, not the first asked for.
    EXPECT_FALSE(cache.Find(0, 0)->model);
    EXPECT_TRUE(cache.Find(1, 0)->model);
    EXPECT_FALSE(cache.Find(2, 0)->model);
    EXPECT_FLOAT_EQ(cache.Find(1, 0)->fade, 0.15f);  // fading from the step it is built in
    cache.Update(0.1f);
    EXPECT_TRUE(cache.Find(2, 0)->model);
    EXPECT_FLOAT_EQ(cache.Find(1, 0)->fade, 0.05f);
    EXPECT_FLOAT_EQ(cache.Find(2, 0)->fade, 0.15f);
    cache.Update(0.1f);
    EXPECT_FLOAT_EQ(cache.Find(1, 0)->fade, -0.05f);  // done: drawn at full alpha
    cache.Update(0.1f);
    EXPECT_FLOAT_EQ(cache.Find(1, 0)->fade, -0.05f);  // no longer fading
    EXPECT_FLOAT_EQ(cache.Find(2, 0)->fade, -0.05f);
    EXPECT_FALSE(cache.Find(0, 0)->model);  // its file has not arrived
    EXPECT_EQ(io.validations, 1u);  // the material is validated once
    EXPECT_EQ(cache.MaterialFlags(), 2u);
}

TEST_F(GmMapChunks, AChunkLeavingTheWindowGoesTenSecondsLater) {
    LoadAll();
    cache.RequestChunks(0, 0, 2, 1, 0);
    cache.Update(0.016f);
    cache.Update(0.016f);
    for (float now : {1.0f, 5.0f, 9.9f}) {
        cache.RequestChunks(1, 0, 1, 1, now);  // chunk (0, 0) has left
        cache.Evict(now);
        EXPECT_TRUE(cache.Find(0, 0)) << now;
    }
    cache.RequestChunks(1, 0, 1, 1, 10);
    cache.Evict(10);
    EXPECT_FALSE(cache.Find(0, 0));
    EXPECT_EQ(io.closedModels, 1u);
    EXPECT_EQ(io.closedFiles, 1u);
    // The one in view stays however long it is watched.
    cache.RequestChunks(1, 0, 1, 1, 100);
    cache.Evict(100);
    EXPECT_TRUE(cache.Find(1, 0));
}

TEST_F(GmMapChunks, MissingAndBrokenImagesLeaveEmptyChunks) {
    LoadAll();
    io.missing = {{0, 0}};
    io.broken = {{1, 0}};
    cache.RequestChunks(0, 0, 3, 1, 0);
    for (int i = 0; i < 3; ++i)
        cache.Update(0.016f);
    const MapChunk* none = cache.Find(0, 0);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->file);
    EXPECT_FALSE(none->model);
    const MapChunk* broken = cache.Find(1, 0);
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->file);  // closed, and not tried again
    EXPECT_FALSE(broken->model);
    EXPECT_EQ(io.closedFiles, 1u);
    EXPECT_TRUE(cache.Find(2, 0)->model);  // the one after it is built the step after
    cache.RequestChunks(0, 0, 3, 1, 1);
    EXPECT_EQ(io.opened, 2u);
}

TEST_F(GmMapChunks, AnExploredChangeReshapesTheBuiltChunksNearIt) {
    LoadAll();
    io.loaded.erase({1, 1});
    cache.RequestChunks(0, 0, 4, 3, 0);
    for (int i = 0; i < 12; ++i)
        cache.Update(0.016f);
    // 100 units west of chunk column 1's edge: columns 0 and 1 (128 units
    // reach), rows 0 and 1.
    const float rect[4] = {400, 450, 410, 460};
    cache.UpdateExplored(rect);
    const std::set<std::pair<uint32_t, uint32_t>> want = {{0, 0}, {1, 0}, {0, 1}};  // (1, 1) has no model yet
    EXPECT_EQ(io.reshaped, want);
}

TEST_F(GmMapChunks, ARefusedMaterialStopsChunksForGood) {
    LoadAll();
    io.refuse = true;
    cache.RequestChunks(0, 0, 2, 1, 0);
    cache.Update(0.016f);
    EXPECT_EQ(cache.MaterialFlags(), 0u);
    EXPECT_FALSE(cache.Find(0, 0)->model);
    cache.Update(0.016f);
    EXPECT_FALSE(cache.Find(1, 0)->model);  // not built either
    cache.RequestChunks(2, 0, 2, 1, 0);
    EXPECT_FALSE(cache.Find(2, 0));  // and none is made
    EXPECT_EQ(io.validations, 1u);
}

}  // namespace
