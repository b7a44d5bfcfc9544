#include "base/os/win32/ospatch.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/core/osansi.h"
#include "base/os/win32/osaccess.h"
#include "base/os/win32/oscmd.h"
#include "base/os/win32/osfile.h"
#include "base/os/win32/osfolder.h"
#include "base/os/win32/ospatchtest.h"
#include "base/rtl/array.h"
#include "base/rtl/cmd.h"
#include "base/rtl/log.h"
#include "base/rtl/ospath.h"
#include "base/rtl/str.h"

static const wchar_t MUTEX_NAME[] = L"KW-Mutex-OsPatch";
static const unsigned PIECE_BYTES = 0x10000;
static const unsigned MAX_IMAGES = 1000;  // ".000" to ".999"
static const unsigned MAX_ASIDE = 100;    // ".000" to ".099"
static const unsigned REPLACE_WAIT_MS = 2000;
static const unsigned RETRY_MS = 50;
// An image larger than this is no program of ours.
static const unsigned MAX_IMAGE_BYTES = 512u << 20;

static HANDLE s_mutex;
static FOsPatchStep s_stepProc;

void OsPatchTestSetStepProc(FOsPatchStep proc) {
    s_stepProc = proc;
}

static void Step(EOsPatchStep step) {
    if (s_stepProc)
        s_stepProc(step);
}

// The path with its extension replaced; false when that does not fit.
static bool ReplaceExtension(wchar_t dst[PATH_MAX_CHARS], const wchar_t path[], const wchar_t ext[]) {
    unsigned baseLen = (unsigned)(OsPathGetExtension(path) - path);
    if (baseLen + StrLen(ext) >= PATH_MAX_CHARS) {
        dst[0] = 0;
        return false;
    }
    StrCopy(dst, path, baseLen + 1);
    StrCopy(dst + baseLen, ext, PATH_MAX_CHARS - baseLen);
    return true;
}

static bool NumberedPath(wchar_t dst[PATH_MAX_CHARS], const wchar_t path[], unsigned number) {
    wchar_t ext[8];
    StrPrintf(ext, 8, L".%03u", number);
    return ReplaceExtension(dst, path, ext);
}

static void ClearReadOnly(const wchar_t path[]) {
    DWORD attributes = OsGetFileAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        OsSetFileAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY);
}

// Moves the file to the first numbered name that can be taken.
static bool MoveAside(const wchar_t path[], wchar_t aside[PATH_MAX_CHARS]) {
    for (unsigned n = 0; n < MAX_ASIDE; ++n) {
        if (!NumberedPath(aside, path, n))
            return false;
        OsDeleteFile(aside);
        if (OsMoveFile(path, aside))
            return true;
    }
    aside[0] = 0;
    return false;
}

static void WaitStep(unsigned* waitMs) {
    unsigned ms = *waitMs < RETRY_MS ? *waitMs : RETRY_MS;
    Sleep(ms);
    *waitMs -= ms;
}

HANDLE OsPatchOpenFile(const wchar_t path[], bool write, unsigned waitMs) {
    ASSERT(path);
    DWORD access = write ? GENERIC_WRITE : GENERIC_READ;
    DWORD share = write ? 0 : FILE_SHARE_READ;
    DWORD disposition = write ? OPEN_ALWAYS : OPEN_EXISTING;
    // Default security: a null access list would let anyone replace the program.
    HANDLE file = OsCreateFile(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        return file;

    // Only a file that is there can be in the way.
    wchar_t aside[PATH_MAX_CHARS];
    if (OsFileExists(path))
        MoveAside(path, aside);
    for (;;) {
        file = OsCreateFile(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        if (GetLastError() != ERROR_SHARING_VIOLATION || !waitMs)
            return INVALID_HANDLE_VALUE;
        WaitStep(&waitMs);
    }
}

bool OsPatch(const wchar_t path[], const void* bytes, unsigned count, unsigned waitMs) {
    ASSERT(path);
    ASSERT(bytes || !count);
    ClearReadOnly(path);
    HANDLE file = OsPatchOpenFile(path, true, waitMs);
    if (file == INVALID_HANDLE_VALUE)
        return false;

    bool ok = true;
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    for (unsigned offset = 0; offset < count;) {
        unsigned piece = count - offset < PIECE_BYTES ? count - offset : PIECE_BYTES;
        DWORD written = 0;
        if (!WriteFile(file, data + offset, piece, &written, nullptr) || written != piece) {
            LogPrintf(LOG_ERROR, "OsPatch: write failed [%u]", (unsigned)GetLastError());
            ok = false;
            break;
        }
        offset += piece;
        Step(OS_PATCH_STEP_WRITING);
    }
    if (ok && !SetEndOfFile(file)) {
        LogPrintf(LOG_ERROR, "OsPatch: write failed [%u]", (unsigned)GetLastError());
        ok = false;
    }
    if (!CloseHandle(file))
        LogPrintf(LOG_ERROR, "OsPatch: close failed [%u]", (unsigned)GetLastError());
    if (ok)
        OsFileAllowEveryone(path);
    return ok;
}

// Replaces the file in one step where the system can.
static bool MoveReplacing(const wchar_t from[], const wchar_t to[]) {
    if (OsIsWin9x()) {
        // No atomic replace there; the old file must go first.
        if (OsFileExists(to) && !OsDeleteFile(to))
            return false;
        return OsMoveFile(from, to) != FALSE;
    }
    return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool OsPatchReplaceFile(const wchar_t path[], const void* bytes, unsigned count, unsigned waitMs) {
    ASSERT(path);
    wchar_t staging[PATH_MAX_CHARS];
    if (!ReplaceExtension(staging, path, L".new") || !OsPatch(staging, bytes, count, 0))
        return false;
    Step(OS_PATCH_STEP_STAGED);

    ClearReadOnly(path);
    for (;;) {
        if (MoveReplacing(staging, path)) {
            Step(OS_PATCH_STEP_REPLACED);
            return true;
        }
        DWORD error = GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) || !waitMs)
            break;
        WaitStep(&waitMs);
    }

    // Still in use: a running file can be renamed, so it moves aside.
    wchar_t aside[PATH_MAX_CHARS];
    if (!MoveAside(path, aside)) {
        OsDeleteFile(staging);
        return false;
    }
    Step(OS_PATCH_STEP_MOVED_ASIDE);
    if (!OsMoveFile(staging, path)) {
        OsMoveFile(aside, path);
        OsDeleteFile(staging);
        return false;
    }
    Step(OS_PATCH_STEP_REPLACED);
    return true;
}

void OsPatchLock() {
    if (s_mutex)
        return;
    // Default security: the mutex gets no null access list.
    if (OsIsWin9x()) {
        char name[sizeof(MUTEX_NAME)];
        OsStrToAnsi(name, MUTEX_NAME, sizeof(name));
        s_mutex = CreateMutexA(nullptr, TRUE, name);
    } else {
        s_mutex = CreateMutexW(nullptr, TRUE, MUTEX_NAME);
    }
    ASSERT(s_mutex);
    if (GetLastError() != ERROR_ALREADY_EXISTS)
        return;
    // Every generation ends holding the mutex, so the wait normally reports
    // it abandoned; either result makes this thread its owner.
    DWORD result = WaitForSingleObject(s_mutex, INFINITE);
    ASSERT(result == WAIT_OBJECT_0 || result == WAIT_ABANDONED);
}

void OsPatchUnlock() {
    if (!s_mutex)
        return;
    BOOL result = ReleaseMutex(s_mutex);
    ASSERT(result);
    CloseHandle(s_mutex);
    s_mutex = nullptr;
}

unsigned OsPatchMakeCommandLine(wchar_t dst[], unsigned chars, const wchar_t path[], const wchar_t cmdLine[],
                                bool imageFlag) {
    ASSERT(dst && chars);
    ASSERT(path && cmdLine);
    const wchar_t* rest = CmdSkipProgramName(cmdLine);
    const wchar_t* suffix = imageFlag ? L" -image" : L"";
    unsigned length = 2 + StrLen(path) + StrLen(rest) + StrLen(suffix);
    if (length >= chars) {
        dst[0] = 0;
        return 0;
    }
    StrPrintf(dst, chars, L"\"%s\"%s%s", path, rest, suffix);
    return length;
}

static bool StartProcess(const wchar_t path[], wchar_t cmdLine[]) {
    PROCESS_INFORMATION info = {};
    BOOL started;
    if (OsIsWin9x()) {
        TArray<char> narrowPath, narrowLine;
        narrowPath.SetCount(2 * PATH_MAX_CHARS);
        narrowLine.SetCount(2 * StrLen(cmdLine) + 1);
        OsStrToAnsi(narrowPath.Ptr(), path, narrowPath.Count());
        OsStrToAnsi(narrowLine.Ptr(), cmdLine, narrowLine.Count());
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        started = CreateProcessA(narrowPath.Ptr(), narrowLine.Ptr(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &info);
    } else {
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        started = CreateProcessW(path, cmdLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
    }
    if (!started)
        return false;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

bool OsPatchRelaunch(const wchar_t path[], bool imageFlag) {
    ASSERT(path);
    // Sized to fit: an argument is never cut into another meaning.
    const wchar_t* own = OsGetCommandLine();
    TArray<wchar_t> cmdLine;
    cmdLine.SetCount(StrLen(path) + StrLen(own) + 16);
    OsPatchMakeCommandLine(cmdLine.Ptr(), cmdLine.Count(), path, own, imageFlag);
    if (StartProcess(path, cmdLine.Ptr()))
        return true;
    LogPrintf(LOG_ERROR, L"CreateProcess(%s) failed [%u]", cmdLine.Ptr(), (unsigned)GetLastError());

    TArray<char> narrow;
    narrow.SetCount(2 * cmdLine.Count());
    OsStrToAnsi(narrow.Ptr(), cmdLine.Ptr(), narrow.Count());
    UINT result = WinExec(narrow.Ptr(), SW_SHOW);
    if (result >= 32)
        return true;
    LogPrintf(LOG_ERROR, L"WinExec(%s) failed [%u, %u]", cmdLine.Ptr(), (unsigned)result, (unsigned)GetLastError());
    return false;
}

[[noreturn]] static void FailPatch(const char format[], const wchar_t path[]) {
    char message[2 * PATH_MAX_CHARS + 64];
    StrPrintf(message, sizeof(message), format, path);
    ErrAssert(message, __FILE__, __LINE__);
}

bool OsPatchInstall(const void* image, unsigned count, const wchar_t target[], bool imageFlag) {
    ASSERT(image || !count);
    OsPatchLock();

    wchar_t base[PATH_MAX_CHARS];
    if (target && StrLen(target) < PATH_MAX_CHARS && OsFileExists(target))
        StrCopy(base, target, PATH_MAX_CHARS);
    else
        ASSERT(OsPathGetExeFile(base, PATH_MAX_CHARS));

    wchar_t start[PATH_MAX_CHARS];
    HANDLE pin = INVALID_HANDLE_VALUE;
    if (count) {
        ReplaceExtension(start, base, L".tmp");
        for (unsigned attempt = 0; !start[0] || !OsPatch(start, image, count, 0);) {
            if (!start[0] || !OsFileExists(start) || attempt == MAX_IMAGES)
                FailPatch("Unable to write patch file '%S'", start);
            NumberedPath(start, base, attempt++);
        }
        Step(OS_PATCH_STEP_IMAGE_WRITTEN);

        // Nobody may change the image between its check and its start.
        pin = OsCreateFile(start, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
        if (pin == INVALID_HANDLE_VALUE || !OsPatchVerifyImage(start)) {
            if (pin != INVALID_HANDLE_VALUE)
                CloseHandle(pin);
            LogPrintf(LOG_ERROR, L"OsPatch: image '%s' refused", start);
            OsPatch(start, nullptr, 0, 0);  // no unchecked program is left to run
            OsPatchUnlock();
            return false;
        }
    } else {
        StrCopy(start, base, PATH_MAX_CHARS);
    }

    bool started = OsPatchRelaunch(start, imageFlag);
    if (pin != INVALID_HANDLE_VALUE)
        CloseHandle(pin);
    if (!started)
        FailPatch("Unable to execute patch file '%S'", start);
    // The mutex stays held until this process ends: the new one waits for that.
    return true;
}

static bool ReadWholeFile(const wchar_t path[], TArray<unsigned char>* data) {
    HANDLE file = OsPatchOpenFile(path, false, 0);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= MAX_IMAGE_BYTES;
    if (ok) {
        data->SetCount((unsigned)size.QuadPart);
        DWORD read = 0;
        ok = ReadFile(file, data->Ptr(), data->Count(), &read, nullptr) && read == data->Count();
    }
    CloseHandle(file);
    return ok;
}

bool OsPatchOnStart() {
    OsPatchLock();
    wchar_t exe[PATH_MAX_CHARS];
    ASSERT(OsPathGetExeFile(exe, PATH_MAX_CHARS));

    wchar_t path[PATH_MAX_CHARS];
    if (StrCmpI(OsPathGetExtension(exe), L".exe")) {
        // Running as an image: put it in place of the executable and start that.
        TArray<unsigned char> data;
        if (ReplaceExtension(path, exe, L".exe") && ReadWholeFile(exe, &data) &&
            OsPatchReplaceFile(path, data.Ptr(), data.Count(), REPLACE_WAIT_MS) && OsPatchRelaunch(path, false))
            return false;  // ends holding the mutex
        // Otherwise this image runs as the program.
    } else {
        Step(OS_PATCH_STEP_CLEARING);
        if (ReplaceExtension(path, exe, L".tmp"))
            OsPatch(path, nullptr, 0, 0);
        if (ReplaceExtension(path, exe, L".new"))
            OsDeleteFile(path);
        for (unsigned n = 0; n < MAX_ASIDE; ++n) {
            if (!NumberedPath(path, exe, n) || !OsDeleteFile(path))
                break;
        }
    }
    OsPatchUnlock();
    return true;
}
