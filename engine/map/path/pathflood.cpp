// The ground plane's walls, derived from the terrain: every tile triangle is
// walkable, steep or blocked by its slope; the walkable ones are flooded from
// each start point, the border of what was reached is traced into closed
// contours on the tile-corner lattice, simplified and emitted as walls.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/path/pathbuild.h"
#include "engine/map/path/pathint.h"
#include "engine/services/partition.h"

namespace {

// Turns a height grid into wall segments by passes over one shared array of triangles: classify by
// slope, mark the tiles at portals and start points, flood, then trace and simplify the border. A
// tile's two triangles lie side by side in the array, so neighbours are found by index arithmetic,
// and a ring of blocked tiles keeps that arithmetic inside the array. The passes communicate
// through flag bits, so order matters: classification overwrites whole triangles and comes before
// the marks, and the ring is written after both. PathFloodTiles goes the other way and turns
// finished trapezoids into a map of tiles.
const float TILE = 96.0f;
const int BLOCKED = 0x01;
const int STEEP = 0x02;
const int REACHED = 0x04;
// FIXED marks the tiles of a portal line or start point, NEAR_FIXED the five by five tiles around
// each of them. Border points copy their triangle's flags, which tells Simplify where a chord
// needs the extra test against fixed tiles.
const int FIXED = 0x10;
const int NEAR_FIXED = 0x20;
const int SEPARATOR = 0x40;
const float BORDER_ANGLE = 1.5707964f;
const float CHORD_DEVIATION_SQ = 18496.0f;  // 136 units
// Bounds the summed distances of all points a chord skips, so many small deviations can refuse a
// chord that each point alone would allow.
const float CHORD_DEVIATION_SUM = 300.0f;
const unsigned CHORD_FAILURES = 7;
// Corners a side: 2048 tiles of 96 units, far beyond any map.
const unsigned GRID_LIMIT = 2048;

// Radians from the horizontal. Above blocked a triangle is a wall; between steep and blocked it is
// entered only from a triangle whose angle differs by less than step.
struct Thresholds {
    float steep, blocked, step;
};
// 30, 35 and 15 degrees. HIGH_KIND is 40, 45 and 10: steeper ground is admitted, but with a
// smaller change of slope on entering it. The top byte of mapWord selects the set in Run.
const Thresholds LOW_KIND = {0.5235988f, 0.6108653f, 0.2617994f};
const Thresholds HIGH_KIND = {0.69813174f, 0.7853982f, 0.17453294f};

struct Triangle {
    float angle;
    int flags;
};

struct Point {
    float x, y;
    int flags;
};

// A directed edge between two lattice corners. Its direction keeps the reached triangle on the
// right (with y upwards), and Simplify depends on that. live turns false once a contour has taken
// the edge.
struct Edge {
    int sx, sy, ex, ey;
    unsigned type;
    unsigned triangle;
    bool live;
};

// Next edge candidates per edge type: next type, dx, dy, move, test (offsets
// in triangles, with A standing for the triangles of one row).
struct Candidate {
    unsigned type;
    int dx, dy;
    int move, moveRows;
    int test, testRows;
};
// Each row sweeps the triangles around the current edge's end corner, starting beside the edge's
// own triangle, and the first unreached one decides the next edge, so the order within a row
// matters. With 20 triangles a row, a type 0 edge of triangle 104 tests 105, 106, 87, 86 and 85,
// the last being the one across the edge. As the sweep passes through reached triangles only,
// regions that touch at a mere corner get separate contours.
const Candidate CANDIDATES[6][5] = {
    {{5, -1, 1, 0, 0, 1, 0}, {3, 0, 1, 1, 0, 2, 0}, {0, 1, 0, 2, 0, 3, -1}, {4, 1, -1, 3, -1, 2, -1}, {2, 0, -1, 2, -1, 1, -1}},
    {{4, 1, -1, 0, 0, -1, 0}, {2, 0, -1, -1, 0, -2, 0}, {1, -1, 0, -2, 0, -3, 1}, {5, -1, 1, -3, 1, -2, 1}, {3, 0, 1, -2, 1, -1, 1}},
    {{0, 1, 0, 0, 0, 1, -1}, {4, 1, -1, 1, -1, 0, -1}, {2, 0, -1, 0, -1, -1, -1}, {1, -1, 0, -1, -1, -2, 0}, {5, -1, 1, -2, 0, -1, 0}},
    {{1, -1, 0, 0, 0, -1, 1}, {5, -1, 1, -1, 1, 0, 1}, {3, 0, 1, 0, 1, 1, 1}, {0, 1, 0, 1, 1, 2, 0}, {4, 1, -1, 2, 0, 1, 0}},
    {{3, 0, 1, 0, 0, 1, 0}, {0, 1, 0, 1, 0, 2, -1}, {4, 1, -1, 2, -1, 1, -1}, {2, 0, -1, 1, -1, 0, -1}, {1, -1, 0, 0, -1, -1, 0}},
    {{2, 0, -1, 0, 0, -1, 0}, {1, -1, 0, -1, 0, -2, 1}, {5, -1, 1, -2, 1, -1, 1}, {3, 0, 1, -1, 1, 0, 1}, {0, 1, 0, 0, 1, 1, 0}},
};

uint64_t EdgeKey(int sx, int sy, int ex, int ey) {
    // Sixteen bits a coordinate are enough because PathFloodTerrain caps the grid at GRID_LIMIT
    // heights a side. The start comes before the end, so the same edge walked backwards has
    // another key.
    return (uint64_t)(uint16_t)sx | (uint64_t)(uint16_t)sy << 16 | (uint64_t)(uint16_t)ex << 32 |
           (uint64_t)(uint16_t)ey << 48;
}

class CFlood {
public:
    CFlood(const PathFloodInput& in) : m_in(in) {}
    bool Run(TArray<PathSegment>* segments);

private:
    Triangle& Tri(unsigned index) { return m_grid[index]; }
    // t = 0 is the upper left half of the tile and t = 1 the lower right, split from the top right
    // to the bottom left corner. A row holds an even number of triangles, so the lowest bit of an
    // index is t.
    Triangle& TriAt(unsigned col, unsigned row, unsigned t) { return m_grid[row * m_rowTris + 2 * col + t]; }
    bool Reached(unsigned index) const { return (m_grid[index].flags & REACHED) != 0; }
    void Classify();
    void MarkAround(unsigned col, unsigned row);
    void MarkPortals();
    bool StartCell(float x, float y, unsigned* col, unsigned* row, float* fx, float* fy) const;
    void Flood(unsigned start);
    void Extract();
    void AddEdge(unsigned type, unsigned col, unsigned row, unsigned triangle);
    bool Chain(TArray<Point>* out);
    unsigned Simplify(TArray<Point>* contour) const;
    bool CellsFixed(const Point& a, const Point& b) const;

    const PathFloodInput& m_in;
    Thresholds m_limits;
    unsigned m_w = 0, m_h = 0, m_rowTris = 0;
    float m_left = 0, m_top = 0;
    TArray<Triangle> m_grid;
    TArray<Edge> m_edges{0x1000};
    std::unordered_map<uint64_t, unsigned> m_edgeIndex;
    unsigned m_edgeHead = 0;
};

void CFlood::Classify() {
    const unsigned cols = m_in.heightCols;
    // Heights are tile corners, so 5 of them make 4 tiles: m_w is then 7, gx runs from 1 to 4,
    // column 5 is copied from column 4 below, and columns 0 and 6 are the ring.
    for (unsigned gy = 1; gy + 3 <= m_h; ++gy) {
        for (unsigned gx = 1; gx + 3 <= m_w; ++gx) {
            const float* row = m_in.heights + (size_t)(gy - 1) * cols + (gx - 1);
            const float hTL = row[0], hTR = row[1], hBL = row[cols], hBR = row[cols + 1];
            const float corners[4][3] = {{0, 0, hTL}, {TILE, 0, hTR}, {0, -TILE, hBL}, {TILE, -TILE, hBR}};
            static const unsigned ORDER[2][3] = {{0, 1, 2}, {1, 3, 2}};
            for (unsigned t = 0; t < 2; ++t) {
                const float* a = corners[ORDER[t][0]];
                const float* b = corners[ORDER[t][1]];
                const float* c = corners[ORDER[t][2]];
                const float u[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
                const float v[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
                const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
                const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                // The corner order turns n downwards: flat ground gives (0, 0, -9216), a ratio of
                // 1 and the angle 0. Without the clamp, rounding could hand acos a value just past
                // 1 and yield NaN.
                const float angle = std::acos(std::fmin(1.0f, std::fmax(-1.0f, -n[2] / length)));
                int flags = 0;
                // Bit 0 of mapWord lets a first corner at 0 or more override any slope. Without
                // that override, three heights above 40 block even a flat triangle.
                if (m_in.mapWord & 1 && a[2] >= 0)
                    flags = 0;
                else if (a[2] > 40 && b[2] > 40 && c[2] > 40)
                    flags = BLOCKED;
                else if (angle > m_limits.blocked)
                    flags = BLOCKED;
                else if (angle > m_limits.steep)
                    flags = STEEP;
                TriAt(gx, gy, t) = Triangle{angle, flags};
            }
        }
        TriAt(m_w - 2, gy, 0) = TriAt(m_w - 3, gy, 0);
        TriAt(m_w - 2, gy, 1) = TriAt(m_w - 3, gy, 1);
    }
    for (unsigned gx = 1; gx + 2 <= m_w; ++gx)
        for (unsigned t = 0; t < 2; ++t)
            TriAt(gx, m_h - 2, t) = TriAt(gx, m_h - 3, t);
}

void CFlood::MarkAround(unsigned col, unsigned row) {
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const int c = (int)col + dx, r = (int)row + dy;
            if (c < 0 || r < 0 || c >= (int)m_w || r >= (int)m_h)
                continue;
            TriAt(c, r, 0).flags |= NEAR_FIXED;
            TriAt(c, r, 1).flags |= NEAR_FIXED;
        }
    }
}

void CFlood::MarkPortals() {
    CPartitionWalk walk;
    const float bounds[4] = {m_left, m_top - TILE * m_h, m_left + TILE * m_w, m_top};
    const unsigned size[2] = {m_w, m_h};
    walk.Init(bounds, size);
    for (unsigned i = 0; i + 1 < m_in.portalPointCount; i += 2) {
        const float* a = m_in.portalPoints + 2 * i;
        if (!walk.SetSegment(a, a + 2))
            continue;
        do {
            const unsigned col = walk.GetColumn(), row = walk.GetRow();
            MarkAround(col, row);
            // Assigned, not or-ed: this clears BLOCKED and STEEP, so the flood can enter a
            // portal's tiles whatever the terrain. The angle stays and still counts when the flood
            // steps on to a steep neighbour.
            TriAt(col, row, 0).flags = FIXED | NEAR_FIXED;
            TriAt(col, row, 1).flags = FIXED | NEAR_FIXED;
        } while (walk.Step());
    }
}

// The cell of a point clamped into the grid; false when it lies outside.
bool CFlood::StartCell(float x, float y, unsigned* col, unsigned* row, float* fx, float* fy) const {
    const float right = m_left + TILE * m_w, bottom = m_top - TILE * m_h;
    const bool inside = x >= m_left && x < right && y <= m_top && y > bottom;
    // Keeps the cell usable as an index even for a point outside; rows grow as y falls. A NaN
    // takes the bound in fmax and fmin, so it lands in cell 0, 0 with inside false.
    const float cx = std::fmin(std::fmax(x, m_left), right - 1), cy = std::fmax(std::fmin(y, m_top), bottom + 1);
    const float qx = (cx - m_left) / TILE, qy = (m_top - cy) / TILE;
    *col = (unsigned)std::floor(qx);
    *row = (unsigned)std::floor(qy);
    *fx = qx - std::floor(qx);
    *fy = qy - std::floor(qy);
    return inside;
}

void CFlood::Flood(unsigned start) {
    if (m_grid[start].flags & BLOCKED)
        return;
    TArray<unsigned> queue{1024};
    unsigned head = 0;
    queue.Add(start);
    while (head < queue.Count()) {
        const unsigned index = queue[head++];
        // A triangle is marked when taken from the queue, not when added, so several neighbours
        // may have queued it; the repeats end here.
        if (Reached(index))
            continue;
        Triangle& current = Tri(index);
        current.flags |= REACHED;
        // The third neighbour lies over the tile's horizontal side: the lower right half meets the
        // upper left half of the tile below, and the other way round above.
        const unsigned across = (index & 1) ? index + m_rowTris - 1 : index - m_rowTris + 1;
        for (unsigned n : {index - 1, index + 1, across}) {
            const Triangle& next = Tri(n);
            if (next.flags & (BLOCKED | REACHED))
                continue;
            // With LOW_KIND, a triangle of 32 degrees is entered from one of 20 (12 apart) but not
            // from one of 16 (16 apart). A refused triangle stays unmarked and can still be
            // reached from another side.
            if ((next.flags & STEEP) && std::fabs(next.angle - current.angle) >= m_limits.step)
                continue;
            queue.Add(n);
        }
    }
}

void CFlood::AddEdge(unsigned type, unsigned col, unsigned row, unsigned triangle) {
    // Corners TL, TR, BL, BR of the tile as lattice points.
    const int c = (int)col, r = (int)row;
    static const int ENDS[6][4] = {{0, 0, 1, 0}, {1, 1, 0, 1}, {0, 1, 0, 0}, {1, 0, 1, 1}, {0, 1, 1, 0}, {1, 0, 0, 1}};
    const int* e = ENDS[type];
    Edge edge{c + e[0], r + e[1], c + e[2], r + e[3], type, triangle, true};
    m_edgeIndex.emplace(EdgeKey(edge.sx, edge.sy, edge.ex, edge.ey), m_edges.Count());
    m_edges.Add(edge);
}

void CFlood::Extract() {
    // Rebuilt from the REACHED flags for every start point. Those flags are not cleared in
    // between, so the edges border the union of all floods so far.
    m_edges.Trunc(0);
    m_edgeIndex.clear();
    m_edgeHead = 0;
    for (unsigned t = 0; t < 2; ++t) {
        for (unsigned row = 1; row + 1 < m_h; ++row) {
            for (unsigned col = 1; col + 1 < m_w; ++col) {
                const unsigned index = row * m_rowTris + 2 * col + t;
                if (!Reached(index))
                    continue;
                if (t == 0) {
                    if (!Reached(index + 1))
                        AddEdge(5, col, row, index);
                    if (!Reached(index - 1))
                        AddEdge(2, col, row, index);
                    if (!Reached(index - m_rowTris + 1))
                        AddEdge(0, col, row, index);
                } else {
                    if (!Reached(index + 1))
                        AddEdge(3, col, row, index);
                    if (!Reached(index - 1))
                        AddEdge(4, col, row, index);
                    if (!Reached(index + m_rowTris - 1))
                        AddEdge(1, col, row, index);
                }
            }
        }
    }
}

// Chains the border edges into closed contours and appends each simplified
// contour to out, ended by a separator point. False, with a line, when the
// edges do not close.
bool CFlood::Chain(TArray<Point>* out) {
    TArray<Point> contour{256};
    for (;;) {
        while (m_edgeHead < m_edges.Count() && !m_edges[m_edgeHead].live)
            ++m_edgeHead;
        if (m_edgeHead == m_edges.Count())
            return true;
        Edge current = m_edges[m_edgeHead];
        m_edges[m_edgeHead].live = false;
        const Edge first = current;
        contour.Trunc(0);
        contour.Add(Point{(float)current.sx, (float)current.sy, Tri(current.triangle).flags});
        for (unsigned steps = 0;; ++steps) {
            contour.Add(Point{(float)current.ex, (float)current.ey, Tri(current.triangle).flags});
            const Candidate* found = nullptr;
            for (const Candidate& c : CANDIDATES[current.type]) {
                const int test = (int)current.triangle + c.test + c.testRows * (int)m_rowTris;
                if (test >= 0 && (unsigned)test < m_grid.Count() && !Reached((unsigned)test)) {
                    found = &c;
                    break;
                }
            }
            // Each candidate stands on the triangle the one before it found
            // reached, and the last tests the triangle across the current
            // edge, which is unreached (that is why the edge exists): one of
            // them always qualifies, and this refusal guards the table alone.
            if (!found) {
                PathLogAt(LOG_ERROR, "Path: No adjacent edge at (%d, %d) of the ground", current.ex, current.ey);
                return false;
            }
            const int ex = current.ex + found->dx, ey = current.ey + found->dy;
            // Closing needs the first edge itself to come next, not just its start corner, since a
            // contour may pass through that corner more than once. It must be tested before the
            // lookup, where the first edge is no longer live and would count as a break.
            if (current.ex == first.sx && current.ey == first.sy && ex == first.ex && ey == first.ey)
                break;
            auto next = m_edgeIndex.find(EdgeKey(current.ex, current.ey, ex, ey));
            if (next == m_edgeIndex.end() || !m_edges[next->second].live || steps > m_edges.Count()) {
                PathLogAt(LOG_ERROR, "Path: the ground's border breaks at (%d, %d)", current.ex, current.ey);
                return false;
            }
            m_edges[next->second].live = false;
            current = m_edges[next->second];
        }
        for (Point& p : contour) {
            // Lattice point (1, 1) becomes the terrain's own corner, since m_left and m_top lie
            // one ring tile outside it.
            p.x = m_left + TILE * p.x;
            p.y = m_top - TILE * p.y;
        }
        const unsigned count = Simplify(&contour);
        if (count) {
            out->Append(contour.Ptr(), count);
            out->Add(Point{0, 0, SEPARATOR});
        }
    }
}

// Whether a cell on the line from a to b holds a fixed tile.
bool CFlood::CellsFixed(const Point& a, const Point& b) const {
    CPartitionWalk walk;
    const float bounds[4] = {m_left, m_top - TILE * m_h, m_left + TILE * m_w, m_top};
    const unsigned size[2] = {m_w, m_h};
    walk.Init(bounds, size);
    const float from[2] = {a.x, a.y}, to[2] = {b.x, b.y};
    if (!walk.SetSegment(from, to))
        return false;
    do {
        const unsigned index = walk.GetRow() * m_rowTris + 2 * walk.GetColumn();
        if ((m_grid[index].flags | m_grid[index + 1].flags) & FIXED)
            return true;
    } while (walk.Step());
    return false;
}

unsigned CFlood::Simplify(TArray<Point>* contour) const {
    const unsigned n = contour->Count();
    if (n < 3)
        return 0;
    const TArray<Point>& p = *contour;
    TArray<Point> out{64};
    out.Add(p[0]);
    unsigned anchor = 0;
    // Greedy: from each anchor the farthest acceptable point becomes the next one. A failed chord
    // does not end the search, as a longer one may pass again; only CHORD_FAILURES failures in a
    // row do. The next point is the fallback, so the loop always advances.
    while (anchor + 1 < n) {
        const Point& a = p[anchor];
        unsigned best = anchor + 1, failures = 0;
        for (unsigned c = anchor + 2; c < n && failures < CHORD_FAILURES; ++c) {
            const float d[2] = {p[c].x - a.x, p[c].y - a.y};
            float inverse = d[0] * d[0] + d[1] * d[1];
            // The chord back to the contour's first point has no length.
            if (inverse != 0)
                MathFastInverse(&inverse);
            bool pass = true;
            float sum = 0;
            for (unsigned i = anchor + 1; i < c && pass; ++i) {
                const float v[2] = {p[i].x - a.x, p[i].y - a.y};
                // Reached ground is on the right of the contour, so a skipped point right of the
                // chord would mean that the chord cuts through unreached ground.
                if (v[1] * d[0] - v[0] * d[1] < 0) {
                    pass = false;
                    break;
                }
                // For the chord back to the start, d and inverse are 0, so t is 0 and the distance
                // is taken to the anchor. This removes tiny contours: a lone unreached triangle
                // away from fixed tiles has distances of 96 and at most 135.8, within both limits,
                // and shrinks to a single point.
                const float t = std::fmin(1.0f, std::fmax(0.0f, (d[0] * v[0] + d[1] * v[1]) * inverse));
                const float e[2] = {v[0] - t * d[0], v[1] - t * d[1]};
                const float eSq = e[0] * e[0] + e[1] * e[1];
                sum += std::sqrt(eSq);
                pass = eSq <= CHORD_DEVIATION_SQ && sum <= CHORD_DEVIATION_SUM &&
                       !((p[i].flags & NEAR_FIXED) && CellsFixed(a, p[c]));
            }
            if (pass) {
                best = c;
                failures = 0;
            } else {
                ++failures;
            }
        }
        const Point& b = p[best];
        const Point& last = *out.Top();
        if (b.x != last.x || b.y != last.y) {
            const unsigned k = out.Count();
            if (k >= 2) {
                const Point& o = out[k - 2];
                // A zero cross product means the last point lies on the line from the one before
                // it to b and adds no corner.
                const float cross = (last.x - o.x) * (b.y - o.y) - (last.y - o.y) * (b.x - o.x);
                if (cross == 0)
                    out.Pop();
            }
            out.Add(b);
        }
        anchor = best;
    }
    if (out.Count() >= 4) {
        for (unsigned q = 1; q + 1 < out.Count(); ++q) {
            const Point& prev = out[q - 1];
            const Point& next = q + 2 == out.Count() ? out[0] : out[q + 1];
            Point& here = out[q];
            const float u[2] = {prev.x - here.x, prev.y - here.y};
            const float w[2] = {next.x - here.x, next.y - here.y};
            const float d = u[0] * w[0] + u[1] * w[1];
            const float uu = u[0] * u[0] + u[1] * u[1], ww = w[0] * w[0] + w[1] * w[1];
            // Right and obtuse corners stay. A side of no length also gives 0 and leaves here,
            // before the division by uu * ww.
            if (d <= 0)
                continue;
            const float c = d * d / (uu * ww);
            // c is the squared cosine of the corner: above 0.75 it is sharper than 30 degrees,
            // above about 0.5 sharper than 45, which counts only if a side is at most 136 long.
            // The corner moves to the foot of the perpendicular from the nearer neighbour onto the
            // longer side. With here at (0, 0), prev (96, 0) and next (192, 96), c is 0.8, scale
            // 0.4, and here becomes (77, 38).
            if (c > 0.75f || (c > 0.4999999701976776f && (uu <= CHORD_DEVIATION_SQ || ww <= CHORD_DEVIATION_SQ))) {
                const float* by = uu <= ww ? w : u;
                const float scale = d / (uu <= ww ? ww : uu);
                here.x = (float)MathRoundToInt(here.x + by[0] * scale);
                here.y = (float)MathRoundToInt(here.y + by[1] * scale);
            }
        }
    }
    TArray<Point> kept{64};
    for (const Point& q : out)
        if (!kept.Count() || q.x != kept.Top()->x || q.y != kept.Top()->y)
            kept.Add(q);
    // The closing point repeats the first, so four points are a triangle, the least that encloses
    // ground.
    if (kept.Count() < 4)
        return 0;
    contour->Assign(kept.Ptr(), kept.Count());
    return kept.Count();
}

bool CFlood::Run(TArray<PathSegment>* segments) {
    m_limits = (m_in.mapWord >> 24) < 2 ? LOW_KIND : HIGH_KIND;
    m_w = m_in.heightCols + 2;
    m_h = m_in.heightRows + 2;
    m_rowTris = 2 * m_w;
    m_left = m_in.cornerX - TILE;
    m_top = m_in.cornerY + TILE;
    m_grid.SetCount(m_w * m_h * 2);
    m_grid.ClearRange(0, m_grid.Count());
    Classify();
    MarkPortals();
    for (unsigned i = 0; i < m_in.startCount; ++i) {
        unsigned col, row;
        float fx, fy;
        const bool inside =
            StartCell(m_in.startPoints[2 * i], m_in.startPoints[2 * i + 1], &col, &row, &fx, &fy);
        MarkAround(col, row);
        if (inside) {
            TriAt(col, row, 0).flags = FIXED | NEAR_FIXED;
            TriAt(col, row, 1).flags = FIXED | NEAR_FIXED;
        }
    }
    // Written after the marks, so a portal or start point in the ring cannot open it. Flood and
    // Extract read neighbours without a bounds test and depend on these tiles being blocked.
    for (unsigned x = 0; x < m_w; ++x) {
        for (unsigned t = 0; t < 2; ++t) {
            TriAt(x, 0, t) = Triangle{BORDER_ANGLE, BLOCKED};
            TriAt(x, m_h - 1, t) = Triangle{BORDER_ANGLE, BLOCKED};
        }
    }
    for (unsigned y = 0; y < m_h; ++y) {
        for (unsigned t = 0; t < 2; ++t) {
            TriAt(0, y, t) = Triangle{BORDER_ANGLE, BLOCKED};
            TriAt(m_w - 1, y, t) = Triangle{BORDER_ANGLE, BLOCKED};
        }
    }
    TArray<Point> points{0x10000};
    for (unsigned i = 0; i < m_in.startCount; ++i) {
        unsigned col, row;
        float fx, fy;
        StartCell(m_in.startPoints[2 * i], m_in.startPoints[2 * i + 1], &col, &row, &fx, &fy);
        // The tile's diagonal is fx + fy = 1. A point at (0.7, 0.6) starts in the lower right
        // triangle, one at (0.2, 0.3) or on the diagonal itself in the upper left.
        Flood(row * m_rowTris + 2 * col + (fx + fy > 1 ? 1 : 0));
        Extract();
        points.Trunc(0);
        if (!Chain(&points))
            return false;
        for (unsigned k = 0; k + 1 < points.Count(); ++k) {
            const Point& a = points[k];
            const Point& b = points[k + 1];
            // Skips the pairs that touch a separator, which would otherwise join two contours by a
            // wall.
            if ((a.flags | b.flags) & SEPARATOR)
                continue;
            PathSegment s;
            if (PathSegmentMake(a.x, a.y, b.x, b.y, 0, -1, &s))
                segments->Add(s);
        }
    }
    return true;
}

}  // namespace

bool PathFloodTerrain(const PathFloodInput& input, TArray<PathSegment>* segments) {
    ASSERT(input.heights || !input.heightCols || !input.heightRows);
    if (input.portalPointCount % 2) {
        PathLogAt(LOG_ERROR, "Path: the portal points of the ground come in an odd number (%u)", input.portalPointCount);
        return false;
    }
    if (input.heightCols < 2 || input.heightRows < 2 || input.heightCols > GRID_LIMIT || input.heightRows > GRID_LIMIT) {
        PathLogAt(LOG_ERROR, "Path: a ground of %u x %u heights has no tiles to flood", input.heightCols,
                  input.heightRows);
        return false;
    }
    CFlood flood(input);
    if (!flood.Run(segments))
        return false;
    const unsigned n = segments->Count();
    CRandomStream random(0);
    for (unsigned i = n; i--;) {
        // The shuffle covers the whole array, including segments the caller had in it before. The
        // seed is a constant, so the order does not vary with time or run. With no segments the
        // loop is not entered and nothing is divided by n.
        const unsigned r = random.Next() % n;
        std::swap((*segments)[i], (*segments)[r]);
    }
    return true;
}

// Fills tileMap row by row from the top, with 0 for tiles the ground plane's trapezoids cover and
// 1 for the rest. A path without a map rectangle gives an empty map; one without planes gives all
// 1.
void PathFloodTiles(const Path* path, unsigned tileDims[2], TArray<uint8_t>* tileMap) {
    ASSERT(path);
    ASSERT(tileDims && tileMap);
    const PathRect& rect = path->mapRect;
    const int cols = path->hasMapRect ? MathRoundToInt((rect.x1 - rect.x0) / TILE) : 0;
    const int rows = path->hasMapRect ? MathRoundToInt((rect.y1 - rect.y0) / TILE) : 0;
    tileDims[0] = (unsigned)std::max(cols, 0);
    tileDims[1] = (unsigned)std::max(rows, 0);
    tileMap->SetCount(tileDims[0] * tileDims[1]);
    if (tileMap->Count())
        memset(tileMap->Ptr(), 1, tileMap->Count());
    const PathStaticData* data = path->staticData;
    if (!data->map.Count() || !tileMap->Count())
        return;
    const PathMap& ground = data->map[0];
    const float cornerX = rect.x0, cornerY = rect.y1;
    for (unsigned i = 0; i < ground.trapezoidCount; ++i) {
        const PathTrapezoid& t = ground.trapezoids[i];
        // A trapezoid of no height would divide by zero in the slopes below.
        if (t.upperY == t.lowerY)
            continue;
        float u = t.upperLeftX - cornerX, o = t.upperRightX - cornerX;
        float ty = cornerY - t.upperY;
        const float by = cornerY - t.lowerY;
        const float height = t.upperY - t.lowerY;
        // How far the left edge shifts for each tile downwards; sr is the same for the right edge.
        const float sl = TILE * (t.lowerLeftX - t.upperLeftX) / height;
        const float sr = TILE * (t.lowerRightX - t.upperRightX) / height;
        for (; ty < by; u += sl, o += sr, ty += TILE) {
            // Rows and columns outside the map (the ground reaches past its
            // right and bottom edges, and damaged data anywhere) are skipped.
            const float row = std::floor(ty / TILE);
            if (o < u || row < 0 || row >= (float)tileDims[1])
                continue;
            const float first = std::floor(u / TILE);
            // Counts whole tile widths from the first tile: u = 100 and o = 250 give first 1 and a
            // width of 150, which holds one tile, so tiles 1 and 2 are cleared.
            const float last = first + std::floor((o - u) / TILE);
            const float from = std::max(first, 0.0f), to = std::min(last, (float)tileDims[0] - 1);
            for (float c = from; c <= to; ++c)
                (*tileMap)[(unsigned)row * tileDims[0] + (unsigned)c] = 0;
        }
    }
}
