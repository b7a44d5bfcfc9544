// The path object: creation, destruction, the plane records and the point tests.
#include <cstdarg>

#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/event/event.h"
#include "engine/map/path/pathint.h"

namespace {
const unsigned NODE_CACHE_IDS = 512;
}

PathStaticData::PathStaticData() = default;

PathStaticData::~PathStaticData() {
    propPlanes.UnlinkAll();
    for (PathMap& map : this->map)
        MemFree(map.block);
}

Path* PathCreateDefault(const uint8_t mapGuid[16], unsigned startCount, const float* startPoints) {
    ASSERT(!startCount || startPoints);
    Path* path = new Path;
    path->staticData = new PathStaticData;
    // This reference is the path's own; PathDestroy expects it to be the last one left.
    path->staticData->AddRef();
    MemCopy(path->staticData->mapGuid, mapGuid, 16);
    path->staticData->startPoints.SetCountExact(startCount);
    for (unsigned i = 0; i < startCount; ++i)
        path->staticData->startPoints[i] = {startPoints[2 * i], startPoints[2 * i + 1]};
    path->pathState.nodeCache.Reserve(NODE_CACHE_IDS);
    path->mapRect = {};
    path->hasMapRect = false;
    path->mapId = 0;
    path->debugModel = nullptr;
    return path;
}

void PathDestroy(Path* path) {
    ASSERT(path);
    // No search may be under way: the open list has to be empty before the node pool is destroyed.
    ASSERT(!path->pathState.open.Count());
    HandleCloseSafe(HandleToRec(path->debugModel));
    path->pathState.nodePool.Destroy();
    PathStaticData* data = path->staticData;
    ASSERT(data->RefCount() == 1);
    data->Release();
    delete path;
}

void PathSetMapRect(Path* path, const PathRect& rect) {
    path->mapRect = rect;
    // Tells a rectangle that was given from the zeroed one a new path starts with.
    path->hasMapRect = true;
}

void PathSetMapId(Path* path, unsigned mapId) {
    path->mapId = mapId;
}

bool PathIsInSync(const Path* path) {
    return !path->staticData->outOfSync;
}

unsigned PathGetPlaneCount(const Path* path) {
    return path->staticData->map.Count();
}

bool PathIsEmpty(const Path* path) {
    return PathGetPlaneCount(path) == 0;
}

unsigned PathFindPlaneOfProp(const Path* path, int propIndex, int propLayer) {
    // The prop index fills the upper 16 bits and the layer the lower: prop 3, layer 2 gives
    // 0x00030002. A layer beyond 16 bits would spill into the index. Links must be entered under
    // the same packing to be found.
    const unsigned key = (unsigned)propIndex << 16 | (unsigned)propLayer;
    const PathPlaneLink* link = path->staticData->propPlanes.Find(THashKeyIdent(key), key);
    // 0 can stand for none because plane 0 is the ground and belongs to no prop.
    return link ? link->plane : 0;
}

void PathGetProp(const Path* path, unsigned plane, int* propIndex, int* propLayer) {
    ASSERT(propIndex && propLayer);
    const PathStaticData* data = path->staticData;
    // The comparison is unsigned, so a plane of -1 converted by the caller is caught here too.
    if (plane >= data->map.Count()) {
        const uint8_t* g = data->mapGuid;
        LogPrintf(LOG_WARNING, "PathGetProp: Map=%d (guid=%08x-%08x-%08x-%08x)", plane, LeGet32(g), LeGet32(g + 4),
                  LeGet32(g + 8), LeGet32(g + 12));
        LogPrintf(LOG_WARNING, "PathGetProp: mission=%d map=%d", path->mapId, plane);
        *propIndex = -1;
        *propLayer = -1;
        return;
    }
    *propIndex = data->map[plane].propIndex;
    *propLayer = data->map[plane].propLayer;
}

void PathSetPlaneBlocked(Path* path, unsigned plane) {
    // The plane must have an entry in planeFlags; unlike PathGetProp, no range test is made here.
    // Other flags of the plane are kept.
    path->pathState.planeFlags[plane] |= PATH_PLANE_BLOCKED;
}

void PathClearPlaneBlocked(Path* path, unsigned plane) {
    path->pathState.planeFlags[plane] &= ~PATH_PLANE_BLOCKED;
}

bool PathPlaneIsBlocked(const Path* path, unsigned plane) {
    return path->pathState.planeFlags[plane] & PATH_PLANE_BLOCKED;
}

bool PathIsPointClear(Path* path, const PathRect& mapRect, const MapPoint& point) {
    const float p[2] = {point.x, point.y};
    // The obstacles are searched only once a trapezoid is found. They are tested by x and y alone,
    // and against the caller's mapRect rather than the one stored in the path.
    return FindTrapezoid(path, point) && !PathObstacleContains(path->staticData->obstacles, mapRect, p);
}

bool PathIsPointOnMap(Path* path, const MapPoint& point) {
    // Only the success of the search matters, so the located point is dropped. Obstacles are not
    // considered, unlike in PathIsPointClear.
    PathWaypoint located;
    return PathLocatePoint(path, point, &located);
}

namespace {

void PathLogV(int severity, const char format[], va_list args) {
    // Nothing is formatted or logged during playback, whichever of the two functions below was
    // called.
    if (EventContextIsPlayback())
        return;
    char text[LOG_TEXT_CHARS];
    StrPrintfV(text, LOG_TEXT_CHARS, format, args);
    // The finished text goes through "%s" so that a percent sign in it is not read as a format
    // again.
    LogPrintf(severity, "%s", text);
}

}  // namespace

void PathLog(const char format[], ...) {
    va_list args;
    va_start(args, format);
    // A variadic function cannot pass its "..." on, so the arguments travel as a va_list, which is
    // ended here after the call.
    PathLogV(LOG_WARNING, format, args);
    va_end(args);
}

void PathLogAt(int severity, const char format[], ...) {
    va_list args;
    va_start(args, format);
    PathLogV(severity, format, args);
    va_end(args);
}
