// The game's questions to the map: heights, surfaces, rays, lines of sight,
// paths, and the map's own accessors.
#include <algorithm>
#include <cmath>

#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "engine/map/mapint.h"
#include "engine/map/pathengine/pe.h"
#include "engine/map/props/props.h"
#include "engine/map/sight/sight.h"
#include "engine/map/terrain/terrain.h"
#include "engine/map/terrain/trnquery.h"

namespace {

// The distance MapQueryRay starts from; a ray that meets nothing within it is a miss.
const float RAY_REACH = 25000.0f;
const float SAME_POINT_SQ = 1.1920929e-7f;  // 2^-23
// Added to the length of a straight walk, so that rounding does not end it just short of the goal.
const float WALK_REACH_EXTRA = 0.5f;
const float SEARCH_LIMIT_EXTRA = 500.0f;
const unsigned LENGTH_WAYPOINTS = 20;
const unsigned SURFACE_DEFAULT = 4;
// Keeps bits 2 to 5 of a tile type, which gives multiples of 4 from 0 to 60. A type of 0x47
// becomes 4.
const unsigned SURFACE_TYPE_BITS = 0x3C;

// A prop model's class flags and the surface code each gives, tested in this order.
const struct {
    // The first match wins, so a model with both 0x100 and 0x10 set gives 28 and not 40.
    uint32_t flag;
    unsigned surface;
} PROP_SURFACES[] = {{0x100, 28}, {0x10, 40}, {0x80, 12}};

// For queries that make no sense without a map; the assert stops them before they use a null
// pointer.
Map* Need() {
    Map* map = MapGet();
    ASSERT_TEXT(map, "map");
    return map;
}

PathRect Rect(const Map* map) {
    return {map->params.x0, map->params.y0, map->params.x1, map->params.y1};
}

float Distance2d(float ax, float ay, float bx, float by) {
    return std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
}

// All four edges belong to the rectangle, and a NaN coordinate is outside because each comparison
// with it fails.
bool InRect(const Map* map, float x, float y) {
    return x >= map->params.x0 && y >= map->params.y0 && x <= map->params.x1 && y <= map->params.y1;
}

// A point on the path map inside the map rectangle.
bool OnMapInRect(Map* map, const MapPoint& point) {
    return InRect(map, point.x, point.y) && PathIsPointOnMap(map->path, point);
}

}  // namespace

// A loaded path engine answers alone. Without one the terrain is asked first, and for a plane
// other than 0 the prop behind that plane is asked as well. Heights are z values where smaller is
// higher, so straight up is (0, 0, -1). Both outputs may be null.
bool MapQueryAltitude(const MapPoint& point, float radius, float* altitudeOut, float normalOut[3]) {
    Map* map = Need();
    if (map->pathEngine && PeIsLoaded(map->pathEngine)) {
        if (normalOut) {
            normalOut[0] = normalOut[1] = 0;
            normalOut[2] = -1;
        }
        float altitude = 0;
        const bool found = PeQueryAltitude(map->pathEngine, point, &altitude);
        if (altitudeOut)
            *altitudeOut = found ? altitude : 0;
        return found;
    }
    MapPoint p = point;
    const MapParams& r = map->params;
    // A point outside is logged and then still answered, from a place up to one unit inside the
    // edge. With x0 = 0 and x1 = 3072, x = -5 is moved to 1.
    if (!InRect(map, p.x, p.y)) {
        LogPrintf(LOG_ERROR, "MapQueryAltitude() invalid params point=(%f,%f,%u) mapRect=(%f,%f,%f,%f)", p.x, p.y,
                  p.plane, r.x0, r.y0, r.x1, r.y1);
        const float mx = std::min(1.0f, r.x1 - r.x0), my = std::min(1.0f, r.y1 - r.y0);
        p.x = std::clamp(p.x, r.x0 + mx, r.x1 - mx);
        p.y = std::clamp(p.y, r.y0 + my, r.y1 - my);
    }
    float terrainAltitude = 0;
    const bool found = TrnQueryAltitude(map->terrain, {p.x, p.y, radius}, &terrainAltitude, normalOut) != 0;
    // Keeps a height of 0 for a miss, whatever the query left in the variable.
    if (!found)
        terrainAltitude = 0;
    if (altitudeOut)
        *altitudeOut = terrainAltitude;
    // Plane 0 is the ground itself, so the terrain's height and normal are final.
    if (p.plane == 0)
        return found;
    // On a prop the terrain's normal does not apply, so it is replaced by straight up.
    if (normalOut) {
        normalOut[0] = normalOut[1] = 0;
        normalOut[2] = -1;
    }
    // Without altitudeOut the prop is not looked up, and the result tells only whether the terrain
    // had a height.
    if (!altitudeOut)
        return found;
    int prop, layer;
    PathGetProp(map->path, p.plane, &prop, &layer);
    const float at[3] = {p.x, p.y, terrainAltitude};
    float propAltitude;
    // On this failure altitudeOut keeps the terrain height stored above. When the prop does
    // answer, the smaller z wins: terrain at -100 and prop at -150 give -150, the upper of the
    // two.
    if (prop < 0 || layer < 0 ||
        !PropsQueryAltitude(map->props, (unsigned)prop, (unsigned)layer, at, radius, &propAltitude))
        return false;
    *altitudeOut = std::min(terrainAltitude, propAltitude);
    return true;
}

// Drops the success flag. A miss on the ground gives 0, while a failed prop lookup gives the
// terrain height that MapQueryAltitude had already stored.
float MapQueryAltitudeSimple(const MapPoint& point, float radius) {
    float altitude = 0;
    MapQueryAltitude(point, radius, &altitude, nullptr);
    return altitude;
}

// Ignores the point's plane and the path engine. The point must lie on the terrain, as a miss
// asserts.
float MapQueryTerrainAltitude(const MapPoint& point, float radius) {
    float altitude = 0;
    const bool found = TrnQueryAltitude(Need()->terrain, {point.x, point.y, radius}, &altitude, nullptr) != 0;
    ASSERT_TEXT(found, "found");
    return altitude;
}

// Only a point on plane 0 gets the real slope. For any other plane the test stops at its first
// half and the terrain is not asked.
void MapQueryGroundNormal(const MapPoint& point, float radius, float normalOut[3]) {
    float altitude;
    if (point.plane || !TrnQueryAltitude(Need()->terrain, {point.x, point.y, radius}, &altitude, normalOut)) {
        normalOut[0] = normalOut[1] = 0;
        normalOut[2] = -1;
    }
}

// On a plane other than 0 the code comes from the flags of the prop's model, and on the ground
// from the tile. A result of 0 means that no surface was found.
unsigned MapQuerySurfaceType(const MapPoint& point) {
    Map* map = Need();
    if (point.plane) {
        int prop, layer;
        PathGetProp(map->path, point.plane, &prop, &layer);
        const HModel model = prop < 0 ? nullptr : PropsGetModel(map->props, (unsigned)prop);
        if (!model)
            return 0;
        const uint32_t flags = ModelGetFlags(model);
        // The model handle is released as soon as its flags are read, ahead of the returns below,
        // so that none of them leaks it.
        HandleClose(HandleToRec(model));
        for (const auto& s : PROP_SURFACES)
            if (flags & s.flag)
                return s.surface;
        return 0;
    }
    const float xy[2] = {point.x, point.y};
    TrnCoord tile;
    if (!TrnQueryTileCoord(map->terrain, xy, &tile))
        return 0;
    const unsigned type = TrnGetTileType(map->terrain, tile) & SURFACE_TYPE_BITS;
    // A tile whose masked bits are all 0 still is ground, so it gets the default rather than the 0
    // that stands for no surface.
    return type ? type : SURFACE_DEFAULT;
}

bool MapQueryTerrainRay(const float origin[3], const float direction[3], float* distanceInOut) {
    return TrnQueryIntersect(Need()->terrain, origin, direction, distanceInOut);
}

int MapQueryTerrainLine(const float from[2], const float to[2], TArray<TrnLinePoint>* verticesOut) {
    return TrnQueryLine(Need()->terrain, from, to, verticesOut);
}

// Tests the props one after another and lets later ones compete against the distance left by
// earlier hits. The index is 0 both for a miss and for a hit on the first prop, so a caller has to
// look at the return value.
bool MapQueryPropRay(const float origin[3], const float direction[3], float* distanceInOut, unsigned* indexOut) {
    const Props* props = Need()->props;
    *indexOut = 0;
    bool hit = false;
    for (unsigned i = 0, count = PropsGetCount(props); i < count; ++i) {
        // A fresh copy for each prop, so that the distance to a bounding box does not replace the
        // best distance to a model.
        float bounds = *distanceInOut;
        if (PropsIntersectBounds(props, i, origin, direction, &bounds) &&
            PropsIntersectModel(props, i, origin, direction, distanceInOut)) {
            *indexOut = i;
            hit = true;
        }
    }
    return hit;
}

// Props are tested first and the terrain second, both against the same d. A miss gives the point
// (0, 0, 0) and plane 0.
bool MapQueryRay(const float origin[3], const float direction[3], float pointOut[3], unsigned* planeOut) {
    Map* map = Need();
    float d = RAY_REACH;
    int prop;
    unsigned layer;
    bool hit = PropsIntersectRay(map->props, origin, direction, &d, &prop, &layer);
    // The cast comes before the subtraction so that layer 0 gives -1 instead of wrapping round to
    // a huge unsigned number.
    if (hit)
        *planeOut = PathFindPlaneOfProp(map->path, prop, (int)layer - 1);
    // d goes in as the props left it, so the ground competes with the prop that was hit. When the
    // ground answers, plane 0 replaces the prop's plane.
    if (TrnQueryIntersect(map->terrain, origin, direction, &d)) {
        hit = true;
        *planeOut = 0;
    }
    for (unsigned i = 0; i < 3; ++i)
        pointOut[i] = hit ? origin[i] + direction[i] * d : 0;
    if (!hit)
        *planeOut = 0;
    return hit;
}

bool MapQueryLineOfSight(const float from[3], const float to[3], unsigned flags, float* fractionInOut,
                         float radius) {
    Map* map = Need();
    // Identical ends have no line between them, so nothing blocks and fractionInOut stays
    // untouched.
    if (from[0] == to[0] && from[1] == to[1] && from[2] == to[2])
        return false;
    bool blocked = SightQueryLine(map->sight, from, to, flags, fractionInOut, radius) != 0;
    float t;
    // The ground counts only when asked for, and the nearer obstacle wins: with sight blocked at
    // 0.6 and the ground at 0.4 the result is 0.4. An unblocked line takes t without comparing, as
    // the fraction then holds no hit.
    if ((flags & MAP_SIGHT_TERRAIN) && TrnQuerySegment(map->terrain, from, to, &t) && (!blocked || t < *fractionInOut)) {
        *fractionInOut = t;
        blocked = true;
    }
    return blocked;
}

// Tries the cheap answers first: the same point, then the path engine if one is loaded, then a
// straight walk. The full search runs only when the walk does not arrive. waypointsOut needs room
// for maxCount entries and at least one.
void MapPathFind(const MapPoint& from, const MapPoint& to, float limit, unsigned maxCount, unsigned* countOut,
                 PathWaypoint* waypointsOut) {
    Map* map = Need();
    const float dx = to.x - from.x, dy = to.y - from.y;
    // Has to come before the division by d below, which would be by 0 for equal points.
    if (dx * dx + dy * dy <= SAME_POINT_SQ) {
        *countOut = 1;
        waypointsOut[0] = {to.x, to.y, to.plane, nullptr};
        return;
    }
    if (map->pathEngine && PeIsLoaded(map->pathEngine)) {
        PeFindPath(map->pathEngine, from, to, false, limit, maxCount, countOut, waypointsOut);
        return;
    }
    const float d = std::sqrt(dx * dx + dy * dy);
    const float direction[2] = {dx / d, dy / d};
    PathWalkDirection(map->path, from, direction, d + WALK_REACH_EXTRA, PATH_WALK_SINGLE, maxCount, countOut,
                      waypointsOut);
    if (*countOut) {
        PathWaypoint& last = waypointsOut[*countOut - 1];
        // The walk counts as arrived when it got at least as far as the goal, ended on the goal's
        // plane, and the goal itself can be stood on. Its end may lie up to half a unit beyond, so
        // it is then moved exactly onto the goal.
        if (Distance2d(from.x, from.y, last.x, last.y) >= d && last.plane == to.plane && OnMapInRect(map, to)) {
            last.x = to.x;
            last.y = to.y;
            last.plane = to.plane;
            // Moving the end can make it coincide with waypoints before it. These are folded into
            // one that carries the goal's plane, so three waypoints whose second already lies at
            // the goal become two.
            while (*countOut > 1 && waypointsOut[*countOut - 2].x == last.x &&
                   waypointsOut[*countOut - 2].y == last.y) {
                waypointsOut[*countOut - 2] = last;
                --*countOut;
            }
            return;
        }
    }
    // Starts afresh and replaces the count and waypoints left by the failed walk.
    PathFind(map->path, from, to, limit, maxCount, countOut, waypointsOut);
}

// The path engine gets the move as it is and the flags only as a yes or no. The path map gets a
// unit direction, a length and the full flags.
void MapPathWalkDirection(const MapPoint& from, const float move[2], unsigned flags, unsigned maxCount,
                          unsigned* countOut, PathWaypoint* waypointsOut) {
    ASSERT_TEXT(maxCount, "maxCount");
    ASSERT_TEXT(countOut, "pathCount");
    ASSERT_TEXT(waypointsOut, "pathArray");
    Map* map = Need();
    if (map->pathEngine && PeIsLoaded(map->pathEngine)) {
        PeWalkDirection(map->pathEngine, from, move, flags != 0, maxCount, countOut, waypointsOut);
    } else {
        // A move of (3, 4) has d = 5, so the direction is (0.6, 0.8) and the reach 5.5.
        const float d = std::sqrt(move[0] * move[0] + move[1] * move[1]);
        // A zero move has no direction to divide out, so the path is just the starting point.
        if (d == 0) {
            *countOut = 1;
            waypointsOut[0] = {from.x, from.y, from.plane, nullptr};
        } else {
            const float direction[2] = {move[0] / d, move[1] / d};
            PathWalkDirection(map->path, from, direction, d + WALK_REACH_EXTRA, flags, maxCount, countOut,
                              waypointsOut);
        }
    }
    ASSERT_TEXT(*countOut <= maxCount, "*pathCount <= maxCount");
}

// Returns limit + 1 for anything longer than that and for no path at all, so a caller tests for a
// result above limit. The path map is used here even when a path engine is loaded.
float MapPathLength(const MapPoint& a, const MapPoint& b, float limit, bool direct) {
    Map* map = Need();
    // Orders the ends by plane and then by y, so that asking from a to b or from b to a runs the
    // same search. With planes 0 and 2 the search starts on plane 2. Equal plane and y keep the
    // caller's order.
    const bool swap = b.plane > a.plane || (b.plane == a.plane && b.y > a.y);
    const MapPoint& start = swap ? b : a;
    const MapPoint& end = swap ? a : b;
    const float dx = end.x - start.x, dy = end.y - start.y;
    const float s = dx * dx + dy * dy;
    // Ends on one plane within one unit of each other, or a caller who wants the direct distance,
    // need no search.
    if ((start.plane == end.plane && s <= 1) || direct)
        return std::min(std::sqrt(s), limit + 1);
    PathWaypoint waypoints[LENGTH_WAYPOINTS];
    unsigned count = 0;
    PathFind(map->path, start, end, limit + SEARCH_LIMIT_EXTRA, LENGTH_WAYPOINTS, &count, waypoints);
    if (!count)
        return limit + 1;
    // Adds the leg from the start to the first waypoint, and further down the one from the last
    // waypoint to the end. A leg adds 0 where the path already includes that end.
    float length = Distance2d(start.x, start.y, waypoints[0].x, waypoints[0].y);
    for (unsigned i = 1; i < count; ++i)
        length += Distance2d(waypoints[i - 1].x, waypoints[i - 1].y, waypoints[i].x, waypoints[i].y);
    length += Distance2d(waypoints[count - 1].x, waypoints[count - 1].y, end.x, end.y);
    return std::min(length, limit + 1);
}

// Supplies the map's own rectangle next to the caller's bounds.
float MapPathFindObstacle(const float start[2], const float movement[2], float moverRadius, const PathRect& bounds,
                          float obstacleCenter[2], float* obstacleRadius) {
    Map* map = Need();
    return PathFindObstacle(map->path, Rect(map), start, movement, moverRadius, bounds, obstacleCenter,
                            obstacleRadius);
}

// Stricter than MapPathIsOnMap, which does not check the map rectangle.
bool MapPathIsReachable(const MapPoint& point) {
    return OnMapInRect(Need(), point);
}

bool MapPathIsOnMap(const MapPoint& point) {
    return PathIsPointOnMap(Need()->path, point);
}

bool MapPathIsEmpty() {
    return PathIsEmpty(Need()->path);
}

void MapGetRect(float rectOut[4]) {
    const MapParams& p = Need()->params;
    rectOut[0] = p.x0;
    rectOut[1] = p.y0;
    rectOut[2] = p.x1;
    rectOut[3] = p.y1;
}

void MapGetElementSize(float sizeOut[2], unsigned element) {
    ASSERT_TEXT(element < MAP_ELEMENTS, "element < MAP_ELEMENTS");
    // Element 0 is a chunk and the others are a terrain tile; both are square.
    sizeOut[0] = sizeOut[1] = element == 0 ? MAP_CHUNK_UNITS : TRN_XY_DIST;
}

unsigned MapGetMissionStartCount(unsigned type) {
    ASSERT_TEXT(type < MAP_MISSION_START_TYPES, "type < MAP_MISSION_START_TYPES");
    return Need()->mission.starts[type].Count();
}

// An index past the end gives null, so a caller can count upwards until then. The pointer leads
// into the map's own array and must not outlive it.
const MapMissionStart* MapGetMissionStart(unsigned type, unsigned index) {
    ASSERT_TEXT(type < MAP_MISSION_START_TYPES, "type < MAP_MISSION_START_TYPES");
    const TArray<MapMissionStart>& starts = Need()->mission.starts[type];
    return index < starts.Count() ? &starts[index] : nullptr;
}

void MapGetMissionCamera(float eyeOut[3], float targetOut[3]) {
    const MapMission& mission = Need()->mission;
    for (unsigned i = 0; i < 3; ++i) {
        eyeOut[i] = mission.eye[i];
        targetOut[i] = mission.target[i];
    }
}
