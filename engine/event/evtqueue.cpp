#include "engine/event/evtqueue.h"

#include <cstring>
#include <new>

#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/mem.h"
#include "engine/event/event.h"

static const unsigned QUEUE_CLOSED = 0x1;
static const unsigned QUEUE_SOURCE_MODE = 0x2;

static_assert(sizeof(EventQueueChunk) % 4 == 0, "records stay aligned to the chunk's base");

static unsigned RecordBytes(unsigned payload) {
    return (EVENT_RECORD_HEADER_BYTES + payload + 3) & ~3u;
}

CEventQueue::CEventQueue() : m_flags(0), m_free(&EventQueueChunk::link), m_used(&EventQueueChunk::link) {
    CritSectInit(&m_lock, CRITSECT_RANK_EVENT_QUEUE);
}

CEventQueue::~CEventQueue() {
    FreeList(&m_used);
    FreeList(&m_free);
    CritSectDestroy(&m_lock);
}

// Records carry what the player typed and the start block's password: a
// chunk keeps none of it once its records are read or dropped.
static void WipeRecords(EventQueueChunk* chunk) {
    MemWipe(chunk->Base(), (size_t)(chunk->term - chunk->Base()));
    chunk->data = chunk->term = chunk->curr = chunk->Base();
}

void CEventQueue::FreeList(TList<EventQueueChunk>* list) {
    while (EventQueueChunk* chunk = list->Head()) {
        WipeRecords(chunk);
        chunk->link.Unlink();
        chunk->~EventQueueChunk();
        FREE(chunk);
    }
}

// Under the lock: a spare chunk with room, else a new one of 8 KB or whole KB.
EventQueueChunk* CEventQueue::TakeChunk(unsigned bytes) {
    ASSERT(CritSectHeld(&m_lock));
    EventQueueChunk* chunk = m_free.Head();
    while (chunk && chunk->dataSize < bytes)
        chunk = m_free.Next(chunk);
    if (!chunk) {
        unsigned capacity = bytes <= EVENT_CHUNK_BYTES ? EVENT_CHUNK_BYTES : (bytes + 1023) & ~1023u;
        chunk = new (ALLOC(sizeof(EventQueueChunk) + capacity)) EventQueueChunk;
        chunk->dataSize = capacity;
    }
    ASSERT(chunk->dataSize >= bytes);
    chunk->data = chunk->term = chunk->curr = chunk->Base();
    m_used.Link(chunk);
    return chunk;
}

unsigned CEventQueue::Push(unsigned id, unsigned bytes, const void* data, unsigned bytes2, const void* data2,
                           bool source) {
    return PushRecord(id, bytes, data, bytes2, data2, source ? SOURCE_SET : SOURCE_CLEAR);
}

unsigned CEventQueue::PushRecord(unsigned id, unsigned bytes, const void* data, unsigned bytes2, const void* data2,
                                 SourceFlag source) {
    ASSERT(id < EVENT_SOURCE_FLAG);
    ASSERT(!bytes || data);
    ASSERT(!bytes2 || data2);
    unsigned size = bytes + bytes2;
    ASSERT(size >= bytes && size <= EVENT_RECORD_MAX_BYTES);
    unsigned total = EVENT_RECORD_HEADER_BYTES + size;

    CCritSectLock lock(&m_lock);
    if (m_flags & QUEUE_CLOSED)
        return 0;
    const bool flagged = source == SOURCE_SET || (source == SOURCE_MODE && (m_flags & QUEUE_SOURCE_MODE));
    uint16_t header[2] = {(uint16_t)(id | (flagged ? EVENT_SOURCE_FLAG : 0)), (uint16_t)size};
    if (id == EVENT_CLOSE)
        m_flags |= QUEUE_CLOSED;
    EventQueueChunk* chunk = m_used.Tail();
    if (!chunk || (unsigned)(chunk->Base() + chunk->dataSize - chunk->term) < total)
        chunk = TakeChunk(total);
    uint8_t* write = chunk->term;
    memcpy(write, header, sizeof(header));
    if (bytes)
        memcpy(write + EVENT_RECORD_HEADER_BYTES, data, bytes);
    if (bytes2)
        memcpy(write + EVENT_RECORD_HEADER_BYTES + bytes, data2, bytes2);
    chunk->term = write + RecordBytes(size);
    return 1;
}

unsigned CEventQueue::Push(unsigned id, unsigned bytes, const void* data, unsigned bytes2, const void* data2) {
    // The mode is read under the push's own lock: one lock per record.
    return PushRecord(id, bytes, data, bytes2, data2, SOURCE_MODE);
}

void CEventQueue::SetSourceMode(bool on) {
    CCritSectLock lock(&m_lock);
    m_flags = on ? m_flags | QUEUE_SOURCE_MODE : m_flags & ~QUEUE_SOURCE_MODE;
}

bool CEventQueue::IsClosed() {
    CCritSectLock lock(&m_lock);
    return (m_flags & QUEUE_CLOSED) != 0;
}

bool CEventQueue::IsEmpty() {
    CCritSectLock lock(&m_lock);
    return !m_used.Head();
}

unsigned CEventQueue::Bytes() {
    CCritSectLock lock(&m_lock);
    unsigned bytes = 0;
    for (EventQueueChunk* chunk = m_used.Head(); chunk; chunk = m_used.Next(chunk))
        bytes += (unsigned)(chunk->term - chunk->data);
    return bytes;
}

static unsigned CountChunks(const TList<EventQueueChunk>& list) {
    unsigned count = 0;
    for (EventQueueChunk* chunk = list.Head(); chunk; chunk = list.Next(chunk))
        ++count;
    return count;
}

unsigned CEventQueue::TestUsedChunks() {
    CCritSectLock lock(&m_lock);
    return CountChunks(m_used);
}

unsigned CEventQueue::TestFreeChunks() {
    CCritSectLock lock(&m_lock);
    return CountChunks(m_free);
}

unsigned CEventQueue::TestFirstChunkCapacity() {
    CCritSectLock lock(&m_lock);
    return m_used.Head() ? m_used.Head()->dataSize : 0;
}

CEventQueueReader::CEventQueueReader(CEventQueue* queue) : m_queue(queue), m_chunks(&EventQueueChunk::link) {
    ASSERT(queue);
    CCritSectLock lock(&queue->m_lock);
    // New records are waiting, so the spare chunks are more than a steady load needs.
    if (queue->m_used.Head() && queue->m_free.Head())
        queue->FreeList(&queue->m_free);
    m_chunks.Splice(&queue->m_used, nullptr, nullptr);
    for (EventQueueChunk* chunk = m_chunks.Head(); chunk; chunk = m_chunks.Next(chunk))
        chunk->curr = chunk->data;
}

void CEventQueueReader::GiveBack(EventQueueChunk* chunk) {
    WipeRecords(chunk);
    CCritSectLock lock(&m_queue->m_lock);
    m_queue->m_free.Link(chunk);
}

const void* CEventQueueReader::Next(unsigned* id, unsigned* bytes, bool* source) {
    ASSERT(id);
    ASSERT(bytes);
    ASSERT(source);
    while (EventQueueChunk* chunk = m_chunks.Head()) {
        if (chunk->curr >= chunk->term) {
            GiveBack(chunk);
            continue;
        }
        uint16_t header[2];
        memcpy(header, chunk->curr, sizeof(header));
        *id = header[0] & ~EVENT_SOURCE_FLAG;
        *source = (header[0] & EVENT_SOURCE_FLAG) != 0;
        *bytes = header[1];
        const uint8_t* payload = chunk->curr + EVENT_RECORD_HEADER_BYTES;
        chunk->curr += RecordBytes(header[1]);
        ASSERT(chunk->curr <= chunk->term);
        return payload;
    }
    return nullptr;
}

void CEventQueueReader::Unread(unsigned id, unsigned bytes, bool source) {
    EventQueueChunk* chunk = m_chunks.Head();
    ASSERT(chunk);
    unsigned back = RecordBytes(bytes);
    ASSERT(back <= (unsigned)(chunk->curr - chunk->data));
    chunk->curr -= back;
    uint16_t header[2];
    memcpy(header, chunk->curr, sizeof(header));
    ASSERT(header[0] == (id | (source ? EVENT_SOURCE_FLAG : 0)) && header[1] == bytes);
}

void CEventQueueReader::Release() {
    EventQueueChunk* first = m_chunks.Head();
    if (!first)
        return;
    if (first->curr >= first->term) {
        GiveBack(first);
        if (!(first = m_chunks.Head()))
            return;
    }
    first->data = first->curr;
    CCritSectLock lock(&m_queue->m_lock);
    // Before anything posted while the records were out.
    m_queue->m_used.Splice(&m_chunks, nullptr, nullptr, LIST_LINK_AFTER);
}
