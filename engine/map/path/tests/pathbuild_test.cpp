// The path builder's input gathering and its segment partition tree: known
// seeds, segments, links and cut lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

#include "base/rtl/random.h"
#include "engine/map/path/pathbuild.h"
#include "engine/map/path/tests/pathcuts.h"
#include "engine/map/path/tests/pathtest.h"

namespace {

using pathtest::LogLines;
using pathtest::Logged;

PathSegment Segment(double ax, double ay, double bx, double by, int16_t link = -1) {
    PathSegment s;
    EXPECT_TRUE(PathSegmentMake(ax, ay, bx, by, 0, link, &s));
    return s;
}

TEST(PathGather, StartSeedsSnapTowardZero) {
    const struct {
        float x, y;
        double seedX, seedY;
    } cases[] = {
        {5.9f, -7.9f, 4, -8},   // 6 / 4 truncates to 1, -8 / 4 is -2
        {-3.0f, 3.0f, 0, 0},    // both truncate to 0
        {-13.6f, 13.4f, -12, 12},
        {131070.0f, -131070.0f, 131068, -131068},
    };
    for (const auto& c : cases) {
        TArray<PathBuildSeed> seeds;
        const float point[2] = {c.x, c.y};
        ASSERT_TRUE(PathGatherStartSeeds(1, point, &seeds));
        ASSERT_EQ(seeds.Count(), 1u);
        EXPECT_EQ(seeds[0].x, c.seedX) << c.x;
        EXPECT_EQ(seeds[0].y, c.seedY) << c.y;
        EXPECT_EQ(seeds[0].plane, 0);
    }
}

// A start point outside the map's bound is refused with a line instead of
// stopping the program.
TEST(PathGather, StartPointsOutsideTheBoundAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float points[][2] = {{131071, 0}, {0, -131071}, {-200000, 5}, {nan, 0}, {0, nan}};
    for (const auto& p : points) {
        LogQueue* log = LogQueueCreate(0);
        TArray<PathBuildSeed> seeds;
        const float both[4] = {10, 10, p[0], p[1]};
        EXPECT_FALSE(PathGatherStartSeeds(2, both, &seeds)) << p[0] << " " << p[1];
        EXPECT_TRUE(Logged(LogLines(log), "Path: start point 1 at "));
        LogQueueDestroy(log);
    }
}

PathCollisionPoint Point(float x, float y, int plane, int flags = 0, uint16_t linkId = 0, uint16_t other = 0) {
    return PathCollisionPoint{x, y, 0, plane, flags, linkId, other};
}

TEST(PathGather, CollisionRecords) {
    const std::vector<PathCollisionPoint> points = {
        Point(100, 100, 1, PATH_POINT_SEED),
        // Next at the same y and smaller x: kept as given.
        Point(200, 50, 1, PATH_POINT_LINK | PATH_POINT_SIDE_A, 7, 2),
        Point(150, 50, 1),
        // Next higher: stored reversed, the side values swap.
        Point(150, 40, 1, PATH_POINT_LINK | PATH_POINT_SIDE_A, 8, 3),
        Point(150, 60, 1, PATH_POINT_LAST),
        // Two identical points: no segment, one line.
        Point(10, 10, 2),
        Point(10, 10, 2),
        Point(0, 0, 2, PATH_POINT_LINK | PATH_POINT_SIDE_B, 9, 1),
        Point(5, 0, 2, PATH_POINT_LAST),
    };
    LogQueue* log = LogQueueCreate(0);
    PathGathered out;
    ASSERT_TRUE(PathGatherCollision((unsigned)points.size(), points.data(), &out));
    std::vector<std::string> lines = LogLines(log);
    LogQueueDestroy(log);
    EXPECT_EQ(lines, std::vector<std::string>{"Degenerate pathing segment at (10, 10)"});

    ASSERT_EQ(out.seeds.Count(), 1u);
    EXPECT_EQ(out.seeds[0].x, 100);
    EXPECT_EQ(out.seeds[0].plane, 1);

    const struct {
        double sx, sy, ex, ey;
        int map, link;
    } segments[] = {
        {200, 50, 150, 50, 1, 0},
        {150, 50, 150, 40, 1, -1},
        {150, 60, 150, 40, 1, 1},
        {10, 10, 0, 0, 2, -1},
        {5, 0, 0, 0, 2, 0},  // the link count restarts with the plane
    };
    ASSERT_EQ(out.segments.Count(), std::size(segments));
    for (unsigned i = 0; i < std::size(segments); ++i) {
        const PathSegment& s = out.segments[i];
        EXPECT_EQ(s.sx, segments[i].sx) << i;
        EXPECT_EQ(s.sy, segments[i].sy) << i;
        EXPECT_EQ(s.ex, segments[i].ex) << i;
        EXPECT_EQ(s.ey, segments[i].ey) << i;
        EXPECT_EQ(s.vx, s.ex - s.sx) << i;
        EXPECT_EQ(s.vy, s.ey - s.sy) << i;
        EXPECT_EQ(s.map, segments[i].map) << i;
        EXPECT_EQ(s.link, segments[i].link) << i;
    }
    const struct {
        unsigned plane, other, id, side;
    } links[] = {{1, 2, 7, 1}, {1, 3, 8, 2}, {2, 1, 9, 1}};
    ASSERT_EQ(out.links.Count(), std::size(links));
    for (unsigned i = 0; i < std::size(links); ++i) {
        EXPECT_EQ(out.links[i].plane, links[i].plane) << i;
        EXPECT_EQ(out.links[i].otherPlane, links[i].other) << i;
        EXPECT_EQ(out.links[i].linkId, links[i].id) << i;
        EXPECT_EQ(out.links[i].sideFlags, links[i].side) << i;
    }
}

TEST(PathGather, BadPlaneSequencesAndPointsAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<PathCollisionPoint>> cases = {
        {Point(0, 0, 2), Point(1, 1, 1)},
        {Point(0, 0, -1)},
        {Point(0, 0, 0x10000)},
        {Point(nan, 0, 0), Point(1, 1, 0)},
        {Point(0, 0, 0), Point(1, inf, 0)},
    };
    for (const auto& points : cases) {
        LogQueue* log = LogQueueCreate(0);
        PathGathered out;
        EXPECT_FALSE(PathGatherCollision((unsigned)points.size(), points.data(), &out));
        EXPECT_TRUE(Logged(LogLines(log), "Path: collision point "));
        LogQueueDestroy(log);
    }
}

// ---------------------------------------------------------------------------

struct Cut {
    double t;
    unsigned newVertex;
};

void ExpectCuts(const TArray<PathSplit>& splits, const std::vector<Cut>& expected, const char* name) {
    ASSERT_EQ(splits.Count(), expected.size()) << name;
    for (unsigned i = 0; i < splits.Count(); ++i) {
        EXPECT_NEAR(splits[i].t, expected[i].t, 1e-12) << name << " " << i;
        EXPECT_EQ(splits[i].newVertex, expected[i].newVertex) << name << " " << i;
    }
}

TEST(PathBsp, CutLists) {
    const PathSegment wall = Segment(0, 10, 0, 0);
    const struct {
        const char* name;
        PathSegment s;
        std::vector<Cut> cuts;
        double sx, sy, ex, ey;  // the clipped segment
    } cases[] = {
        {"identical", wall, {}, 0, 0, 0, 0},
        {"continues past the end", Segment(0, 5, 0, -10), {{1.0 / 3, 0}, {1, 1}}, 0, 0, 0, -10},
        {"starts above and ends inside", Segment(0, 20, 0, 5), {{0, 1}, {2.0 / 3, 0}}, 0, 20, 0, 10},
        {"ends on the wall's end", Segment(5, 5, 0, 0), {{0, 1}, {1, 0}}, 5, 5, 0, 0},
        {"crosses", Segment(5, 5, -5, 5), {{0, 1}, {0.5, 1}, {1, 1}}, 5, 5, -5, 5},
        {"passes the wall's end", Segment(5, 0, -5, 0), {{0, 1}, {0.5, 0}, {1, 1}}, 5, 0, -5, 0},
        {"touches the line at its end", Segment(5, 5, 0, 5), {{0, 1}, {1, 1}}, 5, 5, 0, 5},
    };
    for (const auto& c : cases) {
        PathBsp* tree = PathBspCreate(0);
        TArray<PathSplit> splits;
        PathSegment clipped;
        PathBspInsert(tree, wall, &clipped, &splits);
        ExpectCuts(splits, {{0, 1}, {1, 1}}, "first");
        PathBspInsert(tree, c.s, &clipped, &splits);
        ExpectCuts(splits, c.cuts, c.name);
        if (!c.cuts.empty()) {
            EXPECT_NEAR(clipped.sx, c.sx, 1e-9) << c.name;
            EXPECT_NEAR(clipped.sy, c.sy, 1e-9) << c.name;
            EXPECT_NEAR(clipped.ex, c.ex, 1e-9) << c.name;
            EXPECT_NEAR(clipped.ey, c.ey, 1e-9) << c.name;
            EXPECT_EQ(clipped.vx, clipped.ex - clipped.sx) << c.name;
            EXPECT_EQ(clipped.vy, clipped.ey - clipped.sy) << c.name;
        }
        PathBspDestroy(tree);
    }
}

// Later segments are cut by every earlier one, through both subtrees of a
// node they straddle; a covered segment leaves the tree as it was.
TEST(PathBsp, CutsAcrossTheTree) {
    PathBsp* tree = PathBspCreate(0);
    TArray<PathSplit> splits;
    PathSegment clipped;
    PathBspInsert(tree, Segment(0, 10, 0, 0), &clipped, &splits);
    PathBspInsert(tree, Segment(2, 10, 2, 0), &clipped, &splits);
    PathBspInsert(tree, Segment(2, 10, 2, 0), &clipped, &splits);
    EXPECT_EQ(splits.Count(), 0u);
    PathBspInsert(tree, Segment(-4, 2, 4, 2), &clipped, &splits);
    ExpectCuts(splits, {{0, 1}, {0.25, 1}, {0.5, 1}, {1, 1}}, "across both");
    // Crosses the three above: the horizontal one is reached through both
    // sides of each vertical one.
    PathBspInsert(tree, Segment(-1, 9, 3, 1), &clipped, &splits);
    ExpectCuts(splits, {{0, 1}, {0.25, 1}, {0.75, 1}, {0.875, 1}, {1, 1}}, "diagonal");
    PathBspDestroy(tree);
}

// Inserts the segments in order into a tree and pairwise: both give the same
// cut lists and clipped segments; returns the tree's nodes and the pieces.
std::pair<unsigned, unsigned> InsertBoth(const std::vector<PathSegment>& segments, const char* name) {
    PathBsp* tree = PathBspCreate(0);
    pathtest::CPairwiseCuts pairwise;
    TArray<PathSplit> splits;
    std::vector<PathSplit> expected;
    for (unsigned i = 0; i < segments.size(); ++i) {
        PathSegment clipped, expectedClipped;
        PathBspInsert(tree, segments[i], &clipped, &splits);
        pairwise.Insert(segments[i], &expectedClipped, &expected);
        EXPECT_EQ(splits.Count(), expected.size()) << name << " segment " << i;
        for (unsigned k = 0; k < splits.Count() && k < expected.size(); ++k) {
            EXPECT_EQ(splits[k].t, expected[k].t) << name << " segment " << i << " cut " << k;
            EXPECT_EQ(splits[k].newVertex, expected[k].newVertex) << name << " segment " << i << " cut " << k;
        }
        if (!expected.empty()) {
            EXPECT_EQ(clipped.sx, expectedClipped.sx) << name << " segment " << i;
            EXPECT_EQ(clipped.ey, expectedClipped.ey) << name << " segment " << i;
        }
    }
    const unsigned nodes = PathBspNodeCount(tree);
    PathBspDestroy(tree);
    return {nodes, pairwise.Pieces()};
}

// Walls that all cross each other, and walls through one point: the tree
// holds one node per piece the walls are cut into, where it once stored a
// straddling wall whole on both sides and doubled with every crossing.
TEST(PathBsp, NodesGrowWithThePieces) {
    const struct {
        const char* name;
        std::vector<PathSegment> segments;
        unsigned pieces;
    } cases[] = {
        {"crossing walls", pathtest::CrossingWalls(16), 16 * 17 / 2},
        {"star", pathtest::Star(16), 2 * 16 - 1},
    };
    for (const auto& c : cases) {
        const auto [nodes, pieces] = InsertBoth(c.segments, c.name);
        EXPECT_EQ(pieces, c.pieces) << c.name;
        EXPECT_LE(nodes, pieces) << c.name;
    }
}

// Walls on a small whole-numbered grid, so that many share end points, lie
// on one line or overlap, and outlines of squares sharing their sides: the
// tree answers as the rules do pair by pair.
TEST(PathBsp, CutListsFollowThePairwiseRules) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        CRandomStream random(seed);
        std::vector<PathSegment> walls;
        while (walls.size() < 300) {
            const double x = random.Range(0, 16), y = random.Range(0, 16);
            const double dx = (double)random.Range(0, 8) - 4, dy = (double)random.Range(0, 8) - 4;
            if (dx != 0 || dy != 0)
                walls.push_back(pathtest::MakeSegment(x, y, x + dx, y + dy));
        }
        InsertBoth(walls, "random");
    }
    std::vector<PathSegment> squares;
    for (unsigned i = 0; i < 64; ++i) {
        const double x = 4.0 * (i % 8), y = 4.0 * (i / 8), side = 4.0 + 4 * (i % 3);
        for (unsigned k = 0; k < 4; ++k) {
            const double ax = k == 1 || k == 2 ? x + side : x, ay = k >= 2 ? y + side : y;
            const double bx = k == 0 || k == 1 ? x + side : x, by = k == 1 || k == 2 ? y + side : y;
            squares.push_back(pathtest::MakeSegment(ax, ay, bx, by));
        }
    }
    InsertBoth(squares, "squares");
}

}  // namespace

// ---------------------------------------------------------------------------

namespace {

struct Ground {
    unsigned cols, rows;
    std::vector<float> heights;
};

// Flat ground of cols x rows corners with a block of corners raised to height.
Ground Hill(unsigned cols, unsigned rows, unsigned c0, unsigned r0, unsigned c1, unsigned r1, float height) {
    Ground g{cols, rows, std::vector<float>(cols * rows, 0.0f)};
    for (unsigned r = r0; r <= r1; ++r)
        for (unsigned c = c0; c <= c1; ++c)
            g.heights[r * cols + c] = height;
    return g;
}

std::vector<PathSegment> Flood(const Ground& g, const std::vector<float>& starts, uint32_t mapWord = 0,
                               const std::vector<float>& portals = {}, bool* ok = nullptr) {
    const PathFloodInput input{mapWord,       g.cols,
                               g.rows,        g.heights.data(),
                               0,             96.0f * (g.rows - 1),
                               (unsigned)starts.size() / 2, starts.data(),
                               (unsigned)portals.size() / 2, portals.data()};
    TArray<PathSegment> segments;
    const bool done = PathFloodTerrain(input, &segments);
    if (ok)
        *ok = done;
    else
        EXPECT_TRUE(done);
    return std::vector<PathSegment>(segments.Ptr(), segments.Term());
}

}  // namespace

// Flat ground of 19 x 19 tiles: one contour around the map and the copied
// column and row beyond its right and bottom edges, its corner near the
// first edge cut by the simplification.
TEST(PathFlood, FlatGround) {
    const std::vector<PathSegment> walls = Flood(Hill(20, 20, 0, 0, 0, 0, 0), {500, 500});
    const struct {
        double sx, sy, ex, ey;
    } expected[] = {
        {1920, 1824, 480, 1824}, {1920, 1824, 1920, -96}, {480, 1824, 0, 1728}, {0, 1728, 0, -96}, {1920, -96, 0, -96},
    };
    ASSERT_EQ(walls.size(), std::size(expected));
    for (unsigned i = 0; i < walls.size(); ++i) {
        EXPECT_EQ(walls[i].sx, expected[i].sx) << i;
        EXPECT_EQ(walls[i].sy, expected[i].sy) << i;
        EXPECT_EQ(walls[i].ex, expected[i].ex) << i;
        EXPECT_EQ(walls[i].ey, expected[i].ey) << i;
        EXPECT_EQ(walls[i].map, 0);
        EXPECT_EQ(walls[i].link, -1);
    }
    // Two start points in one region trace it twice; the shuffle is the same
    // on every run.
    const std::vector<PathSegment> twice = Flood(Hill(20, 20, 0, 0, 0, 0, 0), {500, 500, 1500, 1500});
    EXPECT_EQ(twice.size(), 2 * walls.size());
    const std::vector<PathSegment> again = Flood(Hill(20, 20, 0, 0, 0, 0, 0), {500, 500, 1500, 1500});
    ASSERT_EQ(again.size(), twice.size());
    // Field by field: the record's padding is not part of its value.
    const auto fields = [](const PathSegment& s) { return std::tuple(s.sx, s.sy, s.ex, s.ey, s.vx, s.vy, s.map, s.link); };
    for (unsigned i = 0; i < twice.size(); ++i)
        EXPECT_EQ(fields(again[i]), fields(twice[i])) << i;
}

// A raised block is walled off; the start tile is walkable even on it.
TEST(PathFlood, RaisedGround) {
    const Ground hill = Hill(20, 20, 8, 8, 11, 11, 200);
    const std::vector<PathSegment> outside = Flood(hill, {200, 200});
    // A second contour around the hill.
    EXPECT_GT(outside.size(), 5u);
    // Started on the hill's top: the top tile alone is reached, too small to
    // give a contour of four points after simplification.
    EXPECT_TRUE(Flood(hill, {900, 900}).empty());
}

// A slope of 32 degrees east of column 10: steep on maps of kind below 2
// (steep past 30, blocked past 35, a step of at most 15 onto steep ground),
// gentle on kind 2 (steep past 40). Steep ground is entered only from ground
// of a slope within the step: not from the flat, but all over from the slope itself.
TEST(PathFlood, SteepGroundIsEnteredOnlyFromItsOwnSlope) {
    Ground ramp = Hill(20, 20, 0, 0, 0, 0, 0);
    const float rise = 96 * std::tan(32 * 3.14159265f / 180);
    for (unsigned r = 0; r < ramp.rows; ++r)
        for (unsigned c = 10; c < ramp.cols; ++c)
            ramp.heights[r * ramp.cols + c] = -rise * (float)(c - 10);
    const auto east = [](const std::vector<PathSegment>& walls) {
        double x = -1e9;
        for (const PathSegment& w : walls)
            x = std::max({x, w.sx, w.ex});
        return x;
    };
    EXPECT_EQ(east(Flood(ramp, {300, 900})), 960);  // stops where the slope starts
    EXPECT_EQ(east(Flood(ramp, {1500, 900})), 1920);  // climbs the whole slope
    EXPECT_EQ(east(Flood(ramp, {300, 900}, 2u << 24)), 1920);  // not steep on kind 2
}

TEST(PathFlood, BadInputIsRefused) {
    const Ground flat = Hill(20, 20, 0, 0, 0, 0, 0);
    const struct {
        const char* name;
        Ground ground;
        std::vector<float> portals;
        const char* line;
    } cases[] = {
        {"odd portal points", flat, {10, 10, 20, 20, 30, 30}, "Path: the portal points of the ground come in an odd"},
        {"no tiles", Hill(1, 5, 0, 0, 0, 0, 0), {}, "Path: a ground of 1 x 5 heights has no tiles"},
    };
    for (const auto& c : cases) {
        LogQueue* log = LogQueueCreate(0);
        bool ok = true;
        Flood(c.ground, {500, 500}, 0, c.portals, &ok);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_TRUE(Logged(LogLines(log), c.line)) << c.name;
        LogQueueDestroy(log);
    }
    // A start point off the grid (negative tile coordinates) floods nothing.
    EXPECT_TRUE(Flood(flat, {-5000, -5000}).empty());
}
