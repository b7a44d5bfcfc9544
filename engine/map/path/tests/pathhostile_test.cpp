// Damaged path chunks from buffers that end where a no-access page begins:
// cuts, indices past their arrays, looping query graphs, edges that do not
// meet and corridors too long to follow all end in a refusal or a failed
// query with a log line, never in a read past the data, a stop or a hang.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "base/rtl/log.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/map/path/tests/pathtest.h"

namespace {

using pathtest::Generate;
using pathtest::LogLines;
using pathtest::Logged;

Path* ImportGuarded(const std::vector<uint8_t>& data, size_t bytes) {
    imgtest::CGuarded guarded(bytes);
    if (bytes)
        memcpy(guarded.Ptr(), data.data(), bytes);
    static const uint8_t guid[16] = {};
    pathtest::Progress progress;
    return PathImport(guid, (unsigned)bytes, bytes ? guarded.Ptr() : nullptr, &progress.progress);
}

// Where each section of each plane's content begins in the bloated chunk.
struct PlaneSections {
    size_t content[16] = {};
};

std::vector<PlaneSections> FindPlanes(const std::vector<uint8_t>& data, size_t* propSection = nullptr) {
    std::vector<PlaneSections> planes;
    size_t at = 12;
    at += 5 + data[at + 1] + (data[at + 2] << 8);  // section 7
    uint32_t planeCount;
    memcpy(&planeCount, &data[at + 5], 4);
    at += 9;
    for (unsigned plane = 0; plane < planeCount; ++plane) {
        PlaneSections sections;
        for (unsigned i = 0; i < 10; ++i) {
            uint32_t length;
            memcpy(&length, &data[at + 1], 4);
            sections.content[data[at]] = at + 5;
            at += 5 + length;
        }
        planes.push_back(sections);
    }
    if (propSection)
        *propSection = at;
    return planes;
}

uint32_t Get32(const std::vector<uint8_t>& data, size_t at) {
    uint32_t v;
    memcpy(&v, &data[at], 4);
    return v;
}

TEST(PathHostile, EveryCutIsRefused) {
    const std::vector<uint8_t>& data = Generate("rooms").bloat;
    ASSERT_FALSE(data.empty());
    unsigned accepted = 0;
    for (size_t bytes = 0; bytes < data.size(); ++bytes) {
        if (Path* path = ImportGuarded(data, bytes)) {
            ++accepted;
            PathDestroy(path);
        }
    }
    EXPECT_EQ(accepted, 0u);
    Path* path = ImportGuarded(data, data.size());
    EXPECT_TRUE(path);
    if (path)
        PathDestroy(path);
}

// Each index of the chunk set just past its array: the import refuses it.
TEST(PathHostile, IndicesPastTheirArrays) {
    const std::vector<uint8_t>& good = Generate("rooms").bloat;
    ASSERT_FALSE(good.empty());
    size_t props;
    const std::vector<PlaneSections> planes = FindPlanes(good, &props);
    ASSERT_EQ(planes.size(), 4u);
    ASSERT_EQ(good[props], 12);
    const PlaneSections& ground = planes[0];
    const size_t header = ground.content[0];
    const uint32_t vertexCount = Get32(good, header + 4), trapezoidCount = Get32(good, header + 8);
    const uint32_t xCount = Get32(good, header + 12), yCount = Get32(good, header + 16);
    const uint32_t sinkCount = Get32(good, header + 20), portalCount = Get32(good, header + 24);
    const uint32_t portalTrapezoidCount = Get32(good, header + 28);
    ASSERT_EQ(portalCount, 2u);
    const size_t trapezoids = ground.content[2], xNodes = ground.content[4], yNodes = ground.content[5];
    const size_t sinks = ground.content[6], portalList = ground.content[10], portals = ground.content[9];
    // The ground's first portal made to lead into a plane its partner is not in.
    const uint32_t elsewhere = (good[portals + 4] | good[portals + 5] << 8) == 3 ? 2 : 3;
    const struct {
        const char* name;
        size_t at;
        unsigned bytes;
        uint32_t value;
    } cases[] = {
        {"upper neighbour", trapezoids, 4, trapezoidCount},
        {"lower neighbour", trapezoids + 12, 4, trapezoidCount},
        {"left portal", trapezoids + 16, 2, portalCount},
        {"right portal", trapezoids + 18, 2, portalCount},
        {"root type", ground.content[3], 1, 3},
        {"x node vertex", xNodes, 4, vertexCount},
        {"x node end vertex", xNodes + 4, 4, vertexCount},
        {"x node child", xNodes + 8, 4, xCount},
        {"x node y child", xNodes + 12, 4, 0x40000000 + yCount},
        {"y node vertex", yNodes, 4, vertexCount},
        {"y node sink child", yNodes + 4, 4, 0x80000000 + sinkCount},
        {"sink trapezoid", sinks, 4, trapezoidCount},
        {"portal trapezoid", portalList, 4, trapezoidCount},
        {"portal run", portals + 2, 2, portalTrapezoidCount},
        {"portal plane", portals + 4, 2, 4},
        {"portal paired twice", planes[1].content[9] + 6, 2, 2},  // plane 1's first portal takes link 2
        {"portal into another plane", portals + 4, 2, elsewhere},
        {"props past the planes", props + 5, 2, 5},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> data = good;
        memcpy(&data[c.at], &c.value, c.bytes);
        Path* path = ImportGuarded(data, data.size());
        EXPECT_FALSE(path) << c.name;
        if (path)
            PathDestroy(path);
    }
}

// Counts far past the data: refused before anything is sized by them.
TEST(PathHostile, HostileCounts) {
    const std::vector<uint8_t>& good = Generate("rooms").bloat;
    ASSERT_FALSE(good.empty());
    size_t props;
    const std::vector<PlaneSections> planes = FindPlanes(good, &props);
    const size_t header = planes[0].content[0];
    const size_t planeCount = planes[0].content[0] - 5 - 4;
    const size_t obstacles = props + 5 + 2 + 2 * 4;
    ASSERT_EQ(good[obstacles], 13);
    const struct {
        const char* name;
        size_t at;
        unsigned bytes;
        uint32_t value;
    } cases[] = {
        {"no planes", planeCount, 4, 0},
        {"planes", planeCount, 4, 0xFFFFFFFF},
        {"seeds", header, 4, 0x20000000},
        {"vertices", header + 4, 4, 0xFFFFFFFF},
        {"trapezoids", header + 8, 4, 0x08000000},
        {"x nodes", header + 12, 4, 0x7FFFFFFF},
        {"portals", header + 24, 4, 0x10000},
        {"portal list", header + 28, 4, 0x40000000},
        {"section length", header - 4, 4, 0xFFFFFFF0},
        {"obstacle columns", obstacles + 5, 2, 0xFFFF},
        {"obstacle entries", obstacles + 9, 2, 0xFFFF},
        {"props", props + 5, 2, 0xFFFF},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> data = good;
        memcpy(&data[c.at], &c.value, c.bytes);
        Path* path = ImportGuarded(data, data.size());
        EXPECT_FALSE(path) << c.name;
        if (path)
            PathDestroy(path);
    }
}

// Coordinates that are no number or lie far past any map: refused, where a
// trapezoid 4e9 units tall once held the ground's tile flood for ever.
TEST(PathHostile, CoordinatesOutOfRange) {
    const std::vector<uint8_t>& good = Generate("rooms").bloat;
    ASSERT_FALSE(good.empty());
    size_t props;
    const std::vector<PlaneSections> planes = FindPlanes(good, &props);
    const PlaneSections& ground = planes[0];
    ASSERT_GT(Get32(good, ground.content[0]), 0u);  // seeds
    const size_t trapezoid = ground.content[2], vertex = ground.content[1], seed = ground.content[11];
    const size_t obstacles = props + 5 + 2 + 2 * 4;
    const unsigned cells = (good[obstacles + 5] | good[obstacles + 6] << 8) * (good[obstacles + 7] | good[obstacles + 8] << 8);
    ASSERT_GT(good[obstacles + 9] | good[obstacles + 10] << 8, 0);  // entries
    const size_t entry = obstacles + 11 + 3 * cells;
    const struct {
        const char* name;
        size_t at;
        float value;
    } cases[] = {
        {"trapezoid lower y of -4e9", trapezoid + 24, -4e9f},
        {"trapezoid upper y of 1e38", trapezoid + 20, 1e38f},
        {"trapezoid upper y past the bound", trapezoid + 20, 1048576.0f},
        {"trapezoid right x of +inf", trapezoid + 32, INFINITY},
        {"vertex x that is no number", vertex, NAN},
        {"vertex y of -3e9", vertex + 4, -3e9f},
        {"seed x of -inf", seed, -INFINITY},
        {"seed y of 2e6", seed + 4, 2e6f},
        {"obstacle x that is no number", entry, NAN},
        {"obstacle y of 1e30", entry + 4, 1e30f},
        {"obstacle radius of -1", entry + 8, -1},
        {"obstacle radius of +inf", entry + 8, INFINITY},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> data = good;
        memcpy(&data[c.at], &c.value, 4);
        Path* path = ImportGuarded(data, data.size());
        EXPECT_FALSE(path) << c.name;
        if (path)
            PathDestroy(path);
    }
}

// An obstacle grid whose cell bytes (3 x 65535 x 21846) wrap to 65534 in 32
// bits, with as many bytes present: refused, never sized by its columns and rows.
TEST(PathHostile, ObstacleGridSizeThatWraps) {
    const std::vector<uint8_t>& good = Generate("rooms").bloat;
    ASSERT_FALSE(good.empty());
    size_t props;
    FindPlanes(good, &props);
    const size_t obstacles = props + 5 + 2 + 2 * 4;
    ASSERT_EQ(good[obstacles], 13);
    const uint32_t oldLength = Get32(good, obstacles + 1);
    std::vector<uint8_t> content(6 + 65534, 0);
    const uint16_t dims[3] = {65535, 21846, 0};
    memcpy(content.data(), dims, sizeof(dims));
    const uint32_t length = (uint32_t)content.size();
    std::vector<uint8_t> data(good.begin(), good.begin() + (ptrdiff_t)obstacles + 1);
    data.insert(data.end(), (const uint8_t*)&length, (const uint8_t*)&length + 4);
    data.insert(data.end(), content.begin(), content.end());
    data.insert(data.end(), good.begin() + (ptrdiff_t)(obstacles + 5 + oldLength), good.end());
    EXPECT_FALSE(ImportGuarded(data, data.size()));
}

// A query graph that leads back to its root is walked up to the bound, then
// the point is not found; the search state is left clean for the next query.
TEST(PathHostile, LoopingQueryGraph) {
    std::vector<uint8_t> data = Generate("rooms").bloat;
    ASSERT_FALSE(data.empty());
    const std::vector<PlaneSections> planes = FindPlanes(data);
    // Plane 1's root is its Y node 0; its below child becomes the root itself.
    const uint32_t root = 0x40000000;
    memcpy(&data[planes[1].content[5] + 8], &root, 4);
    Path* path = ImportGuarded(data, data.size());
    ASSERT_TRUE(path);
    LogQueue* log = LogQueueCreate(0);
    EXPECT_FALSE(PathIsPointClear(path, {0, 0, 6144, 3072}, {3500, 500, 1}));
    EXPECT_TRUE(Logged(LogLines(log), "Path: FindTrapezoid loop count exceeded"));
    PathWaypoint route[8];
    unsigned count = 99;
    PathFind(path, {3500, 500, 1}, {100, 100, 0}, 100000, 8, &count, route);
    EXPECT_EQ(count, 0u);
    PathFind(path, {100, 100, 0}, {2900, 100, 0}, 100000, 8, &count, route);
    EXPECT_EQ(count, 4u);
    LogQueueDestroy(log);
    PathDestroy(path);
}

// An upper neighbour whose lower edge lies 0.5 above the edge it should meet:
// the walk logs the lost trapezoid and fails instead of going on.
TEST(PathHostile, EdgesThatDoNotMeet) {
    std::vector<uint8_t> data = Generate("rooms").bloat;
    ASSERT_FALSE(data.empty());
    const std::vector<PlaneSections> planes = FindPlanes(data);
    // Ground trapezoid 8 is room A above the corridor band: lower y at offset 24.
    const size_t lowerY = planes[0].content[2] + 8 * 44 + 24;
    float value;
    memcpy(&value, &data[lowerY], 4);
    ASSERT_EQ(value, 600.0f);
    value = 600.5f;
    memcpy(&data[lowerY], &value, 4);
    Path* path = ImportGuarded(data, data.size());
    ASSERT_TRUE(path);
    LogQueue* log = LogQueueCreate(0);
    PathWaypoint route[8];
    unsigned count = 99;
    const float up[2] = {0, 1};
    PathWalkDirection(path, {500, 500, 0}, up, 1000, PATH_WALK_SINGLE, 8, &count, route);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(Logged(LogLines(log), "PathDir: map=0 "));
    LogQueueDestroy(log);
    PathDestroy(path);
}

// A corridor of 3100 trapezoids takes the route builder past its 3000 steps:
// the line is logged and the query fails with no waypoints.
TEST(PathHostile, CorridorTooLong) {
    const pathtest::Generated& g = Generate("ladder");
    ASSERT_FALSE(g.bloat.empty());
    Path* path = pathtest::Import(g.bloat);
    ASSERT_TRUE(path);
    LogQueue* log = LogQueueCreate(0);
    PathWaypoint route[8];
    unsigned count = 99;
    PathFind(path, {50, 5, 0}, {50, 30995, 0}, 100000, 8, &count, route);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(Logged(LogLines(log), "PathFind: map=0 "));
    // A shorter stretch of the same corridor is one straight line.
    PathFind(path, {50, 5, 0}, {50, 20005, 0}, 100000, 8, &count, route);
    ASSERT_EQ(count, 1u);
    EXPECT_FLOAT_EQ(route[0].y, 20005);
    LogQueueDestroy(log);
    PathDestroy(path);
}

// Random bytes changed anywhere: refused, or imported and queried without harm.
TEST(PathHostile, ChangedBytes) {
    const std::vector<uint8_t>& good = Generate("rooms").bloat;
    ASSERT_FALSE(good.empty());
    std::mt19937 random(77);
    for (unsigned round = 0; round < 300; ++round) {
        std::vector<uint8_t> data = good;
        const unsigned changes = 1 + random() % 4;
        for (unsigned i = 0; i < changes; ++i)
            data[random() % data.size()] = (uint8_t)random();
        Path* path = ImportGuarded(data, data.size());
        if (!path)
            continue;
        PathWaypoint route[16];
        unsigned count;
        const MapPoint points[] = {{100, 100, 0}, {2900, 1800, 0}, {3500, 500, 1}, {3300, 1700, 3}};
        for (const MapPoint& a : points) {
            for (const MapPoint& b : points)
                PathFind(path, a, b, 100000, 16, &count, route);
            const float direction[2] = {0.6f, 0.8f};
            PathWalkDirection(path, a, direction, 5000, PATH_WALK_SLIDE, 16, &count, route);
        }
        PathDestroy(path);
    }
}

}  // namespace
