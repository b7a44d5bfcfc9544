/*
 * Holds the shared set-up of all dynaset kinds, the plain kind that its owner fills by hand, and
 * the services through which the back-end reads either. An owner creates a dynaset, locks, writes
 * and unlocks its vertices and indices, and hands over the bounding box with the vertex unlock. At
 * draw time the back-end asks by id for format and counts, then has OutputVertices write exactly
 * that much into its own memory. The services go through virtual methods, so they serve any kind.
 */
#include "engine/gr/grdyn.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/prop.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grxform.h"

namespace {

// Inclusive: a corner at exactly this value still gives a bound.
const float BOUND_LIMIT = 1e6f;

CGrPlainDynaset* Plain(HGrDynaset dynaset) {
    // The cast relies on a handle made by GrDynasetCreate; the type check behind it tells dynasets
    // from other objects, not one dynaset kind from another.
    return static_cast<CGrPlainDynaset*>(IGrDynasetFromHandle(HandleToRec(dynaset)));
}

}  // namespace

void IGrDynasetInit(CGrDynaset* dynaset, uint32_t transformIndex) {
    IGrDynasetInitGrouped(dynaset, GrGeosetGroups{1, nullptr, 1, &transformIndex});
}

void IGrDynasetInitGrouped(CGrDynaset* dynaset, const GrGeosetGroups& groups) {
    // Zero groups count as one, so code that loops over the groups has at least one to visit.
    dynaset->m_groupCount = groups.groupCount ? groups.groupCount : 1;
    dynaset->m_transformRange = IGrGeoSetTransforms(&dynaset->m_groupTransformCount, &dynaset->m_transformIndex,
                                                    dynaset->m_groupCount, groups, "m_groupTransformCount[group]");
    IGrDynasetClearBounds(dynaset);
}

// A box is taken whole or not at all. One from x = -2000000 to 5 is not clipped to the limit; it
// clears the bound.
void IGrDynasetSetBounds(CGrDynaset* dynaset, Coord3f min, Coord3f max) {
    // Written so that a corner that is not a number, or a box of nothing (what a
    // streak reports before its first update), has no bounds either.
    if (!(min.x >= -BOUND_LIMIT && min.y >= -BOUND_LIMIT && min.z >= -BOUND_LIMIT && max.x <= BOUND_LIMIT &&
          max.y <= BOUND_LIMIT && max.z <= BOUND_LIMIT && min.x <= max.x && min.y <= max.y && min.z <= max.z))
        IGrDynasetClearBounds(dynaset);
    else
        GrBoundFromBox(&dynaset->m_bound, min, max);
}

void IGrDynasetClearBounds(CGrDynaset* dynaset) {
    dynaset->m_bound = GrBound{};
}

// There is one bound for the whole dynaset, so all groups report the same one. The array needs
// room for m_groupCount entries.
void IGrDynasetGetGroupBounds(const CGrDynaset* dynaset, GrBound bounds[]) {
    for (unsigned group = 0; group < dynaset->m_groupCount; ++group)
        bounds[group] = dynaset->m_bound;
}

void IGrDynasetGetTransforms(const CGrDynaset* dynaset, const TArray<uint32_t>** groupTransformCount,
                             const TArray<uint32_t>** transformIndex) {
    *groupTransformCount = &dynaset->m_groupTransformCount;
    *transformIndex = &dynaset->m_transformIndex;
}

CGrDynaset* IGrDynasetFromHandle(HandleRec* handle) {
    CGrIdObject* ptr = (CGrIdObject*)HandleGetObject(handle, HANDLE_KEY_GRGEOMETRY);
    ASSERT(ptr);
    GrIdCheckType(ptr, DDI_DYNASET);
    return static_cast<CGrDynaset*>(ptr);
}

// The vertex size is worked out once from the format, which the methods here do not change
// afterwards. It turns vertex counts into sizes for m_vertices, which is an array of bytes.
CGrPlainDynaset::CGrPlainDynaset(uint32_t fvf)
    : m_indicesLocked(0), m_verticesLocked(0), m_index(128), m_vertices(256), m_vertexCount(0), m_vertexFvf(fvf),
      m_vertexSize(GrFvfGetVertexSize(fvf)) {}

void CGrPlainDynaset::OutputVertices(unsigned vertexCount, void* vertexDest, uint32_t vertexFvf, unsigned indexCount,
                                     uint16_t* indexDest, const GrMatrix*, const CGrCameraSnapshot*,
                                     uint32_t* preTransformed, uint32_t) {
    // Nothing is converted or cut to size here: the caller must pass the format and counts it got
    // from the getters, with destinations large enough for them.
    ASSERT(vertexFvf == m_vertexFvf);
    ASSERT(indexCount == m_index.Count());
    ASSERT(vertexCount == m_vertexCount);
    // The vertices go out as the owner wrote them. The 0 in *preTransformed says that the group
    // transforms are still to be applied, which is why matrices and camera go unused.
    memcpy(vertexDest, m_vertices.Ptr(), (size_t)vertexCount * m_vertexSize);
    *preTransformed = 0;
    // Without indices nothing is copied, so indexDest is not touched and may be null.
    if (indexCount)
        memcpy(indexDest, m_index.Ptr(), m_index.Bytes());
}

HGrDynaset GrDynasetCreate(uint32_t fvf, uint32_t transformIndex) {
    ASSERT(PropIsInteractive());
    CGrPlainDynaset* dynaset = new CGrPlainDynaset(fvf);
    // Transforms and bound are in place before a handle exists through which others could reach
    // the object.
    IGrDynasetInit(dynaset, transformIndex);
    HandleRec* rec = HandleCreate(dynaset, "HGrDynaset", HANDLE_KEY_GRGEOMETRY, nullptr, nullptr);
    return HandleFromRec<HGrDynaset>(rec);
}

void GrDynasetClose(HGrDynaset dynaset) {
    HandleClose(HandleToRec(dynaset));
}

// Opens the vertices for a complete refill. The count changes here, not at unlock, so
// GetVertexCount answers the new number while the data is still being written. The pointer is good
// until the next lock, which may move the array.
void* CGrPlainDynaset::LockVertices(unsigned vertexCount) {
    ASSERT(!m_verticesLocked);
    m_verticesLocked = 1;
    m_vertexCount = vertexCount;
    // The array counts bytes: 100 vertices of format 0x105, at 32 bytes each, need 3200.
    m_vertices.SetCount(vertexCount * m_vertexSize);
    return m_vertices.Ptr();
}

// The caller supplies the box because the vertices are not scanned. One that is too small stays
// unnoticed here.
void CGrPlainDynaset::UnlockVertices(Coord3f min, Coord3f max) {
    ASSERT(m_verticesLocked);
    m_verticesLocked = 0;
    IGrDynasetSetBounds(this, min, max);
}

// Indices have their own flag, so they can be locked together with the vertices or refilled alone.
uint16_t* CGrPlainDynaset::LockIndices(unsigned indexCount) {
    ASSERT(!m_indicesLocked);
    m_indicesLocked = 1;
    m_index.SetCount(indexCount);
    return m_index.Ptr();
}

void CGrPlainDynaset::UnlockIndices() {
    ASSERT(m_indicesLocked);
    m_indicesLocked = 0;
}

// Replaces all indices in one call, without a lock and unlock pair.
void CGrPlainDynaset::SetIndices(unsigned indexCount, const uint16_t* indices) {
    if (!indexCount)
        m_index.Clear();
    else
        m_index.Assign(indices, indexCount);
}

void* GrDynasetLockVertices(HGrDynaset dynaset, unsigned vertexCount) {
    return Plain(dynaset)->LockVertices(vertexCount);
}

void GrDynasetUnlockVertices(HGrDynaset dynaset, Coord3f min, Coord3f max) {
    Plain(dynaset)->UnlockVertices(min, max);
}

uint16_t* GrDynasetLockIndices(HGrDynaset dynaset, unsigned indexCount) {
    return Plain(dynaset)->LockIndices(indexCount);
}

void GrDynasetUnlockIndices(HGrDynaset dynaset) {
    Plain(dynaset)->UnlockIndices();
}

void GrDynasetSetIndices(HGrDynaset dynaset, unsigned indexCount, const uint16_t* indices) {
    Plain(dynaset)->SetIndices(indexCount, indices);
}

uint32_t DdiDynasetGetFvf(int id) {
    return GrIdGet<CGrDynaset>(DDI_DYNASET, id)->GetVertexFvf();
}

unsigned DdiDynasetGetIndexCount(int id) {
    return GrIdGet<CGrDynaset>(DDI_DYNASET, id)->GetIndexCount();
}

unsigned DdiDynasetGetVertexCount(int id) {
    return GrIdGet<CGrDynaset>(DDI_DYNASET, id)->GetVertexCount();
}

// Resolves both ids and passes the rest through unchanged. The camera and matrices are there for
// kinds that build their vertices from them; the plain kind ignores both.
void DdiDynasetOutputVertices(unsigned vertexCount, void* vertexDest, uint32_t fvf, unsigned indexCount,
                              uint16_t* indexDest, int dynasetId, int cameraId, const GrMatrix matrices[],
                              uint32_t* preTransformed, uint32_t drawFlags) {
    CGrDynaset* dynaset = GrIdGet<CGrDynaset>(DDI_DYNASET, dynasetId);
    const CGrCameraSnapshot* camera = GrIdGet<CGrCameraSnapshot>(DDI_CAMERA_SNAPSHOT, cameraId);
    dynaset->OutputVertices(vertexCount, vertexDest, fvf, indexCount, indexDest, matrices, camera, preTransformed,
                            drawFlags);
}
