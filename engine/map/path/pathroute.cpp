// The route builder: pulls a string through the corridor the search found (a
// funnel over the shared edges and portals) and writes its corners, a point on
// every portal where the route changes plane, and the target.
#include <cmath>

#include "base/rtl/rtlmath.h"
#include "engine/map/path/pathint.h"

using IPath::PathNode;

namespace {

// A corridor longer than this is taken as broken data.
const unsigned ROUTE_STEP_LIMIT = 3000;

// One edge of the funnel. crossingCount is how many portal crossings were recorded when the edge
// was set, so that MoveApex can drop the later ones.
struct Side {
    PathLocated point;
    unsigned crossingCount;
};

struct Builder {
    Path* path;
    Side left, right;
    // Vectors from the apex to the two sides; zero after the apex moves, until the next passage
    // opens the funnel again.
    float leftDir[2], rightDir[2];
    PathLocated apex;
    unsigned m_map;
    // The last point offered to Output, kept even when the array had no room for it.
    float lastOut[3];  // x, y, plane
    PathLocated start, target;
    PathWaypoint *begin, *end, *limit;
};

void Output(Builder* b, float x, float y, unsigned plane, const void* trapezoid) {
    if (x == b->lastOut[0] && y == b->lastOut[1] && (float)plane == b->lastOut[2])
        return;
    b->lastOut[0] = x;
    b->lastOut[1] = y;
    b->lastOut[2] = (float)plane;
    // A full array drops further points without an error, so the caller gets the front part of the
    // route.
    if (b->end == b->limit)
        return;
    const PathWaypoint point = {x, y, plane, trapezoid};
    // The same place on another plane replaces the entry: (5,5) on plane 0, then (5,5) on plane 2,
    // leaves one waypoint, on plane 2.
    if (b->end > b->begin && b->end[-1].x == x && b->end[-1].y == y)
        b->end[-1] = point;
    else
        *b->end++ = point;
}

// Writes the crossings on the way from the apex to t, then t itself.
void EmitTo(Builder* b, const PathLocated& t) {
    TArray<PathCrossing>& crossings = b->path->pathState.crossings;
    const float a[2] = {b->apex.x, b->apex.y};
    const float toT[2] = {t.x - a[0], t.y - a[1]};
    for (const PathCrossing& c : crossings) {
        const float s[2] = {c.x, c.y};
        const float d[2] = {c.dx, c.dy};
        float u = 0, v;
        // u runs along the crossing from its top (0) to its bottom (1). A crossing of no length,
        // or one the line does not intersect, uses its top end.
        if ((d[0] != 0 || d[1] != 0) && !MathIntersectLines(s, d, a, toT, &u, &v))
            u = 0;
        float point[2];
        // A small overshoot is kept as computed, a larger one is clamped to the end: u = 1.005
        // stays, u = 1.2 becomes the bottom end.
        if (u < -0.01f) {
            point[0] = s[0];
            point[1] = s[1];
        } else if (u > 1.01f) {
            point[0] = s[0] + d[0];
            point[1] = s[1] + d[1];
        } else {
            point[0] = s[0] + u * d[0];
            point[1] = s[1] + u * d[1];
        }
        Output(b, point[0], point[1], c.plane, c.trapezoid);
    }
    // These crossings are written; the next leg records its own.
    crossings.Clear();
    Output(b, t.x, t.y, t.plane, t.trapezoid);
}

// The apex moves to a side: the route is written up to it and the funnel
// starts again there.
void MoveApex(Builder* b, const Side& side) {
    TArray<PathCrossing>& crossings = b->path->pathState.crossings;
    // Crossings recorded after this side was set lie beyond the new apex. They must not be written
    // now, and the walk records them again if it passes them.
    if (crossings.Count() > side.crossingCount)
        crossings.SetCount(side.crossingCount);
    EmitTo(b, side.point);
    b->apex = side.point;
    b->m_map = side.point.plane;
    b->left = side;
    b->right = side;
    // Cleared only after both copies: side may refer to b->left or b->right itself.
    b->left.crossingCount = b->right.crossingCount = 0;
    b->leftDir[0] = b->leftDir[1] = b->rightDir[0] = b->rightDir[1] = 0;
}

// May be null when the search has no node for the trapezoid; the main loop then logs it and stops.
PathNode* NodeOf(const Builder* b, const PathLocated& point) {
    return b->path->pathState.nodeByTrapezoid[PathLocatedTrapezoid(point)->id];
}

bool IsListed(const PathPortal* portal, const PathTrapezoid* o) {
    if (!portal->pair)
        return false;
    for (unsigned i = 0; i < portal->pair->trapezoidCount; ++i) {
        if (portal->pair->trapezoids[i] == o)
            return true;
    }
    return false;
}

// The passage from m to o: P1 on the funnel's left, P2 on its right. False when
// o is no neighbour of m.
bool FindPassage(Builder* b, unsigned plane, const PathTrapezoid* m, PathTrapezoid* o, float p1[2], float p2[2]) {
    // Going up, the passage is the overlap of m's top and o's bottom: a top from 0 to 10 and a
    // bottom from 4 to 20 give P1 at 4 and P2 at 10.
    if (o == m->upperNeighbours[0] || o == m->upperNeighbours[1]) {
        p1[0] = MathMax(m->upperLeftX, o->lowerLeftX);
        p2[0] = MathMin(m->upperRightX, o->lowerRightX);
        p1[1] = p2[1] = m->upperY;
        return true;
    }
    // Going down, left and right swap, so P1 takes the larger x.
    if (o == m->lowerNeighbours[0] || o == m->lowerNeighbours[1]) {
        p1[0] = MathMin(m->lowerRightX, o->upperRightX);
        p2[0] = MathMax(m->lowerLeftX, o->upperLeftX);
        p1[1] = p2[1] = m->lowerY;
        return true;
    }
    // m's portal indices name portals of m's own plane.
    const PathMap& map = b->path->staticData->map[plane];
    for (int left = 0; left < 2; ++left) {
        const uint16_t index = left ? m->portalLeft : m->portalRight;
        if (index == PATH_NO_PORTAL || !IsListed(&map.portals[index], o))
            continue;
        float top[2], bottom[2];
        PathPortalWindow(m, o, left, top, bottom);
        // Points made from here on belong to the plane behind the portal.
        b->m_map = map.portals[index].otherPlane;
        b->path->pathState.crossings.Add({top[0], top[1], bottom[0] - top[0], bottom[1] - top[1], b->m_map, o});
        // Leaving through the left side, the bottom end is on the left hand; through the right
        // side, it is the top end.
        const float* first = left ? bottom : top;
        const float* second = left ? top : bottom;
        p1[0] = first[0];
        p1[1] = first[1];
        p2[0] = second[0];
        p2[1] = second[1];
        return true;
    }
    return false;
}

void Delta(float out[2], const PathLocated& p, const PathLocated& apex) {
    out[0] = p.x - apex.x;
    out[1] = p.y - apex.y;
}

}  // namespace

// Follows the parent links from startNode towards the target's trapezoid, narrowing the funnel at
// each passage. When the sides cross, the apex moves to a corner and the walk continues from
// there. Returns false only at the step limit; a broken corridor ends the walk but still returns
// true with the points written so far.
bool PathBuildRoute(Path* path, PathNode* startNode, const PathLocated& start, const PathLocated& target,
                    unsigned maxCount, unsigned* pathCount, PathWaypoint* pathArray) {
    Builder b = {};
    b.path = path;
    b.apex = start;
    b.left = b.right = {start, 0};
    b.m_map = start.plane;
    // No real point equals this, so the first output is never taken for a repeat.
    b.lastOut[0] = b.lastOut[1] = INFINITY;
    b.lastOut[2] = -1;
    b.start = start;
    b.target = target;
    b.begin = b.end = pathArray;
    b.limit = pathArray + maxCount;
    path->pathState.crossings.Clear();

    PathNode* node = startNode;
    for (unsigned step = 1;; ++step) {
        // Steps repeated after an apex move count too, which also ends a walk that keeps returning
        // to the same corner.
        if (step > ROUTE_STEP_LIMIT) {
            // A corridor that does not resolve is damaged data: the query fails.
            PathLog("PathFind: map=%d (0x%x,0x%x,%d) (0x%08x,0x%08x,%d)", path->mapId, MathFloatBits(start.x),
                    MathFloatBits(start.y), start.plane, MathFloatBits(target.x), MathFloatBits(target.y),
                    target.plane);
            path->pathState.crossings.Clear();
            *pathCount = 0;
            return false;
        }
        if (!node) {
            PathLog("Next pathing trapezoid not found");
            break;
        }
        PathNode* next = node->parent;
        if (next && node->trapezoid != PathLocatedTrapezoid(target)) {
            float p1[2], p2[2];
            if (!FindPassage(&b, node->entry.plane, node->trapezoid, next->trapezoid, p1, p2)) {
                PathLog("Next pathing trapezoid not found");
                break;
            }
            // Taken after FindPassage, so a portal just crossed counts as reached by a side set on
            // it.
            const unsigned count = path->pathState.crossings.Count();
            const Side oldLeft = b.left, oldRight = b.right;
            const float l[2] = {p1[0] - b.apex.x, p1[1] - b.apex.y};
            const float r[2] = {p2[0] - b.apex.x, p2[1] - b.apex.y};
            // A side moves only if the new point does not widen the funnel. Against a zero
            // direction both tests pass, so the first passage after an apex sets both sides.
            const bool leftMoved = PathCross(l, b.leftDir) >= 0;
            const bool rightMoved = PathCross(r, b.rightDir) <= 0;
            const Side newLeft = leftMoved ? Side{{p1[0], p1[1], b.m_map, next->trapezoid}, count} : oldLeft;
            const Side newRight = rightMoved ? Side{{p2[0], p2[1], b.m_map, next->trapezoid}, count} : oldRight;
            float nl[2], nr[2];
            Delta(nl, newLeft.point, b.apex);
            Delta(nr, newRight.point, b.apex);
            // The sides have crossed, so no straight line from the apex passes through; without an
            // open funnel there is nothing to test.
            if ((b.leftDir[0] != 0 || b.leftDir[1] != 0) && PathCross(nl, nr) > 0) {
                if (!leftMoved) {
                    MoveApex(&b, oldLeft);
                    // Restart in the corner's own trapezoid, as the passages between it and the
                    // current node must be measured from the new apex.
                    node = NodeOf(&b, b.apex);
                } else if (!rightMoved) {
                    MoveApex(&b, oldRight);
                    node = NodeOf(&b, b.apex);
                } else {
                    // Both sides moved: the side whose new point is nearer decides which old side
                    // becomes the apex. The node stays, so this passage is measured again.
                    const float rightSq = nr[0] * nr[0] + nr[1] * nr[1];
                    const float leftSq = nl[0] * nl[0] + nl[1] * nl[1];
                    MoveApex(&b, rightSq > leftSq ? oldLeft : oldRight);
                }
                continue;
            }
            b.left = newLeft;
            b.right = newRight;
            b.leftDir[0] = nl[0];
            b.leftDir[1] = nl[1];
            b.rightDir[0] = nr[0];
            b.rightDir[1] = nr[1];
            node = next;
            continue;
        }
        float g[2];
        Delta(g, target, b.apex);
        // A target outside the funnel needs one more corner; inside it, or with zero directions,
        // it is reached in a straight line.
        if (PathCross(g, b.leftDir) < 0) {
            MoveApex(&b, b.left);
            node = NodeOf(&b, b.apex);
        } else if (PathCross(g, b.rightDir) > 0) {
            MoveApex(&b, b.right);
            node = NodeOf(&b, b.apex);
        } else {
            EmitTo(&b, target);
            break;
        }
    }
    *pathCount = (unsigned)(b.end - b.begin);
    return true;
}
