#include "base/os/win32/install/instring.h"
#include "base/os/win32/install/instringtest.h"

#include <objbase.h>

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/osansi.h"
#include "base/os/win32/osnativewnd.h"
#include "base/rtl/ospath.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"

static const char* s_installStrings[INSTALL_STRINGS];
static wchar_t s_gameName[PATH_MAX_CHARS];
static wchar_t s_registryFolder[PATH_MAX_CHARS];
static wchar_t s_testProductName[PATH_MAX_CHARS];
static uint8_t s_guid[16];

static bool s_testRoots;
static HKEY s_testMachine;
static HKEY s_testUser;

void InstallInit(const char* const strings[INSTALL_STRINGS], const uint8_t guid[16]) {
    ASSERT(strings);
    ASSERT(guid);
    ASSERT(!s_registryFolder[0]);
    for (unsigned i = 0; i < INSTALL_STRINGS; ++i) {
        ASSERT(strings[i]);
        s_installStrings[i] = strings[i];
    }
    memcpy(s_guid, guid, sizeof(s_guid));
    OsStrFromAnsi(s_gameName, strings[INSTALL_STR_GAME_NAME], PATH_MAX_CHARS);
    StrPrintf(s_registryFolder, PATH_MAX_CHARS, L"Software\\Karnwork\\%s", InstallGetProductName());
}

const char* InstallGetString(unsigned index) {
    ASSERT_TEXT(index < INSTALL_STRINGS, "index < arrsize(s_installStrings)");
    const char* string = s_installStrings[index];
    return string ? string : "";
}

void InstallGetStringW(unsigned index, unsigned chars, wchar_t dest[]) {
    ASSERT(dest);
    OsStrFromAnsi(dest, InstallGetString(index), chars);
}

void InstallSetDialogTexts(HWND window, unsigned count, const int controlIds[], const unsigned stringIndexes[]) {
    ASSERT(!count || (controlIds && stringIndexes));
    for (unsigned i = 0; i < count; ++i) {
        HWND control = controlIds[i] ? GetDlgItem(window, controlIds[i]) : window;
        SetWindowTextA(control, InstallGetString(stringIndexes[i]));
    }
}

const wchar_t* IInStrGetLocalizedGameName() {
    return s_gameName;
}

const wchar_t* InstallGetRegistryFolder() {
    ASSERT(s_registryFolder[0]);
    return s_registryFolder;
}

const wchar_t* InstallGetProductName() {
    return s_testProductName[0] ? s_testProductName : ProductGetName();
}

void InstallGetGuidString(wchar_t dest[39]) {
    GUID guid;
    memcpy(&guid, s_guid, sizeof(guid));
    if (!StringFromGUID2(guid, dest, 39))
        dest[0] = 0;
}

const uint8_t* InstallGetGuid() {
    return s_guid;
}

HKEY InstallRootMachine() {
    return s_testRoots ? s_testMachine : HKEY_LOCAL_MACHINE;
}

HKEY InstallRootUser() {
    return s_testRoots ? s_testUser : HKEY_CURRENT_USER;
}

HWND InstallGetOwnerWindow() {
    return OsWindowGetActive();
}

void InstallTestReset(const wchar_t productName[]) {
    s_registryFolder[0] = 0;
    s_gameName[0] = 0;
    memset(s_installStrings, 0, sizeof(s_installStrings));
    StrCopy(s_testProductName, productName ? productName : L"", PATH_MAX_CHARS);
}

void InstallTestSetRoots(HKEY machine, HKEY user, bool redirect) {
    s_testRoots = redirect;
    s_testMachine = machine;
    s_testUser = user;
}
