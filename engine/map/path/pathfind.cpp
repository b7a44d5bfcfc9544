// The route search: best first over trapezoids, each entered at a point of the
// edge or portal it shares with the one before, then the route builder.
#include <cmath>

#include "base/rtl/rtlmath.h"
#include "engine/map/path/pathint.h"

using IPath::PathNode;

namespace {

// The two weights add up to 1, so a blend of two points inside a window stays inside it. With
// window [0, 10], entry x 2 and goal x 12 the result is 0.9 * 2 + 0.1 * 10 = 2.8.
const float NEAR_WEIGHT = 0.8999999761581421f;
const float FAR_WEIGHT = 0.10000002384185791f;

// The right bound is applied last, so an inverted window (l > r) yields r.
float Clamp(float x, float l, float r) {
    if (x < l)
        x = l;
    if (x > r)
        x = r;
    return x;
}

float Clamp01(float x) {
    return x < 0 ? 0 : x > 1 ? 1 : x;
}

float Distance(float ax, float ay, float bx, float by) {
    float d = (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
    MathSqrt(&d);
    return d;
}

// What stays fixed during one PathFind call and is handed down through the expansion helpers to
// Relax. maxDistance limits g, the length walked so far, not the estimate f.
struct Search {
    Path* path;
    PathLocated goal;
    PathTrapezoid* goalTrapezoid;
    float maxDistance;
};

// The entry point on a horizontal window [l, r] at y: where the line from the
// current entry to the goal crosses it, else a point weighted toward the entry.
float WindowEntryX(const MapPoint& from, const PathLocated& goal, float l, float r, float y) {
    // Stays -1 when entry and goal share the same y, where the line has no single crossing with a
    // horizontal edge and the inverse would divide by zero.
    float t = -1;
    if (from.y != goal.y) {
        float inverse = goal.y - from.y;
        MathFastInverse(&inverse);
        t = (y - from.y) * inverse;
    }
    // t may exceed 1, so an edge behind the goal is still aimed at along the extended line. From
    // (0, 0) to goal (10, 10) with y = 4, t is 0.4 and x is 4, which a window [5, 8] moves to 5.
    if (t >= 0)
        return Clamp(from.x + t * (goal.x - from.x), l, r);
    return NEAR_WEIGHT * Clamp(from.x, l, r) + FAR_WEIGHT * Clamp(goal.x, l, r);
}

// The counterpart of WindowEntryX for a stretch that may slant, running from top to bottom. u is
// the position along it, 0 at top and 1 at bottom; a value past 1 is pinned to bottom, and a
// negative one goes on to the blend of projections.
void PortalEntry(float out[2], const MapPoint& from, const PathLocated& goal, const float top[2],
                 const float bottom[2]) {
    const float p[2] = {from.x, from.y};
    const float toGoal[2] = {goal.x - from.x, goal.y - from.y};
    const float d[2] = {bottom[0] - top[0], bottom[1] - top[1]};
    float s, u;
    if (MathIntersectLines(p, toGoal, top, d, &s, &u) && u >= 0) {
        u = MathMin(u, 1.0f);
        out[0] = top[0] + u * d[0];
        out[1] = top[1] + u * d[1];
        return;
    }
    float lengthSq = d[0] * d[0] + d[1] * d[1];
    // A stretch shrunk to a point has no direction to project on, and its squared length could not
    // be inverted below.
    if (lengthSq == 0) {
        out[0] = top[0];
        out[1] = top[1];
        return;
    }
    MathFastInverse(&lengthSq);
    // a and b are the entry and the goal projected on the stretch, as fractions of its length.
    // With top (0, 10), bottom (0, 0), entry y 8 and goal y 0, a is 0.2, b is 1, w is 0.28 and the
    // point lies at y 7.2.
    const float a = Clamp01(((from.x - top[0]) * d[0] + (from.y - top[1]) * d[1]) * lengthSq);
    const float b = Clamp01(((goal.x - top[0]) * d[0] + (goal.y - top[1]) * d[1]) * lengthSq);
    const float w = NEAR_WEIGHT * a + FAR_WEIGHT * b;
    out[0] = top[0] + w * d[0];
    out[1] = top[1] + w * d[1];
}

// The smaller distance from the goal to the trapezoid's two edges.
float Heuristic(const PathLocated& goal, const PathTrapezoid* n) {
    const float upperX = MathMax(MathMin(goal.x, n->upperRightX), n->upperLeftX);
    const float lowerX = MathMax(MathMin(goal.x, n->lowerRightX), n->lowerLeftX);
    float h = MathMin(Distance(goal.x, goal.y, upperX, n->upperY), Distance(goal.x, goal.y, lowerX, n->lowerY));
    // A small bonus for trapezoids that span the goal's height, which decides between near ties.
    // It can take the estimate slightly below zero.
    if (n->lowerY <= goal.y && goal.y <= n->upperY)
        h -= 0.01f;
    return h;
}

// A trapezoid is open to a new entry point until its node is closed; closed nodes are not
// reopened. Both expansion helpers ask this before Relax, which relies on it.
bool CanExpand(const Path* path, const PathTrapezoid* n) {
    const PathNode* node = path->pathState.nodeByTrapezoid[n->id];
    return !node || !node->closed;
}

// Offers n a new entry point reached from current. There is one node per trapezoid, so a better
// offer overwrites the earlier entry, cost and parent instead of adding a second node.
void Relax(Search* search, PathNode* current, PathTrapezoid* n, const MapPoint& entry) {
    PathState& state = search->path->pathState;
    float step = (entry.x - current->entry.x) * (entry.x - current->entry.x) +
                 (entry.y - current->entry.y) * (entry.y - current->entry.y);
    MathSqrt(&step);
    const float g = current->g + step;
    // A length equal to maxDistance is refused too, and the negated form also refuses a NaN.
    if (!(search->maxDistance > g))
        return;
    const float f = g + Heuristic(search->goal, n);
    PathNode* node = state.nodeByTrapezoid[n->id];
    // Priorities are negated estimates, so larger is better: a queued node with f 12 has -12,
    // which is not above -10, and an offer with f 10 replaces it. An equal offer also replaces the
    // queued one.
    if (node && node->link.Priority().priority > -f)
        return;
    if (!node) {
        node = new (state.nodePool.Alloc(sizeof(PathNode), "PathNode")) PathNode;
        node->trapezoid = n;
        state.nodeByTrapezoid[n->id] = node;
        state.nodes.Add(node);
    } else {
        // The node is still queued here, as closed ones were filtered out by the callers. It
        // leaves the queue before its priority changes and goes back in at the end.
        node->link.Unlink();
    }
    node->closed = 0;
    node->g = g;
    node->link.SetPriority({-f});
    node->entry = entry;
    node->parent = current;
    state.open.Insert(node);
}

// The shared window is the overlap of the two facing edges: an upper edge over 0 to 10 against a
// lower edge over 6 to 20 gives 6 to 10. Crossing it keeps the plane.
void ExpandEdge(Search* search, PathNode* current, PathTrapezoid* n, bool upper) {
    if (!n || !CanExpand(search->path, n))
        return;
    const PathTrapezoid* m = current->trapezoid;
    float l, r, y;
    if (upper) {
        l = MathMax(m->upperLeftX, n->lowerLeftX);
        r = MathMin(m->upperRightX, n->lowerRightX);
        y = n->lowerY;
    } else {
        l = MathMax(m->lowerLeftX, n->upperLeftX);
        r = MathMin(m->lowerRightX, n->upperRightX);
        y = n->upperY;
    }
    const MapPoint entry = {WindowEntryX(current->entry, search->goal, l, r, y), y, current->entry.plane};
    Relax(search, current, n, entry);
}

void ExpandPortal(Search* search, PathNode* current, uint16_t portalIndex, bool left) {
    if (portalIndex == PATH_NO_PORTAL)
        return;
    // Portal indices count within one plane, so the plane stored in an entry must be that of the
    // node's trapezoid. That is why the entry made below carries pair->plane.
    const PathMap& map = search->path->staticData->map[current->entry.plane];
    const PathPortal* portal = &map.portals[portalIndex];
    // Closed doors are never crossed by a route.
    if ((portal->flags & PATH_PORTAL_CLOSED) || PathPlaneIsBlocked(search->path, portal->otherPlane) ||
        !portal->pair)
        return;
    const PathPortal* pair = portal->pair;
    // The far side may be divided into several trapezoids; those that share a stretch with the
    // current one get an entry point of their own.
    for (unsigned i = 0; i < pair->trapezoidCount; ++i) {
        PathTrapezoid* n = pair->trapezoids[i];
        float top[2], bottom[2];
        if (!CanExpand(search->path, n) || !PathPortalWindow(current->trapezoid, n, left, top, bottom))
            continue;
        float point[2];
        PortalEntry(point, current->entry, search->goal, top, bottom);
        Relax(search, current, n, {point[0], point[1], pair->plane});
    }
}

// Turns the parent chain ending at node into a successor chain; returns the first node.
PathNode* Reverse(PathNode* node) {
    PathNode* next = nullptr;
    while (node) {
        PathNode* parent = node->parent;
        // From here on parent names the next trapezoid of the route, so the search must be over
        // before the chain is turned.
        node->parent = next;
        next = node;
        node = parent;
    }
    return next;
}

// Leaves the path state empty for the next search. The queue goes first so that no node is
// destroyed while linked, and the table entry is reset while the node can still name its
// trapezoid.
void Cleanup(Path* path) {
    PathState& state = path->pathState;
    state.open.Clear();
    for (PathNode* node : state.nodes) {
        state.nodeByTrapezoid[node->trapezoid->id] = nullptr;
        node->~PathNode();
        state.nodePool.Free(node);
    }
    state.nodes.Clear();
}

}  // namespace

void PathFind(Path* path, const MapPoint& start, const MapPoint& goal, float maxDistance, unsigned maxCount,
              unsigned* pathCount, PathWaypoint* pathArray) {
    ASSERT(pathCount);
    ASSERT(pathArray);
    ASSERT(maxCount);
    *pathCount = 0;
    PathTrapezoid* startTrapezoid = FindBufferTrapezoid(path, start);
    // Without a trapezoid under the start the caller gets zero waypoints. Neither this return nor
    // the next one needs Cleanup, as no node exists yet.
    if (!startTrapezoid)
        return;
    Search search = {path, {}, nullptr, maxDistance};
    PathLocatePoint(path, goal, &search.goal);
    search.goalTrapezoid = PathLocatedTrapezoid(search.goal);
    // A trapezoid is convex, so the straight line to the goal stays inside and one waypoint is
    // enough.
    if (search.goalTrapezoid == startTrapezoid) {
        pathArray[0] = search.goal;
        *pathCount = 1;
        return;
    }
    PathState& state = path->pathState;
    PathNode* startNode = new (state.nodePool.Alloc(sizeof(PathNode), "PathNode")) PathNode;
    startNode->closed = 0;
    startNode->g = 0;
    startNode->link.SetPriority({0});
    startNode->entry = start;
    startNode->trapezoid = startTrapezoid;
    startNode->parent = nullptr;
    state.nodeByTrapezoid[startTrapezoid->id] = startNode;
    state.nodes.Add(startNode);
    state.open.Insert(startNode);

    PathNode* found = nullptr;
    PathNode* closest = nullptr;
    float closestSq = INFINITY;
    const float goalPoint[2] = {search.goal.x, search.goal.y};
    while (PathNode* node = state.open.Top()) {
        node->link.Unlink();
        // Closed before its neighbours are tried, so none of the expansions below can give this
        // node a new parent and make a loop.
        node->closed = 1;
        PathTrapezoid* m = node->trapezoid;
        // Tested when the node is taken from the queue, not when it is first reached, so a queued
        // goal node can still receive a better entry.
        if (m == search.goalTrapezoid) {
            found = node;
            break;
        }
        // Remembers the expanded trapezoid nearest to the goal in x and y, whatever its plane, for
        // the case that the queue runs empty.
        const float q = PathTrapezoidDistanceSq(goalPoint, m);
        if (q < closestSq) {
            closestSq = q;
            closest = node;
        }
        ExpandEdge(&search, node, m->upperNeighbours[0], true);
        ExpandEdge(&search, node, m->upperNeighbours[1], true);
        ExpandEdge(&search, node, m->lowerNeighbours[0], false);
        ExpandEdge(&search, node, m->lowerNeighbours[1], false);
        ExpandPortal(&search, node, m->portalLeft, true);
        ExpandPortal(&search, node, m->portalRight, false);
    }

    const PathLocated startEntry = {start.x, start.y, start.plane, startTrapezoid};
    if (found) {
        // Only the early break can leave nodes queued. They still belong to state.nodes, so the
        // chain stays valid until Cleanup.
        state.open.Clear();
        PathBuildRoute(path, Reverse(found), startEntry, search.goal, maxCount, pathCount, pathArray);
    } else if (closest && PathTrapezoidContains(goalPoint, closest->trapezoid)) {
        // The goal lies over or under a trapezoid of another plane.
        const PathLocated target = {search.goal.x, search.goal.y, closest->entry.plane, closest->trapezoid};
        PathBuildRoute(path, Reverse(closest), startEntry, target, maxCount, pathCount, pathArray);
    } else {
        // No route: the nodes are dropped first, then a straight walk toward the goal as passed in
        // fills the result.
        Cleanup(path);
        float scale = (goal.x - start.x) * (goal.x - start.x) + (goal.y - start.y) * (goal.y - start.y);
        // Becomes one over the distance: an offset of (3, 4) gives 25, then 0.2, and the direction
        // (0.6, 0.8).
        MathFastInvSqrt(&scale);
        const float direction[2] = {(goal.x - start.x) * scale, (goal.y - start.y) * scale};
        PathWalkDirection(path, start, direction, maxDistance, PATH_WALK_SINGLE, maxCount, pathCount, pathArray);
        return;
    }
    Cleanup(path);
}
