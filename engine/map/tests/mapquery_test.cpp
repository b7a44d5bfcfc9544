// The map's queries on the generated map: heights and normals against the
// generator's own heights, rays, surfaces, lines of sight and paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/rtl/prop.h"
#include "base/rtl/tests/logcapture.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapint.h"
#include "engine/map/tests/maptest.h"

namespace {

using maptest::Bytes;

class MapQuery : public testing::Test {
protected:
    static void SetUpTestSuite() { maptest::LoadGeneratedIntoSlot(); }
    static void TearDownTestSuite() { MapDestroy(); }
    void SetUp() override { ASSERT_TRUE(MapIsCreated()); }
};

struct Point {
    float x, y;
};

// Inside tiles, on their diagonals and corners, on the hill and its rim.
const Point POINTS[] = {{0, 0},        {10.5f, -20.25f}, {-3000, 2999},  {2900, -2900}, {816, 1152},
                        {840, 1100},   {48, 48},         {95.9f, 0.1f},  {-1536, 7},    {2000.3f, -1234.7f},
                        {670, 1300.5f}, {1010, 1500}};

TEST_F(MapQuery, AltitudeMatchesTheGeneratedHeights) {
    const maptest::Generated& g = maptest::Generate();
    for (const Point& p : POINTS) {
        float altitude = 0, normal[3];
        ASSERT_TRUE(MapQueryAltitude({p.x, p.y, 0}, 0, &altitude, normal)) << p.x << " " << p.y;
        EXPECT_NEAR(altitude, maptest::Highest(g, p.x, p.y), 0.01f) << p.x << " " << p.y;
        EXPECT_NEAR(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2], 1.0f, 0.01f);
        EXPECT_LT(normal[2], -0.9f);  // facing up on these gentle slopes
        EXPECT_EQ(MapQueryAltitudeSimple({p.x, p.y, 0}, 0), altitude);
        EXPECT_EQ(MapQueryTerrainAltitude({p.x, p.y, 0}, 0), altitude);
    }
}

// A point off the map is logged and answered for the nearest point inside.
TEST_F(MapQuery, AltitudeOffTheMap) {
    CLogCapture log;
    float altitude = 0;
    ASSERT_TRUE(MapQueryAltitude({3072 + 10, -3072 + 5, 0}, 1, &altitude, nullptr));
    EXPECT_TRUE(log.Saw(L"MapQueryAltitude() invalid params point=(3082.000000,-3067.000000,0)"));
    EXPECT_EQ(altitude, MapQueryAltitudeSimple({3072 - 1, -3072 + 5, 0}, 1));
}

// Straight down onto the ground, and slanted from a height onto the slope.
TEST_F(MapQuery, Rays) {
    const maptest::Generated& g = maptest::Generate();
    for (const Point& p : POINTS) {
        const float origin[3] = {p.x, p.y, -5000}, down[3] = {0, 0, 1};
        float hit[3];
        unsigned plane = 7;
        ASSERT_TRUE(MapQueryRay(origin, down, hit, &plane)) << p.x;
        EXPECT_EQ(plane, 0u);
        EXPECT_NEAR(hit[2], maptest::Height(g, p.x, p.y), 0.05f) << p.x << " " << p.y;
    }
    const float length = std::sqrt(1.0f + 1.0f + 4.0f);
    const float origin[3] = {-2000, -2000, -3000}, direction[3] = {1 / length, 1 / length, 2 / length};
    float hit[3];
    unsigned plane;
    ASSERT_TRUE(MapQueryRay(origin, direction, hit, &plane));
    EXPECT_NEAR(hit[2], maptest::Height(g, hit[0], hit[1]), 0.05f);
    EXPECT_NEAR(hit[0] - origin[0], (hit[2] - origin[2]) / 2, 0.05f);
    // Up into the sky: nothing.
    const float upward[3] = {0, 0, -1};
    EXPECT_FALSE(MapQueryRay(origin, upward, hit, &plane));
    EXPECT_EQ(hit[0], 0.0f);
    float distance = 100;  // stops short of the ground
    EXPECT_FALSE(MapQueryTerrainRay(origin, direction, &distance));
    EXPECT_EQ(distance, 100.0f);
}

// Tile types 0, 1, 2 carry the surface bits 0, 0x08 and 0x3c: 0 reads as 4.
TEST_F(MapQuery, SurfaceTypes) {
    struct Case {
        float x, y;
        unsigned surface;
    };
    // Tile (tx, ty) has type (tx / 8 + ty / 8) % 3; x = -3072 + 96 tx, y = 3072 - 96 ty.
    const Case cases[] = {
        {-3072 + 10, 3072 - 10, 4},         {-3072 + 96 * 8 + 10, 3072 - 10, 0x08},
        {-3072 + 96 * 16 + 10, 3072 - 10, 0x3C}, {-3072 + 96 * 8 + 10, 3072 - 96 * 8 - 10, 0x3C},
        {4000, 0, 0},                        {0, -3072 - 50, 0},  // more than half a tile off
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapQuerySurfaceType({c.x, c.y, 0}), c.surface) << c.x << " " << c.y;
}

TEST_F(MapQuery, LineOfSight) {
    const float a[3] = {0, 0, -5000};
    float fraction = 0;
    EXPECT_FALSE(MapQueryLineOfSight(a, a, MAP_SIGHT_TERRAIN, &fraction, 0));
    // High above the ground: clear; through the hill: blocked.
    const float high1[3] = {-2000, 0, -5000}, high2[3] = {2000, 0, -5000};
    EXPECT_FALSE(MapQueryLineOfSight(high1, high2, MAP_SIGHT_TERRAIN, &fraction, 0));
    const maptest::Generated& g = maptest::Generate();
    // North to south over the hill at tile (40, 20), 5 units above the level ground.
    const float x = -3072 + 96 * 40, y = 3072 - 96 * 20;
    const float level = maptest::Height(g, x, y - 1000);
    const float low1[3] = {x, y - 1000, level - 5}, low2[3] = {x, y + 1000, level - 5};
    ASSERT_EQ(maptest::Height(g, x, y + 1000), level);
    ASSERT_LT(maptest::Height(g, x, y), level - 100);  // the hill stands above the line
    fraction = 0;
    EXPECT_TRUE(MapQueryLineOfSight(low1, low2, MAP_SIGHT_TERRAIN, &fraction, 0));
    EXPECT_GT(fraction, 0.0f);  // the hill's north slope, before the middle of the line
    EXPECT_LT(fraction, 0.5f);
    EXPECT_FALSE(MapQueryLineOfSight(low1, low2, 0, &fraction, 0));  // the terrain only when asked
}

TEST_F(MapQuery, Paths) {
    PathWaypoint waypoints[16];
    unsigned count = 0;
    const MapPoint from = {100, 100, 0}, to = {400, -200, 0};
    MapPathFind(from, from, 1000, 16, &count, waypoints);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(waypoints[0].x, 100.0f);
    MapPathFind(from, to, 5000, 16, &count, waypoints);
    ASSERT_GE(count, 1u);
    EXPECT_EQ(waypoints[count - 1].x, 400.0f);  // the straight walk's end becomes the goal
    EXPECT_EQ(waypoints[count - 1].y, -200.0f);
    EXPECT_NEAR(MapPathLength(from, to, 5000, true), std::sqrt(300.0f * 300 + 300 * 300), 1e-3f);
    EXPECT_EQ(MapPathLength(from, to, 100, true), 101.0f);
    EXPECT_NEAR(MapPathLength(from, to, 5000, false), std::sqrt(300.0f * 300 + 300 * 300), 1.0f);
    EXPECT_TRUE(MapPathIsOnMap(from));
    EXPECT_FALSE(MapPathIsEmpty());
    EXPECT_TRUE(MapPathIsReachable(from));
    EXPECT_FALSE(MapPathIsReachable({5000, 0, 0}));
    const float move[2] = {0, 0};
    MapPathWalkDirection(from, move, 0, 16, &count, waypoints);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(waypoints[0].y, 100.0f);
    const float east[2] = {250, 0};
    MapPathWalkDirection(from, east, 0, 16, &count, waypoints);
    ASSERT_GE(count, 1u);
    EXPECT_NEAR(waypoints[count - 1].x, 350.5f, 1.0f);
}

}  // namespace
