// Cloth: a dynaset kind simulating a triangle mesh as springs with Verlet
// steps at a fixed 30 per second. The first vertices are locked to the
// model's bones; the rest swing under an acceleration, the model's motion,
// distance constraints and colliders on bones, optionally pulled back toward
// their skinned place (soft lock). A second level of detail drops vertices
// and rebuilds them from three kept ones on the way back.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grmodel.h"

HANDLE_DECLARE(HGrCloth);

const uint32_t CLOTH_FLAG_TWO_SIDED = 0x1;
const uint32_t CLOTH_FLAG_NORMALIZE = 0x2;
// Soft lock: every vertex has a transform index, free ones a weight.
const uint32_t CLOTH_FLAG_SOFT_LOCK = 0x4;

const uint32_t CLOTH_COLLIDER_CYLINDER = 0;
const uint32_t CLOTH_COLLIDER_PLANE = 1;
const uint32_t CLOTH_COLLIDER_SPHERE = 2;

const unsigned CLOTH_LODS = 2;
// The fixed step, as the float it always was.
const float CLOTH_STEP = 0.033333335f;

struct ClothConstraint {
    uint32_t index[2];
    float restLength;
};

struct ClothCollider {
    uint32_t type;
    uint32_t transformIndex;
    Coord3f point;
    Coord3f vector;
    float radius;
};

struct ClothReducedVertex {
    float weight[3];
    uint16_t index[3];
};

// One level of detail.
struct ClothControlPoints {
    TArray<Coord3f> positions;
    TArray<Coord3f> previous;
    TArray<ClothConstraint> constraints{21};
    TArray<Coord3f> lockedRest{21};
    TArray<Coord3f> lockedTargets{21};

    unsigned GetPositionCount() const { return positions.Count(); }
};

class CGrCloth : public CGrDynaset {
public:
    // The slot-1 query: the user tag of the model of the last step.
    uint32_t GetKindWord() const override { return m_modelTag; }
    uint32_t GetVertexFvf() const override { return m_fvf; }
    void OutputVertices(unsigned vertexCount, void* vertices, uint32_t vertexFvf, unsigned indexCount,
                        uint16_t* indices, const GrMatrix matrices[], const CGrCameraSnapshot* camera,
                        uint32_t* preTransformed, uint32_t drawFlags) override;
    unsigned GetIndexCount() const override;
    unsigned GetVertexCount() const override;

    ClothControlPoints m_cps[CLOTH_LODS];
    uint32_t m_modelTag = 0;
    uint32_t m_twoSided = 0;
    uint32_t m_firstStep = 1;
    uint32_t m_flags = 0;
    uint32_t m_fvf = 0;
    TArray<uint16_t> m_ib[CLOTH_LODS] = {TArray<uint16_t>(128), TArray<uint16_t>(128)};
    GrMatrix m_root;
    GrMatrix m_rootPrev;
    float m_rootScale = 1;
    uint32_t m_lodLevel = 0;
    float m_timer = 0;
    TArray<Coord3f> m_normals{21};
    TArray<Coord3f> m_normalsPrev{21};
    uint32_t m_numLockedVerts = 0;
    uint32_t m_numLodLevels = 1;
    TArray<ClothCollider> m_colliders{7};
    unsigned m_vertexSize = 0;
    TArray<float> m_texCoords;  // 2 floats per set, vertex-major
    unsigned m_texSets = 0;
    TArray<ClothReducedVertex> m_reduced{12};
    unsigned m_lodVertexCount[CLOTH_LODS] = {};
    TArray<uint32_t> m_vertGroups;
    TArray<Coord3f> m_restPositions;
    TArray<float> m_softLock;
};

// Null, logged, when the mesh is unusable: no texture sets or more than 4,
// indices past the vertices or not whole triangles, no root transform,
// transform indices past the groups, or two-sided past 65536 vertices.
HGrCloth GrClothCreate(unsigned texSets, unsigned vertexCount, const void* vertexData, unsigned indexCount,
                       const uint16_t indices[], unsigned lockedCount, const uint32_t vertexTransforms[],
                       const GrGeosetGroups& groups, uint32_t flags);
void GrClothClose(HGrCloth cloth);
void GrClothSetConstraints(HGrCloth cloth, unsigned level, unsigned count, const uint16_t pairs[][2],
                           const float restLengths[]);
// Unknown types and transform indices past the groups are logged and ignored.
void GrClothAddCollider(HGrCloth cloth, uint32_t type, uint32_t transformIndex, Coord3f point, Coord3f vector,
                        float radius);
void GrClothSetFreePositions(HGrCloth cloth, unsigned count, const float weights[]);
// Indices past the kept vertices are logged and leave one level.
void GrClothSetReducedLod(HGrCloth cloth, unsigned vertexCount, unsigned indexCount, const uint16_t indices[],
                          const float weights[][3], const uint16_t sources[][3]);
void GrClothSetLod(HGrCloth cloth, unsigned level);
void GrClothUpdate(HGrCloth cloth, float elapsed, unsigned iterations, HGrModel model, unsigned submodel,
                   Coord3f acceleration, float mass);
void GrClothSetEnabled(int enabled);

CGrCloth* IGrClothFromHandle(HGrCloth cloth);
bool IGrClothEnabled();
// A step against bone matrices given directly: the whole of GrClothUpdate
// once the model is resolved.
void IGrClothStep(CGrCloth* cloth, float elapsed, unsigned iterations, uint32_t modelTag, const GrMatrix bones[],
                  unsigned boneCount, Coord3f acceleration, float mass);
// One pass of the constraints in their order. A rest length of 0 or less
// pulls the two ends together to their middle.
void IGrClothRelax(Coord3f positions[], unsigned count, const ClothConstraint constraints[]);
// Pushes positions first..count-1 out of the collider placed by its bone.
void IGrClothCollide(Coord3f positions[], unsigned first, unsigned count, const ClothCollider& collider,
                     const GrMatrix& bone);
