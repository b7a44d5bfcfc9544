#include "base/rtl/path.h"

#include <atomic>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"

static std::atomic<FPathGetExeFile> s_exeFileProc;

namespace {
struct SplitPath {
    wchar_t m_drive[PATH_MAX_CHARS];
    wchar_t m_folder[PATH_MAX_CHARS];
    wchar_t m_name[PATH_NAME_CHARS];
    wchar_t m_ext[PATH_NAME_CHARS];

    explicit SplitPath(const wchar_t src[]) { OsPathSplitPath(src, m_drive, m_folder, m_name, m_ext); }
};
}  // namespace

void PathCheckArgs(const wchar_t dst[], const wchar_t src[], unsigned dstChars) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(dstChars);
}

static void CheckExt(const wchar_t dst[], const wchar_t ext[]) {
    ASSERT(ext);
    ASSERT(dst != ext);
}

void PathCombine(wchar_t dst[], const wchar_t folder[], const wchar_t file[], unsigned dstChars) {
    PathCheckArgs(dst, folder, dstChars);
    PathCheckArgs(dst, file, dstChars);
    wchar_t copy[PATH_MAX_CHARS];
    if (dst == folder) {
        StrCopy(copy, folder, PATH_MAX_CHARS);
        folder = copy;
    } else if (dst == file) {
        StrCopy(copy, file, PATH_MAX_CHARS);
        file = copy;
    }
    OsPathMakePath(dst, dstChars, nullptr, folder, file, nullptr);
}

void PathSetExeFileProc(FPathGetExeFile proc) {
    s_exeFileProc.store(proc, std::memory_order_release);
}

void PathGetExeDirectory(wchar_t dst[], unsigned dstChars) {
    ASSERT(dst);
    ASSERT(dstChars);
    FPathGetExeFile exeFileProc = s_exeFileProc.load(std::memory_order_acquire);
    ASSERT(exeFileProc);  // the platform layer is not linked in
    wchar_t exe[PATH_MAX_CHARS];
    exeFileProc(exe, PATH_MAX_CHARS);
    PathGetDirectory(dst, exe, dstChars);
}

void PathGetFileName(wchar_t dst[], const wchar_t src[], unsigned dstChars) {
    PathCheckArgs(dst, src, dstChars);
    SplitPath parts(src);
    OsPathMakePath(dst, dstChars, nullptr, nullptr, parts.m_name, parts.m_ext);
}

void PathGetDirectory(wchar_t dst[], const wchar_t src[], unsigned dstChars) {
    PathCheckArgs(dst, src, dstChars);
    SplitPath parts(src);
    OsPathMakePath(dst, dstChars, parts.m_drive, parts.m_folder, nullptr, nullptr);
}

void PathRemoveExtension(wchar_t dst[], const wchar_t src[], unsigned dstChars) {
    PathCheckArgs(dst, src, dstChars);
    SplitPath parts(src);
    OsPathMakePath(dst, dstChars, parts.m_drive, parts.m_folder, parts.m_name, nullptr);
}

void PathSetExtension(wchar_t dst[], const wchar_t src[], const wchar_t ext[], unsigned dstChars) {
    PathCheckArgs(dst, src, dstChars);
    CheckExt(dst, ext);
    SplitPath parts(src);
    OsPathMakePath(dst, dstChars, parts.m_drive, parts.m_folder, parts.m_name, ext);
}

void PathSetDefaultExtension(wchar_t dst[], const wchar_t src[], const wchar_t ext[], unsigned dstChars) {
    PathCheckArgs(dst, src, dstChars);
    CheckExt(dst, ext);
    SplitPath parts(src);
    OsPathMakePath(dst, dstChars, parts.m_drive, parts.m_folder, parts.m_name, parts.m_ext[0] ? parts.m_ext : ext);
}
