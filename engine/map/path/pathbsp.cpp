// The segment partition tree of the path builder. A node holds a segment
// whole, for the cut tests, but a segment that straddles a node's line goes
// down each side only with its piece on that side: the tree holds one node
// per piece in its own cell. Stored whole on both sides, a segment doubled
// with every crossing. The walk uses an explicit stack.
#include <algorithm>
#include <cmath>

#include "base/rtl/pool.h"
#include "engine/map/path/pathbuild.h"

namespace IPath {

struct BspNode {
    double sx, sy, ex, ey, vx, vy;
    unsigned link;
    BspNode* back;
    BspNode* front;
};

struct RangeEntry {
    double t0, t1;
};

}  // namespace IPath

using IPath::BspNode;
using IPath::RangeEntry;

// A stretch [t0, t1] of the segment being inserted on its way down. A probe
// looks for the segments it meets but is not stored: the far side of a line
// the stretch lies on or touches.
struct BspWalk {
    BspNode* node;
    double t0, t1;
    bool probe;
};

struct BspSlot {
    BspNode** slot;
    double t0, t1;
};

struct PathBsp {
    unsigned plane;
    BspNode* root = nullptr;
    CFixedPool nodes;
    unsigned nodeCount = 0;
    TArray<BspWalk> stack{64};
    TArray<BspSlot> slots{64};
    TArray<PathSplit> work{16};
    TArray<RangeEntry> covered{8};  // sorted by t0; never overlapping or touching
};

namespace {

// Adds [a, b] to the covered ranges, merging with the ranges it meets.
void AddRange(TArray<RangeEntry>* ranges, double a, double b) {
    unsigned i = 0;
    while (i < ranges->Count() && (*ranges)[i].t1 < a)
        ++i;
    if (i == ranges->Count() || (*ranges)[i].t0 > b) {
        ranges->Insert(i, RangeEntry{a, b});
        return;
    }
    RangeEntry& merged = (*ranges)[i];
    merged.t0 = std::min(merged.t0, a);
    merged.t1 = std::max(merged.t1, b);
    unsigned next = i + 1;
    while (next < ranges->Count() && (*ranges)[next].t0 <= merged.t1) {
        merged.t1 = std::max(merged.t1, (*ranges)[next].t1);
        ++next;
    }
    for (unsigned k = next - 1; k > i; --k)
        ranges->RemoveAt(k);
}

bool Covered(const TArray<RangeEntry>& ranges, double t) {
    for (const RangeEntry& r : ranges)
        if (r.t0 < t && t < r.t1)
            return true;
    return false;
}

// Goes on into the child with the stretch, or records the empty slot for it.
void Descend(PathBsp* tree, BspNode** child, double t0, double t1, bool probe) {
    if (*child)
        tree->stack.Add(BspWalk{*child, t0, t1, probe});
    else if (!probe)
        tree->slots.Add(BspSlot{child, t0, t1});
}

// A collinear node: the shared end points lose their new-vertex flags and the
// stretch of the segment that the node covers is recorded.
void MeetCollinear(PathBsp* tree, const PathSegment& s, const BspNode& n) {
    if ((n.sx == s.sx && n.sy == s.sy) || (n.ex == s.sx && n.ey == s.sy))
        tree->work[0].newVertex = 0;
    if ((n.sx == s.ex && n.sy == s.ey) || (n.ex == s.ex && n.ey == s.ey))
        tree->work[1].newVertex = 0;
    double ta, tb;
    if (std::fabs(s.vx) <= std::fabs(s.vy)) {
        ta = (n.sy - s.sy) / s.vy;
        tb = (n.ey - s.sy) / s.vy;
    } else {
        ta = (n.sx - s.sx) / s.vx;
        tb = (n.ex - s.sx) / s.vx;
    }
    const double lo = std::min(ta, tb), hi = std::max(ta, tb);
    if (lo > 0 && lo < 1)
        tree->work.Add(PathSplit{lo, 0});
    if (hi > 0) {
        if (hi < 1)
            tree->work.Add(PathSplit{hi, 0});
        if (lo < 1)
            AddRange(&tree->covered, lo, hi);
    }
}

// What the node's segment adds to the cut list of s.
void Meet(PathBsp* tree, const PathSegment& s, const BspNode& n) {
    const double c = s.vx * n.vy - s.vy * n.vx;
    if (c == 0) {
        if ((n.ex - s.sx) * s.vy == s.vx * (n.ey - s.sy))
            MeetCollinear(tree, s, n);
        return;
    }
    const double dx = s.sx - n.sx, dy = s.sy - n.sy;
    const double u = (dy * n.vx - n.vy * dx) / c;
    const double q = (s.vx * dy - s.vy * dx) / c;
    const bool atEnd = q == 0 || q == 1;
    if (u == 0 && atEnd)
        tree->work[0].newVertex = 0;
    if (u == 1 && atEnd)
        tree->work[1].newVertex = 0;
    if (u > 0 && u < 1) {
        if (atEnd)
            tree->work.Add(PathSplit{u, 0});
        else if (q > 0 && q < 1)
            tree->work.Add(PathSplit{u, 1});
    }
}

// Takes the stretch past the node's line: each side gets the part of it that
// lies there, and the far side of a line the stretch only touches or lies on
// is searched with a probe of what lies on the line.
void Visit(PathBsp* tree, const PathSegment& s, const BspWalk& walk) {
    BspNode* n = walk.node;
    Meet(tree, s, *n);
    // The sides of the segment's ends, and of the stretch's ends between them.
    const double e0 = (s.sx - n->sx) * n->vy - (s.sy - n->sy) * n->vx;
    const double e1 = (s.ex - n->sx) * n->vy - (s.ey - n->sy) * n->vx;
    const double t0 = walk.t0, t1 = walk.t1;
    const double a = (1 - t0) * e0 + t0 * e1, b = (1 - t1) * e0 + t1 * e1;
    if ((a < 0 && b > 0) || (a > 0 && b < 0)) {
        const double t = std::clamp(e0 / (e0 - e1), t0, t1);
        Descend(tree, a < 0 ? &n->back : &n->front, t0, t, walk.probe);
        Descend(tree, a < 0 ? &n->front : &n->back, t, t1, walk.probe);
    } else if (a < 0 || b < 0) {
        Descend(tree, &n->back, t0, t1, walk.probe);
        if (a == 0 || b == 0)
            Descend(tree, &n->front, a == 0 ? t0 : t1, a == 0 ? t0 : t1, true);
    } else if (a > 0 || b > 0) {
        Descend(tree, &n->front, t0, t1, walk.probe);
        if (a == 0 || b == 0)
            Descend(tree, &n->back, a == 0 ? t0 : t1, a == 0 ? t0 : t1, true);
    } else {
        // On the line: kept behind it, looked for in front.
        Descend(tree, &n->back, t0, t1, walk.probe);
        Descend(tree, &n->front, t0, t1, true);
    }
}

BspNode* NewNode(PathBsp* tree, const PathSegment& s) {
    BspNode* node = (BspNode*)tree->nodes.Alloc(sizeof(BspNode), "PathBspNode");
    ++tree->nodeCount;
    *node = BspNode{s.sx, s.sy, s.ex, s.ey, s.vx, s.vy, s.link >= 0 ? 1u : 0u, nullptr, nullptr};
    return node;
}

}  // namespace

PathBsp* PathBspCreate(unsigned plane) {
    PathBsp* tree = new PathBsp;
    tree->plane = plane;
    return tree;
}

unsigned PathBspNodeCount(const PathBsp* tree) {
    return tree->nodeCount;
}

void PathBspDestroy(PathBsp* tree) {
    delete tree;
}

void PathBspInsert(PathBsp* tree, const PathSegment& s, PathSegment* clipped, TArray<PathSplit>* splits) {
    ASSERT(s.vx != 0 || s.vy != 0);
    splits->Trunc(0);
    *clipped = s;
    if (!tree->root) {
        splits->Add(PathSplit{0, 1});
        splits->Add(PathSplit{1, 1});
        tree->root = NewNode(tree, s);
        return;
    }
    tree->covered.Trunc(0);
    tree->slots.Trunc(0);
    tree->work.Trunc(0);
    tree->work.Add(PathSplit{0, 1});
    tree->work.Add(PathSplit{1, 1});
    tree->stack.Trunc(0);
    tree->stack.Add(BspWalk{tree->root, 0, 1, false});
    while (tree->stack.Count())
        Visit(tree, s, tree->stack.Pop());
    for (const RangeEntry& r : tree->covered) {
        if (r.t1 < 0)
            continue;
        if (r.t1 >= 1 && r.t0 <= 0)
            return;
        break;
    }
    std::stable_sort(tree->work.Ptr(), tree->work.Term(),
                     [](const PathSplit& a, const PathSplit& b) { return a.t < b.t; });
    for (const PathSplit& entry : tree->work) {
        if (Covered(tree->covered, entry.t))
            continue;
        if (splits->Count() && splits->Top()->t == entry.t)
            splits->Top()->newVertex &= entry.newVertex;
        else
            splits->Add(entry);
    }
    // Only a cut list of at least two points gives a segment.
    if (splits->Count() < 2) {
        splits->Trunc(0);
        return;
    }
    const double t0 = (*splits)[0].t, t1 = splits->Top()->t;
    clipped->sx = s.sx + t0 * s.vx;
    clipped->sy = s.sy + t0 * s.vy;
    clipped->ex = s.sx + t1 * s.vx;
    clipped->ey = s.sy + t1 * s.vy;
    clipped->vx = clipped->ex - clipped->sx;
    clipped->vy = clipped->ey - clipped->sy;
    // Stretches clipped off (covered by earlier segments) store nothing.
    for (const BspSlot& slot : tree->slots) {
        if (slot.t1 > t0 && slot.t0 < t1)
            *slot.slot = NewNode(tree, *clipped);
    }
}
