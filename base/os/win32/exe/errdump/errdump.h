// Crash reports: failed assertions and unhandled exceptions end in a text
// report appended to "Karnwork.log" in the user data folder, the crash dialog,
// a minidump "Crash.dmp", and the end of the process with exit code 1.
#pragma once

#include <windows.h>

// Hooks the reporter into the assertion and installs the top-level exception
// filter. The program entry and the tests call it; the report code is not
// linked otherwise.
void ErrDumpInstall();

// Writes the report for an exception and returns the filter decision: a
// breakpoint is stepped over (continue), everything else executes the handler.
LONG WINAPI ErrReportException(EXCEPTION_POINTERS* pointers);
// For filters around calls that may meet a stray breakpoint instruction: steps
// over it (continue); a breakpoint followed by a return or another breakpoint,
// and every other exception, execute the handler.
LONG ErrBreakpointFilter(EXCEPTION_POINTERS* pointers);

// Appends a named section to the text every later report carries.
void ErrReportSection(const char title[], const char text[]);

// The watchdog's dump of the listed threads, appended to the report log; the
// program goes on. The threads are suspended while they are read; the calling
// thread may be among them.
struct ErrDumpThread {
    HANDLE handle;
    const wchar_t* name;
};
void ErrWriteDump(const ErrDumpThread threads[], unsigned count);
