// Trapezoid map construction by randomised incremental insertion: segments may
// cross and overlap (the partition tree cuts them first), heights compare with
// the build tolerance and ties break by x.
#include <cmath>
#include <limits>

#include "base/rtl/hash.h"
#include "base/rtl/log.h"
#include "engine/map/path/pathint.h"
#include "engine/map/path/pathplane.h"

using IPath::IBuild::QueryNode;
using IPath::IBuild::Trapezoid;

namespace {

// Stands for the missing sides and corners of unbounded trapezoids.
const double INF = std::numeric_limits<double>::infinity();

bool Level(double a, double b) {
    return std::fabs(a - b) <= PATH_BUILD_EPSILON;
}

// Rounds towards zero: with a quantum q, 2.1q and 2.9q both become 2q, and -2.9q becomes -2q.
double Quantise(double v) {
    return std::trunc(v / PATH_BUILD_EPSILON) * PATH_BUILD_EPSILON;
}

// A segment's x at height y; a level segment gives the vertex's own x.
double SegmentX(const PathSegment& s, double y, double vertexX) {
    if (Level(s.ey, s.sy))
        return vertexX;
    // At the ends the stored x is returned exactly, without the rounding of the division below.
    if (y == s.sy)
        return s.sx;
    if (y == s.ey)
        return s.ex;
    return s.sx + (y - s.sy) / s.vy * s.vx;
}

QueryNode* NewNode(PathPlaneBuild* build, uint8_t type) {
    QueryNode* node = (QueryNode*)build->nodePool.Alloc(sizeof(QueryNode), "PathBuildNode");
    *node = QueryNode{};
    node->type = type;
    node->serial = ++build->nodeSerial;
    // PathPlaneLocate uses this count as the bound of its descent, so it must match the live
    // nodes.
    ++build->nodeCount;
    return node;
}

// Makes a trapezoid together with its sink node, each pointing to the other, and appends it to the
// live list. The neighbour links start null; the caller sets them.
Trapezoid* NewTrapezoid(PathPlaneBuild* build, double topX, double topY, double bottomX, double bottomY,
                        const PathSegment* left, const PathSegment* right) {
    Trapezoid* t = (Trapezoid*)build->trapezoidPool.Alloc(sizeof(Trapezoid), "PathBuildTrapezoid");
    *t = Trapezoid{};
    t->serial = ++build->trapezoidSerial;
    t->index = -1;
    t->leftLink = t->rightLink = PATH_NO_PORTAL;
    t->left = left;
    t->right = right;
    t->topX = topX;
    t->topY = topY;
    t->bottomX = bottomX;
    t->bottomY = bottomY;
    // Reads the sides and both vertices, so it has to follow their assignment.
    PathPlaneSetSides(t);
    t->sink = NewNode(build, SINK_NODE);
    t->sink->trapezoid = t;
    t->prev = build->last;
    if (build->last)
        build->last->next = t;
    else
        build->first = t;
    build->last = t;
    ++build->trapezoidCount;
    return t;
}

void Replace(Trapezoid* pair[2], const Trapezoid* from, Trapezoid* to) {
    for (int i = 0; i < 2; ++i)
        if (pair[i] == from)
            pair[i] = to;
    // Both slots may now hold the same trapezoid, or the first may be empty; this restores the
    // pair's order.
    PathPlaneNormalise(pair);
}

// The ends of a sub-segment: (x0, y0) the upper, (x1, y1) the lower.
struct Ends {
    const PathSegment& g;
    // Divides by the height, so level segments must be turned away before, as T1 and T2 do.
    double GX(double y) const { return g.sx + (y - g.sy) / g.vy * g.vx; }
};

// G crosses Z's bottom edge.
bool T1(const PathSegment& g, const Trapezoid* z) {
    const double x0 = g.sx, y0 = g.sy, x1 = g.ex, y1 = g.ey;
    if (Level(y0, y1))
        return false;
    const double bx = z->bottomX, by = z->bottomY;
    // The bottom vertex has to lie strictly between G's ends. At equal height the larger x counts
    // as higher, the same order the Y nodes use.
    if (Level(by, y0) ? bx >= x0 : by > y0)
        return false;
    if (Level(by, y1) ? bx <= x1 : by < y1)
        return false;
    const double x = Ends{g}.GX(by);
    // The edge is widened by the tolerance on both sides, so a segment through its corner still
    // counts.
    return !(x > z->bottomRightX + PATH_BUILD_EPSILON || x < z->bottomLeftX - PATH_BUILD_EPSILON);
}

// G crosses Z's top edge.
bool T2(const PathSegment& g, const Trapezoid* z) {
    const double y0 = g.sy, x1 = g.ex, y1 = g.ey;
    if (Level(y0, y1))
        return false;
    const double ux = z->topX, uy = z->topY;
    if (Level(uy, y1) ? ux <= x1 : uy > y0)
        return false;
    if (Level(uy, y0) ? ux >= x1 : uy < y1)
        return false;
    const double x = Ends{g}.GX(uy);
    return !(x > z->topRightX + PATH_BUILD_EPSILON || x < z->topLeftX - PATH_BUILD_EPSILON);
}

// G's upper end lies inside Z.
bool T3(const Trapezoid* z, const PathSegment& g) {
    const double x0 = g.sx, y0 = g.sy;
    if (Level(y0, g.ey))
        return false;
    if (y0 >= z->topY)
        return false;
    if (Level(z->bottomY, y0) ? z->bottomX > x0 : y0 < z->bottomY)
        return false;
    // The same cross product as in PathPlaneLocate: negative is left of the side, positive right
    // of it, and zero counts as inside. For a side from (5,10) down to (5,0), a point at x = 3
    // gives -(3 - 5) * -10 = -20, so it is on the left.
    if (const PathSegment* l = z->left)
        if ((y0 - l->sy) * l->vx - (x0 - l->sx) * l->vy < 0)
            return false;
    if (const PathSegment* r = z->right)
        if ((y0 - r->sy) * r->vx - (x0 - r->sx) * r->vy > 0)
            return false;
    return true;
}

using FTest = bool (*)(const PathSegment& g, const Trapezoid* z);
// Swaps the arguments so that T3 fits the table type.
bool T3G(const PathSegment& g, const Trapezoid* z) {
    return T3(z, g);
}

// The first neighbour of the pair that passes the tests in their order of
// preference, each tried on both neighbours before the next.
Trapezoid* Candidate(Trapezoid* const pair[2], const PathSegment& g, const FTest (&tests)[3], const FTest (&single)[3]) {
    // Relies on normalised pairs: a second neighbour implies a first, and the loop below does not
    // check for null.
    if (!pair[1]) {
        if (pair[0])
            for (FTest test : single)
                if (test(g, pair[0]))
                    return pair[0];
        return nullptr;
    }
    for (FTest test : tests)
        for (int i = 0; i < 2; ++i)
            if (test(g, pair[i]))
                return pair[i];
    return nullptr;
}

bool IsPoint(double x, double y, double px, double py) {
    return x == px && y == py;
}

// The trapezoid whose top vertex is G's upper end, split off when needed.
void SplitAtUpperEnd(PathPlaneBuild* build, const PathSegment& g) {
    static const FTest tests[3] = {T1, T2, T3G};
    static const FTest single[3] = {T2, T1, T3G};
    // Looks up a point a tenth of the way along G, since the end itself may be a vertex shared by
    // several trapezoids. The loop then climbs to the trapezoid that reaches the end.
    Trapezoid* o = PathPlaneLocate(build, g.sx + 0.1 * g.vx, g.sy + 0.1 * g.vy);
    for (unsigned guard = 0; o; ++guard) {
        Trapezoid* c = Candidate(o->above, g, tests, single);
        // The guard stops the climb when damaged links form a ring.
        if (!c || guard > build->trapezoidCount)
            break;
        // Climb only while the candidate begins below G's upper end; a higher one lies wholly past
        // it.
        const bool below = Level(c->bottomY, g.sy) ? g.sx > c->bottomX : c->bottomY <= g.sy;
        if (!below)
            break;
        o = c;
    }
    // If G starts at an existing top vertex, no split is needed.
    if (o && !IsPoint(o->topX, o->topY, g.sx, g.sy)) {
        Trapezoid* lower;
        PathPlaneSplit(build, o, g.sx, g.sy, &lower);
    }
}

// The trapezoid whose bottom vertex is G's lower end, split off when needed.
Trapezoid* SplitAtLowerEnd(PathPlaneBuild* build, const PathSegment& g) {
    static const FTest tests[3] = {T2, T1, T3G};
    static const FTest single[3] = {T2, T1, T3G};
    // The mirror of the search above: starts a tenth before the lower end and descends.
    Trapezoid* o = PathPlaneLocate(build, g.ex - 0.1 * g.vx, g.ey - 0.1 * g.vy);
    for (unsigned guard = 0; o; ++guard) {
        Trapezoid* c = Candidate(o->below, g, tests, single);
        if (!c || guard > build->trapezoidCount)
            break;
        const bool above = Level(c->topY, g.ey) ? g.ex < c->topX : c->topY > g.ey;
        if (!above)
            break;
        o = c;
    }
    if (o && !IsPoint(o->bottomX, o->bottomY, g.ex, g.ey)) {
        Trapezoid* lower;
        // The upper piece has G's lower end as its bottom vertex, which is where the chain starts.
        o = PathPlaneSplit(build, o, g.ex, g.ey, &lower);
    }
    return o;
}

// One trapezoid the segment passes through and the two pieces that replace it.
struct ChainEntry {
    Trapezoid* old;
    Trapezoid* left;
    Trapezoid* right;
};

// A piece narrowed to a point at an edge has no neighbour across that edge.
bool Wide(double leftX, double rightX) {
    return std::fabs(rightX - leftX) > PATH_BUILD_EPSILON;
}

// Returns false so that callers can log, mark the build as failed and leave in one statement.
bool Broken(PathPlaneBuild* build, const char* what) {
    PathLogAt(LOG_ERROR, "Path: broken trapezoid map in map index %u (%s)", build->plane, what);
    build->error = true;
    return false;
}

// The outer links of the chain's end: across the top of its highest entry
// (up) or the bottom of its lowest (down).
bool EndLinks(PathPlaneBuild* build, const ChainEntry& e, bool up) {
    // The old trapezoid's own links are still intact here and tell which neighbours the pieces
    // inherit.
    Trapezoid* r = e.old;
    Trapezoid* l = e.left;
    Trapezoid* q = e.right;
    Trapezoid** rOut = up ? r->above : r->below;
    Trapezoid** lOut = up ? l->above : l->below;
    Trapezoid** qOut = up ? q->above : q->below;
    const bool lWide = up ? Wide(l->topLeftX, l->topRightX) : Wide(l->bottomLeftX, l->bottomRightX);
    const bool qWide = up ? Wide(q->topLeftX, q->topRightX) : Wide(q->bottomLeftX, q->bottomRightX);
    lOut[0] = lOut[1] = qOut[0] = qOut[1] = nullptr;
    // A piece with no width at the edge gets no links and the other takes both. If both are wide,
    // the left takes the neighbour of smaller x and the right the other one, or they share a
    // single neighbour.
    if (!lWide && qWide) {
        qOut[0] = rOut[0];
        qOut[1] = rOut[1];
    } else if (lWide && qWide) {
        lOut[0] = rOut[0];
        qOut[0] = rOut[1] ? rOut[1] : rOut[0];
    } else if (lWide) {
        lOut[0] = rOut[0];
        lOut[1] = rOut[1];
    }
    // With two neighbours outside, each has only this trapezoid on its facing edge, so overwriting
    // its first link is enough.
    if (rOut[1]) {
        for (Trapezoid* piece : {l, q}) {
            Trapezoid** out = up ? piece->above : piece->below;
            for (int i = 0; i < 2; ++i)
                if (out[i])
                    (up ? out[i]->below : out[i]->above)[0] = piece;
        }
        return true;
    }
    Trapezoid* a = rOut[0];
    if (!a)
        return true;
    Trapezoid** back = up ? a->below : a->above;
    if (!back[0])
        return Broken(build, up ? "above->below[0]" : "below->above[0]");
    // The neighbour lists the old trapezoid first of two. The left piece takes that slot, or the
    // second entry moves forward so that the pair keeps no gap in front.
    if (back[1] && back[0] == r) {
        if (lWide) {
            back[0] = l;
        } else {
            back[0] = back[1];
            back[1] = nullptr;
        }
    } else if (back[1]) {
        if (back[1] != r)
            return Broken(build, up ? "above->below[1] == orig" : "below->above[1] == orig");
        back[1] = qWide ? q : nullptr;
    } else {
        if (back[0] != r)
            return Broken(build, up ? "above->below[0] == orig" : "below->above[0] == orig");
        // The old trapezoid was the only one listed: the wide pieces take its place, left first.
        if (lWide) {
            back[0] = l;
            back[1] = qWide ? q : nullptr;
        } else {
            back[0] = qWide ? q : nullptr;
            back[1] = nullptr;
        }
    }
    return true;
}

// Links between two consecutive entries of the chain, lower k and upper n.
bool InnerLinks(PathPlaneBuild* build, const ChainEntry& k, const ChainEntry& n) {
    Trapezoid* r = k.old;
    // The segment continues into the first upper neighbour, so a second one lies to its right and
    // belongs to the right piece.
    if (r->above[0] == n.old) {
        k.left->above[0] = n.left;
        k.left->above[1] = nullptr;
        k.right->above[0] = n.right;
        k.right->above[1] = r->above[1];
        if (r->above[1])
            r->above[1]->below[0] = k.right;
    } else {
        if (r->above[1] != n.old)
            return Broken(build, "orig->above[1] == next.orig");
        // The segment continues into the second neighbour, so the first one lies to its left and
        // goes to the left piece.
        k.left->above[0] = r->above[0];
        k.left->above[1] = n.left;
        k.right->above[0] = n.right;
        k.right->above[1] = nullptr;
        if (k.left->above[0])
            k.left->above[0]->below[0] = k.left;
    }
    Trapezoid* u = n.old;
    // The same choice seen from the upper trapezoid; both directions must be set for the links to
    // agree.
    if (u->below[0] == k.old) {
        n.left->below[0] = k.left;
        n.left->below[1] = nullptr;
        n.right->below[0] = k.right;
        n.right->below[1] = u->below[1];
        if (u->below[1])
            u->below[1]->above[0] = n.right;
    } else {
        if (u->below[1] != k.old)
            return Broken(build, "orig->below[1] == prev.orig");
        n.left->below[0] = u->below[0];
        n.left->below[1] = k.left;
        n.right->below[0] = k.right;
        n.right->below[1] = nullptr;
        if (u->below[0])
            u->below[0]->above[0] = n.left;
    }
    return true;
}

void ToXNode(PathPlaneBuild* build, Trapezoid* old, const PathSegment& whole, Trapezoid* left, Trapezoid* right) {
    // The sink is turned into the X node in place, so the parents that point to it need no change.
    // It is fetched before the trapezoid is freed.
    QueryNode* node = old->sink;
    old->sink = nullptr;
    PathPlaneFreeTrapezoid(build, old);
    node->type = X_NODE;
    node->trapezoid = nullptr;
    // The node tests against the whole segment, while the trapezoids' sides refer to the inserted
    // piece.
    node->segment = whole;
    node->first = left->sink;
    node->second = right->sink;
}

// Merges the next piece into the current one when both have the same sides.
Trapezoid* Merge(PathPlaneBuild* build, Trapezoid* current, Trapezoid* next) {
    // Sides are compared as pointers. Pieces on one side of the new segment share it, so they join
    // exactly when their other side is the same segment too.
    if (next->left != current->left || next->right != current->right)
        return next;
    // The current piece keeps its bottom and takes over the top of the next one.
    current->above[0] = next->above[0];
    current->above[1] = next->above[1];
    current->topLeftX = next->topLeftX;
    current->topRightX = next->topRightX;
    current->topX = next->topX;
    current->topY = next->topY;
    for (int i = 0; i < 2; ++i)
        if (Trapezoid* a = next->above[i])
            Replace(a->below, next, current);
    // No X node refers to this sink yet, because the next entry's node is written only after the
    // merge; freeing it later would leave a dangling child.
    PathPlaneFreeNode(build, next->sink);
    next->sink = nullptr;
    PathPlaneFreeTrapezoid(build, next);
    return current;
}

// Cuts the trapezoids at both ends of the piece, collects the chain between them from bottom to
// top, replaces each by a left and a right piece, relinks these and finally merges neighbours with
// equal sides. On false the structure is left half changed.
bool InsertSubsegment(PathPlaneBuild* build, const PathSegment* g, const PathSegment& whole,
                      TArray<ChainEntry>* chain) {
    // The upper end goes first: its split frees a trapezoid, which could be the very one the lower
    // split returns when both ends lie in the same one.
    SplitAtUpperEnd(build, *g);
    Trapezoid* o = SplitAtLowerEnd(build, *g);
    chain->Trunc(0);
    for (;;) {
        if (!o)
            return Broken(build, "trapezoid->above[0]");
        chain->Add(ChainEntry{o, nullptr, nullptr});
        // More entries than live trapezoids can only mean a ring in the links.
        if (chain->Count() > build->trapezoidCount)
            return Broken(build, "chain");
        if (Level(o->topY, g->sy) && o->topX >= g->sx)
            break;
        if (!o->above[0])
            return Broken(build, "trapezoid->above[0]");
        // The whole segment decides the way up. If the first neighbour's bottom edge is not
        // crossed, the second is taken, and the check at the loop's start catches a missing one.
        o = T1(whole, o->above[0]) ? o->above[0] : o->above[1];
    }
    // All pieces are made before an old trapezoid is freed, because the linking below still reads
    // the old links.
    for (ChainEntry& e : *chain) {
        Trapezoid* r = e.old;
        e.left = NewTrapezoid(build, r->topX, r->topY, r->bottomX, r->bottomY, r->left, g);
        e.right = NewTrapezoid(build, r->topX, r->topY, r->bottomX, r->bottomY, g, r->right);
    }
    const unsigned n = chain->Count();
    for (unsigned k = 0; k + 1 < n; ++k)
        if (!InnerLinks(build, (*chain)[k], (*chain)[k + 1]))
            return false;
    if (!EndLinks(build, (*chain)[n - 1], true) || !EndLinks(build, (*chain)[0], false))
        return false;
    Trapezoid* cl = (*chain)[0].left;
    Trapezoid* cr = (*chain)[0].right;
    for (unsigned k = 0; k < n; ++k) {
        // The node is written before the merge extends the pieces. With left sides A, A, B along
        // the chain, the first two X nodes share one left sink and the third gets its own.
        ToXNode(build, (*chain)[k].old, whole, cl, cr);
        if (k + 1 < n) {
            cl = Merge(build, cl, (*chain)[k + 1].left);
            cr = Merge(build, cr, (*chain)[k + 1].right);
        }
    }
    return true;
}

}  // namespace

size_t PathVertexHash::operator()(const PathVertexKey& key) const {
    return HashData(&key, sizeof(key));
}

// Points that fall into the same quantum share one vertex, so adding a known point returns its old
// index and leaves the array alone.
unsigned PathPlaneAddVertex(PathPlaneBuild* build, double x, double y) {
    const PathVertexKey key{Quantise(x), Quantise(y)};
    auto found = build->vertexIndex.find(key);
    if (found != build->vertexIndex.end())
        return found->second;
    const unsigned index = build->vertices.Add(IPath::CVertex{key.x, key.y, HashData(&key, sizeof(key))});
    build->vertexIndex.emplace(key, index);
    return index;
}

bool PathPlaneFindVertex(const PathPlaneBuild* build, double x, double y, unsigned* index) {
    // Must quantise as PathPlaneAddVertex does, or a vertex would not be found by its own point.
    auto found = build->vertexIndex.find(PathVertexKey{Quantise(x), Quantise(y)});
    if (found == build->vertexIndex.end())
        return false;
    *index = found->second;
    return true;
}

void PathPlaneSetSides(Trapezoid* t) {
    t->topLeftX = t->left ? SegmentX(*t->left, t->topY, t->topX) : -INF;
    t->topRightX = t->right ? SegmentX(*t->right, t->topY, t->topX) : INF;
    t->bottomLeftX = t->left ? SegmentX(*t->left, t->bottomY, t->bottomX) : -INF;
    t->bottomRightX = t->right ? SegmentX(*t->right, t->bottomY, t->bottomX) : INF;
}

void PathPlaneNormalise(Trapezoid* pair[2]) {
    // The gap is closed first and the repeat removed after: {null, t} and {t, t} both become {t,
    // null}.
    if (!pair[0]) {
        pair[0] = pair[1];
        pair[1] = nullptr;
    }
    if (pair[1] == pair[0])
        pair[1] = nullptr;
}

Trapezoid* PathPlaneLocate(const PathPlaneBuild* build, double x, double y) {
    const QueryNode* node = build->root;
    // Bounded by the node count, so a cycle ends in null and not in an endless descent.
    for (unsigned guard = 0; node && guard <= build->nodeCount; ++guard) {
        switch (node->type) {
        case SINK_NODE:
            return node->trapezoid;
        case Y_NODE:
            // Here the comparison is exact; a point equal to the vertex goes to the upper side.
            node = (y > node->y || (y == node->y && x >= node->x)) ? node->first : node->second;
            break;
        default: {
            const PathSegment& s = node->segment;
            const double c = (y - s.sy) * s.vx - (x - s.sx) * s.vy;
            // A point on the segment's line goes left. The children were set in that order by
            // ToXNode.
            node = c <= 0 ? node->first : node->second;
        }
        }
    }
    return nullptr;
}

// Replaces z by two pieces with the same sides, meeting at (x, y). z is freed, so pointers to it
// are invalid afterwards.
Trapezoid* PathPlaneSplit(PathPlaneBuild* build, Trapezoid* z, double x, double y, Trapezoid** lower) {
    Trapezoid* u = NewTrapezoid(build, z->topX, z->topY, x, y, z->left, z->right);
    Trapezoid* d = NewTrapezoid(build, x, y, z->bottomX, z->bottomY, z->left, z->right);
    // Both pieces border the same segments, so each inherits the links of both sides.
    u->leftLink = d->leftLink = z->leftLink;
    u->rightLink = d->rightLink = z->rightLink;
    u->above[0] = z->above[0];
    u->above[1] = z->above[1];
    u->below[0] = d;
    d->above[0] = u;
    d->below[0] = z->below[0];
    d->below[1] = z->below[1];
    for (int i = 0; i < 2; ++i) {
        // The outer neighbours still point to z and must be redirected before it is freed.
        if (Trapezoid* a = z->above[i])
            Replace(a->below, z, u);
        if (Trapezoid* b = z->below[i])
            Replace(b->above, z, d);
    }
    QueryNode* node = z->sink;
    z->sink = nullptr;
    PathPlaneFreeTrapezoid(build, z);
    // z's sink becomes the Y node in place, which keeps its parents valid.
    node->type = Y_NODE;
    node->trapezoid = nullptr;
    node->x = x;
    node->y = y;
    node->first = u->sink;
    node->second = d->sink;
    *lower = d;
    return u;
}

// Only leaves the live list and returns the memory. The sink and the neighbours' links are not
// touched, so the caller must have redirected them.
void PathPlaneFreeTrapezoid(PathPlaneBuild* build, Trapezoid* t) {
    if (t->prev)
        t->prev->next = t->next;
    else
        build->first = t->next;
    if (t->next)
        t->next->prev = t->prev;
    else
        build->last = t->prev;
    --build->trapezoidCount;
    build->trapezoidPool.Free(t);
}

void PathPlaneFreeNode(PathPlaneBuild* build, QueryNode* node) {
    --build->nodeCount;
    build->nodePool.Free(node);
}

// Begins with one unbounded trapezoid and inserts the segments piece by piece. The first failure
// stops both loops; the plane is not released here, so that remains for the caller.
bool PathPlaneConstruct(PathPlaneBuild* build, unsigned plane, unsigned segmentCount, const PathSegment* segments,
                        MsProgress* progress) {
    build->plane = plane;
    Trapezoid* all = NewTrapezoid(build, INF, INF, -INF, -INF, nullptr, nullptr);
    build->root = all->sink;
    PathBsp* tree = PathBspCreate(plane);
    TArray<PathSplit> splits{16};
    TArray<ChainEntry> chain{64};
    bool ok = true;
    MsProgressBegin(progress, 0.8f);
    for (unsigned i = 0; i < segmentCount && ok; ++i) {
        const PathSegment& s = segments[i];
        PathSegment whole;
        PathBspInsert(tree, s, &whole, &splits);
        double px = 0, py = 0;
        // Consecutive split points bound one piece. A segment from (0,10) with v = (4,-10) and
        // splits at 0, 0.5 and 1 gives (0,10) to (2,5) and (2,5) to (4,0).
        for (unsigned k = 0; k < splits.Count() && ok; ++k) {
            const double x = s.sx + splits[k].t * s.vx, y = s.sy + splits[k].t * s.vy;
            if (splits[k].newVertex)
                PathPlaneAddVertex(build, x, y);
            // The first point only starts a piece.
            if (k) {
                PathSegment* g = (PathSegment*)build->subsegments.Alloc(sizeof(PathSegment), "PathSubsegment");
                *g = PathSegment{px, py, x, y, x - px, y - py, s.map, s.link};
                ++build->subsegmentCount;
                ok = InsertSubsegment(build, g, whole, &chain);
            }
            // The next piece starts at exactly these values, so IsPoint, which compares without
            // tolerance, recognises the shared vertex.
            px = x;
            py = y;
        }
        MsProgressSet(progress, (float)(i + 1) / (float)segmentCount);
    }
    if (ok)
        MsProgressEnd(progress);
    else
        MsProgressCancel(progress);
    PathBspDestroy(tree);
    return ok;
}

// Drops the pools as a whole, without freeing nodes one by one, and then clears each pointer into
// them. The error flag and the serial counters keep their values.
void PathPlaneRelease(PathPlaneBuild* build) {
    build->vertexIndex.clear();
    build->vertices.Clear();
    build->nodePool.Destroy();
    build->trapezoidPool.Destroy();
    build->subsegments.Destroy();
    build->root = nullptr;
    build->first = build->last = nullptr;
    build->nodeCount = build->trapezoidCount = build->subsegmentCount = 0;
}
