// The report writer shared by assertion, exception and thread-dump reports.
#pragma once

#include <windows.h>

#include <cstdint>

const unsigned ERR_REPORT_TEXT_BYTES = 0x80000;
const unsigned ERR_PATH_CHARS = 260;

// One per report, from the page allocator: the heap may be what failed.
struct ErrReport {
    unsigned used;
    wchar_t logPath[ERR_PATH_CHARS];  // the user data folder plus "Karnwork.log"
    char text[ERR_REPORT_TEXT_BYTES];
    char terminator;
};

ErrReport* ErrReportAlloc();
void ErrReportFree(ErrReport* report);

// Formats at the end of the text, cut at the buffer's end; a line feed without
// a carriage return before it becomes a space.
void ErrReportPrintf(ErrReport* report, const char format[], ...) __attribute__((format(ms_printf, 2, 3)));
void ErrReportSectionLine(ErrReport* report, const char name[]);
// Bytes as text: themselves when printable, else '.'; nothing when they would not fit.
void ErrReportPrintable(ErrReport* report, const uint8_t bytes[], unsigned count);
// Raw text, as much as fits.
void ErrReportAppend(ErrReport* report, const char text[], unsigned bytes);

// The symbol reader of one report: the image-help library over this process.
struct ErrSymbols;
ErrSymbols* ErrSymbolsStart();
void ErrSymbolsStop(ErrSymbols* symbols);
const char* ErrSymbolsProgramName(ErrSymbols* symbols);  // the program's file name
// The call trace from the context, with the symbol of each frame when known.
void ErrWriteTrace(ErrReport* report, ErrSymbols* symbols, const CONTEXT* context);

void ErrWriteHeader(ErrReport* report);
void ErrWriteThread(ErrReport* report, ErrSymbols* symbols, HANDLE thread, const wchar_t name[],
                    const CONTEXT* context, bool registerDumps);
void ErrWriteLogs(ErrReport* report);
void ErrWriteCrashInfo(ErrReport* report);
// Appends the text to the report log file; skipped when it cannot be opened.
void ErrReportAppendToLog(const ErrReport* report);
// Copies memory of this process; false when any of it is unreadable.
bool ErrReadMemory(const void* address, void* dst, unsigned bytes);
