// The path system of a map: its walkable planes as trapezoid maps (plane 0 the
// ground, plane n > 0 a walkable surface of a prop), joined by portals, with
// circular ground-cover obstacles. The map core makes one per loaded map
// (PathImport, or PathCreateDefault for a map without path data), asks its
// navigation questions and frees it with PathDestroy. Game thread only: the
// queries share one search state and run one at a time.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/map/services/mspos.h"

HANDLE_DECLARE(HGrModel);

struct MsProgress;
struct Path;

// One point of a route or walk; trapezoid is opaque to callers.
struct PathWaypoint {
    float x;
    float y;
    unsigned plane;
    const void* trapezoid;
};

// Map rectangle: x0, y0, x1, y1 (left, top, right, bottom in map units; y1 is
// the larger y).
struct PathRect {
    float x0, y0, x1, y1;
};

const unsigned PATH_WALK_SLIDE = 0;
const unsigned PATH_WALK_SINGLE = 1;

// ---------------------------------------------------------------------------
// Creation and destruction.

// A path with no planes; the start points ({x, y} pairs) are copied.
Path* PathCreateDefault(const uint8_t mapGuid[16], unsigned startCount, const float* startPoints);
// A path from its bloated chunk; null, with a log line, when the chunk is damaged.
Path* PathImport(const uint8_t mapGuid[16], unsigned bloatDataLength, const void* bloatData, MsProgress* progress);
void PathDestroy(Path* path);

// The map's rectangle (obstacle grid, walk end test) and its id in log lines;
// both given by the map core after creation.
void PathSetMapRect(Path* path, const PathRect& rect);
void PathSetMapId(Path* path, unsigned mapId);

// ---------------------------------------------------------------------------
// Queries.

bool PathIsInSync(const Path* path);
unsigned PathGetPlaneCount(const Path* path);
// A map without path data (a default path has no planes).
bool PathIsEmpty(const Path* path);

// A route from start to goal of at most maxCount (> 0) waypoints, the start not
// included. No node is opened at a cost of maxDistance or more; without a route
// the result is a straight walk toward the goal.
void PathFind(Path* path, const MapPoint& start, const MapPoint& goal, float maxDistance, unsigned maxCount,
              unsigned* pathCount, PathWaypoint* pathArray);

// Walks from start along direction for distance; mode PATH_WALK_SINGLE stops at
// the first wall, PATH_WALK_SLIDE slides along walls. pathCount is 0 when the
// walk failed.
void PathWalkDirection(Path* path, const MapPoint& start, const float direction[2], float distance, unsigned mode,
                       unsigned maxCount, unsigned* pathCount, PathWaypoint* pathArray);

// The first obstacle a circle of moverRadius meets moving from start along
// movement (start + t movement), looking only at the cells the ray crosses
// inside bounds; +infinity when none.
float PathFindObstacle(const Path* path, const PathRect& mapRect, const float start[2], const float movement[2],
                       float moverRadius, const PathRect& bounds, float obstacleCenter[2], float* obstacleRadius);

// The plane of a prop's walkable surface; 0 when none.
unsigned PathFindPlaneOfProp(const Path* path, int propIndex, int propLayer);
// The prop and layer of a plane; -1, -1 for plane 0 and (with a log line) for
// a plane the path does not have.
void PathGetProp(const Path* path, unsigned plane, int* propIndex, int* propLayer);
void PathSetPlaneBlocked(Path* path, unsigned plane);
void PathClearPlaneBlocked(Path* path, unsigned plane);

// The point lies exactly in a trapezoid and inside no obstacle.
bool PathIsPointClear(Path* path, const PathRect& mapRect, const MapPoint& point);
// The point lies in a trapezoid or within 50 units of one.
bool PathIsPointOnMap(Path* path, const MapPoint& point);

// The located point: the point itself when it lies in a trapezoid, else the
// nearest point of a trapezoid within 50 units. False when none is found.
bool PathLocatePoint(Path* path, const MapPoint& point, PathWaypoint* located);

// The ground tiles of the map rectangle (given by PathSetMapRect) that no
// trapezoid of plane 0 covers: tileDims receives columns and rows, tileMap one
// byte a tile, rows from the rectangle's top, 1 for uncovered and 0 for covered.
void PathFloodTiles(const Path* path, unsigned tileDims[2], TArray<uint8_t>* tileMap);

// ---------------------------------------------------------------------------
// Debug drawing.

// The ground height under a point (the map's altitude query).
using FPathGroundHeight = float (*)(float x, float y);
// Colour 0 switches the debug model off; any other (0xAARRGGBB) builds it
// anew in that colour: the ground plane's boundary as walls 100 units below
// and above the ground, and the obstacles as cylinders standing on it.
void PathDrawDebug(Path* path, uint32_t colour, FPathGroundHeight ground);
// Appends the debug model to the list while it is on.
void PathCollectDebugModel(const Path* path, TArray<HGrModel>* models);

// ---------------------------------------------------------------------------
// The client's expansion of a stripped path chunk into the bloated one.

struct PathCollisionPoint;

// What the map gives the path bloat: its rectangle, the map word (kind in the
// top 8 bits, the ground height rule in bit 0), the ground's corner heights
// (rows from the top edge), the collision records of the collision data and
// the props' walkable shapes, the portal points of both ({x, y}, taken two by
// two) and the props' pathable list (entry 0, the ground, unused).
struct PathBloatInput {
    PathRect rect;
    uint32_t mapWord;
    unsigned heightCols, heightRows;
    const float* heights;
    unsigned collisionCount;
    const PathCollisionPoint* collision;
    unsigned portalPointCount;
    const float* portalPoints;
    unsigned pathablePropCount;
    const uint16_t* pathableProps;
    unsigned obstacleCount;
    const float* obstacles;
};

// Appends the bloated chunk built from the stripped one to out. False, with a
// log line, when the stripped chunk is damaged or a plane fails to build.
bool PathBloat(const PathBloatInput& input, unsigned stripDataLength, const void* stripData, MsProgress* progress,
               TArray<uint8_t>* out);
