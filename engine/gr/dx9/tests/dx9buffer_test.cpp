// The buffer allocator and geometry upload on a real Direct3D 9 device:
// pooled and dedicated ranges, lifetimes, lock flags, emptying and idle
// expiry, failures through the proxy, and the bytes that uploads leave in
// the buffers. Triangle sorting is tested alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gr/dx9/dx9.h"
#include "engine/gr/dx9/dx9buffer.h"
#include "engine/gr/dx9/dx9test.h"
#include "engine/gr/dx9/tests/dx9proxy.h"
#include "engine/gr/dx9/tests/dx9testdevice.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grxform.h"

namespace {

// Runs the tests on one device opened for the whole suite, while the allocator is torn down around
// each test, so buffer counts, frame numbers and list contents can be checked as absolute values.
// The tests drive the IDxBuffer functions directly and read the allocator's lists and counters.
// Dx9Proxy counts device calls, records lock flags and injects failures. SetUp saves the
// compatibility flags, the bone matrix limit and the model services before tests change them, and
// TearDown puts them back, because the device and its context outlive a single test.
class Dx9Buffers : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The reset test resizes the window and returns it to this width, since later tests share
        // the device.
        s_dev = Dx9TestOpenDevice(160, 120);
        ASSERT_TRUE(s_dev);
        ASSERT_EQ(GrDeviceValidate(s_dev), 1u);
    }
    static void TearDownTestSuite() { Dx9TestCloseDevice(&s_dev); }
    void SetUp() override {
        ASSERT_TRUE(C()->device);
        IDxBufferDestroyAll(C());  // every test starts with a fresh allocator
        Dx9Proxy::Reset();
        m_compat = C()->adapter.compatFlags;
        m_bones = C()->boneMatrices;
        m_services = g_dx9Services;
        // Software skinning and depth sorting ask these two services for matrices and planes, so
        // fixed answers make the uploaded bytes predictable without a loaded model.
        g_dx9Services.modelGetSubmodelMatrices = Matrices;
        g_dx9Services.modelGetSubmodelWorld = DepthPlanes;
    }
    void TearDown() override {
        Dx9Proxy::Reset();
        C()->adapter.compatFlags = m_compat;
        C()->boneMatrices = m_bones;
        // Tests that inject D3DERR_DRIVERINTERNALERROR leave this flag at 1, and the shared
        // context would carry it into the next test.
        C()->recoveryPending = 0;
        g_dx9Services = m_services;
        IDxBufferDestroyAll(C());
    }

    static Dx9Context* C() { return Dx9TestGetContext(IGrDeviceFromHandle(s_dev)->GetId()); }
    // Fetched from the context at each use, because the pointer goes null when a reset drops the
    // allocator and a new one is made on demand by a later allocation.
    static CDxBufferAllocator* A() { return C()->bufferAllocator; }
    // Passes a failed allocation on as null, which the creation failure test relies on.
    static DxBufferAlloc* Alloc(bool vertex, unsigned stride, unsigned count, bool perFrame) {
        DxBufferAlloc* alloc = IDxBufferAllocate(C(), vertex, stride, count, perFrame);
        if (alloc && vertex)
            alloc->fvf = D3DFVF_XYZ;
        return alloc;
    }
    // Copies `used` bytes, not `reserved`, so an alignment gap in front of the range is left out:
    // a range of two 12-byte vertices reads as 24 bytes even where 28 were reserved.
    static std::vector<uint8_t> Read(DxBufferAlloc* alloc) {
        const uint8_t* data = (const uint8_t*)IDxBufferLock(C(), alloc);
        EXPECT_TRUE(data);
        std::vector<uint8_t> bytes(data, data + alloc->used);
        IDxBufferUnlock(alloc);
        return bytes;
    }
    static void Write(DxBufferAlloc* alloc, uint8_t value) {
        void* data = IDxBufferLock(C(), alloc);
        ASSERT_TRUE(data);
        memset(data, value, alloc->used);
        IDxBufferUnlock(alloc);
    }
    // A buffer holds either a vertex or an index object, and both derive from IDirect3DResource9.
    // The result stands for the whole buffer, so wrapping it in the proxy affects all ranges that
    // share it.
    static IDirect3DResource9* Resource(DxBufferAlloc* alloc) {
        CDxBuffer* buffer = alloc->Buffer();
        return buffer->vertex ? (IDirect3DResource9*)buffer->vertex : (IDirect3DResource9*)buffer->index;
    }
    static unsigned Count(const TList<CDxBuffer>& list) {
        unsigned n = 0;
        for (CDxBuffer* b = list.Head(); b; b = list.Next(b))
            ++n;
        return n;
    }
    // Released ranges are still counted until the end of the frame, when they leave this list.
    static unsigned AllocCount() {
        unsigned n = 0;
        for (DxBufferAlloc* a = A()->allocs.Head(); a; a = A()->allocs.Next(a))
            ++n;
        return n;
    }

    // Stand-ins of the model services: group g moves by (g, 0, 0); depth is z.
    static const GrMatrix* Matrices(int, unsigned) {
        // Static because the caller receives a pointer into the array. 64 entries cover the 31
        // groups that the skinning test uses.
        static GrMatrix matrices[64];
        for (unsigned g = 0; g < 64; ++g) {
            GrMatrixIdentity(&matrices[g]);
            // The translation sits in the fourth column, so group 5 moves the point (1, 0, 0) to
            // (6, 0, 0).
            matrices[g].m[0][3] = (float)g;
        }
        return matrices;
    }
    static const float* DepthPlanes(int, int, unsigned, unsigned* count) {
        // Taken as a plane equation, (0, 0, 1, 0) gives 0*x + 0*y + 1*z + 0, so a vertex at z = 5
        // has depth 5.
        static const float planes[4] = {0, 0, 1, 0};
        *count = 1;
        return planes;
    }

    static HGrDevice s_dev;
    uint32_t m_compat = 0, m_bones = 0;
    DdiServices m_services;
};
HGrDevice Dx9Buffers::s_dev;

// ---- The allocator.

TEST_F(Dx9Buffers, RequestsFromTwoThirdsOfAPoolGetTheirOwnBuffer) {
    const DWORD usage = 0x208 | (C()->softwareVertexProcessing ? D3DUSAGE_SOFTWAREPROCESSING : 0);
    // A pool holds 0x40000 = 262144 bytes, and two thirds of that, rounded down, is 174762. A
    // request of 174761 bytes still fits the pool rule and 174762 does not. With 2-byte indices
    // the same limit falls between 87380 (174760 bytes) and 87381 (174762 bytes). A dedicated
    // buffer is exactly as large as its request.
    const struct {
        bool vertex;
        unsigned stride, count, capacity, kind;
    } cases[] = {
        {true, 1, 174761, 0x40000, DX_CLASS_VERTEX_POOLED},
        {true, 1, 174762, 174762, DX_CLASS_VERTEX_DEDICATED},
        {false, 2, 87380, 0x40000, DX_CLASS_INDEX_POOLED},
        {false, 2, 87381, 174762, DX_CLASS_INDEX_DEDICATED},
    };
    for (const auto& c : cases) {
        DxBufferAlloc* alloc = Alloc(c.vertex, c.stride, c.count, false);
        ASSERT_TRUE(alloc);
        CDxBuffer* buffer = alloc->Buffer();
        EXPECT_EQ(buffer->capacity, c.capacity);
        EXPECT_EQ(alloc->offset, 0u);
        EXPECT_EQ(alloc->reserved, c.stride * c.count);
        // A new buffer is appended to the list of its class, so the tail is the one just made.
        EXPECT_EQ(A()->classes[c.kind].Tail(), buffer);
        if (c.vertex) {
            D3DVERTEXBUFFER_DESC desc;
            buffer->vertex->GetDesc(&desc);
            EXPECT_EQ(desc.Size, c.capacity);
            EXPECT_EQ(desc.Usage, usage);
            EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
            // Created without a fixed vertex format, so ranges of different formats and strides
            // can share the buffer. The format is kept on the range instead.
            EXPECT_EQ(desc.FVF, 0u);
        } else {
            D3DINDEXBUFFER_DESC desc;
            buffer->index->GetDesc(&desc);
            EXPECT_EQ(desc.Size, c.capacity);
            EXPECT_EQ(desc.Format, D3DFMT_INDEX16);
            EXPECT_EQ(desc.Usage, usage);
        }
    }
    // One pooled and one dedicated buffer of either type: no request was served from a buffer made
    // for another case.
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::CREATE_VERTEX_BUFFER), 2u);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::CREATE_INDEX_BUFFER), 2u);
}

TEST_F(Dx9Buffers, ARangeStartsAtAMultipleOfItsStride) {
    DxBufferAlloc* a = Alloc(true, 20, 1, false);
    DxBufferAlloc* b = Alloc(true, 12, 2, false);
    ASSERT_EQ(a->Buffer(), b->Buffer());
    // The first range ends at byte 20, and the next multiple of 12 is 24.
    EXPECT_EQ(b->offset, 24u);
    EXPECT_EQ(b->reserved, 28u);  // the gap of 4 counts
    // 20 bytes for the first range plus 28 for the second, gap included. Live bytes count the gap
    // too, so releasing a range can take back exactly what it added.
    EXPECT_EQ(b->Buffer()->used, 48u);
    EXPECT_EQ(b->Buffer()->live, 48u);
    unsigned first, count;
    IDxBufferGetRange(b, &first, &count);
    // The range is reported in elements, not bytes: offset 24 / stride 12 = 2. This only comes out
    // whole because the start is aligned to the stride.
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(count, 2u);
    // The bytes of neighbouring ranges stay apart.
    Write(a, 0xAA);
    // Both ranges are written before either is read, so an overlap would show up in the first one.
    Write(b, 0xBB);
    EXPECT_EQ(Read(a), std::vector<uint8_t>(20, 0xAA));
    EXPECT_EQ(Read(b), std::vector<uint8_t>(24, 0xBB));
}

TEST_F(Dx9Buffers, StaticAndPerFrameRangesNeverShareABuffer) {
    DxBufferAlloc* s = Alloc(true, 4, 10, false);
    DxBufferAlloc* f = Alloc(true, 4, 10, true);
    DxBufferAlloc* s2 = Alloc(true, 4, 10, false);
    EXPECT_NE(s->Buffer(), f->Buffer());
    EXPECT_EQ(s->Buffer(), s2->Buffer());
    EXPECT_EQ(s->Buffer()->kind, (uint32_t)DX_BUFFER_STATIC);
    EXPECT_EQ(f->Buffer()->kind, (uint32_t)DX_BUFFER_PER_FRAME);
    // A per-frame range is queued for release from birth, so the end of the frame frees it without
    // a call to IDxBufferRelease.
    EXPECT_TRUE(f->releaseLink.IsLinked());
    EXPECT_FALSE(s->releaseLink.IsLinked());
}

TEST_F(Dx9Buffers, RangesAreFreedAtTheEndOfTheFrame) {
    DxBufferAlloc* kept = Alloc(true, 4, 10, false);
    DxBufferAlloc* released = Alloc(true, 4, 10, false);
    DxBufferAlloc* perFrame = Alloc(true, 4, 10, true);
    CDxBuffer* shared = kept->Buffer();
    // Release only queues the range. Draws already issued in this frame may still refer to its
    // bytes, so the memory and the live count stay as they are until IDxBufferEndFrame.
    IDxBufferRelease(A(), released);
    // Still valid for the rest of the frame.
    EXPECT_EQ(released->guardValue, BUFFER_GUARD_VALUE);
    EXPECT_EQ(shared->live, 80u);
    Write(released, 1);
    IDxBufferEndFrame(C());
    EXPECT_EQ(AllocCount(), 1u);
    EXPECT_EQ(A()->allocs.Head(), kept);
    // Only the released 40 bytes leave the live count; the kept range still holds its own 40.
    EXPECT_EQ(shared->live, 40u);
    EXPECT_EQ(shared->used, 80u);  // the space comes back only when the buffer is emptied
    // Static and per-frame buffers of the pooled class share one list, and the per-frame one was
    // created last.
    CDxBuffer* frameBuffer = A()->classes[DX_CLASS_VERTEX_POOLED].Tail();
    EXPECT_EQ(frameBuffer->kind, (uint32_t)DX_BUFFER_PER_FRAME);
    // A per-frame buffer is emptied at the end of the frame but stays allocated, so the next frame
    // can fill it again from the start.
    EXPECT_EQ(frameBuffer->used, 0u);
    EXPECT_EQ(frameBuffer->live, 0u);
    (void)perFrame;
}

TEST_F(Dx9Buffers, ADedicatedBufferGoesWithItsRange) {
    // 200000 bytes are above the limit of 174762, so the range gets a dedicated buffer.
    DxBufferAlloc* big = Alloc(true, 1, 200000, false);
    ASSERT_TRUE(big);
    IDxBufferRelease(A(), big);
    IDxBufferEndFrame(C());
    // No other range can move into a dedicated buffer, so it is destroyed with its range and must
    // leave both its class list and the LRU list.
    EXPECT_EQ(Count(A()->classes[DX_CLASS_VERTEX_DEDICATED]), 0u);
    EXPECT_EQ(Count(A()->lru), 0u);
}

TEST_F(Dx9Buffers, PerFrameBuffersDiscardOnceAFrame) {
    DxBufferAlloc* first = Alloc(true, 4, 10, true);
    DxBufferAlloc* second = Alloc(true, 4, 10, true);
    DxBufferAlloc* still = Alloc(true, 4, 10, false);
    // `second` lives in the same buffer as `first`, so wrapping that one buffer records the locks
    // of both.
    Dx9Proxy::WrapBuffer(Resource(first));
    Dx9Proxy::WrapBuffer(Resource(still));
    // The first lock of a per-frame buffer in a frame uses 0x2800 and later ones 0x1800, whichever
    // range is locked. The state belongs to the buffer: `second` is locked for the first time but
    // already gets 0x1800. A static buffer gets 0x1800 even on its first lock, because its older
    // ranges must survive.
    const struct {
        DxBufferAlloc* alloc;
        DWORD flags;
    } frame1[] = {{first, 0x2800}, {second, 0x1800}, {first, 0x1800}, {still, 0x1800}};
    for (const auto& c : frame1) {
        ASSERT_TRUE(IDxBufferLock(C(), c.alloc));
        EXPECT_EQ(Dx9Proxy::s_lockFlags, c.flags);
        IDxBufferUnlock(c.alloc);
    }
    IDxBufferEndFrame(C());
    // The end of the frame emptied the per-frame buffer and made its next lock a first one again.
    // The new range lands in the same buffer, which is still wrapped.
    DxBufferAlloc* next = Alloc(true, 4, 10, true);
    ASSERT_TRUE(IDxBufferLock(C(), next));
    EXPECT_EQ(Dx9Proxy::s_lockFlags, 0x2800u);
    IDxBufferUnlock(next);
    // Drivers that mishandle the hints get none.
    C()->adapter.compatFlags |= COMPAT_LOCK_WITHOUT_HINTS;
    ASSERT_TRUE(IDxBufferLock(C(), still));
    EXPECT_EQ(Dx9Proxy::s_lockFlags, 0u);
    IDxBufferUnlock(still);
    // Unwrapped through `next`, because `first` was freed when the frame ended.
    Dx9Proxy::Unwrap(Resource(next));
    Dx9Proxy::Unwrap(Resource(still));
}

TEST_F(Dx9Buffers, MostlyDeadStaticBuffersAreEmptied) {
    // Released plus kept bytes make up `used`. With a capacity of 0x40000 the limits are 0x30000
    // used and 0x10000 live, and both comparisons are strict, so a buffer exactly at either limit
    // is left alone.
    const struct {
        unsigned releasedBytes, keptBytes;
        bool emptied;
    } cases[] = {
        {0x30001 - 0x100, 0x100, true},   // used above three quarters, live below a quarter
        {0x30000 - 0x100, 0x100, false},  // used exactly three quarters
        {0x30001 - 0x10000, 0x10000, false},  // live a quarter
    };
    for (const auto& c : cases) {
        IDxBufferDestroyAll(C());
        // Pooled requests stay below two thirds of a buffer: the dead part comes in two.
        DxBufferAlloc* dead1 = Alloc(true, 1, c.releasedBytes / 2, false);
        // The remainder rather than a second half, so odd sizes add up exactly: 196353 splits into
        // 98176 and 98177.
        DxBufferAlloc* dead2 = Alloc(true, 1, c.releasedBytes - c.releasedBytes / 2, false);
        DxBufferAlloc* kept = Alloc(true, 1, c.keptBytes, false);
        CDxBuffer* buffer = kept->Buffer();
        ASSERT_EQ(dead1->Buffer(), buffer);
        ASSERT_EQ(dead2->Buffer(), buffer);
        IDxBufferRelease(A(), dead1);
        IDxBufferRelease(A(), dead2);
        IDxBufferEndFrame(C());
        // Emptying takes the buffer away from ranges that were still live, so the holder of a
        // range must check Buffer() before using it.
        EXPECT_EQ(kept->Buffer() == nullptr, c.emptied) << c.releasedBytes;
        // The buffer object itself survives emptying and can be looked at through the old pointer.
        EXPECT_EQ(buffer->used, c.emptied ? 0u : c.releasedBytes + c.keptBytes);
        EXPECT_EQ(buffer->live, c.emptied ? 0u : c.keptBytes);
        EXPECT_EQ(kept->guardValue, BUFFER_GUARD_VALUE);  // orphaned, not freed
    }
}

TEST_F(Dx9Buffers, BuffersIdleFor600FramesAreDestroyed) {
    DxBufferAlloc* drawn = Alloc(true, 4, 10, false);
    DxBufferAlloc* never = Alloc(false, 2, 10, false);
    // A private binding record, so the test starts with nothing bound whatever the context's own
    // record says.
    Dx9Selected selected{};
    IDxBufferSetStream(C(), &selected, drawn);  // frame 1
    CDxBuffer* buffer = drawn->Buffer();
    EXPECT_EQ(buffer->lastUsedFrame, 1u);
    // Zero means never bound. The frame counter starts at 1, so no real frame is mistaken for it.
    EXPECT_EQ(never->Buffer()->lastUsedFrame, 0u);
    // Ending a frame compares the current counter with the last use and destroys above 600. The
    // last pass here ends frame 600, where 600 - 0 is not yet too old. Ending frame 601 removes
    // the unbound buffer (601 - 0 = 601) and spares the bound one (601 - 1 = 600), which goes one
    // frame later.
    while (A()->frameCounter < 601)
        IDxBufferEndFrame(C());
    EXPECT_TRUE(never->Buffer());
    IDxBufferEndFrame(C());  // 601: never bound, gone; bound 600 frames ago, kept
    EXPECT_FALSE(never->Buffer());
    EXPECT_EQ(drawn->Buffer(), buffer);
    IDxBufferEndFrame(C());  // 602: bound 601 frames ago
    EXPECT_FALSE(drawn->Buffer());
    EXPECT_EQ(Count(A()->lru), 0u);
    // The record was local, but the stream was set on the real device, which holds a reference to
    // the buffer until it is unbound.
    C()->device->SetStreamSource(0, nullptr, 0, 0);
}

TEST_F(Dx9Buffers, FrameCounterWrapsToOne) {
    // The allocator is made on demand, so something has to be allocated before A() can be used.
    Alloc(true, 4, 1, false);
    A()->frameCounter = 0xFFFFFFFF;
    IDxBufferEndFrame(C());
    // The counter skips 0, because a buffer whose last used frame is 0 counts as never bound.
    EXPECT_EQ(A()->frameCounter, 1u);
}

TEST_F(Dx9Buffers, BindingSkipsWhatIsBoundAndMovesTheBufferLast) {
    DxBufferAlloc* a = Alloc(true, 4, 10, false);
    DxBufferAlloc* b = Alloc(true, 4, 10, false);
    DxBufferAlloc* other = Alloc(true, 4, 10, true);
    DxBufferAlloc* i1 = Alloc(false, 2, 3, false);
    DxBufferAlloc* i2 = Alloc(false, 2, 3, false);
    Dx9Selected selected{};
    IDxBufferSetStream(C(), &selected, a);
    IDxBufferSetStream(C(), &selected, b);  // same buffer and stride
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::SET_STREAM_SOURCE), 1u);
    // A different stride alone forces a new bind of the same buffer, since the device takes the
    // stride together with the stream. The value is borrowed for one call and restored.
    b->stride = 8;
    IDxBufferSetStream(C(), &selected, b);
    b->stride = 4;
    IDxBufferSetStream(C(), &selected, other);
    // One call for `a`, none for `b`, one for the changed stride and one for the other buffer.
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::SET_STREAM_SOURCE), 3u);
    EXPECT_EQ(selected.streamSource, other->Buffer()->vertex);
    EXPECT_EQ(A()->lru.Tail(), other->Buffer());
    IDxBufferSetIndices(C(), &selected, i1);
    IDxBufferSetIndices(C(), &selected, i2);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::SET_INDICES), 1u);
    // Vertex and index buffers share one LRU list, so the index buffer just bound comes after the
    // vertex buffers.
    EXPECT_EQ(A()->lru.Tail(), i1->Buffer());
    C()->device->SetStreamSource(0, nullptr, 0, 0);
    C()->device->SetIndices(nullptr);
    IDxBufferDestroyAll(C());
    // Destroying the buffers also clears the context's own binding record. A stale pointer there
    // could equal that of a later buffer and make a needed bind be skipped.
    EXPECT_FALSE(C()->selected.streamSource);
    EXPECT_EQ(C()->selected.streamStride, 0u);
}

TEST_F(Dx9Buffers, CreationRetriesThenFallsBackToSystemMemory) {
    // Running out of video memory leads to three attempts: the default pool, the default pool
    // again after evicting managed resources once, and then system memory. A third failure gives
    // up without asking for recovery. An internal driver error is not retried and sets the
    // recovery flag at once. The pool is only compared in rows where a buffer was made.
    const struct {
        HRESULT result;
        unsigned failures;
        bool made;
        unsigned calls, evictions;
        D3DPOOL pool;
        uint32_t recovery;
    } cases[] = {
        {D3DERR_OUTOFVIDEOMEMORY, 1, true, 2, 1, D3DPOOL_DEFAULT, 0},
        {D3DERR_OUTOFVIDEOMEMORY, 2, true, 3, 1, D3DPOOL_SYSTEMMEM, 0},
        {D3DERR_OUTOFVIDEOMEMORY, 3, false, 3, 1, D3DPOOL_DEFAULT, 0},
        {D3DERR_DRIVERINTERNALERROR, 1, false, 1, 0, D3DPOOL_DEFAULT, 1},
    };
    for (const auto& c : cases) {
        IDxBufferDestroyAll(C());
        Dx9Proxy::Reset();
        C()->recoveryPending = 0;
        Dx9Proxy::Fail(Dx9Proxy::CREATE_VERTEX_BUFFER, c.result, c.failures);
        DxBufferAlloc* alloc = Alloc(true, 4, 10, false);
        EXPECT_EQ(alloc != nullptr, c.made) << c.failures;
        EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::CREATE_VERTEX_BUFFER), c.calls);
        EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::EVICT_MANAGED_RESOURCES), c.evictions);
        EXPECT_EQ(C()->recoveryPending, c.recovery);
        if (alloc) {
            D3DVERTEXBUFFER_DESC desc;
            alloc->Buffer()->vertex->GetDesc(&desc);
            EXPECT_EQ(desc.Pool, c.pool);
            // A buffer in system memory must work through the same lock path as one in the default
            // pool.
            Write(alloc, 9);
            EXPECT_EQ(Read(alloc), std::vector<uint8_t>(40, 9));
        } else {
            // A failed creation must leave neither a range nor a half-made buffer in the lists.
            EXPECT_EQ(AllocCount(), 0u);
            EXPECT_EQ(Count(A()->lru), 0u);
        }
    }
}

TEST_F(Dx9Buffers, AFailedLockGivesNothing) {
    for (HRESULT result : {D3DERR_DRIVERINTERNALERROR, D3DERR_INVALIDCALL}) {
        C()->recoveryPending = 0;
        DxBufferAlloc* alloc = Alloc(true, 4, 10, true);
        Dx9Proxy::WrapBuffer(Resource(alloc));
        Dx9Proxy::Fail(Dx9Proxy::BUFFER_LOCK, result);
        EXPECT_FALSE(IDxBufferLock(C(), alloc));
        // Only the driver error asks for recovery; an invalid call just fails this lock.
        EXPECT_EQ(C()->recoveryPending, result == D3DERR_DRIVERINTERNALERROR ? 1u : 0u);
        // The next lock is still the frame's first.
        ASSERT_TRUE(IDxBufferLock(C(), alloc));
        EXPECT_EQ(Dx9Proxy::s_lockFlags, 0x2800u);
        IDxBufferUnlock(alloc);
        Dx9Proxy::Unwrap(Resource(alloc));
        // Frees the range and empties its buffer, so the second round starts again with a first
        // lock of the frame.
        IDxBufferEndFrame(C());
    }
}

TEST_F(Dx9Buffers, PresentEndsTheAllocatorsFrame) {
    Alloc(true, 4, 1, true);
    // Read after the allocation, which makes sure that an allocator exists.
    const uint32_t frame = A()->frameCounter;
    uint32_t black = 0;
    GrDeviceClear(s_dev, GR_CLEAR_TARGET, &black);
    GrDeviceEndFrame(s_dev);
    EXPECT_EQ(A()->frameCounter, frame + 1);
    EXPECT_EQ(AllocCount(), 0u);
}

// ---- Geometry upload.

struct Geo {
    // Owned by this struct. A test that closes the geoset early must set this to null, or the
    // destructor closes it a second time.
    HGrGeoset handle;
    int id;
    Geo(unsigned vertexCount, uint32_t fvf, const void* vertices, std::vector<uint16_t> indices,
        unsigned groups = 0) {
        // A group count of zero creates a plain geoset; otherwise the vertices carry group numbers
        // below this count.
        if (groups)
            handle = GrGeosetCreateGrouped(vertexCount, fvf, vertices, (unsigned)indices.size(), indices.data(),
                                           {groups, nullptr, 0, nullptr}, 0);
        else
            handle = GrGeosetCreate(vertexCount, fvf, vertices, (unsigned)indices.size(), indices.data(), 0);
        // The back-end finds the geoset by this id, so uploads take the id and not the handle.
        id = IGrGeosetFromHandle(handle)->GetId();
    }
    ~Geo() {
        if (handle)
            GrGeosetClose(handle);
    }
};

// The count is in elements of T, not bytes: 9 floats give 36 bytes.
template <class T>
std::vector<uint8_t> Bytes(const T* data, size_t count) {
    return std::vector<uint8_t>((const uint8_t*)data, (const uint8_t*)(data + count));
}

// The layout must match GR_FVF_POSITION | GR_FVF_DIFFUSE, 12 + 4 = 16 bytes with no padding,
// because uploads are compared byte for byte.
struct PosColor {
    float p[3];
    uint32_t color;
};
// The colours differ from vertex to vertex, so a swapped or repeated vertex changes the bytes.
const PosColor QUAD[4] = {{{0, 0, 0}, 0xFF000001}, {{1, 0, 0}, 0xFF000002}, {{1, 1, 0}, 0xFF000003},
                          {{0, 1, 0}, 0xFF000004}};
const std::vector<uint16_t> QUAD_INDICES = {0, 1, 2, 0, 2, 3};

TEST_F(Dx9Buffers, AGeosetIsUploadedOnceAndReleasedByItsCommand) {
    Geo geo(4, GR_FVF_POSITION | GR_FVF_DIFFUSE, QUAD, QUAD_INDICES);
    // The third field is the id of the geometry and the last one holds the sort flags; zero there
    // means the indices keep their order.
    const Dx9DrawGeometry draw = {0, 0, geo.id, 0, 0};
    Dx9DrawBuffers out;
    IDxBufferUploadGeoset(C(), 0, draw, &out);
    ASSERT_TRUE(out.vertex && out.index);
    EXPECT_EQ(out.fvf, (uint32_t)(D3DFVF_XYZ | D3DFVF_DIFFUSE));
    EXPECT_EQ(out.preTransformed, 0u);
    EXPECT_EQ(out.vertexCount, 4u);
    EXPECT_EQ(out.vertex->fvf, out.fvf);
    EXPECT_EQ(out.index->fvf, 0u);
    EXPECT_EQ(out.vertex->Buffer()->kind, (uint32_t)DX_BUFFER_STATIC);
    EXPECT_EQ(out.index->Buffer()->kind, (uint32_t)DX_BUFFER_STATIC);
    EXPECT_EQ(Read(out.vertex), Bytes(QUAD, 4));
    EXPECT_EQ(Read(out.index), Bytes(QUAD_INDICES.data(), 6));

    Dx9DrawBuffers again;
    IDxBufferUploadGeoset(C(), 0, draw, &again);
    // The second upload finds the cached ranges and returns the same pointers, so the range count
    // stays at two.
    EXPECT_EQ(again.vertex, out.vertex);
    EXPECT_EQ(again.index, out.index);
    EXPECT_EQ(again.vertexCount, 4u);
    EXPECT_EQ(AllocCount(), 2u);

    // The device holds the geoset now: its death reaches the back-end.
    GrGeosetClose(geo.handle);
    geo.handle = nullptr;
    // Closing the handle only queues a command. The flush makes the back-end run it, which queues
    // both ranges for release.
    GrDeviceFlush(s_dev);
    EXPECT_TRUE(out.vertex->releaseLink.IsLinked());
    EXPECT_TRUE(out.index->releaseLink.IsLinked());
    IDxBufferEndFrame(C());
    // Being static, the ranges would have survived this call without the release.
    EXPECT_EQ(AllocCount(), 0u);
    IDxBufferReleaseGeoset(C(), 100000);  // unknown ids are ignored
}

TEST_F(Dx9Buffers, AGeosetDrawnLitAfterUnlitGetsItsNormals) {
    struct PosTex {
        float p[3], t[2];
    } vertices[4] = {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{1, 1, 0}, {1, 1}}, {{0, 1, 0}, {0, 1}}};
    const uint32_t fvf = GR_FVF_POSITION | GR_FVF_TEXCOORDS(1);
    Geo geo(4, fvf, vertices, QUAD_INDICES);
    const Dx9DrawGeometry draw = {0, 0, geo.id, 0, 0};
    Dx9DrawBuffers unlit, lit, unlit2, lit2;
    IDxBufferUploadGeoset(C(), 0, draw, &unlit);
    IDxBufferUploadGeoset(C(), DX9_SHADER_LIT, draw, &lit);
    ASSERT_TRUE(unlit.vertex && lit.vertex);
    EXPECT_EQ(unlit.fvf, (uint32_t)(D3DFVF_XYZ | D3DFVF_TEX1));
    EXPECT_EQ(lit.fvf, (uint32_t)(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    EXPECT_NE(lit.vertex, unlit.vertex);
    // Only the vertex format depends on the lighting, so both versions share one index range.
    EXPECT_EQ(lit.index, unlit.index);
    // A lit vertex takes 12 bytes of position, 12 of normal and 8 of texture coordinates, 32 in
    // all.
    std::vector<uint8_t> expected(4 * 32);
    ConvertFvf(expected.data(), 0, fvf | GR_FVF_NORMAL, vertices, fvf, 4, nullptr, 0);
    EXPECT_EQ(Read(lit.vertex), expected);
    EXPECT_EQ(Read(unlit.vertex), Bytes(vertices, 4));
    // Both stay cached.
    IDxBufferUploadGeoset(C(), 0, draw, &unlit2);
    IDxBufferUploadGeoset(C(), DX9_SHADER_LIT, draw, &lit2);
    EXPECT_EQ(unlit2.vertex, unlit.vertex);
    EXPECT_EQ(lit2.vertex, lit.vertex);
    // Two vertex ranges and the shared index range.
    EXPECT_EQ(AllocCount(), 3u);
}

TEST_F(Dx9Buffers, GroupsPastTheBoneMatricesAreSkinnedInSoftware) {
    struct PosGroup {
        // The highest group is 30, so the geoset is created with 31 groups, and 31 matrices are
        // needed to skin it in hardware.
        float p[3];
        uint32_t group;
    } vertices[3] = {{{0, 0, 0}, 0}, {{1, 0, 0}, 5}, {{0, 1, 0}, 30}};
    const float skinned[3][3] = {{0, 0, 0}, {6, 0, 0}, {30, 1, 0}};  // moved by (group, 0, 0)
    Geo geo(3, GR_FVF_POSITION | GR_FVF_GROUP, vertices, {0, 1, 2}, 31);
    const struct {
        // With 30 bone matrices the 31 groups do not fit and the processor skins the vertices; 31
        // are just enough. The compatibility flag forces software skinning even when they fit.
        uint32_t bones, compat;
        bool software;
    } cases[] = {{30, 0, true}, {31, 0, false}, {31, COMPAT_SOFTWARE_SKINNING, true}};
    for (const auto& c : cases) {
        // Drops the ranges of the previous case, which would otherwise be served from the cache
        // and hide the new settings.
        IDxBufferDestroyAll(C());
        C()->boneMatrices = c.bones;
        C()->adapter.compatFlags = m_compat | c.compat;
        // The counters run on through the frame, so each case compares differences and not totals.
        const uint32_t hardware = GrPerfGetCounter(GR_COUNTER_VERTICES_HARDWARE_TRANSFORM, GR_PERIOD_CURRENT_FRAME);
        const uint32_t software = GrPerfGetCounter(GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM, GR_PERIOD_CURRENT_FRAME);
        Dx9DrawBuffers out;
        IDxBufferUploadGeoset(C(), 0, {0, 0, geo.id, 0, 0}, &out);
        ASSERT_TRUE(out.vertex);
        EXPECT_EQ(out.preTransformed, c.software ? 1u : 0u) << c.bones;
        EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_VERTICES_HARDWARE_TRANSFORM, GR_PERIOD_CURRENT_FRAME) - hardware,
                  c.software ? 0u : 3u);
        EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM, GR_PERIOD_CURRENT_FRAME) - software,
                  c.software ? 3u : 0u);
        // Skinned positions depend on the matrices of this draw and cannot be reused, so they go
        // into a per-frame buffer. Unskinned vertices stay valid and are cached in a static one.
        EXPECT_EQ(out.vertex->Buffer()->kind, c.software ? (uint32_t)DX_BUFFER_PER_FRAME : (uint32_t)DX_BUFFER_STATIC);
        if (c.software) {
            // The group number has done its work once the vertices are skinned, so the software
            // format holds positions only, 12 bytes a vertex.
            EXPECT_EQ(out.fvf, (uint32_t)D3DFVF_XYZ);
            EXPECT_EQ(Read(out.vertex), Bytes(&skinned[0][0], 9));
        } else {
            // The 4-byte group number takes the place of the matrix index after the position. Its
            // size and position do not change, so the bytes equal the source.
            EXPECT_EQ(out.fvf, (uint32_t)(D3DFVF_XYZB1 | D3DFVF_LASTBETA_D3DCOLOR));
            EXPECT_EQ(Read(out.vertex), Bytes(vertices, 3));
        }
    }
}

TEST_F(Dx9Buffers, SortedDrawsGetAFreshIndexListEveryTime) {
    const float positions[6][3] = {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 0}, {0, 0, 5}, {0, 0, 4}};
    Geo geo(6, GR_FVF_POSITION, positions, {0, 1, 2, 3, 4, 5, 0, 3, 1});
    Dx9DrawBuffers plain, sorted, sorted2, plain2;
    IDxBufferUploadGeoset(C(), 0, {0, 0, geo.id, 0, 0}, &plain);
    IDxBufferUploadGeoset(C(), 0, {0, 0, geo.id, 0, DX9_SORT_MAX}, &sorted);
    ASSERT_TRUE(sorted.index);
    EXPECT_EQ(sorted.vertex, plain.vertex);  // the vertices stay
    EXPECT_NE(sorted.index, plain.index);
    EXPECT_EQ(sorted.index->Buffer()->kind, (uint32_t)DX_BUFFER_PER_FRAME);
    EXPECT_TRUE(plain.index->releaseLink.IsLinked());  // the cached list went
    const uint16_t farFirst[9] = {3, 4, 5, 0, 1, 2, 0, 3, 1};
    EXPECT_EQ(Read(sorted.index), Bytes(farFirst, 9));
    IDxBufferUploadGeoset(C(), 0, {0, 0, geo.id, 0, DX9_SORT_MAX}, &sorted2);
    // Even a draw with the same flags gets a new list, since the order depends on the depths at
    // the time of the draw.
    EXPECT_NE(sorted2.index, sorted.index);
    IDxBufferUploadGeoset(C(), 0, {0, 0, geo.id, 0, 0}, &plain2);
    // The cached list was released by the sorted draw, so the unsorted one has to upload a static
    // list again, in the original order.
    EXPECT_EQ(plain2.index->Buffer()->kind, (uint32_t)DX_BUFFER_STATIC);
    const uint16_t asGiven[9] = {0, 1, 2, 3, 4, 5, 0, 3, 1};
    EXPECT_EQ(Read(plain2.index), Bytes(asGiven, 9));
}

TEST_F(Dx9Buffers, AGeosetWhoseVerticesCannotBeLockedIsNotDrawn) {
    Geo geo(4, GR_FVF_POSITION | GR_FVF_DIFFUSE, QUAD, QUAD_INDICES);
    DxBufferAlloc* warm = Alloc(true, 4, 1, false);  // the buffer the vertices will go to
    Dx9Proxy::WrapBuffer(Resource(warm));
    Dx9Proxy::Fail(Dx9Proxy::BUFFER_LOCK, D3DERR_INVALIDCALL);
    Dx9DrawBuffers out;
    IDxBufferUploadGeoset(C(), 0, {0, 0, geo.id, 0, 0}, &out);
    // Both pointers stay null although only the vertex lock was made to fail, so a draw never sees
    // half of a geoset.
    EXPECT_FALSE(out.vertex);
    EXPECT_FALSE(out.index);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::BUFFER_LOCK), 1u);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::BUFFER_UNLOCK), 0u);  // nothing to unlock
    Dx9Proxy::Unwrap(Resource(warm));
    // Nothing was cached: the next draw uploads.
    IDxBufferUploadGeoset(C(), 0, {0, 0, geo.id, 0, 0}, &out);
    ASSERT_TRUE(out.vertex && out.index);
    EXPECT_EQ(Read(out.vertex), Bytes(QUAD, 4));
}

TEST_F(Dx9Buffers, AResetDropsEveryBufferAndTheNextDrawUploadsAgain) {
    Geo geo(4, GR_FVF_POSITION | GR_FVF_DIFFUSE, QUAD, QUAD_INDICES);
    Dx9DrawBuffers out;
    IDxBufferUploadGeoset(C(), 0, {0, 0, geo.id, 0, 0}, &out);
    ASSERT_TRUE(out.vertex && C()->geosetCaches);
    const unsigned resets = GrDeviceGetResetCount(s_dev);
    // The insets turn the client size into an outer window size. The clear and the flush then push
    // commands through to the back-end, which resets the device for the new size.
    auto resize = [](int width) {
        const RECT& inset = C()->frameInsets;
        SetWindowPos(C()->devWindow, nullptr, 0, 0, width + inset.left + inset.right, 120 + inset.top + inset.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        uint32_t black = 0;
        GrDeviceClear(s_dev, GR_CLEAR_TARGET, &black);
        GrDeviceFlush(s_dev);
    };
    resize(200);
    EXPECT_EQ(GrDeviceGetResetCount(s_dev), resets + 1);
    // Direct3D 9 refuses to reset while resources in the default pool exist, so the allocator must
    // be gone first. The geoset caches go with it, because they point at its ranges.
    EXPECT_FALSE(C()->bufferAllocator);
    EXPECT_FALSE(C()->geosetCaches);
    // The geoset itself survived, so the upload builds a new allocator and fills new ranges from
    // it.
    IDxBufferUploadGeoset(C(), 0, {0, 0, geo.id, 0, 0}, &out);
    ASSERT_TRUE(out.vertex && out.index);
    EXPECT_EQ(Read(out.vertex), Bytes(QUAD, 4));
    EXPECT_EQ(Read(out.index), Bytes(QUAD_INDICES.data(), 6));
    GrDeviceEndFrame(s_dev);
    // Back to the suite's own width; this counts as the second reset.
    resize(160);
    GrDeviceEndFrame(s_dev);
    EXPECT_EQ(GrDeviceGetResetCount(s_dev), resets + 2);
}

struct Dyn {
    HGrDynaset handle;
    int id;
    Dyn(const PosColor* vertices, unsigned vertexCount, const std::vector<uint16_t>& indices)
        : handle(GrDynasetCreate(GR_FVF_POSITION | GR_FVF_DIFFUSE, 0)) {
        // The vertices are copied into memory that the dynaset lends out between lock and unlock,
        // so the unlock has to follow the copy.
        memcpy(GrDynasetLockVertices(handle, vertexCount), vertices, vertexCount * sizeof(PosColor));
        // These bounds enclose the whole quad.
        GrDynasetUnlockVertices(handle, {0, 0, 0}, {1, 1, 1});
        GrDynasetSetIndices(handle, (unsigned)indices.size(), indices.data());
        // The back-end looks the dynaset up by id, as it does with geosets.
        id = IGrDynasetFromHandle(HandleToRec(handle))->GetId();
    }
    ~Dyn() { GrDynasetClose(handle); }
};

TEST_F(Dx9Buffers, DynasetsWriteIntoPerFrameRanges) {
    // A dynaset draw also names a transform by id; the current one serves here.
    const int camera = GrTransformGetCurrent()->GetId();
    Dyn indexed(QUAD, 4, QUAD_INDICES);
    Dx9DrawBuffers out;
    IDxBufferUploadDynaset(C(), {0, 0, indexed.id, camera, 0}, &out);
    ASSERT_TRUE(out.vertex && out.index);
    EXPECT_EQ(out.fvf, (uint32_t)(D3DFVF_XYZ | D3DFVF_DIFFUSE));
    EXPECT_EQ(out.vertexCount, 4u);
    EXPECT_EQ(out.preTransformed, 0u);
    EXPECT_EQ(out.vertex->Buffer()->kind, (uint32_t)DX_BUFFER_PER_FRAME);
    EXPECT_EQ(out.index->Buffer()->kind, (uint32_t)DX_BUFFER_PER_FRAME);
    EXPECT_EQ(Read(out.vertex), Bytes(QUAD, 4));
    EXPECT_EQ(Read(out.index), Bytes(QUAD_INDICES.data(), 6));

    Dyn plain(QUAD, 3, {});
    IDxBufferUploadDynaset(C(), {0, 0, plain.id, camera, 0}, &out);
    ASSERT_TRUE(out.vertex);
    // `out` still held the index range of the previous upload, so the upload must clear it when
    // there are no indices. A stale pointer would make the draw use the wrong list.
    EXPECT_FALSE(out.index);  // drawn without indices
    EXPECT_EQ(Read(out.vertex), Bytes(QUAD, 3));
    IDxBufferEndFrame(C());
    // Dynaset ranges are not cached: one frame end frees them while both dynasets are still open.
    EXPECT_EQ(AllocCount(), 0u);
}

TEST_F(Dx9Buffers, ADynasetWhoseIndicesCannotBeLockedIsNotDrawn) {
    const int camera = GrTransformGetCurrent()->GetId();
    Dyn dyn(QUAD, 4, QUAD_INDICES);
    DxBufferAlloc* warm = Alloc(false, 2, 3, true);  // the buffer the indices will go to
    Dx9Proxy::WrapBuffer(Resource(warm));
    Dx9Proxy::Fail(Dx9Proxy::BUFFER_LOCK, D3DERR_INVALIDCALL);
    Dx9DrawBuffers out;
    IDxBufferUploadDynaset(C(), {0, 0, dyn.id, camera, 0}, &out);
    // The vertices are dropped as well, although only the index lock was made to fail.
    EXPECT_FALSE(out.vertex);
    EXPECT_FALSE(out.index);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::BUFFER_LOCK), 1u);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::BUFFER_UNLOCK), 0u);
    Dx9Proxy::Unwrap(Resource(warm));
    IDxBufferUploadDynaset(C(), {0, 0, dyn.id, camera, 0}, &out);
    ASSERT_TRUE(out.vertex && out.index);
    EXPECT_EQ(Read(out.vertex), Bytes(QUAD, 4));
}

// ---- Formats and sorting, without a device.

TEST(Dx9Upload, DrawFormatsFollowTheShaderFlags) {
    const uint32_t P = GR_FVF_POSITION, N = GR_FVF_NORMAL, D = GR_FVF_DIFFUSE, T = GR_FVF_TANGENT,
                   B = GR_FVF_BITANGENT, F = GR_FVF_TANGENT_FRAME, T1 = GR_FVF_TEXCOORDS(1);
    // Lighting adds a normal only to vertices without a colour, while the explicit normal flag
    // adds it even to coloured ones. A tangent frame replaces the normal, tangent and bitangent,
    // and one that is already there is kept.
    const struct {
        uint32_t fvf, flags, draw;
    } cases[] = {
        {P | T1, 0, P | T1},
        {P | T1, DX9_SHADER_LIT, P | N | T1},
        {P | D, DX9_SHADER_LIT, P | D},  // coloured vertices are lit by their colour
        {P | D, DX9_SHADER_NORMAL, P | N | D},
        {P | N | T | B | T1, DX9_SHADER_TANGENT_FRAME, P | F | T1},
        {P | N, DX9_SHADER_TANGENT_FRAME, P | F},
        {P | F, DX9_SHADER_TANGENT_FRAME, P | F},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dx9GeosetDrawFvf(c.fvf, c.flags), c.draw) << c.fvf << " " << c.flags;
}

TEST(Dx9Upload, TrianglesSortByTheirKeyThenByTheirIndices) {
    const float depths[6] = {1, 2, 3, 0, 5, 4};
    const std::vector<uint16_t> triangles = {0, 1, 2, 3, 4, 5, 0, 3, 1};  // min 1 0 0, sum 6 9 3, max 3 5 2
    // Equal depths give equal keys, so the order rests on the indices alone.
    const float flat[4] = {0, 0, 0, 0};
    const float withNan[4] = {0, 0, NAN, 1};
    // Larger keys come first, and equal keys are ordered by ascending indices. By maximum the keys
    // 3, 5, 2 give the order second, first, third. With flat depths, (1, 0, 2) comes before (1, 2,
    // 0) by its second index, and (2, 0, 1) is last. In the row with index 9, that triangle and
    // the one with the NaN both count as nearest, so (0, 1, 9) precedes (0, 2, 3).
    const struct {
        const float* depths;
        unsigned depthCount;
        std::vector<uint16_t> indices;
        uint32_t flags;
        std::vector<uint16_t> sorted;
    } cases[] = {
        {depths, 6, triangles, DX9_SORT_MAX, {3, 4, 5, 0, 1, 2, 0, 3, 1}},
        {depths, 6, triangles, DX9_SORT_SUM, {3, 4, 5, 0, 1, 2, 0, 3, 1}},
        {depths, 6, triangles, DX9_SORT_MIN, {0, 1, 2, 0, 3, 1, 3, 4, 5}},  // equal minima: by the first index
        {depths, 6, triangles, DX9_SORT_MIN | DX9_SORT_MAX, {0, 1, 2, 0, 3, 1, 3, 4, 5}},  // the minimum rules
        {flat, 4, {2, 0, 1, 1, 2, 0, 1, 0, 2}, DX9_SORT_SUM, {1, 0, 2, 1, 2, 0, 2, 0, 1}},
        {flat, 4, {0, 1, 2}, DX9_SORT_SUM, {0, 1, 2}},
        {depths, 6, {2, 1, 0, 0, 1}, DX9_SORT_MAX, {2, 1, 0, 0, 1}},  // fewer than 6 indices stay
        {depths, 6, {0, 1, 2, 3, 4, 5, 5, 4}, DX9_SORT_MAX, {3, 4, 5, 0, 1, 2, 5, 4}},  // a partial tail stays
        {withNan, 4, {0, 1, 3, 0, 2, 3, 0, 1, 9}, DX9_SORT_MAX, {0, 1, 3, 0, 1, 9, 0, 2, 3}},  // past the depths: nearest
        {withNan, 4, {0, 2, 3, 0, 1, 3}, DX9_SORT_SUM, {0, 1, 3, 0, 2, 3}},  // a NaN key counts as nearest
    };
    for (const auto& c : cases) {
        // The sort works in place, so it gets a copy of the constant table entry.
        std::vector<uint16_t> indices = c.indices;
        Dx9SortTriangleList(indices.data(), (unsigned)indices.size(), c.depths, c.depthCount, c.flags);
        EXPECT_EQ(indices, c.sorted) << c.flags;
    }
    uint16_t some[6] = {0, 1, 2, 2, 1, 0};
    // The flags must name a key, so zero ends the process. Six indices are the fewest that are
    // sorted at all.
    EXPECT_DEATH(Dx9SortTriangleList(some, 6, depths, 6, 0), "func");
}

}  // namespace
