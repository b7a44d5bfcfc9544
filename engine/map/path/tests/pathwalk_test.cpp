// The direction walk and the obstacles on the generated rooms: known contact
// points, slides along walls and into corners, and obstacle hits.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/map/path/pathint.h"
#include "engine/map/path/tests/pathrooms.h"

namespace {

const PathRect MAP_RECT = pathtest::ROOMS_RECT;
const float DIAGONAL = 0.70710677f;

using PathRoomsWalk = pathtest::RoomsTest;

struct Point {
    float x, y;
    unsigned plane;
};

TEST_F(PathRoomsWalk, Walks) {
    const struct {
        const char* name;
        MapPoint start;
        float dx, dy, distance;
        unsigned mode;
        std::vector<Point> expected;
    } cases[] = {
        // (0, 1) is walked as (0.001, 0.9999989867): x moves by a thousandth of the distance.
        {"up to the wall", {500, 500, 0}, 0, 1, 1000, PATH_WALK_SINGLE, {{500.5f, 1000, 0}}},
        {"stops short", {500, 500, 0}, 0, 1, 100, PATH_WALK_SINGLE, {{500.1f, 600, 0}}},
        {"single at a wall", {500, 900, 0}, DIAGONAL, DIAGONAL, 500, PATH_WALK_SINGLE, {{600, 1000, 0}}},
        {"slides along it", {500, 900, 0}, DIAGONAL, DIAGONAL, 500, PATH_WALK_SLIDE,
         {{600, 1000, 0}, {958.5786f, 1000, 0}}},
        {"stops in a corner", {850, 900, 0}, DIAGONAL, DIAGONAL, 500, PATH_WALK_SLIDE,
         {{950, 1000, 0}, {1000, 1000, 0}}},
        {"through a portal", {2500, 500, 0}, 1, 0, 1000, PATH_WALK_SINGLE, {{3000, 500.5f, 1}, {3500, 501, 1}}},
        // Through the portal at (3000, 550), to plane 1's far wall at (3450, 1000)
        // after 777.82 units, then 222.18 units along it.
        {"portal, wall, slide", {2900, 450, 0}, DIAGONAL, DIAGONAL, 1000, PATH_WALK_SLIDE,
         {{3000, 550, 1}, {3450, 1000, 1}, {3672.18f, 1000, 1}}},
        // Along plane 1's lower wall to its corner, where the side is a portal
        // whose other side has no trapezoid at that height: the walk stops there.
        {"slide into a portal corner", {3200, 100, 1}, -DIAGONAL, -DIAGONAL, 500, PATH_WALK_SLIDE,
         {{3100, 0, 1}, {3000, 0, 1}}},
    };
    for (const auto& c : cases) {
        PathWaypoint route[8];
        unsigned count = 99;
        const float direction[2] = {c.dx, c.dy};
        PathWalkDirection(path, c.start, direction, c.distance, c.mode, 8, &count, route);
        ASSERT_EQ(count, c.expected.size()) << c.name;
        for (unsigned i = 0; i < count; ++i) {
            EXPECT_NEAR(route[i].x, c.expected[i].x, 0.01) << c.name << " " << i;
            EXPECT_NEAR(route[i].y, c.expected[i].y, 0.01) << c.name << " " << i;
            EXPECT_EQ(route[i].plane, c.expected[i].plane) << c.name << " " << i;
        }
    }
}

// The cross product's dead zones: tiny products and nearly parallel vectors are 0.
TEST(PathGeometry, CrossDeadZones) {
    const struct {
        float u[2], v[2];
        float cross;
    } cases[] = {
        {{0, 0}, {1, 1}, 0},         {{1, 0}, {0, 0.005f}, 0},    {{1, 0}, {0, 0.5f}, 0.5f},
        {{100, 0}, {100, 0.5f}, 50}, {{10, 0}, {10, 0.09f}, 0},  {{1, 0}, {0.5f, -0.5f}, -0.5f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathCross(c.u, c.v), c.cross) << c.u[0] << "," << c.u[1] << " x " << c.v[0] << "," << c.v[1];
}

// Past the map rectangle widened by 1024 the end is not written.
TEST_F(PathRoomsWalk, EndFarOutsideMap) {
    PathSetMapRect(path, {0, 0, 100, 100});
    PathWaypoint route[4];
    unsigned count = 99;
    const float direction[2] = {1, 0};
    PathWalkDirection(path, {1000, 500, 0}, direction, 1000, PATH_WALK_SINGLE, 4, &count, route);
    EXPECT_EQ(count, 0u);
    PathWalkDirection(path, {100, 500, 0}, direction, 500, PATH_WALK_SINGLE, 4, &count, route);
    EXPECT_EQ(count, 1u);
}

TEST_F(PathRoomsWalk, Obstacles) {
    const struct {
        const char* name;
        float start[2], movement[2], radius;
        float t;
        float centre[2];
    } cases[] = {
        {"met", {600, 800}, {100, 0}, 10, 1.4f, {800, 800}},
        {"moving away", {600, 800}, {-100, 0}, 10, INFINITY, {INFINITY, INFINITY}},
        {"tangent", {600, 740}, {100, 0}, 10, INFINITY, {INFINITY, INFINITY}},
        {"overlapping, approaching", {760, 800}, {100, 0}, 10, 0, {800, 800}},
        {"overlapping, leaving", {760, 800}, {-100, 0}, 10, INFINITY, {INFINITY, INFINITY}},
        {"on a cell border", {1500, 500}, {100, 0}, 0, (2048 - 30 - 1500) / 100.0f, {2048, 500}},
        {"no movement", {600, 800}, {0, 0}, 10, INFINITY, {INFINITY, INFINITY}},
    };
    for (const auto& c : cases) {
        float centre[2], radius;
        const float t = PathFindObstacle(path, MAP_RECT, c.start, c.movement, c.radius, MAP_RECT, centre, &radius);
        if (std::isinf(c.t))
            EXPECT_TRUE(std::isinf(t)) << c.name;
        else
            EXPECT_NEAR(t, c.t, 1e-4) << c.name;
        EXPECT_EQ(centre[0], c.centre[0]) << c.name;
        EXPECT_EQ(centre[1], c.centre[1]) << c.name;
    }
}

}  // namespace
