#include "base/rtl/log.h"

#include <atomic>
#include <cstring>
#include <new>

#include "base/os/win32/core/critsect.h"
#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/core/osansi.h"
#include "base/rtl/lasting.h"
#include "base/rtl/list.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"

const unsigned LOG_HANDLERS = 4;

// The kind of a reader's record in the shared list, after the severities.
const unsigned LOG_READER = LOG_NUM_LOGTYPES;

// A record of the shared list: a message (kind = severity, its text follows
// the record in the same block) or the head of a reader.
struct LogEntry {
    TLink m_link;
    unsigned m_kind;

    const wchar_t* Text() const { return (const wchar_t*)(this + 1); }
};

struct LogQueue {
    LogEntry m_entry;  // kind LOG_READER
    unsigned m_reserved;
    unsigned m_returned;  // the message right after the reader went out with the last read
};

// A recent throttled message; its text follows the record.
struct LogRepeat {
    TLink m_link;
    const char* m_file;
    int m_line;
    unsigned m_time;

    const wchar_t* Text() const { return (const wchar_t*)(this + 1); }
};

#if !defined(_WIN64)
static_assert(sizeof(LogEntry) == 12);
static_assert(sizeof(LogQueue) == 20);
static_assert(sizeof(LogRepeat) == 20);
#endif

namespace {
struct CLogState {
    CritSect m_lock;  // everything below, except that handler slots are read without it
    LIST_DECLARE(LogEntry, m_link) m_entries;
    LIST_DECLARE(LogRepeat, m_link) m_repeats;
    unsigned m_readers = 0;
    std::atomic<FLogHandler> m_handlers[LOG_HANDLERS] = {};

    CLogState() { CritSectInit(&m_lock, CRITSECT_RANK_LOG); }
};
}  // namespace

// Logging works from any static constructor or destructor.
static CLogState* State() {
    return &Lasting<CLogState>();
}

// A block holding a record followed by a copy of the text.
template <class T>
static T* NewWithText(const wchar_t text[]) {
    unsigned bytes = StrBytes(text);
    void* block = ExeHeapAlloc(sizeof(T) + bytes, 0, __FILE__, __LINE__);
    T* record = new (block) T();
    memcpy((void*)(record + 1), text, bytes);
    return record;
}

template <class T>
static void Delete(T* record) {
    record->~T();  // unlinks
    ExeHeapFree(record);
}

static void CheckSeverity(int severity) {
    ASSERT(severity >= 0 && severity < LOG_NUM_LOGTYPES);
}

static void Dispatch(int severity, const wchar_t text[]) {
    CLogState* state = State();
    for (auto& slot : state->m_handlers) {
        if (FLogHandler handler = slot.load(std::memory_order_acquire))
            handler(severity, text);
    }
}

// Narrow text is formatted narrow, then widened.
static void Widen(wchar_t text[], const char format[], va_list args) {
    char narrow[LOG_TEXT_CHARS];
    StrPrintfV(narrow, LOG_TEXT_CHARS, format, args);
    OsStrFromAnsi(text, narrow, LOG_TEXT_CHARS);
}

void LogPrintfV(int severity, const wchar_t format[], va_list args) {
    ASSERT(format);
    ASSERT_TEXT(args, "argListPtr");
    CheckSeverity(severity);
    wchar_t text[LOG_TEXT_CHARS];
    StrPrintfV(text, LOG_TEXT_CHARS, format, args);
    Dispatch(severity, text);
}

void LogPrintf(int severity, const wchar_t format[], ...) {
    va_list args;
    va_start(args, format);
    LogPrintfV(severity, format, args);
    va_end(args);
}

void LogPrintf(int severity, const char format[], ...) {
    ASSERT(format);
    CheckSeverity(severity);
    wchar_t text[LOG_TEXT_CHARS];
    va_list args;
    va_start(args, format);
    Widen(text, format, args);
    va_end(args);
    Dispatch(severity, text);
}

// Whether the text came from the same place within the window; if not, it is remembered.
static bool IsRepeat(const char file[], int line, const wchar_t text[]) {
    CLogState* state = State();
    CCritSectLock lock(&state->m_lock);
    unsigned now = TimeGetMs();
    while (LogRepeat* oldest = state->m_repeats.Head()) {
        if (now - oldest->m_time < LOG_THROTTLE_MS)
            break;
        Delete(oldest);
    }
    for (LogRepeat* r = state->m_repeats.Head(); r; r = state->m_repeats.Next(r)) {
        if (r->m_file == file && r->m_line == line && !StrCmp(r->Text(), text))
            return true;
    }
    LogRepeat* r = NewWithText<LogRepeat>(text);
    r->m_file = file;
    r->m_line = line;
    r->m_time = now;
    state->m_repeats.Link(r);
    return false;
}

void LogPrintfThrottled(int severity, const char file[], int line, const wchar_t format[], ...) {
    ASSERT(format);
    CheckSeverity(severity);
    wchar_t text[LOG_TEXT_CHARS];
    va_list args;
    va_start(args, format);
    StrPrintfV(text, LOG_TEXT_CHARS, format, args);
    va_end(args);
    if (!IsRepeat(file, line, text))
        Dispatch(severity, text);
}

void LogPrintfThrottled(int severity, const char file[], int line, const char format[], ...) {
    ASSERT(format);
    CheckSeverity(severity);
    wchar_t text[LOG_TEXT_CHARS];
    va_list args;
    va_start(args, format);
    Widen(text, format, args);
    va_end(args);
    if (!IsRepeat(file, line, text))
        Dispatch(severity, text);
}

// The log queue.

// Frees the messages every reader has passed: those in front of the first reader.
static void Purge(CLogState* state) {
    while (LogEntry* head = state->m_entries.Head()) {
        if (head->m_kind == LOG_READER)
            break;
        Delete(head);
    }
}

static void QueueHandler(int severity, const wchar_t text[]) {
    LogEntry* message = NewWithText<LogEntry>(text);
    message->m_kind = (unsigned)severity;
    CLogState* state = State();
    {
        CCritSectLock lock(&state->m_lock);
        // The last reader may have left since this handler was looked up.
        if (state->m_readers) {
            state->m_entries.Link(message);
            return;
        }
    }
    Delete(message);
}

static_assert(sizeof(LogQueue) <= sizeof(LogQueueStorage) && alignof(LogQueue) <= alignof(LogQueueStorage));

LogQueue* LogQueueOpen(LogQueueStorage* storage, unsigned flags) {
    ASSERT(storage);
    ASSERT(!(flags & ~LOG_QUEUE_RETAINED));
    LogQueue* logQ = new (storage) LogQueue();
    logQ->m_entry.m_kind = LOG_READER;
    logQ->m_reserved = 0;
    logQ->m_returned = 0;

    CLogState* state = State();
    CCritSectLock lock(&state->m_lock);
    // No existing node: AFTER links at the head, BEFORE at the tail.
    state->m_entries.Link(&logQ->m_entry, (flags & LOG_QUEUE_RETAINED) ? LIST_LINK_AFTER : LIST_LINK_BEFORE);
    if (!state->m_readers++) {
        auto* slot = state->m_handlers;
        while (slot->load(std::memory_order_relaxed))
            ASSERT(++slot < state->m_handlers + LOG_HANDLERS);
        slot->store(QueueHandler, std::memory_order_release);
    }
    return logQ;
}

void LogAddHandler(FLogHandler handler) {
    ASSERT(handler);
    CLogState* state = State();
    CCritSectLock lock(&state->m_lock);
    auto* slot = state->m_handlers;
    while (slot->load(std::memory_order_relaxed))
        ASSERT(++slot < state->m_handlers + LOG_HANDLERS);
    slot->store(handler, std::memory_order_release);
}

LogQueue* LogQueueCreate(unsigned flags) {
    ASSERT(!(flags & ~LOG_QUEUE_RETAINED));
    return LogQueueOpen((LogQueueStorage*)ExeHeapAlloc(sizeof(LogQueueStorage), 0, __FILE__, __LINE__), flags);
}

const wchar_t* LogQueueGet(LogQueue* logQ, int* severity) {
    ASSERT(logQ);
    ASSERT(severity);
    CLogState* state = State();
    CCritSectLock lock(&state->m_lock);

    LogEntry* result = state->m_entries.Next(&logQ->m_entry);
    for (; result; result = state->m_entries.Next(result)) {
        if (result->m_kind == LOG_READER)
            continue;
        if (!logQ->m_returned)
            break;
        logQ->m_returned = 0;  // handed out by the previous read
    }

    // The reader waits right in front of its result, which keeps the result alive.
    state->m_entries.Link(&logQ->m_entry, LIST_LINK_BEFORE, result);
    Purge(state);

    if (!result) {
        logQ->m_returned = 0;
        *severity = LOG_NUM_LOGTYPES;
        return nullptr;
    }
    logQ->m_returned = 1;
    *severity = (int)result->m_kind;
    return result->Text();
}

void LogQueueClose(LogQueue* logQ) {
    ASSERT(logQ);
    CLogState* state = State();
    CCritSectLock lock(&state->m_lock);
    logQ->~LogQueue();  // unlinks
    Purge(state);
    ASSERT(state->m_readers);
    if (!--state->m_readers) {
        for (auto& slot : state->m_handlers) {
            if (slot.load(std::memory_order_relaxed) == QueueHandler)
                slot.store(nullptr, std::memory_order_release);
        }
    }
}

void LogQueueDestroy(LogQueue* logQ) {
    LogQueueClose(logQ);
    ExeHeapFree(logQ);
}
