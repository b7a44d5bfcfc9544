/*
 * Starts real named threads and checks their names, exit codes and counters, then the reports on
 * threads that hang. RecordDump stands in for the crash reporter and keeps names and reason in the
 * Dump that s_dump points to; its event tells the test that they are complete. StuckProc gives the
 * dumps a thread to list, which ends when the test sets its event. The last test leaves the real
 * reporter in place and reads its log file.
 */
#include "base/os/win32/exe/exethread.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/os/win32/exe/errdump/errdump.h"
#include "base/os/win32/exe/errdump/errtest.h"
#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/exethreadtest.h"
#include "base/os/win32/osfolder.h"
#include "base/os/win32/ossysinfo.h"

namespace {

const DWORD GENEROUS_MS = 10000;

struct Dump {
    std::vector<std::wstring> names;
    std::string reason;
    // Manual reset, so it stays set after a wait and also marks the dump as taken.
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Dump() { CloseHandle(done); }
};

// The dump procedure has no user argument, so it finds the test's object here; set this before a
// dump can come.
Dump* s_dump;

// Keeps the first dump only: the watchdog goes on dumping while the test reads.
void RecordDump(const ExeThreadDumpEntry entries[], unsigned count, const char reason[]) {
    if (WaitForSingleObject(s_dump->done, 0) == WAIT_OBJECT_0)
        return;
    for (unsigned i = 0; i < count; ++i)
        s_dump->names.push_back(entries[i].name);
    s_dump->reason = reason;
    // Set last, once names and reason are complete for the waiting test.
    SetEvent(s_dump->done);
}

unsigned NameProc(ExeThread* thread) {
    *(std::wstring*)thread->param = thread->name;
    return 7;
}

TEST(ExeThread, NameIsCutToFifteenCharsAndExitCodeIsTheProcs) {
    std::wstring name;
    HANDLE handle = ExeThreadCreate(NameProc, &name, L"ABCDEFGHIJKLMNOPQRST");
    // This wait leaves the handle open for the exit code; ExeThreadWait would close it.
    WaitForSingleObject(handle, GENEROUS_MS);
    DWORD code = 0;
    GetExitCodeThread(handle, &code);
    ExeThreadWait(handle);
    // The 16-character field keeps one place for the terminator.
    EXPECT_EQ(name, L"ABCDEFGHIJKLMNO");
    EXPECT_EQ(code, 7u);
}

unsigned CountProc(ExeThread* thread) {
    auto* seen = (unsigned*)thread->param;
    // Read on the new thread itself, which must already be counted before its procedure runs.
    seen[0] = ExeGetIoPerfCounter(IOPERF_THREADS_RUNNING);
    seen[1] = ExeGetIoPerfCounter(IOPERF_THREADS_STARTED);
    return 0;
}

TEST(ExeThread, CountsStartedAndRunningThreads) {
    unsigned running = ExeGetIoPerfCounter(IOPERF_THREADS_RUNNING);
    unsigned started = ExeGetIoPerfCounter(IOPERF_THREADS_STARTED);
    unsigned seen[2] = {};
    ExeThreadWait(ExeThreadCreate(CountProc, seen, L"Count"));
    EXPECT_EQ(seen[0], running + 1);
    EXPECT_EQ(seen[1], started + 1);
    EXPECT_EQ(ExeGetIoPerfCounter(IOPERF_THREADS_RUNNING), running);
    EXPECT_EQ(ExeGetIoPerfCounter(IOPERF_THREADS_STARTED), started + 1);
}

unsigned StuckProc(ExeThread* thread) {
    // The limit ends the thread even if a failed test never sets the event.
    WaitForSingleObject((HANDLE)thread->param, GENEROUS_MS);
    return 0;
}

TEST(ExeThread, ShutdownReportsAThreadThatDoesNotEnd) {
    Dump dump;
    s_dump = &dump;
    ExeThreadSetDumpProc(RecordDump);
    // A short limit, so the thread that still waits is reported after about 50 ms instead of
    // holding the test up.
    ExeThreadsTestSetDeadlockMs(50);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE stuck = ExeThreadCreate(StuckProc, release, L"Stuck");
    ExeThreadsShutdown(GENEROUS_MS);
    EXPECT_EQ(WaitForSingleObject(dump.done, 0), WAIT_OBJECT_0);
    EXPECT_EQ(dump.reason, "Deadlock on shutdown");
    EXPECT_EQ(dump.names, std::vector<std::wstring>{L"Stuck"});

    // Once the thread ends, shutdown finds nothing to report.
    SetEvent(release);
    ExeThreadWait(stuck);
    // RecordDump ignores dumps while this is set, so it is cleared for the second shutdown to be
    // able to report.
    ResetEvent(dump.done);
    ExeThreadsShutdown(GENEROUS_MS);
    EXPECT_EQ(WaitForSingleObject(dump.done, 0), (DWORD)WAIT_TIMEOUT);
    CloseHandle(release);
    ExeThreadsTestSetDeadlockMs(0);
    ExeThreadSetDumpProc(nullptr);
}

bool KeysHeld() {
    return true;
}

TEST(ExeWatchdog, StartsOnlyWithFlagsToSetAndDumpsOnTheKeyChord) {
    ExeWatchdogStart(0, 0);
    EXPECT_FALSE(ExeWatchdogIsRunning());

    Dump dump;
    s_dump = &dump;
    ExeThreadSetDumpProc(RecordDump);
    ExeWatchdogTestSetKeyProc(KeysHeld);
    ExeWatchdogTestSetPeriodMs(5);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE listed = ExeThreadCreate(StuckProc, release, L"Listed");
    ExeWatchdogStart(EXE_WATCHDOG_KEY_CHORD, 0);
    EXPECT_TRUE(ExeWatchdogIsRunning());
    ASSERT_EQ(WaitForSingleObject(dump.done, GENEROUS_MS), WAIT_OBJECT_0);
    EXPECT_EQ(dump.reason, "Watchdog");
    // The watchdog's own thread is not in the list.
    EXPECT_EQ(dump.names, std::vector<std::wstring>{L"Listed"});

    SetEvent(release);
    ExeThreadWait(listed);
    // Stops the watchdog while dump still exists; a later dump would write through a dangling
    // s_dump.
    ExeThreadsShutdown(GENEROUS_MS);
    EXPECT_FALSE(ExeWatchdogIsRunning());
    CloseHandle(release);
    ExeWatchdogTestSetPeriodMs(0);
    ExeWatchdogTestSetKeyProc(nullptr);
    ExeThreadSetDumpProc(nullptr);
}

// End to end: the watchdog's dump of the listed threads lands in the report log.
TEST(ExeWatchdog, ThreadDumpReachesTheReportLog) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring dir = std::wstring(temp) + L"qmwatchdog-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(dir.c_str(), nullptr);
    const std::wstring log = dir + L"Karnwork.log";
    // A log left from an earlier run could already hold the text searched for.
    DeleteFileW(log.c_str());
    OsSetUserDataDir(dir.c_str());
    OsSystemInfo info = {};  // measuring the machine takes about a second under emulation
    info.version = OS_SYSTEM_INFO_VERSION;
    info.size = OS_SYSTEM_INFO_BYTES;
    ErrDumpTestSetSystemInfo(info);

    ExeWatchdogTestSetKeyProc(KeysHeld);
    ExeWatchdogTestSetPeriodMs(5);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE listed = ExeThreadCreate(StuckProc, release, L"Listed");
    ExeWatchdogStart(EXE_WATCHDOG_KEY_CHORD, 0);
    std::string text;
    // Polls every 20 ms, as the log appears and grows while the watchdog writes; a file that is
    // not there yet just means another round.
    for (DWORD waited = 0; waited < GENEROUS_MS && text.find("*--> ListedThread 0x") == std::string::npos;
         waited += 20) {
        Sleep(20);
        HANDLE file = CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            continue;
        // Only the first 4096 bytes are searched, and each round reads them afresh from the start.
        char buffer[4096];
        DWORD got = 0;
        ReadFile(file, buffer, sizeof(buffer), &got, nullptr);
        CloseHandle(file);
        text.assign(buffer, got);
    }
    SetEvent(release);
    ExeThreadWait(listed);
    ExeThreadsShutdown(GENEROUS_MS);
    CloseHandle(release);
    ExeWatchdogTestSetPeriodMs(0);
    ExeWatchdogTestSetKeyProc(nullptr);

    EXPECT_NE(text.find("Check Deadlock"), std::string::npos) << text.substr(0, 300);
    EXPECT_NE(text.find("*--> ListedThread 0x"), std::string::npos) << text.substr(0, 300);
    DeleteFileW(log.c_str());
    RemoveDirectoryW(dir.c_str());
}

}  // namespace
