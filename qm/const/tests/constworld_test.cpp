// The worlds' records and the archive files of their world-map chunks.
#include <gtest/gtest.h>

#include "base/rtl/exe/file.h"
#include "qm/const/constworld.h"
#include "qm/const/tests/consttest.h"

namespace {

// Checks the fixed world records, then the file ids of the world-map chunks, which come from a
// loaded table. The tables are shared by the whole program, so they are reset around each test.
class ConstWorlds : public testing::Test {
protected:
    void SetUp() override { ConstTablesReset(); }
    void TearDown() override { ConstTablesReset(); }
};

}  // namespace

TEST_F(ConstWorlds, RecordsOfTheNineWorlds) {
    const ConstWorldData& first = ConstWorldGetData(0);
    EXPECT_EQ(first.chunkCX, 16u);
    EXPECT_EQ(first.chunkCY, 32u);
    EXPECT_EQ(first.dataRect[3], 9216);
    const ConstWorldData& last = ConstWorldGetData(CONST_WORLDS - 1);
    EXPECT_EQ(last.chunkCX, 4u);
    EXPECT_EQ(last.satelliteCY, 2u);
    EXPECT_EQ(last.dataRect[0], 416);
}

TEST_F(ConstWorlds, ChunkFilesNumberedRowByRowInsideTheWorld) {
    EXPECT_EQ(ConstWorldMapGetChunkFile(0, 0, 0), 0u) << "none before the file names them";
    ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_WORLD_MAP, Rows({{0, 0x1000}, {1, 0x2000}})}})));
    struct Case {
        unsigned world;
        int32_t column, row;
        uint32_t file;
    };
    // The file is the first id plus row * width + column. World 0 is 16 chunks wide, so column 0
    // of row 1 is 0x1010, and column 16 must give 0, not that same file.
    const Case cases[] = {
        {0, 0, 0, 0x1000},  {0, 1, 0, 0x1001},  {0, 0, 1, 0x1010}, {0, 15, 31, 0x1000 + 31 * 16 + 15},
        {0, 16, 0, 0},      {0, 0, 32, 0},      {0, -1, 0, 0},     {0, 0, -1, 0},
        {1, 3, 7, 0x2000 + 7 * 4 + 3},          {1, 4, 0, 0},      {2, 0, 0, 0},  // a world the file does not name
        {7, 0, 0, 0},       {8, 0, 0, 0},       {CONST_WORLDS, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConstWorldMapGetChunkFile(c.world, c.column, c.row), c.file)
            << c.world << " " << c.column << " " << c.row;
    // A damaged chunk leaves the files as they were.
    for (const Bytes& damaged : {Rows({{CONST_WORLDS, 0x1000}}), Rows({{7, 0x1000}}),
                                 Rows({{0, FILE_PSEUDO_PATH_IDS - 10}})})
        EXPECT_FALSE(LoadGuarded(Container({{CONST_CHUNK_WORLD_MAP, damaged}})));
    // The last damaged chunk starts world 0 only 10 ids before the limit, too few for its 16 * 32
    // = 512 chunks; still finding 0x1001 shows that nothing of it was kept.
    EXPECT_EQ(ConstWorldMapGetChunkFile(0, 1, 0), 0x1001u);
}
