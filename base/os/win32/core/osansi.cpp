#include "base/os/win32/core/osansi.h"

#include <windows.h>

#include "base/os/win32/core/ederror.h"

// What the system leaves in the buffer after refusing a text that does not fit
// is not documented, so a cut text is converted again from the longest part of
// the source whose conversion fits. A wide cut never splits a surrogate pair;
// in a multi-byte code page the result may be below destChars - 1.

static int AnsiSize(const wchar_t source[], int units) {
    return WideCharToMultiByte(CP_ACP, 0, source, units, NULL, 0, NULL, NULL);
}
static int WideSize(const char source[], int bytes) {
    return MultiByteToWideChar(CP_ACP, 0, source, bytes, NULL, 0);
}

// The longest prefix of source (of length 0 to len) whose conversion takes at
// most room places; conversions grow with the prefix.
template <class T>
static int FittingPrefix(const T source[], int len, int room, int (*size)(const T[], int)) {
    int lo = 0;  // fits
    int hi = len;  // does not fit
    while (hi - lo > 1) {
        int mid = lo + (hi - lo) / 2;
        if (size(source, mid) <= room)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

unsigned OsStrToAnsi(char dest[], const wchar_t source[], unsigned destChars) {
    ASSERT(destChars != (unsigned)-1);
    ASSERT_TEXT(dest, "dest != NULL");
    if (!destChars)
        return 0;
    int written = WideCharToMultiByte(CP_ACP, 0, source, -1, dest, (int)destChars, NULL, NULL);
    if (written > 0)
        return (unsigned)written - 1;

    int units = 0;
    if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        units = FittingPrefix(source, lstrlenW(source), (int)destChars - 1, AnsiSize);
        if (units && IS_HIGH_SURROGATE(source[units - 1]))
            --units;
    }
    written = units ? WideCharToMultiByte(CP_ACP, 0, source, units, dest, (int)destChars - 1, NULL, NULL) : 0;
    dest[written] = 0;
    return (unsigned)written;
}

unsigned OsStrFromAnsi(wchar_t dest[], const char source[], unsigned destChars) {
    ASSERT(destChars != (unsigned)-1);
    ASSERT_TEXT(dest, "dest != NULL");
    if (!destChars)
        return 0;
    int written = MultiByteToWideChar(CP_ACP, 0, source, -1, dest, (int)destChars);
    if (written > 0)
        return (unsigned)written - 1;

    int bytes = 0;
    if (GetLastError() == ERROR_INSUFFICIENT_BUFFER)
        bytes = FittingPrefix(source, lstrlenA(source), (int)destChars - 1, WideSize);
    written = bytes ? MultiByteToWideChar(CP_ACP, 0, source, bytes, dest, (int)destChars - 1) : 0;
    dest[written] = 0;
    return (unsigned)written;
}
