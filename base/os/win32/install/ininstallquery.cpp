#include "base/os/win32/install/ininstall.h"
#include "base/os/win32/install/inansi.h"
#include "base/os/win32/install/instring.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/osfolder.h"
#include "base/os/win32/osreg.h"
#include "base/rtl/ospath.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"

static bool ReadFrom(HKEY root, const wchar_t keyName[], const wchar_t valueName[], unsigned chars,
                     wchar_t dest[]) {
    HKEY key = OsRegOpenKey(root, keyName, KEY_READ);
    OsRegReadString(key, valueName, chars, dest);
    OsRegCloseKey(key);
    return key && dest[0];
}

bool InstallReadScoped(unsigned chars, wchar_t dest[], const wchar_t keyName[], const wchar_t valueName[],
                       unsigned* scope) {
    ASSERT(dest);
    ASSERT(chars);
    ASSERT(scope);
    dest[0] = 0;
    *scope = INSTALL_SCOPE_NONE;
    if (ReadFrom(InstallRootUser(), keyName, valueName, chars, dest))
        *scope = INSTALL_SCOPE_CURRENT_USER;
    else if (ReadFrom(InstallRootMachine(), keyName, valueName, chars, dest))
        *scope = INSTALL_SCOPE_ALL_USERS;
    else
        dest[0] = 0;
    return *scope != INSTALL_SCOPE_NONE;
}

bool InstallGetPath(unsigned chars, wchar_t dest[]) {
    unsigned scope;
    if (!InstallReadScoped(chars, dest, InstallGetRegistryFolder(), L"Path", &scope))
        return false;
    return PathFromString(dest, dest, chars);
}

void InstallGetCdPath(wchar_t dest[], unsigned chars) {
    unsigned scope;
    InstallReadScoped(chars, dest, InstallGetRegistryFolder(), L"CD", &scope);
}

void InstallGetUserDataPath(wchar_t dest[], unsigned chars) {
    ASSERT(dest);
    ASSERT(chars);
    if (InstallGetWindowsVersion() >= 0x600) {
        wchar_t documents[PATH_MAX_CHARS];
        if (GetPersonalDir(documents, PATH_MAX_CHARS)) {
            PathCombine(dest, documents, IInStrGetLocalizedGameName(), chars);
            return;
        }
    }
    PathGetExeDirectory(dest, chars);
}

int InstallGetTerritory() {
    const wchar_t* folder = InstallGetRegistryFolder();
    DWORD value = 0;
    HKEY user = OsRegOpenKey(InstallRootUser(), folder, KEY_READ);
    bool found = OsRegReadDword(user, L"Territory", &value);
    OsRegCloseKey(user);
    if (found)
        return (int)value;

    HKEY machine = OsRegOpenKey(InstallRootMachine(), folder, KEY_READ);
    if (!machine)
        return user ? 0 : -1;
    OsRegReadDword(machine, L"Territory", &value);
    OsRegCloseKey(machine);
    return (int)value;
}
