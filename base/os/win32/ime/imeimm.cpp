// Run-time loading of the input-method manager and of the input method's
// reading-string entries.
#include "base/os/win32/ime/imeimm.h"
#include "base/os/win32/ime/imetest.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/ossysinfo.h"

namespace {

HMODULE s_immModule;
ImeImmApi s_immApi;
const ImeImmApi* s_immTest;

HMODULE s_imeModule;
ImeReadingApi s_readingApi;
const ImeReadingApi* s_readingTest;

const ImeSysApi* s_sysTest;

template <class F>
void Resolve(HMODULE module, F* entry, const char name[]) {
    *entry = (F)(void*)GetProcAddress(module, name);
}

// Wide entries everywhere except the first 95-family release.
bool UseNarrowEntries() {
    DWORD version = GetVersion();
    bool family95 = (version & 0x80000000) != 0;
    return family95 && LOBYTE(LOWORD(version)) == 4 && HIBYTE(LOWORD(version)) == 0;
}

SHORT SysKeyState(int vKey) {
    return GetKeyState(vKey);
}

HKL SysKeyboardLayout() {
    return GetKeyboardLayout(0);
}

bool SysKeyboardMapping(const char imeKey[], uint8_t* first) {
    char path[128] = "software\\microsoft\\windows\\currentversion\\";
    if (strlen(path) + strlen(imeKey) >= sizeof(path))
        return false;
    strcat(path, imeKey);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    uint8_t data[256];
    DWORD bytes = sizeof(data);
    DWORD type = 0;
    LONG result = RegQueryValueExA(key, "keyboard mapping", nullptr, &type, data, &bytes);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || !bytes)
        return false;
    *first = data[0];
    return true;
}

unsigned SysNtMajor() {
    DWORD version = GetVersion();
    return (version & 0x80000000) ? 0 : LOBYTE(LOWORD(version));
}

const ImeSysApi s_sysApi = {SysKeyboardLayout, SysKeyState, OsGetFileVersion, SysKeyboardMapping, SysNtMajor};

}  // namespace

bool ImeSystemFilePath(const char name[], char path[MAX_PATH]) {
    if (strpbrk(name, "\\/:")) {
        if (strlen(name) >= MAX_PATH)
            return false;
        strcpy(path, name);
        return true;
    }
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (!length || length + 1 + strlen(name) >= MAX_PATH)
        return false;
    path[length] = '\\';
    strcpy(path + length + 1, name);
    return true;
}

bool ImeImmLoad() {
    if (s_immTest || s_immModule)
        return true;
    s_immModule = LoadLibraryA("imm32.dll");
    if (!s_immModule)
        return false;
    HMODULE m = s_immModule;
    ImeImmApi& a = s_immApi;
    Resolve(m, &a.getContext, "ImmGetContext");
    Resolve(m, &a.lockIMC, "ImmLockIMC");
    Resolve(m, &a.unlockIMC, "ImmUnlockIMC");
    Resolve(m, &a.releaseContext, "ImmReleaseContext");
    Resolve(m, &a.associateContext, "ImmAssociateContext");
    Resolve(m, &a.createContext, "ImmCreateContext");
    Resolve(m, &a.destroyContext, "ImmDestroyContext");
    Resolve(m, &a.lockIMCC, "ImmLockIMCC");
    Resolve(m, &a.unlockIMCC, "ImmUnlockIMCC");
    Resolve(m, &a.getIMCCSize, "ImmGetIMCCSize");
    Resolve(m, &a.getConversionStatus, "ImmGetConversionStatus");
    Resolve(m, &a.getOpenStatus, "ImmGetOpenStatus");
    a.narrow = UseNarrowEntries();
    Resolve(m, &a.getCompositionString, a.narrow ? "ImmGetCompositionStringA" : "ImmGetCompositionStringW");
    Resolve(m, &a.getCandidateList, a.narrow ? "ImmGetCandidateListA" : "ImmGetCandidateListW");
    Resolve(m, &a.getIMEFileNameA, "ImmGetIMEFileNameA");
    Resolve(m, &a.getVirtualKey, "ImmGetVirtualKey");
    Resolve(m, &a.notifyIME, "ImmNotifyIME");
    Resolve(m, &a.disableTextFrameService, "ImmDisableTextFrameService");
    Resolve(m, &a.ctfRestoreToolbarWnd, "CtfImmRestoreToolbarWnd");
    Resolve(m, &a.ctfHideToolbarWnd, "CtfImmHideToolbarWnd");
    return true;
}

void ImeImmUnload() {
    if (!s_immModule)
        return;
    FreeLibrary(s_immModule);
    s_immModule = nullptr;
    s_immApi = ImeImmApi{};
}

bool ImeImmLoaded() {
    return s_immTest || s_immModule;
}

const ImeImmApi& ImeImm() {
    return s_immTest ? *s_immTest : s_immApi;
}

void ImeReadingApiUnload() {
    s_readingApi = ImeReadingApi{};
    if (s_imeModule) {
        FreeLibrary(s_imeModule);
        s_imeModule = nullptr;
    }
}

void ImeReadingApiLoad(HKL layout) {
    ImeReadingApiUnload();
    const ImeImmApi& imm = ImeImm();
    if (s_readingTest || !imm.getIMEFileNameA)
        return;
    char file[MAX_PATH + 1] = {};
    UINT chars = imm.getIMEFileNameA(layout, file, MAX_PATH);
    if (!chars || chars >= MAX_PATH)
        return;
    file[chars] = 0;
    char path[MAX_PATH];
    if (!ImeSystemFilePath(file, path))
        return;
    s_imeModule = LoadLibraryA(path);
    if (!s_imeModule)
        return;
    Resolve(s_imeModule, &s_readingApi.getReadingString, "GetReadingString");
    Resolve(s_imeModule, &s_readingApi.showReadingWindow, "ShowReadingWindow");
}

const ImeReadingApi& ImeReading() {
    return s_readingTest ? *s_readingTest : s_readingApi;
}

const ImeSysApi& ImeSys() {
    return s_sysTest ? *s_sysTest : s_sysApi;
}

void ImeTestSetImm(const ImeImmApi* api) {
    s_immTest = api;
}

void ImeTestSetReading(const ImeReadingApi* api) {
    s_readingTest = api;
}

void ImeTestSetSys(const ImeSysApi* api) {
    s_sysTest = api;
}
