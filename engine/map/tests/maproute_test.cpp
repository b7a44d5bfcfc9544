// The generated map's path as the map core builds it from the map's own
// parts: the bloat of the stored map writes a path chunk that the loaded map
// imports, the same bytes every time, with its checksum flag; routes go round
// the barriers and the deck, climb onto the deck through its portal and keep
// to the planes built; the stones of the ground cover are the obstacles.
// Routes are judged by the generator's walls (paths.txt) and the shortest
// way between them, found here by a graph of the walls' corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "base/rtl/endian.h"
#include "base/rtl/hash.h"
#include "base/rtl/tests/logcapture.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapint.h"
#include "engine/map/path/pathint.h"
#include "engine/map/path/tests/pathtest.h"
#include "engine/map/props/propsint.h"
#include "engine/map/tests/maptest.h"

namespace {

using maptest::Bytes;
using maptest::Deck;
using maptest::Door;
using maptest::Obstacle;
using maptest::Point;
using maptest::Portal;
using maptest::Segment;
using Expected = maptest::PathsExpected;

const uint32_t STRIPPED_PATH = MapChunkId(MAP_PART_PATH, MAP_STAGE_STRIP);
const uint32_t BLOATED_PATH = MapChunkId(MAP_PART_PATH, MAP_STAGE_BLOAT);

double Cross(Point o, Point a, Point b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double DistanceToSegment(Point p, const Segment& s) {
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double t = std::clamp(((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.x - s.a.x - t * dx, p.y - s.a.y - t * dy);
}

bool Crosses(Point a, Point b, const Segment& s) {
    return pathtest::Crosses(a.x, a.y, b.x, b.y, s.a.x, s.a.y, s.b.x, s.b.y);
}

// -1 strictly inside the convex outline, 1 strictly outside, 0 within the
// band of half a unit about its border.
int Side(const std::vector<Point>& outline, Point p) {
    double inside = INFINITY, outside = 0;
    const double turn = Cross(outline[0], outline[1], outline[2]) > 0 ? 1 : -1;
    for (size_t i = 0; i < outline.size(); ++i) {
        const Point a = outline[i], b = outline[(i + 1) % outline.size()];
        const double d = turn * Cross(a, b, p) / std::hypot(b.x - a.x, b.y - a.y);
        inside = std::min(inside, d);
        outside = std::max(outside, -d);
    }
    return inside > 0.5 ? -1 : outside > 0.5 ? 1 : 0;
}

// Whether a leg from a to b keeps off the walls, crosses no door from its
// closed side and, on the ground, stays off the decks; with onDecks it may
// pass between the ground and a deck, but only through the deck's portal.
bool LegAllowed(const Expected& e, Point a, Point b, bool onDecks) {
    for (const Segment& w : e.walls) {
        if (Crosses(a, b, w))
            return false;
    }
    for (const Door& d : e.doors) {
        if (Crosses(a, b, d.s) && (Cross(d.s.a, d.s.b, a) > 0) == d.closedLeft)
            return false;
    }
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const unsigned steps = (unsigned)std::ceil(2 * length) + 1;
    for (const Deck& deck : e.decks) {
        const auto onPortal = [&](Point p) {
            for (const Portal& portal : e.portals) {
                if (portal.plane == deck.plane && DistanceToSegment(p, portal.s) < 1.5)
                    return true;
            }
            return false;
        };
        // A leg starting on the border comes from the ground; one ending there
        // from the deck leaves it there.
        int state = Side(deck.outline, a) < 0 ? -1 : 1;
        Point last = a;
        for (unsigned i = 1; i <= steps; ++i) {
            const double f = (double)i / steps;
            const Point p = {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
            const int side = Side(deck.outline, p);
            if (side < 0 && !onDecks)
                return false;
            if (side && side != state && !onPortal({(last.x + p.x) / 2, (last.y + p.y) / 2}))
                return false;
            if (side) {
                state = side;
                last = p;
            }
        }
        if (state < 0 && !Side(deck.outline, b) && !onPortal(b))
            return false;
    }
    return true;
}

// The shortest way from a to b by the corners of the walls, doors and decks.
double ShortestWay(const Expected& e, Point a, Point b, bool onDecks) {
    std::vector<Point> nodes = {a, b};
    for (const Segment& w : e.walls)
        nodes.insert(nodes.end(), {w.a, w.b});
    for (const Door& d : e.doors)
        nodes.insert(nodes.end(), {d.s.a, d.s.b});
    for (const Deck& d : e.decks)
        nodes.insert(nodes.end(), d.outline.begin(), d.outline.end());
    std::vector<double> best(nodes.size(), INFINITY);
    std::vector<bool> done(nodes.size(), false);
    best[0] = 0;
    for (;;) {
        size_t u = nodes.size();
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (!done[i] && best[i] < INFINITY && (u == nodes.size() || best[i] < best[u]))
                u = i;
        }
        if (u == nodes.size() || u == 1)
            return best[1];
        done[u] = true;
        for (size_t v = 0; v < nodes.size(); ++v) {
            const double d = best[u] + std::hypot(nodes[v].x - nodes[u].x, nodes[v].y - nodes[u].y);
            if (!done[v] && d < best[v] && LegAllowed(e, nodes[u], nodes[v], onDecks))
                best[v] = d;
        }
    }
}

// The planes the map imported, as the path tests' judges read them.
pathtest::Generated BuiltPlanes(const Path* path) {
    pathtest::Generated g;
    const TArray<PathMap>& planes = path->staticData->map;
    for (unsigned plane = 0; plane < planes.Count(); ++plane) {
        for (unsigned i = 0; i < planes[plane].trapezoidCount; ++i) {
            const PathTrapezoid& t = planes[plane].trapezoids[i];
            g.traps.push_back({plane, t.upperLeftX, t.upperRightX, t.lowerLeftX, t.lowerRightX, t.upperY, t.lowerY});
        }
    }
    return g;
}

class MapRoutes : public testing::Test {
protected:
    static void SetUpTestSuite() { maptest::LoadGeneratedIntoSlot(); }
    static void TearDownTestSuite() { MapDestroy(); }
    void SetUp() override {
        ASSERT_TRUE(MapIsCreated());
        m_expected = maptest::ReadPaths(maptest::Generate().paths);
        ASSERT_EQ(m_expected.decks.size(), 1u);
        ASSERT_EQ(m_expected.doors.size(), 1u);
        ASSERT_FALSE(m_expected.obstacles.empty());
    }
    Path* MapPath() const { return MapGet()->path; }
    Expected m_expected;
};

// The deck is the prop's plane, reached from the ground only by its portal.
TEST_F(MapRoutes, TheDeckIsThePropsPlane) {
    const Deck& deck = m_expected.decks[0];
    ASSERT_EQ(PathGetPlaneCount(MapPath()), deck.plane + 1);
    int prop = -1, layer = -1;
    PathGetProp(MapPath(), deck.plane, &prop, &layer);
    EXPECT_EQ(prop, deck.prop);
    EXPECT_EQ(layer, 0);
    EXPECT_EQ(PathFindPlaneOfProp(MapPath(), deck.prop, 0), deck.plane);
    // Its middle lies on the deck, not on the ground under it.
    double x = 0, y = 0;
    for (const Point& p : deck.outline) {
        x += p.x / (double)deck.outline.size();
        y += p.y / (double)deck.outline.size();
    }
    EXPECT_TRUE(MapPathIsOnMap({(float)x, (float)y, deck.plane}));
    EXPECT_FALSE(MapPathIsOnMap({(float)x, (float)y, 0}));
    // Both sides of the portal are portals of their planes, paired.
    const PathMap& ground = MapPath()->staticData->map[0];
    const PathMap& top = MapPath()->staticData->map[deck.plane];
    ASSERT_EQ(top.portalCount, 1u);
    ASSERT_TRUE(top.portals[0].pair);
    EXPECT_EQ(top.portals[0].pair->plane, 0u);
    EXPECT_GE(ground.portalCount, 1u);
}

struct RouteCase {
    const char* what;
    MapPoint from, to;
    bool search;    // the search alone, which never crosses a closed door
    double byHand;  // the shortest way, worked out by hand; 0 when the corners' graph alone judges
    double factor;  // the route's length at most this times the shortest way
};

// Round a wall's end, round the level wall, round the deck, onto it straight
// through its portal or round its corners first, off it again, and across the
// door: from its open side straight, from its closed side round its end.
TEST_F(MapRoutes, RoutesKeepToTheBuiltPlanesAndGoRoundTheWalls) {
    const unsigned deck = m_expected.decks[0].plane;
    const RouteCase cases[] = {
        {"round the wall's north end", {600, -1800, 0}, {1300, -1800, 0}, false, std::hypot(400.0, 400.0) + 500, 1.05},
        {"round the level wall's west end", {2200, -2000, 0}, {2200, -2600, 0}, false, 2 * std::hypot(200.0, 300.0),
         1.05},
        {"round the deck", {1900, -1000, 0}, {2900, -1050, 0}, false, 0, 1.05},
        {"onto the deck through its portal", {2900, -1100, 0}, {2400, -1100, deck}, false, 500, 1.05},
        {"onto the deck round its corners", {1900, -1000, 0}, {2400, -1100, deck}, false,
         std::hypot(299.0, 101.0) + 402 + std::hypot(201.0, 201.0), 1.05},
        // The search enters the ground where the line to the goal, drawn back
        // behind the start, meets the portal: low, so the corners to the south
        // look the nearer, 1110.6 against 1001.9 by the north.
        {"off the deck", {2400, -1100, deck}, {1900, -1000, 0}, false, 0, 1.11},
        {"through the door from its open side", {1700, -2100, 0}, {1300, -2100, 0}, true, 400, 1.05},
        {"round the door from its closed side", {1300, -2100, 0}, {1700, -2100, 0}, true,
         2 * std::hypot(200.0, 300.0), 1.05},
    };
    const pathtest::Generated built = BuiltPlanes(MapPath());
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.what);
        PathWaypoint route[64];
        unsigned count = 0;
        if (c.search)
            PathFind(MapPath(), c.from, c.to, 100000, 64, &count, route);
        else
            MapPathFind(c.from, c.to, 100000, 64, &count, route);
        ASSERT_GE(count, 1u);
        EXPECT_EQ(route[count - 1].x, c.to.x);
        EXPECT_EQ(route[count - 1].y, c.to.y);
        EXPECT_EQ(route[count - 1].plane, c.to.plane);
        const bool onDecks = c.from.plane || c.to.plane;
        Point at = {c.from.x, c.from.y};
        unsigned plane = c.from.plane;
        for (unsigned i = 0; i < count; ++i) {
            const Point next = {route[i].x, route[i].y};
            EXPECT_TRUE(LegAllowed(m_expected, at, next, onDecks)) << "leg " << i;
            EXPECT_TRUE(pathtest::SegmentWalkable(built, plane, route[i].plane, at.x, at.y, next.x, next.y))
                << "leg " << i;
            at = next;
            plane = route[i].plane;
        }
        const double shortest = ShortestWay(m_expected, {c.from.x, c.from.y}, {c.to.x, c.to.y}, onDecks);
        if (c.byHand) {
            EXPECT_NEAR(shortest, c.byHand, 0.01);
        }
        const double length = pathtest::RouteLength(c.from, route, count);
        EXPECT_GE(length, shortest - 0.5);
        EXPECT_LE(length, c.factor * shortest);
    }
}

// The gadget client names the deck by the generator's id: its door closes and
// opens the deck's plane, its state holds or runs its model, its sequence is
// kept; an id or a layer that names nothing changes nothing.
TEST_F(MapRoutes, GadgetCallsReachTheDeckByItsId) {
    const unsigned DECK_ID = 1234;
    const unsigned plane = m_expected.decks[0].plane;
    const PropsProp* deck = MapGet()->props->propArray[(size_t)m_expected.decks[0].prop];
    MapPropSetPathBlocking(DECK_ID, 0, false);
    EXPECT_TRUE(PathPlaneIsBlocked(MapPath(), plane));
    MapPropSetPathBlocking(DECK_ID + 1, 0, true);
    MapPropSetPathBlocking(DECK_ID, 1, true);
    EXPECT_TRUE(PathPlaneIsBlocked(MapPath(), plane));
    MapPropSetPathBlocking(DECK_ID, 0, true);
    EXPECT_FALSE(PathPlaneIsBlocked(MapPath(), plane));
    MapPropSetAnimation(DECK_ID, 0);
    EXPECT_TRUE(deck->held);
    MapPropSetAnimation(DECK_ID + 1, 1);
    EXPECT_TRUE(deck->held);
    MapPropSetAnimation(DECK_ID, 1);
    EXPECT_FALSE(deck->held);
    MapPropPlaySequence(DECK_ID, 1, 0);
    EXPECT_EQ(deck->sequence[0], 1);
}

// The stones of levels 2 to 4 are the obstacle grid's, each where the
// generator's own population put it; a mover meets the first on its way.
TEST_F(MapRoutes, TheStonesAreTheObstacles) {
    const PathObstacleGrid& grid = MapPath()->staticData->obstacles;
    const std::set<Obstacle> built = [&] {
        std::set<Obstacle> s;
        for (const PathObstacle& o : grid.entries)
            s.insert({o.x, o.y, o.radius});
        return s;
    }();
    const std::set<Obstacle> expected(m_expected.obstacles.begin(), m_expected.obstacles.end());
    EXPECT_EQ(built, expected);

    float rect[4];
    MapGetRect(rect);
    const PathRect bounds = {rect[0], rect[1], rect[2], rect[3]};
    const float mover = 5;
    for (const Obstacle& target : m_expected.obstacles) {
        const float start[2] = {target.x - 300, target.y}, movement[2] = {600, 0};
        // The first circle, widened by the mover, that the line from start meets.
        double first = INFINITY;
        const Obstacle* hit = nullptr;
        for (const Obstacle& o : m_expected.obstacles) {
            const double dy = o.y - start[1], reach = o.radius + mover;
            if (std::fabs(dy) >= reach)
                continue;
            const double t = (o.x - start[0] - std::sqrt(reach * reach - dy * dy)) / movement[0];
            if (t >= 0 && t < first) {
                first = t;
                hit = &o;
            }
        }
        ASSERT_TRUE(hit);
        float centre[2] = {}, radius = 0;
        const float t = MapPathFindObstacle(start, movement, mover, bounds, centre, &radius);
        EXPECT_NEAR(t, first, 1e-4) << target.x << " " << target.y;
        EXPECT_EQ(centre[0], hit->x);
        EXPECT_EQ(centre[1], hit->y);
        EXPECT_EQ(radius, hit->radius);
    }
}

Bytes Bloat(const Bytes& strip, const wchar_t name[] = maptest::GENERATED_NAME) {
    TArray<uint8_t> out;
    maptest::Progress progress;
    if (!MapDataBloat(name, (unsigned)strip.size(), strip.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT,
                      &progress.progress, &out, nullptr, nullptr))
        return {};
    return Bytes(out.Ptr(), out.Term());
}

TEST(MapRouteBloat, SameBytesEveryTime) {
    const maptest::Generated& g = maptest::Generate();
    const Bytes first = Bloat(g.strip);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(Bloat(g.strip) == first);
}

// The recorded checksum against the one the client's build works out: the
// XOR of the CRC-32s of the planes' and the obstacles' sections.
struct PathSections {
    uint32_t checksum = 0;
    size_t flagAt = 0;  // in the path chunk
};

PathSections ReadSections(const Bytes& path) {
    PathSections s;
    for (size_t at = 12; at + 5 <= path.size(); at += 5 + LeGet32(&path[at + 1])) {
        const unsigned tag = path[at];
        if (tag == PATH_SECTION_PLANES || tag == PATH_SECTION_OBSTACLES)
            s.checksum ^= Crc32(0, &path[at + 5], LeGet32(&path[at + 1]));
        if (tag == PATH_SECTION_CHECKSUM)
            s.flagAt = at + 9;
    }
    return s;
}

bool LoadedInSync(const Bytes& bloated) {
    maptest::Progress progress;
    Map* map = MapDataLoad(MAP_TYPE_CLIENT, maptest::GENERATED_NAME, (unsigned)bloated.size(), bloated.data(),
                           &progress.progress);
    EXPECT_TRUE(map);
    if (!map)
        return false;
    const bool inSync = PathIsInSync(map->path);
    MapDataDestroy(map);
    return inSync;
}

TEST(MapRouteBloat, ChecksumFlag) {
    const maptest::Generated& g = maptest::Generate();
    const Bytes bloated = Bloat(g.strip);
    const maptest::Container ours = maptest::Container::Parse(bloated);
    ASSERT_TRUE(ours.Find(BLOATED_PATH));
    const PathSections sections = ReadSections(*ours.Find(BLOATED_PATH));
    ASSERT_TRUE(sections.flagAt);
    // The generator recorded 0: not what this build gives.
    EXPECT_EQ((*ours.Find(BLOATED_PATH))[sections.flagAt], 1);
    EXPECT_FALSE(LoadedInSync(bloated));

    // Recorded as this build gives it, it matches.
    maptest::Container strip = maptest::Container::Parse(g.strip);
    Bytes* path = strip.Find(STRIPPED_PATH);
    ASSERT_TRUE(path);
    const size_t checksumAt = 9 + 3 + 8 * LeGet16(&(*path)[10]);
    ASSERT_EQ((*path)[checksumAt], PATH_SECTION_CHECKSUM);
    LePut32(&(*path)[checksumAt + 1], sections.checksum);
    const Bytes again = Bloat(strip.Write());
    const maptest::Container rebloated = maptest::Container::Parse(again);
    ASSERT_TRUE(rebloated.Find(BLOATED_PATH));
    EXPECT_EQ((*rebloated.Find(BLOATED_PATH))[sections.flagAt], 0);
    EXPECT_TRUE(LoadedInSync(again));
}

// A start point outside every wall leaves the ground's plane unbounded: the
// plane fails with its line, and the map's bloat with the part's.
TEST(MapRouteBloat, AFailingPlaneFailsTheMapsBloat) {
    const maptest::Generated& g = maptest::Generate();
    maptest::Container strip = maptest::Container::Parse(g.strip);
    Bytes* path = strip.Find(STRIPPED_PATH);
    ASSERT_TRUE(path);
    ASSERT_EQ(LeGet16(&(*path)[10]), 1u);
    const float outside[2] = {5000, 5000};
    memcpy(&(*path)[12], outside, 8);
    CLogCapture log;
    EXPECT_TRUE(Bloat(strip.Write()).empty());
    EXPECT_TRUE(log.Saw(L"Failure: Infinite trapezoid bounds"));
    EXPECT_TRUE(log.Saw(L"Failed to build path map for map index 0"));
    EXPECT_TRUE(log.Saw(L"Map 'ab' corrupt chunk 'Path Stripped Data'"));
}

}  // namespace
