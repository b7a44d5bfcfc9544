#include "base/os/win32/osident.h"

#include <windows.h>

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/osansi.h"

namespace {
using FCoCreateGuid = HRESULT(WINAPI*)(GUID*);

// Loaded on first use and kept for the run: most runs never need it.
FCoCreateGuid ResolveCoCreateGuid() {
    HMODULE ole = LoadLibraryA("ole32.dll");
    return ole ? (FCoCreateGuid)(void*)GetProcAddress(ole, "CoCreateGuid") : nullptr;
}

const DWORD COMPUTER_NAME_CHARS = 16;
const DWORD USER_NAME_CHARS = 257;
}  // namespace

bool OsCreateGuid(uint8_t guid[16]) {
    ASSERT(guid);
    static const FCoCreateGuid s_coCreateGuid = ResolveCoCreateGuid();
    GUID value;
    if (!s_coCreateGuid || FAILED(s_coCreateGuid(&value))) {
        memset(guid, 0, 16);
        return false;
    }
    static_assert(sizeof(value) == 16);
    memcpy(guid, &value, 16);
    return true;
}

void OsGetComputerName(unsigned chars, wchar_t dest[]) {
    ASSERT(dest);
    ASSERT(chars);
    char name[COMPUTER_NAME_CHARS];
    DWORD size = COMPUTER_NAME_CHARS;
    if (!GetComputerNameA(name, &size))
        name[0] = 0;
    name[COMPUTER_NAME_CHARS - 1] = 0;
    OsStrFromAnsi(dest, name, chars);
}

void OsGetUserName(unsigned chars, wchar_t dest[]) {
    ASSERT(dest);
    ASSERT(chars);
    char name[USER_NAME_CHARS];
    DWORD size = USER_NAME_CHARS;
    if (!GetUserNameA(name, &size))
        name[0] = 0;
    name[USER_NAME_CHARS - 1] = 0;
    OsStrFromAnsi(dest, name, chars);
}
