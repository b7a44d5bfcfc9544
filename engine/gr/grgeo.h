// Geosets: static geometry in one vertex format with a 16-bit triangle list,
// optionally split into transform groups, shared by reference with the
// back-end (DDI kind 4) and answering ray, cone and cylinder queries.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/gr/grid.h"
#include "engine/gr/grmatrix.h"

HANDLE_DECLARE(HGrGeoset);

// Creation flags: the caller's ExeHeapAlloc blocks are adopted instead of copied.
const unsigned GR_GEOSET_ADOPT_INDICES = 1;
const unsigned GR_GEOSET_ADOPT_VERTICES = 2;

// Shared between geosets by reference; freed by the release that finds the count at 1.
struct GrGeosetData {
    std::atomic<int32_t> m_refCount{0};
    TArray<uint16_t> m_indices;
    unsigned m_groupCount = 1;
    unsigned m_usedVertexCount = 0;  // queries and the back-end use this many
    TArray<uint8_t> m_vertices;
    TArray<uint32_t> m_groupVertexCount;
    TArray<uint32_t> m_groupTransformCount;
    TArray<uint32_t> m_transformIndex;
    uint32_t m_fvf = 0;
    unsigned m_vertexCount = 0;
    unsigned m_vertexSize = 0;
    unsigned m_transformRange = 1;

    ~GrGeosetData();
    int GetRefCount() const { return m_refCount.load(); }
};

class CGrGeoset : public CGrIdObject {
public:
    CGrGeoset() : CGrIdObject(DDI_GEOSET), m_data(nullptr) {}
    ~CGrGeoset() override;

    GrGeosetData* m_data;
};

// Transform groups of a grouped geoset; null arrays take the defaults (one
// transform per group, transform indices 0).
struct GrGeosetGroups {
    unsigned groupCount;
    const uint32_t* groupTransformCount;
    unsigned transformIndexCount;
    const uint32_t* transformIndex;
};

// Fills the per-group transform counts (each non-zero, else the text is
// asserted) and max(given, groupCount) transform indices; the transform range.
unsigned IGrGeoSetTransforms(TArray<uint32_t>* groupTransformCount, TArray<uint32_t>* transformIndex,
                             unsigned groupCount, const GrGeosetGroups& groups, const char zeroCountText[]);

HGrGeoset GrGeosetCreate(unsigned vertexCount, uint32_t fvf, const void* vertices, unsigned indexCount,
                         const uint16_t* indices, unsigned flags);
HGrGeoset GrGeosetCreateGrouped(unsigned vertexCount, uint32_t fvf, const void* vertices, unsigned indexCount,
                                const uint16_t* indices, const GrGeosetGroups& groups, unsigned flags);
// A private copy of the source with another index list (flags: bit 0 only).
HGrGeoset GrGeosetCopy(HGrGeoset source, unsigned indexCount, const uint16_t* indices, unsigned flags);
// Replaces the index list and the used vertex count in place; the back-end's copy is released.
void GrGeosetClone(HGrGeoset geoset, unsigned indexCount, const uint16_t* indices, unsigned usedVertexCount,
                   unsigned flags);
void GrGeosetClose(HGrGeoset geoset);
CGrGeoset* IGrGeosetFromHandle(HGrGeoset geoset);

// Queries in the current world transform. 1 when something nearer than *dist
// was hit (*dist is lowered). Radius 0 tests the exact ray; otherwise the
// ray query tests the cone of that slope, the cylinder query the cylinder of
// that radius.
unsigned GrGeosetIntersectRay(HGrGeoset geoset, Coord3f origin, Coord3f direction, float radius, float* dist);
unsigned GrGeosetIntersectCylinder(HGrGeoset geoset, Coord3f origin, Coord3f direction, float radius, float* dist);
// Appends the stored positions of every triangle the ray (radius 0) or cylinder touches.
void GrGeosetCollectTriangles(HGrGeoset geoset, Coord3f origin, Coord3f direction, float radius,
                              TArray<Coord3f>* triangles);
// With one matrix per group.
unsigned IGrGeosetIntersectRay(const CGrGeoset* geoset, const GrMatrix groupMatrices[], Coord3f origin,
                               Coord3f direction, float radius, float* dist);

// A geoset without a handle, holding one reference for the caller.
CGrGeoset* IGrGeosetCreateObject(unsigned vertexCount, uint32_t fvf, const void* vertices, unsigned indexCount,
                                 const uint16_t* indices, unsigned flags);

// The vertex and index arrays that model combining fills from several geosets.
struct GrGeosetCombined {
    uint8_t* vertices;
    unsigned vertexCapacity;
    uint32_t fvf;
    unsigned vertexSize;
    uint16_t* indices;
    unsigned indexCapacity;
};
// Converts the geoset's vertices (through world when given) into the combined
// arrays at the offsets and advances them. 16-bit indices reach 65536
// vertices: a geoset that would pass that, or the capacities, is refused
// (false, nothing written) and the caller starts another combined geoset.
bool IGrGeosetAppend(const CGrGeoset* geoset, const GrGeosetCombined& combined, unsigned* vertexOffset,
                     unsigned* indexOffset, const GrMatrix* world, const GrMatrix& texture);
// Writes (u, v), or (0, 0), into texture set texSet of this geoset's vertices
// in the combined array from firstVertex on, unless the geoset has that set.
void IGrGeosetFillTexCoords(const CGrGeoset* geoset, const GrGeosetCombined& combined, unsigned firstVertex,
                            const float uv[2], unsigned texSet);
void IGrGeosetClearTexCoords(const CGrGeoset* geoset, const GrGeosetCombined& combined, unsigned firstVertex,
                             unsigned texSet);
void IGrGeosetCalcGroupBounds(const CGrGeoset* geoset, GrBound bounds[]);
void IGrGeosetGetTransforms(const CGrGeoset* geoset, const TArray<uint32_t>** groupTransformCount,
                            const TArray<uint32_t>** transformIndex);
unsigned IGrGeosetGetGroupCount(const CGrGeoset* geoset);
unsigned IGrGeosetGetIndexCount(const CGrGeoset* geoset);
unsigned IGrGeosetGetVertexCount(const CGrGeoset* geoset);  // the used count
unsigned IGrGeosetGetTransformRange(const CGrGeoset* geoset);
int IGrObjectGetDdiId(const CGrIdObject* object);

// Back-end services.
void DdiGeosetGetIndices(int id, unsigned* indexCount, const uint16_t** indices, unsigned* usedVertexCount);
void DdiGeosetGetVertices(int id, unsigned* vertexCount, const void** vertices, uint32_t* fvf);
