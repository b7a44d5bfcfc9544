#include "base/os/win32/osfind.h"

#include <windows.h>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/osfile.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"

// Joins folder and name; false when the result would pass the path limit.
static bool Join(wchar_t dst[PATH_MAX_CHARS], const wchar_t folder[], const wchar_t name[]) {
    wchar_t joined[2 * PATH_MAX_CHARS];
    PathCombine(joined, folder, name, 2 * PATH_MAX_CHARS);
    if (StrLen(joined) >= PATH_MAX_CHARS)
        return false;
    StrCopy(dst, joined, PATH_MAX_CHARS);
    return true;
}

static bool IsDots(const wchar_t name[]) {
    return name[0] == L'.' && (!name[1] || (name[1] == L'.' && !name[2]));
}

// The entry's kind flags, or 0 when the flags do not admit it; "." and ".."
// are never taken. The file and folder flags are the caller's to check.
static unsigned Kind(const WIN32_FIND_DATAW& data, unsigned flags) {
    DWORD attributes = data.dwFileAttributes;
    unsigned kind = PATH_FIND_FILES;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (IsDots(data.cFileName))
            return 0;
        kind = PATH_FIND_FOLDERS;
    }
    if (attributes & FILE_ATTRIBUTE_HIDDEN) {
        if (!(flags & PATH_FIND_HIDDEN))
            return 0;
        kind |= PATH_FIND_HIDDEN;
    }
    if (attributes & FILE_ATTRIBUTE_SYSTEM) {
        if (!(flags & PATH_FIND_SYSTEM))
            return 0;
        kind |= PATH_FIND_SYSTEM;
    }
    return kind;
}

// Calls visit for each entry of the search; false when it could not start.
template <class F>
static bool ForEachEntry(const wchar_t search[], F visit) {
    WIN32_FIND_DATAW data;
    HANDLE find = OsFindFirstFile(search, &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    do {
        visit(data);
    } while (OsFindNextFile(find, &data));
    FindClose(find);
    return true;
}

static void FindIn(TArray<PathFindRecord>* files, const wchar_t folder[], const wchar_t name[], unsigned flags,
                   bool recurse) {
    wchar_t search[PATH_MAX_CHARS];
    if (!Join(search, folder, name))
        return;
    bool started = ForEachEntry(search, [&](const WIN32_FIND_DATAW& data) {
        unsigned kind = Kind(data, flags);
        if (!(kind & flags & (PATH_FIND_FILES | PATH_FIND_FOLDERS)))
            return;
        wchar_t path[PATH_MAX_CHARS];
        if (!Join(path, folder, data.cFileName))
            return;
        PathFindRecord* record = files->Add();
        record->kind = kind;
        record->size = ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
        record->lastWrite = ((uint64_t)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime;
        StrCopy(record->path, path, PATH_MAX_CHARS);
    });
    if (!started) {
        DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            LogPrintf(LOG_ERROR, L"PathFindFiles(%s) failed %#x", search, (unsigned)error);
            SetLastError(error);
        }
    }
    if (!recurse || !Join(search, folder, L"*"))
        return;
    ForEachEntry(search, [&](const WIN32_FIND_DATAW& data) {
        wchar_t sub[PATH_MAX_CHARS];
        if ((Kind(data, flags) & PATH_FIND_FOLDERS) && Join(sub, folder, data.cFileName))
            FindIn(files, sub, name, flags, true);
    });
}

void PathFindFiles(TArray<PathFindRecord>* files, const wchar_t pattern[], unsigned flags) {
    ASSERT(files);
    ASSERT(pattern);
    wchar_t folder[PATH_MAX_CHARS];
    wchar_t name[PATH_MAX_CHARS];
    PathGetDirectory(folder, pattern, PATH_MAX_CHARS);
    PathGetFileName(name, pattern, PATH_MAX_CHARS);
    bool recurse = (flags & PATH_FIND_RECURSE) || StrStr(pattern, L"**");
    FindIn(files, folder, name, flags, recurse);
}
