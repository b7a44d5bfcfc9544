// The archive engine: a small file system inside one disk file. Numbered files
// of up to 256 streams, an entry table (MFT), a directory from file ids to
// entries, block-granular space and commits that never overwrite live data.
//
// The engine does no I/O of its own: the owner gives it callbacks and
// serialises every call (including ArchiveOnIoComplete) under its own lock.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

const unsigned FILE_ID_UNUSED = 0;
const unsigned FILE_ID_RESERVED_BIT = 0x80000000u;  // temporary ids of copies and replacements

const unsigned ARCHIVE_MAX_STREAM = 255;

// Completion codes the owner hands to ArchiveOnIoComplete (those of the OS layer).
const unsigned ARCHIVE_IO_FLUSH = 0;
const unsigned ARCHIVE_IO_READ = 1;
const unsigned ARCHIVE_IO_BARRIER = 2;
const unsigned ARCHIVE_IO_WRITE = 3;

// One stored stream, as enumerated and as consumed by archive-to-archive copies.
struct ArchiveFileRecord {
    uint64_t offset;   // of the stored bytes in the archive
    unsigned size;     // stored size plus the trailer's bytes
    uint8_t stream;
    uint8_t flags;     // 0 from enumeration; the copy uses bits 0 and 1
    uint16_t zero;
    unsigned lowestId;
    unsigned highestId;
};

struct ArchiveCallbacks {
    uintptr_t user;
    // Synchronous, used while opening, repairing and creating; false on any failure
    // (a short read included).
    bool (*readSync)(uintptr_t user, uint64_t offset, void* buffer, unsigned bytes);
    bool (*writeSync)(uintptr_t user, uint64_t offset, const void* buffer, unsigned bytes);
    // Queued behind earlier operations, each with the engine's token for it, which
    // comes back with its completion (ArchiveOnIoComplete). A write the owner cannot
    // queue returns false; a queued write that fails later is reported there.
    // Bytes that are not the active file's buffer must be copied by the owner.
    bool (*writeAsync)(uintptr_t user, uint64_t offset, const void* buffer, unsigned bytes, unsigned token);
    // Reads into the owner's active file buffer.
    void (*readAsync)(uintptr_t user, uint64_t offset, void* buffer, unsigned bytes);
    // Queue a flush (completes with ARCHIVE_IO_FLUSH) or a notify-only marker
    // (completes with ARCHIVE_IO_BARRIER) behind everything queued.
    void (*flush)(uintptr_t user, unsigned token);
    void (*barrier)(uintptr_t user, unsigned token);
    // Optional.
    void (*progress)(uintptr_t user, unsigned done, unsigned total);
};
// A read-only archive gets null writeSync, writeAsync, flush and barrier.

struct Archive;

// Loads the archive in the file, repairing it when needed (a damaged header
// included: the file is searched for its newest intact entry table). A writable
// file with nothing to lose (empty, or an archive whose creation never reached
// its first commit) gets a new archive. A writable file that holds data but no
// loadable archive is never overwritten in place: the owner should move it aside
// and open again, which then creates a new archive.
enum ArchiveOpenResult {
    ARCHIVE_OPEN_OK,           // loaded (maybe repaired) or newly created
    ARCHIVE_OPEN_NOT_ARCHIVE,  // read-only and no archive, or creation failed
    ARCHIVE_OPEN_UNREADABLE,   // writable, holds data but no loadable archive
};
ArchiveOpenResult ArchiveOpen(uint64_t fileSize, bool writable, const ArchiveCallbacks& callbacks,
                              Archive** archive);
// Frees everything; returns the logical end, the length the disk file should have
// when the archive was changed while open.
uint64_t ArchiveClose(Archive* archive);

// 0 when absent.
unsigned ArchiveFindStream(const Archive* archive, unsigned fileId, unsigned stream);
bool ArchiveGetStreamInfo(const Archive* archive, unsigned fileId, unsigned stream, unsigned* mftIndex,
                          unsigned* storedSize, unsigned* extraBytes);
// Issues the read of the stored bytes (storedSize of them) through readAsync;
// returns the expected Crc32 (0 = unchecked).
unsigned ArchiveReadStream(Archive* archive, unsigned mftIndex, void* buffer);
// Writes data (its last extraBytes bytes are the trailer) as the stream's new
// contents through writeAsync; returns the stream's MFT index. Writable only.
unsigned ArchiveWriteStream(Archive* archive, unsigned fileId, unsigned stream, const void* data, unsigned size,
                            unsigned extraBytes);

// False when existingId has no data.
bool ArchiveLinkFile(Archive* archive, unsigned newId, unsigned existingId);
// False when the id has no record.
bool ArchiveDeleteFile(Archive* archive, unsigned fileId);
// False (and 0, 0) when the id has no data.
bool ArchiveGetLinkedIdRange(const Archive* archive, unsigned fileId, unsigned* lowestId, unsigned* highestId);

// Either way, pending changes are committed at once when no commit is in flight.
void ArchiveSetAutoCommit(Archive* archive, bool on);
// Starts a commit of pending changes; does nothing when nothing is pending or a
// commit is in flight (it is picked up when that one ends, with auto-commit on).
void ArchiveCommit(Archive* archive);
// The next open checks every stream.
void ArchiveRequestRepair(Archive* archive);
// Appends one record per stream of every file that some id names.
void ArchiveEnumFiles(const Archive* archive, TArray<ArchiveFileRecord>* records);

// Completion of a queued operation: code ARCHIVE_IO_*, result 0 on success,
// the token it was queued with. Completions may come in any order; a flush or
// barrier is acted on only once everything queued before it has reported.
// A failed write or flush poisons the archive: no header is written after it,
// so the disk keeps the last commit that was fully written.
void ArchiveOnIoComplete(Archive* archive, unsigned code, unsigned result, unsigned token);
// True while changes wait for a commit (auto-commit off, or a commit in flight).
bool ArchiveHasPendingChanges(const Archive* archive);
// True once a write or flush has failed (changes since are lost at close).
bool ArchiveIsPoisoned(const Archive* archive);
// True while a commit waits for its flushes.
bool ArchiveIsCommitInFlight(const Archive* archive);
