// The client's path builder: the boundary segments, seeds and links of every
// plane gathered from a map's collision data, and the pieces that turn them
// into the trapezoid maps of the bloated path chunk. Runs only while a map's
// data is bloated, on the bloating thread.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/map/path/path.h"

struct MsProgress;

// One boundary segment. The start is the higher end (greater y; at equal y
// the greater x); vector is end - start and never zero.
struct PathSegment {
    double sx, sy;
    double ex, ey;
    double vx, vy;
    uint16_t map;  // plane; 0 is the ground
    int16_t link;  // -1 for a wall, else the plane's link record
};

// A point of a plane's walkable region.
struct PathBuildSeed {
    double x, y;
    int plane;
};

struct PathLink {
    uint16_t plane;
    uint16_t otherPlane;
    uint16_t linkId;
    uint8_t sideFlags;
};

// One record of the collision data and the props' walkable shapes: polylines
// per plane, planes consecutive and increasing.
struct PathCollisionPoint {
    float x, y, z;
    int32_t plane;
    int32_t flags;
    uint16_t linkId;
    uint16_t otherPlane;
};
static_assert(sizeof(PathCollisionPoint) == 24);

const int32_t PATH_POINT_SEED = 0x1;
const int32_t PATH_POINT_LAST = 0x2;
const int32_t PATH_POINT_LINK = 0x4;
const int32_t PATH_POINT_SIDE_A = 0x8;
const int32_t PATH_POINT_SIDE_B = 0x10;

// The build's tolerance for level heights and its vertex quantum.
const double PATH_BUILD_EPSILON = 0.01;
// Start points must lie strictly inside this bound on both axes.
const double PATH_START_LIMIT = 131071.0;

// A segment between two points with the higher as its start; false when the
// points are equal.
bool PathSegmentMake(double ax, double ay, double bx, double by, uint16_t map, int16_t link, PathSegment* segment);

// The build's output arrays.
struct PathGathered {
    TArray<PathSegment> segments{4};
    TArray<PathLink> links{16};
    TArray<PathBuildSeed> seeds{10};
    TArray<uint16_t> pathableProps{128};
};

// Seeds of plane 0 from the start points ({x, y} pairs), snapped to multiples
// of 4 toward zero. False, with a log line, when a point lies outside the
// start limit.
bool PathGatherStartSeeds(unsigned startCount, const float* startPoints, TArray<PathBuildSeed>* seeds);
// Segments, links and seeds from the collision records. False, with a log
// line, when the records' planes are out of range or decrease.
bool PathGatherCollision(unsigned pointCount, const PathCollisionPoint* points, PathGathered* out);

// The ground's walls from its terrain: the map word (kind in the top 8 bits,
// the height rule in bit 0), the corner heights (heightCols per row, rows from
// the top edge), the map's top-left corner, the start points ({x, y}) and the
// portal points ({x, y}, two to a portal).
struct PathFloodInput {
    uint32_t mapWord;
    unsigned heightCols, heightRows;
    const float* heights;
    float cornerX, cornerY;
    unsigned startCount;
    const float* startPoints;
    unsigned portalPointCount;
    const float* portalPoints;
};

// Appends the walls of the ground that the start points reach and shuffles
// the segment array. False, with a log line, for an odd portal point count, a
// grid it cannot hold or a border that does not close.
bool PathFloodTerrain(const PathFloodInput& input, TArray<PathSegment>* segments);

// ---------------------------------------------------------------------------
// The segment partition tree of one plane: cuts each new segment where it
// meets the segments inserted before it.

struct PathSplit {
    double t;             // along the unclipped segment, 0 to 1
    uint32_t newVertex;   // the point is a vertex no earlier segment has
};

struct PathBsp;

PathBsp* PathBspCreate(unsigned plane);
// The ascending cut list of segment (emptied first) and the segment clipped to
// its first and last cut; an empty list means earlier collinear segments cover
// it all, and it is not added.
void PathBspInsert(PathBsp* tree, const PathSegment& segment, PathSegment* clipped, TArray<PathSplit>* splits);
// The nodes the tree holds: one for each piece of a segment in its own cell.
unsigned PathBspNodeCount(const PathBsp* tree);
void PathBspDestroy(PathBsp* tree);

// ---------------------------------------------------------------------------
// The obstacle grid: the content of the bloated chunk's obstacle section,
// appended, from the map rectangle and the obstacles ({x, y, radius}, in
// placement order). Radius 0 and obstacles wholly outside the map are not
// stored; those without a usable place or radius, and entries past a cell's
// 255 or the grid's 65535, are left out with a log line.
void PathBuildObstacles(const PathRect& rect, unsigned count, const float* obstacles, TArray<uint8_t>* out);

// ---------------------------------------------------------------------------
// The plane build driver.

// Builds every plane in order into out: a u32 plane count, then each plane's
// sections. False, with a log line, when a plane fails (the count then holds
// the planes built before it), when the segments skip a plane, or when fewer
// planes were built than there are pathable props.
bool PathBuildMaps(const PathGathered& gathered, MsProgress* progress, TArray<uint8_t>* out);
