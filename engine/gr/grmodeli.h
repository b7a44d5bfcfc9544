// The model object and its submodels, for the graphics layer's own modules:
// the world-transform check, the texture-transform sets, per-submodel shader
// constants, the render queue, submission and the matrix forms the back-end reads.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grcombiner.h"
#include "engine/gr/grdrawbatch.h"
#include "engine/gr/grid.h"
#include "engine/gr/grmatrix.h"
#include "engine/gr/grmodel.h"

class CGrCameraSnapshot;
class CGrDynaset;
class CGrGeoset;
class CGrLightZone;
class CGrMaterial;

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

// A submodel is the draw item the device render call sorts and writes.
struct GrSubmodel : GrDrawItem {
    CGrLightZone* lightZone;  // the model's zones, copied at each submission
    CGrLightZone* lightZone2;
    GrBound bound;  // world space, kept by the combiner
    GrModelConstants overrides{GR_MODEL_CONSTANT_STEP};
    CGrDynaset* dynaset;    // referenced, or null
    CGrGeoset* geoset;      // referenced, or null
    CGrGeoset* rayGeoset;   // the geoset again, for ray tests
    CGrMaterial* material;  // referenced
    uint32_t visible;
};

// A dynaset submodel's groups, whose bounds are copied in at every update.
struct GrDynasetBound {
    CGrDynaset* dynaset;
    unsigned firstGroup;
};

class CGrModel : public CGrIdObject {
public:
    CGrModel();
    ~CGrModel() override;

    GrSubmodel& Submodel(unsigned index);

    unsigned m_cachedCount;
    GrCombiner m_combiner;
    TArray<GrDynasetBound> m_dynasetToBound;
    uint32_t m_userTag;
    CGrCameraSnapshot* m_frustum;  // referenced
    CGrLightZone* m_lightZone;     // referenced
    CGrLightZone* m_lightZone2;    // referenced
    unsigned m_renderPass;
    TArray<GrMatrix> m_texTransform2;
    unsigned m_renderRefCount;  // render-queue entries holding the model
    // Constant lists that queued draw records still point at, until the pass ends.
    TArray<GrModelConstants> m_retiredConstants;
    TArray<GrSubmodel> m_submodel;
    TArray<GrMatrix> m_texTransform;
    // What the geometry depends on beyond its materials (texture rectangles); referenced.
    TArray<CHandleObject*> m_kept;
};

// A model without a handle, one reference held by the caller. Geometry is
// geosets and dynasets of any kind.
CGrModel* IGrModelCreateObject(unsigned count, CGrIdObject* const geometry[], CGrMaterial* const materials[],
                               const uint32_t visible[], const uint32_t colours[]);
HGrModel IGrModelMakeHandle(CGrModel* model);
// One submodel: a new geoset of the geosets (one group each at most) through
// their world and texture matrices. Null, logged, when they pass 65536 vertices.
CGrModel* IGrModelCombineGeosets(unsigned count, CGrGeoset* const geosets[], CGrMaterial* material,
                                 const GrMatrix worldTransform[], const GrMatrix textureTransform[],
                                 uint32_t texSetSpec);

// Stores a geometry into a submodel (its ids and references); the old one must be gone.
void IGrModelSetSubmodelGeometryObject(GrSubmodel* submodel, CGrIdObject* geometry);
void IGrModelSetSubmodelMaterialObject(GrSubmodel* submodel, CGrMaterial* material);
// Compiles the combiner from the submodels and fills the group bounds.
void IGrModelCompile(CGrModel* model);
// The same for new geometry: world transforms are kept by index, new ones zero.
void IGrModelRecompile(CGrModel* model);
// Runs the combine program and brings every bound up to date.
void IGrModelUpdate(CGrModel* model);
bool IGrModelNeedsUpdate(const CGrModel& model);

void IGrModelSetRenderPassObject(CGrModel* model, unsigned pass);
uint32_t IGrModelGetUserTag(const CGrModel* model);
CGrIdObject* IGrModelGetSubmodelGeometry(const CGrModel* model, unsigned index);
GrMatrix* IGrModelGetWorldTransform(CGrModel* model, unsigned index);
// The submodel's group matrices, brought up to date first.
const GrMatrix* IGrModelGetSubmodelMatrices(CGrModel* model, unsigned submodel, unsigned* count);
const GrMatrix* IGrModelGetTexTransforms(const CGrModel* model, unsigned* count);
const GrMatrix* IGrModelGetTexTransforms2(const CGrModel* model, unsigned* count);
const GrBoundSphere* IGrModelGetBoundSpheres(CGrModel* model, unsigned* count);

// The sort groups a device render call fills, one list per sort order.
using GrDrawGroups = TArray<const GrDrawKey*>[GR_SORTS];
// Submission flag: only sort group 16 (else everything but it).
const unsigned GR_SUBMIT_LAST_GROUP = 0x2;
const unsigned GR_SORT_LAST = GR_SORTS - 1;

// Remembers the model as drawn on the device until its pass ends and submits it.
void IGrModelQueue(int deviceIndex, CGrModel* model, float passTotals[], uint32_t passMask, unsigned flags,
                   GrDrawGroups& groups);
// Culls the visible submodels and appends them to the groups of their sort orders.
void IGrModelSubmit(int deviceIndex, CGrModel* model, float passTotals[], uint32_t passMask, unsigned flags,
                    GrDrawGroups& groups);
void IGrModelReleaseQueueById(int deviceIndex);

// Back-end services: by DDI id; arrays live in one scratch array per service
// until its next call.
uint32_t DdiModelGetUserTag(int modelId);
const float* DdiModelGetSubmodelWorld(int snapshotId, int modelId, unsigned submodel, unsigned* groupCount);
const GrMatrix* DdiModelGetSubmodelMatrices(int modelId, unsigned submodel);
const float* DdiModelGetSubmodelConstants(int modelId, unsigned submodel, unsigned* count);
const float* DdiModelGetSubmodelRows(int modelId, unsigned submodel, unsigned* count);
void DdiModelGetBumpMatrices(int modelId, unsigned count, const int32_t entries[], float out[][4]);
void DdiModelGetTexCoordMatrices(int modelId, unsigned count, const int32_t entries[], const uint8_t threeD[],
                                 float out[][16]);
