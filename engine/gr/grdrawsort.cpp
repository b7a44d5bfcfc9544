/*
 * Puts draw keys in drawing order by the rule of their sort group. One pass over the keys finds
 * the smallest depth per shader and material, and those depths then decide which shader or
 * material comes first in the nearest-first groups. IGrDrawMinDepths or IGrDrawCoverDepths must
 * therefore cover all keys before IGrDrawSortGroup reads the arrays, which it does without a range
 * check.
 */
#include "engine/gr/grdrawsort.h"

#include <algorithm>
#include <limits>

#include "base/os/win32/core/ederror.h"

namespace {

// Indexed by sort group, with the values of EGrSortRule. Group 0 has no rule, so sorting two or
// more keys of it ends in the assert.
const uint8_t s_sortType[GR_SORTS] = {0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 2, 2};

const float FAR = std::numeric_limits<float>::infinity();

void Cover(TArray<float>* depths, uint32_t key, float fill) {
    const unsigned old = depths->Count();
    if (key < old)
        return;
    depths->EnsureIndex(key);
    // Only new entries are filled: with 3 entries and key 5, entries 3 to 5 get the fill and 0 to
    // 2 keep their depths.
    for (unsigned k = old; k <= key; ++k)
        (*depths)[k] = fill;
}

// Shader, then material, then camera: the state a batch changes least often.
bool ByState(const GrDrawKey* a, const GrDrawKey* b) {
    if (a->shader != b->shader)
        return a->shader < b->shader;
    if (a->material != b->material)
        return a->material < b->material;
    return a->camera < b->camera;
}

}  // namespace

unsigned IGrDrawSortRule(unsigned sortGroup) {
    ASSERT(sortGroup < GR_SORTS);
    return s_sortType[sortGroup];
}

void IGrDrawMinDepths(GrDrawMinDepths* depths, unsigned count, const GrDrawKey* const keys[]) {
    // Depths of an earlier call are wiped first, or a shader that was once near would keep sorting
    // as near.
    std::fill(depths->shader.begin(), depths->shader.end(), FAR);
    std::fill(depths->material.begin(), depths->material.end(), FAR);
    for (unsigned i = 0; i < count; ++i) {
        const GrDrawKey& k = *keys[i];
        Cover(&depths->shader, k.shader, FAR);
        Cover(&depths->material, k.material, FAR);
        depths->shader[k.shader] = std::min(depths->shader[k.shader], k.depth);
        depths->material[k.material] = std::min(depths->material[k.material], k.depth);
    }
}

void IGrDrawCoverDepths(GrDrawMinDepths* depths, unsigned count, const GrDrawKey* const keys[]) {
    for (unsigned i = 0; i < count; ++i) {
        Cover(&depths->shader, keys[i]->shader, 0);
        Cover(&depths->material, keys[i]->material, 0);
    }
}

void IGrDrawSortGroup(unsigned sortGroup, const GrDrawMinDepths& depths, unsigned count, const GrDrawKey* keys[]) {
    if (count < 2)
        return;
    const GrDrawKey** end = keys + count;
    switch (IGrDrawSortRule(sortGroup)) {
    case GR_SORT_NEAREST_BY_KEY:
        std::stable_sort(keys, end, [&depths](const GrDrawKey* a, const GrDrawKey* b) {
            if (a->shader != b->shader) {
                const float da = depths.shader[a->shader], db = depths.shader[b->shader];
                // Whole shaders are ordered by their nearest item: if shader 7 has minimum 5 and
                // shader 2 has 9, all of 7 comes first, even its item at depth 40. On equal
                // minimums the index decides, which keeps two shaders from interleaving.
                return da != db ? da < db : a->shader < b->shader;
            }
            if (a->material != b->material) {
                const float da = depths.material[a->material], db = depths.material[b->material];
                return da != db ? da < db : a->material < b->material;
            }
            return a->camera < b->camera;
        });
        break;
    case GR_SORT_BY_STATE:
        std::stable_sort(keys, end, ByState);
        break;
    case GR_SORT_FAR_TO_NEAR:
        std::stable_sort(keys, end, [](const GrDrawKey* a, const GrDrawKey* b) {
            // Farthest first. State only breaks ties, and keys equal in that too keep their
            // incoming order because the sort is stable.
            return a->depth != b->depth ? a->depth > b->depth : ByState(a, b);
        });
        break;
    default:
        ASSERT_TEXT(false, "No valid case for switch variable 's_sortType[sortGroup]'");
    }
}
