#include "base/services/riff.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/endian.h"
#include "base/rtl/hash.h"
#include "base/rtl/log.h"


namespace {

const unsigned CHUNK_FLAG_WRITE_LOCK = 1u << 0;
const unsigned CHUNK_WRITE_STEP = 256;
// Records are carved from blocks that double up to this many records.
const unsigned CHUNK_BLOCK_MAX = 256;

struct RiffChunk {
    THashKeyVal<uint32_t> id;  // first: the table's key
    uint32_t flags;
    uint32_t readLock;
    const uint8_t* data;  // into the container's buffer, or into the write array once written
    uint32_t bytes;       // 0: empty, which counts as absent
    TArray<uint8_t> write;
    THashLink link;

    explicit RiffChunk(uint32_t chunkId)
        : id(chunkId), flags(0), readLock(0), data(nullptr), bytes(0), write(CHUNK_WRITE_STEP) {}
};

uint8_t* Write32(uint8_t* dst, uint32_t value) {
    LePut32(dst, value);
    return dst + 4;
}

class CRiff : public CHandleObject {
public:
    CRiff(unsigned type, unsigned flags)
        : m_type(type), m_flags(flags), m_bytes(sizeof(RiffHdr)), m_data(nullptr), m_owned(nullptr),
          m_chunks(&RiffChunk::link), m_blockFree(0), m_blockNext(8) {}

    ~CRiff() override {
        while (RiffChunk* chunk = m_chunks.Head()) {
            m_chunks.Unlink(chunk);
            chunk->~RiffChunk();
        }
        for (RiffChunk* block : m_blocks)
            ExeHeapFree(block);
        ExeHeapFree(m_owned);
    }

    RiffChunk* Find(uint32_t id) const { return m_chunks.Find(THashKeyVal<uint32_t>(id)); }

    // A new empty record at the end of the order.
    RiffChunk* Add(uint32_t id) {
        if (!m_blockFree) {
            m_blocks.Add((RiffChunk*)ExeHeapAlloc(m_blockNext * sizeof(RiffChunk), EXE_ALLOC_ZERO, __FILE__, __LINE__));
            m_blockFree = m_blockNext;
            if (m_blockNext < CHUNK_BLOCK_MAX)
                m_blockNext *= 2;
        }
        RiffChunk* chunk = new (*m_blocks.Top() + --m_blockFree) RiffChunk(id);
        m_chunks.Insert(chunk);
        return chunk;
    }

    void AddBytes(uint32_t chunkBytes) {
        ASSERT((uint64_t)m_bytes + sizeof(ChunkHdr) + chunkBytes <= 0xFFFFFFFF);
        m_bytes += (uint32_t)sizeof(ChunkHdr) + chunkBytes;
    }

    // Scans the chunks of the buffer; returns the offset where the scan stopped.
    unsigned Load(const uint8_t* data, unsigned bytes) {
        m_data = data;
        unsigned offset = sizeof(RiffHdr);
        // Sizes are compared with what remains, so none can wrap the test.
        while (bytes - offset >= sizeof(ChunkHdr)) {
            uint32_t id = LeGet32(data + offset);
            uint32_t chunkBytes = LeGet32(data + offset + 4);
            if (chunkBytes > bytes - offset - sizeof(ChunkHdr))
                break;
            offset += sizeof(ChunkHdr);
            if (!chunkBytes) {
                LogPrintf(LOG_WARNING, "Riff: Discarding zero byte chunk %u", id);
                continue;
            }
            RiffChunk* chunk = Find(id);
            if (!chunk)
                chunk = Add(id);
            else
                m_bytes -= (uint32_t)sizeof(ChunkHdr) + chunk->bytes;  // a repeated id replaces the earlier chunk
            chunk->data = data + offset;
            chunk->bytes = chunkBytes;
            AddBytes(chunkBytes);
            offset += chunkBytes;
        }
        return offset;
    }

    unsigned m_type;
    unsigned m_flags;
    uint32_t m_bytes;  // the size if written now: the header plus every non-empty chunk
    const uint8_t* m_data;
    uint8_t* m_owned;  // the private copy of the buffer
    THashTable<RiffChunk, THashKeyVal<uint32_t>> m_chunks;

private:
    TArray<RiffChunk*> m_blocks;
    unsigned m_blockFree;  // unused records at the start of the last block
    unsigned m_blockNext;
};

CRiff* GetRiff(HRiff handle) {
    CRiff* riff = static_cast<CRiff*>(HandleGetObject(HandleToRec(handle), 0));
    ASSERT(riff);
    return riff;
}

HRiff NewHandle(CRiff* riff) {
    return HandleFromRec<HRiff>(HandleCreate(riff, "HRiff", 0, nullptr, nullptr));
}

void CheckWritable(const CRiff* riff) {
    ASSERT_TEXT(riff->m_flags & (RIFF_CREATE_WRITE | RIFF_CREATE_APPEND),
                "riff->flags & (RIFF_CREATE_WRITE | RIFF_CREATE_APPEND)");
}

void CheckNotWriteLocked(const RiffChunk* chunk) {
    ASSERT(!(chunk->flags & CHUNK_FLAG_WRITE_LOCK));
}

}  // namespace

unsigned RiffGetType(unsigned bytes, const void* data) {
    ASSERT(data);
    const uint8_t* hdr = (const uint8_t*)data;
    if (bytes < sizeof(RiffHdr) || LeGet32(hdr) != RIFF_SIGNATURE || hdr[4] >= RIFF_TYPES)
        return RIFF_TYPE_INVALID;
    return hdr[4];
}

HRiff RiffOpen(unsigned flags, unsigned bytes, const void* data) {
    ASSERT(!(flags & ~(RIFF_OPEN_NOCOPY | RIFF_CREATE_WRITE | RIFF_CREATE_APPEND)));
    unsigned type = RiffGetType(bytes, data);
    if (type == RIFF_TYPE_INVALID) {
        LogPrintf(LOG_WARNING, "Riff: Not a chunk container (%u bytes)", bytes);
        return nullptr;
    }
    CRiff* riff = new CRiff(type, flags);
    const uint8_t* buffer = (const uint8_t*)data;
    if (!(flags & RIFF_OPEN_NOCOPY))
        buffer = riff->m_owned = (uint8_t*)ExeHeapDup(data, bytes, 0, __FILE__, __LINE__);
    unsigned end = riff->Load(buffer, bytes);
    if (end != bytes)
        LogPrintf(LOG_WARNING, "Riff: Ignoring %u bytes of a damaged chunk at offset %u", bytes - end, end);
    return NewHandle(riff);
}

HRiff RiffCreate(unsigned type) {
    ASSERT(type != RIFF_TYPE_INVALID && type < RIFF_TYPES);
    return NewHandle(new CRiff(type, RIFF_CREATE_WRITE));
}

void RiffClose(HRiff riff) {
    HandleClose(HandleToRec(riff));
}

const void* RiffGetChunk(HRiff handle, uint32_t id, unsigned* bytes) {
    if (bytes)
        *bytes = 0;
    CRiff* riff = GetRiff(handle);
    ASSERT(bytes);
    RiffChunk* chunk = riff->Find(id);
    if (!chunk)
        return nullptr;
    CheckNotWriteLocked(chunk);
    if (!chunk->bytes)
        return nullptr;
    ++chunk->readLock;
    *bytes = chunk->bytes;
    return chunk->data;
}

void RiffReleaseChunk(HRiff handle, uint32_t id) {
    CRiff* riff = GetRiff(handle);
    RiffChunk* chunk = riff->Find(id);
    ASSERT(chunk);
    ASSERT(chunk->readLock);
    CheckNotWriteLocked(chunk);
    --chunk->readLock;
}

TArray<uint8_t>* RiffBeginChunk(HRiff handle, uint32_t id) {
    CRiff* riff = GetRiff(handle);
    CheckWritable(riff);
    RiffChunk* chunk = riff->Find(id);
    if (chunk) {
        ASSERT_TEXT(!(riff->m_flags & RIFF_CREATE_APPEND), "!(riff->flags & RIFF_CREATE_APPEND)");
        CheckNotWriteLocked(chunk);
        ASSERT(!chunk->readLock);
        if (chunk->bytes) {
            ASSERT_TEXT(riff->m_bytes > chunk->bytes + sizeof(ChunkHdr),
                        "riff->bytes > chunk->bytes + sizeof(ChunkHdr)");
            riff->m_bytes -= chunk->bytes + (uint32_t)sizeof(ChunkHdr);
        }
        chunk->data = nullptr;
        chunk->bytes = 0;
    } else {
        chunk = riff->Add(id);
    }
    chunk->flags |= CHUNK_FLAG_WRITE_LOCK;
    chunk->write.SetCount(0);
    return &chunk->write;
}

void RiffEndChunk(HRiff handle, uint32_t id) {
    CRiff* riff = GetRiff(handle);
    RiffChunk* chunk = riff->Find(id);
    ASSERT(chunk);
    ASSERT(chunk->flags & CHUNK_FLAG_WRITE_LOCK);
    CheckWritable(riff);
    chunk->flags &= ~CHUNK_FLAG_WRITE_LOCK;
    chunk->data = chunk->write.Ptr();
    chunk->bytes = chunk->write.Count();
    if (chunk->bytes)
        riff->AddBytes(chunk->bytes);
}

void RiffSerialize(HRiff handle, TArray<uint8_t>* array) {
    CRiff* riff = GetRiff(handle);
    ASSERT(array);
    unsigned start = array->Count();
    ASSERT(riff->m_bytes <= MAX_ALLOC - start);
    array->SetCount(start + riff->m_bytes);
    uint8_t* ptr = array->Ptr() + start;
    const uint8_t* term = ptr + riff->m_bytes;
    ptr = Write32(ptr, RIFF_SIGNATURE);
    *ptr++ = (uint8_t)riff->m_type;
    for (const RiffChunk* chunk = riff->m_chunks.Head(); chunk; chunk = riff->m_chunks.Next(chunk)) {
        CheckNotWriteLocked(chunk);
        if (!chunk->bytes)
            continue;
        ASSERT_TEXT(chunk->bytes + sizeof(ChunkHdr) <= (size_t)(term - ptr), "chunkTerm <= term");
        ptr = Write32(ptr, chunk->id.GetValue());
        ptr = Write32(ptr, chunk->bytes);
        memcpy(ptr, chunk->data, chunk->bytes);
        ptr += chunk->bytes;
    }
    ASSERT(ptr == term);
}
