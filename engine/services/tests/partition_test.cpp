// The partition: grid sizes, cell ranges, moves, gathering, and items in the
// strip a rounded grid does not reach; the cell walk; point in polygon; the
// 2D bit array.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "engine/services/bitarray2d.h"
#include "engine/services/partition.h"

namespace {

struct Item {
    int id;
    IPartition::Entry entry;
};

class Partition : public testing::Test {
protected:
    void SetUp() override { m_part.m_entryPosition = (int)offsetof(Item, entry); }
    // 768 x 768 with 192-unit cells: 4 x 4.
    void Create(float width = 768, float height = 768) {
        const float bounds[4] = {0, 0, width, height};
        m_part.Create(bounds, 2);
    }
    std::vector<unsigned> Range(float x0, float y0, float x1, float y1) const {
        const float rect[4] = {x0, y0, x1, y1};
        unsigned range[4];
        m_part.GetCellRange(rect, range);
        return {range[0], range[1], range[2], range[3]};
    }
    std::vector<unsigned> Cells(const Item& item) {
        std::vector<unsigned> cells;
        for (IPartition::Tag* tag = item.entry.tags.Head(); tag; tag = item.entry.tags.Next(tag))
            cells.push_back(tag->x + 10u * tag->y);
        return cells;
    }
    void Insert(Item& item, float x0, float y0, float x1, float y1) {
        const float rect[4] = {x0, y0, x1, y1};
        m_part.Insert(&item, rect);
    }
    std::vector<int> Query(float x0, float y0, float x1, float y1) {
        const float rect[4] = {x0, y0, x1, y1};
        unsigned range[4];
        m_part.GetCellRange(rect, range);
        m_part.EnumRect(range);
        TArray<void*> items;
        m_part.GatherItems(&items);
        std::vector<int> ids;
        for (void* item : items)
            ids.push_back(((Item*)item)->id);
        return ids;
    }
    CPartition m_part;
};

TEST_F(Partition, CellSizesAndGridLimits) {
    const float bounds[4] = {0, 0, 3072, 3072};
    for (unsigned tiles : {2u, 4u, 8u, 16u, 32u}) {
        CPartition part;
        part.Create(bounds, tiles);
        EXPECT_EQ(part.m_dims.x, 3072 / (96 * tiles)) << tiles;
        EXPECT_EQ(part.m_cells.Count(), part.m_dims.x * part.m_dims.y);
    }
    struct Bad {
        unsigned tiles;
        const char* text;
    };
    for (const Bad& bad : {Bad{1, "chunkTilesXy >= MAP_VIS_TILES_PER_BIT_XY"}, Bad{3, "MathIsPow2"},
                           Bad{48, "MathIsPow2"}, Bad{64, "chunkTilesXy < \\(1 << "}}) {
        EXPECT_EXIT(
            {
                CPartition part;
                part.Create(bounds, bad.tiles);
            },
            testing::ExitedWithCode(1), bad.text)
            << bad.tiles;
    }
    const float wide[4] = {0, 0, 256 * 192, 192};
    EXPECT_EXIT(
        {
            CPartition part;
            part.Create(wide, 2);
        },
        testing::ExitedWithCode(1), "m_dims.x < 256");
    const float widest[4] = {0, 0, 255 * 192, 192};
    CPartition part;
    part.Create(widest, 2);
    EXPECT_EQ(part.m_dims.x, 255u);
}

TEST_F(Partition, RowsCountFromTheNorth) {
    Create();
    EXPECT_EQ(m_part.m_dims.y, 4u);
    const CPartition::Cell& north = m_part.GetCell(1, 0);
    EXPECT_EQ(north.rect[0], 192);
    EXPECT_EQ(north.rect[1], 576);
    EXPECT_EQ(north.rect[2], 384);
    EXPECT_EQ(north.rect[3], 768);
    EXPECT_EQ(Range(10, 760, 20, 765), (std::vector<unsigned>{0, 0, 1, 1}));
    EXPECT_EQ(Range(10, 1, 20, 5), (std::vector<unsigned>{0, 3, 1, 4}));
    // Edges on cell borders take in no neighbour.
    EXPECT_EQ(Range(0, 0, 192, 192), (std::vector<unsigned>{0, 3, 1, 4}));
    EXPECT_EQ(Range(192, 192, 576, 576), (std::vector<unsigned>{1, 1, 3, 3}));
    EXPECT_EQ(Range(-100, -100, 1000, 1000), (std::vector<unsigned>{0, 0, 4, 4}));
    EXPECT_EQ(Range(800, 0, 900, 10), (std::vector<unsigned>{0, 0, 0, 0}));
}

TEST_F(Partition, QueriesGatherEachItemOnce) {
    Create();
    Item a{1, {}}, b{2, {}}, c{3, {}};
    Insert(a, 100, 100, 300, 300);  // four cells
    Insert(b, 600, 600, 700, 700);
    Insert(c, 10, 700, 20, 710);
    EXPECT_EQ(Cells(a).size(), 4u);
    EXPECT_EQ(Query(0, 0, 768, 768), (std::vector<int>{3, 2, 1}));  // rows from the north, in list order
    EXPECT_EQ(Query(0, 0, 768, 768), (std::vector<int>{3, 2, 1}));  // a second pass reports them again
    EXPECT_EQ(m_part.m_queryCounter, 2u);
    EXPECT_EQ(Query(150, 150, 160, 160), (std::vector<int>{1}));
    EXPECT_EQ(m_part.Results().Count(), 1u);
    // A query that misses leaves no cells from the previous one.
    EXPECT_EQ(Query(1000, 1000, 1100, 1100), (std::vector<int>{}));
    EXPECT_EQ(m_part.Results().Count(), 0u);
    m_part.Remove(&a);
    m_part.Remove(&b);
    m_part.Remove(&c);
}

TEST_F(Partition, MovesTouchOnlyTheCellsThatChange) {
    Create();
    Item item{1, {}};
    Insert(item, 200, 200, 300, 300);
    EXPECT_EQ(Cells(item), (std::vector<unsigned>{21}));
    IPartition::Tag* tag = item.entry.tags.Head();
    // Within the same cell: the tag stays.
    Insert(item, 210, 210, 310, 310);
    EXPECT_EQ(item.entry.tags.Head(), tag);
    // Grown in every direction: linked anew, in row order.
    Insert(item, 100, 100, 500, 500);
    EXPECT_EQ(Cells(item), (std::vector<unsigned>{10, 11, 12, 20, 21, 22, 30, 31, 32}));
    // Grown to the east only: the old range lies inside the new one, linked anew too.
    Insert(item, 100, 100, 700, 500);
    EXPECT_EQ(Cells(item), (std::vector<unsigned>{10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33}));
    // Shrunk on both sides of x: exactly the middle columns, the others untouched.
    Insert(item, 300, 100, 500, 500);
    EXPECT_EQ(Cells(item), (std::vector<unsigned>{11, 12, 21, 22, 31, 32}));
    EXPECT_EQ(item.entry.range[0], 1);
    EXPECT_EQ(item.entry.range[2], 3);
    EXPECT_EQ(m_part.GetCell(0, 1).tags.Head(), nullptr);
    EXPECT_EQ(m_part.GetCell(3, 1).tags.Head(), nullptr);
    // Moved east by a column: the column left behind goes, the new one is appended.
    Insert(item, 500, 100, 700, 500);
    EXPECT_EQ(Cells(item), (std::vector<unsigned>{12, 22, 32, 13, 23, 33}));
    // Outside the bounds: removed.
    Query(0, 0, 768, 768);
    EXPECT_EQ(item.entry.visit[0], m_part.m_queryCounter);
    Insert(item, 1000, 1000, 1100, 1100);
    EXPECT_EQ(item.entry.tags.Head(), nullptr);
    EXPECT_EQ(item.entry.range[2], 0);
    EXPECT_EQ(item.entry.visit[0], 0xFFFFFFFFu);
    EXPECT_EQ(item.entry.visit[1], 0xFFFFFFFFu);
    const float centre[2] = {384, 384};
    m_part.InsertCircle(&item, centre, 10);
    EXPECT_EQ(Cells(item), (std::vector<unsigned>{11, 12, 21, 22}));
    // Clearing unlinks everything and resets the entries.
    m_part.Clear();
    EXPECT_EQ(item.entry.tags.Head(), nullptr);
    EXPECT_EQ(item.entry.range[2], 0);
}

TEST_F(Partition, RoundedGridFilesTheUncoveredStripInTheBorderCell) {
    // 2.4 cells across round to 2: the last 0.4 of a cell has no column.
    Create(460.8f, 192);
    ASSERT_EQ(m_part.m_dims.x, 2u);
    Item item{7, {}};
    Insert(item, 400, 10, 450, 20);
    EXPECT_EQ(Cells(item), (std::vector<unsigned>{1}));
    Insert(item, 100, 10, 450, 20);
    EXPECT_EQ(Cells(item), (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(Query(420, 0, 430, 5), (std::vector<int>{7}));
    EXPECT_EQ(Range(300, 0, 460, 192), (std::vector<unsigned>{1, 0, 2, 1}));
    m_part.Remove(&item);
}

TEST_F(Partition, RequiresCreate) {
    Item item{1, {}};
    const float rect[4] = {0, 0, 1, 1};
    EXPECT_EXIT(m_part.Insert(&item, rect), testing::ExitedWithCode(1), "m_created");
    const unsigned range[4] = {0, 0, 1, 1};
    EXPECT_EXIT(m_part.EnumRect(range), testing::ExitedWithCode(1), "m_created");
}

TEST(PartitionCellRect, MovesIntoTheVisibilityWindow) {
    const unsigned range[4] = {40, 17, 45, 20};
    const int centre[2] = {2, 1};
    unsigned out[4];
    PartitionCellRect(out, range, centre, 0);
    // Level 0: 16 cells per chunk; chunk 2 of x sits at window chunk 12.
    EXPECT_EQ(out[0], ((2u - 2 + 12) << 4) + 8);
    EXPECT_EQ(out[2], out[0] + 5);
    EXPECT_EQ(out[1], ((1u - 1 + 12) << 4) + 1);
    EXPECT_EQ(out[3], out[1] + 3);
    // Far west of the window: raised to 0.
    const int east[2] = {20, 1};
    PartitionCellRect(out, range, east, 0);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[2], 5u);
}

std::vector<unsigned> Walk(CPartitionWalk& walk, unsigned first) {
    std::vector<unsigned> cells;
    if (!first)
        return cells;
    do
        cells.push_back(walk.GetColumn() + 10 * walk.GetRow());
    while (walk.Step());
    return cells;
}

TEST(PartitionWalk, SegmentsAndRays) {
    const float bounds[4] = {0, 0, 400, 400};
    const unsigned size[2] = {4, 4};
    CPartitionWalk walk;
    walk.Init(bounds, size);
    struct Case {
        float from[2], to[2];
        std::vector<unsigned> cells;
    };
    const Case cases[] = {
        {{50, 350}, {350, 350}, {0, 1, 2, 3}},        // along row 0, the northernmost
        {{-50, 150}, {250, 150}, {20, 21, 22}},      // enters from the west
        {{-50, 150}, {-150, 150}, {}},               // points away
        {{50, 350}, {150, 250}, {0, 10, 11}},        // through a corner: vertically first
        {{350, 50}, {350, 500}, {33, 23, 13, 3}},    // leaves through the north
        {{150, 150}, {150, 150}, {21}},              // no length: just its cell
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Walk(walk, walk.SetSegment(c.from, c.to)), c.cells) << c.from[0] << "," << c.from[1];
    }
    float rect[4];
    walk.SetSegment(cases[1].from, cases[1].to);
    walk.GetCell(rect);
    EXPECT_EQ(rect[0], 0);
    EXPECT_EQ(rect[1], 100);
    EXPECT_EQ(rect[2], 100);
    EXPECT_EQ(rect[3], 200);

    // A ray kept inside the cells of a rectangle.
    const float start[2] = {50, 350}, east[2] = {1, 0}, limit[4] = {0, 300, 250, 400};
    EXPECT_EQ(Walk(walk, walk.Begin(start, east, limit)), (std::vector<unsigned>{0, 1, 2}));
    const float outside[2] = {350, 350};
    EXPECT_EQ(Walk(walk, walk.Begin(outside, east, limit)), (std::vector<unsigned>{}));
}

// Every cell size the partition allows, over one map: a walk across the grid
// meets the partition's own cells, a diagonal crosses 2n - 1 of them, and a
// query over everything finds an item in each.
TEST(PartitionWalk, EveryAllowedCellSize) {
    const float bounds[4] = {0, 0, 3072, 3072};
    for (unsigned tiles : {2u, 4u, 8u, 16u, 32u}) {
        CPartition part;
        part.m_entryPosition = (int)offsetof(Item, entry);
        part.Create(bounds, tiles);
        const unsigned n = part.m_dims.x;
        const float size = 96.0f * (float)tiles;
        std::vector<Item> items(n * n);
        for (unsigned y = 0; y < n; ++y)
            for (unsigned x = 0; x < n; ++x) {
                const float* r = part.GetCell(x, y).rect;
                const float inner[4] = {r[0] + 1, r[1] + 1, r[2] - 1, r[3] - 1};
                items[x + y * n].id = (int)(x + y * n);
                part.Insert(&items[x + y * n], inner);
            }
        unsigned all[4];
        part.GetCellRange(bounds, all);
        part.EnumRect(all);
        TArray<void*> found;
        part.GatherItems(&found);
        EXPECT_EQ(found.Count(), n * n) << tiles;

        CPartitionWalk walk;
        const unsigned grid[2] = {n, n};
        walk.Init(bounds, grid);
        const float west[2] = {-50, 3072 - size / 2}, east[2] = {4000, 3072 - size / 2};
        unsigned cells = 0;
        for (unsigned more = walk.SetSegment(west, east); more; more = walk.Step(), ++cells) {
            float rect[4];
            walk.GetCell(rect);
            const float* own = part.GetCell(walk.GetColumn(), walk.GetRow()).rect;
            EXPECT_EQ(walk.GetRow(), 0u);
            for (unsigned i = 0; i < 4; ++i)
                EXPECT_NEAR(rect[i], own[i], 1e-3f) << tiles;
        }
        EXPECT_EQ(cells, n) << tiles;
        const float northWest[2] = {1, 3071}, southEast[2] = {3071, 2};
        cells = 0;
        for (unsigned more = walk.SetSegment(northWest, southEast); more; more = walk.Step())
            ++cells;
        EXPECT_EQ(cells, 2 * n - 1) << tiles;
        EXPECT_EQ(walk.GetColumn(), n - 1);
        EXPECT_EQ(walk.GetRow(), n - 1);
        for (Item& item : items)
            part.Remove(&item);
    }
}

TEST(PartitionPolygon, WindingWithTruncatedCrossProducts) {
    TArray<PartitionPoint> square;
    for (PartitionPoint p : {PartitionPoint{0, 0}, PartitionPoint{10, 0}, PartitionPoint{10, 10}, PartitionPoint{0, 10}})
        square.Add(p);
    TArray<PartitionPoint> clockwise;
    for (unsigned i = square.Count(); i--;)
        clockwise.Add(square[i]);
    struct Case {
        PartitionPoint p;
        unsigned inside;
    };
    for (const Case& c : {Case{{5, 5}, 1}, Case{{15, 5}, 0}, Case{{9.95f, 5}, 0}, Case{{9, 5}, 1}, Case{{5, 0}, 1},
                          Case{{5, 10}, 0}, Case{{-0.5f, 5}, 0}}) {
        EXPECT_EQ(PartitionPointInPolygon(c.p, square), c.inside) << c.p.x << "," << c.p.y;
        EXPECT_EQ(PartitionPointInPolygon(c.p, clockwise), c.inside) << c.p.x << "," << c.p.y;
    }
    PartitionPoint centre;
    float radiusSq;
    ASSERT_TRUE(PartitionPolygonCentroid(square, &centre, &radiusSq));
    EXPECT_EQ(centre.x, 5);
    EXPECT_EQ(centre.y, 5);
    EXPECT_EQ(radiusSq, 50);
    EXPECT_FALSE(PartitionPolygonCentroid(TArray<PartitionPoint>(), &centre, &radiusSq));
}

// A map may be 127 chunks of 3072 units across: a cross product of two differences that long passes the
// range of an int, and points far from an edge must still count on the right side of it.
TEST(PartitionPolygon, WindingAcrossAWholeMap) {
    const float side = 127.0f * 3072.0f;
    TArray<PartitionPoint> square, triangle;
    for (PartitionPoint p :
         {PartitionPoint{0, 0}, PartitionPoint{side, 0}, PartitionPoint{side, side}, PartitionPoint{0, side}})
        square.Add(p);
    // South-east half: inside where x > y.
    for (PartitionPoint p : {PartitionPoint{0, 0}, PartitionPoint{side, 0}, PartitionPoint{side, side}})
        triangle.Add(p);
    struct Case {
        const TArray<PartitionPoint>* polygon;
        PartitionPoint p;
        unsigned inside;
    };
    const Case cases[] = {
        {&square, {195072, 195072}, 1},     {&square, {1, 1}, 1},           {&square, {390143, 390143}, 1},
        {&square, {390143, 1}, 1},          {&square, {1, 390143}, 1},      {&square, {390145, 195072}, 0},
        {&square, {-1, 195072}, 0},         {&square, {195072, 390144}, 0}, {&square, {195072, 390145}, 0},
        {&triangle, {300000, 299000}, 1},   {&triangle, {299000, 300000}, 0}, {&triangle, {390000, 1000}, 1},
        {&triangle, {1000, 390000}, 0},     {&triangle, {200001, 200000}, 1}, {&triangle, {200000, 200001}, 0},
    };
    for (const Case& c : cases) {
        TArray<PartitionPoint> clockwise;
        for (unsigned i = c.polygon->Count(); i--;)
            clockwise.Add((*c.polygon)[i]);
        EXPECT_EQ(PartitionPointInPolygon(c.p, *c.polygon), c.inside) << c.p.x << "," << c.p.y;
        EXPECT_EQ(PartitionPointInPolygon(c.p, clockwise), c.inside) << c.p.x << "," << c.p.y;
    }
}

TEST(BitArray2d, LevelsAndRows) {
    BitArray2d array;
    array.words.SetCount(3);
    array.words.ClearRange(0, 3);
    array.words[1] = 0x5;
    BitArray2dSetLevels(&array, 2);
    BitArray2dSetRows(&array, 9);
    unsigned levels = 0;
    BitArray2d* cursor = nullptr;
    while (uint32_t* words = BitArray2dNextLevel(&array, &cursor)) {
        EXPECT_EQ(cursor->words.Count(), 10u);
        EXPECT_EQ(words[9], 0u);
        ++levels;
    }
    EXPECT_EQ(levels, 3u);
    EXPECT_EQ(BitArray2dGetLevel(&array, 0)[1], 0x5u);
    EXPECT_EQ(BitArray2dGetLevel(&array, 2)[1], 0u);
    BitArray2dSetRows(&array, 4);  // never shrinks
    EXPECT_EQ(array.next->words.Count(), 10u);
    EXPECT_EXIT(BitArray2dGetLevel(&array, 3), testing::ExitedWithCode(1), "array");
}

}  // namespace
