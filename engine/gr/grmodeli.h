// The model data kept beside each model and submodel: the world-transform
// check, the texture-transform sets, per-submodel shader constants and the
// matrix forms the back-end reads.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grmatrix.h"

// A per-submodel override of a shader constant; the list is kept sorted by id.
struct GrModelConstant {
    uint32_t id;
    float value[4];
};
using GrModelConstants = TSortArray<GrModelConstant>;
const unsigned GR_MODEL_CONSTANT_STEP = 12;

// An equal id has its value replaced, else the entry goes in at its sorted place.
void IGrModelSetConstant(GrModelConstants* constants, uint32_t id, const float value[4]);

// A world matrix with a non-finite row length or translation, or a
// translation of 1e6 or more, becomes the identity; the first eight of the
// run are logged with the transform index and the model's user tag. Returns
// whether the matrix was kept. A sheared matrix is fatal.
bool IGrModelCheckWorld(GrMatrix* matrix, int index, uint32_t userTag);
void IGrModelTestResetBadTransforms();

// The sets a model sizes from its materials start as the identity, so an
// entry the caller never set draws untransformed.
void IGrModelSizeTexTransforms(TArray<GrMatrix>* transforms, unsigned count);
// Stores entry index; entries added on the way are zero-filled.
void IGrModelStoreTexTransform(TArray<GrMatrix>* transforms, unsigned index, const GrMatrix& matrix);

// The pass must be one the device keeps a triangle total for (GR_MODEL_PASSES).
unsigned IGrModelCheckRenderPass(unsigned pass);

// Per group matrix, the depth row of a camera applied to it, so that w' of a
// vertex follows from its local position.
void IGrModelDepthRows(const float depthRow[4], unsigned count, const GrMatrix groups[], float out[][4]);
// Per group matrix, the 12 values without flags.
void IGrModelRows(unsigned count, const GrMatrix groups[], float out[][12]);
// Entries of -1 are skipped and leave their output as it was; the low 8 bits
// of any other index the set. Bump matrices are (m00, m10, m01, m11).
void IGrModelBumpMatrices(const TArray<GrMatrix>& transforms, unsigned count, const int32_t entries[],
                          float out[][4]);
// A 3D entry gives the row-vector 4x4 form, a 2D one the form that maps (u, v, 1).
void IGrModelTexCoordMatrices(const TArray<GrMatrix>& transforms, unsigned count, const int32_t entries[],
                              const uint8_t threeD[], float out[][16]);
