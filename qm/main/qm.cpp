// The program's entry: the timer resolution for the run, the client's
// start-up, the executive's run until the quit, and the client's shutdown.
#include <windows.h>
#include <mmsystem.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdlib>

#include "base/os/win32/exe/errdump/errdump.h"
#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/gr/dx9/dx9.h"
#include "qm/main/maincli.h"

namespace {

HANDLE s_logOut;

// The log goes to the standard error handle too, when whoever started the
// program gave one (a console or a pipe): one line per message, UTF-8.
void EchoLog(int severity, const wchar_t text[]) {
    static const char LEVELS[] = "IWEF";
    char line[3 * LOG_TEXT_CHARS + 4];
    line[0] = LEVELS[severity & 3];
    line[1] = ' ';
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, line + 2, (int)sizeof(line) - 3, nullptr, nullptr);
    bytes = bytes > 0 ? bytes - 1 : 0;  // without the terminator
    line[2 + bytes] = '\n';
    DWORD written;
    WriteFile(s_logOut, line, (DWORD)(bytes + 3), &written, nullptr);
}

void InstallLogEcho() {
    s_logOut = GetStdHandle(STD_ERROR_HANDLE);
    if (s_logOut && s_logOut != INVALID_HANDLE_VALUE)
        LogAddHandler(EchoLog);
}

// The file of the module a thread began in ("?" when unknown).
void GetThreadStartModule(HANDLE thread, wchar_t name[], unsigned chars) {
    using FNtQueryInformationThread = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    static const auto query = (FNtQueryInformationThread)(void*)GetProcAddress(GetModuleHandleW(L"ntdll.dll"),
                                                                               "NtQueryInformationThread");
    const int THREAD_START_ADDRESS = 9;
    void* start = nullptr;
    HMODULE module = nullptr;
    StrCopy(name, L"?", chars);
    if (query && query(thread, THREAD_START_ADDRESS, &start, sizeof(start), nullptr) >= 0 &&
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           (LPCWSTR)start, &module))
        GetModuleFileNameW(module, name, chars);
}

// Threads begin in the program itself or, made through the C runtime, in its DLL.
bool IsProgramThread(const wchar_t startModule[]) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    const wchar_t* file = StrChrR(startModule, L'\\');
    file = file ? file + 1 : startModule;
    return !StrCmpI(startModule, exe) || !StrCmpI(file, L"msvcrt.dll") || !StrCmpI(file, L"ucrtbase.dll");
}

// The last lines of the run, after the OS layer has stopped: threads the
// program made that do not end within a moment (a stopped thread may still be
// on its way out) were left behind. The system's own threads are named only.
void LogThreadsLeft() {
    const DWORD GRACE_MS = 2000;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    unsigned left = 0;
    const DWORD deadline = GetTickCount() + GRACE_MS;
    THREADENTRY32 entry;
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId() || entry.th32ThreadID == GetCurrentThreadId())
            continue;
        HANDLE thread = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
        if (!thread)
            continue;  // gone already
        wchar_t module[MAX_PATH];
        GetThreadStartModule(thread, module, MAX_PATH);
        if (!IsProgramThread(module)) {
            LogPrintf(LOG_INFO, L"Client: thread %u of the system (%s) runs", (unsigned)entry.th32ThreadID, module);
        } else {
            const int wait = (int)(deadline - GetTickCount());
            if (WaitForSingleObject(thread, wait > 0 ? (DWORD)wait : 0) != WAIT_OBJECT_0) {
                ++left;
                LogPrintf(LOG_WARNING, L"Client: thread %u still runs (started in %s)", (unsigned)entry.th32ThreadID,
                          module);
            }
        }
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    LogPrintf(LOG_INFO, "Client: %u threads of the program left at exit", left);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    InstallLogEcho();
    // Registered before the OS layer's stop, so run after it.
    atexit(LogThreadsLeft);
    ErrDumpInstall();
    W9xInstall();
    // The OS layer's stop is registered for the exit here, whichever way the
    // run ends: a run stopped early still has its watchdog to end.
    ExeInitialize();
    Dx9DdiInstall();

    TIMECAPS caps;
    UINT period = 0;
    if (timeGetDevCaps(&caps, sizeof(caps)) == TIMERR_NOERROR) {
        period = std::min(std::max(caps.wPeriodMin, 1u), caps.wPeriodMax);
        if (timeBeginPeriod(period) != TIMERR_NOERROR)
            period = 0;
    }
    ClientInit();
    ExeRun();
    ClientShutdown();
    if (period)
        timeEndPeriod(period);
    return 0;
}
