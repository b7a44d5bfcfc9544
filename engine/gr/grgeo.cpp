/*
 * Stores geosets and serves them through handles, to the back-end by id, and to the merging of
 * several geosets into one array. CreateData builds the reference-counted data, NewGeoset wraps it
 * in an object and MakeHandle passes that object to a handle. GrGeosetClone swaps in a new data
 * block, so pointers obtained earlier from the accessors must not be kept across it. The texture
 * coordinate writers work on vertices placed by IGrGeosetAppend and need the offset from before
 * the append advanced it.
 */
#include "engine/gr/grgeo.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/prop.h"
#include "engine/gr/grfvf.h"

namespace {

// fetch_sub returns the count before the decrement, so among concurrent releases exactly one sees
// 1 and deletes. The caller must not touch data afterwards.
void DataRelease(GrGeosetData* data) {
    const int32_t prevCount = data->m_refCount.fetch_sub(1);
    ASSERT(prevCount);
    if (prevCount == 1)
        delete data;
}

void SetIndices(GrGeosetData* data, unsigned count, const uint16_t* indices, unsigned flags) {
    if (flags & GR_GEOSET_ADOPT_INDICES)
        data->m_indices.Adopt((void*)indices, count);
    else
        data->m_indices.Assign(indices, count);
}

// Returns data holding one reference, which passes to the geoset built on it.
GrGeosetData* CreateData(unsigned vertexCount, uint32_t fvf, const void* vertices, unsigned indexCount,
                         const uint16_t* indices, const GrGeosetGroups& groups, unsigned flags) {
    ASSERT_TEXT(groups.groupCount <= 1 || (fvf & GR_FVF_GROUP), "(groupCount <= 1) || (vertexFvf & GR_FVF_GROUP)");
    ASSERT_TEXT(fvf & GR_FVF_POSITION, "vertexFvf & GR_FVF_POSITION");
    GrGeosetData* data = new GrGeosetData;
    data->m_fvf = fvf;
    data->m_vertexCount = vertexCount;
    data->m_usedVertexCount = vertexCount;
    data->m_vertexSize = GrFvfGetVertexSize(fvf);
    const unsigned bytes = vertexCount * data->m_vertexSize;
    if (flags & GR_GEOSET_ADOPT_VERTICES)
        data->m_vertices.Adopt((void*)vertices, bytes);
    else
        data->m_vertices.Assign((const uint8_t*)vertices, bytes);
    SetIndices(data, indexCount, indices, flags);

    const unsigned groupCount = groups.groupCount ? groups.groupCount : 1;
    data->m_groupCount = groupCount;
    data->m_groupVertexCount.SetCountExact(groupCount);
    data->m_groupVertexCount.ClearRange(0, groupCount);
    if (vertexCount && (fvf & GR_FVF_GROUP)) {
        for (unsigned v = 0; v < vertexCount; ++v) {
            uint32_t group;
            // Components lie in ascending bit order without gaps, so the group follows the 12
            // bytes of the position, whose presence is asserted above. memcpy avoids an unaligned
            // read.
            memcpy(&group, &data->m_vertices[v * data->m_vertexSize + 12], 4);
            ++data->m_groupVertexCount[group];
        }
    } else {
        // Without a group field, or without vertices, nothing can be sorted into several groups,
        // so exactly one is expected.
        ASSERT(groupCount == 1);
        data->m_groupVertexCount[0] = vertexCount;
    }
    data->m_transformRange = IGrGeoSetTransforms(&data->m_groupTransformCount, &data->m_transformIndex, groupCount,
                                                 groups, "geo->groupTransformCount[group]");
    data->m_refCount = 1;
    return data;
}

// Copies every field except the reference count, which starts at 1 for the new owner. A field
// added to GrGeosetData must be added here too, or copies silently get its default.
GrGeosetData* CopyData(const GrGeosetData& src) {
    GrGeosetData* dst = new GrGeosetData;
    ASSERT(dst != &src);
    ASSERT(dst->GetRefCount() == 0);
    dst->m_indices = src.m_indices;
    dst->m_groupCount = src.m_groupCount;
    dst->m_usedVertexCount = src.m_usedVertexCount;
    dst->m_vertices = src.m_vertices;
    dst->m_groupVertexCount = src.m_groupVertexCount;
    dst->m_groupTransformCount = src.m_groupTransformCount;
    dst->m_transformIndex = src.m_transformIndex;
    dst->m_fvf = src.m_fvf;
    dst->m_vertexCount = src.m_vertexCount;
    dst->m_vertexSize = src.m_vertexSize;
    dst->m_transformRange = src.m_transformRange;
    dst->m_refCount = 1;
    return dst;
}

HGrGeoset MakeHandle(CGrGeoset* geoset) {
    HandleRec* rec = HandleCreate(geoset, "HGrGeoset", HANDLE_KEY_GRGEOMETRY, nullptr, nullptr);
    // Drops the reference taken in NewGeoset, leaving the handle to keep the object alive.
    geoset->Release();
    return HandleFromRec<HGrGeoset>(rec);
}

// Takes over the caller's reference to data without raising the count; ~CGrGeoset gives it back.
// The returned object carries one reference that the caller must release or pass on.
CGrGeoset* NewGeoset(GrGeosetData* data) {
    ASSERT(PropIsInteractive());
    CGrGeoset* geoset = new CGrGeoset;
    geoset->m_data = data;
    geoset->AddRef();
    return geoset;
}

// The combined array's slot for texture set texSet of vertex `first`, and its end.
void WriteTexCoords(const CGrGeoset* geoset, const GrGeosetCombined& combined, unsigned first, const float uv[2],
                    unsigned texSet) {
    // A set the geoset has itself was already filled by the conversion and must not be
    // overwritten.
    if (texSet < GR_FVF_TEXCOORD_COUNT(geoset->m_data->m_fvf))
        return;
    const unsigned texCount = GR_FVF_TEXCOORD_COUNT(combined.fvf);
    ASSERT(texSet < texCount);
    // Texture sets come last in the layout, so the vertex size without them is where set 0 starts.
    // With position and normal that is 24, and set 1 lies at 24 + 8 = 32.
    const unsigned offset = GrFvfGetVertexSize(combined.fvf & ~GR_FVF_TEXCOORD_MASK) + 8 * texSet;
    const uint8_t* destTerm = combined.vertices + (size_t)combined.vertexCapacity * combined.vertexSize;
    uint8_t* curr = combined.vertices + (size_t)first * combined.vertexSize + offset;
    for (unsigned i = 0; i < geoset->m_data->m_vertexCount; ++i, curr += combined.vertexSize) {
        ASSERT(curr < destTerm);
        memcpy(curr, uv, 8);
    }
}

}  // namespace

unsigned IGrGeoSetTransforms(TArray<uint32_t>* groupTransformCount, TArray<uint32_t>* transformIndex,
                             unsigned groupCount, const GrGeosetGroups& groups, const char zeroCountText[]) {
    groupTransformCount->SetCountExact(groupCount);
    for (unsigned group = 0; group < groupCount; ++group) {
        const uint32_t count = groups.groupTransformCount ? groups.groupTransformCount[group] : 1;
        if (!count)
            ErrAssert(zeroCountText, __FILE__, __LINE__);
        (*groupTransformCount)[group] = count;
    }
    // Each group gets at least one index slot; slots beyond the given list hold 0. With 3 groups
    // and the list {4, 1} the result is {4, 1, 0} and the returned range 5.
    const unsigned count = groups.transformIndexCount > groupCount ? groups.transformIndexCount : groupCount;
    transformIndex->SetCountExact(count);
    uint32_t largest = 0;
    for (unsigned i = 0; i < count; ++i) {
        const uint32_t index = groups.transformIndex && i < groups.transformIndexCount ? groups.transformIndex[i] : 0;
        (*transformIndex)[i] = index;
        largest = index > largest ? index : largest;
    }
    return largest + 1;
}

GrGeosetData::~GrGeosetData() {
    ASSERT(!m_refCount);
}

CGrGeoset::~CGrGeoset() {
    if (m_data)
        DataRelease(m_data);
}

CGrGeoset* IGrGeosetCreateObject(unsigned vertexCount, uint32_t fvf, const void* vertices, unsigned indexCount,
                                 const uint16_t* indices, unsigned flags) {
    return NewGeoset(CreateData(vertexCount, fvf, vertices, indexCount, indices, GrGeosetGroups{1, nullptr, 0, nullptr},
                                flags));
}

HGrGeoset GrGeosetCreate(unsigned vertexCount, uint32_t fvf, const void* vertices, unsigned indexCount,
                         const uint16_t* indices, unsigned flags) {
    return MakeHandle(IGrGeosetCreateObject(vertexCount, fvf, vertices, indexCount, indices, flags));
}

HGrGeoset GrGeosetCreateGrouped(unsigned vertexCount, uint32_t fvf, const void* vertices, unsigned indexCount,
                                const uint16_t* indices, const GrGeosetGroups& groups, unsigned flags) {
    return MakeHandle(NewGeoset(CreateData(vertexCount, fvf, vertices, indexCount, indices, groups, flags)));
}

CGrGeoset* IGrGeosetFromHandle(HGrGeoset geoset) {
    CGrIdObject* ptr = (CGrIdObject*)HandleGetObject(HandleToRec(geoset), HANDLE_KEY_GRGEOMETRY);
    if (ptr)
        GrIdCheckType(ptr, DDI_GEOSET);
    return static_cast<CGrGeoset*>(ptr);
}

HGrGeoset GrGeosetCopy(HGrGeoset source, unsigned indexCount, const uint16_t* indices, unsigned flags) {
    const CGrGeoset* sourcePtr = IGrGeosetFromHandle(source);
    ASSERT(sourcePtr);
    GrGeosetData* data = CopyData(*sourcePtr->m_data);
    // Replaces the indices copied with the rest. Masking leaves out the vertex flag, as the
    // vertices here come from the source, not from the caller.
    SetIndices(data, indexCount, indices, flags & GR_GEOSET_ADOPT_INDICES);
    return MakeHandle(NewGeoset(data));
}

void GrGeosetClone(HGrGeoset geoset, unsigned indexCount, const uint16_t* indices, unsigned usedVertexCount,
                   unsigned flags) {
    CGrGeoset* ptr = IGrGeosetFromHandle(geoset);
    ASSERT(ptr);
    if (!ptr)
        return;
    GrGeosetData* data = CopyData(*ptr->m_data);
    SetIndices(data, indexCount, indices, flags & GR_GEOSET_ADOPT_INDICES);
    data->m_usedVertexCount = usedVertexCount;
    // Groups whose vertices start within the used count stay.
    unsigned groups = 0, before = 0;
    // before is the first vertex of the group being tested. With group sizes {10, 20, 5} and 15
    // used vertices, groups 0 and 1 start at 0 and 10 and stay, while group 2 starts at 30 and
    // goes. The group arrays keep their full length, so walks must stop at m_groupCount.
    while (groups < data->m_groupCount && before <= usedVertexCount)
        before += data->m_groupVertexCount[groups++];
    data->m_groupCount = groups;
    DataRelease(ptr->m_data);
    ptr->m_data = data;
    // The id stays the same, so the back-end's copy has to go. Releasing after the swap lets a
    // later fetch by id find the new data.
    IGrIdRelease(DDI_GEOSET, ptr->GetId());
}

void GrGeosetClose(HGrGeoset geoset) {
    HandleClose(HandleToRec(geoset));
}

bool IGrGeosetAppend(const CGrGeoset* geoset, const GrGeosetCombined& combined, unsigned* vertexOffset,
                     unsigned* indexOffset, const GrMatrix* world, const GrMatrix& texture) {
    const GrGeosetData& data = *geoset->m_data;
    const unsigned indexCount = data.m_indices.Count();
    // Sums in 64 bits, so large offsets cannot wrap past the tests. From offset 65000, 536
    // vertices end at 65536 and give the top index 65535, which still fits 16 bits; 537 are
    // refused.
    const uint64_t vertexEnd = (uint64_t)*vertexOffset + data.m_vertexCount;
    if (vertexEnd > 0x10000 || vertexEnd > combined.vertexCapacity ||
        (uint64_t)*indexOffset + indexCount > combined.indexCapacity)
        return false;
    ConvertFvf(combined.vertices, *vertexOffset, combined.fvf, data.m_vertices.Ptr(), data.m_fvf, data.m_vertexCount,
               world, world != nullptr);
    if (GR_FVF_TEXCOORD_COUNT(combined.fvf))
        GrFvfTransformTexCoords(combined.vertices, *vertexOffset, combined.fvf, 0, data.m_vertexCount, texture);
    uint16_t* out = combined.indices + *indexOffset;
    // Indices count from the geoset's own first vertex, so they are shifted before the offset
    // advances: index 3 at offset 100 becomes 103.
    for (unsigned i = 0; i < indexCount; ++i)
        out[i] = (uint16_t)(data.m_indices[i] + *vertexOffset);
    *vertexOffset += data.m_vertexCount;
    *indexOffset += indexCount;
    return true;
}

void IGrGeosetFillTexCoords(const CGrGeoset* geoset, const GrGeosetCombined& combined, unsigned firstVertex,
                            const float uv[2], unsigned texSet) {
    WriteTexCoords(geoset, combined, firstVertex, uv, texSet);
}

void IGrGeosetClearTexCoords(const CGrGeoset* geoset, const GrGeosetCombined& combined, unsigned firstVertex,
                             unsigned texSet) {
    const float zero[2] = {0, 0};
    WriteTexCoords(geoset, combined, firstVertex, zero, texSet);
}

// Expects vertices stored group by group in ascending order, since a group's start is the sum of
// the counts before it. The position is the first component, so the vertex address serves as the
// point address.
void IGrGeosetCalcGroupBounds(const CGrGeoset* geoset, GrBound bounds[]) {
    const GrGeosetData& data = *geoset->m_data;
    const uint8_t* at = data.m_vertices.Ptr();
    for (unsigned group = 0; group < data.m_groupCount; ++group) {
        const unsigned count = data.m_groupVertexCount[group];
        GrBoundFromPointArray(&bounds[group], count, at, data.m_vertexSize);
        at += (size_t)count * data.m_vertexSize;
    }
}

// Hands out pointers into the geoset's data, not copies; GrGeosetClone or the geoset's destruction
// can leave them dangling.
void IGrGeosetGetTransforms(const CGrGeoset* geoset, const TArray<uint32_t>** groupTransformCount,
                            const TArray<uint32_t>** transformIndex) {
    *groupTransformCount = &geoset->m_data->m_groupTransformCount;
    *transformIndex = &geoset->m_data->m_transformIndex;
}

unsigned IGrGeosetGetGroupCount(const CGrGeoset* geoset) {
    return geoset->m_data->m_groupCount;
}

unsigned IGrGeosetGetIndexCount(const CGrGeoset* geoset) {
    return geoset->m_data->m_indices.Count();
}

unsigned IGrGeosetGetVertexCount(const CGrGeoset* geoset) {
    return geoset->m_data->m_usedVertexCount;
}

unsigned IGrGeosetGetTransformRange(const CGrGeoset* geoset) {
    return geoset->m_data->m_transformRange;
}

int IGrObjectGetDdiId(const CGrIdObject* object) {
    return object->GetId();
}

// The used count reported here can differ from the full count of DdiGeosetGetVertices, since
// GrGeosetClone changes just the former. The index pointer is borrowed from the geoset.
void DdiGeosetGetIndices(int id, unsigned* indexCount, const uint16_t** indices, unsigned* usedVertexCount) {
    const GrGeosetData& data = *GrIdGet<CGrGeoset>(DDI_GEOSET, id)->m_data;
    *indexCount = data.m_indices.Count();
    *indices = data.m_indices.Ptr();
    *usedVertexCount = data.m_usedVertexCount;
}

void DdiGeosetGetVertices(int id, unsigned* vertexCount, const void** vertices, uint32_t* fvf) {
    const GrGeosetData& data = *GrIdGet<CGrGeoset>(DDI_GEOSET, id)->m_data;
    *vertexCount = data.m_vertexCount;
    *vertices = data.m_vertices.Ptr();
    *fvf = data.m_fvf;
}
