/*
 * Reads and sets window text as wide characters, going through a temporary ANSI buffer on Windows
 * 9x, and remembers one application window.
 */
#include "base/os/win32/oswindow.h"

#include <atomic>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/core/osansi.h"
#include "base/os/win32/osfile.h"
#include "base/rtl/str.h"

// A character of the ANSI code page takes at most this many bytes.
const int ANSI_BYTES_PER_CHAR = 3;

// Atomic, so that threads can set and read it without a lock.
static std::atomic<HWND> s_appWindow;

int OsGetWindowText(HWND window, wchar_t dst[], int chars) {
    ASSERT(dst && chars > 0);
    if (!OsIsWin9x())
        return GetWindowTextW(window, dst, chars);
    // 100 characters get 300 bytes, so the text is cut by the character count and not by the byte
    // buffer.
    int bytes = chars * ANSI_BYTES_PER_CHAR;
    char* ansi = (char*)ALLOC(bytes);
    int len = GetWindowTextA(window, ansi, bytes);
    ansi[len] = 0;
    len = (int)OsStrFromAnsi(dst, ansi, (unsigned)chars);
    FREE(ansi);
    return len;
}

BOOL OsSetWindowText(HWND window, const wchar_t text[]) {
    ASSERT(text);
    if (!OsIsWin9x())
        return SetWindowTextW(window, text);
    // The added character is the terminator, which has to be converted too.
    unsigned bytes = (StrLen(text) + 1) * ANSI_BYTES_PER_CHAR;
    char* ansi = (char*)ALLOC(bytes);
    OsStrToAnsi(ansi, text, bytes);
    BOOL result = SetWindowTextA(window, ansi);
    FREE(ansi);
    return result;
}

void OsSetAppName(const wchar_t name[], HWND window) {
    (void)name;
    s_appWindow = window;
}

HWND OsGetAppWindow() {
    return s_appWindow;
}
