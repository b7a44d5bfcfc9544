// What the file manager's parts share: the lock, the table of open paths,
// data buffers and the I/O bookkeeping.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/os/win32/core/critsect.h"
#include "base/os/win32/exe/exeio.h"
#include "base/rtl/exe/exefile.h"
#include "base/rtl/hash.h"

// A path the file system makes, its terminator included.
const unsigned FILE_PATH_CHARS = 260;

enum EFileOp : uint8_t { OP_READY, OP_READING, OP_WRITING };

// A reference-counted buffer; the bytes follow the header and are followed by
// zero bytes so that text can be read in place: three, so that UTF-16 text of
// an odd byte count still ends in a whole zero unit. Its bytes never change
// once filled: new contents make a new buffer.
const unsigned FILE_DATA_ZEROS = 3;

struct FileData {
    std::atomic<int32_t> m_refCount;  // holders, locks and a pending operation
    int32_t m_lockCount;              // callers holding the data pointer (under the lock)
    bool m_error;                     // the read failed its check
    bool m_reported;                  // the failure was logged
    EFileOp m_op;
    unsigned m_crc;         // expected Crc32 of a pending read, 0 = none
    unsigned m_extraBytes;  // trailer length at the end of the bytes
    IoFile* m_conn;         // of the operation in progress
    unsigned m_ioId;
    unsigned m_ioToken;     // the archive engine's token of a write in progress
    unsigned m_totalBytes;
    alignas(16) uint8_t m_bytes[1];

    uint8_t* Bytes() { return m_bytes; }
};

FileData* FileDataCreate(unsigned bytes, unsigned extraBytes);
// Shrinks the contents in place (the zero bytes follow the new end).
void FileDataSetSize(FileData* data, unsigned bytes, unsigned extraBytes);
void FileDataAddRef(FileData* data);
void FileDataRelease(FileData* data);
FileData* FileDataFromBytes(const void* bytes);
// Lock for a caller: one more lock and reference.
const void* FileDataLock(FileData* data, unsigned* bytes);

enum EMgrKind : uint8_t { MGR_ARCHIVE, MGR_STANDALONE };

struct ArchiveMgr;

// One per manager and stream, shared by everyone who opens it.
struct OpenStream {
    THashKeyVal<uint64_t> m_key;  // file id and stream; first member
    THashLink m_link;
    int32_t m_refCount;
    ArchiveMgr* m_owner;
    unsigned m_fileId;
    uint8_t m_stream;
    FileData* m_data;
    CritSect m_decodeLock;  // one decompression per buffer; taken before the manager lock
};

struct ArchiveMgr {
    THashKeyStr m_path;  // owned copy; first member: the table's key
    THashLink m_link;
    std::atomic<int32_t> m_refCount;
    EMgrKind m_kind;
    IoFile* m_conn;
    unsigned m_openError;  // non-zero when a writable open fell back to read-only
    uint64_t m_lastWriteTime;
    uint64_t m_fileSize;
    unsigned m_ioCount;  // outstanding notifications; holds one reference while non-zero

    // Archives.
    Archive* m_archiveMgr;
    HASHTABLE_DECLARE(OpenStream, THashKeyVal<uint64_t>, m_link) m_hashTable;
    OpenStream* m_activeFile;  // whose buffer the engine reads or writes in this call
    FileData* m_activeData;
    bool m_writable;
    bool m_modified;
    bool m_poisonLogged;
    FArchiveMgrProgress m_progress;

    // Stand-alone files.
    FileData* m_buffer;
    CritSect m_writeLock;  // one replace at a time; taken before the manager lock
};

uint64_t OpenStreamKey(unsigned fileId, unsigned stream);

// The lock of everything here.
CritSect* FileMgrLock();
ArchiveMgr* FileMgrFind(const wchar_t fullPath[]);
ArchiveMgr* FileMgrCreate(const wchar_t fullPath[], EMgrKind kind);
void FileMgrAddRef(ArchiveMgr* mgr);
// Under the lock; the last reference closes the manager.
void FileMgrRelease(ArchiveMgr* mgr);
// Closing by kind (under the lock, last reference gone).
void ArchiveMgrClose(ArchiveMgr* mgr);
void DiskFileClose(ArchiveMgr* mgr);

// Opens the manager's disk file (its size and time at open), under the lock.
IoFile* FileMgrIoOpen(ArchiveMgr* mgr, const wchar_t path[], unsigned ioFlags, unsigned* error);
// The I/O notification procedure of every manager's connection; also called
// by a waiter that carries out a read itself, without the lock.
void FileMgrIoNotify(IoFile* file, unsigned kind, IoFileOpInfo* info, uintptr_t* fileUser);
// True on a worker inside that notification: its own operation is not done yet.
bool FileMgrInIoNotify();
// Bookkeeping of an operation that will notify (under the lock).
void FileMgrIoIssued(ArchiveMgr* mgr);
// Starts an asynchronous buffer read or write (under the lock). A lazy read
// wakes no worker while nothing else is queued: its opener is expected to wait
// for it and carry it out (FileDataWait); whoever lets go of the buffer
// before that, or only looks at it, hands it to a worker (FileDataStartRead).
void FileMgrStartRead(ArchiveMgr* mgr, FileData* data, uint64_t offset, unsigned bytes, bool lazy);
void FileMgrStartWrite(ArchiveMgr* mgr, FileData* data, const void* bytes, uint64_t offset, unsigned count,
                       unsigned token);

// Archive streams for the copy (under the lock).
// Parses the size trailer; false when it is malformed. 0: not compressed.
bool ArchiveParseTrailer(const uint8_t* trailer, unsigned bytes, unsigned* uncompressedBytes);
// Opens (or shares) the stream and starts its read; null when absent.
OpenStream* ArchiveMgrOpenStored(ArchiveMgr* mgr, unsigned fileId, unsigned stream);
void ArchiveMgrCloseStream(ArchiveMgr* mgr, OpenStream* s);
// Stored bytes (compressed or not) as the stream's new contents; false (and
// nothing changed) when the archive can no longer commit.
bool ArchiveMgrWriteStored(ArchiveMgr* mgr, unsigned fileId, unsigned stream, FileData* stored, bool* opened);
// True once a failed write has cut the archive off from its disk; logged once.
bool ArchiveMgrCheckPoisoned(ArchiveMgr* mgr);
// At the last release: commits what is pending. True when the I/O this started
// now holds the manager open (it closes when that lands).
bool ArchiveMgrCommitOnClose(ArchiveMgr* mgr);

// Throttle: waits (leaving the lock) while the bytes in flight reach the limit.
void FileMgrThrottle();
void FileMgrSetThrottle(unsigned limit);
unsigned FileMgrGetThrottle();
const unsigned FILE_MGR_COPY_THROTTLE = 64 * 1024 * 1024;

unsigned FileMgrCopyThrottle();

// Waits for the buffer's operation, or carries out a read no worker has
// started; entered and left with the lock held (once).
void FileDataWait(FileData* data);
// True when no operation is under way; a read that is gets a worker (under the lock).
bool FileDataStartRead(FileData* data);

extern std::atomic<unsigned> g_fileMgrDecodeCount;
extern std::atomic<unsigned> g_fileMgrReadCount;
