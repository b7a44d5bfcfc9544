/*
 * Turns failed assertions, unhandled exceptions and a watchdog's request into text reports in the
 * log. ErrDumpInstall hooks up the first two; both build a report in a page-allocated buffer,
 * append it to the log, run the dialog and then write the minidump. A per-thread pointer marks a
 * report in progress, so a failure while writing closes that report instead of starting another. A
 * stack overflow is reported from a helper thread while the faulting one waits. ErrWriteDump
 * shares the writing functions but shows no dialog.
 */
#include "base/os/win32/exe/errdump/errdump.h"

#include <dbghelp.h>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/exe/errdump/errdialog.h"
#include "base/os/win32/exe/errdump/errreport.h"
#include "base/os/win32/exe/errdump/errtest.h"
#include "base/os/win32/osfolder.h"
#include "base/os/win32/osguard.h"
#include "base/rtl/path.h"

// An exception brings no source position, so the dialog gets this fixed name and line instead; an
// assertion without a file borrows the name.
static const char s_exceptionFile[] = "base\\os\\win32\\exe\\errdump\\ederror";
const int EXCEPTION_REPORT_LINE = 1085;
const DWORD CODE_BREAKPOINT = 0x80000003;
const DWORD CODE_ACCESS_VIOLATION = 0xC0000005;
const DWORD CODE_STACK_OVERFLOW = 0xC00000FD;
const unsigned OVERFLOW_STACK_BYTES = 64 * 1024;
const DWORD MINIDUMP_INDIRECT_MEMORY = 0x40;

static FErrDialog volatile s_dialog = ErrShowCrashDialog;
static bool volatile s_minidump = true;

void ErrDumpSetDialogProc(FErrDialog proc) {
    s_dialog = proc ? proc : ErrShowCrashDialog;
}

void ErrDumpTestSetMinidump(bool write) {
    s_minidump = write;
}

static void StepOverBreakpoint(CONTEXT* context) {
#if defined(_WIN64)
    // The breakpoint instruction is one byte long and the saved instruction pointer still points
    // at it, so resuming without the step would hit it again: 0x401000 becomes 0x401001.
    ++context->Rip;
#else
    ++context->Eip;
#endif
}

// A top-most pop-up (a full-screen game window) would hide the dialog.
static void HideTopMostPopup() {
    HWND active = GetActiveWindow();
    if (!active)
        return;
    if ((GetWindowLongW(active, GWL_STYLE) & WS_POPUP) && (GetWindowLongW(active, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
        SetWindowPos(active, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ShowWindow(active, SW_HIDE);
    }
}

// threadId names the faulting thread, which the report may not run on.
static void WriteMinidump(EXCEPTION_POINTERS* pointers, DWORD threadId) {
    using FMiniDumpWriteDump = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, DWORD, MINIDUMP_EXCEPTION_INFORMATION*, void*,
                                             void*);
    HMODULE dbghelp = LoadLibraryA("DbgHelp.dll");
    if (!dbghelp)
        return;
    if (auto writeDump = (FMiniDumpWriteDump)(void*)GetProcAddress(dbghelp, "MiniDumpWriteDump")) {
        wchar_t folder[ERR_PATH_CHARS], path[ERR_PATH_CHARS];
        OsGetUserDataDir(ERR_PATH_CHARS, folder);
        PathCombine(path, folder, L"Crash.dmp", ERR_PATH_CHARS);
        // Each crash replaces the previous dump, unlike the log, which grows.
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            // FALSE says that the pointers are addresses in this process. An assertion passes null
            // pointers and gets a dump without exception information.
            MINIDUMP_EXCEPTION_INFORMATION exception = {threadId, pointers, FALSE};
            writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, MINIDUMP_INDIRECT_MEMORY,
                      pointers ? &exception : nullptr, nullptr, nullptr);
            CloseHandle(file);
        }
    }
    FreeLibrary(dbghelp);
}

static void ShowReport(ErrReport* report, ErrSymbols* symbols, const char title[], const char file[], int line,
                       EXCEPTION_POINTERS* pointers, DWORD threadId) {
    // The log comes first: the dialog may reuse the tail of the text buffer for mail parameters,
    // and a failure in the dialog or the dump then no longer costs the report.
    ErrReportAppendToLog(report);
    ErrReportWritten();
    HideTopMostPopup();
    s_dialog(ErrSymbolsProgramName(symbols), title, file, line, ERR_REPORT_TEXT_BYTES, report->text);
    if (s_minidump)
        WriteMinidump(pointers, threadId);
}

// Everything after the first line of a report.
static void WriteBody(ErrReport* report, ErrSymbols* symbols, const CONTEXT* context, bool registerDumps) {
    ErrWriteHeader(report);
    ErrWriteThread(report, symbols, GetCurrentThread(), L"", context, registerDumps);
    ErrWriteLogs(report);
    ErrWriteCrashInfo(report);
}

// The report this thread is writing. Writing one can fail in turn (the heap
// is exhausted, memory is broken): the nested failure then ends the outer
// report where it stands, keeping what it has, instead of recursing.
static thread_local ErrReport* t_report;

static bool EndNestedReport(const char what[]) {
    ErrReport* outer = t_report;
    if (!outer)
        return false;
    // Cleared before the writing, so a further failure in these lines does not come back to the
    // same report.
    t_report = nullptr;
    ErrReportPrintf(outer, "\r\n*--> Crash <--*\r\n%s\r\n", what);
    ErrReportAppendToLog(outer);
    ErrReportWritten();
    return true;
}

static void ReportAssertion(const char[], const char expr[], const char file[], int line) {
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_FULL;
    // Taken before the report work, so the registers and stack position are still close to the
    // failed assertion.
    RtlCaptureContext(&context);
    if (!file)
        file = s_exceptionFile;
    if (EndNestedReport(expr))
        return;
    ErrReport* report = ErrReportAlloc();
    if (!report)
        return;
    t_report = report;
    ErrReportSectionLine(report, "Crash");
    ErrReportPrintf(report, "%s: %s\r\n%s(%d)\r\n", "Assertion", expr, file, line);
    ErrSymbols* symbols = ErrSymbolsStart();
    WriteBody(report, symbols, &context, true);
    // Reset before the dialog: the text is complete, so a failure during logging, dialog or dump
    // gets a report of its own.
    t_report = nullptr;
    ShowReport(report, symbols, "Assertion", file, line, nullptr, GetCurrentThreadId());
    ErrSymbolsStop(symbols);
    ErrReportFree(report);
}

static void ReportException(EXCEPTION_POINTERS* pointers, DWORD threadId) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    if (EndNestedReport("Exception"))
        return;
    ErrReport* report = ErrReportAlloc();
    if (!report)
        return;
    t_report = report;
    ErrReportSectionLine(report, "Crash");
    ErrReportPrintf(report, "%s: %08x %s\r\n", "Exception", (unsigned)record->ExceptionCode, "");
    // For this code the system passes two values: the kind of access, 1 for a write, and the
    // address. A write through a null pointer prints "Memory at address 00000000 could not be
    // written".
    if (record->ExceptionCode == CODE_ACCESS_VIOLATION && record->NumberParameters >= 2)
        ErrReportPrintf(report, "Memory at address %08llx could not be %s\r\n",
                        (unsigned long long)record->ExceptionInformation[1],
                        record->ExceptionInformation[0] == 1 ? "written" : "read");
    ErrSymbols* symbols = ErrSymbolsStart();
    WriteBody(report, symbols, pointers->ContextRecord, record->ExceptionCode != CODE_STACK_OVERFLOW);
    t_report = nullptr;
    ShowReport(report, symbols, "Exception", s_exceptionFile, EXCEPTION_REPORT_LINE, pointers, threadId);
    ErrSymbolsStop(symbols);
    ErrReportFree(report);
}

// Carries the faulting thread's id along, since the helper thread would otherwise see its own.
struct OverflowReport {
    EXCEPTION_POINTERS* pointers;
    DWORD threadId;
};

static DWORD WINAPI ReportOnFreshStack(void* param) {
    auto overflow = (OverflowReport*)param;
    ReportException(overflow->pointers, overflow->threadId);
    return 0;
}

LONG WINAPI ErrReportException(EXCEPTION_POINTERS* pointers) {
    DWORD code = pointers->ExceptionRecord->ExceptionCode;
    if (code == CODE_BREAKPOINT) {
        StepOverBreakpoint(pointers->ContextRecord);
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (code == CODE_STACK_OVERFLOW) {
        // The faulting stack has no room left: the report runs on a stack of
        // its own, from the page allocator.
        OverflowReport overflow = {pointers, GetCurrentThreadId()};
        HANDLE thread = CreateThread(nullptr, OVERFLOW_STACK_BYTES, ReportOnFreshStack, &overflow, 0, nullptr);
        if (thread) {
            // The wait has no time limit because the helper reads overflow, which lives in this
            // frame, and the exception data of this stopped thread.
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }
    } else {
        ReportException(pointers, GetCurrentThreadId());
    }
    return EXCEPTION_EXECUTE_HANDLER;
}

// The process ends with the same code as after an assertion.
// Guarded calls into outside libraries come first.
static LONG WINAPI TopLevelFilter(EXCEPTION_POINTERS* pointers) {
    if (OsGuardFilter(pointers) == EXCEPTION_CONTINUE_EXECUTION)
        return EXCEPTION_CONTINUE_EXECUTION;
    LONG result = ErrReportException(pointers);
    // A stepped-over breakpoint returns continue and lets the program run on; everything else ends
    // here, without unwinding or exit handlers.
    if (result == EXCEPTION_EXECUTE_HANDLER)
        TerminateProcess(GetCurrentProcess(), 1);
    return result;
}

LONG ErrBreakpointFilter(EXCEPTION_POINTERS* pointers) {
    if (pointers->ExceptionRecord->ExceptionCode != CODE_BREAKPOINT)
        return EXCEPTION_EXECUTE_HANDLER;
    uint8_t code[2];
    // Decides by the two bytes at the fault: CC C3 and CC CC go to the handler, while CC 90 is
    // stepped over. ErrReadMemory fails instead of faulting on an unreadable address, and that
    // case is stepped over too.
    if (ErrReadMemory(pointers->ExceptionRecord->ExceptionAddress, code, 2) && code[0] == 0xCC &&
        (code[1] == 0xC3 || code[1] == 0xCC))
        return EXCEPTION_EXECUTE_HANDLER;
    StepOverBreakpoint(pointers->ContextRecord);
    return EXCEPTION_CONTINUE_EXECUTION;
}

// Whether the handle is the calling thread's. The system call behind it is
// newer than some systems the program runs on.
static bool IsCallingThread(HANDLE thread) {
    using FGetThreadId = DWORD(WINAPI*)(HANDLE);
    static const auto s_getThreadId =
        (FGetThreadId)(void*)GetProcAddress(GetModuleHandleW(L"kernel32"), "GetThreadId");
    return s_getThreadId && s_getThreadId(thread) == GetCurrentThreadId();
}

void ErrWriteDump(const ErrDumpThread threads[], unsigned count) {
    ASSERT(threads || !count);
    ErrReport* report = ErrReportAlloc();
    if (!report)
        return;
    ErrReportSectionLine(report, "Crash");
    ErrReportPrintf(report, "%s\r\n", "Check Deadlock");
    // Buffer, symbols and header are ready before the threads are stopped: a suspended thread may
    // hold a lock that this work would wait for.
    ErrSymbols* symbols = ErrSymbolsStart();
    ErrWriteHeader(report);
    // Suspending the calling thread would never return: it is read in place.
    for (unsigned i = 0; i < count; ++i)
        if (!IsCallingThread(threads[i].handle))
            SuspendThread(threads[i].handle);
    for (unsigned i = 0; i < count; ++i) {
        CONTEXT context = {};
        context.ContextFlags = CONTEXT_FULL;
        // A thread whose registers cannot be read is left out of the dump but still goes through
        // the resume loop below.
        if (IsCallingThread(threads[i].handle))
            RtlCaptureContext(&context);
        else if (!GetThreadContext(threads[i].handle, &context))
            continue;
        ErrWriteThread(report, symbols, threads[i].handle, threads[i].name ? threads[i].name : L"", &context, true);
    }
    // Mirrors the suspend loop, since suspensions are counted per thread. The log is written only
    // afterwards, with the threads running again.
    for (unsigned i = 0; i < count; ++i)
        if (!IsCallingThread(threads[i].handle))
            ResumeThread(threads[i].handle);
    ErrReportAppendToLog(report);
    ErrReportFree(report);
    ErrSymbolsStop(symbols);
}

void ErrDumpInstall() {
    ErrSetReportProc(ReportAssertion);
    // The filter covers the whole process and replaces one set earlier.
    SetUnhandledExceptionFilter(TopLevelFilter);
}
