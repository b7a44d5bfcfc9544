#include "base/os/win32/install/ininstall.h"
#include "base/os/win32/install/inansi.h"
#include "base/os/win32/install/instring.h"
#include "base/os/win32/install/ininstalltest.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/oscmd.h"
#include "base/os/win32/osfolder.h"
#include "base/rtl/cmd.h"
#include "base/rtl/log.h"
#include "base/rtl/ospath.h"
#include "base/rtl/str.h"

static bool s_elevationRequest;

using FCheckTokenMembership = BOOL(WINAPI*)(HANDLE, PSID, BOOL*);

static bool IsAdministratorsMember() {
    HMODULE module = LoadLibraryW(L"Advapi32.dll");
    if (!module)
        module = LoadLibraryW(L"Advapi.dll");
    if (!module)
        return true;
    bool member = false;
    auto check = (FCheckTokenMembership)(void*)GetProcAddress(module, "CheckTokenMembership");
    if (check) {
        SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
        PSID group = nullptr;
        if (!AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                                      0, 0, 0, 0, &group)) {
            LogPrintf(LOG_ERROR, "AllocateAndInitializeSid failed: %#x", (unsigned)GetLastError());
        } else {
            BOOL isMember = FALSE;
            if (!check(nullptr, group, &isMember))
                LogPrintf(LOG_ERROR, "Failed to check if member of the Administrators group: %#x",
                          (unsigned)GetLastError());
            else
                member = isMember != FALSE;
            FreeSid(group);
        }
    }
    FreeLibrary(module);
    return member;
}

// A missing value counts as 0.
static bool IsLuaEnabled() {
    const char keyName[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
    HKEY key = nullptr;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key);
    if (result != ERROR_SUCCESS) {
        LogPrintf(LOG_INFO, "Failed to open registry key (%u): %s", (unsigned)result, keyName);
        return false;
    }
    DWORD value = 0, type = 0, bytes = sizeof(value);
    result = RegQueryValueExA(key, "EnableLUA", nullptr, &type, (BYTE*)&value, &bytes);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_DWORD || bytes != sizeof(value)) {
        LogPrintf(LOG_INFO, "Failed to read registry value(%u): %s", (unsigned)result, "EnableLUA");
        return false;
    }
    return value != 0;
}

EInstallAdmin IInstallAdminVerdict(unsigned version, bool enableLua, const wchar_t exePath[]) {
    ASSERT(exePath);
    bool elevates = enableLua || version >= 0x602;
    if (elevates && !StrCmpI(OsPathGetExtension(exePath), L".exe"))
        return INSTALL_ADMIN_ELEVATE;
    return INSTALL_ADMIN_REFUSE;
}

int OsIsUserAdmin() {
    unsigned version = InstallGetWindowsVersion();
    if (version < 0x600 || IsAdministratorsMember())
        return 1;
    wchar_t exePath[PATH_MAX_CHARS];
    OsPathGetExeFile(exePath, PATH_MAX_CHARS);
    if (IInstallAdminVerdict(version, IsLuaEnabled(), exePath) == INSTALL_ADMIN_ELEVATE) {
        s_elevationRequest = true;
        return 0;
    }
    MessageBoxA(InstallGetOwnerWindow(), InstallGetString(INSTALL_STR_CANNOT_CREATE),
                InstallGetString(INSTALL_STR_GAME_NAME), MB_OK | MB_ICONERROR);
    return 0;
}

const wchar_t* IInstallSkipProgramName(const wchar_t commandLine[]) {
    ASSERT(commandLine);
    const wchar_t* cursor = CmdSkipProgramName(commandLine);
    while (*cursor == L' ' || *cursor == L'\t')
        ++cursor;
    return cursor;
}

bool IInstallElevationRequested() {
    return s_elevationRequest;
}

void InstallTestSetElevationRequest(bool request) {
    s_elevationRequest = request;
}

void InstallRelaunchElevated() {
    if (!s_elevationRequest)
        return;
    wchar_t exePath[PATH_MAX_CHARS];
    if (!OsPathGetExeFile(exePath, PATH_MAX_CHARS))
        return;
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_UNICODE;
    info.lpVerb = L"runas";
    info.lpFile = exePath;
    info.lpParameters = IInstallSkipProgramName(OsGetCommandLine());
    info.nShow = SW_SHOWNORMAL;
    InstallShellExecute(&info);
}
