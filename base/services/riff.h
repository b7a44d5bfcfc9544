// The chunk container, the envelope of stored data: a 5-byte header naming the
// container's type, then a flat run of chunks (32-bit id, 32-bit size, data)
// up to the end of the buffer. All integers are little-endian and nothing is
// aligned or padded. A container is opened over a buffer, read and edited
// chunk by chunk, and written back into a byte array. Chunk ids and data mean
// nothing here; each user defines its own.
//
// Buffers come from outside and are not trusted: a header that fails its
// checks opens nothing, and the scan of the chunks stops, with a log line, at
// the first chunk that does not lie wholly inside the buffer.
//
// One thread uses a container at a time; the read and write locks below are
// usage counts and flags, not thread locks.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"

HANDLE_DECLARE(HRiff);

// "ffwk" as the first four bytes of the buffer.
const uint32_t RIFF_SIGNATURE = 'f' | 'f' << 8 | 'w' << 16 | (uint32_t)'k' << 24;

// Container types: 1 to 8 are valid.
const unsigned RIFF_TYPE_INVALID = 0;
const unsigned RIFF_TYPES = 9;

// RiffOpen flags.
const unsigned RIFF_OPEN_NOCOPY = 1u << 0;    // use the caller's buffer in place; it is never freed
const unsigned RIFF_CREATE_WRITE = 1u << 1;   // chunks may be begun and ended
const unsigned RIFF_CREATE_APPEND = 1u << 2;  // only new chunk ids may be begun

// The stored headers, decoded. They are read and written field by field.
struct ChunkHdr {
    uint32_t id;
    uint32_t bytes;
};
struct __attribute__((packed)) RiffHdr {
    uint32_t signature;
    uint8_t type;
};
static_assert(sizeof(ChunkHdr) == 8);
static_assert(sizeof(RiffHdr) == 5);

// The type of a buffer, or RIFF_TYPE_INVALID when it is too short, lacks the
// signature or names a type of 9 or more. Call this before RiffOpen.
unsigned RiffGetType(unsigned bytes, const void* data);

// A container over a buffer; null (and a log line) when the header fails the
// checks of RiffGetType. Without RIFF_OPEN_NOCOPY the buffer is copied;
// with it, the caller keeps the buffer alive and unchanged until the last
// handle is closed.
HRiff RiffOpen(unsigned flags, unsigned bytes, const void* data);
// An empty container of type 1 to 8, open for writing.
HRiff RiffCreate(unsigned type);
// Same as HandleClose.
void RiffClose(HRiff riff);

// A chunk's data and size, taking one read lock; null and size 0 when the id
// is absent or the chunk empty (no lock then). The data is valid until the
// chunk is rewritten or the container closed.
const void* RiffGetChunk(HRiff riff, uint32_t id, unsigned* bytes);
// Gives back one read lock.
void RiffReleaseChunk(HRiff riff, uint32_t id);

// The chunk's write array, emptied; the caller appends the chunk's bytes and
// calls RiffEndChunk. A chunk with read locks cannot be begun, and one being
// written cannot be read. A rewritten chunk keeps its place in the order.
TArray<uint8_t>* RiffBeginChunk(HRiff riff, uint32_t id);
// The array's contents become the chunk; an empty array leaves it absent.
void RiffEndChunk(HRiff riff, uint32_t id);

// Appends the whole container to the array, after what the array holds:
// chunks in the order their ids were first added, empty chunks left out.
void RiffSerialize(HRiff riff, TArray<uint8_t>* array);
