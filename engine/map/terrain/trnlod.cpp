/*
 * Turns camera distance into detail decisions at two scales. LodMetric and LodWantedSize give the
 * box size wanted at a point, and UpdateDetailLevel gives a whole chunk its distance level and
 * flags. Both paths multiply by s_lodFactor, which TrnChunkLodSetScale sets, so results stored
 * before a scale change are stale until recomputed.
 */
#include "engine/map/terrain/trnlod.h"

#include "base/rtl/rtlmath.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnupdate.h"

namespace ITerrain {

namespace {

// Keeps the reciprocal finite and at about 10 or less, even for a scale of 0 or below.
const float MIN_SCALE = 0.1f;
const float METRIC_DISTANCE = 5000.0f;
const float METRIC_SQUARED_WEIGHT = 1e-13f;
const unsigned MAX_LEVEL = 3;
// How far outside a chunk level 0 still reaches, by texture quality: the
// high-detail qualities keep a whole chunk's margin.
const float LEVEL_MARGIN_LOW = 1535.69287109375f;
const float LEVEL_MARGIN_HIGH = 3071.69287109375f;
const unsigned HIRES_QUALITY = 2;

float s_lodFactor = 1.0f;

float OutsideDistance(float value, float lo, float hi) {
    if (value < lo)
        return lo - value;
    if (value > hi)
        return value - hi;
    return 0;
}

}  // namespace

float LodFactor() {
    return s_lodFactor;
}

float LodMetric(const float view[3], const float corner[3]) {
    float delta[3];
    MathVec3Sub(delta, view, corner);
    const float d2 = MathMagnitudeSq(delta);
    float dist = d2;
    MathSqrt(&dist);
    // The factor is the scale's reciprocal, so multiplying by it makes a
    // larger scale shrink the metric (smaller boxes), as it shrinks the
    // distance level's distances.
    float k = METRIC_DISTANCE;
    MathFastInverse(&k);
    // The fourth-power term overtakes the linear one at a distance of about 21500, so far boxes
    // coarsen quickly. At 15000 and factor 1 the metric is (5062.5 + 15000) / 5000, about 4.
    const float metric = (d2 * d2 * METRIC_SQUARED_WEIGHT + dist) * (k * s_lodFactor);
    return metric <= LOD_METRIC_MAX ? metric : LOD_METRIC_MAX;  // NaN too
}

unsigned LodWantedSize(float metric) {
    const unsigned n = MathFloorToUnsigned(metric * 0.6666667f);
    // Example: metric 4 gives n = 2, and the top bit of 5 is bit 2, so the size is 4. An n of 0
    // gives size 1.
    return n ? 1u << MathHighBitPos(2 * n + 1) : 1;
}

int UpdateDetailLevel(Chunk* chunk, const Terrain* terrain, const float camera[2]) {
    // origin is the chunk's corner with the smallest x and largest y. The distance is the larger
    // of the two axis distances, and 0 with the camera over the chunk.
    const float dx = OutsideDistance(camera[0], chunk->origin[0], chunk->origin[0] + TRN_CHUNK_DIST);
    const float dy = OutsideDistance(camera[1], chunk->origin[1] - TRN_CHUNK_DIST, chunk->origin[1]);
    chunk->lodDistance = MathMax(dx, dy) * s_lodFactor;
    const unsigned quality = terrain->textures.quality;
    const bool hiresQuality = quality != TRN_TEX_QUALITY_UNSET && quality >= HIRES_QUALITY;
    int level = 0;
    if (chunk->lodDistance > 0) {
        const float margin = hiresQuality ? LEVEL_MARGIN_HIGH : LEVEL_MARGIN_LOW;
        const float beyond = MathMax(0.0f, chunk->lodDistance - margin) / TRN_CHUNK_DIST;
        // Within the margin the level stays 0; 1.2 chunk sides beyond it give level 2. The
        // comparison caps the level before the float is converted.
        level = beyond < (float)MAX_LEVEL ? (int)MathCeilToUnsigned(beyond) : (int)MAX_LEVEL;
    }
    // Must be read before the flags change below, since it decides what kind of change is
    // reported.
    const bool wasNearest = chunk->FlagTest(CHUNK_FLAG_NEAREST);
    const bool levelChanged = level != chunk->lodLevel;
    const uint32_t levelFlags = CHUNK_FLAG_NEAREST | CHUNK_FLAG_HIRES | CHUNK_FLAG_WANTS_HIRES;
    int change;
    if (hiresQuality) {
        if (!level) {
            // Tested before CHUNK_FLAG_HIRES is set, so the request is raised on entering the
            // state and not on each update.
            if (!chunk->FlagTest(CHUNK_FLAG_HIRES))
                chunk->FlagSet(CHUNK_FLAG_WANTS_HIRES);
            chunk->FlagSet(CHUNK_FLAG_NEAREST | CHUNK_FLAG_HIRES);
            change = wasNearest ? DETAIL_SAME : DETAIL_REPRESENTATION;
        } else {
            chunk->FlagClear(levelFlags);
            change = wasNearest ? DETAIL_REPRESENTATION : levelChanged ? DETAIL_LEVEL : DETAIL_SAME;
        }
    } else {
        chunk->FlagClear(levelFlags);
        if (!level)
            chunk->FlagSet(CHUNK_FLAG_NEAREST);
        change = levelChanged ? DETAIL_LEVEL : DETAIL_SAME;
    }
    chunk->lodLevel = level;
    return change;
}

}  // namespace ITerrain

void TrnChunkLodSetScale(Terrain* terrain, float scale) {
    float factor = MathMax(scale, ITerrain::MIN_SCALE);
    MathFastInverse(&factor);
    ITerrain::s_lodFactor = factor;
    if (terrain) {
        TRN_ASSERT_CLIENT(terrain);
        // Stored levels and distances still carry the old factor. Without a terrain just the
        // factor changes.
        terrain->update.flags |= ITerrain::UPDATE_WINDOW_DIRTY;
    }
}
