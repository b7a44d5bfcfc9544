#include "base/os/win32/osreg.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/core/osansi.h"
#include "base/os/win32/osfile.h"
#include "base/rtl/path.h"

namespace {
// A name or string in the ANSI code page; longer ones are cut.
struct CAnsiText {
    explicit CAnsiText(const wchar_t text[]) { OsStrToAnsi(m_text, text, MAX_PATH); }
    char m_text[MAX_PATH];
};

// Terminates a string value of `bytes` bytes read into `chars` units: a
// value stored with or without its terminator fits when its text has at most
// chars - 1 units.
template <typename T>
bool TerminateRead(T dest[], DWORD bytes, unsigned chars) {
    unsigned units = bytes / sizeof(T);
    if (units && dest[units - 1] == 0)
        return true;
    if (units >= chars)
        return false;
    dest[units] = 0;
    return true;
}
}  // namespace

HKEY OsRegCreateKey(HKEY root, const wchar_t keyName[], REGSAM access) {
    ASSERT(keyName);
    HKEY key = nullptr;
    LONG result;
    if (OsIsWin9x()) {
        CAnsiText name(keyName);
        result = RegCreateKeyExA(root, name.m_text, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr);
    } else {
        result = RegCreateKeyExW(root, keyName, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr);
    }
    return result == ERROR_SUCCESS ? key : nullptr;
}

HKEY OsRegOpenKey(HKEY root, const wchar_t keyName[], REGSAM access) {
    ASSERT(keyName);
    HKEY key = nullptr;
    LONG result;
    if (OsIsWin9x()) {
        CAnsiText name(keyName);
        result = RegOpenKeyExA(root, name.m_text, 0, access, &key);
    } else {
        result = RegOpenKeyExW(root, keyName, 0, access, &key);
    }
    return result == ERROR_SUCCESS ? key : nullptr;
}

void OsRegCloseKey(HKEY key) {
    if (key)
        RegCloseKey(key);
}

LONG OsRegDeleteKey(HKEY root, const wchar_t keyName[]) {
    ASSERT(keyName);
    if (!root)
        return ERROR_INVALID_HANDLE;
    if (OsIsWin9x()) {
        CAnsiText name(keyName);
        return RegDeleteKeyA(root, name.m_text);
    }
    return RegDeleteKeyW(root, keyName);
}

void OsRegDeleteValue(HKEY key, const wchar_t valueName[]) {
    ASSERT(valueName);
    if (!key)
        return;
    if (OsIsWin9x()) {
        CAnsiText name(valueName);
        RegDeleteValueA(key, name.m_text);
    } else {
        RegDeleteValueW(key, valueName);
    }
}

void OsRegReadString(HKEY key, const wchar_t valueName[], unsigned chars, wchar_t dest[]) {
    ASSERT(valueName);
    ASSERT(chars);
    ASSERT(dest);
    dest[0] = 0;
    dest[chars - 1] = 0;
    if (!key)
        return;
    DWORD type = REG_NONE;
    bool ok;
    if (OsIsWin9x()) {
        CAnsiText name(valueName);
        char* buffer = (char*)ALLOC(chars);
        DWORD bytes = chars;
        ok = RegQueryValueExA(key, name.m_text, nullptr, &type, (BYTE*)buffer, &bytes) == ERROR_SUCCESS &&
             type == REG_SZ && TerminateRead(buffer, bytes, chars);
        if (ok)
            OsStrFromAnsi(dest, buffer, chars);
        FREE(buffer);
    } else {
        DWORD bytes = chars * sizeof(wchar_t);
        ok = RegQueryValueExW(key, valueName, nullptr, &type, (BYTE*)dest, &bytes) == ERROR_SUCCESS &&
             type == REG_SZ && TerminateRead(dest, bytes, chars);
    }
    if (!ok)
        dest[0] = 0;
    dest[chars - 1] = 0;
}

bool OsRegReadDword(HKEY key, const wchar_t valueName[], DWORD* value) {
    ASSERT(valueName);
    ASSERT(value);
    if (!key)
        return false;
    DWORD type = REG_NONE;
    DWORD data = 0;
    DWORD bytes = sizeof(data);
    LONG result;
    if (OsIsWin9x()) {
        CAnsiText name(valueName);
        result = RegQueryValueExA(key, name.m_text, nullptr, &type, (BYTE*)&data, &bytes);
    } else {
        result = RegQueryValueExW(key, valueName, nullptr, &type, (BYTE*)&data, &bytes);
    }
    bool ok = result == ERROR_SUCCESS && type == REG_DWORD && bytes == sizeof(data);
    *value = ok ? data : 0;
    return ok;
}

void OsRegWriteString(HKEY key, const wchar_t valueName[], const wchar_t string[]) {
    ASSERT(valueName);
    ASSERT(string);
    if (!key)
        return;
    if (OsIsWin9x()) {
        CAnsiText name(valueName);
        CAnsiText text(string);
        RegSetValueExA(key, name.m_text, 0, REG_SZ, (const BYTE*)text.m_text, (DWORD)(strlen(text.m_text) + 1));
    } else {
        RegSetValueExW(key, valueName, 0, REG_SZ, (const BYTE*)string, (DWORD)((wcslen(string) + 1) * sizeof(wchar_t)));
    }
}

void OsRegWriteDword(HKEY key, const wchar_t valueName[], DWORD value) {
    ASSERT(valueName);
    if (!key)
        return;
    if (OsIsWin9x()) {
        CAnsiText name(valueName);
        RegSetValueExA(key, name.m_text, 0, REG_DWORD, (const BYTE*)&value, sizeof(value));
    } else {
        RegSetValueExW(key, valueName, 0, REG_DWORD, (const BYTE*)&value, sizeof(value));
    }
}

void OsRegGetProgramValue(const wchar_t programName[], const wchar_t valueName[], wchar_t dest[], unsigned chars) {
    ASSERT(programName);
    ASSERT(valueName);
    ASSERT(dest);
    ASSERT(chars);
    wchar_t keyName[MAX_PATH];
    PathCombine(keyName, L"Software", programName, MAX_PATH);
    HKEY key = OsRegOpenKey(HKEY_LOCAL_MACHINE, keyName, KEY_READ);
    if (!key)
        key = OsRegOpenKey(HKEY_CURRENT_USER, keyName, KEY_READ);
    if (!key) {
        dest[0] = 0;
        return;
    }
    OsRegReadString(key, valueName, chars, dest);
    OsRegCloseKey(key);
}
