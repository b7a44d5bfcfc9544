// Stand-alone disk files: read whole at open, replaced whole on write. A
// rewrite never overwrites the file in place: the new contents go to
// "<path>.new" and are flushed, the old file becomes "<path>.old", the new one
// takes its name and the old one is deleted. Whoever opens the path next
// finishes or undoes an interrupted replace, so a crash at any point leaves
// the old or the new contents whole.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/osfile.h"
#include "base/rtl/exe/exefile.h"
#include "base/rtl/exe/exefileint.h"
#include "base/rtl/exe/exefiletest.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"

namespace {

const unsigned WAIT_FOREVER = 0xFFFFFFFF;
const wchar_t NEW_SUFFIX[] = L".new";
const wchar_t OLD_SUFFIX[] = L".old";

// Steps of the replace, for tests that stop it as a crash would.
enum { STEP_NEW_WRITTEN = 1, STEP_OLD_SET_ASIDE = 2, STEP_NEW_IN_PLACE = 3 };
unsigned s_stopAfter;

bool WithSuffix(wchar_t dst[], const wchar_t path[], const wchar_t suffix[]) {
    unsigned chars = StrLen(path);
    if (chars + StrLen(suffix) >= FILE_PATH_CHARS)
        return false;
    StrCopy(dst, path, FILE_PATH_CHARS);
    StrCopy(dst + chars, suffix, FILE_PATH_CHARS - chars);
    return true;
}

// Finishes or undoes a replace that a crash cut short.
void Recover(const wchar_t path[]) {
    wchar_t newPath[FILE_PATH_CHARS];
    wchar_t oldPath[FILE_PATH_CHARS];
    if (!WithSuffix(newPath, path, NEW_SUFFIX) || !WithSuffix(oldPath, path, OLD_SUFFIX))
        return;
    bool hasNew = OsFileExists(newPath);
    bool hasOld = OsFileExists(oldPath);
    if (!hasNew && !hasOld)
        return;
    if (!OsFileExists(path)) {
        // The new contents were whole before the old ones were set aside.
        if (hasNew && OsMoveFile(newPath, path))
            LogPrintf(LOG_WARNING, L"Finished replacing %s", path);
        else if (hasOld && OsMoveFile(oldPath, path))
            LogPrintf(LOG_WARNING, L"Restored %s", path);
    }
    if (OsFileExists(path)) {
        if (OsFileExists(newPath))
            OsDeleteFile(newPath);  // written only in part, or never put in place
        if (OsFileExists(oldPath))
            OsDeleteFile(oldPath);
    }
}

struct FlushResult {
    unsigned result = FILE_ERROR_FAILED;
};

void TempNotify(IoFile*, unsigned, IoFileOpInfo* info, uintptr_t* fileUser) {
    ((FlushResult*)*fileUser)->result = info->result;
}

// Writes and flushes the whole file; false on any failure.
bool WriteWhole(const wchar_t path[], const void* bytes, unsigned count) {
    FlushResult flushed;
    unsigned error = 0;
    IoFile* file = IoFileOpen(path, TempNotify, &error, IO_FILE_OPEN_WRITE, (uintptr_t)&flushed);
    if (!file)
        return false;
    error = FILE_SUCCESS;
    if (count)
        IoFileWrite(file, 0, bytes, count, IO_FILE_NOW, 0, &error);
    if (error == FILE_SUCCESS) {
        unsigned key = IoFileFlush(file, IO_FILE_NOTIFY, count, 0);
        IoFileWaitOp(file, key, WAIT_FOREVER);
        error = flushed.result;
    }
    IoFileClose(file, IO_FILE_DONT_TRUNCATE);
    return error == FILE_SUCCESS;
}

bool Replace(const wchar_t path[], const void* bytes, unsigned count) {
    wchar_t newPath[FILE_PATH_CHARS];
    wchar_t oldPath[FILE_PATH_CHARS];
    if (!WithSuffix(newPath, path, NEW_SUFFIX) || !WithSuffix(oldPath, path, OLD_SUFFIX))
        return false;
    if (!WriteWhole(newPath, bytes, count)) {
        OsDeleteFile(newPath);
        return false;
    }
    if (s_stopAfter == STEP_NEW_WRITTEN)
        return false;
    bool hadOld = OsFileExists(path);
    if (hadOld) {
        OsDeleteFile(oldPath);
        if (!OsMoveFile(path, oldPath)) {
            OsDeleteFile(newPath);
            return false;
        }
    }
    if (s_stopAfter == STEP_OLD_SET_ASIDE)
        return false;
    if (!OsMoveFile(newPath, path)) {
        if (hadOld)
            OsMoveFile(oldPath, path);
        OsDeleteFile(newPath);
        return false;
    }
    if (s_stopAfter == STEP_NEW_IN_PLACE)
        return false;
    if (hadOld)
        OsDeleteFile(oldPath);
    return true;
}

// Starts reading the whole file into a new buffer (under the lock).
void StartWholeRead(ArchiveMgr* mgr) {
    ASSERT(CritSectHeld(FileMgrLock()));
    mgr->m_buffer = FileDataCreate((unsigned)mgr->m_fileSize, 0);
    if (mgr->m_fileSize)
        FileMgrStartRead(mgr, mgr->m_buffer, 0, (unsigned)mgr->m_fileSize, false);
}

ArchiveMgr* StandaloneOf(ArchiveMgr* mgr) {
    ASSERT(mgr && mgr->m_kind == MGR_STANDALONE);
    return mgr;
}

}  // namespace

ArchiveMgr* DiskFileOpen(const wchar_t fullPath[], unsigned flags, unsigned* error) {
    ASSERT(fullPath && error);
    CCritSectLock lock(FileMgrLock());
    FileMgrThrottle();
    if (ArchiveMgr* mgr = FileMgrFind(fullPath)) {
        if (mgr->m_kind != MGR_STANDALONE) {
            *error = FILE_ERROR_IN_USE;
            return nullptr;
        }
        if ((flags & FILE_OPEN_READ) && !mgr->m_buffer) {
            // Opened for writing only so far. A failed replace closed the file
            // and left no contents here: read what the disk holds.
            if (!mgr->m_conn) {
                unsigned ioError = 0;
                mgr->m_conn = FileMgrIoOpen(mgr, fullPath, 0, &ioError);
                if (!mgr->m_conn) {
                    *error = ioError;
                    return nullptr;
                }
            }
            if (mgr->m_fileSize > FILE_MAX_BYTES) {
                *error = FILE_ERROR_TOO_LARGE;
                return nullptr;
            }
            StartWholeRead(mgr);
        }
        FileMgrAddRef(mgr);
        *error = FILE_SUCCESS;
        return mgr;
    }

    Recover(fullPath);
    ArchiveMgr* mgr = FileMgrCreate(fullPath, MGR_STANDALONE);
    unsigned ioFlags = ((flags & FILE_OPEN_WRITE) ? IO_FILE_OPEN_WRITE : 0) | (flags & FILE_OPEN_IO_READONLY);
    unsigned ioError = 0;
    mgr->m_conn = FileMgrIoOpen(mgr, fullPath, ioFlags, &ioError);
    if (!mgr->m_conn) {
        *error = ioError;
        FileMgrRelease(mgr);
        return nullptr;
    }
    mgr->m_openError = ioError;
    if (flags & FILE_OPEN_READ) {
        if (mgr->m_fileSize > FILE_MAX_BYTES) {
            *error = FILE_ERROR_TOO_LARGE;
            FileMgrRelease(mgr);
            return nullptr;
        }
        StartWholeRead(mgr);
    }
    *error = FILE_SUCCESS;
    return mgr;
}

void DiskFileClose(ArchiveMgr* mgr) {
    FileData* buffer = mgr->m_buffer;
    mgr->m_buffer = nullptr;
    if (IoFile* conn = mgr->m_conn) {
        // The worker that read the file holds its handle a moment past the data's
        // arrival; a file its user closes is free for a writer once this returns.
        // A read whose notification has run needs no lock of ours to end.
        if (buffer && buffer->m_op == OP_READY && buffer->m_ioId && !FileMgrInIoNotify())
            IoFileWaitOp(conn, buffer->m_ioId, WAIT_FOREVER);
        IoFileClose(conn, IO_FILE_DONT_TRUNCATE);
    }
    mgr->m_conn = nullptr;
    if (buffer)
        FileDataRelease(buffer);
}

void DiskFileRelease(ArchiveMgr* mgr) {
    StandaloneOf(mgr);
    CCritSectLock lock(FileMgrLock());
    FileMgrRelease(mgr);
}

bool DiskFileIsLoaded(ArchiveMgr* mgr) {
    StandaloneOf(mgr);
    CCritSectLock lock(FileMgrLock());
    return !mgr->m_buffer || mgr->m_buffer->m_op != OP_READING;
}

const void* DiskFileRead(ArchiveMgr* mgr, unsigned* bytes) {
    StandaloneOf(mgr);
    ASSERT(bytes);
    CCritSectLock lock(FileMgrLock());
    ASSERT(mgr->m_buffer);  // opened for reading
    while (mgr->m_buffer->m_op == OP_READING)
        FileDataWait(mgr->m_buffer);
    return FileDataLock(mgr->m_buffer, bytes);
}

uint64_t DiskFileGetTime(ArchiveMgr* mgr) {
    return StandaloneOf(mgr)->m_lastWriteTime;
}

bool DiskFileWrite(ArchiveMgr* mgr, const void* data, unsigned bytes, bool) {
    StandaloneOf(mgr);
    ASSERT(data || !bytes);
    ASSERT(bytes <= FILE_MAX_BYTES);
    // The length always follows the data: the replace writes a whole new file.
    CCritSectLock writeLock(&mgr->m_writeLock);
    FileData* copy = FileDataCreate(bytes, 0);
    if (bytes)
        memcpy(copy->m_bytes, data, bytes);

    IoFile* conn;
    unsigned readKey = 0;
    {
        CCritSectLock lock(FileMgrLock());
        FileMgrThrottle();
        if (FileData* old = mgr->m_buffer) {
            while (old->m_op == OP_READING)
                FileDataWait(old);
            readKey = old->m_ioId;
        }
        // The file must be closed to be replaced; later opens share this manager.
        conn = mgr->m_conn;
        mgr->m_conn = nullptr;
    }
    if (conn) {
        // Its last operation may still hold the handle for a moment.
        IoFileWaitOp(conn, readKey, WAIT_FOREVER);
        IoFileClose(conn, IO_FILE_DONT_TRUNCATE);
    }
    bool written = Replace(mgr->m_path.GetString(), copy->m_bytes, bytes);
    {
        // Readers get the new contents only once they are on disk.
        CCritSectLock lock(FileMgrLock());
        FileData* keep = written ? copy : mgr->m_buffer;
        FileData* drop = written ? mgr->m_buffer : copy;
        mgr->m_buffer = keep;
        if (drop)
            FileDataRelease(drop);
    }
    if (!written)
        LogPrintf(LOG_ERROR, L"Could not write %s", mgr->m_path.GetString());
    return written;
}

bool DiskFileDelete(const wchar_t fullPath[], unsigned* error) {
    ASSERT(fullPath && error);
    CCritSectLock lock(FileMgrLock());
    if (FileMgrFind(fullPath)) {
        *error = FILE_ERROR_IN_USE;
        return false;
    }
    Recover(fullPath);
    if (!IoFileDelete(fullPath)) {
        *error = FILE_ERROR_ACCESS;
        return false;
    }
    *error = FILE_SUCCESS;
    return true;
}

void DiskFileTestStopAfter(unsigned step) {
    s_stopAfter = step;
}
