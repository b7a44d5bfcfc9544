// A model's world transforms: the combiner compiled from its submodels'
// transform groups, brought up to date with their bounds, and what reads it
// (world transforms by index, group matrices, bound spheres, rays, extents).
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/grxform.h"

namespace {

// Reused by every compile and update.
TArray<GrCombinerGeometry> s_geometry;
// One entry per submodel, filled by IGrCombinerTransformBounds and copied into the submodels
// straight after.
TArray<GrBound> s_submodelBound;
// Holds the world transforms while a combiner is rebuilt. These arrays serve all models, so
// compiles and updates must not overlap.
TArray<GrMatrix> s_savedTransforms;

// Describes each submodel's transform groups for the combiner. The result lies in s_geometry and
// lasts until the next call, and its count and index pointers lead into the geometry's own arrays.
// A submodel without a dynaset must have a geoset.
const GrCombinerGeometry* Geometry(const CGrModel& model) {
    const unsigned count = model.m_submodel.Count();
    s_geometry.SetCount(count);
    for (unsigned i = 0; i < count; ++i) {
        const GrSubmodel& submodel = model.m_submodel[i];
        GrCombinerGeometry& geo = s_geometry[i];
        const TArray<uint32_t>* transformCount;
        const TArray<uint32_t>* transformIndex;
        if (submodel.dynaset) {
            IGrDynasetGetTransforms(submodel.dynaset, &transformCount, &transformIndex);
            geo.groupCount = submodel.dynaset->m_groupCount;
            geo.transformRange = submodel.dynaset->m_transformRange;
        } else {
            IGrGeosetGetTransforms(submodel.geoset, &transformCount, &transformIndex);
            geo.groupCount = IGrGeosetGetGroupCount(submodel.geoset);
            geo.transformRange = IGrGeosetGetTransformRange(submodel.geoset);
        }
        geo.transformCount = transformCount->Ptr();
        geo.transformIndex = transformIndex->Ptr();
    }
    return s_geometry.Ptr();
}

// Group bounds in the geometry's space; a geoset's first sphere seeds its transformed one.
void FillBounds(CGrModel* model) {
    // Needs the ranges of a finished compile: ranges[i] is the first group of submodel i. With
    // submodels of 2 and 3 groups the ranges are 0, 2 and 5, so the second one's bounds start at
    // entry 2.
    GrCombiner& c = model->m_combiner;
    model->m_dynasetToBound.SetCount(0);
    for (unsigned i = 0; i < model->m_submodel.Count(); ++i) {
        const GrSubmodel& submodel = model->m_submodel[i];
        const uint32_t first = c.ranges[i];
        if (submodel.dynaset) {
            IGrDynasetGetGroupBounds(submodel.dynaset, &c.combinedBound[first]);
            // Remembered with its first group so that IGrModelUpdate can read the dynaset's bounds
            // again. The entry takes no reference; the submodel's own keeps the dynaset alive.
            model->m_dynasetToBound.Add(GrDynasetBound{submodel.dynaset, first});
            continue;
        }
        IGrGeosetCalcGroupBounds(submodel.geoset, &c.combinedBound[first]);
        const GrBound& b = c.combinedBound[first];
        c.transformedBound[first] = GrBoundSphere{{b.m_centre.x, b.m_centre.y, b.m_centre.z, b.m_sphereRadius}};
    }
}

}  // namespace

// The compile comes first because FillBounds places the bounds by the new ranges.
void IGrModelCompile(CGrModel* model) {
    IGrCombinerCompile(&model->m_combiner, model->m_submodel.Count(), Geometry(*model));
    FillBounds(model);
}

// Gathers the world transforms by index, rebuilds the combiner for the changed geometry and puts
// them back. They have to be saved before the compile replaces the combiner's contents.
void IGrModelRecompile(CGrModel* model) {
    IGrCombinerGather(model->m_combiner, &s_savedTransforms);
    IGrModelCompile(model);
    IGrCombinerScatter(&model->m_combiner, s_savedTransforms.Count(), s_savedTransforms.Ptr());
}

// A model with a dynaset needs an update at every request, since the dynaset's bounds can change
// without the model's dirty flag being set.
bool IGrModelNeedsUpdate(const CGrModel& model) {
    return model.m_combiner.dirty || model.m_dynasetToBound.Count();
}

// Runs the combiner, refreshes the dynasets' bounds, transforms all bounds and stores one per
// submodel. If the run stops early, the combiner is restored from the geometry and the saved
// transforms, and the submodels keep their earlier bounds.
void IGrModelUpdate(CGrModel* model) {
    GrCombiner& c = model->m_combiner;
    ASSERT_TEXT(IGrModelNeedsUpdate(*model), "m_combinedDirty || m_dynasetToBound.Count()");
    const unsigned count = model->m_submodel.Count();
    const uint32_t failed = IGrCombinerRun(&c);
    if (failed != GR_COMBINER_END) {
        // The world transforms are kept: only the program was bad.
        IGrCombinerGather(c, &s_savedTransforms);
        IGrCombinerDumpError(&c, count, Geometry(*model), failed, model->m_userTag);
        FillBounds(model);
        IGrCombinerScatter(&c, s_savedTransforms.Count(), s_savedTransforms.Ptr());
        return;
    }
    // Must precede the transform step, which would otherwise work from the dynasets' old bounds.
    for (const GrDynasetBound& entry : model->m_dynasetToBound)
        IGrDynasetGetGroupBounds(entry.dynaset, &c.combinedBound[entry.firstGroup]);
    s_submodelBound.SetCount(count);
    IGrCombinerTransformBounds(&c, count, s_submodelBound.Ptr());
    for (unsigned i = 0; i < count; ++i)
        model->m_submodel[i].bound = s_submodelBound[i];
}

void GrModelSetWorldTransform(HGrModel model, unsigned index) {
    CGrModel* ptr = IGrModelFromHandle(model);
    // A copy, so that a correction made by the check doesn't reach the transform stack.
    GrMatrix m = *GrTransformGetMatrix(GR_TRANSFORM_WORLD);
    IGrModelCheckWorld(&m, (int)index, ptr->m_userTag);
    *IGrCombinerGetTransform(&ptr->m_combiner, index) = m;
    // Only marks the model. The combining waits for the next reader, so setting several transforms
    // in a row costs one update.
    ptr->m_combiner.dirty = 1;
}

void IGrModelSetWorldIdentity(CGrModel* model, unsigned index) {
    GrMatrixIdentity(IGrCombinerGetTransform(&model->m_combiner, index));
    model->m_combiner.dirty = 1;
}

// Loads the transform as it was stored, not a combined group matrix, so no update is needed first.
void GrModelApplyWorldTransform(HGrModel model, unsigned index) {
    GrTransformLoad(GR_TRANSFORM_WORLD, *IGrCombinerGetTransform(&IGrModelFromHandle(model)->m_combiner, index));
}

// Gives direct access without setting the dirty flag, so a write through the pointer doesn't by
// itself cause an update.
GrMatrix* IGrModelGetWorldTransform(CGrModel* model, unsigned index) {
    return IGrCombinerGetTransform(&model->m_combiner, index);
}

void GrModelSetTextureTransform(HGrModel model, unsigned index) {
    // Texture transforms are no part of the combiner, so the dirty flag stays as it is.
    IGrModelStoreTexTransform(&IGrModelFromHandle(model)->m_texTransform, index,
                              *GrTransformGetMatrix(GR_TRANSFORM_TEXTURE));
}

void GrModelSetTextureTransform2(HGrModel model, unsigned index) {
    IGrModelStoreTexTransform(&IGrModelFromHandle(model)->m_texTransform2, index,
                              *GrTransformGetMatrix(GR_TRANSFORM_TEXTURE2));
}

// Returns the submodel's slice of the group matrices. With ranges 0, 2 and 5, submodel 1 starts at
// matrix 2 and has 3; the entry after the last submodel makes this work for the last one too. Only
// the dirty flag matters here, as a dynaset's bounds don't affect matrices.
const GrMatrix* IGrModelGetSubmodelMatrices(CGrModel* model, unsigned submodel, unsigned* count) {
    ASSERT_TEXT(submodel < model->m_submodel.Count(), "submodel < m_submodel.Count()");
    if (model->m_combiner.dirty)
        IGrModelUpdate(model);
    GrCombiner& c = model->m_combiner;
    const uint32_t offset = c.ranges[submodel];
    *count = c.ranges[submodel + 1] - offset;
    ASSERT_TEXT(offset + *count <= c.combinedBound.Count(), "offset + count <= m_combinedBound.Count()");
    return &c.worldToCombined[offset];
}

const GrBoundSphere* IGrModelGetBoundSpheres(CGrModel* model, unsigned* count) {
    // Unlike the matrices, the spheres depend on dynaset bounds, so the wider test is used.
    if (IGrModelNeedsUpdate(*model))
        IGrModelUpdate(model);
    *count = model->m_combiner.transformedBound.Count();
    return model->m_combiner.transformedBound.Ptr();
}

bool GrModelIntersectRay(HGrModel model, Coord3f origin, Coord3f direction, float spread, float* distance,
                         unsigned flags) {
    CGrModel* ptr = IGrModelFromHandle(model);
    const float magnitude = Dot(direction, direction);
    // Tests the squared length, which allows lengths from about 0.99 to 1.01. Direction (1, 1, 0)
    // gives 2 and is logged with magnitude 1.41421. The negated comparison also catches NaN.
    if (!(std::fabs(magnitude - 1) <= 0.02f)) {
        LogPrintf(LOG_ERROR, "(%g, %g, %g) magnitude %g", (double)direction.x, (double)direction.y,
                  (double)direction.z, (double)std::sqrt(magnitude));
        ASSERT_TEXT(false, "Invalid unit vector");
    }
    // The dirty flag is enough, because submodels with a dynaset have no rayGeoset and are skipped
    // below.
    if (ptr->m_combiner.dirty)
        IGrModelUpdate(ptr);
    bool hit = false;
    for (unsigned i = ptr->m_submodel.Count(); i-- > 0;) {
        const GrSubmodel& submodel = ptr->m_submodel[i];
        if (!submodel.visible || !submodel.rayGeoset)
            continue;
        if ((flags & 1) && (submodel.shaderFlags & GR_SHADER_TRANSLUCENT))
            continue;
        const GrBound& b = submodel.bound;
        const float sphere[4] = {b.m_centre.x, b.m_centre.y, b.m_centre.z, b.m_sphereRadius};
        // A cheap rejection by bounding sphere. For a plain ray the sphere must be entered nearer
        // than the best hit so far, so each hit that lowers *distance can rule out more of the
        // remaining submodels. With a spread, only contact with the cone counts.
        if (spread == 0 ? !(GrSphereRayEntry(sphere, origin, direction) < *distance)
                        : !GrSphereTouchesCone(sphere, origin, direction, spread))
            continue;
        unsigned groups;
        const GrMatrix* matrices = IGrModelGetSubmodelMatrices(ptr, i, &groups);
        if (IGrGeosetIntersectRay(submodel.rayGeoset, matrices, origin, direction, spread, distance))
            hit = true;
    }
    return hit;
}

void GrModelsGetExtent(unsigned count, const HGrModel models[], Coord3f point, float* radius,
                       float heightRange[2]) {
    *radius = 0;
    // An inverted range that the first sphere replaces. With no spheres at all it stays inverted,
    // which callers can recognise by the low end lying above the high end.
    heightRange[0] = INFINITY;
    heightRange[1] = -INFINITY;
    for (unsigned i = 0; i < count; ++i) {
        unsigned spheres;
        const GrBoundSphere* sphere = IGrModelGetBoundSpheres(IGrModelFromHandle(models[i]), &spheres);
        IGrCombinerExtent(spheres, sphere, point, radius, heightRange);
    }
}
