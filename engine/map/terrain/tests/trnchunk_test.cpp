/*
 * Checks the life of chunk records in a terrain's chunk manager: taken for a grid cell, linked to
 * built neighbours, dropped to a reuse list and handed out again for another cell. The fixture
 * makes a fresh terrain for each test and compares the count of split lists before and after it,
 * so a record that keeps its lists past TrnDestroy fails the test.
 */
#include <gtest/gtest.h>

#include "engine/map/terrain/trnint.h"

namespace {

using ITerrain::Chunk;
using ITerrain::ChunkMgr;

// Counts its live instances in the caller's int, which must outlive it; a fall in the count shows
// that the last handle reference is gone.
class CCounted : public CHandleObject {
public:
    explicit CCounted(int* alive) : m_alive(alive) { ++*m_alive; }
    ~CCounted() override { --*m_alive; }

private:
    int* m_alive;
};

class TrnChunkTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TrnBuildTables(); }
    void SetUp() override {
        // The count is shared by all terrains, so the tests compare with this starting value and
        // not with zero.
        splitLists = ITerrain::TrnChunkSplitListCount();
        // Chunks are 3072 units a side, which makes this map 4 chunks wide and 3 high.
        terrain = TrnCreateDefault({0, 0, 96 * 128, 96 * 96}, 0);
        ASSERT_NE(terrain, nullptr);
    }
    void TearDown() override {
        TrnDestroy(terrain);
        EXPECT_EQ(ITerrain::TrnChunkSplitListCount(), splitLists);
    }
    // The cursor spans one cell, its upper bounds exclusive. A chunk already in the cell is
    // returned as it is.
    Chunk* Take(unsigned x, unsigned y) {
        ChunkMgr::Cursor cursor(&terrain->chunkMgr, {x, y, x + 1, y + 1});
        return terrain->chunkMgr.GetOrCreate(cursor);
    }
    void Drop(unsigned x, unsigned y) {
        ChunkMgr::Cursor cursor(&terrain->chunkMgr, {x, y, x + 1, y + 1});
        terrain->chunkMgr.Destroy(cursor);
    }
    // The coordinate and the built flag come before the linking, which is given only the chunk and
    // passes over neighbours that aren't built.
    Chunk* Built(unsigned x, unsigned y) {
        Chunk* chunk = Take(x, y);
        chunk->SetCoord({x, y}, terrain->mapRect);
        chunk->FlagSet(CHUNK_FLAG_BUILT);
        terrain->chunkMgr.LinkNeighbours(chunk);
        return chunk;
    }
    Terrain* terrain = nullptr;
    unsigned splitLists = 0;
};

TEST_F(TrnChunkTest, ChunksAreResetAndReused) {
    Chunk* chunk = Take(1, 2);
    EXPECT_EQ(terrain->chunkMgr.Lookup({1, 2}), chunk);
    EXPECT_EQ(chunk->flags, 0xA00u);
    EXPECT_EQ(chunk->lodLevel, -1);
    EXPECT_EQ(chunk->textureLevel, -1);
    EXPECT_EQ(chunk->currentBox, &chunk->boxes[0]);
    EXPECT_EQ(chunk->boxes[0].LeafCount(), 1u);
    ASSERT_NE(chunk->m_errorField, nullptr);
    // A new record brings four split lists, and a reused one keeps its own, so the count tells the
    // two apart.
    EXPECT_EQ(ITerrain::TrnChunkSplitListCount(), splitLists + 4);
    chunk->SetCoord({1, 2}, terrain->mapRect);
    EXPECT_EQ(chunk->origin[0], 3072.0f);
    // Rows run down from the map's top edge: row 2 starts at 9216 - 6144 = 3072.
    EXPECT_EQ(chunk->origin[1], 96.0f * 96 - 2 * 3072.0f);
    // Flags, level and box are all moved off their defaults so that the reset on reuse can be seen
    // below.
    chunk->FlagSet(CHUNK_FLAG_BUILT | CHUNK_FLAG_HIRES);
    chunk->lodLevel = 2;
    chunk->boxes[0].Split(0);
    chunk->boxes[0].BuildLeafList();
    EXPECT_EQ(Take(1, 2), chunk);  // already there

    uint8_t* field = chunk->m_errorField;
    Drop(1, 2);
    EXPECT_EQ(terrain->chunkMgr.Lookup({1, 2}), nullptr);
    EXPECT_TRUE(chunk->FlagTest(CHUNK_FLAG_DESTROYED));
    EXPECT_EQ(terrain->chunkMgr.ReuseCount(), 1u);
    // Leaving and coming back: the same record, its flags back at 0xA00.
    Chunk* again = Take(3, 0);
    EXPECT_EQ(again, chunk);
    EXPECT_EQ(again->flags, 0xA00u);
    EXPECT_EQ(again->lodLevel, -1);
    EXPECT_EQ(again->m_errorField, field);
    EXPECT_EQ(again->boxes[0].LeafCount(), 1u);
    EXPECT_EQ(terrain->chunkMgr.ReuseCount(), 0u);
    EXPECT_EQ(ITerrain::TrnChunkSplitListCount(), splitLists + 4);
    // The reuse list is empty by now, so this has to be a second record with four more lists.
    Take(0, 0);
    EXPECT_EQ(ITerrain::TrnChunkSplitListCount(), splitLists + 8);
}

TEST_F(TrnChunkTest, HandleSlotsOwnOneReference) {
    int alive = 0;
    HandleRec* geoset = HandleCreate(new CCounted(&alive), "HTest", 0, nullptr, nullptr);
    HandleRec* texture = HandleCreate(new CCounted(&alive), "HTest", 0, nullptr, nullptr);
    Chunk* chunk = Take(0, 0);
    chunk->FlagSet(CHUNK_FLAG_HIRES);
    // The pending flag records whether the chunk was high resolution when the handle was set,
    // hence the change of flag between the two calls.
    chunk->SetPendingGeoset(geoset);
    EXPECT_TRUE(chunk->FlagTest(CHUNK_FLAG_PENDING_GEO_HIRES));
    chunk->FlagClear(CHUNK_FLAG_HIRES);
    chunk->SetPendingTexture(texture);
    EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_PENDING_TEX_HIRES));
    // The same texture now sits in two slots with a reference each, and both must be released
    // before it dies.
    chunk->SetLightTexture(texture);
    HandleClose(geoset);
    HandleClose(texture);
    EXPECT_EQ(alive, 2);  // the chunk's references keep them
    chunk->SetPendingGeoset(nullptr);
    EXPECT_EQ(alive, 1);
    // The drop itself releases the slots; a record waiting for reuse holds no handles.
    Drop(0, 0);
    EXPECT_EQ(alive, 0);
}

TEST_F(TrnChunkTest, BuiltNeighboursLinkBothWays) {
    Chunk* left = Built(1, 1);
    left->edgeSplits[ITerrain::SIDE_RIGHT].count = 3;  // splits for the chunk to its right
    Take(2, 0);                                        // not built: never linked
    Chunk* chunk = Built(2, 1);
    EXPECT_EQ(chunk->neighbour[ITerrain::SIDE_LEFT], left);
    EXPECT_EQ(left->neighbour[ITerrain::SIDE_RIGHT], chunk);
    EXPECT_EQ(chunk->neighbour[ITerrain::SIDE_UP], nullptr);
    // Counts neighbours with splits to hand over, not the splits: the left one's 3 count as one.
    EXPECT_EQ(chunk->splitsAwaited, 1);  // from the left
    EXPECT_EQ(left->splitsAwaited, 0);
    Chunk* below = Built(2, 2);
    EXPECT_EQ(below->neighbour[ITerrain::SIDE_UP], chunk);
    EXPECT_EQ(chunk->neighbour[ITerrain::SIDE_DOWN], below);
    // Both neighbours must forget the record, since it may come back as a chunk elsewhere.
    Drop(2, 1);
    EXPECT_EQ(left->neighbour[ITerrain::SIDE_RIGHT], nullptr);
    EXPECT_EQ(below->neighbour[ITerrain::SIDE_UP], nullptr);
    // A chunk on the grid's edge has no neighbour past it.
    Chunk* corner = Built(3, 2);
    EXPECT_EQ(corner->neighbour[ITerrain::SIDE_RIGHT], nullptr);
    EXPECT_EQ(corner->neighbour[ITerrain::SIDE_DOWN], nullptr);
    EXPECT_EQ(corner->neighbour[ITerrain::SIDE_LEFT], below);
}

}  // namespace
