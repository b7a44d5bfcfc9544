// What the back-end reads of a model by DDI id while it draws.
#include "base/os/win32/core/ederror.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/grxform.h"

namespace {

CGrModel* Model(int modelId) {
    return GrIdGet<CGrModel>(DDI_MODEL, modelId);
}

// One per service, grown as needed and kept for the run.
TArray<float> s_world;
TArray<float> s_constants;
TArray<float> s_rows;

}  // namespace

uint32_t DdiModelGetUserTag(int modelId) {
    return IGrModelGetUserTag(Model(modelId));
}

// Yields four floats per group, the depth row of projection x view x group matrix. Their dot
// product with a local position (x, y, z, 1) is w'. groupCount must not be null, as it also sizes
// the scratch array.
const float* DdiModelGetSubmodelWorld(int snapshotId, int modelId, unsigned submodel, unsigned* groupCount) {
    const CGrCameraSnapshot* snapshot = GrIdGet<CGrCameraSnapshot>(DDI_CAMERA_SNAPSHOT, snapshotId);
    const GrMatrix* groups = IGrModelGetSubmodelMatrices(Model(modelId), submodel, groupCount);
    // The row of projection x view that yields w'.
    const GrMatrix& p = snapshot->m_projection;
    const GrMatrix& v = snapshot->m_view;
    float depthRow[4];
    for (unsigned j = 0; j < 4; ++j)
        depthRow[j] = p.m[2][0] * v.m[0][j] + p.m[2][1] * v.m[1][j] + p.m[2][2] * v.m[2][j];
    // The view matrix stores three rows, its fourth being (0, 0, 0, 1), so the projection's last
    // element adds to this value alone. With an identity view and a projection row of (0, 0, 1, 0)
    // the result is (0, 0, 1, 0): w' is the z of the position.
    depthRow[3] += p.m[2][3];
    s_world.SetCount(*groupCount * 4);
    IGrModelDepthRows(depthRow, *groupCount, groups, reinterpret_cast<float(*)[4]>(s_world.Ptr()));
    return s_world.Ptr();
}

// Hands on the pointer it gets, without a scratch copy. The group count is dropped, so the caller
// must know it already.
const GrMatrix* DdiModelGetSubmodelMatrices(int modelId, unsigned submodel) {
    unsigned count;
    return IGrModelGetSubmodelMatrices(Model(modelId), submodel, &count);
}

// Returns the group matrices in 4x4 form, not the submodel's constant overrides. Group g starts at
// float 16 * g.
const float* DdiModelGetSubmodelConstants(int modelId, unsigned submodel, unsigned* count) {
    const GrMatrix* groups = IGrModelGetSubmodelMatrices(Model(modelId), submodel, count);
    s_constants.SetCount(*count * 16);
    for (unsigned g = 0; g < *count; ++g)
        GrMatrixTo4x4(groups[g], reinterpret_cast<float(*)[4]>(s_constants.Ptr() + 16 * g));
    return s_constants.Ptr();
}

// Twelve floats per group, three rows of four, so 5 groups take 60.
const float* DdiModelGetSubmodelRows(int modelId, unsigned submodel, unsigned* count) {
    const GrMatrix* groups = IGrModelGetSubmodelMatrices(Model(modelId), submodel, count);
    s_rows.SetCount(*count * 12);
    IGrModelRows(*count, groups, reinterpret_cast<float(*)[12]>(s_rows.Ptr()));
    return s_rows.Ptr();
}

// Bump matrices are read from m_texTransform2 and texture coordinate matrices from m_texTransform,
// so an entry index means a different matrix in each service.
void DdiModelGetBumpMatrices(int modelId, unsigned count, const int32_t entries[], float out[][4]) {
    IGrModelBumpMatrices(Model(modelId)->m_texTransform2, count, entries, out);
}

void DdiModelGetTexCoordMatrices(int modelId, unsigned count, const int32_t entries[], const uint8_t threeD[],
                                 float out[][16]) {
    IGrModelTexCoordMatrices(Model(modelId)->m_texTransform, count, entries, threeD, out);
}
