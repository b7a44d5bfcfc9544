// The occluders' search tree: each node holds two occluders and, below each,
// those nearer to it than to the other, with the radius that takes them all
// in; a query walks only the subtrees that can reach the search radius.
#include <cmath>

#include "base/rtl/log.h"
#include "engine/map/occluders/occludersint.h"
#include "engine/map/occluders/occluderstest.h"

namespace {

float DistanceSq(Coord3f a, Coord3f b) {
    const Coord3f d = a - b;
    return Dot(d, d);
}

// Ties put occluders sharing a centre in one chain as deep as half their
// count: the tree is freed and walked with a stack of its own, not the thread's.
void FreeSubtrees(MapOccluderNode* root) {
    TArray<MapOccluderNode*> pending;
    for (MapOccluderNode*& child : root->child) {
        if (child)
            pending.Add(child);
        child = nullptr;
    }
    while (pending.Count()) {
        MapOccluderNode* node = pending.Pop();
        for (MapOccluderNode* child : node->child)
            if (child)
                pending.Add(child);
        delete node;
    }
}

void Insert(MapOccluderNode* node, MapOccluder* occluder) {
    for (;;) {
        if (!node->slot[0]) {
            node->slot[0] = occluder;
            return;
        }
        if (!node->slot[1]) {
            node->slot[1] = occluder;
            return;
        }
        const float d0 = DistanceSq(occluder->centre, node->slot[0]->centre);
        const float d1 = DistanceSq(occluder->centre, node->slot[1]->centre);
        const unsigned below = d0 < d1 ? 0 : 1;  // ties go to slot 1
        const float d = below ? d1 : d0;
        if (!node->child[below])
            node->child[below] = new MapOccluderNode;
        if (node->radius[below] * node->radius[below] < d)
            node->radius[below] = std::sqrt(d);
        node = node->child[below];
    }
}

// Slot 0, its subtree, then slot 1 and its subtree: a step takes one slot and
// leaves the node's next slot below its child's.
template <class FFound>
void Walk(TArray<MapOccluderStep>* steps, const MapOccluderNode* root, Coord3f point, const FFound& found) {
    const float r = MAP_OCCLUDER_SEARCH_RADIUS;
    steps->Trunc(0);
    steps->Add({root, 0});
    while (steps->Count()) {
        const MapOccluderStep step = steps->Pop();
        const MapOccluderNode* node = step.node;
        if (step.slot == 0)
            steps->Add({node, 1});
        const MapOccluder* occluder = node->slot[step.slot];
        if (!occluder)
            continue;
        const float d2 = DistanceSq(point, occluder->centre);
        if (d2 <= r * r)
            found(occluder);
        const MapOccluderNode* child = node->child[step.slot];
        if (child && std::sqrt(d2) <= r + node->radius[step.slot])
            steps->Add({child, 0});
    }
}

template <class FFound>
void Query(MapOccluders* part, const float point[3], const FFound& found) {
    if (part->treeDirty) {
        part->treeDirty = false;
        FreeSubtrees(&part->root);
        part->root = MapOccluderNode();
        for (MapOccluder* occluder : part->occluders)
            Insert(&part->root, occluder);
    }
    Walk(&part->walk, &part->root, {point[0], point[1], point[2]}, found);
}

}  // namespace

MapOccluders* MapOccludersCreateDefault() {
    return new MapOccluders;
}

void MapOccludersDestroy(MapOccluders* part) {
    if (!part)
        return;
    for (MapOccluder* occluder : part->occluders) {
        if (occluder->debugModel)
            GrModelClose(occluder->debugModel);
        delete occluder;
    }
    FreeSubtrees(&part->root);
    delete part;
}

unsigned MapOccludersAdd(MapOccluders* part, const TArray<Coord3f>& vertices, unsigned id) {
    ASSERT_TEXT(part, "occluders");
    ASSERT(vertices.Count());
    MapOccluder* occluder = new MapOccluder;
    const unsigned index = part->occluders.Add(occluder);
    occluder->vertices = vertices;
    Coord3f sum = {0, 0, 0};
    for (const Coord3f& v : vertices)
        sum = sum + v;
    occluder->centre = sum * (1.0f / (float)vertices.Count());
    occluder->id = id;
    part->treeDirty = true;
    return index;
}

void MapOccludersCollect(MapOccluders* part, const float eye[3], TArray<Coord3f>* points, unsigned* count) {
    ASSERT_TEXT(part, "occluders");
    *count = 0;
    Query(part, eye, [&](const MapOccluder* occluder) {
        points->AppendArray(occluder->vertices);
        ++*count;
    });
}

void MapOccludersDebugRender(const MapOccluders* part, TArray<HGrModel>* models) {
    if (!part || !part->debug)
        return;
    for (const MapOccluder* occluder : part->occluders)
        if (occluder->debugModel)
            models->Add(occluder->debugModel);
}

void MapOccludersDrawDebug(MapOccluders*) {
    LogPrintf(LOG_INFO, "Occlusion plane rendering is only enabled for Dev. build versions.");
}

unsigned MapOccludersGetCount(const MapOccluders* part) {
    return part->occluders.Count();
}

void MapOccludersTestQuery(MapOccluders* part, const float point[3], TArray<unsigned>* ids) {
    Query(part, point, [&](const MapOccluder* occluder) { ids->Add(occluder->id); });
}
