// The zone BSP: a two-dimensional partition built from a zone's edges, for
// point-in-zone tests, the same with a margin from the boundary, and whether a
// segment crosses the boundary. The inside lies on the front side (s > 0) of
// every edge; a missing front child means inside, a missing back child
// outside. Queries walk explicit stacks.
#include "base/rtl/random.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/zones/znint.h"

namespace {

// Cuts this close to either end are not made. Neighbouring edges share a vertex, so their lines
// meet at t near 0 or 1, and cutting there would leave slivers without a usable direction.
const float SPLIT_MIN = 0.0001f;
const float SPLIT_MAX = 0.9999f;

struct Segment {
    float origin[2];
    float direction[2];
};

// Positive to the right of the node's direction, and scaled by its length: with direction (0, 10)
// a point 3 to the right gives 30. Inside being the positive side, outlines run clockwise with y
// up.
float Side(const ZoneBspNode& node, const float p[2]) {
    return (p[0] - node.origin[0]) * node.direction[1] - (p[1] - node.origin[1]) * node.direction[0];
}

const ZoneBspNode& Node(const ZoneTable* table, int32_t index) {
    return table->nodes[(unsigned)index];
}

int32_t AddNode(ZoneTable* table, const Segment& s) {
    const int32_t index = (int32_t)table->nodes.Count();
    table->nodes.Add(ZoneBspNode{{s.origin[0], s.origin[1]}, {s.direction[0], s.direction[1]}, -1, -1});
    return index;
}

// The segment cut at t: the part from its start and the rest.
void Split(const Segment& s, float t, Segment* head, Segment* tail) {
    const float at[2] = {s.origin[0] + t * s.direction[0], s.origin[1] + t * s.direction[1]};
    *head = {{s.origin[0], s.origin[1]}, {at[0] - s.origin[0], at[1] - s.origin[1]}};
    *tail = {{at[0], at[1]}, {s.origin[0] + s.direction[0] - at[0], s.origin[1] + s.direction[1] - at[1]}};
}

// The work stack is shared through the table. Insert and ZnZoneClassifySegment both empty it
// first, so neither may run inside the other.
void Push(ZoneTable* table, int32_t node, const Segment& s) {
    table->work.Add(ZoneTable::Work{node, {s.origin[0], s.origin[1]}, {s.direction[0], s.direction[1]}});
}

Segment Pop(ZoneTable* table, int32_t* node) {
    const ZoneTable::Work w = table->work.Pop();
    *node = w.node;
    return Segment{{w.origin[0], w.origin[1]}, {w.direction[0], w.direction[1]}};
}

// A part goes to a child: a new node when there is none, else on down.
void Hand(ZoneTable* table, int32_t parent, bool front, const Segment& part) {
    const int32_t child = front ? Node(table, parent).front : Node(table, parent).back;
    if (child >= 0) {
        Push(table, child, part);
        return;
    }
    const int32_t made = AddNode(table, part);
    // Looked up again after AddNode, which may have moved the node array.
    ZoneBspNode& p = table->nodes[(unsigned)parent];
    (front ? p.front : p.back) = made;
}

// Sends an edge down from the root. Wherever a node's line cuts it, the two parts go on
// separately, and a part that reaches a missing child becomes a node there.
void Insert(ZoneTable* table, int32_t root, const Segment& segment) {
    table->work.Trunc(0);
    Push(table, root, segment);
    while (table->work.Count()) {
        int32_t c;
        Segment s = Pop(table, &c);
        for (;;) {
            const ZoneBspNode& node = Node(table, c);
            float t, u;
            // Only t is tested: a node divides the plane by its whole line, so where u falls along
            // the node's own edge does not matter.
            if (MathIntersectLines(s.origin, s.direction, node.origin, node.direction, &t, &u) && t > SPLIT_MIN &&
                t < SPLIT_MAX) {
                Segment head, tail;
                Split(s, t, &head, &tail);
                // Decided before the first Hand, because adding a node may move the array that
                // node refers to.
                const bool headBack = Side(node, s.origin) < 0;
                Hand(table, c, !headBack, head);
                Hand(table, c, headBack, tail);
                break;
            }
            // The middle tells the side, since an end may lie on the node's line, where rounding
            // alone would decide.
            const float mid[2] = {s.origin[0] + s.direction[0] / 2, s.origin[1] + s.direction[1] / 2};
            const bool front = Side(node, mid) > 0;
            const int32_t child = front ? node.front : node.back;
            if (child < 0) {
                Hand(table, c, front, s);
                break;
            }
            c = child;
        }
    }
}

}  // namespace

void ZnBspBuild(ZoneTable* table, IZones::Zone* zone) {
    const unsigned n = zone->vertexCount;
    ASSERT_TEXT(n > 2, "zone->vertexCount > 2");
    const ZoneVertex* v = &table->vertices[zone->firstVertex];
    TArray<Segment> edges;
    // Only n - 1 edges are shuffled; the edge from the last vertex back to the first goes in
    // separately at the end. v stays valid throughout, as only nodes and work grow here.
    edges.SetCountExact(n - 1);
    for (unsigned i = 0; i + 1 < n; ++i)
        edges[i] = {{v[i].x, v[i].y}, {v[i + 1].x - v[i].x, v[i + 1].y - v[i].y}};
    // A fixed shuffle keeps long regular outlines from becoming a list.
    CRandomStream random(0);
    for (unsigned i = 0; i + 1 < n; ++i) {
        const unsigned j = random.Next() % (n - 1);
        const Segment swap = edges[i];
        edges[i] = edges[j];
        edges[j] = swap;
    }
    zone->bspRoot = AddNode(table, edges[0]);
    for (unsigned i = 1; i < edges.Count(); ++i)
        Insert(table, zone->bspRoot, edges[i]);
    Insert(table, zone->bspRoot, Segment{{v[n - 1].x, v[n - 1].y}, {v[0].x - v[n - 1].x, v[0].y - v[n - 1].y}});
}

bool ZnZoneContains(const ZoneTable* table, const IZones::Zone* zone, const float point[2]) {
    int32_t c = zone->bspRoot;
    for (;;) {
        const ZoneBspNode& node = Node(table, c);
        if (Side(node, point) <= 0) {
            if (node.back < 0)
                return false;
            c = node.back;
        } else {
            if (node.front < 0)
                return true;
            c = node.front;
        }
    }
}

// The point passes when no walk ends outside. Near a line both children are walked with the same
// point, and a missing child there fails the test even if it is the front one. Distance is taken
// to the whole line, not to the edge. With r at 0 the result equals ZnZoneContains.
bool ZnZoneContainsWithMargin(ZoneTable* table, const IZones::Zone* zone, const float point[2], float r) {
    TArray<int32_t>& stack = table->nodeStack;
    stack.Trunc(0);
    stack.Add(zone->bspRoot);
    const float r2 = r * r;
    while (stack.Count()) {
        int32_t c = stack.Pop();
        for (;;) {
            const ZoneBspNode& node = Node(table, c);
            const float side = Side(node, point);
            const float length2 = node.direction[0] * node.direction[0] + node.direction[1] * node.direction[1];
            // side / |direction| is the distance from the node's line.
            if (side * side < r2 * length2) {
                if (node.front < 0 || node.back < 0)
                    return false;
                stack.Add(node.front);
                stack.Add(node.back);
                break;
            }
            if (side <= 0) {
                if (node.back < 0)
                    return false;
                c = node.back;
            } else {
                if (node.front < 0)
                    break;
                c = node.front;
            }
        }
    }
    return true;
}

// Cuts the segment wherever it crosses a node's line and follows every part to a missing child.
// The return value tells that some part ended inside, allInside that none ended outside; a segment
// crossing the outline gives true and false.
bool ZnZoneClassifySegment(ZoneTable* table, const IZones::Zone* zone, const float origin[2],
                           const float direction[2], bool* allInside) {
    bool all = true, some = false;
    table->work.Trunc(0);
    Push(table, zone->bspRoot, Segment{{origin[0], origin[1]}, {direction[0], direction[1]}});
    while (table->work.Count()) {
        int32_t c;
        Segment s = Pop(table, &c);
        for (;;) {
            const ZoneBspNode& node = Node(table, c);
            const float end[2] = {s.origin[0] + s.direction[0], s.origin[1] + s.direction[1]};
            const float a = Side(node, s.origin), b = Side(node, end);
            if ((a < 0 && b > 0) || (a > 0 && b < 0)) {
                Segment head, tail;
                // Side changes linearly along the segment, so with a = 3 and b = -1 the line is
                // met at 3 / 4. The signs differ, so a - b is not zero.
                Split(s, a / (a - b), &head, &tail);
                const Segment& front = a > 0 ? head : tail;
                const Segment& back = a > 0 ? tail : head;
                if (node.front < 0)
                    some = true;
                else
                    Push(table, node.front, front);
                if (node.back < 0)
                    all = false;
                else
                    Push(table, node.back, back);
                break;
            }
            if (a <= 0) {
                if (node.back < 0) {
                    all = false;
                    break;
                }
                c = node.back;
            } else {
                if (node.front < 0) {
                    some = true;
                    break;
                }
                c = node.front;
            }
        }
    }
    *allInside = all;
    return some;
}
