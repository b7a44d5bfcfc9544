// The records of the path object, shared by the import and the queries.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/hash.h"
#include "base/rtl/pool.h"
#include "base/rtl/priq.h"
#include "base/services/idcache.h"
#include "engine/map/path/path.h"

const uint32_t PATH_MAGIC = 0xEEFE704C;
const uint32_t PATH_VERSION = 12;
const uint32_t PATH_SEQUENCE_FAST_SAVE = 0xFFFFFFFF;
const uint32_t PATH_NONE = 0xFFFFFFFF;
const uint16_t PATH_NO_PORTAL = 0xFFFF;
const uint32_t PATH_FIRST_Y_NODE_INDEX = 0x40000000;
const uint32_t PATH_FIRST_SINK_NODE_INDEX = 0x80000000;
const uint8_t PATH_PORTAL_CLOSED = 0x4;
const uint32_t PATH_PLANE_BLOCKED = 0x1;
// A query-graph walk gives up here (49 999 nodes examined).
const unsigned PATH_LOOP_LIMIT = 50000;
const float PATH_BUFFER = 50.0f;
const float PATH_OBSTACLE_CELL = 1024.0f;
// Every coordinate of a chunk lies strictly inside this bound, far past the
// largest terrain (393,216 units a side): the walks step through them by
// tiles, and a float much further out no longer moves by a tile's width.
const float PATH_COORD_LIMIT = 1048576.0f;

// False for NaN as well.
inline bool PathCoordInRange(double v) {
    return v > -PATH_COORD_LIMIT && v < PATH_COORD_LIMIT;
}
inline bool PathObstacleUsable(float x, float y, float radius) {
    return PathCoordInRange(x) && PathCoordInRange(y) && radius >= 0 && radius < PATH_COORD_LIMIT;
}

enum EPathSection {
    PATH_SECTION_PLANE_HEADER = 0,
    PATH_SECTION_VERTICES = 1,
    PATH_SECTION_TRAPEZOIDS = 2,
    PATH_SECTION_ROOT = 3,
    PATH_SECTION_X_NODES = 4,
    PATH_SECTION_Y_NODES = 5,
    PATH_SECTION_SINK_NODES = 6,
    PATH_SECTION_START_POINTS = 7,
    PATH_SECTION_PLANES = 8,
    PATH_SECTION_PORTALS = 9,
    PATH_SECTION_PORTAL_TRAPEZOIDS = 10,
    PATH_SECTION_SEEDS = 11,
    PATH_SECTION_PROPS = 12,
    PATH_SECTION_OBSTACLES = 13,
    PATH_SECTION_CHECKSUM = 14,
    PATH_SECTION_END = 255,
};

struct PathPortal;

struct PathTrapezoid {
    unsigned id;
    PathTrapezoid* upperNeighbours[2];
    PathTrapezoid* lowerNeighbours[2];
    uint16_t portalLeft;
    uint16_t portalRight;
    float upperLeftX, upperRightX, upperY;
    float lowerLeftX, lowerRightX, lowerY;
};

enum EPathNodeType { X_NODE = 0, Y_NODE = 1, SINK_NODE = 2 };

struct PathQueryNode {
    unsigned type;
    unsigned serial;
};

struct PathXNode : PathQueryNode {
    float x, y;
    float dx, dy;
    PathQueryNode* first;   // negative cross product
    PathQueryNode* second;  // positive
};

struct PathYNode : PathQueryNode {
    float x, y;
    PathQueryNode* above;
    PathQueryNode* below;
};

struct PathSinkNode : PathQueryNode {
    PathTrapezoid* trapezoid;
};

struct PathPortal {
    uint16_t plane;
    uint16_t otherPlane;
    uint8_t flags;
    PathPortal* pair;
    unsigned trapezoidCount;
    PathTrapezoid** trapezoids;
};

struct PathSeed {
    float x, y;
};

struct PathMap {
    int propIndex;
    int propLayer;
    unsigned seedCount;
    PathSeed* seeds;
    unsigned trapezoidCount;
    PathTrapezoid* trapezoids;
    unsigned xNodeCount;
    PathXNode* xNodes;
    unsigned yNodeCount;
    PathYNode* yNodes;
    unsigned sinkNodeCount;
    PathSinkNode* sinkNodes;
    unsigned portalTrapezoidCount;
    PathTrapezoid** portalTrapezoids;
    unsigned portalCount;
    PathPortal* portals;
    PathQueryNode* root;
    void* block;  // the one allocation of the plane's arrays
};

struct PathObstacle {
    float x, y, radius;
};

struct PathObstacleCell {
    unsigned count;
    const PathObstacle* first;
};

struct PathObstacleGrid {
    unsigned cols = 0;
    unsigned rows = 0;
    TArray<PathObstacleCell> cells;
    TArray<PathObstacle> entries;
};

struct PathPlaneLink {
    THashKeyIdent key;
    THashLink link;
    unsigned plane;
};

struct PathStaticData : CHandleObject {
    PathStaticData();
    ~PathStaticData() override;

    uint8_t mapGuid[16];
    TArray<PathMap> map;
    PathObstacleGrid obstacles;
    TArray<PathPlaneLink> planeLinks;
    HASHTABLE_DECLARE(PathPlaneLink, THashKeyIdent, link) propPlanes;
    TArray<PathSeed> startPoints;
    unsigned trapezoidTotal = 0;
    unsigned outOfSync = 0;
};

namespace IPath {

struct PathNodeKey {
    float priority;  // -(g + h): the highest is the best
    bool operator==(const PathNodeKey&) const = default;
    bool Before(const PathNodeKey& other) const { return priority > other.priority; }
};

struct PathNode {
    unsigned closed;
    float g;
    TPriqLink<PathNode, PathNodeKey> link;
    MapPoint entry;
    PathTrapezoid* trapezoid;
    PathNode* parent;  // reversed into the successor when the route is output
};

}  // namespace IPath

struct PathCrossing {
    float x, y;
    float dx, dy;
    unsigned plane;
    PathTrapezoid* trapezoid;
};

struct PathState {
    TArray<uint32_t> planeFlags;
    TArray<IPath::PathNode*> nodeByTrapezoid;
    CIdCache nodeCache;
    TPriq<IPath::PathNode, IPath::PathNodeKey> open{&IPath::PathNode::link};
    CFixedPool nodePool;
    TArray<IPath::PathNode*> nodes{64};
    unsigned perturbCounter = 0;
    TArray<PathCrossing> crossings{10};
    TArray<const PathQueryNode*> dagStack{64};
    TArray<uint8_t> trapezoidMarks;
};

struct Path {
    PathStaticData* staticData;
    PathState pathState;
    PathRect mapRect;
    bool hasMapRect;
    unsigned mapId;
    HGrModel debugModel;  // null while debug drawing is off
};

// A located point: the four values of a waypoint.
using PathLocated = PathWaypoint;

inline PathTrapezoid* PathLocatedTrapezoid(const PathLocated& p) {
    return (PathTrapezoid*)p.trapezoid;
}

// Geometry and point location (pathlocate.cpp).
float PathCross(const float u[2], const float v[2]);
bool PathTrapezoidContains(const float p[2], const PathTrapezoid* t);
float PathTrapezoidDistanceSq(const float p[2], const PathTrapezoid* t);
PathTrapezoid* FindTrapezoid(Path* path, const MapPoint& point);
PathTrapezoid* FindBufferTrapezoid(Path* path, const MapPoint& point);
bool PathPlaneIsBlocked(const Path* path, unsigned plane);

// The portal top and bottom between the current trapezoid m and a trapezoid n
// across its left (left = true) or right portal; false when they do not overlap.
bool PathPortalWindow(const PathTrapezoid* m, const PathTrapezoid* n, bool left, float top[2], float bottom[2]);

// Builds the route along the reversed node chain (pathroute.cpp). False when
// the corridor was broken and the query must fail.
bool PathBuildRoute(Path* path, IPath::PathNode* startNode, const PathLocated& start, const PathLocated& target,
                    unsigned maxCount, unsigned* pathCount, PathWaypoint* pathArray);

// The walls of a plane's boundary the debug model draws: sides without a
// portal, and the stretches of upper and lower edges no neighbour covers,
// appended as x0, y0, x1, y1 (pathdebug.cpp).
void PathDebugBoundary(const PathMap& plane, TArray<float>* walls);

// Obstacles (pathobstacle.cpp).
bool PathObstacleContains(const PathObstacleGrid& grid, const PathRect& mapRect, const float p[2]);

// The pairing of a chunk's portals, added in chunk order as the import reads
// them: a link joins two portals only, each leading into the other's plane,
// and a door inside one plane is two portals under one key, the second paired
// with the first. The bloat holds what it writes to the same rules
// (pathpairs.cpp).
class CPathPortalPairs {
public:
    // The portal added before that this one pairs with, or -1 in *pair;
    // false when the portal may not stand beside the ones before it.
    bool Add(unsigned plane, unsigned otherPlane, unsigned linkId, int* pair);

private:
    struct Portal {
        unsigned otherPlane;
        bool paired;
    };
    TArray<Portal> m_portals{16};
    std::unordered_map<uint32_t, unsigned> m_byKey;  // plane << 16 | link id, first portal under it
};

// A log line unless a recorded input file plays back.
void PathLog(const char format[], ...) __attribute__((format(ms_printf, 1, 2)));
void PathLogAt(int severity, const char format[], ...) __attribute__((format(ms_printf, 2, 3)));
