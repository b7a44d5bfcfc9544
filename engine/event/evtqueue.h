// The queue of one event context: packed variable-size records in large
// chunks. Any thread pushes; the stepping thread takes everything present at
// once, reads it without the lock, may step back over the last record, and
// hands what it did not read back to the front of the queue.
#pragma once

#include <cstdint>

#include "base/os/win32/core/critsect.h"
#include "base/rtl/list.h"

const unsigned EVENT_SOURCE_FLAG = 0x8000;  // bit 15 of a record's id word
const unsigned EVENT_CHUNK_BYTES = 8192;    // larger records get a chunk of whole KB
const unsigned EVENT_RECORD_HEADER_BYTES = 4;
const unsigned EVENT_RECORD_MAX_BYTES = 0xFFFF;  // the header's 16-bit size

struct EventQueueChunk {
    TLink link;
    uint8_t* data;  // the first record still held
    uint8_t* term;  // where the next record is written
    uint8_t* curr;  // the reader's position
    unsigned dataSize;
    uint8_t* Base() { return (uint8_t*)(this + 1); }
};

class CEventQueueReader;

class CEventQueue {
public:
    CEventQueue();
    ~CEventQueue();
    CEventQueue(const CEventQueue&) = delete;
    CEventQueue& operator=(const CEventQueue&) = delete;

    // Appends one record whose payload is both ranges; 0 when the queue is closed.
    // Pushing EVENT_CLOSE closes the queue behind that record.
    unsigned Push(unsigned id, unsigned bytes, const void* data, unsigned bytes2, const void* data2, bool source);
    // The same with the queue's source mode as the source flag.
    unsigned Push(unsigned id, unsigned bytes, const void* data, unsigned bytes2 = 0, const void* data2 = nullptr);
    void SetSourceMode(bool on);
    bool IsClosed();
    bool IsEmpty();
    unsigned Bytes();  // written into the chunks now queued

    // Tests: chunks held in each list and the capacity of the first used one.
    unsigned TestUsedChunks();
    unsigned TestFreeChunks();
    unsigned TestFirstChunkCapacity();

private:
    friend class CEventQueueReader;
    enum SourceFlag { SOURCE_CLEAR, SOURCE_SET, SOURCE_MODE };
    unsigned PushRecord(unsigned id, unsigned bytes, const void* data, unsigned bytes2, const void* data2,
                        SourceFlag source);
    EventQueueChunk* TakeChunk(unsigned bytes);
    void FreeList(TList<EventQueueChunk>* list);

    unsigned m_flags;
    TList<EventQueueChunk> m_free;
    TList<EventQueueChunk> m_used;  // oldest first
    CritSect m_lock;
};

// Lives on the stepping thread's stack for one pass over a queue.
class CEventQueueReader {
public:
    // Takes every record queued at this moment.
    explicit CEventQueueReader(CEventQueue* queue);
    ~CEventQueueReader() { Release(); }
    CEventQueueReader(const CEventQueueReader&) = delete;
    CEventQueueReader& operator=(const CEventQueueReader&) = delete;

    // The next payload, or null at the end.
    const void* Next(unsigned* id, unsigned* bytes, bool* source);
    // Steps back over the record just read, so that it is read again first.
    void Unread(unsigned id, unsigned bytes, bool source);
    // Gives the records not read back to the front of the queue.
    void Release();

private:
    void GiveBack(EventQueueChunk* chunk);

    CEventQueue* m_queue;
    TList<EventQueueChunk> m_chunks;
};
