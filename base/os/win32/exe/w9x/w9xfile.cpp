/*
 * Opens, reads, writes, flushes and closes disk files for the service table. A transfer either
 * runs at once on the calling thread or is packed into a heap record and queued; a worker or a
 * waiting thread then calls back into the file object to perform it and send its notification.
 * Both ways end in the same transfer routine, which takes the file's lock because they share one
 * handle and its position. Where both locks are held, the worker lock is taken before the file's.
 */
#include "base/os/win32/exe/w9x/w9xfile.h"

#include <windows.h>

#include <cstring>

#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/exe/exeio.h"
#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/os/win32/osfile.h"
#include "base/rtl/handle.h"
#include "base/rtl/str.h"

static const unsigned PATH_CHARS = 260;

struct FileOp {
    unsigned kind;
    bool notify;
    IoFileOpInfo info;
};

// Counts one reference for the opener, dropped by FileClose, and one for each queued operation,
// dropped once that has run. A close with work still queued therefore leaves the handle open until
// the last operation ends.
class IoFile : public CHandleObject, public CExeOpTarget {
public:
    IoFile(HANDLE handle, FIoFileNotify notify, uintptr_t user)
        : m_handle(handle), m_notify(notify), m_user(user) {
        CritSectInit(&m_lock, CRITSECT_RANK_W9X_FILE);
    }
    ~IoFile() override {
        ASSERT(!RefCount());
        CloseHandle(m_handle);
        CritSectDestroy(&m_lock);
    }

    void OpAddRef() override { AddRef(); }
    void OpRelease() override { Release(); }
    void OpExecute(void* arg, CritSect* workerLock, unsigned key, FIoFileNotify notify) override;
    void OpComplete(void* arg) override { FREE(arg); }
    bool OpNotifies(const void* arg) const override { return ((const FileOp*)arg)->notify; }
    bool OpMayPass(const void* arg, const void* earlier) const override;

    void Perform(FileOp* op);
    unsigned Transfer(bool write, uint64_t offset, void* buffer, unsigned bytes, DWORD* done);
    unsigned SetSize(uint64_t size);

    CritSect m_lock;
    HANDLE m_handle;
    FIoFileNotify m_notify;
    uintptr_t m_user;
};

// Reads may swap only when their buffers do not overlap, since the later one would otherwise
// decide the shared bytes. With 64 bytes at 0x1000, a second read at 0x1040 may pass; one at
// 0x1020 may not.
bool IoFile::OpMayPass(const void* arg, const void* earlier) const {
    const FileOp* op = (const FileOp*)arg;
    const FileOp* other = (const FileOp*)earlier;
    if (op->kind != NOTIFY_FILE_READ || other->kind != NOTIFY_FILE_READ)
        return false;
    uintptr_t start = (uintptr_t)op->info.buffer, otherStart = (uintptr_t)other->info.buffer;
    return start + op->info.bytes <= otherStart || otherStart + other->info.bytes <= start;
}

void IoFile::OpExecute(void* arg, CritSect* workerLock, unsigned key, FIoFileNotify notify) {
    FileOp* op = (FileOp*)arg;
    // Taken before the worker lock goes, so that two threads taking successive operations of one
    // file also perform them in that order.
    CritSectEnter(&m_lock);
    CritSectLeave(workerLock);
    Perform(op);
    CritSectLeave(&m_lock);
    // Comes after the file's lock is left, so a slow procedure does not hold up other transfers on
    // the file.
    if (op->notify) {
        op->info.key = key;
        (notify ? notify : m_notify)(this, op->kind, &op->info, &m_user);
    }
}

// A read into pages never touched is slow (under Wine about half the speed):
// touching each page first maps it on the cheap path. Their contents are
// about to be replaced anyway.
static void TouchPages(void* buffer, unsigned bytes) {
    const uintptr_t PAGE_BYTES = 4096;
    uintptr_t first = (uintptr_t)buffer;
    uintptr_t end = first + bytes;
    // Starts at a page boundary but writes no byte before the buffer. For first 0x1234 and 0x2000
    // bytes the pages are 0x1000, 0x2000 and 0x3000, and the bytes touched are 0x1234, 0x2000 and
    // 0x3000.
    for (uintptr_t page = first & ~(PAGE_BYTES - 1); page < end; page += PAGE_BYTES)
        *(volatile char*)(page < first ? first : page) = 0;
}

// Returns the system error, 0 on success; *done gets the bytes moved. The
// handle is synchronous and its transfers take turns under the file's lock,
// as a worker's operations on one file do anyway, each at the position it
// sets. A transfer then needs no event to signal and wait for, nor (unlike a
// positioned one) a completion record: under Wine each of those is a round
// trip to the server, which costs more than a cached read.
unsigned IoFile::Transfer(bool write, uint64_t offset, void* buffer, unsigned bytes, DWORD* done) {
    *done = 0;
    if (!write)
        TouchPages(buffer, bytes);
    // A queued operation already holds this lock from OpExecute and enters it a second time; an
    // immediate transfer takes it here first.
    CCritSectLock lock(&m_lock);
    LONG high = (LONG)(offset >> 32);
    // The failure value is also a valid low half of a position, for instance at offset
    // 0x1FFFFFFFF, so only the last error tells the two apart.
    if (SetFilePointer(m_handle, (LONG)offset, &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return GetLastError();
    BOOL ok = write ? WriteFile(m_handle, buffer, bytes, done, nullptr)
                    : ReadFile(m_handle, buffer, bytes, done, nullptr);
    return ok ? 0 : GetLastError();
}

// Under the file's lock.
unsigned IoFile::SetSize(uint64_t size) {
    LONG high = (LONG)(size >> 32);
    if (SetFilePointer(m_handle, (LONG)size, &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return IoErrorFromWin32();
    return SetEndOfFile(m_handle) ? FILE_SUCCESS : IoErrorFromWin32();
}

// Clears what the read did not fill: of 100 bytes asked and 60 read, the last 40 become zero and
// the result is FILE_ERROR_SHORT. Reaching the end of the file counts as short, not as a system
// error.
static unsigned ReadResult(unsigned error, DWORD done, void* buffer, unsigned bytes) {
    if (done < bytes)
        memset((char*)buffer + done, 0, bytes - done);
    if (error && error != ERROR_HANDLE_EOF)
        return IoErrorFromWin32(error);
    return done < bytes ? FILE_ERROR_SHORT : FILE_SUCCESS;
}

static unsigned WriteResult(unsigned error, DWORD done, unsigned bytes) {
    if (error == ERROR_DISK_FULL) {
        MessageBoxW(nullptr, L"Disk full!", L"Error", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        ExitProcess(1);
    }
    if (error)
        return IoErrorFromWin32(error);
    return done < bytes ? FILE_ERROR_SHORT : FILE_SUCCESS;
}

void IoFile::Perform(FileOp* op) {
    IoFileOpInfo& info = op->info;
    DWORD done;
    unsigned error;
    switch (op->kind) {
        case NOTIFY_FILE_READ:
            error = Transfer(false, info.offset, info.buffer, info.bytes, &done);
            info.result = ReadResult(error, done, info.buffer, info.bytes);
            break;
        case NOTIFY_FILE_WRITE:
            error = Transfer(true, info.offset, info.buffer, info.bytes, &done);
            info.result = WriteResult(error, done, info.bytes);
            break;
        case NOTIFY_FILE_FLUSH:
            // The size changes first so that the flush covers it too. The flush is tried even when
            // resizing failed, and the first error is the one kept.
            info.result = info.size == IO_FILE_DONT_TRUNCATE ? FILE_SUCCESS : SetSize(info.size);
            if (!FlushFileBuffers(m_handle) && !info.result)
                info.result = IoErrorFromWin32();
            break;
        // The result stays the FILE_SUCCESS that Queue set; the operation matters only for its
        // place in the queue.
        case NOTIFY_FILE_MARKER:
            break;
        default:
            ASSERT_SWITCH_UNREACHED(op->kind);
    }
}

// Copies the info into the record but not the data it points to, so a buffer has to stay valid
// until its operation has run.
static unsigned Queue(IoFile* file, unsigned kind, bool notify, uintptr_t user, const IoFileOpInfo& info,
                      bool lazy = false) {
    FileOp* op = (FileOp*)ALLOC(sizeof(FileOp));
    op->kind = kind;
    op->notify = notify;
    op->info = info;
    op->info.user = user;
    op->info.key = 0;
    op->info.result = FILE_SUCCESS;
    return ExeQueueOp(file, op, lazy);
}

// Tries exclusive read and write access first and falls back to shared reading unless
// IO_FILE_OPEN_WRITE is set. After the fallback *error still tells why writing was not possible,
// or FILE_ERROR_SHARING when IO_FILE_OPEN_READONLY skipped the attempt, so the returned pointer
// and not *error tells whether the open worked.
static IoFile* FileOpen(const wchar_t fullPath[], FIoFileNotify notifyProc, unsigned* error, unsigned flags,
                        uintptr_t user, uint64_t* size, uint64_t* lastWriteTime) {
    ASSERT(fullPath);
    ASSERT(notifyProc);
    ASSERT(error);
    const unsigned FLAGS = IO_FILE_OPEN_WRITE | IO_FILE_OPEN_READONLY;
    ASSERT((flags & FLAGS) != FLAGS);
    wchar_t temp[PATH_CHARS];
    DWORD chars = OsGetFullPathName(fullPath, PATH_CHARS, temp);
    ASSERT_TEXT(chars && chars < PATH_CHARS, "PathFromString(temp, fullPath, arrsize(temp))");
    ASSERT(!StrCmpI(fullPath, temp));

    ExeInitialize();

    // A folder cannot be opened as a file: say so plainly rather than "access denied".
    DWORD attributes = OsGetFileAttributes(fullPath);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *error = FILE_ERROR_NOT_FOUND;
        return nullptr;
    }

    HANDLE handle = INVALID_HANDLE_VALUE;
    if (!(flags & IO_FILE_OPEN_READONLY)) {
        DWORD disposition = (flags & (IO_FILE_OPEN_WRITE | IO_FILE_OPEN_EXISTING)) == IO_FILE_OPEN_WRITE
                                ? OPEN_ALWAYS
                                : OPEN_EXISTING;
        handle = OsCreateFile(fullPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        *error = handle == INVALID_HANDLE_VALUE ? IoErrorFromWin32() : FILE_SUCCESS;
        if (handle == INVALID_HANDLE_VALUE && (flags & IO_FILE_OPEN_WRITE))
            return nullptr;
    } else
        *error = FILE_ERROR_SHARING;
    if (handle == INVALID_HANDLE_VALUE) {
        handle = OsCreateFile(fullPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            *error = IoErrorFromWin32();
            return nullptr;
        }
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        *error = FILE_ERROR_NOT_FOUND;
        CloseHandle(handle);
        return nullptr;
    }
    if (size) {
        DWORD high;
        DWORD low = GetFileSize(handle, &high);
        if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
            *error = IoErrorFromWin32();
            CloseHandle(handle);
            return nullptr;
        }
        *size = ((uint64_t)high << 32) | low;
    }
    if (lastWriteTime) {
        FILETIME time = {};
        GetFileTime(handle, nullptr, nullptr, &time);
        *lastWriteTime = ((uint64_t)time.dwHighDateTime << 32) | time.dwLowDateTime;
    }
    IoFile* file = new IoFile(handle, notifyProc, user);
    file->AddRef();
    return file;
}

// Sets the size at once on the calling thread, so operations still queued run after it. FileFlush
// applies a size in queue order.
static void FileClose(IoFile* file, uint64_t size) {
    ASSERT(file);
    if (size != IO_FILE_DONT_TRUNCATE) {
        // This lock ends with its block, before the worker lock is taken: OpExecute nests them the
        // other way round, and holding both here could deadlock.
        CCritSectLock lock(&file->m_lock);
        file->SetSize(size);
    }
    // RunOp drops an operation's reference under the same lock, so whichever release comes last,
    // the file object is destroyed under it.
    CCritSectLock lock(W9xWorkerLock());
    file->Release();
}

static unsigned ReadWrite(unsigned kind, IoFile* file, uint64_t offset, void* buffer, unsigned bytes,
                          unsigned flags, uintptr_t user, unsigned* error) {
    ASSERT(file);
    ASSERT(buffer);
    ASSERT(bytes);
    // Bypasses the queue, so it does not wait for operations queued earlier on the file, and it
    // sends no notification. The returned 0 is not a key, as ExeQueueOp skips that value.
    if (flags & IO_FILE_NOW) {
        DWORD done;
        unsigned transferError = file->Transfer(kind == NOTIFY_FILE_WRITE, offset, buffer, bytes, &done);
        unsigned result = kind == NOTIFY_FILE_READ ? ReadResult(transferError, done, buffer, bytes)
                                                   : WriteResult(transferError, done, bytes);
        if (error)
            *error = result;
        return 0;
    }
    IoFileOpInfo info = {};
    info.offset = offset;
    info.buffer = buffer;
    info.bytes = bytes;
    info.size = IO_FILE_DONT_TRUNCATE;
    return Queue(file, kind, flags & IO_FILE_NOTIFY, user, info, flags & IO_FILE_LAZY);
}

static unsigned FileRead(IoFile* file, uint64_t offset, void* buffer, unsigned bytes, unsigned flags,
                         uintptr_t user, unsigned* error) {
    return ReadWrite(NOTIFY_FILE_READ, file, offset, buffer, bytes, flags, user, error);
}

static unsigned FileWrite(IoFile* file, uint64_t offset, const void* buffer, unsigned bytes, unsigned flags,
                          uintptr_t user, unsigned* error) {
    return ReadWrite(NOTIFY_FILE_WRITE, file, offset, (void*)buffer, bytes, flags, user, error);
}

static unsigned FileFlush(IoFile* file, unsigned notify, uint64_t size, uintptr_t user) {
    ASSERT(file);
    IoFileOpInfo info = {};
    info.size = size;
    return Queue(file, NOTIFY_FILE_FLUSH, notify, user, info);
}

// With notify zero it still yields a key that a caller can wait on.
static unsigned FileNotify(IoFile* file, unsigned notify, uintptr_t user) {
    ASSERT(file);
    IoFileOpInfo info = {};
    info.size = IO_FILE_DONT_TRUNCATE;
    return Queue(file, NOTIFY_FILE_MARKER, notify, user, info);
}

void W9xFileInit(ExeApi* api) {
    api->fileOpen = FileOpen;
    api->fileClose = FileClose;
    api->fileRead = FileRead;
    api->fileWrite = FileWrite;
    api->fileFlush = FileFlush;
    api->fileNotify = FileNotify;
}
