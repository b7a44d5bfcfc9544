// Models on their way to a device: the per-device render queues that keep a
// drawn model unchanged until its pass ends, and submission, which culls the
// visible submodels and files them in the sort groups.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmatpriv.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grxform.h"

namespace {

// Indexes of the performance counters that submission raises through IGrPerfAdd.
enum : unsigned {
    COUNTER_TRANSFORMS = 1,
    COUNTER_SUBMODELS = 10,
    COUNTER_SUBMODELS_SUBMITTED = 11,
    COUNTER_TRIANGLES = 12,
    COUNTER_VERTICES = 13,
};

// Per device DDI id, the models queued on it.
TArray<TArray<CGrModel*>> s_renderQueues;

struct Counts {
    unsigned triangles;
    unsigned vertices;
};

// Triangles are a third of the indexes, or of the vertices for a dynaset without indexes: 0
// indexes and 36 vertices give 12. A geoset gets no such fallback, so without indexes it counts 0
// triangles and submission skips it.
Counts GeometryCounts(const GrSubmodel& submodel) {
    Counts counts;
    if (submodel.dynaset) {
        const unsigned indices = submodel.dynaset->GetIndexCount();
        counts.vertices = submodel.dynaset->GetVertexCount();
        counts.triangles = (indices ? indices : counts.vertices) / 3;
    } else {
        counts.triangles = IGrGeosetGetIndexCount(submodel.geoset) / 3;
        counts.vertices = IGrGeosetGetVertexCount(submodel.geoset);
    }
    return counts;
}

}  // namespace

// Each call adds one queue entry and one count, even if the submission then finds nothing to draw.
// The same model may be queued repeatedly, and the release takes off one count per entry.
void IGrModelQueue(int deviceIndex, CGrModel* model, float passTotals[], uint32_t passMask, unsigned flags,
                   GrDrawGroups& groups) {
    ASSERT(deviceIndex > 0);
    ++model->m_renderRefCount;
    s_renderQueues.EnsureIndex((unsigned)deviceIndex);
    s_renderQueues[(unsigned)deviceIndex].Add(model);
    IGrModelSubmit(deviceIndex, model, passTotals, passMask, flags, groups);
}

void IGrModelReleaseQueueById(int deviceIndex) {
    // A device on which nothing was queued may have no row yet.
    if (deviceIndex <= 0 || (unsigned)deviceIndex >= s_renderQueues.Count())
        return;
    TArray<CGrModel*>& row = s_renderQueues[(unsigned)deviceIndex];
    for (CGrModel* model : row) {
        ASSERT_TEXT(model->m_renderRefCount, "m_renderRefCount");
        // Draw records of another entry may still point into the retired lists, so they go with
        // the last entry. A model queued twice here and once on another device drops from 3 to 1
        // and keeps them.
        if (!--model->m_renderRefCount)
            model->m_retiredConstants.Clear();
    }
    // With the row emptied, a second release finds no entries and can't lower the counts again.
    row.Trunc(0);
}

void IGrModelReleaseQueue(CGrDevice* device) {
    IGrModelReleaseQueueById(device->GetId());
}

void IGrModelForgetDevice(int deviceIndex) {
    IGrModelReleaseQueueById(deviceIndex);
}

void IGrModelSubmit(int deviceIndex, CGrModel* model, float passTotals[], uint32_t passMask, unsigned flags,
                    GrDrawGroups& groups) {
    // Bit n of the mask stands for pass n: a model in pass 2 is drawn with mask 0x4 and skipped
    // with 0x3.
    if (!(passMask >> (model->m_renderPass & 31) & 1))
        return;
    // Culling reads the submodel bounds, so they have to be brought up to date first.
    if (IGrModelNeedsUpdate(*model))
        IGrModelUpdate(model);
    ASSERT_TEXT(model->m_frustum, "m_frustum");
    GrCullInfo cull;
    IGrTransformGetCullInfo(model->m_frustum, &cull);
    const unsigned detail = (unsigned)GrDeviceGetDetail(deviceIndex);
    const bool lastGroupOnly = flags & GR_SUBMIT_LAST_GROUP;
    unsigned submitted = 0;
    for (GrSubmodel& submodel : model->m_submodel) {
        if (!submodel.visible || !IGrMaterialIsReady(submodel.material))
            continue;
        float depth;
        if (!GrBoundCull(submodel.bound, cull.planes, cull.depthExtent, cull.occluderPlanes, cull.occluders, &depth))
            continue;
        if (!(depth >= 0))  // negative or NaN
            depth = 0;
        submodel.key.depth = depth;
        // One call files either the last sort group or the others. Drawing everything therefore
        // takes two calls, one with GR_SUBMIT_LAST_GROUP and one without.
        if ((submodel.key.sortGroup == GR_SORT_LAST) != lastGroupOnly)
            continue;
        const Counts counts = GeometryCounts(submodel);
        if (!counts.triangles)
            continue;
        ASSERT_TEXT(counts.vertices, "vertexCount");
        submodel.key.camera = (uint32_t)cull.id;
        submodel.lightZone = model->m_lightZone;
        submodel.lightZone2 = model->m_lightZone2;
        // The draw item points into the override list instead of copying it, so that storage has
        // to stay in place until the pass ends.
        submodel.constants = submodel.overrides.Ptr();
        submodel.constantCount = submodel.overrides.Count();
        ASSERT_TEXT(submodel.key.sortGroup < GR_SORTS, "submodel->sortOrder < GR_SORTS");
        // The group stores the address of a key inside m_submodel, so that array must not move
        // while the groups are in use.
        groups[submodel.key.sortGroup].Add(&submodel.key);
        IGrMaterialPreloadTextures(submodel.material, deviceIndex, detail, depth);
        passTotals[model->m_renderPass] += (float)counts.triangles;
        IGrPerfAdd(COUNTER_TRIANGLES, counts.triangles);
        IGrPerfAdd(COUNTER_VERTICES, counts.vertices);
        ++submitted;
    }
    // Hidden, culled and empty submodels count here too, and the gap to the submitted count shows
    // how many were turned away. A model submitted once per flag setting is counted twice.
    IGrPerfAdd(COUNTER_SUBMODELS, model->m_submodel.Count());
    IGrPerfAdd(COUNTER_SUBMODELS_SUBMITTED, submitted);
    IGrPerfAdd(COUNTER_TRANSFORMS, model->m_texTransform.Count() + IGrCombinerGetTransformCount(model->m_combiner));
}
