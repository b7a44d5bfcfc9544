/*
 * Gives the installer one wide-character interface to the Windows version, shell execution and
 * shell folders, on both Windows 9x and NT systems. Where OsIsWin9x holds, text is converted to
 * ANSI for the call and results are converted or copied back. Folder lookup tries shfolder.dll
 * first and then the shell's item lists. Static overrides set by the test functions are consulted
 * before the real system and stay in force until they are set again.
 */
#include "base/os/win32/install/inansi.h"
#include "base/os/win32/install/inansitest.h"

#include <shlobj.h>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/osansi.h"
#include "base/os/win32/osfile.h"
#include "base/rtl/array.h"
#include "base/rtl/str.h"

static unsigned s_testVersion;
// Negative means ask the system; 0 and 1 force the answer. For s_testVersion, 0 plays that part.
static int s_testMediaCenter = -1;
static FInstallShellFolder s_testShellFolder;

unsigned InstallGetWindowsVersion() {
    if (s_testVersion)
        return s_testVersion;
    DWORD version = GetVersion();
    // GetVersion keeps the major version in the lowest byte. Swapping the two makes versions
    // compare in order: 5.1 arrives as 0x0105 and becomes 0x0501.
    return (LOBYTE(LOWORD(version)) << 8) | HIBYTE(LOWORD(version));
}

bool InstallHasMediaCenter() {
    if (s_testMediaCenter >= 0)
        return s_testMediaCenter != 0;
    return GetSystemMetrics(SM_MEDIACENTER) != 0;
}

void InstallTestSetSystem(unsigned version, int mediaCenter) {
    s_testVersion = version;
    s_testMediaCenter = mediaCenter;
}

void InstallTestSetShellFolderProc(FInstallShellFolder proc) {
    s_testShellFolder = proc;
}

// A null text stays null; a DBCS character takes up to two bytes.
static const char* ToAnsi(TArray<char>* buffer, const wchar_t text[]) {
    if (!text)
        return nullptr;
    // Two characters, for example, reserve 2 * 2 + 1 = 5 bytes. The result points into the buffer,
    // so the buffer must outlive its use.
    unsigned chars = StrLen(text) * 2 + 1;
    buffer->SetCount(chars);
    OsStrToAnsi(buffer->Ptr(), text, chars);
    return buffer->Ptr();
}

BOOL InstallShellExecute(SHELLEXECUTEINFOW* cmd) {
    ASSERT(cmd);
    ASSERT(cmd->lpVerb);
    ASSERT(cmd->fMask & SEE_MASK_UNICODE);
    if (!OsIsWin9x())
        return ShellExecuteExW(cmd);

    // One buffer per text, because all four pointers must stay valid until ShellExecuteExA
    // returns.
    TArray<char> verb, file, parameters, directory;
    SHELLEXECUTEINFOA ansi = {};
    ansi.cbSize = sizeof(ansi);
    // The flag announces wide strings, so it must not accompany the ANSI structure.
    ansi.fMask = cmd->fMask & ~(ULONG)SEE_MASK_UNICODE;
    ansi.hwnd = cmd->hwnd;
    ansi.lpVerb = ToAnsi(&verb, cmd->lpVerb);
    ansi.lpFile = ToAnsi(&file, cmd->lpFile);
    ansi.lpParameters = ToAnsi(&parameters, cmd->lpParameters);
    ansi.lpDirectory = ToAnsi(&directory, cmd->lpDirectory);
    ansi.nShow = cmd->nShow;
    ansi.lpIDList = cmd->lpIDList;
    ansi.hkeyClass = cmd->hkeyClass;
    ansi.dwHotKey = cmd->dwHotKey;
    BOOL result = ShellExecuteExA(&ansi);
    // Callers read the results from their own structure, including a process handle if the mask
    // asked for one.
    cmd->hInstApp = ansi.hInstApp;
    cmd->hProcess = ansi.hProcess;
    return result;
}

using FGetFolderPathW = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, wchar_t*);
using FGetFolderPathA = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, char*);

// Through shfolder.dll, which older systems may lack.
static bool FolderFromShFolder(int csidl, unsigned chars, wchar_t dest[]) {
    HMODULE module = LoadLibraryW(L"shfolder.dll");
    if (!module)
        return false;
    bool found = false;
    if (!OsIsWin9x()) {
        auto proc = (FGetFolderPathW)(void*)GetProcAddress(module, "SHGetFolderPathW");
        wchar_t path[MAX_PATH];
        if (proc && SUCCEEDED(proc(nullptr, csidl, nullptr, 0, path))) {
            StrCopy(dest, path, chars);
            found = true;
        }
    } else {
        auto proc = (FGetFolderPathA)(void*)GetProcAddress(module, "SHGetFolderPathA");
        char path[MAX_PATH];
        if (proc && SUCCEEDED(proc(nullptr, csidl, nullptr, 0, path))) {
            OsStrFromAnsi(dest, path, chars);
            found = true;
        }
    }
    // Unloaded only after the call, since proc points into the module.
    FreeLibrary(module);
    return found;
}

static bool FolderFromIdList(int csidl, unsigned chars, wchar_t dest[]) {
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) || !list)
        return false;
    char path[MAX_PATH];
    bool found = SHGetPathFromIDListA(list, path) != FALSE;
    // The shell allocated the list and the caller must free it, whether or not a path was found.
    CoTaskMemFree(list);
    if (found)
        OsStrFromAnsi(dest, path, chars);
    return found;
}

int InstallGetShellFolder(int csidl, unsigned chars, wchar_t dest[]) {
    ASSERT(dest);
    ASSERT(chars);
    if (s_testShellFolder)
        return s_testShellFolder(csidl, chars, dest);
    // An empty path counts as not found; dest is then cleared, so it is a valid string on failure
    // too.
    if ((FolderFromShFolder(csidl, chars, dest) || FolderFromIdList(csidl, chars, dest)) && dest[0])
        return 1;
    dest[0] = 0;
    return 0;
}
