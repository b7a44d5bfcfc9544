// Finishing a built plane: zero-height trapezoids go, only what the seeds
// reach stays, link sides become portals cut to the stretch the far plane
// borders, and the plane is written as the sections the importer reads.
#include <algorithm>
#include <bit>
#include <cmath>

#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "engine/map/path/pathint.h"
#include "engine/map/path/pathplane.h"
#include "engine/map/services/mschunk.h"

using IPath::IBuild::NODE_DEAD;
using IPath::IBuild::NODE_NUMBERED;
using IPath::IBuild::NODE_QUEUED;
using IPath::IBuild::NODE_REACHED;
using IPath::IBuild::NODE_VISITED;
using IPath::IBuild::QueryNode;
using IPath::IBuild::Trapezoid;

namespace {

const unsigned SIDE_LEFT = 0;   // trapezoids left of the link: it is their right side
const unsigned SIDE_RIGHT = 1;  // trapezoids right of it: it is their left side
const unsigned PORTAL_RUN_LIMIT = 1024;

// One portal in the making. Its index in the record list is the number trapezoids hold in leftLink
// and rightLink and the position in the written portal section, so records must not be reordered
// or removed. side gathers trapezoids; Register turns them into a stretch of the portal list given
// by head and count.
struct LinkRecord {
    uint16_t otherPlane;
    uint16_t linkId;
    uint8_t sideFlags;
    TArray<Trapezoid*> side[2];
    unsigned count[2];
    unsigned head[2];
};

bool Level(const PathSegment* s) {
    return s && std::fabs(s->ey - s->sy) <= PATH_BUILD_EPSILON;
}

// A zero-height trapezoid beside a level wall is kept: it is the only way
// around the wall's end, and collapsing it would join the trapezoids above
// and below the wall across it.
bool Collapsible(const Trapezoid* t) {
    // The heights must be exactly equal. At most one neighbour above and one below are allowed, as
    // ZeroHeightSweep joins just above[0] and below[0], and a side with a link is kept because it
    // may become a portal.
    return t->topY == t->bottomY && !t->above[1] && !t->below[1] && !(t->left && t->left->link >= 0) &&
           !(t->right && t->right->link >= 0) && !Level(t->left) && !Level(t->right);
}

bool IsCollapsibleSink(const QueryNode* node) {
    return node && node->type == SINK_NODE && Collapsible(node->trapezoid);
}

// The sink of the first trapezoid that is not collapsible along a direction.
QueryNode* FirstSolid(Trapezoid* t, bool up) {
    // Steps over a whole stack of collapsible trapezoids, so the caller never hangs one doomed
    // sink in place of another. Null means that the stack ends at the border of the plane.
    for (Trapezoid* walk = up ? t->above[0] : t->below[0]; walk; walk = up ? walk->above[0] : walk->below[0])
        if (!Collapsible(walk))
            return walk->sink;
    return nullptr;
}

// Every node reachable from the root, each once, every node after all the
// nodes below it.
void CollectNodes(PathPlaneBuild* build, uint8_t flag, TArray<QueryNode*>* nodes) {
    // The flag must be clear on all nodes on entry and is cleared again at the end. It is needed
    // because a node can hang under several parents.
    nodes->Trunc(0);
    struct Visit {
        QueryNode* node;
        bool expanded;
    };
    TArray<Visit> stack{64};
    if (build->root)
        stack.Add(Visit{build->root, false});
    while (stack.Count()) {
        Visit visit = stack.Pop();
        QueryNode* node = visit.node;
        // A node goes on the stack twice: once to push its children, and once marked expanded,
        // which surfaces after they are done. This gives the children-first order without
        // recursion.
        if (visit.expanded) {
            nodes->Add(node);
            continue;
        }
        if (node->flags & flag)
            continue;
        node->flags |= flag;
        stack.Add(Visit{node, true});
        if (node->type != SINK_NODE) {
            // The second child is pushed first, so the subtree of the first child comes out
            // earlier.
            for (QueryNode* child : {node->second, node->first})
                if (child && !(child->flags & flag))
                    stack.Add(Visit{child, false});
        }
    }
    for (QueryNode* node : *nodes)
        node->flags &= (uint8_t)~flag;
}

// One pass in two halves: the query nodes let go of collapsible sinks, then the trapezoids are
// unhooked from their neighbours and freed. A removal changes the above and below slots that
// Collapsible reads, so the caller repeats the pass until it returns false.
bool ZeroHeightSweep(PathPlaneBuild* build) {
    TArray<QueryNode*> nodes{256};
    CollectNodes(build, NODE_VISITED, &nodes);
    TArray<Trapezoid*> queued{16};
    auto queue = [&](QueryNode* sink) {
        // A sink shared by several parents is met more than once; without the flag it would be
        // queued and freed repeatedly.
        if (!(sink->flags & NODE_QUEUED)) {
            sink->flags |= NODE_QUEUED;
            queued.Add(sink->trapezoid);
        }
    };
    for (QueryNode* node : nodes) {
        if (node->type == X_NODE) {
            for (QueryNode** child : {&node->first, &node->second}) {
                if (IsCollapsibleSink(*child)) {
                    queue(*child);
                    *child = nullptr;
                }
            }
        } else if (node->type == Y_NODE) {
            // A height line must still lead somewhere, so the first child is replaced by the next
            // trapezoid with substance further down and the second by the next one further up. At
            // a wall the child simply becomes null.
            if (IsCollapsibleSink(node->first)) {
                queue(node->first);
                node->first = FirstSolid(node->first->trapezoid, false);
            }
            if (IsCollapsibleSink(node->second)) {
                queue(node->second);
                node->second = FirstSolid(node->second->trapezoid, true);
            }
        }
    }
    // Unhooking waits until all nodes are done, because FirstSolid walks the old chains. Stacked
    // slivers resolve one by one: in A, T1, T2, B, removing T1 joins A to T2, and removing T2 then
    // joins A to B.
    for (Trapezoid* t : queued) {
        Trapezoid* a = t->above[0];
        Trapezoid* b = t->below[0];
        if (a) {
            // b is null when nothing lies below t, which empties the slot; the changed pair then
            // goes through PathPlaneNormalise.
            for (Trapezoid*& n : a->below)
                if (n == t)
                    n = b;
            PathPlaneNormalise(a->below);
        }
        if (b) {
            for (Trapezoid*& n : b->above)
                if (n == t)
                    n = a;
            PathPlaneNormalise(b->above);
        }
        if (build->root == t->sink)
            build->root = nullptr;
        PathPlaneFreeNode(build, t->sink);
        PathPlaneFreeTrapezoid(build, t);
    }
    return queued.Count() != 0;
}

// Keeps what the seeds reach. False when nothing is left.
bool Prune(PathPlaneBuild* build, unsigned seedCount, const PathBuildSeed* seeds) {
    // Floods from each seed through the upper and lower neighbours only. Walls and links are not
    // crossed, so an area behind a link needs a seed of its own.
    TArray<Trapezoid*> stack{64};
    for (unsigned i = 0; i < seedCount; ++i) {
        Trapezoid* t = PathPlaneLocate(build, seeds[i].x, seeds[i].y);
        // A seed that lies in no trapezoid is skipped. One in an area already flooded stops at
        // once on the flag, which is kept between seeds.
        if (t)
            stack.Add(t);
        while (stack.Count()) {
            Trapezoid* walk = stack.Pop();
            if (walk->sink->flags & NODE_REACHED)
                continue;
            walk->sink->flags |= NODE_REACHED;
            for (Trapezoid* n : {walk->above[0], walk->above[1], walk->below[0], walk->below[1]})
                if (n && !(n->sink->flags & NODE_REACHED))
                    stack.Add(n);
        }
    }
    TArray<QueryNode*> nodes{256};
    CollectNodes(build, NODE_VISITED, &nodes);
    auto dead = [](const QueryNode* node) { return !node || (node->flags & NODE_DEAD); };
    // Children come before parents in this list, so a single pass settles the tree: a sink is dead
    // if not reached, an inner node if both children are null or dead.
    for (QueryNode* node : nodes) {
        const bool isDead = node->type == SINK_NODE ? !(node->flags & NODE_REACHED)
                                                    : dead(node->first) && dead(node->second);
        if (isDead)
            node->flags |= NODE_DEAD;
    }
    // Pointers to dead children are cleared in a pass of their own, while the flags of those
    // children can still be read.
    for (QueryNode* node : nodes) {
        if (node->type == SINK_NODE)
            continue;
        if (dead(node->first))
            node->first = nullptr;
        if (dead(node->second))
            node->second = nullptr;
    }
    // Read before the loop below, which may free the root.
    const bool rootDead = dead(build->root);
    for (QueryNode* node : nodes) {
        if (!(node->flags & NODE_DEAD))
            continue;
        // No surviving trapezoid refers to a freed one, since the flood also marked all neighbours
        // of what it reached.
        if (node->type == SINK_NODE)
            PathPlaneFreeTrapezoid(build, node->trapezoid);
        PathPlaneFreeNode(build, node);
    }
    if (rootDead) {
        build->root = nullptr;
        PathLogAt(LOG_ERROR, "Path: no seed reaches a trapezoid of map index %u", build->plane);
        return false;
    }
    return true;
}

// The side of t on the given side loses its link: it becomes an ordinary wall.
void DropLink(PathPlaneBuild* build, Trapezoid* t, bool left) {
    // The segment is copied before its link is removed, as other trapezoids may point to the same
    // one and must keep their link. The copy lives in the pool of the build.
    const PathSegment*& side = left ? t->left : t->right;
    PathSegment* wall = (PathSegment*)build->subsegments.Alloc(sizeof(PathSegment), "PathSubsegment");
    *wall = *side;
    wall->link = -1;
    side = wall;
}

// Cuts t's link side to the stretch the far plane registered; returns the
// portal piece.
Trapezoid* ClipSide(PathPlaneBuild* build, Trapezoid* t, bool left, const LinkRecord& k,
                    const PathPortalRanges& ranges) {
    // The key holds the plane in the upper 16 bits and the link id in the lower: plane 2 with link
    // 5 is 0x00020005. Register stores it under the plane it is building, so an entry exists only
    // if the far plane was finished earlier. Without one the side keeps its full height.
    auto found = ranges.find((uint32_t)k.otherPlane << 16 | k.linkId);
    if (found == ranges.end())
        return t;
    const PathPortalRange& r = found->second;
    // The common height of both planes' stretches. A trapezoid from 10 to 0 against a range from 8
    // to 3 is split at 8 and at 3; the pieces 10 to 8 and 3 to 0 become walls, and 8 to 3 is
    // returned.
    const double hi = std::min(t->topY, r.topY), lo = std::max(t->bottomY, r.bottomY);
    if (hi < lo) {
        DropLink(build, t, left);
        return t;
    }
    Trapezoid* lower;
    if (hi != t->topY) {
        // Write looks up the points of height lines among the vertices and fails the plane if one
        // is absent, so the point is added before the split.
        PathPlaneAddVertex(build, r.topX, r.topY);
        Trapezoid* upper = PathPlaneSplit(build, t, r.topX, r.topY, &lower);
        DropLink(build, upper, left);
        t = lower;
    }
    // Works on what the first cut left, so t must already be the lower piece here.
    if (t->bottomY != lo) {
        PathPlaneAddVertex(build, r.bottomX, r.bottomY);
        Trapezoid* upper = PathPlaneSplit(build, t, r.bottomX, r.bottomY, &lower);
        DropLink(build, lower, left);
        t = upper;
    }
    return t;
}

// Top to bottom order, with the larger topX first at equal height.
bool Higher(const Trapezoid* a, const Trapezoid* b) {
    return a->topY > b->topY || (a->topY == b->topY && a->topX > b->topX);
}

// Turns one side of a link into a contiguous stretch of the portal list and records its corners
// for the far plane. The side must not be empty, as its first entry is read unconditionally.
bool Register(PathPlaneBuild* build, LinkRecord* k, unsigned s, TArray<Trapezoid*>* portalList,
              PathPortalRanges* ranges) {
    TArray<Trapezoid*>& side = k->side[s];
    // The side lists are pushed at their heads.
    std::reverse(side.Ptr(), side.Term());
    std::stable_sort(side.Ptr(), side.Term(), Higher);
    // Counts from the top while each trapezoid begins where the one before ends. Trapezoids from
    // 10 to 6, 6 to 2 and 1 to 0 give a run of 2, as the gap below 2 ends it.
    unsigned run = 1;
    while (run < side.Count() && std::fabs(side[run]->topY - side[run - 1]->bottomY) <= PATH_BUILD_EPSILON)
        ++run;
    if (run >= PORTAL_RUN_LIMIT) {
        PathLogAt(LOG_ERROR, "Path: a portal of map index %u runs along %u trapezoids", build->plane, run);
        return false;
    }
    k->head[s] = portalList->Count();
    k->count[s] = run;
    portalList->Append(side.Ptr(), run);
    // A link within one plane has no far plane that would cut its sides to this stretch, so
    // nothing is stored for it. Otherwise the corners come from the side that touches the link:
    // the right one for trapezoids left of it.
    if (k->otherPlane != build->plane) {
        const Trapezoid* top = side[0];
        const Trapezoid* bottom = side[run - 1];
        (*ranges)[(uint32_t)build->plane << 16 | k->linkId] = PathPortalRange{
            s == SIDE_LEFT ? top->topRightX : top->topLeftX, top->topY,
            s == SIDE_LEFT ? bottom->bottomRightX : bottom->bottomLeftX, bottom->bottomY};
    }
    side.Trunc(0);
    return true;
}

// Works in three passes: cut the link sides, gather the trapezoids on both sides of each link,
// then register one side per record. Cutting must come first, since it adds trapezoids and turns
// link sides into walls.
bool MarkPortals(PathPlaneBuild* build, unsigned linkCount, const PathLink* links, PathPortalRanges* ranges,
                 TArray<LinkRecord>* records, TArray<Trapezoid*>* portalList) {
    for (unsigned i = 0; i < linkCount; ++i)
        records->Add(LinkRecord{links[i].otherPlane, links[i].linkId, links[i].sideFlags, {}, {0, 0}, {0, 0}});
    auto linkOf = [&](const PathSegment* s) -> int { return s && s->link >= 0 ? s->link : -1; };
    // The pieces that clipping appends are final already.
    TArray<Trapezoid*> present{256};
    for (Trapezoid* t = build->first; t; t = t->next)
        present.Add(t);
    for (Trapezoid* t : present) {
        for (bool left : {true, false}) {
            const int link = linkOf(left ? t->left : t->right);
            if (link < 0)
                continue;
            // Checked before the link is used as an index into records.
            if ((unsigned)link >= linkCount) {
                PathLogAt(LOG_ERROR, "Path: a segment of map index %u names link %d of %u", build->plane, link,
                          linkCount);
                return false;
            }
            // Plane 0 keeps its link sides whole. On other planes t becomes the portal piece, so
            // the right side is examined on what the left cut kept.
            if (build->plane != 0)
                t = ClipSide(build, t, left, (*records)[link], *ranges);
        }
    }
    // Walks the full list again, this time with the pieces made by cutting. A link on the left of
    // t puts t on the right of the link, hence the crossed side names.
    for (Trapezoid* t = build->first; t; t = t->next) {
        const int left = linkOf(t->left), right = linkOf(t->right);
        t->leftLink = left < 0 ? PATH_NO_PORTAL : (uint16_t)left;
        t->rightLink = right < 0 ? PATH_NO_PORTAL : (uint16_t)right;
        if (left >= 0)
            (*records)[left].side[SIDE_RIGHT].Add(t);
        if (right >= 0)
            (*records)[right].side[SIDE_LEFT].Add(t);
    }
    // The count is read anew on each round, because records split off below are appended and must
    // be registered as well.
    for (unsigned i = 0; i < records->Count(); ++i) {
        LinkRecord* k = &(*records)[i];
        // After an error the sides are emptied, so the remaining records register nothing and the
        // function ends by returning false.
        if (build->error) {
            k->side[0].Trunc(0);
            k->side[1].Trunc(0);
        }
        if (k->side[SIDE_LEFT].Count() && k->side[SIDE_RIGHT].Count()) {
            // A link to another plane has its far side over there, so trapezoids on both sides of
            // it here are an error. The record is visited once more with the error set, which
            // empties it.
            if (k->otherPlane != build->plane) {
                const Trapezoid* t = k->side[SIDE_RIGHT][k->side[SIDE_RIGHT].Count() - 1];
                PathLogAt(LOG_ERROR, "Failure: Dual-sided portal singleton at (%f, %f)", t->topLeftX, t->topY);
                build->error = true;
                --i;
                continue;
            }
            // The new index must fit in 16 bits and differ from PATH_NO_PORTAL, which marks a side
            // without a portal.
            if (records->Count() >= PATH_NO_PORTAL) {
                PathLogAt(LOG_ERROR, "Path: map index %u has too many links", build->plane);
                return false;
            }
            // The link divides two parts of this plane: each side gets a record.
            LinkRecord copy{k->otherPlane, k->linkId, k->sideFlags, {}, {0, 0}, {0, 0}};
            copy.side[SIDE_RIGHT].Swap(k->side[SIDE_RIGHT]);
            // The two low bits choose which half is closed: 1 closes the new record with the
            // right-hand trapezoids, 2 the old one with the left-hand ones. With 0 or 3 both
            // halves keep the flags as they are.
            const unsigned bits = k->sideFlags & 3;
            if (bits == 1)
                copy.sideFlags = PATH_PORTAL_CLOSED;
            else if (bits == 2)
                k->sideFlags = PATH_PORTAL_CLOSED;
            const uint16_t copyIndex = (uint16_t)records->Count();
            // These trapezoids still carry the old record's index from the gathering pass and must
            // follow their side to the new one.
            for (Trapezoid* t : copy.side[SIDE_RIGHT])
                t->leftLink = copyIndex;
            // Adding may move the array, so k must not be used after this. Stepping i back fetches
            // the record again, now with only its left side filled.
            records->Add(std::move(copy));
            --i;
            continue;
        }
        // At most one side has entries by now. A record with none stays with a count of zero,
        // which keeps the portal numbers of the others in place.
        for (unsigned s : {SIDE_LEFT, SIDE_RIGHT}) {
            if (k->side[s].Count()) {
                if (!Register(build, k, s, portalList, ranges))
                    return false;
                break;
            }
        }
    }
    return !build->error;
}

void Put32(TArray<uint8_t>* out, uint32_t value) {
    const unsigned at = out->Count();
    out->SetCount(at + 4);
    LePut32(out->Ptr() + at, value);
}

// Coordinates are doubles during the build and are stored in single precision.
void PutFloat(TArray<uint8_t>* out, double value) {
    Put32(out, std::bit_cast<uint32_t>((float)value));
}

uint32_t TrapezoidIndex(const Trapezoid* t) {
    return t ? (uint32_t)t->index : PATH_NONE;
}

uint32_t NodeNumber(const QueryNode* node) {
    return node ? node->number : PATH_NONE;
}

// Appends the plane section by section. Trapezoids and query nodes get their numbers before
// anything that refers to them is written, since a reference may point forward. On failure a
// partial plane remains in out, which PathPlaneFinish cuts off.
bool Write(PathPlaneBuild* build, unsigned seedCount, const PathBuildSeed* seeds, const TArray<LinkRecord>& records,
           const TArray<Trapezoid*>& portalList, CPathPortalPairs* pairs, TArray<uint8_t>* out) {
    unsigned headerAt, lengthAt;
    // The counts are known only at the end, so 32 bytes, eight values of four, are reserved here
    // and filled in last.
    MsChunkWrite(MAP_STAGE_BLOAT, PATH_SECTION_PLANE_HEADER, 32, &headerAt, out);
    headerAt += 4;
    out->SetCount(headerAt + 32);

    MsChunkWrite(MAP_STAGE_BLOAT, PATH_SECTION_SEEDS, 8 * seedCount, nullptr, out);
    for (unsigned i = 0; i < seedCount; ++i) {
        PutFloat(out, seeds[i].x);
        PutFloat(out, seeds[i].y);
    }

    MsChunkWrite(MAP_STAGE_BLOAT, PATH_SECTION_VERTICES, 0, &lengthAt, out);
    for (const IPath::CVertex& v : build->vertices) {
        PutFloat(out, v.x);
        PutFloat(out, v.y);
    }
    MsChunkPatchLength(MAP_STAGE_BLOAT, lengthAt, out);

    unsigned trapezoidCount = 0;
    for (Trapezoid* t = build->first; t; t = t->next)
        t->index = (int)trapezoidCount++;
    MsChunkWrite(MAP_STAGE_BLOAT, PATH_SECTION_TRAPEZOIDS, 0, &lengthAt, out);
    for (Trapezoid* t = build->first; t; t = t->next) {
        // Writing goes on after an infinite bound; the error flag makes the function return false
        // at the end.
        if (std::isinf(t->topLeftX) || std::isinf(t->bottomLeftX) || std::isinf(t->topRightX) ||
            std::isinf(t->bottomRightX) || std::isinf(t->topY) || std::isinf(t->bottomY)) {
            PathLogAt(LOG_ERROR, "Failure: Infinite trapezoid bounds");
            build->error = true;
        }
        // A trapezoid takes 44 bytes: four neighbour indices, two 16-bit portal numbers and six
        // floats.
        for (const Trapezoid* n : {t->above[0], t->above[1], t->below[0], t->below[1]})
            Put32(out, TrapezoidIndex(n));
        const unsigned at = out->Count();
        out->SetCount(at + 4);
        LePut16(out->Ptr() + at, t->leftLink);
        LePut16(out->Ptr() + at + 2, t->rightLink);
        const float topY = (float)t->topY, bottomY = (float)t->bottomY;
        const float topLeft = (float)t->topLeftX, bottomLeft = (float)t->bottomLeftX;
        // The maxima keep top at or above bottom and right at or beyond left, even where computed
        // corners cross slightly. With left 5.0 and right 4.99 the edge is written as 5.0 to 5.0.
        PutFloat(out, std::max(topY, bottomY));
        PutFloat(out, bottomY);
        PutFloat(out, topLeft);
        PutFloat(out, std::max((float)t->topRightX, topLeft));
        PutFloat(out, bottomLeft);
        PutFloat(out, std::max((float)t->bottomRightX, bottomLeft));
    }
    MsChunkPatchLength(MAP_STAGE_BLOAT, lengthAt, out);

    // Depth first from the root; the later-pushed child is numbered first.
    TArray<QueryNode*> kinds[3];
    TArray<QueryNode*> stack{64};
    stack.Add(build->root);
    while (stack.Count()) {
        QueryNode* node = stack.Pop();
        // A node shared by several parents can be pushed more than once, but is numbered only the
        // first time.
        if (node->flags & NODE_NUMBERED)
            continue;
        node->flags |= NODE_NUMBERED;
        static const uint32_t FIRST[3] = {0, PATH_FIRST_Y_NODE_INDEX, PATH_FIRST_SINK_NODE_INDEX};
        // Each kind counts from its own base, so a node number tells both the kind and the
        // position in that kind's section.
        node->number = FIRST[node->type] + kinds[node->type].Count();
        kinds[node->type].Add(node);
        if (node->type != SINK_NODE) {
            if (node->first)
                stack.Add(node->first);
            if (node->second)
                stack.Add(node->second);
        }
    }
    MsChunkWrite(MAP_STAGE_BLOAT, PATH_SECTION_ROOT, 1, nullptr, out);
    // The type alone identifies the root: it is taken from the stack first, so it is the first
    // entry of its kind. Prune has made sure that it is not null.
    out->Add(build->root->type);

    MsChunkWrite(MAP_STAGE_BLOAT, PATH_SECTION_X_NODES, 16 * kinds[X_NODE].Count(), nullptr, out);
    for (const QueryNode* node : kinds[X_NODE]) {
        unsigned start, end;
        // Walls are stored as two vertex indices, so both ends must be found among the vertices or
        // the plane fails.
        if (!PathPlaneFindVertex(build, node->segment.sx, node->segment.sy, &start) ||
            !PathPlaneFindVertex(build, node->segment.ex, node->segment.ey, &end)) {
            PathLogAt(LOG_ERROR, "Path: a wall of map index %u ends at no vertex", build->plane);
            return false;
        }
        Put32(out, start);
        Put32(out, end);
        Put32(out, NodeNumber(node->first));
        Put32(out, NodeNumber(node->second));
    }
    MsChunkWrite(MAP_STAGE_BLOAT, PATH_SECTION_Y_NODES, 12 * kinds[Y_NODE].Count(), nullptr, out);
    for (const QueryNode* node : kinds[Y_NODE]) {
        unsigned vertex;
        if (!PathPlaneFindVertex(build, node->x, node->y, &vertex)) {
            PathLogAt(LOG_ERROR, "Path: a height line of map index %u has no vertex", build->plane);
            return false;
        }
        Put32(out, vertex);
        Put32(out, NodeNumber(node->first));
        Put32(out, NodeNumber(node->second));
    }
    MsChunkWrite(MAP_STAGE_BLOAT, PATH_SECTION_SINK_NODES, 4 * kinds[SINK_NODE].Count(), nullptr, out);
    for (const QueryNode* node : kinds[SINK_NODE])
        Put32(out, (uint32_t)node->trapezoid->index);

    // The head and count of a portal refer to positions in this section.
    MsChunkWrite(MAP_STAGE_BLOAT, PATH_SECTION_PORTAL_TRAPEZOIDS, 4 * portalList.Count(), nullptr, out);
    for (const Trapezoid* t : portalList)
        Put32(out, (uint32_t)t->index);

    // One entry of 9 bytes per record, four 16-bit values and a flag byte, in record order,
    // because leftLink and rightLink are positions in this section.
    MsChunkWrite(MAP_STAGE_BLOAT, PATH_SECTION_PORTALS, 9 * records.Count(), nullptr, out);
    for (const LinkRecord& k : records) {
        ASSERT(!k.count[SIDE_LEFT] || !k.count[SIDE_RIGHT]);
        // The import takes no other pairing (link ids are the content's).
        int pair;
        // Only the verdict matters here; the value returned in pair is not read.
        if (!pairs->Add(build->plane, k.otherPlane, k.linkId, &pair)) {
            PathLogAt(LOG_ERROR, "Path: link %u of map index %u joins portals that do not pair", k.linkId,
                      build->plane);
            return false;
        }
        // A record without trapezoids falls to the right side and is written with count and head
        // zero.
        const unsigned s = k.count[SIDE_LEFT] ? SIDE_LEFT : SIDE_RIGHT;
        const unsigned at = out->Count();
        out->SetCount(at + 9);
        LePut16(out->Ptr() + at, k.count[s]);
        LePut16(out->Ptr() + at + 2, k.count[s] ? k.head[s] : 0);
        LePut16(out->Ptr() + at + 4, k.otherPlane);
        LePut16(out->Ptr() + at + 6, k.linkId);
        out->Ptr()[at + 8] = k.sideFlags;
    }

    const uint32_t counts[8] = {seedCount,
                                build->vertices.Count(),
                                trapezoidCount,
                                kinds[X_NODE].Count(),
                                kinds[Y_NODE].Count(),
                                kinds[SINK_NODE].Count(),
                                records.Count(),
                                portalList.Count()};
    // The order of the counts is part of the format; they go into the space reserved at the start.
    for (unsigned i = 0; i < 8; ++i)
        LePut32(out->Ptr() + headerAt + 4 * i, counts[i]);
    return !build->error;
}

}  // namespace

// The order of steps matters: slivers go before the seeds are located, and unreached parts before
// portals are made, so that portal lists name only trapezoids that stay. Each progress step begun
// here is either ended or cancelled.
bool PathPlaneFinish(PathPlaneBuild* build, unsigned seedCount, const PathBuildSeed* seeds, unsigned linkCount,
                     const PathLink* links, PathPortalRanges* ranges, CPathPortalPairs* pairs, MsProgress* progress,
                     TArray<uint8_t>* out) {
    MsProgressBegin(progress, 0.1f);
    // Repeats until a pass removes nothing.
    while (ZeroHeightSweep(build)) {
    }
    if (!Prune(build, seedCount, seeds)) {
        MsProgressCancel(progress);
        return false;
    }
    MsProgressEnd(progress);
    TArray<LinkRecord> records{16};
    TArray<Trapezoid*> portalList{64};
    MsProgressBegin(progress, 0.1f);
    const bool marked = MarkPortals(build, linkCount, links, ranges, &records, &portalList);
    if (!marked) {
        MsProgressCancel(progress);
        return false;
    }
    MsProgressEnd(progress);
    // A failed plane leaves nothing behind in the output.
    const unsigned start = out->Count();
    if (Write(build, seedCount, seeds, records, portalList, pairs, out))
        return true;
    out->Trunc(start);
    return false;
}

// Builds one plane from its segments and appends it to out. ranges hands the portal stretches of
// finished planes to later ones, so the order in which planes are built affects how portals are
// cut.
bool PathBuildPlane(unsigned plane, unsigned segmentCount, const PathSegment* segments, unsigned linkCount,
                    const PathLink* links, unsigned seedCount, const PathBuildSeed* seeds, PathPortalRanges* ranges,
                    CPathPortalPairs* pairs, MsProgress* progress, TArray<uint8_t>* out) {
    PathPlaneBuild build;
    const bool ok = PathPlaneConstruct(&build, plane, segmentCount, segments, progress) &&
                    PathPlaneFinish(&build, seedCount, seeds, linkCount, links, ranges, pairs, progress, out);
    // Reached after a failure too, as a failed construction just skips the finishing step, so what
    // the build holds is released either way.
    PathPlaneRelease(&build);
    return ok;
}
