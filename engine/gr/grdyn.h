// Dynasets: geometry produced anew at every draw. The back-end asks a
// dynaset (DDI kind 2) for its format and counts and has it write its
// vertices and indices straight into per-frame buffer space. The plain
// dynaset behind HGrDynaset is filled by its owner through lock and unlock;
// effects (clouds, lightning, streaks, cloth) are further kinds.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grid.h"
#include "engine/gr/grmatrix.h"

HANDLE_DECLARE(HGrDynaset);

class CGrCameraSnapshot;

class CGrDynaset : public CGrIdObject {
public:
    CGrDynaset() : CGrIdObject(DDI_DYNASET), m_bound{}, m_transformRange(1), m_groupCount(1) {}

    // 0 for every kind but cloth.
    virtual uint32_t GetKindWord() const { return 0; }
    virtual uint32_t GetVertexFvf() const = 0;
    // Writes exactly the counts asked (the kind's own counts, in its own format);
    // *preTransformed says whether the vertices are in world space already.
    virtual void OutputVertices(unsigned vertexCount, void* vertexDest, uint32_t fvf, unsigned indexCount,
                                uint16_t* indexDest, const GrMatrix matrices[], const CGrCameraSnapshot* camera,
                                uint32_t* preTransformed, uint32_t drawFlags) = 0;
    // 0: drawn without indices.
    virtual unsigned GetIndexCount() const { return 0; }
    virtual unsigned GetVertexCount() const = 0;

    GrBound m_bound;  // all zero when unknown
    TArray<uint32_t> m_groupTransformCount;
    TArray<uint32_t> m_transformIndex;
    unsigned m_transformRange;
    unsigned m_groupCount;
};

// Base set-up for the kinds.
void IGrDynasetInit(CGrDynaset* dynaset, uint32_t transformIndex);
void IGrDynasetInitGrouped(CGrDynaset* dynaset, const GrGeosetGroups& groups);
// A box reaching past 1e6 on any axis clears the bound.
void IGrDynasetSetBounds(CGrDynaset* dynaset, Coord3f min, Coord3f max);
void IGrDynasetClearBounds(CGrDynaset* dynaset);
void IGrDynasetGetGroupBounds(const CGrDynaset* dynaset, GrBound bounds[]);
void IGrDynasetGetTransforms(const CGrDynaset* dynaset, const TArray<uint32_t>** groupTransformCount,
                             const TArray<uint32_t>** transformIndex);
// Any dynaset kind by handle; another kind of object is logged and fatal.
CGrDynaset* IGrDynasetFromHandle(HandleRec* handle);

class CGrPlainDynaset : public CGrDynaset {
public:
    explicit CGrPlainDynaset(uint32_t fvf);

    uint32_t GetVertexFvf() const override { return m_vertexFvf; }
    void OutputVertices(unsigned vertexCount, void* vertexDest, uint32_t fvf, unsigned indexCount, uint16_t* indexDest,
                        const GrMatrix matrices[], const CGrCameraSnapshot* camera, uint32_t* preTransformed,
                        uint32_t drawFlags) override;
    unsigned GetIndexCount() const override { return m_index.Count(); }
    unsigned GetVertexCount() const override { return m_vertexCount; }

    // The arrays keep their allocation from fill to fill.
    void* LockVertices(unsigned vertexCount);
    void UnlockVertices(Coord3f min, Coord3f max);
    uint16_t* LockIndices(unsigned indexCount);
    void UnlockIndices();
    void SetIndices(unsigned indexCount, const uint16_t* indices);

    uint32_t m_indicesLocked;
    uint32_t m_verticesLocked;
    TArray<uint16_t> m_index;
    TArray<uint8_t> m_vertices;
    unsigned m_vertexCount;
    uint32_t m_vertexFvf;
    unsigned m_vertexSize;
};

HGrDynaset GrDynasetCreate(uint32_t fvf, uint32_t transformIndex);
void GrDynasetClose(HGrDynaset dynaset);
void* GrDynasetLockVertices(HGrDynaset dynaset, unsigned vertexCount);
void GrDynasetUnlockVertices(HGrDynaset dynaset, Coord3f min, Coord3f max);
uint16_t* GrDynasetLockIndices(HGrDynaset dynaset, unsigned indexCount);
void GrDynasetUnlockIndices(HGrDynaset dynaset);
// A count of 0 frees the index array.
void GrDynasetSetIndices(HGrDynaset dynaset, unsigned indexCount, const uint16_t* indices);

// Back-end services.
uint32_t DdiDynasetGetFvf(int id);
unsigned DdiDynasetGetIndexCount(int id);
unsigned DdiDynasetGetVertexCount(int id);
void DdiDynasetOutputVertices(unsigned vertexCount, void* vertexDest, uint32_t fvf, unsigned indexCount,
                              uint16_t* indexDest, int dynasetId, int cameraId, const GrMatrix matrices[],
                              uint32_t* preTransformed, uint32_t drawFlags);
