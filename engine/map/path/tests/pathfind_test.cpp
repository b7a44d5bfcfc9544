// Point location and routes on the generated rooms: known points, and routes
// that are walkable segment by segment and close to the shortest route the
// test finds by itself on the same trapezoids.
#include <gtest/gtest.h>

#include <cmath>

#include "base/rtl/log.h"
#include "engine/map/path/tests/pathrooms.h"

namespace {

using pathtest::Generate;

const PathRect MAP_RECT = pathtest::ROOMS_RECT;
// A route may be longer than the shortest one by this factor at most.
const double ROUTE_FACTOR = 1.05;

class PathRooms : public pathtest::RoomsTest {
protected:
    // Every segment from the start through the waypoints is walkable.
    void ExpectWalkable(const MapPoint& start, const PathWaypoint* route, unsigned count) {
        const pathtest::Generated& g = Generate("rooms");
        float x = start.x, y = start.y;
        unsigned plane = start.plane;
        for (unsigned i = 0; i < count; ++i) {
            EXPECT_TRUE(pathtest::SegmentWalkable(g, plane, route[i].plane, x, y, route[i].x, route[i].y))
                << "segment " << i << " to " << route[i].x << "," << route[i].y;
            x = route[i].x;
            y = route[i].y;
            plane = route[i].plane;
        }
    }
};

TEST_F(PathRooms, LocatePoints) {
    const struct {
        MapPoint point;
        bool found;
        float x, y;
    } cases[] = {
        {{500, 500, 0}, true, 500, 500},
        {{500, 230, 0}, true, 500, 200},    // 30 units into the pillar: onto its lower face
        {{500, 250, 0}, false, 500, 250},   // 50 units from every face: not within the buffer
        {{100, -30, 0}, true, 100, 0},      // below the map's lower wall
        {{-30, 500, 0}, true, 0.01f, 500},  // a side's point is kept 0.01 inside the corners
        {{-60, 500, 0}, false, -60, 500},
        {{3500, 500, 1}, true, 3500, 500},
        {{500, 500, 1}, false, 500, 500},  // plane 1 lies elsewhere
        {{500, 500, 4}, false, 500, 500},  // no such plane
    };
    for (const auto& c : cases) {
        PathWaypoint located;
        EXPECT_EQ(PathLocatePoint(path, c.point, &located), c.found) << c.point.x << "," << c.point.y;
        EXPECT_FLOAT_EQ(located.x, c.x) << c.point.x << "," << c.point.y;
        EXPECT_FLOAT_EQ(located.y, c.y) << c.point.x << "," << c.point.y;
        EXPECT_EQ(PathIsPointOnMap(path, c.point), c.found);
    }
}

TEST_F(PathRooms, PointClear) {
    const struct {
        MapPoint point;
        bool clear;
    } cases[] = {
        {{500, 500, 0}, true},
        {{-10, 500, 0}, false},  // located only by projection
        {{800, 820, 0}, false},  // inside the obstacle at (800, 800), radius 50
        {{800, 851, 0}, true},
        {{500, 250, 0}, false},  // inside the pillar
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathIsPointClear(path, MAP_RECT, c.point), c.clear) << c.point.x << "," << c.point.y;
}

struct RouteCase {
    const char* name;
    MapPoint start, goal;
    unsigned count;  // waypoints expected; 0 where only the length is judged
};

// Routes on the ground: walkable, ending at the goal, near the shortest.
TEST_F(PathRooms, GroundRoutes) {
    const RouteCase cases[] = {
        {"same trapezoid", {100, 100, 0}, {900, 150, 0}, 1},
        {"around the pillar", {500, 100, 0}, {500, 400, 0}, 3},
        {"through the corridor", {100, 100, 0}, {2900, 100, 0}, 4},
        {"up the ramp", {100, 900, 0}, {2500, 1800, 0}, 0},
        {"corner to corner", {10, 10, 0}, {2990, 1990, 0}, 0},
    };
    const pathtest::Generated& g = Generate("rooms");
    for (const RouteCase& c : cases) {
        PathWaypoint route[16];
        unsigned count = 0;
        PathFind(path, c.start, c.goal, 100000, 16, &count, route);
        ASSERT_GE(count, 1u) << c.name;
        if (c.count) {
            EXPECT_EQ(count, c.count) << c.name;
        }
        EXPECT_FLOAT_EQ(route[count - 1].x, c.goal.x) << c.name;
        EXPECT_FLOAT_EQ(route[count - 1].y, c.goal.y) << c.name;
        ExpectWalkable(c.start, route, count);
        const double shortest = pathtest::ShortestRoute(g, 0, c.start.x, c.start.y, c.goal.x, c.goal.y);
        const double length = pathtest::RouteLength(c.start, route, count);
        EXPECT_LE(length, shortest * ROUTE_FACTOR) << c.name;
        EXPECT_GE(length, shortest - 0.1) << c.name;
    }
}

// The straight line to the corridor's mouth cuts the pillar: the route bends
// round the pillar's corner (600, 200), then at both ends of the corridor.
TEST_F(PathRooms, KnownCorridorRoute) {
    PathWaypoint route[16];
    unsigned count = 0;
    PathFind(path, {100, 100, 0}, {2900, 100, 0}, 100000, 16, &count, route);
    const float expected[][2] = {{600, 200}, {1000, 400}, {2000, 400}, {2900, 100}};
    ASSERT_EQ(count, 4u);
    for (unsigned i = 0; i < count; ++i) {
        EXPECT_FLOAT_EQ(route[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(route[i].y, expected[i][1]) << i;
    }
    // With room for one waypoint only the first is written.
    PathFind(path, {100, 100, 0}, {2900, 100, 0}, 100000, 1, &count, route);
    ASSERT_EQ(count, 1u);
    EXPECT_FLOAT_EQ(route[0].x, 600);
    EXPECT_FLOAT_EQ(route[0].y, 200);
}

// A goal just outside the room is pulled in; one in the same trapezoid is the only waypoint.
TEST_F(PathRooms, GoalPulledIntoStartTrapezoid) {
    PathWaypoint route[4];
    unsigned count = 0;
    PathFind(path, {100, 100, 0}, {100, -30, 0}, 100000, 4, &count, route);
    ASSERT_EQ(count, 1u);
    EXPECT_FLOAT_EQ(route[0].x, 100);
    EXPECT_FLOAT_EQ(route[0].y, 0);
    EXPECT_EQ(route[0].plane, 0u);
}

// Across a portal: a waypoint on it with the new plane, then the goal.
TEST_F(PathRooms, PortalRoutes) {
    PathWaypoint route[16];
    unsigned count = 0;
    PathFind(path, {100, 500, 0}, {3500, 500, 1}, 100000, 16, &count, route);
    ASSERT_EQ(count, 2u);
    EXPECT_FLOAT_EQ(route[0].x, 3000);
    EXPECT_FLOAT_EQ(route[0].y, 500);
    EXPECT_EQ(route[0].plane, 1u);
    EXPECT_FLOAT_EQ(route[1].x, 3500);
    EXPECT_EQ(route[1].plane, 1u);

    PathFind(path, {2100, 100, 0}, {3300, 1700, 3}, 100000, 16, &count, route);
    ASSERT_GE(count, 2u);
    EXPECT_EQ(route[count - 1].plane, 3u);
    EXPECT_FLOAT_EQ(route[count - 1].x, 3300);
    EXPECT_FLOAT_EQ(route[count - 1].y, 1700);
    ExpectWalkable({2100, 100, 0}, route, count);
}

// A goal given on the ground where only the balcony (plane 3) lies: the
// search ends in the balcony's trapezoid under the goal and the route goes there.
TEST_F(PathRooms, GoalOverAnotherPlane) {
    PathWaypoint route[16];
    unsigned count = 0;
    PathFind(path, {2100, 100, 0}, {3300, 1700, 0}, 100000, 16, &count, route);
    ASSERT_GE(count, 2u);
    EXPECT_FLOAT_EQ(route[count - 1].x, 3300);
    EXPECT_FLOAT_EQ(route[count - 1].y, 1700);
    EXPECT_EQ(route[count - 1].plane, 3u);
    ExpectWalkable({2100, 100, 0}, route, count);
}

// Blocking plane 1 makes its portal a wall for the search; the query falls
// back to a straight walk, which stops at the portal. Unblocking restores the route.
TEST_F(PathRooms, BlockedPlane) {
    PathWaypoint route[16];
    unsigned count = 0;
    PathSetPlaneBlocked(path, 1);
    PathFind(path, {100, 500, 0}, {3500, 500, 1}, 100000, 16, &count, route);
    ASSERT_EQ(count, 1u);
    EXPECT_NEAR(route[0].x, 3000, 0.01);
    EXPECT_EQ(route[0].plane, 0u);
    PathClearPlaneBlocked(path, 1);
    PathFind(path, {100, 500, 0}, {3500, 500, 1}, 100000, 16, &count, route);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(route[1].plane, 1u);
}

// The closed door between planes 1 and 2 stops the search; the fallback walk
// then crosses it, since the walk does not read the portal's flags.
TEST_F(PathRooms, ClosedDoor) {
    PathWaypoint route[16];
    unsigned count = 0;
    PathFind(path, {3500, 500, 1}, {4500, 500, 2}, 100000, 16, &count, route);
    ASSERT_EQ(count, 2u);
    EXPECT_NEAR(route[0].x, 4000, 0.01);
    EXPECT_EQ(route[0].plane, 2u);
    EXPECT_NEAR(route[1].x, 5000, 0.01);  // the far wall of plane 2
    EXPECT_EQ(route[1].plane, 2u);
}

// A search bounded below the route's length opens nothing beyond it and falls back.
TEST_F(PathRooms, MaxDistance) {
    PathWaypoint route[16];
    unsigned count = 0;
    PathFind(path, {100, 100, 0}, {2900, 100, 0}, 500, 16, &count, route);
    ASSERT_EQ(count, 1u);
    EXPECT_NEAR(route[0].x, 600, 0.01);
    EXPECT_NEAR(route[0].y, 100.5, 0.01);
}

}  // namespace
