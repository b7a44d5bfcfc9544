#include "base/os/win32/osfile.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/osansi.h"
#include "base/os/win32/osfiletest.h"
#include "base/os/win32/osfolder.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"

// The high bit of the version word marks the Windows 9x family.
static bool s_win9x = (GetVersion() & 0x80000000) != 0;

// The portable path module asks the platform for the program's file.
namespace {
struct CExeFileRegistration {
    CExeFileRegistration() { PathSetExeFileProc(OsPathGetExeFile); }
} s_exeFileRegistration;
}  // namespace

bool OsIsWin9x() {
    return s_win9x;
}

void OsTestSetWin9x(bool win9x) {
    s_win9x = win9x;
}

namespace {
// A path in the ANSI code page, or refused with the system error set.
struct CAnsiPath {
    char m_text[PATH_MAX_CHARS];
    bool m_ok;

    explicit CAnsiPath(const wchar_t path[]) {
        ASSERT(path);
        BOOL lossy = FALSE;
        // A UTF-8 code page takes no default-character flag, and loses nothing.
        BOOL* lossyOut = GetACP() == CP_UTF8 ? nullptr : &lossy;
        int bytes = WideCharToMultiByte(CP_ACP, 0, path, -1, m_text, sizeof(m_text), nullptr, lossyOut);
        m_ok = bytes > 0 && !lossy;
        if (!bytes) {
            m_text[0] = 0;
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
        } else if (lossy) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        }
    }
};
}  // namespace

// A text from an ANSI call, sized like the system's results: the length, or
// the size needed with the terminator when it does not fit.
static DWORD WideResult(const char ansi[], DWORD chars, wchar_t dst[]) {
    int needed = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
    if (needed <= 0)
        return 0;
    if ((DWORD)needed > chars)
        return (DWORD)needed;
    return OsStrFromAnsi(dst, ansi, chars);
}

// The ANSI calls write at most a path's worth; a longer result fails.
static bool AnsiResultFits(DWORD len) {
    if (len < PATH_MAX_CHARS)
        return true;
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
}

BOOL OsSetCurrentDir(const wchar_t path[]) {
    if (!s_win9x)
        return SetCurrentDirectoryW(path);
    CAnsiPath ansi(path);
    return ansi.m_ok && SetCurrentDirectoryA(ansi.m_text);
}

DWORD OsGetCurrentDir(DWORD chars, wchar_t dst[]) {
    if (!s_win9x)
        return GetCurrentDirectoryW(chars, dst);
    char ansi[PATH_MAX_CHARS];
    DWORD len = GetCurrentDirectoryA(PATH_MAX_CHARS, ansi);
    if (!len || !AnsiResultFits(len))
        return 0;
    return WideResult(ansi, chars, dst);
}

DWORD OsGetFullPathName(const wchar_t path[], DWORD chars, wchar_t dst[]) {
    if (!s_win9x)
        return GetFullPathNameW(path, chars, dst, nullptr);
    CAnsiPath ansiPath(path);
    if (!ansiPath.m_ok)
        return 0;
    char ansi[PATH_MAX_CHARS];
    DWORD len = GetFullPathNameA(ansiPath.m_text, PATH_MAX_CHARS, ansi, nullptr);
    if (!len || !AnsiResultFits(len))
        return 0;
    return WideResult(ansi, chars, dst);
}

DWORD OsGetTempPath(DWORD chars, wchar_t dst[]) {
    if (!s_win9x)
        return GetTempPathW(chars, dst);
    char ansi[PATH_MAX_CHARS];
    DWORD len = GetTempPathA(PATH_MAX_CHARS, ansi);
    if (!len || !AnsiResultFits(len))
        return 0;
    return WideResult(ansi, chars, dst);
}

DWORD OsGetModuleFileName(HMODULE module, wchar_t dst[], DWORD chars) {
    ASSERT(dst && chars);
    DWORD len;
    if (!s_win9x) {
        len = GetModuleFileNameW(module, dst, chars);
    } else {
        char ansi[PATH_MAX_CHARS];
        len = GetModuleFileNameA(module, ansi, PATH_MAX_CHARS);
        if (!len || !AnsiResultFits(len))
            return 0;
        len = WideResult(ansi, chars, dst);
        if (len >= chars) {
            OsStrFromAnsi(dst, ansi, chars);
            len = chars;
        }
    }
    // Older systems leave a cut name unterminated.
    if (len >= chars) {
        dst[chars - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return chars;
    }
    return len;
}

DWORD OsGetFileAttributes(const wchar_t path[]) {
    if (!s_win9x)
        return GetFileAttributesW(path);
    CAnsiPath ansi(path);
    return ansi.m_ok ? GetFileAttributesA(ansi.m_text) : INVALID_FILE_ATTRIBUTES;
}

BOOL OsSetFileAttributes(const wchar_t path[], DWORD attributes) {
    if (!s_win9x)
        return SetFileAttributesW(path, attributes);
    CAnsiPath ansi(path);
    return ansi.m_ok && SetFileAttributesA(ansi.m_text, attributes);
}

BOOL OsMoveFile(const wchar_t from[], const wchar_t to[]) {
    if (!s_win9x)
        return MoveFileW(from, to);
    CAnsiPath ansiFrom(from);
    if (!ansiFrom.m_ok)
        return FALSE;
    CAnsiPath ansiTo(to);
    return ansiTo.m_ok && MoveFileA(ansiFrom.m_text, ansiTo.m_text);
}

HANDLE OsCreateFile(const wchar_t path[], DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                    DWORD disposition, DWORD flags, HANDLE templateFile) {
    if (!s_win9x)
        return CreateFileW(path, access, share, security, disposition, flags, templateFile);
    CAnsiPath ansi(path);
    if (!ansi.m_ok)
        return INVALID_HANDLE_VALUE;
    return CreateFileA(ansi.m_text, access, share, security, disposition, flags, templateFile);
}

BOOL OsCreateDirectory(const wchar_t path[], SECURITY_ATTRIBUTES* security) {
    if (!s_win9x)
        return CreateDirectoryW(path, security);
    CAnsiPath ansi(path);
    return ansi.m_ok && CreateDirectoryA(ansi.m_text, security);
}

BOOL OsRemoveDirectory(const wchar_t path[]) {
    if (!s_win9x)
        return RemoveDirectoryW(path);
    CAnsiPath ansi(path);
    return ansi.m_ok && RemoveDirectoryA(ansi.m_text);
}

BOOL OsDeleteFile(const wchar_t path[]) {
    if (!s_win9x)
        return DeleteFileW(path);
    CAnsiPath ansi(path);
    return ansi.m_ok && DeleteFileA(ansi.m_text);
}

static void FindDataFromAnsi(const WIN32_FIND_DATAA& ansi, WIN32_FIND_DATAW* data) {
    *data = {};
    data->dwFileAttributes = ansi.dwFileAttributes;
    data->ftCreationTime = ansi.ftCreationTime;
    data->ftLastAccessTime = ansi.ftLastAccessTime;
    data->ftLastWriteTime = ansi.ftLastWriteTime;
    data->nFileSizeHigh = ansi.nFileSizeHigh;
    data->nFileSizeLow = ansi.nFileSizeLow;
    data->dwReserved0 = ansi.dwReserved0;
    data->dwReserved1 = ansi.dwReserved1;
    OsStrFromAnsi(data->cFileName, ansi.cFileName, ARRAYSIZE(data->cFileName));
    OsStrFromAnsi(data->cAlternateFileName, ansi.cAlternateFileName, ARRAYSIZE(data->cAlternateFileName));
}

HANDLE OsFindFirstFile(const wchar_t pattern[], WIN32_FIND_DATAW* data) {
    ASSERT(data);
    if (!s_win9x)
        return FindFirstFileW(pattern, data);
    CAnsiPath ansi(pattern);
    if (!ansi.m_ok)
        return INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA ansiData;
    HANDLE find = FindFirstFileA(ansi.m_text, &ansiData);
    if (find != INVALID_HANDLE_VALUE)
        FindDataFromAnsi(ansiData, data);
    return find;
}

BOOL OsFindNextFile(HANDLE find, WIN32_FIND_DATAW* data) {
    ASSERT(data);
    if (!s_win9x)
        return FindNextFileW(find, data);
    WIN32_FIND_DATAA ansiData;
    if (!FindNextFileA(find, &ansiData))
        return FALSE;
    FindDataFromAnsi(ansiData, data);
    return TRUE;
}

bool OsFileDelete(const wchar_t path[]) {
    return OsDeleteFile(path) != FALSE;
}

bool OsFileExists(const wchar_t path[]) {
    DWORD attributes = OsGetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

using FDiskFreeSpaceExA = BOOL(WINAPI*)(const char folder[], ULARGE_INTEGER* toCaller, ULARGE_INTEGER* total,
                                        ULARGE_INTEGER* totalFree);
static bool s_testDiskFreeSpaceExSet;
static FOsDiskFreeSpaceEx s_testDiskFreeSpaceEx;

void OsTestSetDiskFreeSpaceEx(FOsDiskFreeSpaceEx proc) {
    s_testDiskFreeSpaceEx = proc;
    s_testDiskFreeSpaceExSet = true;
}

void OsTestResetDiskFreeSpaceEx() {
    s_testDiskFreeSpaceExSet = false;
}

// The extended call is missing from the first systems of the 9x family.
template <class F>
static F Kernel32Proc(const char name[]) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

template <class Ch, class FEx, class FOld>
static uint64_t FreeSpace(const Ch folder[], FEx extended, FOld older) {
    if (extended) {
        ULARGE_INTEGER toCaller, total, totalFree;
        if (!extended(folder, &toCaller, &total, &totalFree))
            return 0;
        return toCaller.QuadPart < totalFree.QuadPart ? toCaller.QuadPart : totalFree.QuadPart;
    }
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, clusters;
    if (!older(folder, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
        return 0;
    return (uint64_t)sectorsPerCluster * bytesPerSector * freeClusters;
}

uint64_t OsGetDiskFreeSpace(const wchar_t folder[]) {
    ASSERT(folder);
    wchar_t dir[PATH_MAX_CHARS];
    unsigned len = StrLen(folder);
    bool addSlash = !len || !PathIsSlash(folder[len - 1]);
    if (len + addSlash >= PATH_MAX_CHARS) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    StrCopy(dir, folder, PATH_MAX_CHARS);
    if (addSlash)
        StrCat(dir, L"\\", PATH_MAX_CHARS);

    if (!s_win9x) {
        FOsDiskFreeSpaceEx extended = s_testDiskFreeSpaceExSet ? s_testDiskFreeSpaceEx
                                                                : Kernel32Proc<FOsDiskFreeSpaceEx>("GetDiskFreeSpaceExW");
        return FreeSpace(dir, extended, GetDiskFreeSpaceW);
    }
    CAnsiPath ansi(dir);
    if (!ansi.m_ok)
        return 0;
    return FreeSpace(ansi.m_text, Kernel32Proc<FDiskFreeSpaceExA>("GetDiskFreeSpaceExA"), GetDiskFreeSpaceA);
}
