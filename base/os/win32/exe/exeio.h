// Asynchronous file I/O at 64-bit offsets: operations run at once on the
// caller's thread or queued to the workers, which report each finished queued
// operation to the file's notification procedure.
#pragma once

#include <cstdint>

#include "base/os/win32/exe/exeapi.h"

// Result codes of every file layer, from these calls up to FileOpen: a code
// means one thing wherever it is reported.
const unsigned FILE_SUCCESS = 0;
const unsigned FILE_ERROR_NOT_FOUND = 2;  // or not a disk file
const unsigned FILE_ERROR_FAILED = 3;     // path not found or any other failure
const unsigned FILE_ERROR_ACCESS = 4;     // access denied or already exists
const unsigned FILE_ERROR_SHARING = 5;
const unsigned FILE_ERROR_SHORT = 9;  // fewer bytes than asked (a read past the end)
// The file manager's and the file interface's own.
const unsigned FILE_ERROR_ARGUMENT = 1;     // no path, archive or file id (asserted first)
const unsigned FILE_ERROR_NOT_ARCHIVE = 6;  // no archive could be loaded or created
const unsigned FILE_ERROR_IN_USE = 7;       // the path is open here as the other kind of file
const unsigned FILE_ERROR_TOO_LARGE = 8;    // a disk file too large to hold in memory

// Open flags.
const unsigned IO_FILE_OPEN_WRITE = 1;
const unsigned IO_FILE_OPEN_EXISTING = 4;  // with IO_FILE_OPEN_WRITE: do not create
const unsigned IO_FILE_OPEN_READONLY = 8;

// Read and write flags.
const unsigned IO_FILE_NOTIFY = 1;  // call the notification procedure when done
const unsigned IO_FILE_NOW = 2;     // carry it out at once on the calling thread
// Queued for a caller that will soon wait for it or carry it out itself
// (IoFileRunOp): no sleeping worker is woken for it alone, as that costs a
// system call. Anything queued after it, a wait that leaves it to a worker, or
// IoFileStartOp wakes one.
const unsigned IO_FILE_LAZY = 4;

// Notification kinds.
const unsigned NOTIFY_FILE_FLUSH = 0;
const unsigned NOTIFY_FILE_READ = 1;
const unsigned NOTIFY_FILE_MARKER = 2;
const unsigned NOTIFY_FILE_WRITE = 3;

// As a size: leave the file's size as it is.
const uint64_t IO_FILE_DONT_TRUNCATE = 0xFFFFFFFFFFFFFFFFull;

// What a notification receives about its operation.
struct IoFileOpInfo {
    uintptr_t user;   // the caller's value for this operation
    unsigned key;     // the operation's key
    unsigned result;  // FILE_SUCCESS or an error code (a short read is FILE_ERROR_SHORT)
    uint64_t offset;  // read, write
    void* buffer;     // read, write
    unsigned bytes;   // read, write: the count asked for
    uint64_t size;    // flush: the new size or IO_FILE_DONT_TRUNCATE
};

// Returns the file or null; *error is set either way (a file opened only for
// reading after a refused writable open carries the reason).
IoFile* IoFileOpen(const wchar_t fullPath[], FIoFileNotify notifyProc, unsigned* error, unsigned flags,
                   uintptr_t user, uint64_t* size = nullptr, uint64_t* lastWriteTime = nullptr);
// Sets the size at once unless IO_FILE_DONT_TRUNCATE; gives up the caller's reference.
void IoFileClose(IoFile* file, uint64_t size);
// Return the key, or 0 with IO_FILE_NOW. A short read fills the rest with zeros.
// With IO_FILE_NOW the result code goes to *error when given; queued operations
// report it in IoFileOpInfo::result.
unsigned IoFileRead(IoFile* file, uint64_t offset, void* buffer, unsigned bytes, unsigned flags, uintptr_t user,
                    unsigned* error = nullptr);
unsigned IoFileWrite(IoFile* file, uint64_t offset, const void* buffer, unsigned bytes, unsigned flags,
                     uintptr_t user, unsigned* error = nullptr);
unsigned IoFileFlush(IoFile* file, unsigned notify, uint64_t size, uintptr_t user);
// A queued operation that does nothing but notify, after the ones before it.
unsigned IoFileNotify(IoFile* file, unsigned notify, uintptr_t user);
// True when the operation is done (or never was); false on time-out (0: do not wait).
// Waiting without limit may carry out a pending operation on the calling
// thread, but never one that notifies: notifications always run on a worker.
// One it leaves to the workers gets a worker woken, even when queued lazily.
bool IoFileWaitOp(IoFile* file, unsigned key, unsigned waitMs);
// Carries out on the calling thread a queued operation that no worker has
// started, in its turn on its file (a read may pass earlier reads into other
// memory), calling notify in place of the file's notification procedure when
// the operation notifies: for a caller that knows it holds no lock that
// procedure takes, and saves the hand-off to a worker and back. False when it
// is not pending or an earlier one on its file comes first (then wait for it);
// its waiters wake once it and its notification are done.
bool IoFileRunOp(IoFile* file, unsigned key, FIoFileNotify notify);
// A worker carries out the queued operation soon: for one queued with
// IO_FILE_LAZY that its caller will not wait for after all.
void IoFileStartOp(IoFile* file, unsigned key);
bool IoFileDelete(const wchar_t path[]);
// The result code for the calling thread's last system error.
unsigned IoErrorFromWin32();
unsigned IoErrorFromWin32(unsigned win32Error);
