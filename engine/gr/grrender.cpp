/*
 * Turns a list of models into sorted draw batches on the device's frame queue. The models first
 * drop their draw keys into one list per sort group; the keys of all groups then yield the shader
 * and material depths, which in turn steer the sorting of each group. The sorted groups are joined
 * in group order into one sequence, and the batch writer calls back into CSubmodelLights to light
 * its items. The lists live in one shared object, and its depths can carry over from call to call.
 */
#include "engine/gr/grrender.h"

#include "base/os/win32/core/ederror.h"
#include "engine/gr/grcmd.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grrendertest.h"

namespace {

enum : unsigned {
    COUNTER_MODELS = 8,
    // Debug modes from here attach a debug object, which lights every item.
    FIRST_DEBUG_OBJECT_MODE = 2,
};
// GrDeviceRender passes its flags on to IGrModelQueue unchanged, so the bit must have the same
// value in both sets.
static_assert(GR_RENDER_LAST_GROUP == GR_SUBMIT_LAST_GROUP);

// Process-wide and reused by every call: the call is not reentrant.
struct Submission {
    GrDrawGroups groups;
    GrDrawMinDepths depths;
    TArray<const GrDrawKey*> keys;
    TArray<GrDrawItem*> sequence;

    Submission() {
        for (auto& group : groups)
            group = TArray<const GrDrawKey*>(64);
    }
};
Submission s_submission;

class CSubmodelLights : public IGrDrawLights {
public:
    CSubmodelLights(int deviceIndex, bool debugObject) : m_device(deviceIndex), m_debugObject(debugObject) {}

    // m_used is handed to each light selection of a batch, so it has to start from zero for every
    // batch.
    void BeginBatch() override { m_used = 0; }
    // Lighting needs normals: a dynaset without them is drawn unlit.
    bool IsLit(const GrDrawItem& item) override {
        // The cast is unchecked: only items that are GrSubmodels may be put in the sequence.
        const GrSubmodel& submodel = static_cast<const GrSubmodel&>(item);
        if (!(item.shaderFlags & GR_SHADER_LIT) && !m_debugObject)
            return false;
        return !submodel.dynaset || (submodel.dynaset->GetVertexFvf() & GR_FVF_NORMAL);
    }
    bool Assign(GrDrawItem* item) override {
        GrSubmodel* submodel = static_cast<GrSubmodel*>(item);
        return IGrLightSelect(m_device, submodel->lightZone, submodel->lightZone2, submodel->bound, true,
                              &item->lightMask, &m_used);
    }

private:
    int m_device;
    bool m_debugObject;
    uint32_t m_used = 0;
};

}  // namespace

void GrDeviceRender(HGrDevice dev, unsigned count, const HGrModel models[], unsigned flags) {
    CGrDevice* device = IGrDeviceFromHandle(dev);
    IGrDeviceBeginFrame(device);
    IGrPerfAdd(GR_COUNTER_RENDER_CALLS, 1);
    IGrPerfAdd(COUNTER_MODELS, count);
    Submission& s = s_submission;
    for (auto& group : s.groups)
        group.Trunc(0);
    const int deviceIndex = device->GetId();
    for (unsigned i = 0; i < count; ++i)
        IGrModelQueue(deviceIndex, IGrModelFromHandle(models[i]), device->m_passTotals, 0xFFFFFFFF, flags, s.groups);

    // The depths need the keys of all groups together, so they are computed before any group is
    // sorted.
    s.keys.Trunc(0);
    for (unsigned group = GR_SORT_DEFAULT + 1; group < GR_SORTS; ++group)
        s.keys.Append(s.groups[group].Ptr(), s.groups[group].Count());
    if (flags & GR_RENDER_KEEP_DEPTHS)
        IGrDrawCoverDepths(&s.depths, s.keys.Count(), s.keys.Ptr());
    else
        IGrDrawMinDepths(&s.depths, s.keys.Count(), s.keys.Ptr());
    // The loops start after GR_SORT_DEFAULT, so a key queued there would never be drawn.
    ASSERT_TEXT(!s.groups[GR_SORT_DEFAULT].Count(), "!array[GR_SORT_DEFAULT].Count()");

    s.sequence.Trunc(0);
    for (unsigned group = GR_SORT_DEFAULT + 1; group < GR_SORTS; ++group) {
        TArray<const GrDrawKey*>& keys = s.groups[group];
        IGrDrawSortGroup(group, s.depths, keys.Count(), keys.Ptr());
        for (const GrDrawKey* key : keys)
            s.sequence.Add(IGrDrawItemOf(key));
    }
    // With nothing to draw, the frame has still been begun, the counters raised and the depths
    // updated.
    if (!s.sequence.Count())
        return;
    CSubmodelLights lights(deviceIndex, device->m_debugMode >= FIRST_DEBUG_OBJECT_MODE);
    IGrDrawWriteBatches(IGrDeviceQueue(device, GR_QUEUE_FRAME), IGrLightGetAmbient(), s.sequence.Count(),
                        s.sequence.Ptr(), s.depths, &lights);
}

void GrDeviceRenderTestReset() {
    s_submission.depths.shader.Clear();
    s_submission.depths.material.Clear();
}
