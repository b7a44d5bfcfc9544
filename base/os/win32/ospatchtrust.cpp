// The signature check of downloaded program images.
#include <windows.h>
#include <softpub.h>
#include <wintrust.h>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/ospatch.h"
#include "base/os/win32/ospatchtest.h"
#include "base/os/win32/osreg.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"

static const wchar_t* s_testPolicyKey;

void OsPatchTestSetPolicyKey(const wchar_t key[]) {
    s_testPolicyKey = key;
}

// Only the local machine's key counts: users cannot write there.
static bool PolicyWaivesCheck() {
    wchar_t keyName[256];
    if (s_testPolicyKey)
        StrCopy(keyName, s_testPolicyKey, 256);
    else
        StrPrintf(keyName, 256, L"Software\\Karnwork\\%s", ProductGetName());
    HKEY key = OsRegOpenKey(HKEY_LOCAL_MACHINE, keyName, KEY_READ);
    DWORD value = 0;
    bool waived = key && OsRegReadDword(key, OS_PATCH_POLICY_VALUE, &value) && value;
    OsRegCloseKey(key);
    return waived;
}

using FWinVerifyTrust = LONG(WINAPI*)(HWND window, GUID* action, void* data);

// Loaded on demand: early Windows 95 systems have no wintrust.dll, and
// there an image cannot be checked at all.
static LONG VerifySignature(const wchar_t path[]) {
    HMODULE module = LoadLibraryW(L"wintrust.dll");
    FWinVerifyTrust verify = module ? (FWinVerifyTrust)(void*)GetProcAddress(module, "WinVerifyTrust") : nullptr;
    if (!verify) {
        if (module)
            FreeLibrary(module);
        return TRUST_E_PROVIDER_UNKNOWN;
    }

    WINTRUST_FILE_INFO file = {};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = path;
    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    LONG status = verify((HWND)INVALID_HANDLE_VALUE, &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    verify((HWND)INVALID_HANDLE_VALUE, &action, &data);
    FreeLibrary(module);
    return status;
}

bool OsPatchVerifyImage(const wchar_t path[]) {
    ASSERT(path);
    LONG status = VerifySignature(path);
    if (status == ERROR_SUCCESS)
        return true;
    if (PolicyWaivesCheck()) {
        LogPrintf(LOG_WARNING, L"OsPatch: '%s' is not signed [%#x]; the check is waived by policy", path,
                  (unsigned)status);
        return true;
    }
    LogPrintf(LOG_ERROR, L"OsPatch: '%s' has no valid signature [%#x]", path, (unsigned)status);
    return false;
}
