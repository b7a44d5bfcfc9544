// The cell walk and the polygon routines of the partition.
#include <cmath>
#include <limits>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/rtlmath.h"
#include "engine/services/partition.h"

// Comes before SetSegment or Begin, which rely on the cell sizes worked out here. It also lifts
// the cell limit that an earlier Begin left. Both sizes must be above zero, since they are
// divisors.
void CPartitionWalk::Init(const float bounds[4], const unsigned size[2]) {
    m_restricted = 0;
    for (unsigned i = 0; i < 4; ++i)
        m_bounds[i] = bounds[i];
    m_size[0] = size[0];
    m_size[1] = size[1];
    m_cellWidth = (bounds[2] - bounds[0]) / (float)size[0];
    m_cellHeight = (bounds[3] - bounds[1]) / (float)size[1];
}

// The direction is made unit length, so m_remaining counts world units: from (0, 0) to (30, 40) it
// is 50 with direction (0.6, 0.8). When both ends coincide the direction stays zero, so the walk
// has at most its first cell and Step returns 0.
unsigned CPartitionWalk::SetSegment(const float start[2], const float target[2]) {
    const float d[2] = {target[0] - start[0], target[1] - start[1]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1]);
    m_point[0] = start[0];
    m_point[1] = start[1];
    m_remaining = length;
    m_direction[0] = length ? d[0] / length : 0;
    m_direction[1] = length ? d[1] / length : 0;
    return Locate();
}

unsigned CPartitionWalk::Begin(const float start[2], const float direction[2], const float limit[4]) {
    const float* b = m_bounds;
    m_restricted = 1;
    // The direction is taken as given, not normalised. Infinity stays infinity when Cross
    // subtracts from it, so only the allowed cells end a ray.
    m_remaining = std::numeric_limits<float>::infinity();
    m_point[0] = start[0];
    m_point[1] = start[1];
    m_direction[0] = direction[0];
    m_direction[1] = direction[1];
    // The allowed range is half open: first column and row included, last excluded. Rows count
    // from the north, so the limit's upper y gives the first row. With cells 96 wide from x 0, a
    // limit from 100 to 300 gives floor 1 and ceiling 4, that is columns 1 to 3.
    m_allowed[0] = (unsigned)MathFloorToInt((MathMax(limit[0], b[0]) - b[0]) / m_cellWidth);
    m_allowed[1] = (unsigned)MathFloorToInt((b[3] - MathMin(limit[3], b[3])) / m_cellHeight);
    m_allowed[2] = (unsigned)MathCeilToInt((MathMin(limit[2], b[2]) - b[0]) / m_cellWidth);
    m_allowed[3] = (unsigned)MathCeilToInt((b[3] - MathMax(limit[1], b[1])) / m_cellHeight);
    return Locate();
}

// s measures along the walk in multiples of the direction, t is the fraction along the edge. Point
// and remaining length change only on a hit, so Step can try one edge after another.
bool CPartitionWalk::Cross(const Edge& edge) {
    float s, t;
    if (!MathIntersectLines(m_point, m_direction, edge.start, edge.vector, &s, &t))
        return false;
    if (t < 0 || t > 1 || s < 0 || s > m_remaining)
        return false;
    m_point[0] += m_direction[0] * s;
    m_point[1] += m_direction[1] * s;
    m_remaining -= s;
    return true;
}

unsigned CPartitionWalk::Locate() {
    const float* b = m_bounds;
    // Half open: a point exactly on the east or north bound goes through the entry search below,
    // and with a zero direction it has no first cell.
    const bool inside = m_point[0] >= b[0] && m_point[0] < b[2] && m_point[1] >= b[1] && m_point[1] < b[3];
    if (!inside) {
        if (!m_direction[0] && !m_direction[1])
            return 0;
        const float w = b[2] - b[0], h = b[3] - b[1];
        const Edge sides[4] = {{{b[0], b[3]}, {w, 0}}, {{b[2], b[1]}, {-w, 0}}, {{b[2], b[3]}, {0, -h}},
                               {{b[0], b[1]}, {0, h}}};
        // Starting from the remaining length rejects sides the segment ends short of; the nearest
        // side that is left is where the walk enters the grid.
        float best = m_remaining;
        bool found = false;
        for (const Edge& side : sides) {
            float s, t;
            if (MathIntersectLines(m_point, m_direction, side.start, side.vector, &s, &t) && t >= 0 && t <= 1 &&
                s >= 0 && s <= best) {
                best = s;
                found = true;
            }
        }
        if (!found)
            return 0;
        m_point[0] += m_direction[0] * best;
        m_point[1] += m_direction[1] * best;
        m_remaining -= best;
    }
    // Rounding can leave the entry point slightly outside the bounds, and a negative offset would
    // become a huge unsigned column or row. The minimum below then puts points on the east or
    // south bound into the last cell.
    const float x = MathMin(MathMax(m_point[0], b[0]), b[2]);
    const float y = MathMin(MathMax(m_point[1], b[1]), b[3]);
    const unsigned column = (unsigned)MathFloorToInt((x - b[0]) / m_cellWidth);
    const unsigned row = (unsigned)MathFloorToInt((b[3] - y) / m_cellHeight);
    m_cell[0] = column < m_size[0] - 1 ? column : m_size[0] - 1;
    m_cell[1] = row < m_size[1] - 1 ? row : m_size[1] - 1;
    if (m_restricted && !(m_cell[0] >= m_allowed[0] && m_cell[0] < m_allowed[2] && m_cell[1] >= m_allowed[1] &&
                          m_cell[1] < m_allowed[3]))
        return 0;
    const float x0 = m_cellWidth * (float)m_cell[0] + b[0];
    const float y1 = b[3] - m_cellHeight * (float)m_cell[1];
    const float x1 = x0 + m_cellWidth, y0 = y1 - m_cellHeight;
    // GetCell reads the cell's rectangle back from these start points, so each edge must start on
    // the coordinate it stands for.
    m_edges[EDGE_TOP] = {{x0, y1}, {m_cellWidth, 0}};
    m_edges[EDGE_BOTTOM] = {{x1, y0}, {-m_cellWidth, 0}};
    m_edges[EDGE_WEST] = {{x0, y0}, {0, m_cellHeight}};
    m_edges[EDGE_EAST] = {{x1, y1}, {0, -m_cellHeight}};
    return 1;
}

void CPartitionWalk::MoveEdges(float dx, float dy) {
    for (Edge& edge : m_edges) {
        edge.start[0] += dx;
        edge.start[1] += dy;
    }
}

// Tests only the edges the direction heads for, so the edge just crossed is not hit again. Rows go
// first: a walk through a corner changes row, then column on the next call. When no edge is
// reached within the remaining length, the walk ends in this cell.
unsigned CPartitionWalk::Step() {
    if (m_direction[1] > 0 && Cross(m_edges[EDGE_TOP])) {
        // Going north from row 0 wraps to the largest unsigned value, which fails the upper limit
        // checks below and so ends the walk.
        --m_cell[1];
        MoveEdges(0, m_cellHeight);
    } else if (m_direction[1] < 0 && Cross(m_edges[EDGE_BOTTOM])) {
        ++m_cell[1];
        MoveEdges(0, -m_cellHeight);
    } else if (m_direction[0] > 0 && Cross(m_edges[EDGE_EAST])) {
        ++m_cell[0];
        MoveEdges(m_cellWidth, 0);
    } else if (m_direction[0] < 0 && Cross(m_edges[EDGE_WEST])) {
        --m_cell[0];
        MoveEdges(-m_cellWidth, 0);
    } else {
        return 0;
    }
    if (m_restricted)
        return m_cell[0] >= m_allowed[0] && m_cell[0] < m_allowed[2] && m_cell[1] >= m_allowed[1] &&
               m_cell[1] < m_allowed[3];
    return m_cell[0] < m_size[0] && m_cell[1] < m_size[1];
}

void CPartitionWalk::GetCell(float rect[4]) const {
    rect[0] = m_edges[EDGE_WEST].start[0];
    rect[1] = m_edges[EDGE_BOTTOM].start[1];
    rect[2] = m_edges[EDGE_EAST].start[0];
    rect[3] = m_edges[EDGE_TOP].start[1];
}

// Counts how often the outline winds round the point, so either vertex order works, and an empty
// polygon gives 0. For the square (0,0), (10,0), (10,10), (0,10) and the point (5,5), the rising
// edge at x 10 gives c = 50 and adds one; the falling edge at x 0 also gives 50 and subtracts
// nothing.
unsigned PartitionPointInPolygon(PartitionPoint point, const TArray<PartitionPoint>& polygon) {
    const unsigned count = polygon.Count();
    int winding = 0;
    for (unsigned i = 0; i < count; ++i) {
        const PartitionPoint a = polygon[i], b = polygon[(i + 1) % count];
        // Truncated: a point within a unit of an edge's line counts as on it. The products are taken in
        // double and truncated to 64 bits: across a whole map they pass the range of an int.
        const double along = (double)(b.x - a.x) * (double)(point.y - a.y);
        const double across = (double)(point.x - a.x) * (double)(b.y - a.y);
        const int64_t c = (int64_t)(along - across);
        // Each edge includes its lower end but not its upper one, so a vertex shared by two rising
        // edges counts once and horizontal edges never count.
        if (a.y <= point.y && point.y < b.y && c > 0)
            ++winding;
        else if (b.y <= point.y && point.y < a.y && c < 0)
            --winding;
    }
    return winding != 0;
}

// Takes two passes, as distances need the finished centre. The corners (0,0), (4,0), (4,2), (0,2)
// give centre (2,1) and squared radius 5. Without points the outputs are left untouched.
bool PartitionPolygonCentroid(const TArray<PartitionPoint>& polygon, PartitionPoint* centre, float* radiusSq) {
    const unsigned count = polygon.Count();
    if (!count)
        return false;
    PartitionPoint sum = {0, 0};
    for (const PartitionPoint& p : polygon) {
        sum.x += p.x;
        sum.y += p.y;
    }
    *centre = {sum.x / (float)count, sum.y / (float)count};
    *radiusSq = 0;
    for (const PartitionPoint& p : polygon) {
        const float dx = p.x - centre->x, dy = p.y - centre->y;
        *radiusSq = MathMax(*radiusSq, dx * dx + dy * dy);
    }
    return true;
}
