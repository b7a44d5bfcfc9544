// The direction walk: a point moves along a direction over the trapezoids,
// through open portals, and stops at the first wall (single mode) or slides
// along the walls for the rest of its distance (slide mode).
#include <cmath>

#include "base/rtl/rtlmath.h"
#include "engine/map/path/pathint.h"

namespace {

// Edges are numbered clockwise with y pointing up: 0 upper, 1 right, 2 lower, 3 left. Code below
// relies on this: an odd number is a side, an even one a level edge, and numbers two apart face
// each other.
const unsigned EDGES = 4;
const unsigned EDGE_NONE = 4;
const unsigned STEP_LIMIT = 500;
const unsigned BARRIER_SEARCH_LIMIT = 20;
// Together with AXIS_MINOR this replaces a direction that is nearly level or upright. The squares
// of the two sum to about 0.999999, so the replacement still counts as unit length.
const float AXIS_MAJOR = 0.9999989867210388f;
const float AXIS_MINOR = 0.001f;
const float MAP_MARGIN = 1024.0f;

// dir is the whole vector from start to the edge's end, not a unit vector, so an intersection
// parameter of 0 to 1 along it covers exactly the edge.
struct Edge {
    float start[2];
    float dir[2];
};

// A stretch of wall, with a and b in the clockwise order of the trapezoid's edges, so the inside
// lies to the right of a-b. Slide depends on that order to tell whether the walk still presses
// against the wall.
struct Barrier {
    unsigned side;  // 0: moving toward b, 1: toward a
    float a[2], b[2];
    float dir[2];
    unsigned edge;
    unsigned plane;
    // Null when a portal was followed but no trapezoid behind it fits the point; Slide ends the
    // walk there.
    const PathTrapezoid* trapezoid;
};

struct Walker {
    Path* path;
    float pos[2];
    unsigned plane;
    const PathTrapezoid* trapezoid;
    // Distance still to go. StraightWalk returns true both at the end of the distance and at a
    // wall, and the caller tells them apart by this: 0 means done, more means that barrier holds
    // the wall met.
    float remaining;
    // Distances along the walk are counted as multiples of this vector, so it has to be of unit
    // length for remaining to be right.
    float dir[2];
    Edge edges[EDGES];
    // The edge the walk left the previous trapezoid through, in that trapezoid's numbering, or
    // EDGE_NONE at the start of a straight walk.
    unsigned entryEdge;
    Barrier barrier;
    MapPoint start;
    PathWaypoint *begin, *end, *limit;
};

bool s_limitLogged;  // the limit line is written once per run

unsigned Opposite(unsigned edge) {
    return (edge + 2) & 3;
}

// Has to run again after each change of trapezoid, since FindExit reads these cached edges and not
// the trapezoid's own corners.
void LoadEdges(Walker* w) {
    const PathTrapezoid* t = w->trapezoid;
    w->edges[0] = {{t->upperLeftX, t->upperY}, {t->upperRightX - t->upperLeftX, 0}};
    w->edges[1] = {{t->upperRightX, t->upperY}, {t->lowerRightX - t->upperRightX, t->lowerY - t->upperY}};
    w->edges[2] = {{t->lowerRightX, t->lowerY}, {t->lowerLeftX - t->lowerRightX, 0}};
    w->edges[3] = {{t->lowerLeftX, t->lowerY}, {t->upperLeftX - t->lowerLeftX, t->upperY - t->lowerY}};
}

// Adds the current place as a waypoint. Once the array is full, further waypoints are dropped
// without failing the walk. A second waypoint at the very same point is not added, but its plane
// and trapezoid replace the first one's if the plane differs, so a portal crossing leaves one
// waypoint there.
void Output(Walker* w) {
    if (w->end == w->limit)
        return;
    PathWaypoint* last = w->end > w->begin ? w->end - 1 : nullptr;
    if (last && last->x == w->pos[0] && last->y == w->pos[1]) {
        if (last->plane != w->plane)
            *last = {w->pos[0], w->pos[1], w->plane, w->trapezoid};
        return;
    }
    *w->end++ = {w->pos[0], w->pos[1], w->plane, w->trapezoid};
}

// Returns false in every case so that callers can log and fail in one statement. The floats are
// printed as bit patterns, which keep the exact input where decimals could round it.
bool LogLimit(const Walker* w, unsigned limit) {
    if (!s_limitLogged) {
        s_limitLogged = true;
        PathLog("PathDir: map=%d (0x%x,0x%x,%d) (0x%08x,0x%08x)  value < %d", w->path->mapId,
                MathFloatBits(w->start.x), MathFloatBits(w->start.y), w->start.plane, MathFloatBits(w->dir[0]),
                MathFloatBits(w->dir[1]), limit);
    }
    return false;
}

// A broken trapezoid map: the walk fails rather than go on with it.
bool LogLost(const Walker* w) {
    PathLog("PathDir: map=%d (0x%x,0x%x,%d) (0x%08x,0x%08x)", w->path->mapId, MathFloatBits(w->start.x),
            MathFloatBits(w->start.y), w->start.plane, MathFloatBits(w->dir[0]), MathFloatBits(w->dir[1]));
    return false;
}

void SetBarrier(Walker* w, unsigned edge, float ax, float ay, float bx, float by) {
    Barrier& b = w->barrier;
    b = {0, {ax, ay}, {bx, by}, {bx - ax, by - ay}, edge, w->plane, w->trapezoid};
    float unit[2] = {b.dir[0], b.dir[1]};
    float lengthSq = unit[0] * unit[0] + unit[1] * unit[1];
    if (lengthSq > 0) {
        MathFastInvSqrt(&lengthSq);
        unit[0] *= lengthSq;
        unit[1] *= lengthSq;
    }
    // Side 0 if the walk has a component from a to b. A walk square to the wall, or a wall of no
    // length, gives a product of 0 and so side 1.
    b.side = unit[0] * w->dir[0] + unit[1] * w->dir[1] > 0 ? 0 : 1;
}

// The parameter of p's projection on the side a-b.
float SideParameter(const float p[2], float ax, float ay, float bx, float by) {
    const float d[2] = {bx - ax, by - ay};
    const float lengthSq = d[0] * d[0] + d[1] * d[1];
    return lengthSq ? ((p[0] - ax) * d[0] + (p[1] - ay) * d[1]) / lengthSq : 0;
}

// Through a side's portal: the first trapezoid of the pair's list whose
// opposite side the position projects onto. Null when the side is a wall.
const PathTrapezoid* PortalTarget(const Walker* w, bool left, unsigned* plane) {
    const PathTrapezoid* t = w->trapezoid;
    const uint16_t index = left ? t->portalLeft : t->portalRight;
    if (index == PATH_NO_PORTAL)
        return nullptr;
    const PathPortal* portal = &w->path->staticData->map[w->plane].portals[index];
    if (!portal->pair || PathPlaneIsBlocked(w->path, portal->otherPlane))
        return nullptr;
    for (unsigned i = 0; i < portal->pair->trapezoidCount; ++i) {
        const PathTrapezoid* n = portal->pair->trapezoids[i];
        const float u = left ? SideParameter(w->pos, n->upperRightX, n->upperY, n->lowerRightX, n->lowerY)
                             : SideParameter(w->pos, n->upperLeftX, n->upperY, n->lowerLeftX, n->lowerY);
        // The tolerance is a share of the side's length, so a side 100 long accepts points up to 1
        // beyond either end. Where two trapezoids meet, both may match and the first in the list
        // wins.
        if (u >= -0.01f && u <= 1.01f) {
            *plane = portal->pair->plane;
            return n;
        }
    }
    return nullptr;
}

enum ECross { CROSS_ENTERED, CROSS_BLOCKED, CROSS_FAILED };

// The upper or lower edge of a trapezoid with its neighbours across it: the
// overlap [Lo, Hi] of each neighbour's facing edge with it.
struct EdgeView {
    // A lone neighbour may sit in either slot, so it is moved to first. Thus first is null only if
    // the edge has no neighbour, and second is set only if it has two.
    EdgeView(const PathTrapezoid* t, bool upperEdge) : upper(upperEdge) {
        PathTrapezoid* const* n = upper ? t->upperNeighbours : t->lowerNeighbours;
        leftX = upper ? t->upperLeftX : t->lowerLeftX;
        rightX = upper ? t->upperRightX : t->lowerRightX;
        y = upper ? t->upperY : t->lowerY;
        first = n[0] ? n[0] : n[1];
        second = n[0] && n[1] ? n[1] : nullptr;
    }
    // With Hi, clips the neighbour to this edge. An edge from x 0 to 100 under a neighbour from 40
    // to 160 gives the overlap 40 to 100, which leaves 0 to 40 as wall.
    float Lo(const PathTrapezoid* m) const { return MathMax(leftX, upper ? m->lowerLeftX : m->upperLeftX); }
    float Hi(const PathTrapezoid* m) const { return MathMin(rightX, upper ? m->lowerRightX : m->upperRightX); }
    const PathTrapezoid* Last() const { return second ? second : first; }
    // A wall from a to b in x, as a barrier segment: left to right on the
    // upper edge, right to left on the lower one.
    void Wall(float a, float b, float out[4]) const {
        const float ends[4] = {a, y, b, y};
        const float reversed[4] = {b, y, a, y};
        for (unsigned i = 0; i < 4; ++i)
            out[i] = upper ? ends[i] : reversed[i];
    }

    bool upper;
    float leftX, rightX, y;
    const PathTrapezoid* first;
    // Has to lie to the right of first: the callers treat what is between Hi(first) and Lo(second)
    // as a wall.
    const PathTrapezoid* second;
};

// Through the upper (upper = true) or lower edge: into a neighbour, or the wall
// the position meets.
ECross CrossEdge(Walker* w, bool upper) {
    const EdgeView e(w->trapezoid, upper);
    auto wall = [&](float a, float b) {
        float s[4];
        e.Wall(a, b, s);
        SetBarrier(w, upper ? 0 : 2, s[0], s[1], s[2], s[3]);
        return CROSS_BLOCKED;
    };
    const float x = w->pos[0];
    const PathTrapezoid* enter = e.first;
    if (!e.first)
        return wall(e.leftX, e.rightX);
    if (x < e.Lo(e.first))
        return wall(e.leftX, e.Lo(e.first));
    if (x > e.Hi(e.Last()))
        return wall(e.Hi(e.Last()), e.rightX);
    if (e.second) {
        // Exactly on the point where both neighbours meet, either would do by position, so the
        // direction decides: with both touching at x 50, a walk to the right takes the second.
        if (x == e.Hi(e.first) && x == e.Lo(e.second))
            enter = w->dir[0] > 0 ? e.second : e.first;
        else if (x <= e.Hi(e.first))
            enter = e.first;
        else if (x >= e.Lo(e.second))
            enter = e.second;
        else
            return wall(e.Hi(e.first), e.Lo(e.second));
    }
    const float enterY = upper ? enter->lowerY : enter->upperY;
    // Neighbours must share the edge's y. A larger difference means the links do not fit the
    // geometry, and going on would leave the position outside the new trapezoid.
    if (MathAbs(enterY - e.y) >= 0.01f)
        return LogLost(w), CROSS_FAILED;
    w->trapezoid = enter;
    return CROSS_ENTERED;
}

// Unlike CrossEdge this may change the plane, so it adds a waypoint on the portal, after plane and
// trapezoid are set because Output stores both. Without a way through, the whole side becomes the
// barrier.
ECross CrossSide(Walker* w, bool left) {
    unsigned plane;
    const PathTrapezoid* n = PortalTarget(w, left, &plane);
    if (n) {
        w->plane = plane;
        w->trapezoid = n;
        Output(w);
        return CROSS_ENTERED;
    }
    const PathTrapezoid* t = w->trapezoid;
    if (left)
        SetBarrier(w, 3, t->lowerLeftX, t->lowerY, t->upperLeftX, t->upperY);
    else
        SetBarrier(w, 1, t->upperRightX, t->upperY, t->lowerRightX, t->lowerY);
    return CROSS_BLOCKED;
}

// The edge the straight walk leaves through and the distance to it; false when
// there is none.
bool FindExit(Walker* w, unsigned* exitEdge, float* exitT) {
    const unsigned order[3] = {w->dir[1] > 0 ? 0u : 2u, 3, 1};
    unsigned tied[3];
    unsigned tiedCount = 0;
    float best = -INFINITY;
    unsigned nearest = EDGE_NONE;
    float nearestError = INFINITY, nearestT = 0;
    for (unsigned edge : order) {
        // The entry edge belongs to the previous trapezoid: leaving that one through its upper
        // edge (0) means standing on the lower edge (2) of this one, which must not be taken as
        // the exit again.
        if (w->entryEdge != EDGE_NONE && edge == Opposite(w->entryEdge))
            continue;
        float t, a;
        if (!MathIntersectLines(w->pos, w->dir, w->edges[edge].start, w->edges[edge].dir, &t, &a))
            continue;
        // A miss, but the one that misses by least is kept. If rounding at a corner lets the line
        // slip past every edge, that one serves as the exit, and StraightWalk pulls the point back
        // onto it.
        if (a < -0.001f || a > 1.001f) {
            const float error = a < 0 ? -a : a - 1;
            if (error < nearestError) {
                nearestError = error;
                nearest = edge;
                nearestT = t;
            }
            continue;
        }
        if (!tiedCount || t > best + 0.01f) {
            best = t;
            tied[0] = edge;
            tiedCount = 1;
        } else if (t >= best - 0.01f) {
            tied[tiedCount++] = edge;
        }
    }
    if (!tiedCount) {
        if (nearest == EDGE_NONE)
            return false;
        *exitEdge = nearest;
        *exitT = nearestT;
        return true;
    }
    *exitEdge = tied[0];
    *exitT = best;
    if (tiedCount == 1)
        return true;
    // A corner: the edge leaving it closest to the walk's direction.
    const PathTrapezoid* t = w->trapezoid;
    const bool upperCorner = MathAbs(w->pos[1] - t->upperY) <= MathAbs(w->pos[1] - t->lowerY);
    const float cy = upperCorner ? t->upperY : t->lowerY;
    const float l = upperCorner ? t->upperLeftX : t->lowerLeftX, r = upperCorner ? t->upperRightX : t->lowerRightX;
    const float cx = MathAbs(w->pos[0] - l) <= MathAbs(w->pos[0] - r) ? l : r;
    float bestDot = -INFINITY;
    for (unsigned i = 0; i < tiedCount; ++i) {
        const unsigned edge = tied[i];
        // Without height the sides run level, like the upper and lower edges, and would compete
        // with them by direction. If every candidate is skipped, the first tied edge stays chosen.
        if ((edge & 1) && t->upperY == t->lowerY)
            continue;
        const Edge& e = w->edges[edge];
        float scale = e.dir[0] * e.dir[0] + e.dir[1] * e.dir[1];
        if (!scale)
            continue;
        MathFastInvSqrt(&scale);
        // Turns each edge to point away from the corner; one that ends there is negated. Example:
        // at the upper right corner with direction (0.6, 0.8), the upper edge points left and
        // scores -0.6, an upright right side points down and scores -0.8, so the walk leaves
        // through the upper edge.
        const bool fromStart = MathAbs(e.start[0] - cx) < 0.01f && MathAbs(e.start[1] - cy) < 0.01f;
        const float sign = fromStart ? scale : -scale;
        const float dot = (e.dir[0] * w->dir[0] + e.dir[1] * w->dir[1]) * sign;
        if (dot > bestDot) {
            bestDot = dot;
            *exitEdge = edge;
        }
    }
    return true;
}

// Tested only where the distance runs out in a straight walk. A point too far outside gets no
// waypoint, yet the walk still succeeds with those it has. For a map from x 0 to 1824 the accepted
// x runs from -1024 up to, but not including, 2848.
bool InsideMargin(const Walker* w) {
    if (!w->path->hasMapRect)
        return true;
    const PathRect& r = w->path->mapRect;
    return r.x0 - MAP_MARGIN <= w->pos[0] && w->pos[0] < r.x1 + MAP_MARGIN && r.y0 - MAP_MARGIN <= w->pos[1] &&
           w->pos[1] < r.y1 + MAP_MARGIN;
}

// Moves from trapezoid to trapezoid until the distance is used up or a wall is met, true in both
// cases. False means that no exit was found, a neighbour did not fit or the step limit was passed.
bool StraightWalk(Walker* w) {
    w->entryEdge = EDGE_NONE;
    LoadEdges(w);
    for (unsigned crossings = 0;; ++crossings) {
        if (crossings > STEP_LIMIT)
            return LogLimit(w, STEP_LIMIT);
        unsigned edge;
        float t;
        if (!FindExit(w, &edge, &t))
            return false;
        const PathTrapezoid* trap = w->trapezoid;
        float exit[2];
        bool clamped = false;
        if (!(edge & 1)) {
            const Edge& e = w->edges[edge];
            const float lowX = MathMin(e.start[0], e.start[0] + e.dir[0]);
            const float highX = MathMax(e.start[0], e.start[0] + e.dir[0]);
            const float x = w->pos[0] + w->dir[0] * t;
            exit[0] = x < lowX ? lowX : x > highX ? highX : x;
            // The edge's own y is taken instead of a computed one, so rounding errors do not add
            // up over many crossings and CrossEdge compares against the exact height.
            exit[1] = e.start[1];
            clamped = exit[0] != x;
        } else {
            exit[0] = w->pos[0] + w->dir[0] * t;
            exit[1] = w->pos[1] + w->dir[1] * t;
            const float upperX = edge == 1 ? trap->upperRightX : trap->upperLeftX;
            const float lowerX = edge == 1 ? trap->lowerRightX : trap->lowerLeftX;
            // A point computed past the end of a side is set to the corner: with upperY 100, an
            // exit at y 100.05 becomes the side's upper end.
            if (exit[1] > trap->upperY) {
                exit[0] = upperX;
                exit[1] = trap->upperY;
                clamped = true;
            } else if (exit[1] < trap->lowerY) {
                exit[0] = lowerX;
                exit[1] = trap->lowerY;
                clamped = true;
            }
        }
        // After the point was moved, t no longer measures the way to it, so the distance is taken
        // anew before it is charged to remaining.
        if (clamped)
            t = std::sqrt((exit[0] - w->pos[0]) * (exit[0] - w->pos[0]) + (exit[1] - w->pos[1]) * (exit[1] - w->pos[1]));
        // A position slightly past the edge gives a negative t, which would otherwise lengthen the
        // remaining distance.
        if (t < 0)
            t = 0;
        if (t > w->remaining) {
            w->pos[0] += w->dir[0] * w->remaining;
            w->pos[1] += w->dir[1] * w->remaining;
            w->remaining = 0;
        } else {
            w->pos[0] = exit[0];
            w->pos[1] = exit[1];
            w->remaining -= t;
        }
        if (w->remaining == 0) {
            if (InsideMargin(w))
                Output(w);
            return true;
        }
        w->entryEdge = edge;
        const ECross result = edge == 0 ? CrossEdge(w, true)
                              : edge == 2 ? CrossEdge(w, false)
                                          : CrossSide(w, edge == 3);
        if (result == CROSS_FAILED)
            return false;
        // remaining is left above 0 here, and that is what tells PathWalkDirection that there is a
        // wall to slide along.
        if (result == CROSS_BLOCKED) {
            Output(w);
            return true;
        }
        LoadEdges(w);
    }
}

// The barrier search's view of the walker: position, side and the trapezoid
// being looked at.
struct BarrierSearch {
    Walker* w;
    unsigned side;
    unsigned plane;
    const PathTrapezoid* trapezoid;
    Barrier* out;
};

// Keeps the side of the slide instead of deriving it from the direction as SetBarrier does, so the
// search follows the wall on in the same sense.
void MakeBarrier(BarrierSearch* s, unsigned edge, float ax, float ay, float bx, float by) {
    *s->out = {s->side, {ax, ay}, {bx, by}, {bx - ax, by - ay}, edge, s->plane, s->trapezoid};
}

// False only for an edge shrunk to a point with no neighbour behind it, such as the tip of a
// triangle.
bool HasLength(const PathTrapezoid* t, bool upper) {
    return upper ? (t->upperNeighbours[0] || t->upperNeighbours[1] || t->upperRightX != t->upperLeftX)
                 : (t->lowerNeighbours[0] || t->lowerNeighbours[1] || t->lowerRightX != t->lowerLeftX);
}

// One edge of the search: true with the barrier found, false with *edge set
// to the next edge to look at (and the trapezoid perhaps moved on).
bool ExamineEdge(BarrierSearch* s, unsigned* edge) {
    const PathTrapezoid* t = s->trapezoid;
    const float* p = s->w->pos;
    const unsigned side = s->side;
    if (*edge == 0 || *edge == 2) {
        const bool upper = *edge == 0;
        const EdgeView e(t, upper);
        // The lower edge mirrors the upper one with the sides exchanged.
        const unsigned towardLeft = upper ? 1 : 0;
        const unsigned towardRight = upper ? 0 : 1;
        auto wall = [&](float a, float b) {
            float w[4];
            e.Wall(a, b, w);
            MakeBarrier(s, upper ? 0 : 2, w[0], w[1], w[2], w[3]);
            return true;
        };
        const float x = p[0];
        if (!e.first)
            return wall(e.leftX, e.rightX);
        const float lo = e.Lo(e.first), hi = e.Hi(e.Last());
        // When the point is exactly where wall and opening meet, the travel direction decides. On
        // an upper edge from 0 to 100 with a neighbour over 40 to 100 and the point at x 40, side
        // 1 (leftward) gets the wall 0 to 40, while side 0 goes on into the neighbour.
        if (lo > x || (lo == x && side == towardLeft && e.leftX < lo))
            return wall(e.leftX, lo);
        if (hi < x || (hi == x && side == towardRight && hi < e.rightX))
            return wall(hi, e.rightX);
        const PathTrapezoid* enter = e.first;
        if (e.second) {
            if (x < e.Hi(e.first) || (x == e.Hi(e.first) && side == towardLeft))
                enter = e.first;
            else if (e.Lo(e.second) > x || (e.Lo(e.second) == x && side == towardLeft))
                return wall(e.Hi(e.first), e.Lo(e.second));
            else
                enter = e.second;
        }
        s->trapezoid = enter;
        // Into an upper neighbour: its left side for side 0; a lower one: its right side.
        *edge = upper ? (side == 0 ? 3 : 1) : (side == 0 ? 1 : 3);
        return false;
    }
    const bool left = *edge == 3;
    const float topX = left ? t->upperLeftX : t->upperRightX;
    const float bottomX = left ? t->lowerLeftX : t->lowerRightX;
    const bool atTop = MathAbs(p[0] - topX) < 0.01f && MathAbs(p[1] - t->upperY) < 0.01f;
    const bool atBottom = MathAbs(p[0] - bottomX) < 0.01f && MathAbs(p[1] - t->lowerY) < 0.01f;
    // At neither end of this side, the point lies along a level edge. The search returns to the
    // one it lies on, which either leads on into the neighbour or, seen from the neighbour, gives
    // the other face of a wall that ends here.
    if (!atTop && !atBottom) {
        *edge = (left ? side == 0 : side == 1) ? 2 : 0;
        return false;
    }
    const uint16_t index = left ? t->portalLeft : t->portalRight;
    if (index != PATH_NO_PORTAL) {
        const PathPortal* portal = &s->w->path->staticData->map[s->plane].portals[index];
        if (portal->pair && !PathPlaneIsBlocked(s->w->path, portal->otherPlane)) {
            // True if the slide would follow this side from top to bottom. It decides between two
            // trapezoids that meet at the point: with p at y 50 and a list whose lowerY are 50 and
            // 0, down takes the first, otherwise the second.
            const bool down = left ? side == 1 : side == 0;
            const PathPortal* pair = portal->pair;
            const PathTrapezoid* found = nullptr;
            for (unsigned i = 0; i < pair->trapezoidCount && !found; ++i) {
                const PathTrapezoid* n = pair->trapezoids[i];
                if (down ? n->lowerY <= p[1] : n->lowerY < p[1])
                    found = n;
            }
            // Going up, with no trapezoid reaching below the point, the last one in the list that
            // ends exactly at it is taken. If none does, found stays null.
            for (unsigned i = pair->trapezoidCount; !down && !found && i--;) {
                if (pair->trapezoids[i]->lowerY == p[1])
                    found = pair->trapezoids[i];
            }
            // The wall goes on in the other plane, from the same point.
            s->plane = pair->plane;
            s->trapezoid = found;
            // A barrier of no length, on the facing side of the other plane, marks the crossing.
            // Slide sees the zero length and searches on from it.
            MakeBarrier(s, left ? 1 : 3, p[0], p[1], p[0], p[1]);
            return true;
        }
    }
    if (left)
        MakeBarrier(s, 3, t->lowerLeftX, t->lowerY, t->upperLeftX, t->upperY);
    else
        MakeBarrier(s, 1, t->upperRightX, t->upperY, t->lowerRightX, t->lowerY);
    return true;
}

bool FindNextBarrier(Walker* w, const Barrier& current, Barrier* next) {
    BarrierSearch s = {w, current.side, current.plane, current.trapezoid, next};
    const PathTrapezoid* t = current.trapezoid;
    unsigned edge;
    // From a level edge the next one is the clockwise neighbour for side 0 and the
    // counterclockwise one for side 1. From a side it is the level edge at the end being reached,
    // or the opposite side where that edge is just a tip.
    if (current.edge == 0) {
        edge = current.side == 1 ? 3 : 1;
    } else if (current.edge == 2) {
        edge = current.side == 1 ? 1 : 3;
    } else {
        const bool up = (current.edge == 1) == (current.side == 1);
        edge = HasLength(t, up) ? (up ? 0 : 2) : (current.edge ^ 2);
    }
    for (unsigned steps = 0; steps <= BARRIER_SEARCH_LIMIT; ++steps) {
        if (ExamineEdge(&s, &edge))
            return true;
    }
    return LogLimit(w, BARRIER_SEARCH_LIMIT);
}

bool IsZeroLength(const Barrier& b) {
    return b.a[0] == b.b[0] && b.a[1] == b.b[1];
}

// SLIDE_RESUME hands the remaining distance back to a straight walk, SLIDE_STOP ends the walk with
// its waypoints valid, and SLIDE_FAILED makes the whole call report none.
enum ESlide { SLIDE_RESUME, SLIDE_STOP, SLIDE_FAILED };

// Needs the barrier that a blocked StraightWalk has set. Each round moves to the wall's end in the
// travel direction, finds the wall that follows, and decides whether to keep sliding, walk freely
// again or stop.
ESlide Slide(Walker* w) {
    for (unsigned steps = 0;; ++steps) {
        if (steps > STEP_LIMIT)
            return LogLimit(w, STEP_LIMIT), SLIDE_FAILED;
        Barrier& b = w->barrier;
        const float* target = b.side == 0 ? b.b : b.a;
        if (b.edge == 0 || b.edge == 2) {
            const float distance = MathAbs(target[0] - w->pos[0]);
            if (distance > w->remaining) {
                w->pos[0] += target[0] > w->pos[0] ? w->remaining : -w->remaining;
                w->remaining = 0;
            } else {
                w->pos[0] = target[0];
                w->remaining -= distance;
            }
        } else {
            const float d[2] = {target[0] - w->pos[0], target[1] - w->pos[1]};
            const float distance = std::sqrt(d[0] * d[0] + d[1] * d[1]);
            // Already being at the target gives a distance of 0, which takes the other branch, so
            // the division below does not meet it.
            if (distance > w->remaining) {
                w->pos[0] += d[0] / distance * w->remaining;
                w->pos[1] += d[1] / distance * w->remaining;
                w->remaining = 0;
            } else {
                w->pos[0] = target[0];
                w->pos[1] = target[1];
                w->remaining -= distance;
            }
        }
        if (w->remaining == 0) {
            Output(w);
            return SLIDE_STOP;
        }
        Barrier next;
        if (!FindNextBarrier(w, b, &next))
            return SLIDE_FAILED;
        // Passes over barriers without length, which stand for portal crossings or degenerate
        // walls and have no direction to test. The chain is bounded because portals could lead
        // round in a circle.
        for (unsigned chain = 0; IsZeroLength(next); ++chain) {
            if (!next.trapezoid) {
                Output(w);
                w->remaining = 0;
                return SLIDE_STOP;
            }
            if (chain >= STEP_LIMIT)
                return LogLimit(w, STEP_LIMIT), SLIDE_FAILED;
            const Barrier current = next;
            if (!FindNextBarrier(w, current, &next))
                return SLIDE_FAILED;
        }
        float u[2] = {next.dir[0], next.dir[1]};
        float lengthSq = u[0] * u[0] + u[1] * u[1];
        if (lengthSq >= 0.0001f) {
            MathFastInvSqrt(&lengthSq);
            u[0] *= lengthSq;
            u[1] *= lengthSq;
        }
        // Negative if the walk points to the inside of the next wall, and so is free of it.
        // Against an upper wall with u = (1, 0), direction (0, 1) gives 1 and presses on, while
        // (0, -1) gives -1 and comes free.
        const float away = w->dir[1] * u[0] - w->dir[0] * u[1];
        float along = w->dir[0] * u[0] + w->dir[1] * u[1];
        if (next.side == 1)
            along = -along;
        if (away < 0 || along < 0 || next.plane != w->plane) {
            w->plane = next.plane;
            w->trapezoid = next.trapezoid;
            Output(w);
            // The next wall still blocks the walk and following it would lead backward, so this is
            // a dead corner. With direction (0.6, 0.8) and a right wall running down, u = (0, -1),
            // away is 0.6 and along is -0.8: the walk stops.
            if (!(away < 0) && along < 0) {
                w->remaining = 0;
                return SLIDE_STOP;
            }
            return SLIDE_RESUME;
        }
        // Adds a waypoint only where the wall bends; straight pieces that belong to several
        // trapezoids pass as one leg.
        if (PathCross(next.dir, b.dir) != 0) {
            w->plane = next.plane;
            w->trapezoid = next.trapezoid;
            Output(w);
        }
        w->barrier = next;
    }
}

}  // namespace

// pathCount stays 0 if the start cannot be located or any stage fails, even though entries of
// pathArray may have been written by then. The direction is not normalised here, so distance is
// measured in multiples of its length.
void PathWalkDirection(Path* path, const MapPoint& start, const float direction[2], float distance, unsigned mode,
                       unsigned maxCount, unsigned* pathCount, PathWaypoint* pathArray) {
    ASSERT(pathCount);
    ASSERT(pathArray);
    *pathCount = 0;
    PathLocated located;
    if (!PathLocatePoint(path, start, &located))
        return;
    Walker w = {};
    w.path = path;
    // The walk begins at the located position; start itself is kept for the log lines only.
    w.pos[0] = located.x;
    w.pos[1] = located.y;
    w.plane = located.plane;
    w.trapezoid = PathLocatedTrapezoid(located);
    w.remaining = distance;
    w.start = start;
    w.begin = w.end = pathArray;
    w.limit = pathArray + maxCount;
    float dx = direction[0], dy = direction[1];
    // The walk never runs exactly along a trapezoid's horizontal edges.
    if (MathAbs(dy) < 0.001f) {
        // A level direction is tilted slightly upward, whatever the sign of dy: (1, 0) becomes
        // about (0.999999, 0.001) and rises by 1 over a distance of 1000. A zero direction also
        // lands here and walks left.
        dx = dx > 0 ? AXIS_MAJOR : -AXIS_MAJOR;
        dy = AXIS_MINOR;
    } else if (MathAbs(dx) < 0.001f) {
        dx = AXIS_MINOR;
        dy = dy <= 0 ? -AXIS_MAJOR : AXIS_MAJOR;
    }
    w.dir[0] = dx;
    w.dir[1] = dy;
    if (!StraightWalk(&w))
        return;
    if (mode == PATH_WALK_SINGLE) {
        *pathCount = (unsigned)(w.end - w.begin);
        return;
    }
    const PathTrapezoid* previous = nullptr;
    for (unsigned slides = 0;; ++slides) {
        // Still being in the trapezoid where the last slide began means that the walk makes no
        // headway. It ends with the waypoints found so far, where it could otherwise alternate
        // between slide and straight walk without moving on.
        if (w.remaining == 0 || w.trapezoid == previous)
            break;
        previous = w.trapezoid;
        if (slides >= STEP_LIMIT) {
            LogLimit(&w, STEP_LIMIT);
            return;
        }
        const ESlide result = Slide(&w);
        if (result == SLIDE_FAILED)
            return;
        if (result == SLIDE_STOP || w.remaining == 0)
            break;
        LoadEdges(&w);
        if (!StraightWalk(&w))
            return;
    }
    *pathCount = (unsigned)(w.end - w.begin);
}
