// The buffer allocator: ranges of pooled and dedicated Direct3D buffers,
// per-frame buffers refilled behind a discard lock, mostly dead static buffers
// emptied for reuse and idle buffers given back to the driver.
#include "engine/gr/dx9/dx9buffer.h"

#include "base/os/win32/core/exeheap.h"

// Hands out vertex and index ranges of Direct3D buffers: small ones share pooled buffers behind a
// fill mark that moves forward, large ones get a buffer of their own. A range is allocated,
// locked, filled and unlocked, then its buffer is bound for draws. Releasing only queues it;
// IDxBufferEndFrame frees the queue, then rewinds, empties or destroys buffers and advances the
// frame counter. Locking compares that counter to choose a discard, and binding stamps it to keep
// a buffer from going idle. A range can lose its buffer while its record lives on.
static const DWORD BUFFER_USAGE = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;

CDxBufferAllocator* IDxBufferGetAllocator(Dx9Context* context) {
    if (!context->bufferAllocator)
        context->bufferAllocator = new CDxBufferAllocator;
    return context->bufferAllocator;
}

static unsigned ClassOf(bool vertex, bool dedicated) {
    return vertex ? (dedicated ? DX_CLASS_VERTEX_DEDICATED : DX_CLASS_VERTEX_POOLED)
                  : (dedicated ? DX_CLASS_INDEX_DEDICATED : DX_CLASS_INDEX_POOLED);
}

static void DestroyBuffer(CDxBuffer* buffer) {
    Dx9Release(buffer->index);
    Dx9Release(buffer->vertex);
    buffer->allocs.Dissolve();  // the owners upload again
    delete buffer;              // the links leave their lists
}

// Tries the default pool, the same pool again after evicting managed resources, then system
// memory. A driver internal error ends the tries at once and asks for recovery. The new buffer is
// only on the lru list; the caller links it into its class list after success, so a search never
// finds a failed one.
static CDxBuffer* CreateBuffer(Dx9Context* context, CDxBufferAllocator* allocator, bool vertex, unsigned capacity,
                               uint32_t kind) {
    CDxBuffer* buffer = new CDxBuffer{};
    allocator->lru.Link(buffer);
    buffer->kind = kind;
    buffer->capacity = capacity;
    buffer->allocs.SetOwner(buffer);
    const DWORD usage = BUFFER_USAGE | (context->softwareVertexProcessing ? D3DUSAGE_SOFTWAREPROCESSING : 0);
    D3DPOOL pool = D3DPOOL_DEFAULT;
    HRESULT result = E_FAIL;
    for (unsigned attempt = 0; attempt < 3; ++attempt) {
        result = vertex ? context->device->CreateVertexBuffer(capacity, usage, 0, pool, &buffer->vertex, nullptr)
                        : context->device->CreateIndexBuffer(capacity, usage, D3DFMT_INDEX16, pool, &buffer->index,
                                                             nullptr);
        if (SUCCEEDED(result))
            return buffer;
        if (result == D3DERR_DRIVERINTERNALERROR)
            break;
        if (attempt == 0)
            context->device->EvictManagedResources();
        else
            pool = D3DPOOL_SYSTEMMEM;
    }
    DestroyBuffer(buffer);
    if (result == D3DERR_DRIVERINTERNALERROR)
        Dx9RequestRecovery(context);
    else if (result == E_OUTOFMEMORY)
        ExeHeapOutOfMemory(__FILE__, __LINE__);
    return nullptr;
}

// The reserved bytes include padding, so live equals used until a range is released. At used 100,
// a 96-byte range of stride 32 goes to offset 128 with 124 reserved, and used becomes 224.
static void Place(DxBufferAlloc* alloc, CDxBuffer* buffer, unsigned offset, unsigned reserved) {
    buffer->allocs.Join(&alloc->ring);
    alloc->offset = offset;
    alloc->reserved = reserved;
    buffer->used = offset + alloc->used;
    buffer->live += reserved;
}

DxBufferAlloc* IDxBufferAllocate(Dx9Context* context, bool vertex, unsigned stride, unsigned count, bool perFrame) {
    ASSERT(stride);
    CDxBufferAllocator* allocator = IDxBufferGetAllocator(context);
    DxBufferAlloc* alloc = new (allocator->pool.Alloc(sizeof(DxBufferAlloc), "IDx9::DxBufferAlloc")) DxBufferAlloc{};
    alloc->guardValue = BUFFER_GUARD_VALUE;
    alloc->stride = stride;
    alloc->used = stride * count;
    allocator->allocs.Link(alloc);
    // A per-frame range is queued for release at birth, so the end of this frame frees it without
    // a call from its owner.
    if (perFrame)
        allocator->releases.Link(alloc);
    const uint32_t kind = perFrame ? DX_BUFFER_PER_FRAME : DX_BUFFER_STATIC;
    const unsigned size = alloc->used;
    const bool dedicated = size >= DX9_POOLED_LIMIT;
    auto& list = allocator->classes[ClassOf(vertex, dedicated)];
    if (!dedicated) {
        for (CDxBuffer* buffer = list.Head(); buffer; buffer = list.Next(buffer)) {
            // The kinds never share a buffer, since the discard lock of a per-frame one would
            // throw static data away.
            if (buffer->kind != kind || buffer->capacity - buffer->used < size)
                continue;
            // The stream is bound from the buffer's start and ranges are given as element numbers,
            // so an offset must be a whole multiple of the stride.
            const unsigned rest = buffer->used % stride;
            const unsigned pad = rest ? stride - rest : 0;
            if (buffer->capacity - buffer->used >= size + pad) {
                Place(alloc, buffer, buffer->used + pad, size + pad);
                return alloc;
            }
        }
    }
    CDxBuffer* buffer = CreateBuffer(context, allocator, vertex, dedicated ? size : DX9_POOLED_BUFFER_BYTES, kind);
    if (!buffer) {
        alloc->~DxBufferAlloc();
        allocator->pool.Free(alloc);
        return nullptr;
    }
    list.Link(buffer);
    Place(alloc, buffer, 0, size);
    return alloc;
}

void* IDxBufferLock(Dx9Context* context, DxBufferAlloc* alloc) {
    ASSERT(alloc);
    CDxBuffer* buffer = alloc->Buffer();
    ASSERT(buffer);
    const uint32_t frame = context->bufferAllocator->frameCounter;
    // No-overwrite promises Direct3D that data of pending draws is left alone, which spares a wait
    // for the GPU. The first lock of a per-frame buffer in a frame discards instead, as its fill
    // mark was rewound; a second discard in that frame would lose ranges already written.
    DWORD flags = D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;
    if (buffer->kind == DX_BUFFER_PER_FRAME && buffer->lastLockedFrame != frame)
        flags = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;
    if (context->adapter.compatFlags & COMPAT_LOCK_WITHOUT_HINTS)
        flags = 0;
    void* data = nullptr;
    const HRESULT result = buffer->vertex ? buffer->vertex->Lock(alloc->offset, alloc->used, &data, flags)
                                          : buffer->index->Lock(alloc->offset, alloc->used, &data, flags);
    if (FAILED(result)) {
        if (result == D3DERR_DRIVERINTERNALERROR)
            Dx9RequestRecovery(context);
        return nullptr;
    }
    // Stamped only after a successful lock, so a failed first lock leaves the discard to the next
    // one.
    buffer->lastLockedFrame = frame;
    return data;
}

void IDxBufferUnlock(DxBufferAlloc* alloc) {
    ASSERT(alloc);
    CDxBuffer* buffer = alloc->Buffer();
    ASSERT(buffer);
    if (buffer->vertex)
        buffer->vertex->Unlock();
    else
        buffer->index->Unlock();
}

static void Touch(CDxBufferAllocator* allocator, CDxBuffer* buffer) {
    buffer->lastUsedFrame = allocator->frameCounter;
    // Draws of shared buffers touch the same one over and over.
    if (allocator->lru.Tail() != buffer)
        allocator->lru.Link(buffer);
}

void IDxBufferSetStream(Dx9Context* context, Dx9Selected* selected, DxBufferAlloc* alloc) {
    ASSERT_TEXT(alloc->guardValue == BUFFER_GUARD_VALUE, "alloc->guardValue == BUFFER_GUARD_VALUE");
    ASSERT(context->bufferAllocator);
    CDxBuffer* vertexBuffer = alloc->Buffer();
    ASSERT(vertexBuffer);
    ASSERT(vertexBuffer->vertex);
    ASSERT(alloc->fvf);
    Touch(context->bufferAllocator, vertexBuffer);
    if (selected->streamSource != vertexBuffer->vertex || selected->streamStride != alloc->stride) {
        DX9_CHECK(context->device->SetStreamSource(0, vertexBuffer->vertex, 0, alloc->stride));
        selected->streamSource = vertexBuffer->vertex;
        selected->streamStride = alloc->stride;
    }
}

void IDxBufferSetIndices(Dx9Context* context, Dx9Selected* selected, DxBufferAlloc* indexAlloc) {
    ASSERT_TEXT(indexAlloc->guardValue == BUFFER_GUARD_VALUE, "indexAlloc->guardValue == BUFFER_GUARD_VALUE");
    ASSERT(context->bufferAllocator);
    CDxBuffer* indexBuffer = indexAlloc->Buffer();
    ASSERT(indexBuffer && indexBuffer->index);
    Touch(context->bufferAllocator, indexBuffer);
    if (selected->indexBuffer != indexBuffer->index) {
        DX9_CHECK(context->device->SetIndices(indexBuffer->index));
        selected->indexBuffer = indexBuffer->index;
    }
}

void IDxBufferGetRange(const DxBufferAlloc* alloc, unsigned* first, unsigned* count) {
    ASSERT_TEXT(alloc->guardValue == BUFFER_GUARD_VALUE, "alloc->guardValue == BUFFER_GUARD_VALUE");
    ASSERT((alloc->offset % alloc->stride) == 0);
    ASSERT((alloc->used % alloc->stride) == 0);
    *first = alloc->offset / alloc->stride;
    *count = alloc->used / alloc->stride;
}

uint32_t IDxBufferGetFvf(const DxBufferAlloc* alloc) {
    return alloc->fvf;
}

void IDxBufferRelease(CDxBufferAllocator* allocator, DxBufferAlloc* alloc) {
    ASSERT_TEXT(alloc->guardValue == BUFFER_GUARD_VALUE, "alloc->guardValue == BUFFER_GUARD_VALUE");
    // Only queued: draws of this frame may still need the range, and IDxBufferEndFrame does the
    // freeing.
    allocator->releases.Link(alloc);
}

static void FreeAlloc(CDxBufferAllocator* allocator, DxBufferAlloc* alloc) {
    alloc->~DxBufferAlloc();  // leaves the ring and every list
    // Marked before the memory returns to the pool, so that a stale pointer can fail the guard
    // checks.
    alloc->guardValue = BUFFER_GUARD_FREED;
    allocator->pool.Free(alloc);
}

void IDxBufferEndFrame(Dx9Context* context) {
    CDxBufferAllocator* allocator = context->bufferAllocator;
    if (!allocator)
        return;
    while (DxBufferAlloc* alloc = allocator->releases.Head()) {
        ASSERT_TEXT(alloc->guardValue == BUFFER_GUARD_VALUE, "alloc->guardValue == BUFFER_GUARD_VALUE");
        // A range whose buffer was emptied or destroyed earlier has none here, and nothing is
        // taken from a live count.
        if (CDxBuffer* buffer = alloc->Buffer()) {
            if (alloc->reserved == buffer->capacity)
                DestroyBuffer(buffer);  // a dedicated buffer goes with its only range
            else
                buffer->live -= alloc->reserved;
        }
        FreeAlloc(allocator, alloc);
    }
    const uint32_t frame = allocator->frameCounter;
    for (CDxBuffer *buffer = allocator->lru.Head(), *next; buffer; buffer = next) {
        next = allocator->lru.Next(buffer);
        if (frame - buffer->lastUsedFrame > DX9_BUFFER_IDLE_FRAMES) {
            DestroyBuffer(buffer);
        } else if (buffer->kind == DX_BUFFER_PER_FRAME) {
            // Its ranges were freed above, so the rewind loses nothing; the first lock of the next
            // frame discards.
            buffer->used = buffer->live = 0;
        } else if (buffer->used > (uint64_t)3 * buffer->capacity / 4 && buffer->live < buffer->capacity / 4) {
            // More than three quarters filled but less than a quarter live, such as 3500 used and
            // 800 live of 4000: the few survivors lose their place and are uploaded again, which
            // frees the whole buffer.
            COwnerRing* owner = &buffer->allocs;
            owner->Dissolve();
            owner->SetOwner(buffer);
            buffer->used = buffer->live = 0;
            void* data;
            // Size 0 locks the whole buffer. The discard provides fresh storage while the GPU may
            // still read the old, so later no-overwrite locks can start again at offset 0.
            const HRESULT result = buffer->vertex ? buffer->vertex->Lock(0, 0, &data, D3DLOCK_DISCARD)
                                                  : buffer->index->Lock(0, 0, &data, D3DLOCK_DISCARD);
            if (SUCCEEDED(result)) {
                if (buffer->vertex)
                    buffer->vertex->Unlock();
                else
                    buffer->index->Unlock();
            }
        }
    }
    // Zero is skipped on a wrap, so a zero stamp matches no frame after it.
    if (++allocator->frameCounter == 0)
        allocator->frameCounter = 1;
}

// Buffers go first, which detaches their ranges. The records left, including those queued for
// release, are then freed before the pool that holds them is destroyed.
void IDxBufferDestroyAll(Dx9Context* context) {
    ASSERT(!context->drawInBatch);
    if (CDxBufferAllocator* allocator = context->bufferAllocator) {
        for (auto& list : allocator->classes) {
            while (CDxBuffer* buffer = list.Head())
                DestroyBuffer(buffer);
        }
        while (DxBufferAlloc* alloc = allocator->allocs.Head())
            FreeAlloc(allocator, alloc);
        allocator->pool.Destroy();
        delete allocator;
        context->bufferAllocator = nullptr;
    }
    Dx9FreeGeosetCaches(context);
    context->selected.vertexFormat = 0;
    context->selected.streamSource = nullptr;
    context->selected.streamStride = 0;
}
