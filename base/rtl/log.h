// The log: formatted messages with a severity, from any thread, handed to the
// installed handlers. The log queue is the one handler the log installs
// itself: while readers exist it keeps every message until each reader has
// read past it.
#pragma once

#include <cstdarg>

// Severities are 0 to 3; LogQueueGet reports LOG_NUM_LOGTYPES when no message is left.
const int LOG_INFO = 0;
const int LOG_WARNING = 1;
const int LOG_ERROR = 2;
const int LOG_FATAL = 3;
const int LOG_NUM_LOGTYPES = 4;

// A message holds at most this many characters, its terminator included; longer text is cut.
const unsigned LOG_TEXT_CHARS = 1024;

// The throttled forms drop a text repeated from the same file and line within this window.
const unsigned LOG_THROTTLE_MS = 10000;

// LogQueueCreate: start before every retained message rather than at the end.
const unsigned LOG_QUEUE_RETAINED = 1;

// The narrow forms format narrow text, then widen it through the ANSI code page.
void LogPrintf(int severity, const wchar_t format[], ...);
void LogPrintf(int severity, const char format[], ...) __attribute__((format(ms_printf, 2, 3)));
void LogPrintfV(int severity, const wchar_t format[], va_list args);

// file is compared as a pointer: pass __FILE__.
void LogPrintfThrottled(int severity, const char file[], int line, const wchar_t format[], ...);
void LogPrintfThrottled(int severity, const char file[], int line, const char format[], ...)
    __attribute__((format(ms_printf, 4, 5)));

// A receiver of every message besides the queue, for the life of the
// process: called on the logging thread, outside the log's lock.
using FLogHandler = void (*)(int severity, const wchar_t text[]);
void LogAddHandler(FLogHandler handler);

// A reader of the log queue. A returned text stays valid until the reader's
// next LogQueueGet or LogQueueDestroy. One reader serves one thread at a time.
struct LogQueue;

LogQueue* LogQueueCreate(unsigned flags);
// A reader in storage the caller keeps, for the crash report, which must not
// take from the heap. It goes with LogQueueClose, not LogQueueDestroy.
struct LogQueueStorage {
    void* words[6];
};
LogQueue* LogQueueOpen(LogQueueStorage* storage, unsigned flags);
void LogQueueClose(LogQueue* logQ);
// The next message and its severity; null and LOG_NUM_LOGTYPES when none is left.
const wchar_t* LogQueueGet(LogQueue* logQ, int* severity);
void LogQueueDestroy(LogQueue* logQ);
