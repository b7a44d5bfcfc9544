// The record buffer, the record file and the parsing of records.
#include "engine/event/evtrecord.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"

namespace {

const unsigned VAR = EVENT_RECORD_VAR;

// Indexed by id. The VAR entries (4, 15, 17, 20, 23 and 35) are the same ids that have a case in
// CountsMatch. A new VAR id without a case there falls to its default and is accepted with its
// counts unchecked.
const unsigned s_sizeof[EVENT_RECORD_IDS] = {
    4,   4,  4,   12, VAR, 4,  0,   16, 0,  0,   // 0-9
    4,   4,  28,  8,  8,   VAR, 0, VAR, 12, 12,  // 10-19
    VAR, 0,  12,  VAR, 4,  12, 12, 0,   24, 24,  // 20-29
    0,   24, 24,  24, 8,   VAR, 0, 8,   0,  8,   // 30-39
    4,   8,                                      // 40-41
};

// The payloads of variable size carry their own counts; a record whose
// counts disagree with its size would send handlers past its end.
bool CountsMatch(unsigned id, const uint8_t* payload, unsigned bytes) {
    // Reads the i-th little-endian 32-bit word. It checks no bounds itself, so each case tests the
    // minimum size before using it.
    auto word = [payload](unsigned i) { return LeGet32(payload + 4 * i); };
    // 64 bits wide so that the sum cannot wrap. In 32 bits, counts of 0xFFFFFFF0 and 0x10 on id 23
    // would add up to 32 and match a record holding only its header.
    uint64_t expected;
    switch (id) {
        case 4:  // the start record, then its data
            if (bytes < 16)
                return false;
            expected = 16ull + word(3);
            break;
        case 15:
        case 17:  // 8 words of list header, the 8th the byte count
            if (bytes < 32)
                return false;
            expected = 32ull + word(7);
            break;
        case 20:  // 4 words of header, the 4th the byte count
            if (bytes < 16)
                return false;
            expected = 16ull + word(3);
            break;
        case 23:  // 8 words of header, the 7th and 8th the byte counts
            if (bytes < 32)
                return false;
            expected = 32ull + word(6) + word(7);
            break;
        case 35:  // code, source, byte count, then the bytes
            if (bytes < 12)
                return false;
            expected = 12ull + word(2);
            break;
        // Ids of fixed size got their size from s_sizeof, so there is no count to compare.
        default: return true;
    }
    return expected == bytes;
}

EventRecordChunk* NewChunk(unsigned bytes) {
    // A larger request is rounded up to whole KB: 9000 bytes give (9000 + 1023) & ~1023 = 9216.
    unsigned capacity = bytes <= EVENT_RECORD_CHUNK_BYTES ? EVENT_RECORD_CHUNK_BYTES : (bytes + 1023) & ~1023u;
    // Header and bytes share one allocation, with Data() starting right behind the header. That is
    // why FreeChunk runs the destructor by hand and then frees the block.
    auto* chunk = new (ALLOC(sizeof(EventRecordChunk) + capacity)) EventRecordChunk;
    chunk->used = 0;
    chunk->capacity = capacity;
    return chunk;
}

void FreeChunk(EventRecordChunk* chunk) {
    // Unlinking comes first because the loops that call this fetch Head() or Tail() again each
    // time and would otherwise meet the freed chunk.
    chunk->link.Unlink();
    chunk->~EventRecordChunk();
    FREE(chunk);
}

void PutHeader(uint8_t header[EVENT_RECORD_HEADER_BYTES_FILE]) {
    LePut32(header, EVENT_RECORD_MAGIC);
    LePut32(header + 4, BuildGetNumber());
}

}  // namespace

unsigned EventRecordSizeOf(unsigned id) {
    ASSERT(id < EVENT_RECORD_IDS);
    return s_sizeof[id];
}

CEventRecordBuffer::~CEventRecordBuffer() {
    EventRecordClear(this);
}

unsigned EventRecordWrite(CEventRecordBuffer* buffer, unsigned id, unsigned bytes, const void* data, bool source) {
    ASSERT(buffer);
    ASSERT_TEXT(id < EVENT_RECORD_IDS, "id < arrsize(s_sizeof)");
    ASSERT_TEXT(s_sizeof[id] == VAR || s_sizeof[id] == bytes, "s_sizeof[id] == (unsigned)-1 || s_sizeof[id] == bytes");
    ASSERT_TEXT(id < HDR_ID_FLAG_SOURCE, "id < HDR_ID_FLAG_SOURCE");
    ASSERT(bytes <= 0xFFFF);
    ASSERT(!bytes || data);
    bool variable = s_sizeof[id] == VAR;
    // One id byte, plus a 16-bit size for VAR ids: 12 bytes of id 3 take 13, 100 bytes of id 4
    // take 103.
    unsigned size = bytes + 1 + (variable ? 2 : 0);
    // Summed in 64 bits, since near EVENT_RECORD_NO_LIMIT a 32-bit sum could wrap and pass. A
    // refused record changes nothing, so a smaller one may still fit later.
    if ((uint64_t)buffer->m_used + size > buffer->m_limit)
        return 0;
    EventRecordChunk* chunk = buffer->m_chunks.Tail();
    // Only the tail chunk is tried, and a record is never split across chunks. Space left at the
    // end of an earlier chunk stays unused and is not counted in m_used.
    if (!chunk || chunk->capacity - chunk->used < size) {
        chunk = NewChunk(size);
        buffer->m_chunks.Link(chunk);
    }
    uint8_t* out = chunk->Data() + chunk->used;
    *out++ = (uint8_t)(id | (source ? HDR_ID_FLAG_SOURCE : 0));
    if (variable) {
        LePut16(out, bytes);
        out += 2;
    }
    if (bytes)
        memcpy(out, data, bytes);
    chunk->used += size;
    buffer->m_used += size;
    return 1;
}

void EventRecordClear(CEventRecordBuffer* buffer) {
    ASSERT(buffer);
    while (EventRecordChunk* chunk = buffer->m_chunks.Head())
        FreeChunk(chunk);
    buffer->m_used = 0;
}

unsigned EventRecordOpen(const CEventRecordBuffer* buffer, const wchar_t filename[]) {
    ASSERT(buffer);
    ASSERT_TEXT(filename, "filename");
    wchar_t name[EVENT_RECORD_FILENAME_CHARS];
    // wcsncpy writes no terminator when it fills the range, so the last element is set by hand.
    // Longer names are cut to 259 characters.
    wcsncpy(name, filename, EVENT_RECORD_FILENAME_CHARS - 1);
    name[EVENT_RECORD_FILENAME_CHARS - 1] = 0;
    FILE* file = _wfopen(name, L"wb");
    if (!file)
        return 0;
    uint8_t header[EVENT_RECORD_HEADER_BYTES_FILE];
    PutHeader(header);
    bool headerWritten = fwrite(header, 1, sizeof(header), file) == sizeof(header);
    // A short write of the records still leaves a file that replays up to it.
    bool ok = headerWritten;
    for (EventRecordChunk* chunk = buffer->m_chunks.Head(); ok && chunk; chunk = buffer->m_chunks.Next(chunk))
        ok = fwrite(chunk->Data(), 1, chunk->used, file) == chunk->used;
    // Closed before the result is worked out, so the handle is released even when the header
    // failed. Buffered bytes may reach the disk only here, which makes a failed close count as a
    // failure.
    bool closed = fclose(file) == 0;
    return headerWritten && closed ? 1 : 0;
}

void EventRecordFlush(CEventRecordBuffer* buffer, EventRecordWriter* stream) {
    ASSERT(buffer);
    ASSERT_TEXT(stream, "stream");
    // The flag belongs to the buffer, not to the stream, and EventRecordClear leaves it set. The
    // header therefore goes out once in the buffer's lifetime.
    if (!(buffer->m_flags & EVENT_RECORD_HEADER_WRITTEN)) {
        uint8_t header[EVENT_RECORD_HEADER_BYTES_FILE];
        PutHeader(header);
        stream->write(stream, header, sizeof(header));
        buffer->m_flags |= EVENT_RECORD_HEADER_WRITTEN;
    }
    for (EventRecordChunk* chunk = buffer->m_chunks.Head(); chunk; chunk = buffer->m_chunks.Next(chunk))
        stream->write(stream, chunk->Data(), chunk->used);
    EventRecordChunk* first = buffer->m_chunks.Head();
    // Frees from the tail until only the first chunk is left, which is kept so that the next write
    // needs no allocation. Flushing again before any write hands the stream zero bytes from it.
    while (EventRecordChunk* chunk = buffer->m_chunks.Tail()) {
        if (chunk == first)
            break;
        FreeChunk(chunk);
    }
    if (first)
        first->used = 0;
    buffer->m_used = 0;
}

const uint8_t* EventRecordRead(const uint8_t** ptr, const uint8_t* term, unsigned* id, unsigned* bytes,
                               bool* source) {
    ASSERT_TEXT(ptr && *ptr, "ptr");
    ASSERT_TEXT(term, "term");
    ASSERT_TEXT(id, "id");
    ASSERT_TEXT(bytes, "bytes");
    ASSERT(source);
    // Parsing moves a local copy. The cursor and the outputs are set only once the whole record
    // has passed, so a caller can retry from the same place when more bytes arrive.
    const uint8_t* p = *ptr;
    if (p >= term)
        return nullptr;
    // Bit 7 is the source flag: a byte of 0x84 is id 4 with the source set.
    unsigned rawId = *p++ & ~HDR_ID_FLAG_SOURCE;
    if (rawId >= EVENT_RECORD_IDS) {
        LogPrintf(LOG_ERROR, "Event log file invalid");
        return nullptr;
    }
    unsigned size = s_sizeof[rawId];
    if (size == VAR) {
        if (term - p < 2)
            return nullptr;
        size = LeGet16(p);
        p += 2;
    }
    if ((size_t)(term - p) < size)
        return nullptr;
    // Must follow the length check, because it reads count words out of the payload.
    if (!CountsMatch(rawId, p, size)) {
        LogPrintf(LOG_ERROR, "Event log file invalid");
        return nullptr;
    }
    *id = rawId;
    *bytes = size;
    *source = (**ptr & HDR_ID_FLAG_SOURCE) != 0;
    *ptr = p + size;
    // Points into the caller's bytes without a copy, at whatever alignment the packing gives, and
    // lives only as long as they do.
    return p;
}

unsigned EventRecordCheckHeader(const uint8_t** ptr, const uint8_t* term, unsigned* buildId) {
    ASSERT(ptr && *ptr && term);
    ASSERT_TEXT(buildId, "buildId");
    *buildId = 0;
    const uint8_t* p = *ptr;
    // The cast keeps the comparison signed, so a cursor already past the end counts as too short.
    if (term - p < (ptrdiff_t)EVENT_RECORD_HEADER_BYTES_FILE || LeGet32(p) != EVENT_RECORD_MAGIC)
        return 0;
    *buildId = LeGet32(p + 4);
    *ptr = p + EVENT_RECORD_HEADER_BYTES_FILE;
    // A header with the right magic but another build also returns 0, yet the cursor has moved and
    // buildId holds the number found. On a short or foreign header the cursor stays and buildId is
    // 0.
    return *buildId == BuildGetNumber() ? 1 : 0;
}
