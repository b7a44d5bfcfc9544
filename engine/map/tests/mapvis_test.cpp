// Terrain visibility on the generator's small maps, against what their
// shapes make plain: a flat map sees all of itself and nothing beyond; a
// ridge hides the ground behind it but not a tower the visibility heights
// put there; the reflected view holds what lies under the water and the
// walls where a falling line of sight leaves the terrain. Also when the
// rays are cast again, and the visibility heights' chunk, whole and damaged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "base/rtl/tests/logcapture.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/map/mapint.h"
#include "engine/map/mapvis.h"
#include "engine/map/mapvisdata.h"
#include "engine/map/mapvisint.h"
#include "engine/map/mapvistest.h"
#include "engine/map/tests/mapparts.h"
#include "engine/map/tests/maptest.h"

namespace {

using Cells = std::set<std::pair<int, int>>;  // map cells (column from the west, row from the north)

const float NO_WATER = 1.0e6f;  // a water level far below any ground

// The bits of a level as map cells of that level.
Cells LevelCells(unsigned type, unsigned level) {
    int origin[2];
    unsigned camera[2];
    MapVisGetWindow(origin, camera);
    const uint32_t* words = MapVisGetLevelIndices(type, level, nullptr);
    const unsigned columns = MAP_CX >> level, rowWords = (columns + 31) / 32;
    Cells cells;
    for (unsigned y = 0; y < (MAP_CY >> level); ++y)
        for (unsigned x = 0; x < columns; ++x)
            if ((words[y * rowWords + x / 32] >> (x % 32)) & 1)
                cells.insert({(int)x + (origin[0] >> (level + 1)), (int)y + (origin[1] >> (level + 1))});
    return cells;
}

Cells Rect(int x0, int y0, int x1, int y1) {
    Cells cells;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            cells.insert({x, y});
    return cells;
}

bool Adjacent(std::pair<int, int> cell, int columns, int rows) {
    const auto [x, y] = cell;
    const bool outside = x < 0 || y < 0 || x >= columns || y >= rows;
    return outside && x >= -1 && y >= -1 && x <= columns && y <= rows;
}

std::pair<int, int> CameraCell() {
    int origin[2];
    unsigned camera[2];
    MapVisGetWindow(origin, camera);
    return {(int)camera[0] + origin[0] / 2, (int)camera[1] + origin[1] / 2};
}

class MapVisibility : public mapparts::CPartsTest {
protected:
    // One update; changed and reflection visible, as bits 0 and 1.
    static unsigned Update(float x, float y, float z, float water) {
        bool changed = false, reflection = false;
        MapVisUpdate(x, y, z, water, &changed, &reflection);
        return (changed ? 1 : 0) | (reflection ? 2 : 0);
    }
};

// Camera at the north-west corner of a flat 16 x 16-cell map: every cell of
// the map is seen, nothing outside. With the water far below,
// the reflection holds only walls the falling lines of sight ran into, all
// beside the map, the one west of the camera among them.
TEST_F(MapVisibility, CornerCameraSeesTheMapAndMarksTheWallsItFallsInto) {
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("vis-flat.map")));
    EXPECT_FALSE(MapGet()->visData);  // the map has no visibility heights: the margin is the default
    EXPECT_EQ(MapVisGetState().cellMargin, MAP_VIS_DEFAULT_CELL_MARGIN);
    EXPECT_EQ(Update(0, 3072, -1000, NO_WATER), 3u);
    const std::pair<int, int> camera = CameraCell();
    EXPECT_EQ(camera, std::make_pair(0, 0));
    EXPECT_EQ(LevelCells(MAP_VIS_TYPE_NORMAL, 0), Rect(0, 0, 16, 16));
    const Cells walls = LevelCells(MAP_VIS_TYPE_REFLECTION, 0);
    for (const auto& cell : walls)
        EXPECT_TRUE(Adjacent(cell, 16, 16)) << cell.first << ", " << cell.second;
    for (const std::pair<int, int>& wall : {std::make_pair(-1, 0), std::make_pair(0, -1), std::make_pair(16, 15),
                                           std::make_pair(15, 16)})
        EXPECT_TRUE(walls.count(wall)) << wall.first << ", " << wall.second;
    // Level 4 is one bit a chunk: the map's own, and for the walls its neighbours.
    EXPECT_EQ(LevelCells(MAP_VIS_TYPE_NORMAL, 4), Rect(0, 0, 1, 1));
    const Cells coarse = LevelCells(MAP_VIS_TYPE_REFLECTION, 4);
    EXPECT_TRUE(coarse.count({-1, 0}) && coarse.count({0, -1}) && coarse.count({1, 0}) && coarse.count({0, 1}));
    EXPECT_FALSE(coarse.count({0, 0}));
    EXPECT_EQ(LevelCells(MAP_VIS_TYPE_NORMAL, 3), Rect(0, 0, 2, 2));
}

// Water above the ground: every cell seen is seen in it too. The heights are
// not read again; only the rays are cast.
TEST_F(MapVisibility, WaterLevelChangeCastsTheRaysAgainOnly) {
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("vis-flat.map")));
    EXPECT_EQ(Update(0, 3072, -1000, NO_WATER) & 1, 1u);
    const unsigned reads = MapVisTestChunkReads();
    EXPECT_EQ(Update(0, 3072, -1000, NO_WATER) & 1, 0u);
    EXPECT_EQ(Update(0, 3072, -1000, -200) & 1, 1u);
    EXPECT_EQ(MapVisTestChunkReads(), reads);
    const Cells normal = LevelCells(MAP_VIS_TYPE_NORMAL, 0), reflection = LevelCells(MAP_VIS_TYPE_REFLECTION, 0);
    EXPECT_EQ(normal.size(), 256u);
    for (const auto& cell : normal)
        EXPECT_TRUE(reflection.count(cell));
    for (const auto& cell : reflection)
        EXPECT_TRUE(normal.count(cell) || Adjacent(cell, 16, 16));
}

// Moving down within the cell casts nothing; rising more than 50 above the
// last sweep's eye (50 above the camera) does.
TEST_F(MapVisibility, DescendingCameraCastsNoRays) {
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("vis-flat.map")));
    EXPECT_EQ(Update(1500, 1500, -1000, NO_WATER) & 1, 1u);  // eye -1050
    EXPECT_EQ(Update(1500, 1500, -900, NO_WATER) & 1, 0u);
    EXPECT_EQ(Update(1500, 1500, -1050, NO_WATER) & 1, 0u);
    EXPECT_EQ(Update(1500, 1500, -1051, NO_WATER) & 1, 1u);  // eye -1101
    EXPECT_EQ(Update(1500, 1500, -1101, NO_WATER) & 1, 0u);
    EXPECT_EQ(Update(1400, 1500, -1101, NO_WATER) & 1, 0u);  // the same cell (tiles 14 and 15 share it)
    EXPECT_EQ(Update(1800, 1500, -1101, NO_WATER) & 1, 1u);  // the next cell
}

// A map of 2 x 1 chunks, rows from the north: 32 x 16 cells, every one seen.
// Into the other chunk the window moves and the grid is built again, but
// both chunks are still in the cache.
TEST_F(MapVisibility, NonSquareMapAndTheWindowMoving) {
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("vis-wide.map")));
    const unsigned reads = MapVisTestChunkReads();
    EXPECT_EQ(Update(-1000, 2000, -800, NO_WATER) & 1, 1u);
    EXPECT_EQ(MapVisTestChunkReads(), reads + 2);
    EXPECT_EQ(CameraCell(), std::make_pair(10, 5));  // tile (21, 11)
    EXPECT_EQ(LevelCells(MAP_VIS_TYPE_NORMAL, 0), Rect(0, 0, 32, 16));
    EXPECT_EQ(LevelCells(MAP_VIS_TYPE_NORMAL, 4), Rect(0, 0, 2, 1));
    int before[2];
    unsigned cell[2];
    MapVisGetWindow(before, cell);
    EXPECT_EQ(Update(1000, 2000, -800, NO_WATER) & 1, 1u);
    int after[2];
    MapVisGetWindow(after, cell);
    EXPECT_EQ(after[0], before[0] + 32);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(MapVisTestChunkReads(), reads + 2);
    EXPECT_EQ(LevelCells(MAP_VIS_TYPE_NORMAL, 0), Rect(0, 0, 32, 16));
}

// South of a ridge across the map: the ground in front is seen, the ground
// behind it hidden, but for the tower the visibility heights stand on it,
// which rises above the line of sight (and is hidden again without them).
TEST_F(MapVisibility, RidgeHidesTheGroundBehindButNotTheTower) {
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("vis-ridge.map")));
    ASSERT_TRUE(MapGet()->visData);
    const MapVisState& s = MapVisGetState();
    EXPECT_EQ(s.cellMargin, 200.0f);
    EXPECT_EQ(Update(0, -2000, -10, NO_WATER) & 1, 1u);
    EXPECT_EQ(CameraCell(), std::make_pair(16, 26));
    // The heights of a few cells: grid cell = map cell + 176 both ways.
    const MapVisHeight ridge = s.heightGrid[176 + 15][176 + 3], edge = s.heightGrid[176 + 14][176 + 3];
    const MapVisHeight tower = s.heightGrid[176 + 12][176 + 20], ground = s.heightGrid[176 + 12][176 + 21];
    EXPECT_EQ(ridge.min, -4992.0f - 200);
    EXPECT_EQ(ridge.max, -4992.0f);
    EXPECT_EQ(edge.min, -4992.0f - 200);
    EXPECT_EQ(edge.max, 0.0f);
    EXPECT_EQ(tower.min, -20000.0f);
    EXPECT_EQ(tower.max, 0.0f);
    EXPECT_EQ(ground.min, -200.0f);
    EXPECT_EQ(s.heightGrid[176][176].min, -200.0f);  // chunk (0, 0)'s record leaves every cell alone
    const Cells normal = LevelCells(MAP_VIS_TYPE_NORMAL, 0);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool peakShadow = x >= 29 && y >= 29;
            if (y <= 13) {
                EXPECT_EQ(normal.count({x, y}), x == 20 && y == 12 ? 1u : 0u) << x << ", " << y;
            } else if (y >= 17 && !peakShadow) {
                EXPECT_EQ(normal.count({x, y}), 1u) << x << ", " << y;
            }
        }
    }
    MapVisDebugReset();  // without the visibility heights, and with the default margin again
    EXPECT_EQ(Update(0, -2000, -10, NO_WATER) & 1, 1u);
    EXPECT_EQ(MapVisGetState().heightGrid[176 + 12][176 + 20].min, -MAP_VIS_DEFAULT_CELL_MARGIN);
    EXPECT_FALSE(LevelCells(MAP_VIS_TYPE_NORMAL, 0).count({20, 12}));
    MapVisDebugReset();
}

// Just south of the ridge the line of sight climbs steeply over it and
// clears every top of the terrain two rows on; the tower still stands above
// it four rows past the ridge (the line near -14900 there, its top -20000).
TEST_F(MapVisibility, TowerBeyondTheTerrainsHighestTopIsSeen) {
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("vis-ridge.map")));
    ASSERT_TRUE(MapGet()->visData);
    EXPECT_EQ(Update(0, -500, -10, NO_WATER) & 1, 1u);
    EXPECT_EQ(CameraCell(), std::make_pair(16, 18));
    const Cells normal = LevelCells(MAP_VIS_TYPE_NORMAL, 0);
    for (int y = 0; y <= 13; ++y)
        for (int x = 0; x < 32; ++x)
            EXPECT_EQ(normal.count({x, y}), x == 20 && y == 12 ? 1u : 0u) << x << ", " << y;
}

// Level 0 is what the rays saw within the view frustum's footprint: a camera
// straight above the north-west quarter, its frustum 1400 units wide at the
// far plane, takes in cells 0..7 both ways.
TEST_F(MapVisibility, FrustumCutsTheLevels) {
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("vis-flat.map")));
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, 2 * std::atan(0.07f), 10000, 1, GR_PERSPECTIVE_HORIZONTAL);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, {768, 2304, -20000}, {768, 2304, 0}, {0, 1, 0});
    Update(768, 2304, -1000, NO_WATER);
    EXPECT_EQ(LevelCells(MAP_VIS_TYPE_NORMAL, 0), Rect(0, 0, 8, 8));
    EXPECT_EQ(LevelCells(MAP_VIS_TYPE_NORMAL, 3), Rect(0, 0, 1, 1));
    EXPECT_TRUE(LevelCells(MAP_VIS_TYPE_REFLECTION, 0).empty());
    // An orthographic view straight down: the box of its corners, x 100 to
    // 1400 and y 1700 to 3000, cells 0..7 and rows 0..7 again.
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect{-650, -650, 650, 650}, 200000);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, {750, 2350, -100000}, {750, 2350, 0}, {0, 1, 0});
    Update(768, 2304, -1000, NO_WATER);
    EXPECT_EQ(LevelCells(MAP_VIS_TYPE_NORMAL, 0), Rect(0, 0, 8, 8));
}

// Until the map's first update is done every bit of every level is set.
TEST_F(MapVisibility, AllVisible) {
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("vis-flat.map")));
    Update(0, 3072, -1000, NO_WATER);
    MapVisSetAllVisible();
    for (unsigned type = 0; type < MAP_VIS_TYPES; ++type) {
        for (unsigned level = 0; level < MAP_VIS_MIP_LEVELS; ++level) {
            const uint32_t* end;
            const uint32_t* word = MapVisGetLevelIndices(type, level, &end);
            const unsigned sizes[MAP_VIS_MIP_LEVELS] = {5200, 1400, 400, 100, 25};
            EXPECT_EQ((unsigned)(end - word), sizes[level]);
            for (; word < end; ++word)
                ASSERT_EQ(*word, 0xFFFFFFFFu);
        }
    }
}

// The map's parts read the levels through the map services.
TEST_F(MapVisibility, PublishedLevels) {
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("vis-wide.map")));
    Update(-1000, 2000, -800, NO_WATER);
    MsVisLevel level;
    ASSERT_TRUE(MsVisGetLevel(MAP_VIS_TYPE_NORMAL, 4, &level));
    EXPECT_EQ(level.rows, 25u);
    EXPECT_EQ(level.rowWords, 1u);
    EXPECT_EQ(level.x0, -12);  // chunk 0 is the camera's: twelve west of it
    EXPECT_EQ(level.y0, -12);
    EXPECT_TRUE(MsVisTest(level, 0, 0));
    EXPECT_TRUE(MsVisTest(level, 1, 0));
    EXPECT_FALSE(MsVisTest(level, 0, 1));
    EXPECT_FALSE(MsVisTest(level, 13, 0));  // beyond the window
    ASSERT_TRUE(MsVisGetLevel(MAP_VIS_TYPE_REFLECTION, 3, &level));
    EXPECT_EQ(level.rowWords, 2u);
    EXPECT_EQ(level.x0, -24);
}

// ---------------------------------------------------------------------------
// The visibility heights' chunk.

maptest::Bytes RidgeVisData() {
    const maptest::Container map = maptest::Container::Parse(mapparts::File("vis-ridge.map"));
    const maptest::Bytes* chunk = map.Find(MapChunkId(MAP_PART_VISDATA, MAP_STAGE_BLOAT));
    return chunk ? *chunk : maptest::Bytes();
}

const MapParams TWO_BY_TWO = {-3072, -3072, 3072, 3072, 3u << 24, {}};

void PutF32(maptest::Bytes* out, float f) {
    uint32_t bits;
    memcpy(&bits, &f, 4);
    maptest::Put32(out, bits);
}

// A chunk for a map of one chunk with one record of the stream.
maptest::Bytes OneRecord(float base, float scale, const maptest::Bytes& stream, int32_t offset = 4) {
    maptest::Bytes block;
    maptest::Put32(&block, (uint32_t)offset);
    PutF32(&block, base);
    PutF32(&block, scale);
    block.insert(block.end(), stream.begin(), stream.end());
    maptest::Bytes chunk = {'V', 'I', 'S', 'D'};
    maptest::Put32(&chunk, 0);
    PutF32(&chunk, 100.0f);
    maptest::Put32(&chunk, (uint32_t)block.size());
    chunk.insert(chunk.end(), block.begin(), block.end());
    return chunk;
}

const MapParams ONE_CHUNK = {0, 0, 3072, 3072, 3u << 24, {}};

struct StreamCase {
    maptest::Bytes stream;
    float expected[3];  // cells 0, 100 and 255 after the record, from tops of -50
};

TEST(MapVisData, StreamsLowerTheTopsTheyCover) {
    const StreamCase cases[] = {
        {{5, 5, 254}, {-120, -120, -120}},           // all 256 at 5 x -14 - 50
        {{0, 0, 254}, {-50, -50, -50}},              // every cell left alone, complete
        {{1, 1, 98, 0, 0, 154}, {-64, -50, -50}},    // 100 cells of 1, 156 left alone
        {{2, 2, 255}, {-78, -78, -78}},              // a pair of 257 would pass the end: refused below
        {{3, 3, 253, 3}, {-92, -92, -92}},           // a third equal byte starts a new cell
    };
    for (unsigned i = 0; i < 5; ++i) {
        const StreamCase& c = cases[i];
        MapVisData* data = MapVisDataImport(ONE_CHUNK, (unsigned)OneRecord(-50, -14, c.stream).size(),
                                            OneRecord(-50, -14, c.stream).data());
        if (i == 3) {
            EXPECT_FALSE(data);
            continue;
        }
        ASSERT_TRUE(data) << i;
        MapVisHeight cells[MAP_VIS_CHUNK_CELLS];
        for (MapVisHeight& cell : cells)
            cell = {-50, 0};
        MapVisDataApplyChunk(data, 0, 0, cells);
        EXPECT_EQ(cells[0].min, c.expected[0]) << i;
        EXPECT_EQ(cells[100].min, c.expected[1]) << i;
        EXPECT_EQ(cells[255].min, c.expected[2]) << i;
        // Tops already higher than the record's stay.
        for (MapVisHeight& cell : cells)
            cell = {-1000, 0};
        MapVisDataApplyChunk(data, 0, 0, cells);
        EXPECT_EQ(cells[0].min, -1000.0f);
        // Chunks past the map are nothing.
        MapVisDataApplyChunk(data, 1, 0, cells);
        MapVisDataApplyChunk(data, 0, 1, cells);
        MapVisDataDestroy(data);
    }
    EXPECT_EQ(MapVisGetState().cellMargin, 100.0f);
    MapVisReset();
    EXPECT_EQ(MapVisGetState().cellMargin, MAP_VIS_DEFAULT_CELL_MARGIN);
}

// The offset table and the streams are checked at import: a damaged chunk
// is refused with a log line, where it used to stop the program when read.
TEST(MapVisData, DamagedChunksAreRefused) {
    const maptest::Bytes whole = RidgeVisData();
    ASSERT_FALSE(whole.empty());
    MapVisData* good = MapVisDataImport(TWO_BY_TWO, (unsigned)whole.size(), whole.data());
    ASSERT_TRUE(good);
    MapVisDataDestroy(good);
    for (size_t bytes = 0; bytes < whole.size(); ++bytes) {
        imgtest::CGuarded guarded(bytes);
        memcpy(guarded.Ptr(), whole.data(), bytes);
        EXPECT_FALSE(MapVisDataImport(TWO_BY_TWO, (unsigned)bytes, guarded.Ptr())) << bytes;
    }
    struct Damage {
        maptest::Bytes chunk;
        const wchar_t* log;
    };
    maptest::Bytes shortTable = OneRecord(0, 1, {0, 0, 254});
    const Damage damages[] = {
        {OneRecord(0, 1, {0, 0, 253}), L"damaged record"},        // a cell short
        {OneRecord(0, 1, {0, 0, 254, 7}), nullptr},               // a byte to spare is allowed
        {OneRecord(0, 1, {9}), L"damaged record"},                // runs off the block
        {OneRecord(0, 1, {0, 0, 254}, 5), L"damaged record"},     // the record's head past the block
        {OneRecord(0, 1, {0, 0, 254}, 1000), L"damaged record"},  // the offset past the block
        {OneRecord(0, 1, {0, 0, 254}, -2), L"damaged record"},
        {OneRecord(NAN, 1, {0, 0, 254}), L"heights that are not numbers"},
        {OneRecord(0, -INFINITY, {0, 0, 254}), L"heights that are not numbers"},
        {OneRecord(-1.0e38f, -1.0e37f, {0, 0, 254}), L"heights that are not numbers"},  // byte 255 overflows
        {OneRecord(-3.0e38f, 1.0e36f, {0, 0, 254}), nullptr},  // every byte's height a number
    };
    for (const Damage& d : damages) {
        CLogCapture log;
        imgtest::CGuarded guarded(d.chunk.size());
        memcpy(guarded.Ptr(), d.chunk.data(), d.chunk.size());
        MapVisData* data = MapVisDataImport(ONE_CHUNK, (unsigned)d.chunk.size(), guarded.Ptr());
        EXPECT_EQ(data == nullptr, d.log != nullptr);
        if (d.log) {
            EXPECT_TRUE(log.Saw(d.log));
        }
        MapVisDataDestroy(data);
    }
    // A table of four chunks in a block of one entry; a margin not a number; another version.
    {
        CLogCapture log;
        EXPECT_FALSE(MapVisDataImport(TWO_BY_TWO, (unsigned)shortTable.size(), shortTable.data()));
        EXPECT_TRUE(log.Saw(L"shorter than its offset table"));
    }
    maptest::Bytes nan = shortTable;
    memcpy(&nan[8], "\xFF\xFF\xFF\x7F", 4);
    EXPECT_FALSE(MapVisDataImport(ONE_CHUNK, (unsigned)nan.size(), nan.data()));
    maptest::Bytes version = shortTable, magic = shortTable, longBlock = shortTable;
    version[4] = 1;
    magic[0] = 'W';
    longBlock[12] += 1;
    struct Refused {
        const maptest::Bytes* chunk;
        unsigned bytes;
        const wchar_t* log;
    };
    for (const Refused& r : {Refused{&version, (unsigned)version.size(), L"is not one of version 0"},
                             Refused{&magic, (unsigned)magic.size(), L"is not one of version 0"},
                             Refused{&version, 15, L"(15 bytes) is not one of version 0"},
                             Refused{nullptr, 0, L"(0 bytes) is not one of version 0"},
                             Refused{&longBlock, (unsigned)longBlock.size(), L"runs past the chunk's"}}) {
        CLogCapture log;
        EXPECT_FALSE(MapVisDataImport(ONE_CHUNK, r.bytes, r.chunk ? r.chunk->data() : nullptr)) << r.log;
        EXPECT_TRUE(log.Saw(r.log)) << r.log;
    }
}

}  // namespace
