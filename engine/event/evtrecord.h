// Event record files: every event a context delivers, packed back to back
// behind an 8-byte header, collected in memory and written when the context
// ends; a playback reads such a file back into a context's stream queue.
//
// File: u32 magic "rtve", u32 build number, then per event one byte with the
// id in bits 0-6 and the source flag in bit 7, a u16 size for the ids of
// variable size, and the payload.
#pragma once

#include <cstdint>

#include "base/rtl/list.h"

struct EventContext;

const uint32_t EVENT_RECORD_MAGIC = 0x65767472;  // "rtve"
const unsigned EVENT_RECORD_HEADER_BYTES_FILE = 8;
const unsigned EVENT_RECORD_IDS = 42;
const unsigned HDR_ID_FLAG_SOURCE = 0x80;
const unsigned EVENT_RECORD_VAR = (unsigned)-1;
const unsigned EVENT_RECORD_NO_LIMIT = (unsigned)-1;
const unsigned EVENT_RECORD_FILE_LIMIT = 5242880;
const unsigned EVENT_RECORD_CHUNK_BYTES = 8192;
const unsigned EVENT_RECORD_FILENAME_CHARS = 260;

// Payload bytes of each id, or EVENT_RECORD_VAR.
unsigned EventRecordSizeOf(unsigned id);

struct EventRecordChunk {
    TLink link;
    unsigned used;
    unsigned capacity;
    uint8_t* Data() { return (uint8_t*)(this + 1); }
};

// A stream that receives the header and then the recorded bytes as they
// accumulate.
struct EventRecordWriter {
    void (*write)(EventRecordWriter* writer, const void* data, unsigned bytes);
};

const unsigned EVENT_RECORD_HEADER_WRITTEN = 0x1;

class CEventRecordBuffer {
public:
    CEventRecordBuffer() = default;
    ~CEventRecordBuffer();
    CEventRecordBuffer(const CEventRecordBuffer&) = delete;
    CEventRecordBuffer& operator=(const CEventRecordBuffer&) = delete;

    unsigned m_flags = 0;
    unsigned m_used = 0;
    unsigned m_limit = EVENT_RECORD_NO_LIMIT;
    TList<EventRecordChunk> m_chunks{&EventRecordChunk::link};
};

// 0 when the limit would be passed.
unsigned EventRecordWrite(CEventRecordBuffer* buffer, unsigned id, unsigned bytes, const void* data, bool source);
void EventRecordClear(CEventRecordBuffer* buffer);
// Writes the header and the buffer to the file; 1 on success.
unsigned EventRecordOpen(const CEventRecordBuffer* buffer, const wchar_t filename[]);
// Hands the header (once) and the bytes to the writer and empties the buffer.
void EventRecordFlush(CEventRecordBuffer* buffer, EventRecordWriter* stream);

// The next record's payload, moving the cursor past it; null at an
// incomplete record (cursor kept) or an invalid one (logged).
const uint8_t* EventRecordRead(const uint8_t** ptr, const uint8_t* term, unsigned* id, unsigned* bytes,
                               bool* source);
// 1 when the header is valid and names this program's build.
unsigned EventRecordCheckHeader(const uint8_t** ptr, const uint8_t* term, unsigned* buildId);

// Parses records into the context's stream queue; *bytes becomes the bytes
// consumed. 0 when the queue refused a record (it closed) or an argument is null.
unsigned EventPostStream(EventContext* context, const void* data, unsigned* bytes);

// The playback reader of a context.
class CEventPlayback {
public:
    explicit CEventPlayback(const wchar_t filename[]);
    ~CEventPlayback();
    CEventPlayback(const CEventPlayback&) = delete;
    CEventPlayback& operator=(const CEventPlayback&) = delete;

    void Open(EventContext* context);  // fatal when the file is missing or not ours
    unsigned Feed(unsigned queuedBytes);  // 1 while it posted something

private:
    EventContext* m_context = nullptr;
    const uint8_t* m_curr = nullptr;
    const void* m_data = nullptr;
    void* m_file = nullptr;  // HFile
    wchar_t m_filename[EVENT_RECORD_FILENAME_CHARS] = {};
    const uint8_t* m_term = nullptr;
};

// Why a playback file cannot be played, in the words of the fatal message;
// false when it can. The cursor moves past a good header.
const unsigned EVENT_PLAYBACK_TEXT_CHARS = 256;
bool EventPlaybackCheckFile(const wchar_t filename[], const uint8_t** ptr, const uint8_t* term,
                            char text[EVENT_PLAYBACK_TEXT_CHARS]);
