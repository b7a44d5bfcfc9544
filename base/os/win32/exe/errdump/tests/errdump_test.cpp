/*
 * Checks the crash reporter by crashing for real and reading the log and minidump it leaves. A
 * death test runs its crash in a child process, where PrepareCrash installs the reporter; the
 * parent checks the exit code and the line QuietDialog wrote to stderr, then reads the files. Both
 * processes use the folder of ReportDir, handed down through the environment and cleared of old
 * reports by the ErrDump fixture. The other tests call the breakpoint filter, the report text, the
 * log section and the thread dump within the test process.
 */
#include "base/os/win32/exe/errdump/errdump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/core/exeheaptest.h"
#include "base/os/win32/exe/errdump/errreport.h"
#include "base/os/win32/exe/errdump/errtest.h"
#include "base/os/win32/osfolder.h"
#include "base/os/win32/osguard.h"
#include "base/os/win32/ossysinfo.h"
#include "base/rtl/log.h"

namespace {

// One user data folder per test program, shared with its death-test children
// through the environment: reports never go into the real one.
const std::wstring& ReportDir() {
    // Decided once per process, by the first call. In the parent that call also sets the variable,
    // so a child started later takes the branch above the temporary path.
    static std::wstring s_dir = [] {
        wchar_t value[MAX_PATH];
        if (GetEnvironmentVariableW(L"QM_ERRDUMP_TEST_DIR", value, MAX_PATH))
            return std::wstring(value);
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps test programs running side by side apart. The backslash at the end
        // is needed, because callers append file names directly.
        std::wstring dir = std::wstring(temp) + L"qmerrdump-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        SetEnvironmentVariableW(L"QM_ERRDUMP_TEST_DIR", dir.c_str());
        return dir;
    }();
    return s_dir;
}

// The test program that made the folder removes it; its death-test children
// find it in the environment.
class CReportDirRemover : public testing::Environment {
public:
    // Must run before the first call of ReportDir, which sets the variable itself; after that the
    // parent would look like a child and leave the folder behind. Asked with no buffer, the call
    // returns zero only when there is nothing to read.
    CReportDirRemover() : m_owner(!GetEnvironmentVariableW(L"QM_ERRDUMP_TEST_DIR", nullptr, 0)) {}
    void TearDown() override {
        if (!m_owner)
            return;
        // The files go first, since only an empty folder can be removed.
        for (const wchar_t* name : {L"Karnwork.log", L"Crash.dmp"})
            DeleteFileW((ReportDir() + name).c_str());
        RemoveDirectoryW(ReportDir().c_str());
    }

private:
    bool m_owner;
};
// Registered during static initialisation, before any test runs; the test framework takes
// ownership of the object.
testing::Environment* const s_remover = testing::AddGlobalTestEnvironment(new CReportDirRemover);

// A missing file reads as empty, so comparing Log() with "" also covers the case that no report
// was written.
std::string ReadWholeFile(const std::wstring& path) {
    std::string text;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return text;
    char buf[65536];
    DWORD read;
    // A successful read of zero bytes is the end of the file.
    while (ReadFile(file, buf, sizeof(buf), &read, nullptr) && read)
        text.append(buf, read);
    CloseHandle(file);
    return text;
}

// Replaces the dialog by one line that the death tests match, "dialog:program:title:file(line)".
// It is flushed because the process ends soon after.
void QuietDialog(const char program[], const char title[], const char file[], int line, unsigned, char[]) {
    fprintf(stderr, "dialog:%s:%s:%s(%d)\n", program, title, file, line);
    fflush(stderr);
}

// A full-screen game window in front of everything, and what the dialog saw of it.
HWND s_popup;
// Starts at -1, so a dialog that was never called differs from one that saw the window hidden,
// which gives 0.
int s_popupVisibleAtDialog = -1;

void PopupCheckingDialog(const char program[], const char title[], const char file[], int line, unsigned bytes,
                         char report[]) {
    s_popupVisibleAtDialog = IsWindowVisible(s_popup);
    QuietDialog(program, title, file, line, bytes, report);
}

class ErrDump : public testing::Test {
protected:
    // The child of a death test starts the program again and comes through here too, so the
    // replaced dialog and the folder hold there as well. The old files are deleted before the
    // crash, never after it.
    void SetUp() override {
        OsSetUserDataDir(ReportDir().c_str());
        ErrDumpSetDialogProc(QuietDialog);
        // Off by default; a test that wants the minidump turns it on inside its child.
        ErrDumpTestSetMinidump(false);
        OsSystemInfo info = {};
        info.version = OS_SYSTEM_INFO_VERSION;
        info.size = OS_SYSTEM_INFO_BYTES;
        info.processors = 2;
        ErrDumpTestSetSystemInfo(info);
        DeleteFileW(LogPath().c_str());
        DeleteFileW((ReportDir() + L"Crash.dmp").c_str());
    }
    static std::wstring LogPath() { return ReportDir() + L"Karnwork.log"; }
    static std::string Log() { return ReadWholeFile(LogPath()); }
};

// Child-side preparation of a crashing test: the reporter, a log reader that
// keeps messages for the report, a retained message and a crash-info section.
// Only the full report measures the machine; the others take the fixture's.
void PrepareCrash(bool measureMachine = false) {
    // The empty description replaces the fixture's, so the machine is measured.
    if (measureMachine)
        ErrDumpTestSetSystemInfo(OsSystemInfo{});
    ErrDumpInstall();
    // Created before the message is printed, so that there is a queue to keep it for the report.
    LogQueueCreate(0);
    LogPrintf(LOG_ERROR, "retained %s", "marker");
    ErrReportSection("Test Section", "section text");
}

// Kept out of line so that it has a frame of its own: the trace is searched for its name. The text
// of the condition, "count == 3", appears in the report too.
__attribute__((noinline)) void FailingCheck(int count) {
    PrepareCrash(true);
    ASSERT(count == 3);
}

// Volatile, so the compiler cannot know the address and must emit the access. 16 is the 00000010
// that the report of the failed write shows.
volatile uintptr_t s_badAddress = 16;

__attribute__((noinline)) void WriteThroughBadPointer() {
    PrepareCrash();
    *(volatile int*)s_badAddress = 1;
}

volatile unsigned s_neverReached = ~0u;

// Recurses until the stack is gone. Each call takes at least 4096 bytes, so one megabyte lasts for
// fewer than 256 calls. The volatile array keeps the frame, and the addition after the call keeps
// the recursion from becoming a loop.
__attribute__((noinline)) unsigned Overflow(unsigned depth) {
    // The exit that makes the recursion look finite to the compiler; the stack ends long before
    // depth gets there.
    if (depth == s_neverReached)
        return 0;
    volatile char frame[4096];
    frame[0] = (char)depth;
    return Overflow(depth + 1) + frame[0];
}

uint64_t GetIp(const CONTEXT& context) {
#if defined(_WIN64)
    return context.Rip;
#else
    return context.Eip;
#endif
}

void SetIp(CONTEXT* context, const void* ip) {
#if defined(_WIN64)
    context->Rip = (uintptr_t)ip;
#else
    context->Eip = (uintptr_t)ip;
#endif
}

}  // namespace

using ErrDumpDeath = ErrDump;

// The full report of a failed assertion, with a measured machine and a minidump. The child must
// end with exit code 1 after the dialog.
TEST_F(ErrDumpDeath, AssertionReport) {
    EXPECT_EXIT(
        {
            ErrDumpTestSetMinidump(true);
            FailingCheck(2);
        },
        testing::ExitedWithCode(1),
                "dialog:.*errdump_tests.exe:Assertion:base/os/win32/exe/errdump/tests/errdump_test.cpp\\(\\d+\\)");
    std::string log = Log();
    // Each piece is searched for on its own, so their order in the log is not checked.
    const char* expected[] = {
        "*--> Crash <--*\r\nAssertion: count == 3\r\nbase/os/win32/exe/errdump/tests/errdump_test.cpp(",
        "App: Qm.exe\r\nBaseAddr: ",
        "\r\nProgramId: 1\r\nBuild: ",
        "\r\nFlags: 0\r\n\r\n*--> System <--*\r\nName: ",
        "\r\nOSVersion: 6.1 (64 bit)\r\n\r\n",
        "*--> Thread 0x",
        sizeof(void*) == 8 ? " <--*\r\nrax=" : " <--*\r\neax=",
        "*--> Code <--*\r\n",
        "*--> Trace <--*\r\nPc:",
        "FailingCheck",
        "*--> Stack <--*\r\n",
        "*--> Error Logs <--*\r\n",
        "(2) retained marker\r\n",
        "*--> Test Section <--*\r\nsection text\r\n",
    };
    for (const char* text : expected)
        EXPECT_NE(log.find(text), std::string::npos) << text;
    // The first line feed in the log must belong to a carriage return and line feed pair.
    EXPECT_EQ(log.find('\n'), log.find("\r\n") + 1);
    // Memory around a register: its name and offset, an address as wide as a pointer, four words.
    std::string dumpLine = "\r\n[er][a-z]{2} \\+0 [0-9A-F]{" + std::to_string(2 * sizeof(void*)) +
                           "}  [0-9a-f]{8} [0-9a-f]{8} [0-9a-f]{8} [0-9a-f]{8} \r\n";
    // Needs at least one general register that points at readable memory. The address comes from
    // %p in capitals, padded to the pointer's width, the words from %08x in small letters.
    EXPECT_TRUE(std::regex_search(log, std::regex(dumpLine))) << dumpLine;
    // A minidump file starts with the signature "MDMP".
    EXPECT_EQ(ReadWholeFile(ReportDir() + L"Crash.dmp").substr(0, 4), "MDMP");
    // The log goes to the output only on failure, cut to its first 6000 characters.
    if (HasFailure())
        printf("%s\n", log.substr(0, 6000).c_str());
}

TEST_F(ErrDumpDeath, WriteViolationWithMinidump) {
    EXPECT_EXIT(
        {
            ErrDumpTestSetMinidump(true);
            WriteThroughBadPointer();
        },
        testing::ExitedWithCode(1), "dialog:.*:Exception:base.os.win32.exe.errdump.ederror\\(1085\\)");
    std::string log = Log();
    // c0000005 is the access violation code. The exception record tells a write from a read and
    // gives the address, here the 16 of s_badAddress.
    EXPECT_NE(log.find("*--> Crash <--*\r\nException: c0000005 \r\nMemory at address 00000010 could not be written\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("WriteThroughBadPointer"), std::string::npos);
    EXPECT_NE(log.find("(2) retained marker\r\n"), std::string::npos);
    std::string dump = ReadWholeFile(ReportDir() + L"Crash.dmp");
    EXPECT_EQ(dump.substr(0, 4), "MDMP");
}

// Called from a subsystem's own filter: reports and leaves the end to the caller.
TEST_F(ErrDump, ExceptionReportReturnsTheDecision) {
    ErrReportSection("Caller Section", "added before the report");
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_FULL;
    // A real context of this thread, so the trace and the dumps have live memory to read.
    RtlCaptureContext(&context);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = 0xC0000005;
    // An access violation carries two values: the kind of access, 0 for a read, and the address.
    record.NumberParameters = 2;
    record.ExceptionInformation[0] = 0;  // a read
    record.ExceptionInformation[1] = 0x20;
    EXCEPTION_POINTERS pointers = {&record, &context};
    // Stands for a full-screen game. It must be the active window before the report starts, which
    // the check below makes sure of.
    s_popup = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"game", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(s_popup, nullptr);
    SetActiveWindow(s_popup);
    ASSERT_EQ(GetActiveWindow(), s_popup);
    ErrDumpSetDialogProc(PopupCheckingDialog);
    // The replaced dialog writes in this process, not in a child, so its line has to be captured
    // here.
    testing::internal::CaptureStderr();
    // The report returns its decision to the caller and does not end the process.
    EXPECT_EQ(ErrReportException(&pointers), EXCEPTION_EXECUTE_HANDLER);
    // Hidden by the time the dialog opened, and no longer topmost afterwards, so it cannot cover
    // the dialog.
    EXPECT_EQ(s_popupVisibleAtDialog, FALSE);
    EXPECT_FALSE(GetWindowLongW(s_popup, GWL_EXSTYLE) & WS_EX_TOPMOST);
    DestroyWindow(s_popup);
    ErrDumpSetDialogProc(QuietDialog);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(":Exception:base\\os\\win32\\exe\\errdump\\ederror(1085)"),
              std::string::npos);
    std::string log = Log();
    // The crash heading opens the log although the caller's section was added earlier.
    EXPECT_EQ(log.find("*--> Crash <--*\r\nException: c0000005 \r\nMemory at address 00000020 could not be read\r\n"),
              0u);
    EXPECT_NE(log.find("*--> Caller Section <--*\r\nadded before the report\r\n"), std::string::npos);
    // The fixture turned the minidump off, so no file may appear.
    EXPECT_EQ(GetFileAttributesW((ReportDir() + L"Crash.dmp").c_str()), INVALID_FILE_ATTRIBUTES);

    // A breakpoint is stepped over without a report.
    DeleteFileW(LogPath().c_str());
    // The breakpoint code. The same record and context are used again, and the log was deleted so
    // that a new report would show.
    record.ExceptionCode = 0x80000003;
    uint64_t ip = GetIp(context);
    EXPECT_EQ(ErrReportException(&pointers), EXCEPTION_CONTINUE_EXECUTION);
    // Moved past the one-byte breakpoint instruction; with the old address it would be hit again.
    EXPECT_EQ(GetIp(context), ip + 1);
    EXPECT_EQ(Log(), "");
}

// The report has to be written although the failing thread has used up its stack.
TEST_F(ErrDumpDeath, StackOverflowReportsWithoutRegisterDumps) {
    EXPECT_EXIT(
        {
            PrepareCrash();
            Overflow(0);
        },
        testing::ExitedWithCode(1), "dialog:.*:Exception:");
    std::string log = Log();
    // Unlike an access violation, this code is followed by no line about a memory address.
    EXPECT_EQ(log.find("*--> Crash <--*\r\nException: c00000fd \r\n"), 0u);
    EXPECT_NE(log.find("*--> Trace <--*\r\nPc:"), std::string::npos);
    // A 64-bit register dump would contain this text: the offset +0, then the leading zeros of a
    // user-mode address.
    EXPECT_EQ(log.find(" +0 0000"), std::string::npos);
    EXPECT_NE(log.find("(2) retained marker\r\n"), std::string::npos);
}

namespace {
// The record is good, but the context pointer holds the address 16, so the first read through it
// faults inside the reporter.
void ReportWithUnreadableContext() {
    PrepareCrash();
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = 0xC0000094;
    EXCEPTION_POINTERS pointers = {&record, (CONTEXT*)s_badAddress};
    ErrReportException(&pointers);
}
}  // namespace

// A fault while reporting (here a context that cannot be read) ends the
// report with what it has.
TEST_F(ErrDumpDeath, FailureWhileReportingKeepsTheReport) {
    // The empty pattern accepts any output; what counts is exit code 1 and the log.
    EXPECT_EXIT(ReportWithUnreadableContext(), testing::ExitedWithCode(1), "");
    std::string log = Log();
    // The crash heading and the header need no context, so they are in the log before the fault.
    EXPECT_EQ(log.find("*--> Crash <--*\r\nException: c0000094 \r\nApp: Qm.exe\r\n"), 0u);
    // The second fault adds a short crash section of its own after the text written so far.
    EXPECT_NE(log.find("\r\n*--> Crash <--*\r\nException\r\n"), std::string::npos);
}

namespace {

// Allocates until the heap runs out, then fails again and again.
DWORD WINAPI AllocateForever(void*) {
    // Each block is freed at once, so the loop does not use up memory by itself; the failure comes
    // from the limit set with ExeHeapTestExhaustAfter.
    for (;;)
        FREE(ALLOC(256));
}

// A thread that keeps the process alive; one still alive after the limit ends it with exit code 7.
DWORD WINAPI EndHungProcessLater(void*) {
    // Nobody sets this event, so the wait below lasts its full 30 seconds.
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    WaitForSingleObject(never, 30000);
    // Code 7 differs from the 1 that the test expects, so a hang shows up as a failure and does
    // not block the run.
    TerminateProcess(GetCurrentProcess(), 7);
    return 0;
}

}  // namespace

// Once the heap is exhausted every later allocation fails too, on every thread:
// the report needs none, is written whole, and the process ends.
TEST_F(ErrDumpDeath, OutOfMemoryIsReportedWithTheHeapExhausted) {
    // PrepareCrash and the threads come before the limit, because they may need memory themselves.
    // Two threads and the main one then allocate at once, so several can fail while one report is
    // being written.
    EXPECT_EXIT(
        {
            PrepareCrash(true);
            CloseHandle(CreateThread(nullptr, 0, EndHungProcessLater, nullptr, 0, nullptr));
            for (int i = 0; i < 2; ++i)
                CloseHandle(CreateThread(nullptr, 0, AllocateForever, nullptr, 0, nullptr));
            ExeHeapTestExhaustAfter(1000);
            AllocateForever(nullptr);
        },
        testing::ExitedWithCode(1), "dialog:.*:Assertion:base/os/win32/exe/errdump/tests/errdump_test.cpp");
    std::string log = Log();
    EXPECT_EQ(log.find("*--> Crash <--*\r\nAssertion: Out of memory\r\nbase/os/win32/exe/errdump/tests/"), 0u);
    for (const char* text : {"*--> System <--*\r\n", "*--> Trace <--*\r\nPc:", "(2) retained marker\r\n",
                             "*--> Test Section <--*\r\nsection text\r\n"})
        EXPECT_NE(log.find(text), std::string::npos) << text;
    // A second crash heading would mean that the report itself had run out of memory.
    EXPECT_EQ(log.find("\r\n*--> Crash <--*\r\nOut of memory\r\n"), std::string::npos);
    if (HasFailure())
        printf("%s\n", log.substr(0, 6000).c_str());
}

// A fault inside a guarded call belongs to the guard: the call returns false, printed as 0, and
// the program goes on to its own exit code 5. The empty log shows that the installed reporter
// stayed out.
TEST_F(ErrDumpDeath, GuardedCallIsNotReported) {
    EXPECT_EXIT(
        {
            ErrDumpInstall();
            bool completed = OsCallGuarded([](void*) { *(volatile int*)s_badAddress = 1; }, nullptr);
            fprintf(stderr, "guarded call completed %d\n", completed);
            fflush(stderr);
            _exit(5);
        },
        testing::ExitedWithCode(5), "guarded call completed 0");
    EXPECT_EQ(Log(), "");
}

// Getting as far as exit code 7 proves that execution went on after the breakpoint.
TEST_F(ErrDumpDeath, StrayBreakpointIsSteppedOver) {
    EXPECT_EXIT(
        {
            ErrDumpInstall();
            __asm__ volatile("int3");
            fprintf(stderr, "stepped over\n");
            fflush(stderr);
            _exit(7);
        },
        testing::ExitedWithCode(7), "stepped over");
    EXPECT_EQ(Log(), "");
}

// Calls the filter directly with made-up records. Codes other than the breakpoint's go to the
// handler; for a breakpoint the bytes at its address decide, and an address that cannot be read
// counts as one to step over.
TEST(ErrBreakpointFilter, Decisions) {
    static const uint8_t s_code[][2] = {{0xCC, 0xC3}, {0xCC, 0xCC}, {0xCC, 0x90}, {0x90, 0xC3}};
    struct Case {
        DWORD code;
        const void* address;
        LONG result;
    } cases[] = {
        {0xC0000005, s_code[2], EXCEPTION_EXECUTE_HANDLER},
        {0x80000003, s_code[0], EXCEPTION_EXECUTE_HANDLER},
        {0x80000003, s_code[1], EXCEPTION_EXECUTE_HANDLER},
        {0x80000003, s_code[2], EXCEPTION_CONTINUE_EXECUTION},
        {0x80000003, s_code[3], EXCEPTION_CONTINUE_EXECUTION},
        {0x80000003, nullptr, EXCEPTION_CONTINUE_EXECUTION},  // unreadable
    };
    for (const Case& c : cases) {
        EXCEPTION_RECORD record = {};
        record.ExceptionCode = c.code;
        record.ExceptionAddress = (void*)c.address;
        CONTEXT context = {};
        // The record and the context name the same address, as they would for a real exception.
        SetIp(&context, c.address);
        EXCEPTION_POINTERS pointers = {&record, &context};
        EXPECT_EQ(ErrBreakpointFilter(&pointers), c.result) << std::hex << c.code << " " << c.address;
        // The comparison adds 1 when execution goes on, so the null case must end at address 1,
        // while a handled exception must leave the address as it was.
        EXPECT_EQ(GetIp(context), (uintptr_t)c.address + (c.result == EXCEPTION_CONTINUE_EXECUTION));
    }
}

TEST(ErrReportText, LineFeedsAndCut) {
    ErrReport* report = ErrReportAlloc();
    ASSERT_NE(report, nullptr);
    // The rule for line feeds covers the arguments too: the one inside "c\n" also becomes a space.
    ErrReportPrintf(report, "a\nb\r\n%s", "c\n");
    EXPECT_STREQ(report->text, "a b\r\nc ");
    ErrReportPrintf(report, "\n");  // the CR before it is in earlier text
    // Cuts the text back to "a b\r". The next line feed then follows a carriage return from an
    // earlier call and must be kept.
    report->used = 4;
    ErrReportPrintf(report, "\nx");
    EXPECT_STREQ(report->text, "a b\r\nx");

    const uint8_t bytes[] = {'A', 0, 31, 32, 126, 127, 0xFF};
    // 32 and 126 are the ends of the printable range and stay as they are; 31 and 127, just
    // outside it, become dots.
    ErrReportPrintable(report, bytes, sizeof(bytes));
    EXPECT_STREQ(report->text, "a b\r\nxA.. ~..");

    // Text past the buffer is cut; a printable dump that does not fit is left out.
    report->used = ERR_REPORT_TEXT_BYTES - 8;
    // Of the eight bytes left, seven take characters and the last one the terminating zero, so
    // "789" is lost.
    ErrReportPrintf(report, "%s", "0123456789");
    EXPECT_EQ(report->used, ERR_REPORT_TEXT_BYTES - 1);
    EXPECT_STREQ(report->text + ERR_REPORT_TEXT_BYTES - 8, "0123456");
    report->used = ERR_REPORT_TEXT_BYTES - 8;
    // Seven bytes fit exactly. The single byte after them does not, and leaves the length
    // unchanged.
    ErrReportPrintable(report, bytes, 7);
    EXPECT_EQ(report->used, ERR_REPORT_TEXT_BYTES - 1);
    ErrReportPrintable(report, bytes, 1);
    EXPECT_EQ(report->used, ERR_REPORT_TEXT_BYTES - 1);
    ErrReportFree(report);
}

// A message is left out while the same text was written a short while before. The second dup-A has
// two others between and is dropped; the one after dup-E has four between and is written again.
// The empty message leaves no line.
TEST(ErrReportText, ErrorLogsSkipRecentRepeats) {
    // Must exist before the messages are printed, as the report takes them from what was kept.
    LogQueue* keep = LogQueueCreate(0);
    const char* messages[] = {"dup-A", "dup-B", "", "dup-C", "dup-A", "dup-D", "dup-B", "dup-E", "dup-A", "dup-A"};
    for (const char* m : messages)
        LogPrintf(LOG_WARNING, "%s", m);
    ErrReport* report = ErrReportAlloc();
    ASSERT_NE(report, nullptr);
    ErrWriteLogs(report);
    std::string text = report->text;
    size_t start = text.find("(1) dup-A");
    ASSERT_NE(start, std::string::npos) << text;
    EXPECT_EQ(text.substr(start),
              "(1) dup-A\r\n(1) dup-B\r\n(1) dup-C\r\n(1) dup-D\r\n(1) dup-E\r\n(1) dup-A\r\n\r\n");
    // Searching backwards from the first message must end at position 0: the heading opens the
    // text.
    EXPECT_EQ(text.rfind("*--> Error Logs <--*\r\n", start), 0u);
    ErrReportFree(report);
    LogQueueDestroy(keep);
}

namespace {
// Shared by the ticker and the test thread without a lock, so both use atomic access. Relaxed
// order is enough, because no other data depends on the two values.
unsigned s_ticks;
bool s_stop;
// The ticker calls nothing: unoptimised, std::atomic's operators are calls, and a
// thread suspended at their return shows a frame the 32-bit walk can step over
// Ticker from. The compiler's atomic built-ins are inline instructions.
DWORD WINAPI Ticker(void*) {
    while (!__atomic_load_n(&s_stop, __ATOMIC_RELAXED))
        __atomic_fetch_add(&s_ticks, 1u, __ATOMIC_RELAXED);
    return 0;
}
unsigned Ticks() {
    return __atomic_load_n(&s_ticks, __ATOMIC_RELAXED);
}
// Whether the ticker passes `before` within 10 s, however busy the machine is.
bool WaitForTicks(unsigned before) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    for (DWORD start = GetTickCount(); Ticks() == before && GetTickCount() - start < 10000;)
        Sleep(1);
    return Ticks() != before;
}
}  // namespace

// Dumps a running worker and the calling thread itself, then checks that both go on.
TEST_F(ErrDump, ThreadDumpGoesOn) {
    // Reset before the thread starts, so that a repeated run in the same process begins afresh.
    __atomic_store_n(&s_ticks, 0u, __ATOMIC_RELAXED);
    __atomic_store_n(&s_stop, false, __ATOMIC_RELAXED);
    HANDLE worker = CreateThread(nullptr, 0, Ticker, nullptr, 0, nullptr);
    ASSERT_NE(worker, nullptr);
    // Dumped before it first runs, its stack would not reach Ticker yet.
    EXPECT_TRUE(WaitForTicks(0));
    HANDLE self;
    // GetCurrentThread gives a pseudo handle that means whichever thread uses it; the duplicate
    // names this thread for others too.
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    ErrDumpThread threads[] = {{worker, L"Worker"}, {self, L"Main"}};
    ErrWriteDump(threads, 2);
    // Resumed: the worker ticks again, however busy the machine is.
    EXPECT_TRUE(WaitForTicks(Ticks()));
    // The worker must have ended before its handle is closed and the test returns, or it would go
    // on ticking through later tests.
    __atomic_store_n(&s_stop, true, __ATOMIC_RELAXED);
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    CloseHandle(self);
    std::string log = Log();
    EXPECT_EQ(log.find("*--> Crash <--*\r\nCheck Deadlock\r\nApp: Qm.exe\r\n"), 0u) << log.substr(0, 200);
    // The given names are joined to "Thread" without a space.
    EXPECT_NE(log.find("*--> WorkerThread 0x"), std::string::npos);
    EXPECT_NE(log.find("*--> MainThread 0x"), std::string::npos);
    EXPECT_NE(log.find("Ticker"), std::string::npos);
}
