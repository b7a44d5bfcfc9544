// The worker: the test table run row by row into the log, then the log file.
#include <cstring>

#include "base/os/win32/exe/exethread.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/prop.h"
#include "net/diaglib/win32/diagint.h"
#include "net/diaglib/win32/diagtest.h"

// Shared by the window's thread and the worker. StartTests fills it before the worker exists and
// StopTests clears it after the worker has ended; in between, the window's thread changes only the
// cancel flag and event.
DiagState g_diag;

namespace {

const unsigned WAIT_MS = 10000;
const unsigned WAIT_STEP_MS = 1000;

// The deployment's endpoints.
const DiagTest TABLE[DIAG_ROWS] = {
    {"Gathering adapter settings", DIAG_KIND_COMMAND, "ipconfig /all", {L""}},
    {"Detecting network connections", DIAG_KIND_COMMAND, "netstat -n", {L""}},
    {"Discovering external address", DIAG_KIND_HTTP_ADDRESS, nullptr, {L"checkip.quillmoor.com"}},
    {"Checking server connectivity", DIAG_KIND_CONNECT, nullptr,
     {L"diag.quillmoor.com", L"File1.net.quillmoor.com", L"Auth1.quillmoor.com", L"gateway.quillmoor-platform.com"}},
    {"Tracing network paths", DIAG_KIND_ROUTE, nullptr, {L"icmp.quillmoor.com"}},
    {"Running DirectX diagnostic", DIAG_KIND_DIRECTX, nullptr, {L""}},
};
// Only the pointer is kept, and both the dialog's labels and the worker read through it, so a
// replacement table must outlive the run and stay unchanged during it.
const DiagTest* s_table = TABLE;
unsigned s_ports[2] = {6112, 80};

void Rule(CDiagText* log) {
    char rule[80];
    memset(rule, '=', 78);
    rule[78] = '\n';
    log->Append(rule, 79);
}

void Heading(CDiagText* log, const char label[]) {
    log->Printf("\n");
    Rule(log);
    log->Printf("= %s\n", label);
    Rule(log);
}

void RunDirectX(CDiagText* log, const char command[]) {
    wchar_t folder[MAX_PATH], file[MAX_PATH];
    // GetTempFileNameW with 0 as the number creates the file as well as naming it, so from here on
    // it has to be deleted, whatever the command does.
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"QMT", 0, file)) {
        log->Printf("Error %u: unable to create a temporary file\n", (unsigned)GetLastError());
        return;
    }
    char commandLine[MAX_PATH + 64];
    // Quoted: the temporary folder may hold spaces.
    snprintf(commandLine, sizeof(commandLine), "%s \"%S\"", command, file);
    DiagExec(log, commandLine, true);
    HANDLE handle = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        log->Printf("Error %u: unable to read file %S\n", (unsigned)GetLastError(), file);
    } else {
        char block[4096];
        DWORD got;
        // A successful read of zero bytes marks the end of the file.
        while (ReadFile(handle, block, sizeof(block), &got, nullptr) && got)
            log->Append(block, got);
        CloseHandle(handle);
    }
    // Comes after CloseHandle: the handle was opened without delete sharing, so deleting earlier
    // would fail. It also runs when the report could not be read.
    DeleteFileW(file);
}

void RunTest(CDiagText* log, const DiagTest& test, const wchar_t host[], unsigned versionClass) {
    switch (test.kind) {
        case DIAG_KIND_COMMAND: {
            char commandLine[512];
            snprintf(commandLine, sizeof(commandLine), "%s %S", test.command, host);
            DiagExec(log, commandLine, true);
            break;
        }
        case DIAG_KIND_HTTP_ADDRESS:
            DiagHttpAddress(log, host);
            break;
        case DIAG_KIND_CONNECT:
            DiagConnect(log, host);
            break;
        case DIAG_KIND_ROUTE:
            // A command in the row wins over the one chosen by Windows version, which lets a test
            // substitute a harmless one.
            DiagRoute(log, test.command ? test.command : DiagRouteCommand(versionClass), host);
            break;
        case DIAG_KIND_DIRECTX:
            RunDirectX(log, test.command ? test.command : "dxdiag /whql:off /t");
            break;
        default:
            ASSERT_SWITCH_UNREACHED(test.kind);
    }
}

void WriteLog(const CDiagText& log) {
    // Room for the worst case, where each character is a line feed: 3 of them become 6 bytes.
    char* text = new char[(size_t)log.Count() * 2 + 1];
    unsigned count = 0;
    DiagToCrLf(log.Ptr(), log.Count(), text, &count);
    unsigned error = 0;
    HFile file = FileOpenPath(g_diag.logPath, FILE_OPEN_WRITE, &error);
    if (file) {
        FileWrite(file, text, count);
        HandleClose(HandleToRec(file));
    }
    delete[] text;
}

}  // namespace

const DiagTest* DiagGetTable() {
    return s_table;
}

void DiagGetPorts(unsigned ports[2]) {
    ports[0] = s_ports[0];
    ports[1] = s_ports[1];
}

void DiagTestSetTable(const DiagTest rows[DIAG_ROWS]) {
    s_table = rows ? rows : TABLE;
}

void DiagTestSetPorts(unsigned first, unsigned second) {
    s_ports[0] = first;
    s_ports[1] = second;
}

// Sorts Windows by its route tools: 0 for the 9x line, 1 for NT up to 4, 2 for Windows 2000 (5.0),
// 3 for the rest. So 5.1 and 6.1 give 3, as does an unknown platform id.
unsigned DiagVersionClass(unsigned platformId, unsigned major, unsigned minor) {
    if (platformId == VER_PLATFORM_WIN32_WINDOWS)
        return 0;
    if (platformId == VER_PLATFORM_WIN32_NT && major <= 4)
        return 1;
    if (platformId == VER_PLATFORM_WIN32_NT && major == 5 && minor == 0)
        return 2;
    return 3;
}

// pathping first came with Windows 2000, so classes 0 and 1 use tracert. The -4 switch, which
// forces IPv4, is left out for class 2.
const char* DiagRouteCommand(unsigned versionClass) {
    switch (versionClass) {
        case 0:
        case 1:
            return "tracert -w 500";
        case 2:
            return "pathping -w 500 -q 3";
        default:
            return "pathping -w 500 -q 3 -4";
    }
}

// Waits for the running test to signal testEvent. On a cancel or after 10 seconds it calls cancel,
// then still waits for the signal, so a test must signal even when canceled. Returning earlier
// would let a late callback touch the caller's data, or leave a signal that ends the next test's
// wait at once.
void DiagWaitTest(void (*cancel)(void* user), void* user) {
    HANDLE waits[2] = {g_diag.testEvent, g_diag.cancelEvent};
    // With both events set the lower index is reported, so a test that has already finished is not
    // canceled.
    if (WaitForMultipleObjects(2, waits, FALSE, WAIT_MS) == WAIT_OBJECT_0)
        return;
    cancel(user);
    // The step only splits the wait; it is no limit on the total.
    while (WaitForSingleObject(g_diag.testEvent, WAIT_STEP_MS) != WAIT_OBJECT_0)
        ;
}

unsigned DiagWorker(ExeThread*) {
    CDiagText log;
    OSVERSIONINFOA version = {};
    // GetVersionExA fails unless the size is filled in first.
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(&version);
    log.Printf("Karnwork diagnostic utility [%u]\n\n", BuildGetNumber());
    // On Windows 9x the high word of the build number repeats the version, so it is masked off:
    // 0x040A08AE prints as 2222.
    log.Printf("Windows version: %u.%u\nBuild %u\n%s\n\n", (unsigned)version.dwMajorVersion,
               (unsigned)version.dwMinorVersion, (unsigned)(version.dwBuildNumber & 0xFFFF), version.szCSDVersion);
    const unsigned versionClass =
        DiagVersionClass(version.dwPlatformId, version.dwMajorVersion, version.dwMinorVersion);

    const DiagTest* table = DiagGetTable();
    for (unsigned row = 0; row < DIAG_ROWS && !g_diag.cancel; ++row) {
        const DiagTest& test = table[row];
        PostMessageA(g_diag.window, DIAG_MSG_STATUS, row, 0);
        Heading(&log, test.label);
        const DWORD start = GetTickCount();
        // The index is tested before the entry, because a row with DIAG_MAX_HOSTS hosts has no
        // null to end it. Cancel is checked per host, so a row of four can stop after the first.
        for (unsigned i = 0; i < DIAG_MAX_HOSTS && test.hosts[i] && !g_diag.cancel; ++i)
            RunTest(&log, test, test.hosts[i], versionClass);
        // Unsigned subtraction stays right when the tick count wraps: a start of 0xFFFFFF00 and an
        // end of 0x100 give 512 ms, printed as 0.51.
        log.Printf("Completed in %3.2f seconds\n\n", (GetTickCount() - start) / 1000.0);
        PostMessageA(g_diag.window, DIAG_MSG_STATUS, row, 1);
    }
    Heading(&log, "Result");
    log.Printf("Test %s\n<EOF>\n", g_diag.cancel ? "canceled" : "complete");
    // Written before either message is posted, so the file is closed by the time the button offers
    // it; a canceled run leaves its log as well.
    WriteLog(log);
    // After a cancel the window closes by itself with result 0; otherwise it stays open until the
    // user asks for the results.
    if (g_diag.cancel)
        PostMessageA(g_diag.window, DIAG_MSG_CLOSE, 0, 0);
    else
        PostMessageA(g_diag.window, DIAG_MSG_BUTTON, DIAG_BUTTON_VIEW, 0);
    return 0;
}
