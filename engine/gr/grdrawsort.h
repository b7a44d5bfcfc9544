// Orders the draw items of one call: per-key minimum depths and the three
// sort rules of the sort groups.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grmaterial.h"

// What ordering reads of a submodel prepared for drawing.
struct GrDrawKey {
    uint32_t sortGroup;
    float depth;  // never negative
    uint32_t shader;
    uint32_t material;
    uint32_t camera;
};

enum EGrSortRule : unsigned {
    GR_SORT_NEAREST_BY_KEY = 1,  // shaders, then materials, nearest first
    GR_SORT_BY_STATE = 2,
    GR_SORT_FAR_TO_NEAR = 3,
};
unsigned IGrDrawSortRule(unsigned sortGroup);

// The smallest depth of each shader and each material over the keys; the
// arrays grow to cover every key (new entries +infinity).
struct GrDrawMinDepths {
    TArray<float> shader;
    TArray<float> material;
};
void IGrDrawMinDepths(GrDrawMinDepths* depths, unsigned count, const GrDrawKey* const keys[]);
// Keeps the depths of the previous call: only grows the arrays, new entries 0.
void IGrDrawCoverDepths(GrDrawMinDepths* depths, unsigned count, const GrDrawKey* const keys[]);

// Sorts one group's items in place by the group's rule.
void IGrDrawSortGroup(unsigned sortGroup, const GrDrawMinDepths& depths, unsigned count, const GrDrawKey* keys[]);
