// Point location on the trapezoid maps and the geometry the queries share.
#include <cmath>

#include "base/rtl/rtlmath.h"
#include "engine/map/path/pathint.h"

namespace {

// The closest point of the segment a-b to p by the fast reciprocal; a for a
// segment of zero length.
void ClosestOnSegment(float out[2], const float p[2], const float a[2], const float b[2]) {
    const float d[2] = {b[0] - a[0], b[1] - a[1]};
    float lengthSq = d[0] * d[0] + d[1] * d[1];
    if (lengthSq == 0) {
        out[0] = a[0];
        out[1] = a[1];
        return;
    }
    // From here lengthSq holds the approximate reciprocal, so u is a fraction of the segment with
    // a small error. The clamped branches copy the endpoint itself and stay exact.
    MathFastInverse(&lengthSq);
    const float u = ((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1]) * lengthSq;
    if (u < 0) {
        out[0] = a[0];
        out[1] = a[1];
    } else if (u > 1) {
        out[0] = b[0];
        out[1] = b[1];
    } else {
        out[0] = a[0] + u * d[0];
        out[1] = a[1] + u * d[1];
    }
}

// Squared on purpose: callers compare distances with each other or with a squared limit, so no
// root is needed.
float DistSq(const float a[2], const float b[2]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1];
    return dx * dx + dy * dy;
}

// The closest point of a horizontal edge: its left end when it has no length.
void ClosestOnEdge(float out[2], const float p[2], float leftX, float rightX, float y) {
    float u = 0;
    if (rightX != leftX) {
        u = (p[0] - leftX) / (rightX - leftX);
        u = u < 0 ? 0 : u > 1 ? 1 : u;
    }
    out[0] = leftX + u * (rightX - leftX);
    out[1] = y;
}

// The closest point of a side by exact division, kept inside its y range.
void ClosestOnSide(float out[2], const float p[2], const float a[2], const float b[2]) {
    const float d[2] = {b[0] - a[0], b[1] - a[1]};
    const float lengthSq = d[0] * d[0] + d[1] * d[1];
    float u = 0;
    if (lengthSq != 0) {
        u = ((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1]) / lengthSq;
        u = u < 0 ? 0 : u > 1 ? 1 : u;
    }
    out[0] = a[0] + u * d[0];
    out[1] = a[1] + u * d[1];
    // Rounding in a + u * d can put y slightly past a corner even with u clamped to 0..1, so y is
    // clamped once more to the side's own range.
    const float low = MathMin(a[1], b[1]), high = MathMax(a[1], b[1]);
    out[1] = out[1] < low ? low : out[1] > high ? high : out[1];
}

}  // namespace

// The sign tells on which side of u the vector v lies, and 0 means parallel within tolerance. A
// zero-length vector returns 0 before the division by its length below.
float PathCross(const float u[2], const float v[2]) {
    if ((u[0] == 0 && u[1] == 0) || (v[0] == 0 && v[1] == 0))
        return 0;
    const float c = u[0] * v[1] - u[1] * v[0];
    if (c > -0.01f && c < 0.01f)
        return 0;
    if (c <= -1 || c >= 1)
        return c;
    // A product between 0.01 and 1 may come from short vectors or from a tiny angle, so the sine
    // of the angle decides. With u = (100, 0) and v = (10, 0.005), c is 0.5 but the sine is about
    // 0.0005, giving 0. With u = (1, 0) and v = (0, 0.5) the sine is 1, and the unscaled 0.5 is
    // returned.
    float un[2], vn[2];
    const float lu = std::sqrt(u[0] * u[0] + u[1] * u[1]);
    const float lv = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    un[0] = u[0] / lu;
    un[1] = u[1] / lu;
    vn[0] = v[0] / lv;
    vn[1] = v[1] / lv;
    const float unit = un[0] * vn[1] - un[1] * vn[0];
    return unit > -0.01f && unit < 0.01f ? 0 : c;
}

// The horizontal edges are outside and the slanted sides inside: a point exactly at upperY or
// lowerY fails, one exactly on a side passes.
bool PathTrapezoidContains(const float p[2], const PathTrapezoid* t) {
    if (!(t->lowerY < p[1] && p[1] < t->upperY))
        return false;
    // dy is negative once the test above has passed, which fixes the signs below. For a square
    // from 0 to 10 and the point (3, 5), left is 30 and right is -70, so the point is inside.
    const float dy = t->lowerY - t->upperY;
    const float left = (p[1] - t->upperY) * (t->lowerLeftX - t->upperLeftX) - dy * (p[0] - t->upperLeftX);
    const float right = (p[1] - t->upperY) * (t->lowerRightX - t->upperRightX) - dy * (p[0] - t->upperRightX);
    return left >= 0 && right <= 0;
}

float PathTrapezoidDistanceSq(const float p[2], const PathTrapezoid* t) {
    if (PathTrapezoidContains(p, t))
        return 0;
    // The corners run around the outline, so the four segments close it. A point on a horizontal
    // edge is not contained and gets its distance here.
    const float ul[2] = {t->upperLeftX, t->upperY}, ur[2] = {t->upperRightX, t->upperY};
    const float lr[2] = {t->lowerRightX, t->lowerY}, ll[2] = {t->lowerLeftX, t->lowerY};
    const float* segments[4][2] = {{ul, ur}, {ur, lr}, {lr, ll}, {ll, ul}};
    float best = INFINITY;
    for (const auto& s : segments) {
        float q[2];
        ClosestOnSegment(q, p, s[0], s[1]);
        best = MathMin(best, DistSq(p, q));
    }
    return best;
}

PathTrapezoid* FindTrapezoid(Path* path, const MapPoint& point) {
    const PathStaticData* data = path->staticData;
    if (point.plane >= data->map.Count())
        return nullptr;
    // The stack is shared by the walks on this path and must be empty on entry; every way out of
    // the loop leaves it empty.
    TArray<const PathQueryNode*>& stack = path->pathState.dagStack;
    stack.Add(data->map[point.plane].root);
    unsigned counter = 0;
    while (stack.Count()) {
        // A damaged graph may loop: the bound ends the walk as "not found".
        if (++counter >= PATH_LOOP_LIMIT) {
            PathLog("Path: FindTrapezoid loop count exceeded");
            stack.Clear();
            return nullptr;
        }
        const PathQueryNode* node = stack.Pop();
        if (!node)
            continue;
        if (node->type == SINK_NODE) {
            stack.Clear();
            return ((const PathSinkNode*)node)->trapezoid;
        }
        if (node->type == Y_NODE) {
            const PathYNode* y = (const PathYNode*)node;
            // Points level with the node are ordered by x. For a node at (10, 5), the point (12,
            // 5) goes above and (8, 5) below; only (10, 5) itself takes both branches, above being
            // popped first.
            float d = point.y - y->y;
            if (d == 0)
                d = point.x - y->x;
            if (d > 0) {
                stack.Add(y->above);
            } else if (d < 0) {
                stack.Add(y->below);
            } else {
                stack.Add(y->below);
                stack.Add(y->above);
            }
        } else {
            const PathXNode* x = (const PathXNode*)node;
            // Only the sign matters here, so the direction is not normalised. For a node at (0, 0)
            // with direction (0, 10), the point (3, 5) gives -30 and goes to first. A point on the
            // line tries second, then first if that yields no sink.
            const float c = (point.y - x->y) * x->dx - (point.x - x->x) * x->dy;
            if (c > 0) {
                stack.Add(x->second);
            } else if (c < 0) {
                stack.Add(x->first);
            } else {
                stack.Add(x->first);
                stack.Add(x->second);
            }
        }
    }
    return nullptr;
}

// Finds the nearest trapezoid closer than PATH_BUFFER by following both branches wherever the
// point is within that distance of a dividing line. A distance of 0 ends the search at once.
PathTrapezoid* FindBufferTrapezoid(Path* path, const MapPoint& point) {
    const PathStaticData* data = path->staticData;
    if (point.plane >= data->map.Count())
        return nullptr;
    PathState& state = path->pathState;
    ASSERT(!state.nodeCache.Count());
    TArray<const PathQueryNode*>& stack = state.dagStack;
    stack.Add(data->map[point.plane].root);
    const float p[2] = {point.x, point.y};
    PathTrapezoid* best = nullptr;
    float bestSq = INFINITY;
    unsigned counter = 0;
    while (stack.Count()) {
        if (++counter >= PATH_LOOP_LIMIT) {
            PathLog("Path: FindBufferTrapezoid loop count exceeded");
            stack.Clear();
            state.nodeCache.Clear();
            return nullptr;
        }
        const PathQueryNode* node = stack.Pop();
        if (!node || state.nodeCache.Contains(node->serial))
            continue;
        // The cache is the set of visited serials: a node reachable through several parents is
        // expanded once. It relies on serials being unique within the graph, and each exit after
        // this point clears the cache for the next user.
        state.nodeCache.AddMany(1, &node->serial);
        if (node->type == SINK_NODE) {
            PathTrapezoid* t = ((const PathSinkNode*)node)->trapezoid;
            const float q = PathTrapezoidDistanceSq(p, t);
            if (q == 0) {
                stack.Clear();
                state.nodeCache.Clear();
                return t;
            }
            if (q < bestSq && q < PATH_BUFFER * PATH_BUFFER) {
                bestSq = q;
                best = t;
            }
        } else if (node->type == Y_NODE) {
            const PathYNode* y = (const PathYNode*)node;
            // With y->y at 100, a point at 160 goes above only, one at 40 below only, and one at
            // 130 searches both sides.
            const float d = point.y - y->y;
            if (d > PATH_BUFFER) {
                stack.Add(y->above);
            } else {
                stack.Add(y->below);
                if (d >= -PATH_BUFFER)
                    stack.Add(y->above);
            }
        } else {
            const PathXNode* x = (const PathXNode*)node;
            // Scaling by the approximate inverse length turns the cross product into a distance in
            // map units, comparable with PATH_BUFFER. For direction (0, 20) through (0, 0), the
            // point (30, 5) gives -600 / 20 = -30, so both sides are searched.
            float scale = x->dx * x->dx + x->dy * x->dy;
            MathFastInvSqrt(&scale);
            const float s = ((point.y - x->y) * x->dx - (point.x - x->x) * x->dy) * scale;
            if (s > PATH_BUFFER) {
                stack.Add(x->second);
            } else {
                stack.Add(x->first);
                if (s >= -PATH_BUFFER)
                    stack.Add(x->second);
            }
        }
    }
    state.nodeCache.Clear();
    return best;
}

// On failure the result still holds the input point, with a null trapezoid. A point inside a
// trapezoid keeps its coordinates; one merely near a trapezoid is moved to its boundary.
bool PathLocatePoint(Path* path, const MapPoint& point, PathWaypoint* located) {
    *located = {point.x, point.y, point.plane, nullptr};
    PathTrapezoid* t = FindTrapezoid(path, point);
    if (t) {
        located->trapezoid = t;
        return true;
    }
    t = FindBufferTrapezoid(path, point);
    if (!t)
        return false;
    const float p[2] = {point.x, point.y};
    float ul[2] = {t->upperLeftX, t->upperY}, ur[2] = {t->upperRightX, t->upperY};
    float lr[2] = {t->lowerRightX, t->lowerY}, ll[2] = {t->lowerLeftX, t->lowerY};
    float best[2], q[2];
    // The horizontal edges are measured first, while the corners are still unmodified. Comparisons
    // are strict, so on a tie the earlier candidate stays: upper, lower, right, left.
    ClosestOnEdge(best, p, ul[0], ur[0], ul[1]);
    float bestSq = DistSq(p, best);
    ClosestOnEdge(q, p, ll[0], lr[0], ll[1]);
    if (DistSq(p, q) < bestSq) {
        bestSq = DistSq(p, q);
        best[0] = q[0];
        best[1] = q[1];
    }
    // The sides' points are kept just inside the corners, off the edges.
    if (ur[0] - ul[0] >= 0.02f) {
        ul[0] += 0.01f;
        ur[0] -= 0.01f;
    }
    if (lr[0] - ll[0] >= 0.02f) {
        ll[0] += 0.01f;
        lr[0] -= 0.01f;
    }
    ClosestOnSide(q, p, ur, lr);
    if (DistSq(p, q) < bestSq) {
        bestSq = DistSq(p, q);
        best[0] = q[0];
        best[1] = q[1];
    }
    ClosestOnSide(q, p, ul, ll);
    if (DistSq(p, q) < bestSq) {
        best[0] = q[0];
        best[1] = q[1];
    }
    *located = {best[0], best[1], point.plane, t};
    return true;
}

// The window is the shared y range of the facing sides: the lower of the two tops and the higher
// of the two bottoms, each with the x of the trapezoid it came from. With m from 0 to 10 and n
// from 4 to 20, top comes from m at 10 and bottom from n at 4.
bool PathPortalWindow(const PathTrapezoid* m, const PathTrapezoid* n, bool left, float top[2], float bottom[2]) {
    const float mUpperX = left ? m->upperLeftX : m->upperRightX;
    const float mLowerX = left ? m->lowerLeftX : m->lowerRightX;
    const float nUpperX = left ? n->upperRightX : n->upperLeftX;
    const float nLowerX = left ? n->lowerRightX : n->lowerLeftX;
    if (m->upperY < n->upperY) {
        top[0] = mUpperX;
        top[1] = m->upperY;
    } else {
        top[0] = nUpperX;
        top[1] = n->upperY;
    }
    if (n->lowerY < m->lowerY) {
        bottom[0] = mLowerX;
        bottom[1] = m->lowerY;
    } else {
        bottom[0] = nLowerX;
        bottom[1] = n->lowerY;
    }
    // Sides that touch at a single y still count as overlapping. Both points are written even when
    // the result is false.
    return bottom[1] <= top[1];
}
