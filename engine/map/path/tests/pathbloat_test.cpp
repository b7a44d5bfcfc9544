// The client's path bloat on small generated maps: the chunk it writes imports
// and answers routes, the same input gives the same bytes, the checksum flag
// follows the recorded checksum, and every failing plane fails the bloat with
// its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/rtl/endian.h"
#include "base/rtl/hash.h"
#include "base/rtl/random.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/map/path/pathbuild.h"
#include "engine/map/path/pathint.h"
#include "engine/map/services/msprogress.h"
#include "engine/map/path/tests/pathtest.h"

namespace {

using pathtest::LogLines;
using pathtest::Logged;

const PathRect MAP_RECT = {0, 0, 1824, 1824};

// The stripped chunk: header, start points, recorded checksum, end.
std::vector<uint8_t> Stripped(const std::vector<float>& starts, uint32_t checksum = 0) {
    std::vector<uint8_t> data(9);
    LePut32(&data[0], 0xEEFE704C);
    data[4] = 12;
    LePut32(&data[5], 77);
    data.push_back(7);
    data.push_back((uint8_t)(starts.size() / 2));
    data.push_back(0);
    for (float f : starts) {
        uint8_t bytes[4];
        memcpy(bytes, &f, 4);
        data.insert(data.end(), bytes, bytes + 4);
    }
    data.push_back(14);
    uint8_t sum[4];
    LePut32(sum, checksum);
    data.insert(data.end(), sum, sum + 4);
    data.push_back(0);
    data.push_back(255);
    return data;
}

// A closed polyline of walls on a plane.
void Polygon(std::vector<PathCollisionPoint>* points, int plane, const std::vector<std::pair<float, float>>& corners) {
    for (unsigned i = 0; i <= corners.size(); ++i) {
        const auto& c = corners[i % corners.size()];
        points->push_back({c.first, c.second, 0, plane, i == corners.size() ? PATH_POINT_LAST : 0, 0, 0});
    }
}

void Wall(std::vector<PathCollisionPoint>* points, int plane, float x0, float y0, float x1, float y1) {
    points->push_back({x0, y0, 0, plane, 0, 0, 0});
    points->push_back({x1, y1, 0, plane, PATH_POINT_LAST, 0, 0});
}

struct Map {
    unsigned cols = 0, rows = 0;
    std::vector<float> heights;
    std::vector<PathCollisionPoint> points;
    std::vector<uint16_t> props;
    std::vector<float> starts;
    std::vector<float> obstacles;  // x, y, radius
    PathRect rect = MAP_RECT;
    uint32_t checksum = 0;
};

bool BloatData(const Map& map, const uint8_t* stripped, unsigned bytes, TArray<uint8_t>* out) {
    PathBloatInput input{};
    input.rect = map.rect;
    input.heightCols = map.cols;
    input.heightRows = map.rows;
    input.heights = map.heights.empty() ? nullptr : map.heights.data();
    input.collisionCount = (unsigned)map.points.size();
    input.collision = map.points.data();
    input.pathablePropCount = (unsigned)map.props.size();
    input.pathableProps = map.props.data();
    input.obstacleCount = (unsigned)map.obstacles.size() / 3;
    input.obstacles = map.obstacles.data();
    pathtest::Progress progress;
    return PathBloat(input, bytes, stripped, &progress.progress, out);
}

bool Bloat(const Map& map, TArray<uint8_t>* out) {
    const std::vector<uint8_t> stripped = Stripped(map.starts, map.checksum);
    return BloatData(map, stripped.data(), (unsigned)stripped.size(), out);
}

Path* Import(const TArray<uint8_t>& bloat) {
    return pathtest::Import(std::vector<uint8_t>(bloat.Ptr(), bloat.Term()));
}

// A room of 1000 x 1000 with a wall from the bottom up to y 800 at x 500.
Map Rooms() {
    Map map;
    Polygon(&map.points, 0, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    Wall(&map.points, 0, 500, 0, 500, 800);
    map.starts = {250, 250};
    return map;
}

// The rooms bloated and imported.
Path* RoomsPath() {
    TArray<uint8_t> bloat;
    EXPECT_TRUE(Bloat(Rooms(), &bloat));
    return Import(bloat);
}

MapPoint At(float x, float y) {
    return MapPoint{x, y, 0};
}

TEST(PathBloat, RoomsImportAndRoute) {
    TArray<uint8_t> bloat;
    ASSERT_TRUE(Bloat(Rooms(), &bloat));
    Path* path = Import(bloat);
    ASSERT_TRUE(path);
    EXPECT_EQ(PathGetPlaneCount(path), 1u);
    const struct {
        float x, y;
        bool on;
    } points[] = {{100, 100, true}, {900, 100, true}, {500, 900, true}, {1100, 500, false}, {-200, 500, false}};
    for (const auto& p : points)
        EXPECT_EQ(PathIsPointOnMap(path, At(p.x, p.y)), p.on) << p.x << " " << p.y;

    // Around the end of the middle wall: the only corner on the way is its top.
    PathWaypoint route[16];
    unsigned count = 0;
    PathFind(path, At(250, 100), At(750, 100), 100000, 16, &count, route);
    ASSERT_EQ(count, 2u);
    EXPECT_NEAR(route[0].x, 500, 1);
    EXPECT_NEAR(route[0].y, 800, 1);
    EXPECT_EQ(route[1].x, 750);
    EXPECT_EQ(route[1].y, 100);
    // In sight: straight there.
    PathFind(path, At(100, 900), At(900, 900), 100000, 16, &count, route);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(route[0].x, 900);
    PathDestroy(path);
}

// The content of the bloated chunk's section of a tag.
std::vector<uint8_t> Section(const TArray<uint8_t>& bloat, unsigned tag) {
    for (const uint8_t* p = bloat.Ptr() + 12; p + 5 <= bloat.Term(); p += 5 + LeGet32(p + 1)) {
        if (p[0] == tag)
            return std::vector<uint8_t>(p + 5, p + 5 + LeGet32(p + 1));
    }
    return {};
}

// The obstacle grid over 3000 x 2500 (3 x 3 cells of 1024, rows from the top
// edge y 2500), worked out by hand from each placement's square widened by 100.
TEST(PathBloat, ObstacleGrid) {
    Map map;
    Polygon(&map.points, 0, {{0, 0}, {3000, 0}, {3000, 2500}, {0, 2500}});
    map.starts = {250, 250};
    map.rect = {0, 0, 3000, 2500};
    map.obstacles = {
        500, 2000, 0,     // radius 0: not stored
        1000, 1500, 10,   // 890..1110 x 1390..1610: cells (0, 0), (1, 0), (0, 1), (1, 1)
        5000, 5000, 10,   // wholly outside: not stored
        1536, 2400, 600,  // 936..2136 x 1700..2500: row 0, columns 0 to 2
        2900, 100, 50,    // 2750..3000 x 0..250: cell (2, 2) only
    };
    TArray<uint8_t> bloat;
    ASSERT_TRUE(Bloat(map, &bloat));
    const std::vector<uint8_t> grid = Section(bloat, 13);
    // Per cell (row-major from the top) the obstacles it lists.
    const std::vector<std::vector<unsigned>> cells = {{1, 3}, {1, 3}, {3}, {1}, {1}, {}, {}, {}, {4}};
    const float* o = map.obstacles.data();
    std::vector<uint8_t> expected = {3, 0, 3, 0, 8, 0};
    unsigned first = 0;
    for (const auto& cell : cells) {
        expected.insert(expected.end(), {(uint8_t)cell.size(), (uint8_t)first, 0});
        first += (unsigned)cell.size();
    }
    for (const auto& cell : cells) {
        for (unsigned i : cell) {
            for (unsigned k = 0; k < 3; ++k) {
                uint8_t bytes[4];
                memcpy(bytes, &o[3 * i + k], 4);
                expected.insert(expected.end(), bytes, bytes + 4);
            }
        }
    }
    EXPECT_EQ(grid, expected);

    // Imported, the queries see them (the grid is laid over the rectangle the caller gives).
    Path* path = Import(bloat);
    ASSERT_TRUE(path);
    const PathRect rect = map.rect;
    EXPECT_FALSE(PathIsPointClear(path, rect, At(1005, 1500)));  // inside the small one, in a trapezoid
    EXPECT_TRUE(PathIsPointClear(path, rect, At(980, 1500)));
    const float start[2] = {1000, 1400}, up[2] = {0, 200};
    float centre[2], radius;
    EXPECT_NEAR(PathFindObstacle(path, rect, start, up, 5, rect, centre, &radius), 0.425f, 1e-5f);  // (90 - 5) / 200
    EXPECT_EQ(centre[0], 1000);
    EXPECT_EQ(radius, 10);
    PathDestroy(path);
}

// Placements that cannot be stored are logged and left out; the bloat goes on.
TEST(PathBloat, ObstaclesLeftOut) {
    Map map = Rooms();
    map.rect = {0, 0, 2000, 2000};
    map.obstacles = {100, 100, -5, 100, 100, NAN, INFINITY, 100, 5};
    for (unsigned i = 0; i < 300; ++i)
        map.obstacles.insert(map.obstacles.end(), {1900, 100, 1});
    LogQueue* log = LogQueueCreate(0);
    TArray<uint8_t> bloat;
    ASSERT_TRUE(Bloat(map, &bloat));
    const std::vector<std::string> lines = LogLines(log);
    LogQueueDestroy(log);
    EXPECT_TRUE(Logged(lines, "Path: 3 obstacles without a usable place or radius left out"));
    EXPECT_TRUE(Logged(lines, "Path: 45 obstacle entries past a cell's 255 or the grid's 65535 left out"));
    const std::vector<uint8_t> grid = Section(bloat, 13);
    ASSERT_GE(grid.size(), 6u + 12);
    EXPECT_EQ(LeGet16(&grid[4]), 255u);
    EXPECT_EQ(grid[6 + 3 * 3], 255u);  // cell (1, 1), the bottom right
    Path* path = Import(bloat);
    EXPECT_TRUE(path);
    if (path)
        PathDestroy(path);
}

// The debug model's walls of the room: its outline and both faces of the
// middle wall, each stretch once, whatever trapezoids the build made.
TEST(PathBloat, DebugWallsFollowTheBoundary) {
    Path* path = RoomsPath();
    ASSERT_TRUE(path);
    TArray<float> walls;
    PathDebugBoundary(path->staticData->map[0], &walls);
    ASSERT_EQ(walls.Count() % 4, 0u);
    double outline = 0, middle = 0;
    for (unsigned i = 0; i < walls.Count(); i += 4) {
        const float ax = walls[i], ay = walls[i + 1], bx = walls[i + 2], by = walls[i + 3];
        const double length = std::hypot(bx - ax, by - ay);
        EXPECT_GT(length, 0) << i;
        const bool onOutline = (ax == bx && (ax == 0 || ax == 1000)) || (ay == by && (ay == 0 || ay == 1000));
        const bool onMiddle = ax == 500 && bx == 500 && std::fmax(ay, by) <= 800.01f;
        EXPECT_TRUE(onOutline || onMiddle) << ax << " " << ay << " " << bx << " " << by;
        (onMiddle ? middle : outline) += length;
    }
    EXPECT_NEAR(outline, 4000, 0.1);
    EXPECT_NEAR(middle, 2 * 800, 0.1);
    PathDestroy(path);
}

TEST(PathBloat, SameInputSameBytes) {
    TArray<uint8_t> a, b;
    ASSERT_TRUE(Bloat(Rooms(), &a));
    ASSERT_TRUE(Bloat(Rooms(), &b));
    ASSERT_EQ(a.Count(), b.Count());
    EXPECT_EQ(memcmp(a.Ptr(), b.Ptr(), a.Count()), 0);
}

// The checksum is the XOR of the CRC-32s of the planes' and the obstacles'
// section contents, read here from the written sections.
TEST(PathBloat, ChecksumFlag) {
    Map map = Rooms();
    TArray<uint8_t> bloat;
    ASSERT_TRUE(Bloat(map, &bloat));
    const uint8_t* p = bloat.Ptr() + 12;
    uint32_t sum = 0;
    unsigned flagAt = 0;
    while (p < bloat.Term()) {
        const unsigned tag = p[0], length = LeGet32(p + 1);
        if (tag == 8 || tag == 13)
            sum ^= Crc32(0, p + 5, length);
        if (tag == 14)
            flagAt = (unsigned)(p + 9 - bloat.Ptr());
        p += 5 + length;
    }
    ASSERT_TRUE(flagAt);
    EXPECT_EQ(bloat[flagAt], 1);
    Path* path = Import(bloat);
    ASSERT_TRUE(path);
    EXPECT_FALSE(PathIsInSync(path));
    PathDestroy(path);

    map.checksum = sum;
    TArray<uint8_t> again;
    ASSERT_TRUE(Bloat(map, &again));
    EXPECT_EQ(again[flagAt], 0);
    path = Import(again);
    ASSERT_TRUE(path);
    EXPECT_TRUE(PathIsInSync(path));
    PathDestroy(path);
}

// Walls that cross each other many times need more pieces than twice their
// number: the piece store grows.
TEST(PathBloat, CrossingWalls) {
    Map map;
    Polygon(&map.points, 0, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    for (float v : {200.0f, 400.0f, 600.0f, 800.0f}) {
        Wall(&map.points, 0, v, 100, v + 10, 900);
        Wall(&map.points, 0, 100, v, 900, v + 10);
    }
    map.starts = {50, 50};
    TArray<uint8_t> bloat;
    ASSERT_TRUE(Bloat(map, &bloat));
    Path* path = Import(bloat);
    ASSERT_TRUE(path);
    // Every cell of the lattice is closed off from the outer ring.
    EXPECT_TRUE(PathIsPointOnMap(path, At(50, 500)));
    EXPECT_TRUE(PathIsPointOnMap(path, At(950, 950)));
    EXPECT_FALSE(PathIsPointOnMap(path, At(505, 505)));
    EXPECT_FALSE(PathIsPointOnMap(path, At(305, 705)));
    PathDestroy(path);
}

// Ground of 19 x 19 tiles with a raised block of 3 x 3 tiles in the middle
// (corners 8 to 11, x and y 768 to 1056): its tiles and the slopes around it
// are walled off.
Map Hillside() {
    Map map;
    map.cols = map.rows = 20;
    map.heights.assign(400, 0.0f);
    for (unsigned r = 8; r <= 11; ++r)
        for (unsigned c = 8; c <= 11; ++c)
            map.heights[r * 20 + c] = 200;
    map.starts = {200, 200};
    return map;
}

// Whether the segment a-b enters the open box (x0, y0)-(x1, y1).
bool CrossesBox(double ax, double ay, double bx, double by, double x0, double y0, double x1, double y1) {
    double t0 = 0, t1 = 1;
    const double d[2] = {bx - ax, by - ay};
    const double p[2] = {ax, ay};
    const double lo[2] = {x0, y0}, hi[2] = {x1, y1};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0) {
            if (p[k] <= lo[k] || p[k] >= hi[k])
                return false;
            continue;
        }
        double ta = (lo[k] - p[k]) / d[k], tb = (hi[k] - p[k]) / d[k];
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    return t0 < t1;
}

TEST(PathBloat, TerrainImportsAndRoutes) {
    TArray<uint8_t> bloat;
    ASSERT_TRUE(Bloat(Hillside(), &bloat));
    Path* path = Import(bloat);
    ASSERT_TRUE(path);
    EXPECT_TRUE(PathIsPointOnMap(path, At(200, 200)));
    EXPECT_TRUE(PathIsPointOnMap(path, At(1700, 1700)));
    EXPECT_FALSE(PathIsPointOnMap(path, At(912, 912)));
    // Across the hill: every leg keeps off the raised tiles, and the route is
    // at most a little longer than the way around the walled-off square
    // (raised tiles and their slopes, 672 to 1152) by its corners.
    const float start[2] = {400, 912}, goal[2] = {1400, 912};
    PathWaypoint route[32];
    unsigned count = 0;
    PathFind(path, At(start[0], start[1]), At(goal[0], goal[1]), 100000, 32, &count, route);
    ASSERT_GT(count, 1u);
    EXPECT_EQ(route[count - 1].x, goal[0]);
    EXPECT_EQ(route[count - 1].y, goal[1]);
    double length = 0, x = start[0], y = start[1];
    for (unsigned i = 0; i < count; ++i) {
        EXPECT_FALSE(CrossesBox(x, y, route[i].x, route[i].y, 768, 768, 1056, 1056)) << i;
        length += std::hypot(route[i].x - x, route[i].y - y);
        x = route[i].x;
        y = route[i].y;
    }
    const double around = std::hypot(672 - 400, 1152 - 912) + (1152 - 672) + std::hypot(1400 - 1152, 1152 - 912);
    EXPECT_LE(length, 1.1 * around);
    PathDestroy(path);
}

// Two rooms on two planes, joined along x = 1000 by link 5: the ground's
// room on the left, a prop's floor (plane 1, prop 7) on the right.
Map TwoPlanes() {
    Map map;
    auto add = [&](int plane, float x, float y, int flags, uint16_t link = 0, uint16_t other = 0) {
        map.points.push_back({x, y, 0, plane, flags, link, other});
    };
    add(0, 0, 0, 0);
    add(0, 1000, 0, PATH_POINT_LINK, 5, 1);
    add(0, 1000, 1000, 0);
    add(0, 0, 1000, 0);
    add(0, 0, 0, PATH_POINT_LAST);
    add(1, 1500, 500, PATH_POINT_SEED);
    add(1, 1000, 0, 0);
    add(1, 2000, 0, 0);
    add(1, 2000, 1000, 0);
    add(1, 1000, 1000, PATH_POINT_LINK, 5, 0);
    add(1, 1000, 0, PATH_POINT_LAST);
    map.props = {0, 7};
    map.starts = {500, 500};
    return map;
}

TEST(PathBloat, FailuresAreReported) {
    const struct {
        const char* name;
        Map map;
        std::vector<const char*> lines;
    } cases[] = {
        {"no walls", [] { Map m; m.starts = {10, 10}; return m; }(), {"Path: map index 0 has no walls"}},
        {"a plane without walls between planes with walls",
         [] {
             Map m = Rooms();
             Polygon(&m.points, 2, {{0, 0}, {10, 0}, {10, 10}});
             return m;
         }(),
         {"Path: map index 1 has no walls"}},
        {"a seed outside every wall",
         [] {
             Map m = Rooms();
             m.starts = {2000, 2000};
             return m;
         }(),
         {"Failure: Infinite trapezoid bounds", "Failed to build path map for map index 0"}},
        {"no seed",
         [] {
             Map m = Rooms();
             m.starts = {};
             return m;
         }(),
         {"Path: no seed reaches a trapezoid of map index 0", "Failed to build path map for map index 0"}},
        {"more pathable props than planes",
         [] {
             Map m = Rooms();
             m.props = {0, 5};
             return m;
         }(),
         {"This map has 2 pathable props but only 1 pathing maps were built."}},
        {"a start point off the map",
         [] {
             Map m = Rooms();
             m.starts = {250, 250, 140000, 0};
             return m;
         }(),
         {"Path: start point 1 at "}},
        // What the bloat writes, the import must take: the cases below it once wrote.
        {"a corner far past any map",
         [] {
             Map m = Rooms();
             m.points[1].y = -3e38f;
             return m;
         }(),
         {"Path: collision point 1 lies outside any map"}},
        {"a link to a plane not built",
         [] {
             Map m = TwoPlanes();
             m.points[1].otherPlane = 3;
             return m;
         }(),
         {"Path: a link of map index 0 leads to map index 3, past the last built (1)"}},
        {"two links under one key",
         [] {
             Map m = TwoPlanes();
             m.points[2] = {1000, 1000, 0, 0, PATH_POINT_LINK, 5, 1};
             return m;
         }(),
         {"Path: link 5 of map index 0 joins portals that do not pair",
          "Failed to build path map for map index 0"}},
    };
    for (const auto& c : cases) {
        LogQueue* log = LogQueueCreate(0);
        TArray<uint8_t> bloat;
        bloat.Add(0xAB);
        EXPECT_FALSE(Bloat(c.map, &bloat)) << c.name;
        EXPECT_EQ(bloat.Count(), 1u) << c.name;
        const std::vector<std::string> lines = LogLines(log);
        for (const char* line : c.lines)
            EXPECT_TRUE(Logged(lines, line)) << c.name << ": " << line;
        LogQueueDestroy(log);
    }
}

// A portal side cut into 1024 trapezoids or more by walls that meet it fails
// its plane; a few hundred are built.
TEST(PathBloat, PortalRunLimit) {
    for (const unsigned stubs : {300u, 600u}) {
        Map map = TwoPlanes();
        for (unsigned k = 0; k < stubs; ++k) {
            const float y = 1.5f * (float)(k + 20);
            Wall(&map.points, 0, 990, y, 1000, y + 0.5f);
        }
        std::stable_partition(map.points.begin(), map.points.end(),
                              [](const PathCollisionPoint& p) { return p.plane == 0; });
        LogQueue* log = LogQueueCreate(0);
        TArray<uint8_t> bloat;
        const bool built = Bloat(map, &bloat);
        const std::vector<std::string> lines = LogLines(log);
        LogQueueDestroy(log);
        EXPECT_EQ(built, stubs == 300) << stubs;
        EXPECT_EQ(Logged(lines, "Path: a portal of map index 0 runs along"), stubs == 600) << stubs;
    }
}

TEST(PathBloat, PlanesJoinedByAPortal) {
    TArray<uint8_t> bloat;
    ASSERT_TRUE(Bloat(TwoPlanes(), &bloat));
    Path* path = Import(bloat);
    ASSERT_TRUE(path);
    ASSERT_EQ(PathGetPlaneCount(path), 2u);
    int prop = 0, layer = 0;
    PathGetProp(path, 1, &prop, &layer);
    EXPECT_EQ(prop, 7);
    EXPECT_EQ(layer, 0);
    EXPECT_TRUE(PathIsPointOnMap(path, MapPoint{1500, 800, 1}));
    EXPECT_FALSE(PathIsPointOnMap(path, MapPoint{500, 800, 1}));
    PathWaypoint route[16];
    unsigned count = 0;
    PathFind(path, At(200, 200), MapPoint{1800, 800, 1}, 100000, 16, &count, route);
    ASSERT_GE(count, 1u);
    EXPECT_EQ(route[count - 1].x, 1800);
    EXPECT_EQ(route[count - 1].y, 800);
    EXPECT_EQ(route[count - 1].plane, 1u);
    // In a straight line: no corner is in the way.
    for (unsigned i = 0; i < count; ++i)
        EXPECT_NEAR(route[i].y - 200, (route[i].x - 200) * 0.375f, 1) << i;
    PathDestroy(path);
}

// The ground's side of the link covers only y 300 to 700 of the prop floor's
// side (0 to 1000): the floor's portal is cut to that stretch when the floor
// is built, so a route low on both sides turns at the stretch's lower end.
TEST(PathBloat, PortalCutToTheOtherSide) {
    Map map;
    auto add = [&](int plane, float x, float y, int flags, uint16_t link = 0, uint16_t other = 0) {
        map.points.push_back({x, y, 0, plane, flags, link, other});
    };
    add(0, 0, 0, 0);
    add(0, 1000, 0, 0);
    add(0, 1000, 300, PATH_POINT_LINK, 5, 1);
    add(0, 1000, 700, 0);
    add(0, 1000, 1000, 0);
    add(0, 0, 1000, 0);
    add(0, 0, 0, PATH_POINT_LAST);
    add(1, 1500, 500, PATH_POINT_SEED);
    add(1, 1000, 0, 0);
    add(1, 2000, 0, 0);
    add(1, 2000, 1000, 0);
    add(1, 1000, 1000, PATH_POINT_LINK, 5, 0);
    add(1, 1000, 0, PATH_POINT_LAST);
    map.props = {0, 7};
    map.starts = {500, 500};
    TArray<uint8_t> bloat;
    ASSERT_TRUE(Bloat(map, &bloat));
    // The floor's portal list holds one trapezoid, from y 700 down to 300.
    const uint8_t* p = bloat.Ptr() + 12;
    p += 5 + LeGet32(p + 1);  // start points
    ASSERT_EQ(p[0], 8);
    p += 5 + 4;
    const uint8_t* sections[2][16] = {};
    for (unsigned plane = 0; plane < 2; ++plane) {
        for (unsigned k = 0; k < 10; ++k) {
            sections[plane][p[0]] = p + 5;
            p += 5 + LeGet32(p + 1);
        }
    }
    const uint8_t* header = sections[1][0];
    ASSERT_EQ(LeGet32(header + 28), 1u);
    const uint8_t* trapezoid = sections[1][2] + 44 * LeGet32(sections[1][10]);
    float top, bottom;
    memcpy(&top, trapezoid + 20, 4);
    memcpy(&bottom, trapezoid + 24, 4);
    EXPECT_EQ(top, 700);
    EXPECT_EQ(bottom, 300);
    Path* path = Import(bloat);
    ASSERT_TRUE(path);
    EXPECT_TRUE(PathIsPointOnMap(path, MapPoint{1500, 100, 1}));
    PathWaypoint route[16];
    unsigned count = 0;
    PathFind(path, At(600, 100), MapPoint{1400, 100, 1}, 100000, 16, &count, route);
    ASSERT_GE(count, 2u);
    EXPECT_NEAR(route[0].x, 1000, 1);
    EXPECT_NEAR(route[0].y, 300, 1);
    EXPECT_EQ(route[count - 1].x, 1400);
    EXPECT_EQ(route[count - 1].plane, 1u);
    PathDestroy(path);
}

// A door: a link at x = 500 between two rooms of the ground itself, open, or
// with one side mark, which closes the left room's side: the search then
// finds no way from left to right (and walks instead, stopping at the far
// wall) while the way back stays open. The importer once refused the door's
// two portals for sharing one key.
TEST(PathBloat, DoorOnOnePlane) {
    const struct {
        int mark;
        bool rightward, leftward;  // the route reaches its goal
    } cases[] = {{0, true, true}, {PATH_POINT_SIDE_A, false, true}};
    for (const auto& c : cases) {
        Map map;
        Polygon(&map.points, 0, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
        map.points.push_back({500, 0, 0, 0, PATH_POINT_LINK | c.mark, 3, 0});
        map.points.push_back({500, 1000, 0, 0, PATH_POINT_LAST, 0, 0});
        map.starts = {250, 500, 750, 500};
        TArray<uint8_t> bloat;
        ASSERT_TRUE(Bloat(map, &bloat)) << c.mark;
        Path* path = Import(bloat);
        ASSERT_TRUE(path) << c.mark;
        PathWaypoint route[16];
        unsigned count = 0;
        PathFind(path, At(250, 500), At(750, 500), 100000, 16, &count, route);
        ASSERT_GE(count, 1u);
        EXPECT_EQ(route[count - 1].x == 750 && route[count - 1].y == 500, c.rightward) << c.mark;
        PathFind(path, At(750, 500), At(250, 500), 100000, 16, &count, route);
        ASSERT_GE(count, 1u);
        EXPECT_EQ(route[count - 1].x == 250 && route[count - 1].y == 500, c.leftward) << c.mark;
        PathDestroy(path);
    }
}

// A link that the plane's walls border on both sides, to another plane,
// fails the plane.
TEST(PathBloat, DualSidedPortal) {
    Map map = Rooms();
    map.points[map.points.size() - 2].flags = PATH_POINT_LINK;
    map.points[map.points.size() - 2].otherPlane = 1;
    Polygon(&map.points, 1, {{2000, 0}, {3000, 0}, {3000, 1000}});
    LogQueue* log = LogQueueCreate(0);
    TArray<uint8_t> bloat;
    EXPECT_FALSE(Bloat(map, &bloat));
    const std::vector<std::string> lines = LogLines(log);
    EXPECT_TRUE(Logged(lines, "Failure: Dual-sided portal singleton at ("));
    EXPECT_TRUE(Logged(lines, "Failed to build path map for map index 0"));
    LogQueueDestroy(log);
}

// The tiles that the room (0 to 1000 on both axes) covers, rows from the
// map's top: on the map itself, and on a map moved right by 480 and down by
// 96, where the room begins left of the map (negative tile columns, skipped)
// and the bottom row lies below it.
TEST(PathBloat, FloodTiles) {
    Path* path = RoomsPath();
    ASSERT_TRUE(path);
    const struct {
        PathRect rect;
        unsigned rows, lastColumn;  // covered: rows from `rows` down, columns 0 to lastColumn
        unsigned bottomRows;        // covered rows end this many rows above the bottom
    } cases[] = {
        {MAP_RECT, 8, 10, 0},
        {{480, -96, 1824 + 480, 1824 - 96}, 7, 5, 1},
    };
    for (const auto& c : cases) {
        PathSetMapRect(path, c.rect);
        unsigned dims[2] = {};
        TArray<uint8_t> tiles;
        PathFloodTiles(path, dims, &tiles);
        ASSERT_EQ(dims[0], 19u);
        ASSERT_EQ(dims[1], 19u);
        for (unsigned r = 0; r < 19; ++r) {
            for (unsigned col = 0; col < 19; ++col) {
                const bool covered = r >= c.rows && r < 19 - c.bottomRows && col <= c.lastColumn;
                EXPECT_EQ(tiles[r * 19 + col], covered ? 0 : 1) << c.rect.x0 << ": " << r << " " << col;
            }
        }
    }
    PathDestroy(path);
}

// Rooms strewn with walls at random (crossing, touching, one in five level):
// the build succeeds and no leg of any route crosses a wall. Level walls once
// let routes through: the zero-height trapezoids beside them were collapsed.
TEST(PathBloat, RandomWalls) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        CRandomStream random(seed);
        Map map;
        Polygon(&map.points, 0, {{0, 0}, {1600, 0}, {1600, 1600}, {0, 1600}});
        std::vector<std::array<float, 4>> walls = {{0, 0, 1600, 0}, {1600, 0, 1600, 1600}, {1600, 1600, 0, 1600},
                                                   {0, 1600, 0, 0}};
        for (unsigned i = 0; i < 40; ++i) {
            const float x = (float)random.Range(100, 1500), y = (float)random.Range(100, 1500);
            const float dx = (float)random.Range(0, 300) - 150;
            const float dy = i % 5 == 0 ? 0 : (float)random.Range(0, 300) - 150;
            if (dx == 0 && dy == 0)
                continue;
            Wall(&map.points, 0, x, y, x + dx, y + dy);
            walls.push_back({x, y, x + dx, y + dy});
        }
        map.starts = {50, 50};
        TArray<uint8_t> bloat;
        ASSERT_TRUE(Bloat(map, &bloat)) << seed;
        Path* path = Import(bloat);
        ASSERT_TRUE(path) << seed;
        for (unsigned q = 0; q < 20; ++q) {
            const float gx = (float)random.Range(10, 1590), gy = (float)random.Range(10, 1590);
            PathWaypoint route[64];
            unsigned count = 0;
            PathFind(path, At(50, 50), At(gx, gy), 100000, 64, &count, route);
            double x = 50, y = 50;
            for (unsigned i = 0; i < count; ++i) {
                for (const auto& w : walls)
                    EXPECT_FALSE(pathtest::Crosses(x, y, route[i].x, route[i].y, w[0], w[1], w[2], w[3]))
                        << seed << " query " << q << " leg " << i << " wall " << w[0] << "," << w[1];
                x = route[i].x;
                y = route[i].y;
            }
        }
        PathDestroy(path);
    }
}

// The stripped chunk cut at every length, from a buffer that ends at a page
// nothing may read, and with a wrong magic, version, sequence or tag: refused
// with a line, nothing written.
TEST(PathBloat, DamagedStrippedData) {
    const Map map = Rooms();
    const std::vector<uint8_t> whole = Stripped({250, 250, 300, 300});
    std::vector<std::vector<uint8_t>> damaged;
    for (size_t cut = 0; cut < whole.size(); ++cut)
        damaged.emplace_back(whole.begin(), whole.begin() + cut);
    // Magic, version, sequence, and the tags of the start points, the checksum
    // and the end.
    for (size_t at : {0, 4, 5, 9, 28, 34}) {
        std::vector<uint8_t> changed = whole;
        changed[at] ^= at == 5 ? 0xFF : 0x01;
        if (at == 5)
            memset(&changed[5], 0xFF, 4);  // the sequence of a fast save
        damaged.push_back(changed);
    }
    // 200 start points, the last one's bytes and the rest missing.
    damaged.push_back(Stripped(std::vector<float>(2 * 200, 0)));
    damaged.back().resize(9 + 3 + 8 * 199);
    for (const auto& data : damaged) {
        imgtest::CGuarded guarded(data.size());
        if (!data.empty())
            memcpy(guarded.Ptr(), data.data(), data.size());
        LogQueue* log = LogQueueCreate(0);
        TArray<uint8_t> out;
        EXPECT_FALSE(BloatData(map, guarded.Ptr(), (unsigned)data.size(), &out)) << data.size();
        EXPECT_EQ(out.Count(), 0u);
        EXPECT_TRUE(Logged(LogLines(log), "Path: the stripped path data is damaged")) << data.size();
        LogQueueDestroy(log);
    }
}

// The bloat's progress: gathering takes the first fifth, the ground plane the
// rest, four fifths of it for its five walls one by one, then the pruning and
// the portals a tenth each.
TEST(PathBloat, Progress) {
    const Map map = Rooms();
    const std::vector<uint8_t> stripped = Stripped(map.starts);
    PathBloatInput input{};
    input.rect = MAP_RECT;
    input.collisionCount = (unsigned)map.points.size();
    input.collision = map.points.data();
    std::vector<float> values;
    MsProgress progress;
    MsProgressInit(
        &progress, [](unsigned, void* user, float value) { ((std::vector<float>*)user)->push_back(value); }, &values);
    TArray<uint8_t> out;
    ASSERT_TRUE(PathBloat(input, (unsigned)stripped.size(), stripped.data(), &progress, &out));
    const std::vector<float> expected = {0.2f, 0.328f, 0.456f, 0.584f, 0.712f, 0.84f, 0.84f, 0.92f, 1.0f, 1.0f, 1.0f};
    ASSERT_EQ(values.size(), expected.size());
    for (unsigned i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-5) << i;
}

}  // namespace
