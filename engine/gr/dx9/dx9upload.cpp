// Geometry into the buffers before a draw: geosets are converted once per
// format into static ranges and kept until released; geosets skinned on the
// CPU, sorted index lists and dynasets are written anew into per-frame ranges.
#include <cstring>

#include "engine/gr/dx9/dx9buffer.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grid.h"
#include "engine/gr/grperf.h"

// A geoset's static vertices, one node per format it was drawn in.
struct Dx9GeosetVb {
    // The node owns this range: whoever unlinks a node also gives the range back to the allocator.
    DxBufferAlloc* vertex;
    // The Direct3D format, as GrFvfToD3dFvf returned it, and not the graphics-layer one.
    // FindVertices compares it as the key, so two layer formats that map to the same value share a
    // node.
    uint32_t fvf;
    uint32_t preTransformed;
    Dx9GeosetVb* next;
};
// The static, unsorted index list of a geoset. One is enough whatever the vertex format; a null
// index means nothing is cached.
struct Dx9GeosetIb {
    DxBufferAlloc* index;
    uint32_t vertexCount;
};
// GrowCaches extends both arrays to the same id, which is why one bounds check against geosetVb
// also covers geosetIb.
struct Dx9GeosetCaches {
    TArray<Dx9GeosetVb*> geosetVb;  // by geoset id
    TArray<Dx9GeosetIb> geosetIb;
};

// Scratch copy for sorted draws, kept between calls so that its storage can be used again. Its
// contents mean nothing once an upload has copied them out.
static TArray<uint16_t> s_sortIndices;

// Makes the cache on first use and guarantees a slot for this id in both arrays, so the upload can
// index them without a check. Ids start at 1.
static Dx9GeosetCaches* GrowCaches(Dx9Context* context, int id) {
    ASSERT(id > 0);
    if (!context->geosetCaches)
        context->geosetCaches = new Dx9GeosetCaches;
    Dx9GeosetCaches* caches = context->geosetCaches;
    caches->geosetVb.EnsureIndex((unsigned)id, true);
    caches->geosetIb.EnsureIndex((unsigned)id, true);
    return caches;
}

// Deletes the bookkeeping only. The buffer ranges are not given back to the allocator here, unlike
// in IDxBufferReleaseGeoset.
void Dx9FreeGeosetCaches(Dx9Context* context) {
    Dx9GeosetCaches* caches = context->geosetCaches;
    if (!caches)
        return;
    for (Dx9GeosetVb* node : caches->geosetVb) {
        while (node) {
            Dx9GeosetVb* next = node->next;
            delete node;
            node = next;
        }
    }
    delete caches;
    context->geosetCaches = nullptr;
}

// Drops the index range and the vertices of every format. An id that was never uploaded, or lies
// beyond the arrays, is ignored.
void IDxBufferReleaseGeoset(Dx9Context* context, int geosetId) {
    Dx9GeosetCaches* caches = context->geosetCaches;
    if (!caches || geosetId <= 0 || (unsigned)geosetId >= caches->geosetVb.Count())
        return;
    Dx9GeosetIb& ib = caches->geosetIb[geosetId];
    if (ib.index) {
        IDxBufferRelease(context->bufferAllocator, ib.index);
        ib = {};
    }
    for (Dx9GeosetVb *node = caches->geosetVb[geosetId], *next; node; node = next) {
        next = node->next;
        IDxBufferRelease(context->bufferAllocator, node->vertex);
        delete node;
    }
    caches->geosetVb[geosetId] = nullptr;
}

// Works out which components the shader needs beyond those stored. A lit draw needs a normal
// unless the vertices carry a diffuse colour: position-only vertices gain one, precoloured
// vertices do not.
uint32_t Dx9GeosetDrawFvf(uint32_t fvf, uint32_t shaderFlags) {
    uint32_t draw = fvf;
    if ((shaderFlags & DX9_SHADER_LIT) && !(fvf & GR_FVF_DIFFUSE))
        draw |= GR_FVF_NORMAL;
    if (shaderFlags & DX9_SHADER_NORMAL)
        draw |= GR_FVF_NORMAL;
    const uint32_t frame = GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT;
    // The packed frame is requested if the source lacks it, or if the source holds normal, tangent
    // and bitangent separately. The separate bits are cleared first, including a normal added by
    // the tests above.
    if ((shaderFlags & DX9_SHADER_TANGENT_FRAME) && (!(fvf & GR_FVF_TANGENT_FRAME) || (fvf & frame) == frame))
        draw = (draw & ~frame) | GR_FVF_TANGENT_FRAME;
    return draw;
}

// The cached static vertices of the geoset in this format; an orphaned range
// is dropped, so that the caller uploads again.
static Dx9GeosetVb* FindVertices(Dx9Context* context, Dx9GeosetVb** head, uint32_t fvf) {
    // Walks by the address of each link, so that unlinking the head and unlinking a later node are
    // the same assignment.
    for (Dx9GeosetVb** at = head; *at; at = &(*at)->next) {
        Dx9GeosetVb* node = *at;
        DxBufferAlloc* vbAlloc = node->vertex;
        ASSERT_TEXT(vbAlloc->guardValue == BUFFER_GUARD_VALUE, "vbAlloc->guardValue == BUFFER_GUARD_VALUE");
        ASSERT_TEXT(vbAlloc->fvf != 0, "vbAlloc->fvf != 0");
        if (node->fvf != fvf)
            continue;
        // A range without a buffer is the orphaned case. Returning null right after dropping it is
        // enough, because a node is added only after a miss here and so a format has at most one.
        if (vbAlloc->Buffer())
            return node;
        *at = node->next;
        IDxBufferRelease(context->bufferAllocator, vbAlloc);
        delete node;
        return nullptr;
    }
    return nullptr;
}

// Writes the range through a lock; a range that cannot be locked is given back.
template <class FILL>
static DxBufferAlloc* Fill(Dx9Context* context, DxBufferAlloc* alloc, FILL fill) {
    // A failed allocation passes straight through, so callers need to test only the final result.
    if (!alloc)
        return nullptr;
    void* data = IDxBufferLock(context, alloc);
    if (!data) {
        IDxBufferRelease(context->bufferAllocator, alloc);
        return nullptr;
    }
    fill(data);
    IDxBufferUnlock(alloc);
    return alloc;
}

// Decides whether the CPU must apply the matrices. Without a group in the draw format there is
// nothing to skin; otherwise a driver flag or too high a group forces it.
static bool SoftwareSkinned(const Dx9Context* context, uint32_t drawFvf, const void* vertices, unsigned vertexCount,
                            uint32_t fvf) {
    if (!(drawFvf & GR_FVF_GROUP))
        return false;
    if (context->adapter.compatFlags & COMPAT_SOFTWARE_SKINNING)
        return true;
    // Zero must be caught here, since vertexCount - 1 would wrap around below.
    if (!vertexCount)
        return false;
    // The conversion reads the group from the low byte of its word.
    const uint8_t* last = (const uint8_t*)vertices + (vertexCount - 1) * GrFvfGetVertexSize(fvf);
    // Groups count from zero: with 60 matrices, group 59 still fits and group 60 goes to the CPU.
    // Only the last vertex is looked at, so the test relies on it carrying the highest group.
    return last[12] >= context->boneMatrices;
}

// Looks in the caches first, then converts and uploads what is missing. On return, vertex and
// index are either both set or both null.
void IDxBufferUploadGeoset(Dx9Context* context, uint32_t shaderFlags, const Dx9DrawGeometry& draw,
                           Dx9DrawBuffers* out) {
    *out = {};
    const int id = draw.geometryId;
    CDxBufferAllocator* allocator = IDxBufferGetAllocator(context);
    Dx9GeosetCaches* caches = GrowCaches(context, id);

    unsigned vertexTotal;
    const void* vertices;
    uint32_t fvf;
    g_dx9Services.geosetGetVertices(id, &vertexTotal, &vertices, &fvf);
    uint32_t drawFvf = Dx9GeosetDrawFvf(fvf, shaderFlags);
    const bool perFrameVertices = SoftwareSkinned(context, drawFvf, vertices, vertexTotal, fvf);
    // Without the group bit the output format has no matrix index, which marks the vertices as
    // already transformed further down.
    if (perFrameVertices)
        drawFvf &= ~GR_FVF_GROUP;
    const uint32_t d3dFvf = GrFvfToD3dFvf(drawFvf);
    ASSERT(d3dFvf);

    // Cached by format as well: a geoset drawn lit and unlit needs both.
    bool uploadVertices = true;
    if (!perFrameVertices) {
        if (Dx9GeosetVb* node = FindVertices(context, &caches->geosetVb[id], d3dFvf)) {
            out->vertex = node->vertex;
            out->fvf = node->fvf;
            out->preTransformed = node->preTransformed;
            uploadVertices = false;
        }
    }

    const bool sort = (draw.drawFlags & DX9_SORT_MASK) != 0;
    bool uploadIndices = true;
    Dx9GeosetIb& ib = caches->geosetIb[id];
    if (DxBufferAlloc* ibAlloc = ib.index) {
        ASSERT_TEXT(ibAlloc->guardValue == BUFFER_GUARD_VALUE, "ibAlloc->guardValue == BUFFER_GUARD_VALUE");
        ASSERT_TEXT(ibAlloc->fvf == 0, "ibAlloc->fvf == 0");
        // A sorted draw cannot use the cached order, so it gives up the static range as well as an
        // orphaned one. The next unsorted draw then uploads the list again.
        if (ibAlloc->Buffer() && !sort) {
            out->index = ibAlloc;
            out->vertexCount = ib.vertexCount;
            uploadIndices = false;
        } else {
            ib = {};
            IDxBufferRelease(allocator, ibAlloc);
        }
    }

    bool cached = false;
    // The index query runs even if only vertices are missing, because it also yields the used
    // vertex count.
    if (uploadVertices || uploadIndices) {
        unsigned indexCount;
        const uint16_t* indices;
        unsigned usedVertexCount;
        g_dx9Services.geosetGetIndices(id, &indexCount, &indices, &usedVertexCount);
        out->vertexCount = usedVertexCount;

        if (uploadVertices) {
            const GrMatrix* matrices = nullptr;
            const bool preTransformed = (fvf & GR_FVF_GROUP) && !(drawFvf & GR_FVF_GROUP);
            if (preTransformed) {
                matrices = g_dx9Services.modelGetSubmodelMatrices(draw.modelId, draw.submodel);
                ASSERT_TEXT(perFrameVertices, "dynamicVertices");
            }
            // Static ranges hold the whole geoset, while per-frame ones skin only the used
            // vertices: with 1000 stored and 300 used, 300 are converted.
            const unsigned count = perFrameVertices ? usedVertexCount : vertexTotal;
            DxBufferAlloc* alloc = IDxBufferAllocate(context, true, GrFvfGetVertexSize(drawFvf), count, perFrameVertices);
            if (alloc)
                alloc->fvf = d3dFvf;
            out->vertex = Fill(context, alloc, [&](void* data) {
                g_dx9Services.fvfConvert(data, drawFvf, vertices, fvf, count, matrices);
            });
            out->fvf = d3dFvf;
            out->preTransformed = preTransformed;
            if (out->vertex && !perFrameVertices) {
                // The new node becomes the head of the list. Per-frame ranges must not get here,
                // since their contents belong to one draw.
                caches->geosetVb[id] = new Dx9GeosetVb{out->vertex, d3dFvf, preTransformed, caches->geosetVb[id]};
                cached = true;
            }
        }

        if (uploadIndices) {
            if (sort) {
                // Sorting works in place, so it is done on a copy and the geoset's own order stays
                // intact.
                s_sortIndices.SetCount(indexCount);
                memcpy(s_sortIndices.Ptr(), indices, indexCount * sizeof(uint16_t));
                IDxBufferSortTriangles(draw, usedVertexCount, indexCount, s_sortIndices.Ptr());
                indices = s_sortIndices.Ptr();
            }
            DxBufferAlloc* alloc = IDxBufferAllocate(context, false, sizeof(uint16_t), indexCount, sort);
            out->index = Fill(context, alloc, [&](void* data) { memcpy(data, indices, indexCount * sizeof(uint16_t)); });
            if (out->index && !sort) {
                ASSERT_TEXT(!ib.index, "!geosetIb.index");
                ib = {out->index, usedVertexCount};
                ASSERT_TEXT(ib.index->fvf == 0, "geosetIb.index->fvf == 0");
                cached = true;
            }
        }
    }

    // Reported only when a static range was added; per-frame data leaves nothing to release by id.
    if (cached)
        g_dx9Services.idSetResident(context->deviceIndex, DDI_GEOSET, id);
    // A geoset without its indices cannot be drawn: the draw is skipped.
    if (!out->vertex || !out->index) {
        // Clearing both hides a half-finished result from the caller. A static half that did
        // succeed stays cached, so the next draw uploads only the other.
        out->vertex = out->index = nullptr;
        return;
    }
    IDxBufferCountVertices(*out);
}

// Only for buffers filled by the geoset upload: the index is read without a null test, which holds
// there because a vertex range never comes without one.
bool IDxBufferGeosetReusable(const Dx9DrawGeometry& draw, const Dx9DrawBuffers& buffers) {
    // Sorted indices and vertices skinned on the CPU are the draw's own.
    return buffers.vertex && !(draw.drawFlags & DX9_SORT_MASK) && buffers.vertex->Buffer()->kind == DX_BUFFER_STATIC &&
           buffers.index->Buffer()->kind == DX_BUFFER_STATIC;
}

// Counts the vertices in the range, not those the draw uses: 3200 bytes at a stride of 32 add 100.
void IDxBufferCountVertices(const Dx9DrawBuffers& buffers) {
    g_dx9Services.perfAddCounter(buffers.preTransformed ? GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM
                                                        : GR_COUNTER_VERTICES_HARDWARE_TRANSFORM,
                                 buffers.vertex->used / buffers.vertex->stride);
}

// Writes vertices and indices straight into locked per-frame ranges, with nothing cached. Any
// failure leaves the output empty.
void IDxBufferUploadDynaset(Dx9Context* context, const Dx9DrawGeometry& draw, Dx9DrawBuffers* out) {
    *out = {};
    IDxBufferGetAllocator(context);
    const int id = draw.geometryId;
    const uint32_t fvf = g_dx9Services.dynasetGetFvf(id);
    const unsigned vertexCount = g_dx9Services.dynasetGetVertexCount(id);
    const uint32_t d3dFvf = GrFvfToD3dFvf(fvf);
    ASSERT(d3dFvf);
    if (!vertexCount)
        return;  // a lock of no bytes would take the whole buffer

    DxBufferAlloc* vertex = IDxBufferAllocate(context, true, GrFvfGetVertexSize(fvf), vertexCount, true);
    if (!vertex)
        return;
    vertex->fvf = d3dFvf;
    void* vertexData = IDxBufferLock(context, vertex);
    const GrMatrix* matrices = g_dx9Services.modelGetSubmodelMatrices(draw.modelId, draw.submodel);
    const unsigned indexCount = g_dx9Services.dynasetGetIndexCount(id);
    DxBufferAlloc* index = nullptr;
    void* indexData = nullptr;
    // A dynaset may have no indices; index then stays null and the vertices alone make it
    // complete.
    if (indexCount) {
        index = IDxBufferAllocate(context, false, sizeof(uint16_t), indexCount, true);
        if (index)
            indexData = IDxBufferLock(context, index);
    }
    // Vertices without their indices would be drawn as a plain list: nothing is drawn.
    const bool complete = vertexData && (!indexCount || indexData);
    // Both locks must be held at once, as a single call writes the two ranges.
    if (complete) {
        g_dx9Services.dynasetOutputVertices(vertexCount, vertexData, fvf, indexCount, (uint16_t*)indexData, id,
                                            draw.cameraId, matrices, &out->preTransformed, draw.drawFlags);
    }
    // Each successful lock is undone even if the other one failed, so this comes before the early
    // return.
    if (indexData)
        IDxBufferUnlock(index);
    if (vertexData)
        IDxBufferUnlock(vertex);
    if (!complete)
        return;  // the per-frame ranges go at the end of the frame
    out->vertex = vertex;
    out->index = index;
    out->fvf = d3dFvf;
    out->vertexCount = vertexCount;
}
