// A stand-in path-finding library: the root interface, meshes, shapes, paths
// and collision results the client's glue asks for, written apart from the
// glue. Its mesh ("tok") is its own: little-endian u32 "QMCM", u32 cell count,
// then per cell u32 vertex count (3 to 64), f32 height and the vertices as
// i32 x, y pairs, counter-clockwise; cells sharing an edge (the same two
// vertices, reversed) are neighbours. The agent is taken as a point. Routes
// go through the midpoints of the shared edges and are then straightened.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <queue>
#include <vector>

#include "tools/standin/pathengine/sipathmisbehave.h"

// The interfaces have external linkage: the handler's class is defined only
// in the program, and a class no code here could derive from would let the
// optimiser take its calls as unreachable.
namespace SiPathEngine {

// A point with the index of its cell in the mesh's list; a negative cell means the point is off
// the mesh. It crosses the library's border by value and in arrays, so its layout is part of the
// interface.
struct Pos {
    int32_t x, y, cell;
};

// The interfaces, in the order the glue calls them through.
class Handler {
public:
    // The virtual destructor takes its place in the virtual table ahead of HandleError, so
    // removing or moving it would send the error calls to the wrong entry.
    virtual ~Handler() {}
    virtual int HandleError(const char* kind, const char* text) = 0;
};

// Gives the root one base through which it can delete any kind of object. The interfaces given out
// have no virtual destructor, so deleting through them would not work; their Release goes to the
// root instead.
class Object {
public:
    virtual ~Object() {}
};

class ShapeIface {
public:
    virtual void Release() = 0;
};

class CollisionIface {
public:
    virtual void GetBlockingEdge(int32_t coords[4]) = 0;
    virtual void Release() = 0;
};

class PathIface {
public:
    virtual uint32_t Size() = 0;
    virtual const Pos* Positions() = 0;
    virtual void Release() = 0;
};

class MeshIface {
public:
    virtual void GenerateCollisionPreprocess(ShapeIface* shape) = 0;
    virtual void GeneratePathfindPreprocess(ShapeIface* shape) = 0;
    virtual Pos PositionForPoint(int32_t x, int32_t y, int32_t verticalRange) = 0;
    virtual float HeightAtPosition(const Pos& position) = 0;
    virtual CollisionIface* FirstCollision(ShapeIface* shape, void* context, const Pos& from, int32_t targetX,
                                           int32_t targetY, int32_t* targetCell) = 0;
    virtual PathIface* FindShortestPath(ShapeIface* shape, void* context, const Pos& from, const Pos& to) = 0;
    virtual PathIface* GenerateCurvedPath(ShapeIface* shape, PathIface* path, void* context, int32_t a, int32_t b,
                                          int32_t c, int32_t sectionLength, float turnRatio1, float turnRatio2) = 0;
};

class RootIface {
public:
    virtual ShapeIface* CreateShape(int32_t vertexCount, const int32_t* coordinates) = 0;
    virtual MeshIface* LoadMesh(const char* format, const char* data, uint32_t length, const char* const* options) = 0;
    virtual void ReleaseAll() = 0;
};

}  // namespace SiPathEngine

namespace {

using namespace SiPathEngine;

// Read at the moment of each call, not when an object is made, so a change also affects meshes and
// paths that already exist.
int s_misbehave;  // ESiPathMisbehave

class Root;

// Every object is owned by the root until released.
void Forget(Root* root, Object* object);

class Shape : public ShapeIface, public Object {
public:
    explicit Shape(Root* root) : m_root(root) {}
    // Forget destroys this object before it returns, so nothing here may touch a member after the
    // call. The same holds for the other Release methods.
    void Release() override { Forget(m_root, this); }
    Root* m_root;
};

class Collision : public CollisionIface, public Object {
public:
    Collision(Root* root, const int32_t edge[4]) : m_root(root) { memcpy(m_edge, edge, sizeof(m_edge)); }
    void GetBlockingEdge(int32_t coords[4]) override { memcpy(coords, m_edge, sizeof(m_edge)); }
    void Release() override { Forget(m_root, this); }
    Root* m_root;
    int32_t m_edge[4];
};

class PathObject : public PathIface, public Object {
public:
    PathObject(Root* root, std::vector<Pos> points) : m_root(root), m_points(std::move(points)) {}
    uint32_t Size() override { return (uint32_t)m_points.size(); }
    // The array belongs to the path and is gone once the path is released. Size is not affected by
    // the switch.
    const Pos* Positions() override { return s_misbehave == SI_PATH_NULL_POSITIONS ? nullptr : m_points.data(); }
    void Release() override { Forget(m_root, this); }
    Root* m_root;
    std::vector<Pos> m_points;
};

// The three vectors have one entry per vertex. Inside and Walk test a cell by the half-planes of
// its edges, so its outline must be convex. Coordinates are whole 32-bit numbers held as doubles,
// which keeps the products of their differences from overflowing.
struct Cell {
    float height;
    std::vector<double> xs, ys;
    std::vector<int> neighbours;  // across edge k (vertex k to k + 1); -1 for a wall
};

class Mesh : public MeshIface, public Object {
public:
    Mesh(Root* root, std::vector<Cell> cells) : m_root(root), m_cells(std::move(cells)) {}

    // Neither preprocess has work to do, as LoadMesh has already linked the cells and searches run
    // directly on them.
    void GenerateCollisionPreprocess(ShapeIface*) override {}
    void GeneratePathfindPreprocess(ShapeIface*) override {}

    Pos PositionForPoint(int32_t x, int32_t y, int32_t) override {
        const int cell = Locate(x, y);
        // The coordinates come back unchanged even off the mesh, so a caller has to look at the
        // cell to know whether the point was found.
        return {x, y, cell < 0 && s_misbehave == SI_PATH_CELL_BELOW ? -7 : cell};
    }

    float HeightAtPosition(const Pos& position) override {
        if (s_misbehave == SI_PATH_HEIGHT_NAN)
            return NAN;
        // A cell is flat, so the height is the same all over it. A position off the mesh gets 0,
        // which is also a possible real height.
        return position.cell >= 0 && position.cell < (int)m_cells.size() ? m_cells[position.cell].height : 0;
    }

    CollisionIface* FirstCollision(ShapeIface*, void*, const Pos& from, int32_t targetX, int32_t targetY,
                                   int32_t* targetCell) override;

    PathIface* FindShortestPath(ShapeIface*, void*, const Pos& from, const Pos& to) override;

    PathIface* GenerateCurvedPath(ShapeIface*, PathIface* path, void*, int32_t, int32_t, int32_t, int32_t, float,
                                  float) override;

    // The lowest index wins when cells overlap or the point lies on a shared edge, because Inside
    // counts the border as part of the cell.
    int Locate(double x, double y) const {
        for (size_t i = 0; i < m_cells.size(); ++i) {
            if (Inside(m_cells[i], x, y))
                return (int)i;
        }
        return -1;
    }

    static bool Inside(const Cell& c, double x, double y) {
        const size_t n = c.xs.size();
        for (size_t k = 0; k < n; ++k) {
            const size_t j = (k + 1) % n;
            // The cross product is negative when the point is to the right of the edge, which is
            // outside for counter-clockwise order. For the edge (0, 0) to (10, 0), the point (5,
            // 3) gives 30 and is kept, while (5, -1) gives -10 and is refused.
            if ((c.xs[j] - c.xs[k]) * (y - c.ys[k]) - (c.ys[j] - c.ys[k]) * (x - c.xs[k]) < 0)
                return false;
        }
        return true;
    }

    // Walks the segment from cell to cell: -1 with the target's cell when it
    // is reached, else the blocking edge's cell and index.
    bool Walk(int cell, double x0, double y0, double x1, double y1, int* endCell, int* wallCell, int* wallEdge) const {
        const double dx = x1 - x0, dy = y1 - y0;
        double reached = 0;
        // The limit ends a walk that keeps passing between cells, as one along an edge or through
        // a corner might. Running out of steps counts as blocked, with edge 0 of the last cell
        // reported.
        for (size_t steps = 0; steps <= 2 * m_cells.size() + 8; ++steps) {
            const Cell& c = m_cells[cell];
            const size_t n = c.xs.size();
            double exit = INFINITY;
            int exitEdge = -1;
            for (size_t k = 0; k < n; ++k) {
                const size_t j = (k + 1) % n;
                // Outward normal of a counter-clockwise edge.
                const double nx = c.ys[j] - c.ys[k], ny = -(c.xs[j] - c.xs[k]);
                const double den = nx * dx + ny * dy;
                // The segment runs along this edge or away from it, so it cannot leave the cell
                // here. A segment of no length skips every edge and so counts as reached in its
                // first cell.
                if (den <= 0)
                    continue;
                // The fraction of the segment at which it meets the edge's line. In a square from
                // 0 to 100, going from (50, 50) to (50, 150), the top edge gives 100 * 50 / 10000
                // = 0.5. The smallest such fraction is where the segment leaves a convex cell.
                const double t = (nx * (c.xs[k] - x0) + ny * (c.ys[k] - y0)) / den;
                if (t < exit) {
                    exit = t;
                    exitEdge = (int)k;
                }
            }
            // At exactly 1 the target lies on the edge itself and still counts as reached, even
            // when that edge is a wall.
            if (exitEdge < 0 || exit >= 1) {
                *endCell = cell;
                return true;
            }
            const int next = c.neighbours[exitEdge];
            if (next < 0) {
                *wallCell = cell;
                *wallEdge = exitEdge;
                return false;
            }
            reached = exit > reached ? exit : reached;
            cell = next;
        }
        *wallCell = cell;
        *wallEdge = 0;
        return false;
    }

    Root* m_root;
    std::vector<Cell> m_cells;
};

class Root : public RootIface {
public:
    explicit Root(Handler* handler) : m_handler(handler) {}

    // The shape is only a token for the caller to pass back: its coordinates are checked for
    // presence and not kept, since the searches ignore it.
    ShapeIface* CreateShape(int32_t vertexCount, const int32_t* coordinates) override {
        if (s_misbehave == SI_PATH_NULL_SHAPE)
            return nullptr;
        if (vertexCount < 3 || !coordinates)
            return Error("shape", "a shape needs three vertices or more"), nullptr;
        return Own(new Shape(this));
    }

    MeshIface* LoadMesh(const char* format, const char* data, uint32_t length, const char* const*) override;

    // Destroys every object still owned, so all pointers given out before are dead and must not be
    // released afterwards. The root itself stays usable.
    void ReleaseAll() override { m_objects.clear(); }

    template <class T>
    T* Own(T* object) {
        // Stored as an Object so that the root can delete it, but returned as its own type so that
        // the caller's interface pointer is formed correctly.
        m_objects.emplace_back(object);
        return object;
    }

    void Error(const char* kind, const char* text) {
        if (m_handler)
            m_handler->HandleError(kind, text);
    }

    Handler* m_handler;
    std::vector<std::unique_ptr<Object>> m_objects;
};

// Both sides are compared as Object pointers, because the interface part of the same object has
// another address. Erasing the entry deletes the object; one that is not in the list is left
// alone.
void Forget(Root* root, Object* object) {
    for (size_t i = 0; i < root->m_objects.size(); ++i) {
        if (root->m_objects[i].get() == object) {
            root->m_objects.erase(root->m_objects.begin() + (long)i);
            return;
        }
    }
}

// Put together byte by byte, so the data needs no alignment and reads the same on any byte order.
uint32_t Get32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

MeshIface* Root::LoadMesh(const char* format, const char* data, uint32_t length, const char* const*) {
    if (!format || strcmp(format, "tok") != 0)
        return Error("mesh", "unknown mesh format"), nullptr;
    const uint8_t* p = (const uint8_t*)data;
    const uint8_t* end = p + length;
    if (!data || length < 8 || Get32(p) != 0x4D434D51)
        return Error("mesh", "not a mesh"), nullptr;
    const uint32_t count = Get32(p + 4);
    p += 8;
    std::vector<Cell> cells;
    // The count is not used to reserve memory: a count larger than the data ends with an error at
    // the first cell that does not fit. A count of 0 gives a mesh with no cells, and bytes after
    // the last cell are ignored.
    for (uint32_t i = 0; i < count; ++i) {
        if (end - p < 8)
            return Error("mesh", "the mesh ends early"), nullptr;
        const uint32_t vertices = Get32(p);
        Cell cell;
        // Copying the bits gives the float without reading the buffer through a float pointer.
        uint32_t bits = Get32(p + 4);
        memcpy(&cell.height, &bits, 4);
        p += 8;
        // The range is checked before the size is worked out, and the product is 64 bits wide, so
        // a huge count cannot wrap. Four vertices need 32 more bytes after the 8 of the head.
        if (vertices < 3 || vertices > 64 || (uint64_t)(end - p) < 8ull * vertices)
            return Error("mesh", "a damaged cell"), nullptr;
        for (uint32_t k = 0; k < vertices; ++k, p += 8) {
            cell.xs.push_back((int32_t)Get32(p));
            cell.ys.push_back((int32_t)Get32(p + 4));
        }
        // Every edge starts as a wall, and the pass below opens those that match another cell's
        // edge.
        cell.neighbours.assign(vertices, -1);
        cells.push_back(std::move(cell));
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        Cell& a = cells[i];
        for (size_t k = 0; k < a.xs.size(); ++k) {
            const size_t k1 = (k + 1) % a.xs.size();
            // Stops at the first cell that matches, so an edge has at most one neighbour.
            for (size_t j = 0; j < cells.size() && a.neighbours[k] < 0; ++j) {
                const Cell& b = cells[j];
                for (size_t m = 0; m < b.xs.size() && j != i; ++m) {
                    const size_t m1 = (m + 1) % b.xs.size();
                    // Two counter-clockwise cells run along a common edge in opposite directions:
                    // (100, 0) to (100, 100) in one is (100, 100) to (100, 0) in the other. Both
                    // ends must be equal, so edges that only partly overlap stay walls.
                    if (a.xs[k] == b.xs[m1] && a.ys[k] == b.ys[m1] && a.xs[k1] == b.xs[m] && a.ys[k1] == b.ys[m])
                        a.neighbours[k] = (int)j;
                }
            }
        }
    }
    return Own(new Mesh(this, std::move(cells)));
}

// Null means that nothing blocks the way, and also that the start is off the mesh. The target's
// cell is looked up on its own and written before either return, so it is set whether or not the
// way is blocked.
CollisionIface* Mesh::FirstCollision(ShapeIface*, void*, const Pos& from, int32_t targetX, int32_t targetY,
                                     int32_t* targetCell) {
    *targetCell = Locate(targetX, targetY);
    if (from.cell < 0 || from.cell >= (int)m_cells.size())
        return nullptr;
    int endCell, wallCell, wallEdge;
    if (Walk(from.cell, from.x, from.y, targetX, targetY, &endCell, &wallCell, &wallEdge))
        return nullptr;
    const Cell& c = m_cells[wallCell];
    const size_t j = ((size_t)wallEdge + 1) % c.xs.size();
    // The casts lose nothing, as these coordinates were read as 32-bit integers.
    const int32_t edge[4] = {(int32_t)c.xs[wallEdge], (int32_t)c.ys[wallEdge], (int32_t)c.xs[j], (int32_t)c.ys[j]};
    if (s_misbehave == SI_PATH_FAR_EDGE) {
        // Nearly along the movement from (50, 50) by (50, 100): they meet at 25 times the edge.
        const int32_t far[4] = {0, 0, 1000000001, 2000000000};
        return m_root->Own(new Collision(m_root, far));
    }
    return m_root->Own(new Collision(m_root, edge));
}

// Null means that an end is off the mesh or that no chain of neighbours joins the two cells.
// Otherwise the path has at least two points, the start and the target, even when they are equal.
PathIface* Mesh::FindShortestPath(ShapeIface*, void*, const Pos& from, const Pos& to) {
    const int n = (int)m_cells.size();
    if (from.cell < 0 || from.cell >= n || to.cell < 0 || to.cell >= n)
        return nullptr;
    // Dijkstra over the cells, stepping between their shared edges' midpoints.
    std::vector<double> dist(n, INFINITY);
    std::vector<int> previous(n, -1);
    // The point where the best route so far enters each cell; it has meaning only where the
    // distance is finite.
    std::vector<double> px(n), py(n);
    using Item = std::pair<double, int>;
    // std::greater puts the smallest distance on top; by default the queue would give the largest
    // first.
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    dist[from.cell] = 0;
    px[from.cell] = from.x;
    py[from.cell] = from.y;
    queue.push({0, from.cell});
    while (!queue.empty()) {
        auto [d, u] = queue.top();
        queue.pop();
        // A cell is queued again each time its distance improves, so an older entry can turn up
        // later with a larger distance and is dropped here.
        if (d > dist[u])
            continue;
        const Cell& c = m_cells[u];
        for (size_t k = 0; k < c.xs.size(); ++k) {
            const int v = c.neighbours[k];
            if (v < 0)
                continue;
            const size_t j = (k + 1) % c.xs.size();
            // Rounded to whole units before measuring, so the distance is that of the point a Pos
            // can hold. An edge from (100, 0) to (100, 25) is crossed at (100, 13).
            const double mx = std::round((c.xs[k] + c.xs[j]) / 2), my = std::round((c.ys[k] + c.ys[j]) / 2);
            const double step = std::hypot(mx - px[u], my - py[u]);
            if (d + step < dist[v]) {
                dist[v] = d + step;
                previous[v] = u;
                px[v] = mx;
                py[v] = my;
                queue.push({dist[v], v});
            }
        }
    }
    if (!std::isfinite(dist[to.cell]))
        return nullptr;
    std::vector<Pos> raw = {{to.x, to.y, to.cell}};
    // Follows the route back from the target until the start's cell, whose previous stays -1
    // because no distance is below its 0. For cells 0, 2, 5 this gives the target, the entry to 5
    // and the entry to 2; the start is added last and the list is then turned round.
    for (int v = to.cell; previous[v] >= 0; v = previous[v])
        raw.push_back({(int32_t)px[v], (int32_t)py[v], v});
    raw.push_back(from);
    std::vector<Pos> points(raw.rbegin(), raw.rend());
    // Straighten: from each kept point, the farthest point it sees.
    std::vector<Pos> kept = {points[0]};
    // Tries the farthest point first and falls back to the next one, which needs no walk because
    // neighbouring points lie in one cell. If point 0 of 0 to 3 sees 2 but not 3, the points kept
    // are 0, 2 and 3. Each turn moves on by at least one, so the loop ends with the target kept.
    for (size_t i = 0; i + 1 < points.size();) {
        size_t far = i + 1;
        for (size_t j = points.size() - 1; j > i + 1; --j) {
            int endCell, wallCell, wallEdge;
            if (Walk(points[i].cell, points[i].x, points[i].y, points[j].x, points[j].y, &endCell, &wallCell,
                     &wallEdge)) {
                far = j;
                break;
            }
        }
        kept.push_back(points[far]);
        i = far;
    }
    return m_root->Own(new PathObject(m_root, kept));
}

// No curve is made: the result is a copy of the given points, and the lengths and turn ratios are
// ignored.
PathIface* Mesh::GenerateCurvedPath(ShapeIface*, PathIface* path, void*, int32_t, int32_t, int32_t, int32_t, float,
                                    float) {
    if (!path)
        return nullptr;
    // The caller then holds two pointers to one object, and a Release through either ends both.
    if (s_misbehave == SI_PATH_CURVED_IS_SAME)
        return path;
    std::vector<Pos> points(path->Positions(), path->Positions() + path->Size());
    // A separate object, so the given path can be released without affecting this one.
    return m_root->Own(new PathObject(m_root, std::move(points)));
}

}  // namespace

// Ordinal 1: the root interface, which reports errors to the handler.
extern "C" SiPathEngine::RootIface* SiPathEngineEntry(SiPathEngine::Handler* handler) {
    // Made on the first successful call and kept for the life of the process; later calls get the
    // same root with the objects it still owns.
    static Root* s_root;
    if (s_misbehave == SI_PATH_NULL_INTERFACE)
        return nullptr;
    if (!s_root)
        s_root = new Root(handler);
    // The newest handler replaces the one before, for objects made earlier too. It is not owned
    // here, so it must live as long as errors can be reported.
    s_root->m_handler = handler;
    return s_root;
}

// Test-only: from now on, break the promise of the given kind (0: keep them all).
extern "C" void SiPathEngineMisbehave(int kind) {
    // A value that matches no kind acts like 0, since each check compares with one kind only.
    s_misbehave = kind;
}
