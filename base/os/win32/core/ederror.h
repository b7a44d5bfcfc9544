// The fatal assertion: every failed check of the program ends here.
#pragma once

// Never returns. A null file stands for this module's own source path.
[[noreturn]] void ErrAssert(const char expr[], const char file[], int line);

// The crash reporter hooks in here; it runs before the process ends.
// The hook must not return control to the failing code.
using FErrReport = void (*)(const char kind[], const char expr[], const char file[], int line);
void ErrSetReportProc(FErrReport proc);

// A thread that fails while another thread reports waits here and never
// returns. The report may need a lock the waiting thread holds, so the wait
// is bounded: unless the reporter calls ErrReportWritten within the limit,
// the waiting thread ends the process itself, with exit code 1.
const unsigned ERR_REPORT_LIMIT_MS = 60000;
[[noreturn]] void ErrAwaitReport();
// The reporter's report is safe on disk; what follows (the dialog) may wait for the user.
void ErrReportWritten();

// The file is the tree-relative source path (the build maps __FILE__ to it).
#define ASSERT(expr) ((expr) ? (void)0 : ErrAssert(#expr, __FILE__, __LINE__))
// Only where the report must carry a fixed text rather than the expression.
#define ASSERT_TEXT(expr, text) ((expr) ? (void)0 : ErrAssert(text, __FILE__, __LINE__))
#define ASSERT_SWITCH_UNREACHED(var) \
    ErrAssert("No valid case for switch variable '" #var "'", __FILE__, __LINE__)
