// The occluders' records, shared by the search tree and the chunk reader.
#pragma once

#include "engine/map/occluders/occludersapi.h"

struct MapOccluder {
    unsigned id;
    TArray<Coord3f> vertices{21};
    Coord3f centre;
    HGrModel debugModel = nullptr;
};

// Two occluders; below each, the occluders nearer to it than to the other,
// within the slot's radius of its centre.
struct MapOccluderNode {
    MapOccluder* slot[2] = {};
    float radius[2] = {};
    MapOccluderNode* child[2] = {};
};

// A slot of a node still to be walked.
struct MapOccluderStep {
    const MapOccluderNode* node;
    unsigned slot;
};

struct MapOccluders {
    TArray<MapOccluder*> occluders{64};
    MapOccluderNode root;
    bool treeDirty = true;
    bool debug = false;
    TArray<MapOccluderStep> walk{64};  // the query's, kept between frames
};
