#include "base/os/win32/oscmd.h"

#include <windows.h>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/core/osansi.h"
#include "base/os/win32/osfile.h"
#include "base/rtl/cmd.h"
#include "base/rtl/str.h"

namespace {
struct CCommandLine {
    const wchar_t* m_text = nullptr;
    wchar_t* m_owned = nullptr;  // the converted narrow line

    CCommandLine() {
        m_text = GetCommandLineW();
        if (m_text && *m_text)
            return;
        const char* ansi = GetCommandLineA();
        ASSERT(ansi);
        ASSERT(*ansi);
        unsigned chars = StrLen(ansi) + 1;
        m_owned = (wchar_t*)ALLOC(chars * sizeof(wchar_t));
        OsStrFromAnsi(m_owned, ansi, chars);
        m_text = m_owned;
    }
    ~CCommandLine() { FREE(m_owned); }
} s_commandLine;
}  // namespace

const wchar_t* OsGetCommandLine() {
    return s_commandLine.m_text;
}

void OsCmdInstall() {
    CmdSetCommandLineProc(OsGetCommandLine);
    CmdSetReadFileProc(OsCmdReadFile);
}

wchar_t* OsCmdTextFromBytes(const void* data, unsigned bytes) {
    const unsigned char* src = static_cast<const unsigned char*>(data);
    wchar_t* text;
    if (bytes >= 2 && ((src[0] == 0xFF && src[1] == 0xFE) || (src[0] == 0xFE && src[1] == 0xFF))) {
        // UTF-16 in either byte order; an odd last byte is dropped.
        unsigned units = bytes / 2;
        bool swap = src[0] == 0xFE;
        text = (wchar_t*)ALLOC((units + 1) * sizeof(wchar_t));
        for (unsigned i = 0; i < units; ++i) {
            unsigned lo = src[2 * i + (swap ? 1 : 0)];
            unsigned hi = src[2 * i + (swap ? 0 : 1)];
            text[i] = (wchar_t)(lo | (hi << 8));
        }
        text[units] = 0;
        return text;
    }
    // The ANSI code page, up to the first zero byte.
    unsigned length = 0;
    while (length < bytes && src[length])
        ++length;
    char* narrow = (char*)ALLOC(length + 1);
    memcpy(narrow, src, length);
    narrow[length] = 0;
    text = (wchar_t*)ALLOC((length + 2) * sizeof(wchar_t));
    text[0] = CMD_UNICODE_BOM;
    OsStrFromAnsi(text + 1, narrow, length + 1);
    FREE(narrow);
    return text;
}

wchar_t* OsCmdReadFile(const wchar_t path[]) {
    ASSERT(path);
    HANDLE file = OsCreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    wchar_t* text = nullptr;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) && size.QuadPart <= CMD_MAX_RESPONSE_BYTES) {
        unsigned bytes = (unsigned)size.QuadPart;
        void* data = ALLOC(bytes ? bytes : 1);
        DWORD read = 0;
        if (ReadFile(file, data, bytes, &read, nullptr) && read == bytes)
            text = OsCmdTextFromBytes(data, bytes);
        FREE(data);
    }
    CloseHandle(file);
    return text;
}
