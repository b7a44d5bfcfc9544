// Vertex and index buffers of a device context: small ranges share pooled
// buffers, large ones get their own; static ranges live until released,
// per-frame ranges until the end of their frame. Geometry upload fills them.
#pragma once

#include "base/rtl/list.h"
#include "base/rtl/pool.h"
#include "engine/gr/dx9/dx9context.h"

struct GrMatrix;

const uint32_t BUFFER_GUARD_VALUE = 0xbffbb0f0;
const uint32_t BUFFER_GUARD_FREED = 0xdeadbeef;
const unsigned DX9_POOLED_BUFFER_BYTES = 0x40000;
const unsigned DX9_POOLED_LIMIT = 2 * DX9_POOLED_BUFFER_BYTES / 3;  // requests from here on get their own buffer
const unsigned DX9_BUFFER_IDLE_FRAMES = 600;

class CDxBuffer;

namespace IDx9 {
struct DxBufferAlloc {
    COwnerRing ring;  // the owner is the buffer; none once orphaned
    uint32_t fvf;     // Direct3D code; 0 for indices
    uint32_t guardValue;
    uint32_t offset;
    uint32_t reserved;  // used plus the alignment gap in front
    uint32_t stride;
    uint32_t used;
    TLink releaseLink;
    TLink listLink;

    CDxBuffer* Buffer() const { return (CDxBuffer*)ring.Owner(); }
};
}  // namespace IDx9
using IDx9::DxBufferAlloc;

enum EDxBufferKind : uint32_t { DX_BUFFER_STATIC = 0, DX_BUFFER_PER_FRAME = 1 };

class CDxBuffer {
public:
    IDirect3DIndexBuffer9* index;
    IDirect3DVertexBuffer9* vertex;
    uint32_t used;
    uint32_t live;
    uint32_t kind;
    TLink lruLink;
    TLink classLink;
    uint32_t lastUsedFrame;
    uint32_t lastLockedFrame;
    uint32_t capacity;
    COwnerRing allocs;
};

enum { DX_CLASS_INDEX_POOLED, DX_CLASS_INDEX_DEDICATED, DX_CLASS_VERTEX_POOLED, DX_CLASS_VERTEX_DEDICATED, DX_CLASSES };

class CDxBufferAllocator {
public:
    LIST_DECLARE(DxBufferAlloc, listLink) allocs;
    LIST_DECLARE(CDxBuffer, lruLink) lru;  // least recently used first
    LIST_DECLARE(CDxBuffer, classLink) classes[DX_CLASSES];
    LIST_DECLARE(DxBufferAlloc, releaseLink) releases;
    uint32_t frameCounter = 1;
    CFixedPool pool;
};

#if !defined(_WIN64)
static_assert(sizeof(DxBufferAlloc) == 52);
static_assert(sizeof(CDxBuffer) == 60);
static_assert(sizeof(CDxBufferAllocator) == 100);
#endif

// The allocator.
DxBufferAlloc* IDxBufferAllocate(Dx9Context* context, bool vertex, unsigned stride, unsigned count, bool perFrame);
void* IDxBufferLock(Dx9Context* context, DxBufferAlloc* alloc);
void IDxBufferUnlock(DxBufferAlloc* alloc);
void IDxBufferSetStream(Dx9Context* context, Dx9Selected* selected, DxBufferAlloc* alloc);
void IDxBufferSetIndices(Dx9Context* context, Dx9Selected* selected, DxBufferAlloc* indexAlloc);
void IDxBufferGetRange(const DxBufferAlloc* alloc, unsigned* first, unsigned* count);
uint32_t IDxBufferGetFvf(const DxBufferAlloc* alloc);
void IDxBufferRelease(CDxBufferAllocator* allocator, DxBufferAlloc* alloc);
void IDxBufferEndFrame(Dx9Context* context);
void IDxBufferDestroyAll(Dx9Context* context);
CDxBufferAllocator* IDxBufferGetAllocator(Dx9Context* context);  // made on first use
void Dx9FreeGeosetCaches(Dx9Context* context);

// What a draw record says about its geometry.
struct Dx9DrawGeometry {
    int modelId;
    unsigned submodel;
    int geometryId;
    int cameraId;
    uint32_t drawFlags;
};
// What the draw uses. The allocations are both null when the geometry cannot
// be drawn this time (an allocation or a lock failed); the index allocation
// alone is null for geometry drawn without indices.
struct Dx9DrawBuffers {
    uint32_t preTransformed;
    uint32_t fvf;
    DxBufferAlloc* vertex;
    DxBufferAlloc* index;
    unsigned vertexCount;
};

// Draw flags that sort a geoset's triangles by depth: the key of a triangle is
// its nearest, summed or farthest vertex depth.
const uint32_t DX9_SORT_MIN = 0x20000, DX9_SORT_SUM = 0x40000, DX9_SORT_MAX = 0x80000;
const uint32_t DX9_SORT_MASK = 0xE0000;
// Shader flags that ask for more of a geoset's vertices.
const uint32_t DX9_SHADER_LIT = 0x80000, DX9_SHADER_NORMAL = 0x100000, DX9_SHADER_TANGENT_FRAME = 0x200000;

void IDxBufferUploadGeoset(Dx9Context* context, uint32_t shaderFlags, const Dx9DrawGeometry& draw,
                           Dx9DrawBuffers* out);
void IDxBufferUploadDynaset(Dx9Context* context, const Dx9DrawGeometry& draw, Dx9DrawBuffers* out);
// Whether another draw of the same geoset with the same shader flags may take
// these buffers of an earlier upload in the same batch as they are: static
// vertices and indices, drawn unsorted.
bool IDxBufferGeosetReusable(const Dx9DrawGeometry& draw, const Dx9DrawBuffers& buffers);
// What an upload counts of a draw's vertices, for a draw that reuses buffers.
void IDxBufferCountVertices(const Dx9DrawBuffers& buffers);
void IDxBufferReleaseGeoset(Dx9Context* context, int geosetId);
void IDxBufferSortTriangles(const Dx9DrawGeometry& draw, unsigned vertexCount, unsigned indexCount,
                            uint16_t* indices);
// Triangles by key, largest first; equal keys by their indices in order. An
// index without a depth counts as the nearest (drawn last).
void Dx9SortTriangleList(uint16_t* indices, unsigned indexCount, const float* depths, unsigned depthCount,
                         uint32_t drawFlags);
// The vertex format a geoset is drawn in with these shader flags.
uint32_t Dx9GeosetDrawFvf(uint32_t fvf, uint32_t shaderFlags);
