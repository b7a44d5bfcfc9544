// The program's entry: the timer resolution for the run, the client's
// start-up, the executive's run until the quit, and the client's shutdown.
#include <windows.h>
#include <mmsystem.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdlib>

#include "base/os/win32/exe/errdump/errdump.h"
#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/log.h"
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

// The last line of the run, after the OS layer has stopped: threads of this
// process other than the one ending it were left behind.
void LogThreadsLeft() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    unsigned others = 0;
    THREADENTRY32 entry;
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId() && entry.th32ThreadID != GetCurrentThreadId())
            ++others;
    }
    CloseHandle(snapshot);
    LogPrintf(LOG_INFO, "Client: %u other threads at exit", others);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    InstallLogEcho();
    // Registered before the OS layer's stop, so run after it.
    atexit(LogThreadsLeft);
    ErrDumpInstall();
    W9xInstall();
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
