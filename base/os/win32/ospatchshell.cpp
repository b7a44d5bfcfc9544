// The Windows Media Center shell, started at exit on Media Center systems.
#include <windows.h>
#include <shellapi.h>

#include "base/os/win32/ospatch.h"
#include "base/os/win32/osfile.h"
#include "base/rtl/ospath.h"
#include "base/os/win32/ospatchtest.h"

static const wchar_t SHELL_PATH[] = L"%SystemRoot%\\ehome\\ehshell.exe";

static int s_testMediaCenter = -1;
static const wchar_t* s_testShellPath;

void OsTestSetMediaCenter(int mediaCenter, const wchar_t shellPath[]) {
    s_testMediaCenter = mediaCenter;
    s_testShellPath = shellPath;
}

void OsRunMediaCenterShell() {
    bool mediaCenter = s_testMediaCenter >= 0 ? s_testMediaCenter != 0 : GetSystemMetrics(SM_MEDIACENTER) != 0;
    if (!mediaCenter)
        return;
    wchar_t path[PATH_MAX_CHARS];
    DWORD chars = ExpandEnvironmentStringsW(s_testShellPath ? s_testShellPath : SHELL_PATH, path, PATH_MAX_CHARS);
    if (!chars || chars > PATH_MAX_CHARS || !OsFileExists(path))
        return;
    ShellExecuteW(nullptr, L"open", path, nullptr, nullptr, SW_SHOWNORMAL);
}
