// The glue to the outside path-finding library.
#include <windows.h>

#include <cmath>

#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/pathengine/pe.h"
#include "engine/map/pathengine/pelib.h"

namespace {

// Wraps a path-finding DLL, loaded at run time, behind functions that take map points and fill
// heights or waypoint arrays. PeCreate gets the module, its interface and the agent's shape, and
// PeLoad adds a mesh; without a mesh the queries give an empty result. Each query rounds its map
// points to whole units, asks the mesh for their positions and gives up when one is off the mesh.
// The handle owns everything it holds until PeDestroy.
const int32_t VERTICAL_RANGE = 50000;
// The agent: a hexagon about 10 units in radius.
const int32_t SHAPE[] = {0, 10, 10, 3, 10, -3, 0, -10, -10, -3, -10, 3};

class CErrorHandler : public IPeLib::IErrorHandler {
public:
    int HandleError(const char* kind, const char* text) override {
        LogPrintf(LOG_ERROR, "Path error (%s): %s", kind ? kind : "", text ? text : "");
        return 0;
    }
};

}  // namespace

// Starts with all members null, and creation fills them in order, so a null member shows where it
// stopped. Such a partly filled handle is still valid to query and destroy.
struct PathEngine {
    IPeLib::IInterface* interface;
    IPeLib::IMesh* mesh;
    IPeLib::IShape* shape;
    CErrorHandler* errorHandler;
    HMODULE module;
    IPeLib::FEntry entry;
};

namespace {

int Nearest(float value) {
    return MathRoundToInt(value);
}

IPeLib::Position PositionFor(PathEngine* pe, float x, float y) {
    return pe->mesh->PositionForPoint(Nearest(x), Nearest(y), VERTICAL_RANGE);
}

// The library names a point off the mesh with cell -1; any other negative
// cell is no cell either.
bool OnMesh(const IPeLib::Position& position) {
    return position.cell >= 0;
}

// A contact coordinate the waypoints can hold: the library's edge may meet
// the movement anywhere, even where no 32-bit coordinate reaches.
bool IsCoordinate(double value) {
    return value >= INT32_MIN && value <= INT32_MAX;
}

// Points past maxCount are dropped silently. The plane is written as 0.
void Write(PathWaypoint* array, unsigned* count, unsigned maxCount, int x, int y) {
    if (*count < maxCount)
        array[(*count)++] = {(float)x, (float)y, 0, nullptr};
}

// Strictly right of the directed edge (x1, y1) to (x1 + ex, y1 + ey).
bool RightOfEdge(double x, double y, double x1, double y1, double ex, double ey) {
    return (x - x1) * ey > (y - y1) * ex;
}

// One unit away from the edge's right side.
void Nudge(double* x, double* y, double ex, double ey) {
    // Moves along the axis the edge runs least along, towards its left. For an edge going up, (0,
    // 100), the right side has the larger x, so x drops by 1.
    if (std::fabs(ex) < std::fabs(ey))
        *x += ey < 1 ? 1 : -1;
    else
        *y += ex < 0 ? -1 : 1;
}

}  // namespace

PathEngine* PeCreate() {
    PathEngine* pe = new PathEngine{};
    pe->module = LoadLibraryA("PathEngine.dll");
    if (!pe->module)
        return pe;
    // The entry point is looked up by ordinal 1, not by name.
    pe->entry = (IPeLib::FEntry)(void*)GetProcAddress(pe->module, MAKEINTRESOURCEA(1));
    if (!pe->entry) {
        FreeLibrary(pe->module);
        pe->module = nullptr;
        return pe;
    }
    pe->errorHandler = new CErrorHandler;
    pe->interface = pe->entry(pe->errorHandler);
    if (pe->interface)
        pe->shape = pe->interface->CreateShape(6, SHAPE);
    return pe;
}

// Zero length gives a handle without a mesh; data that can't be loaded gives null, with the
// partial handle destroyed.
PathEngine* PeLoad(unsigned meshDataLength, const void* meshData) {
    ASSERT(meshData || !meshDataLength);
    PathEngine* pe = PeCreate();
    if (!meshDataLength)
        return pe;
    if (pe->interface && pe->shape) {
        pe->mesh = pe->interface->LoadMesh("tok", (const char*)meshData, meshDataLength, nullptr);
        if (pe->mesh) {
            // Both preprocess steps use the same shape that the later queries pass.
            pe->mesh->GenerateCollisionPreprocess(pe->shape);
            pe->mesh->GeneratePathfindPreprocess(pe->shape);
        }
    }
    if (!pe->mesh) {
        PeDestroy(pe);
        return nullptr;
    }
    return pe;
}

void PeDestroy(PathEngine* pe) {
    ASSERT(pe);
    // The interface goes first, while its error handler and the DLL's code still exist; the module
    // is unloaded after both.
    if (pe->interface)
        pe->interface->ReleaseAll();
    delete pe->errorHandler;
    if (pe->module)
        FreeLibrary(pe->module);
    delete pe;
}

bool PeIsLoaded(const PathEngine* pe) {
    return pe->mesh != nullptr;
}

bool PeQueryAltitude(PathEngine* pe, const MapPoint& point, float* height) {
    *height = 0;
    if (!pe->mesh)
        return false;
    const IPeLib::Position position = PositionFor(pe, point.x, point.y);
    if (!OnMesh(position))
        return false;
    // The sign is flipped for the caller: a mesh height of 120 is returned as -120.
    const float ground = pe->mesh->HeightAtPosition(position);
    if (!std::isfinite(ground))
        return false;
    *height = -ground;
    return true;
}

void PeFindPath(PathEngine* pe, const MapPoint& start, const MapPoint& goal, bool smooth, float /*distance*/,
                unsigned maxCount, unsigned* pathCount, PathWaypoint* pathArray) {
    ASSERT(pathCount && pathArray);
    *pathCount = 0;
    if (!pe->mesh)
        return;
    const IPeLib::Position from = PositionFor(pe, start.x, start.y);
    const IPeLib::Position to = PositionFor(pe, goal.x, goal.y);
    if (!OnMesh(from) || !OnMesh(to))
        return;
    IPeLib::IPath* path = pe->mesh->FindShortestPath(pe->shape, nullptr, from, to);
    if (!path)
        return;
    if (smooth) {
        IPeLib::IPath* curved = pe->mesh->GenerateCurvedPath(pe->shape, path, nullptr, 0, 0, 0, 20, 0.3f, 0.4f);
        // The plain path is released only when a different one replaces it; if no curve comes
        // back, the plain path is used.
        if (curved && curved != path) {
            path->Release();
            path = curved;
        }
    }
    const IPeLib::Position* positions = path->Positions();
    // A route longer than the array is cut at its end: with 12 positions and room for 8, the goal
    // is missing.
    const unsigned count = !positions ? 0 : path->Size() < maxCount ? path->Size() : maxCount;
    for (unsigned i = 0; i < count; ++i)
        Write(pathArray, pathCount, maxCount, positions[i].x, positions[i].y);
    path->Release();
}

// Walks at most twice: up to the first blocking edge, then, unless single is set, along that edge.
// So at most two waypoints are written.
void PeWalkDirection(PathEngine* pe, const MapPoint& start, const float movement[2], bool single, unsigned maxCount,
                     unsigned* pathCount, PathWaypoint* pathArray) {
    ASSERT(pathCount && pathArray);
    *pathCount = 0;
    if (!pe->mesh)
        return;
    IPeLib::Position pos = PositionFor(pe, start.x, start.y);
    if (!OnMesh(pos))
        return;
    float dx = movement[0], dy = movement[1];
    for (unsigned pass = 0; pass < 2; ++pass) {
        const int tx = Nearest((float)pos.x + dx), ty = Nearest((float)pos.y + dy);
        int32_t targetCell;
        IPeLib::ICollision* collision = pe->mesh->FirstCollision(pe->shape, nullptr, pos, tx, ty, &targetCell);
        if (!collision) {
            Write(pathArray, pathCount, maxCount, tx, ty);
            return;
        }
        int32_t edge[4] = {};
        collision->GetBlockingEdge(edge);
        collision->Release();
        const double x1 = edge[0], y1 = edge[1];
        const double ex = (double)edge[2] - edge[0], ey = (double)edge[3] - edge[1];
        const double mx = (double)tx - pos.x, my = (double)ty - pos.y;
        const double h = ex * my - ey * mx;
        double cx = pos.x, cy = pos.y;
        if (h != 0) {
            // Intersects the edge's line with the movement's. From (0, 0) towards (100, 50), the
            // edge (60, -10) to (60, 90) gives h = -10000 and s = 0.4, so contact is at (60, 30).
            // Parallel lines (h = 0) leave the contact at the current position.
            const double s = (mx * (y1 - pos.y) - my * (x1 - pos.x)) / h;
            const double x = std::trunc(x1 + ex * s), y = std::trunc(y1 + ey * s);
            if (IsCoordinate(x) && IsCoordinate(y)) {
                cx = x;
                cy = y;
            }
        }
        // Truncating to whole units can push the contact over the edge, so it is moved back before
        // it is written and looked up on the mesh.
        if (RightOfEdge(cx, cy, x1, y1, ex, ey))
            Nudge(&cx, &cy, ex, ey);
        Write(pathArray, pathCount, maxCount, (int)cx, (int)cy);
        if (single)
            return;
        pos = pe->mesh->PositionForPoint((int32_t)cx, (int32_t)cy, VERTICAL_RANGE);
        const double lengthSq = ex * ex + ey * ey;
        // A zero-length edge has no direction to slide along and would divide by zero below.
        if (!OnMesh(pos) || lengthSq == 0)
            return;
        // Projects this pass's whole movement on the edge: (100, 50) along the edge (200, 0) gives
        // along = 0.5 and a slide of (100, 0).
        const double along = (ex * dx + ey * dy) / lengthSq;
        double nx = ex * along, ny = ey * along;
        const double targetX = std::nearbyint(pos.x + nx), targetY = std::nearbyint(pos.y + ny);
        // The rounded target is tested, but the movement is nudged, since the next pass derives
        // its target from it.
        if (RightOfEdge(targetX, targetY, x1, y1, ex, ey))
            Nudge(&nx, &ny, ex, ey);
        dx = (float)nx;
        dy = (float)ny;
    }
}
