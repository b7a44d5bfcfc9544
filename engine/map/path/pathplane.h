// The build context of one path plane: its trapezoids, query structure and
// vertices while its segments are inserted, pruned and written.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "base/rtl/array.h"
#include "base/rtl/pool.h"
#include "engine/map/path/pathbuild.h"
#include "engine/map/path/pathint.h"
#include "engine/map/services/msprogress.h"

namespace IPath {

struct CVertex {
    double x, y;  // quantised to the build's quantum
    unsigned hash;
};

namespace IBuild {

struct QueryNode;

struct Trapezoid {
    int serial;
    int index;
    Trapezoid* above[2];  // above[0] the one of smaller x
    Trapezoid* below[2];
    uint16_t leftLink, rightLink;
    const PathSegment* left;  // none: unbounded to -infinity
    const PathSegment* right;
    double topLeftX, topRightX;
    double topX, topY;
    double bottomLeftX, bottomRightX;
    double bottomX, bottomY;
    QueryNode* sink;
    Trapezoid* prev;
    Trapezoid* next;
};

enum : uint8_t {
    NODE_REACHED = 0x1,
    NODE_DEAD = 0x2,
    NODE_QUEUED = 0x4,
    NODE_NUMBERED = 0x8,
    NODE_VISITED = 0x10,
};

struct QueryNode {
    uint8_t type;  // EPathNodeType
    uint8_t flags;
    int serial;
    unsigned number;  // given when written
    Trapezoid* trapezoid;        // sink
    double x, y;                 // Y node
    PathSegment segment;         // X node
    QueryNode* first;            // X: cross product <= 0; Y: above
    QueryNode* second;           // X: cross product > 0; Y: below
};

}  // namespace IBuild
}  // namespace IPath

struct PathVertexKey {
    double x, y;
    bool operator==(const PathVertexKey&) const = default;
};
struct PathVertexHash {
    size_t operator()(const PathVertexKey& key) const;
};

struct PathPlaneBuild {
    using Trapezoid = IPath::IBuild::Trapezoid;
    using QueryNode = IPath::IBuild::QueryNode;

    unsigned plane = 0;
    bool error = false;

    QueryNode* root = nullptr;
    CFixedPool nodePool;
    int nodeSerial = 0;
    unsigned nodeCount = 0;

    CFixedPool trapezoidPool;
    Trapezoid* first = nullptr;  // all live trapezoids in order of creation
    Trapezoid* last = nullptr;
    int trapezoidSerial = 0;
    unsigned trapezoidCount = 0;

    TArray<IPath::CVertex> vertices{256};  // in order of creation
    std::unordered_map<PathVertexKey, unsigned, PathVertexHash> vertexIndex;

    // Sub-segments are referred to by the trapezoids' sides: a pool keeps them
    // in place while it grows with the crossings.
    CFixedPool subsegments;
    unsigned subsegmentCount = 0;
};

// The quantised vertex of a point, added when new; returns its index.
unsigned PathPlaneAddVertex(PathPlaneBuild* build, double x, double y);
// The index of a point's vertex; false when it has none.
bool PathPlaneFindVertex(const PathPlaneBuild* build, double x, double y, unsigned* index);

// The trapezoid holding p; null when pruning removed the way there.
IPath::IBuild::Trapezoid* PathPlaneLocate(const PathPlaneBuild* build, double x, double y);
// Splits t at the height of (x, y); returns the upper piece, *lower the lower.
IPath::IBuild::Trapezoid* PathPlaneSplit(PathPlaneBuild* build, IPath::IBuild::Trapezoid* t, double x, double y,
                                         IPath::IBuild::Trapezoid** lower);
// Recomputes the four side values from the segments and the vertices.
void PathPlaneSetSides(IPath::IBuild::Trapezoid* t);
void PathPlaneFreeTrapezoid(PathPlaneBuild* build, IPath::IBuild::Trapezoid* t);
void PathPlaneFreeNode(PathPlaneBuild* build, IPath::IBuild::QueryNode* node);
// Keeps a neighbour pair in order: no gap in front, no repeat.
void PathPlaneNormalise(IPath::IBuild::Trapezoid* pair[2]);

// Sets up the plane and inserts its segments in order. False, with a log
// line, when the segments break the map's structure.
bool PathPlaneConstruct(PathPlaneBuild* build, unsigned plane, unsigned segmentCount, const PathSegment* segments,
                        MsProgress* progress);
void PathPlaneRelease(PathPlaneBuild* build);

// Where the portals of a link lie on the plane that registered it first, by
// plane << 16 | link id; shared by the planes of one bloat.
struct PathPortalRange {
    double topX, topY;
    double bottomX, bottomY;
};
using PathPortalRanges = std::unordered_map<uint32_t, PathPortalRange>;

// Removes zero-height and unreached trapezoids, marks the portals and writes
// the plane's sections; its portals join the pairs of the planes before it.
// False, with a log line, when the plane fails.
bool PathPlaneFinish(PathPlaneBuild* build, unsigned seedCount, const PathBuildSeed* seeds, unsigned linkCount,
                     const PathLink* links, PathPortalRanges* ranges, CPathPortalPairs* pairs, MsProgress* progress,
                     TArray<uint8_t>* out);

// Builds and writes one plane from its segments, links and seeds.
bool PathBuildPlane(unsigned plane, unsigned segmentCount, const PathSegment* segments, unsigned linkCount,
                    const PathLink* links, unsigned seedCount, const PathBuildSeed* seeds, PathPortalRanges* ranges,
                    CPathPortalPairs* pairs, MsProgress* progress, TArray<uint8_t>* out);
