#include "base/os/win32/osfolder.h"

#include <shlobj.h>

#include "base/os/win32/core/critsect.h"
#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/osfile.h"
#include "base/os/win32/osfoldertest.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"

// Locks made on first use and never destroyed.
static CritSect* CurrentDirLock() {
    static CritSect s_lock;
    static CritSect* s_init = CritSectInit(&s_lock, CRITSECT_RANK_OS_FOLDER);
    return s_init;
}

static CritSect* UserDataLock() {
    static CritSect s_lock;
    static CritSect* s_init = CritSectInit(&s_lock, CRITSECT_RANK_OS_FOLDER);
    return s_init;
}

bool PathFromString(wchar_t dst[], const wchar_t src[], unsigned dstChars) {
    PathCheckArgs(dst, src, dstChars);
    wchar_t full[PATH_MAX_CHARS];
    DWORD len = OsGetFullPathName(src, PATH_MAX_CHARS, full);
    if (!len || len >= PATH_MAX_CHARS || len >= dstChars) {
        if (len)
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
        dst[0] = 0;
        return false;
    }
    StrCopy(dst, full, dstChars);
    return true;
}

bool OsPathFromBaseDir(wchar_t dst[], const wchar_t src[], unsigned dstChars, const wchar_t baseDir[]) {
    PathCheckArgs(dst, src, dstChars);
    ASSERT(baseDir);
    CCritSectLock lock(CurrentDirLock());
    wchar_t saved[PATH_MAX_CHARS];
    DWORD len = OsGetCurrentDir(PATH_MAX_CHARS, saved);
    bool haveSaved = len && len < PATH_MAX_CHARS;
    if (!haveSaved)
        LogPrintf(LOG_ERROR, "GetDir() failed %#x", (unsigned)GetLastError());
    if (!OsSetCurrentDir(baseDir)) {
        dst[0] = 0;
        return false;
    }
    bool ok = PathFromString(dst, src, dstChars);
    if (haveSaved)
        OsSetCurrentDir(saved);
    return ok;
}

bool OsPathGetModuleFile(HMODULE module, wchar_t dst[], unsigned dstChars) {
    ASSERT(dst);
    ASSERT(dstChars);
    dst[0] = 0;
    wchar_t name[PATH_MAX_CHARS];
    DWORD len = OsGetModuleFileName(module, name, PATH_MAX_CHARS);
    if (!len || len >= PATH_MAX_CHARS) {
        LogPrintf(LOG_ERROR, "GetModuleName() failed %#x", (unsigned)GetLastError());
        return false;
    }
    if (!PathFromString(dst, name, dstChars)) {
        LogPrintf(LOG_ERROR, "GetFullPathName() failed %#x", (unsigned)GetLastError());
        return false;
    }
    return true;
}

bool OsPathGetExeFile(wchar_t dst[], unsigned dstChars) {
    return OsPathGetModuleFile(nullptr, dst, dstChars);
}

void OsPathGetTempDir(wchar_t dst[], unsigned dstChars) {
    ASSERT(dst);
    ASSERT(dstChars);
    wchar_t temp[PATH_MAX_CHARS];
    DWORD len = OsGetTempPath(PATH_MAX_CHARS, temp);
    StrCopy(dst, len && len < PATH_MAX_CHARS && len < dstChars ? temp : L"C:\\temp\\", dstChars);
}

unsigned GetPersonalDir(wchar_t dst[], unsigned dstChars) {
    ASSERT(dst);
    ASSERT_TEXT(dstChars >= PATH_MAX_CHARS, "chars>=MAX_PATH");
    HRESULT result = SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, dst);
    if (FAILED(result)) {
        dst[0] = 0;
        LogPrintf(LOG_ERROR, "GetPersonalDir() failed %#x", (unsigned)result);
        return 0;
    }
    return StrLen(dst);
}

// The end of the root: the leading slashes and the first component (a drive or a server).
static unsigned RootEnd(const wchar_t path[]) {
    unsigned pos = 0;
    while (PathIsSlash(path[pos]))
        ++pos;
    while (path[pos] && !PathIsSlash(path[pos]))
        ++pos;
    return pos;
}

// Trailing separators go, but never the root's own ("C:\").
static unsigned TrimSlashes(wchar_t path[], unsigned rootEnd) {
    unsigned len = StrLen(path);
    while (len > rootEnd + 1 && PathIsSlash(path[len - 1]))
        path[--len] = 0;
    return len;
}

// The full path to work on, with OS_DIR_FOLDER_OF applied.
static bool FullFolder(wchar_t full[], const wchar_t path[], unsigned flags, unsigned* rootEnd) {
    ASSERT(path);
    if (!PathFromString(full, path, PATH_MAX_CHARS))
        return false;
    if (flags & OS_DIR_FOLDER_OF)
        *OsPathGetFileName(full) = 0;
    *rootEnd = RootEnd(full);
    TrimSlashes(full, *rootEnd);
    return true;
}

static bool IsFolder(const wchar_t path[]) {
    DWORD attributes = OsGetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

unsigned OsPathCreateDirectory(const wchar_t path[], unsigned flags) {
    wchar_t full[PATH_MAX_CHARS];
    unsigned rootEnd;
    if (!FullFolder(full, path, flags, &rootEnd)) {
        if (!(flags & OS_DIR_SYSTEM_ERROR))
            return OS_DIR_FAILED;
        DWORD error = GetLastError();
        return error ? error : ERROR_INVALID_NAME;
    }

    if (flags & OS_DIR_PARENTS) {
        wchar_t parent[PATH_MAX_CHARS];
        StrCopy(parent, full, PATH_MAX_CHARS);
        for (unsigned i = rootEnd + 1; full[i]; ++i) {
            if (PathIsSlash(full[i]) && !PathIsSlash(full[i - 1])) {
                parent[i] = 0;
                OsCreateDirectory(parent, nullptr);
                parent[i] = full[i];
            }
        }
    }
    if (OsCreateDirectory(full, nullptr))
        return OS_DIR_OK;

    DWORD error = GetLastError();
    bool exists = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
    if (flags & OS_DIR_SYSTEM_ERROR) {
        if (exists && IsFolder(full) && !(flags & OS_DIR_FAIL_EXISTING))
            return OS_DIR_OK;
        return error;
    }
    if (error == ERROR_ACCESS_DENIED)
        return OS_DIR_ACCESS_DENIED;
    if (!exists)
        return OS_DIR_FAILED;
    DWORD attributes = OsGetFileAttributes(full);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return OS_DIR_FAILED;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return OS_DIR_NOT_A_FOLDER;
    return (flags & OS_DIR_FAIL_EXISTING) ? OS_DIR_EXISTS : OS_DIR_OK;
}

void OsPathRemoveDirectory(const wchar_t path[], unsigned flags) {
    wchar_t full[PATH_MAX_CHARS];
    unsigned rootEnd;
    if (!FullFolder(full, path, flags, &rootEnd))
        return;
    unsigned len = StrLen(full);
    for (;;) {
        DWORD attributes = OsGetFileAttributes(full);
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return;
        if (!OsRemoveDirectory(full) || !(flags & OS_DIR_PARENTS))
            return;
        *OsPathGetFileName(full) = 0;
        unsigned parentLen = TrimSlashes(full, rootEnd);
        if (parentLen >= len)
            return;
        len = parentLen;
    }
}

bool OsSetWorkingDirToExe() {
    wchar_t dir[PATH_MAX_CHARS];
    PathGetExeDirectory(dir, PATH_MAX_CHARS);
    return dir[0] && OsSetCurrentDir(dir);
}

static wchar_t s_userDataDir[PATH_MAX_CHARS];  // empty until set

void OsSetUserDataDir(const wchar_t path[]) {
    ASSERT(path);
    CCritSectLock lock(UserDataLock());
    if (s_userDataDir[0])
        return;
    StrCopy(s_userDataDir, path, PATH_MAX_CHARS);
    OsPathCreateDirectory(s_userDataDir, OS_DIR_PARENTS);
}

void OsGetUserDataDir(unsigned dstChars, wchar_t dst[]) {
    ASSERT(dst);
    ASSERT(dstChars);
    CCritSectLock lock(UserDataLock());
    if (!s_userDataDir[0]) {
        PathGetExeDirectory(s_userDataDir, PATH_MAX_CHARS);
        OsPathCreateDirectory(s_userDataDir, OS_DIR_PARENTS);
    }
    StrCopy(dst, s_userDataDir, dstChars);
}

void OsTestResetUserDataDir() {
    CCritSectLock lock(UserDataLock());
    s_userDataDir[0] = 0;
}
