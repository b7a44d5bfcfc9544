// Playback: a record file read whole and fed into a context's stream queue.
#include <cstdio>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/prop.h"
#include "base/rtl/time.h"
#include "engine/event/evtint.h"

unsigned EventPostStream(EventContext* context, const void* data, unsigned* bytes) {
    ASSERT_TEXT(context, "contextPtr");
    ASSERT_TEXT(data, "streamData");
    ASSERT_TEXT(bytes, "streamBytes");
    if (!context || !data || !bytes)
        return 0;
    const uint8_t* start = (const uint8_t*)data;
    const uint8_t* curr = start;
    const uint8_t* term = start + *bytes;
    bool refused = false;
    unsigned id, size;
    bool source;
    while (curr < term) {
        const uint8_t* payload = EventRecordRead(&curr, term, &id, &size, &source);
        if (!payload)
            break;  // incomplete, or invalid and logged
        if (!context->stream.Push(id, size, payload, 0, nullptr, source)) {
            refused = true;  // counted as consumed
            break;
        }
    }
    *bytes = (unsigned)(curr - start);
    if (refused)
        return 0;
    EventContextWake(context, TimeGetSystemMs());
    return 1;
}

bool EventPlaybackCheckFile(const wchar_t filename[], const uint8_t** ptr, const uint8_t* term,
                            char text[EVENT_PLAYBACK_TEXT_CHARS]) {
    unsigned buildId;
    if (EventRecordCheckHeader(ptr, term, &buildId))
        return false;
    if (!buildId)
        snprintf(text, EVENT_PLAYBACK_TEXT_CHARS, "Invalid playback file '%ls'", filename);
    else
        snprintf(text, EVENT_PLAYBACK_TEXT_CHARS, "Incorrect build id for playback file '%ls': found %u, expected %u",
                 filename, buildId, BuildGetNumber());
    return true;
}

CEventPlayback::CEventPlayback(const wchar_t filename[]) {
    wcsncpy(m_filename, filename, EVENT_RECORD_FILENAME_CHARS - 1);
}

CEventPlayback::~CEventPlayback() {
    HFile file = (HFile)m_file;
    if (!file)
        return;
    if (m_data)
        FileFreeData(file, m_data);
    HandleClose(HandleToRec(file));
}

[[noreturn]] static void Fatal(const char text[]) {
    ErrAssert(text, nullptr, 0);
}

void CEventPlayback::Open(EventContext* context) {
    ASSERT_TEXT(!m_context, "!m_context");
    ASSERT_TEXT(!m_file, "!m_file");
    char text[EVENT_PLAYBACK_TEXT_CHARS];
    unsigned error;
    HFile file = FileOpenPath(m_filename, FILE_OPEN_READ, &error);
    if (!file) {
        snprintf(text, sizeof(text), "Failed to open playback file '%ls'", m_filename);
        Fatal(text);
    }
    m_file = file;
    unsigned bytes = 0;
    m_data = FileRead(file, &bytes);
    ASSERT_TEXT(m_data || !bytes, "m_data");
    static const uint8_t s_empty = 0;
    m_curr = m_data ? (const uint8_t*)m_data : &s_empty;
    m_term = m_curr + bytes;
    if (EventPlaybackCheckFile(m_filename, &m_curr, m_term, text))
        Fatal(text);
    m_context = context;
    context->flags |= EVENT_CONTEXT_UNPACED;
}

unsigned CEventPlayback::Feed(unsigned queuedBytes) {
    (void)queuedBytes;  // the whole file goes in at once
    ASSERT_TEXT(m_context, "m_context");
    ASSERT_TEXT(m_file, "m_file");
    unsigned bytes = (unsigned)(m_term - m_curr);
    if (!bytes)
        return 0;
    EventPostStream(m_context, m_curr, &bytes);
    m_curr += bytes;
    ASSERT_TEXT(m_curr <= m_term, "m_curr <= m_term");
    return bytes ? 1 : 0;
}
