/*
 * Reads a map's collision chunk into barriers that point into one shared vertex array, and
 * flattens them for the path builder. CollImport starts from an empty object and lets Parse fill
 * it; if Parse refuses the data, CollDestroy frees the barriers added so far along with the
 * object. CollGatherSegments only reads the result and appends to the caller's arrays.
 */
#include "engine/map/collision/collapi.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"

namespace {

const uint32_t SIGNATURE = 0xFA9A8550;
const uint8_t VERSION = 0;
// The header is signature 4, version 1, barrier count 2 and vertex total 2; a vertex is x 4, y 4
// and flags 1.
const unsigned HEADER_BYTES = 9, VERTEX_BYTES = 9;
const uint32_t BARRIER_FLAGS = 1;
const uint32_t FLAG_BLOCK_A = 0x1, FLAG_BLOCK_B = 0x2;
const unsigned FIRST_SEGMENT_ID = 0x8000;

bool Parse(MapCollision* collision, const uint8_t* p, const uint8_t* end) {
    // The length is tested first, so the reads after it stay inside the data.
    if (end - p < (ptrdiff_t)HEADER_BYTES || LeGet32(p) != SIGNATURE || p[4] != VERSION)
        return false;
    const unsigned barriers = LeGet16(p + 5), total = LeGet16(p + 7);
    p += HEADER_BYTES;
    // Sized once, so that every barrier's first vertex stays where it is; the
    // declared total may pass the vertices that follow, but no more of them
    // can be read than the data holds.
    const unsigned fit = (unsigned)((size_t)(end - p) / VERTEX_BYTES);
    collision->vertices.Reserve(total < fit ? total : fit, 0);
    for (unsigned b = 0; b < barriers; ++b) {
        if (p == end)
            return false;
        const unsigned count = *p++;
        if (count > total - collision->vertices.Count())
            return false;
        if ((size_t)(end - p) < (size_t)count * VERTEX_BYTES)
            return false;
        // Taken before the vertices are added; it stays valid only because the array never
        // outgrows its reservation.
        const MapBarrierVertex* first = collision->vertices.Ptr() + collision->vertices.Count();
        for (unsigned v = 0; v < count; ++v, p += VERTEX_BYTES)
            collision->vertices.Add({(float)(int32_t)LeGet32(p), (float)(int32_t)LeGet32(p + 4), p[8]});
        collision->barriers.Add(new MapBarrier{b, count, first, BARRIER_FLAGS});
    }
    return true;
}

}  // namespace

MapCollision* CollCreateDefault() {
    return new MapCollision;
}

MapCollision* CollImport(unsigned dataLength, const void* data, bool parse) {
    MapCollision* collision = CollCreateDefault();
    if (parse && (!data || !Parse(collision, (const uint8_t*)data, (const uint8_t*)data + dataLength))) {
        CollDestroy(collision);
        return nullptr;
    }
    return collision;
}

void CollDestroy(MapCollision* collision) {
    ASSERT(collision);
    for (MapBarrier* barrier : collision->barriers)
        delete barrier;
    delete collision;
}

void CollGatherSegments(const MapCollision* collision, TArray<PathCollisionPoint>* segmentVertices,
                        TArray<float>* segmentPoints) {
    if (!collision)
        return;
    unsigned nextId = FIRST_SEGMENT_ID;
    // Kept across barriers, so a segment opened at a barrier's last vertex ends at the next
    // barrier's first.
    bool open = false;
    for (const MapBarrier* barrier : collision->barriers) {
        for (unsigned v = 0; v < barrier->vertexCount; ++v) {
            const MapBarrierVertex& vertex = barrier->first[v];
            PathCollisionPoint record = {vertex.x, vertex.y, 0.0f, 0, 0, 0, 0};
            // Closing comes before opening, so a vertex that does both is written twice: flags 1,
            // 1, 0 on A, B, C give A, B, B, C.
            if (open) {
                segmentPoints->Append(&vertex.x, 2);
                open = false;
            }
            if (vertex.flags & (FLAG_BLOCK_A | FLAG_BLOCK_B)) {
                if (vertex.flags & FLAG_BLOCK_A)
                    record.flags |= PATH_POINT_LINK | PATH_POINT_SIDE_A;
                if (vertex.flags & FLAG_BLOCK_B)
                    record.flags |= PATH_POINT_LINK | PATH_POINT_SIDE_B;
                record.linkId = (uint16_t)nextId++;
                segmentPoints->Append(&vertex.x, 2);
                open = true;
            }
            if (v + 1 == barrier->vertexCount)
                record.flags |= PATH_POINT_LAST;
            segmentVertices->Add(record);
        }
    }
}
