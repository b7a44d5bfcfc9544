// Archive managers: the archive engine over an asynchronous disk file, and
// whole-stream reads and writes by file id.
#include <cstdio>
#include <cstring>

#include "base/compress/cmpapi.h"
#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/exe/errdump/errdump.h"
#include "base/os/win32/osfile.h"
#include "base/rtl/endian.h"
#include "base/rtl/exe/exefile.h"
#include "base/rtl/exe/exefileint.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"

namespace {

const unsigned TRAILER_RECORD_BYTES = 4;
const unsigned TRAILER_SIZE_BYTES = 8;
const unsigned TRAILER_TYPE_SIZE = 0x8001;
const unsigned TRAILER_TYPE_REQUIRED = 0x8000;  // unknown types with this bit make the stream corrupt
const unsigned ENUM_RESERVE = 65536;
const wchar_t SET_ASIDE_SUFFIX[] = L".bad";

// What a compressed stream can expand to. The stream opens with 8 header
// bits; then come blocks, each with two 16-bit code-table sizes, a 4-bit
// count of at most 65536 symbols, and matches of at most 255 + 16 bytes. A
// symbol costs no bits only in a block whose literal/length code has a single
// symbol, and for a match the table says so with 285 lengths of 0: at least
// 36 pairs of at least 3 bits. Such a block is at least 144 bits for 65536
// matches; every other block yields fewer bytes per bit. The smallest block
// (the table sizes, one pair, the count) is 39 bits.
const uint64_t PACKED_HEADER_BITS = 8;
const uint64_t PACKED_DENSEST_BLOCK_BYTES = 65536ull * (255 + 16);
const uint64_t PACKED_DENSEST_BLOCK_BITS = 16 + 36 * 3 + 16 + 4;
const uint64_t PACKED_SMALLEST_BLOCK_BITS = 16 + 3 + 16 + 4;

uint64_t MaxExpandedBytes(unsigned compressedBytes) {
    uint64_t bits = (uint64_t)(compressedBytes & ~3u) * 8;  // the reader takes whole words
    if (bits < PACKED_HEADER_BITS + PACKED_SMALLEST_BLOCK_BITS)
        return 0;
    return (bits - PACKED_HEADER_BITS) * PACKED_DENSEST_BLOCK_BYTES / PACKED_DENSEST_BLOCK_BITS;
}

//----------------------------------------------------------------------------
// Engine callbacks (under the lock)

ArchiveMgr* MgrOf(uintptr_t user) {
    return (ArchiveMgr*)user;
}

bool ReadSync(uintptr_t user, uint64_t offset, void* buffer, unsigned bytes) {
    if (!bytes)
        return true;
    unsigned error = FILE_ERROR_FAILED;
    IoFileRead(MgrOf(user)->m_conn, offset, buffer, bytes, IO_FILE_NOW, 0, &error);
    return error == FILE_SUCCESS;
}

bool WriteSync(uintptr_t user, uint64_t offset, const void* buffer, unsigned bytes) {
    if (!bytes)
        return true;
    unsigned error = FILE_ERROR_FAILED;
    IoFileWrite(MgrOf(user)->m_conn, offset, buffer, bytes, IO_FILE_NOW, 0, &error);
    return error == FILE_SUCCESS;
}

bool WriteAsync(uintptr_t user, uint64_t offset, const void* buffer, unsigned bytes, unsigned token) {
    ArchiveMgr* mgr = MgrOf(user);
    FileData* active = mgr->m_activeData;
    if (active && buffer == active->m_bytes && bytes <= active->m_totalBytes && active->m_op == OP_READY) {
        FileMgrStartWrite(mgr, active, buffer, offset, bytes, token);
        return true;
    }
    // The engine's own bytes change after this call: the write needs a copy.
    FileData* copy = FileDataCreate(bytes, 0);
    memcpy(copy->m_bytes, buffer, bytes);
    FileMgrStartWrite(mgr, copy, copy->m_bytes, offset, bytes, token);
    FileDataRelease(copy);
    return true;
}

void ReadAsync(uintptr_t user, uint64_t offset, void* buffer, unsigned bytes) {
    ArchiveMgr* mgr = MgrOf(user);
    ASSERT(mgr->m_activeData && buffer == mgr->m_activeData->m_bytes);
    // Most streams are read right after their open, by the opener.
    FileMgrStartRead(mgr, mgr->m_activeData, offset, bytes, true);
}

void Flush(uintptr_t user, unsigned token) {
    ArchiveMgr* mgr = MgrOf(user);
    FileMgrIoIssued(mgr);
    IoFileFlush(mgr->m_conn, IO_FILE_NOTIFY, IO_FILE_DONT_TRUNCATE, token);
}

void Barrier(uintptr_t user, unsigned token) {
    ArchiveMgr* mgr = MgrOf(user);
    FileMgrIoIssued(mgr);
    IoFileNotify(mgr->m_conn, IO_FILE_NOTIFY, token);
}

void Progress(uintptr_t user, unsigned done, unsigned total) {
    if (MgrOf(user)->m_progress)
        MgrOf(user)->m_progress(done, total);
}

//----------------------------------------------------------------------------
// Opening

// Opens the disk file and the engine over it; false with *error set.
bool StartArchive(ArchiveMgr* mgr, unsigned ioFlags, bool writeAsked, unsigned* error, bool* unreadable) {
    unsigned ioError = 0;
    mgr->m_conn = FileMgrIoOpen(mgr, mgr->m_path.GetString(), ioFlags, &ioError);
    if (!mgr->m_conn) {
        *error = ioError;
        return false;
    }
    mgr->m_openError = ioError;
    mgr->m_writable = writeAsked && !ioError;

    ArchiveCallbacks callbacks = {};
    callbacks.user = (uintptr_t)mgr;
    callbacks.readSync = ReadSync;
    callbacks.readAsync = ReadAsync;
    callbacks.progress = Progress;
    if (mgr->m_writable) {
        callbacks.writeSync = WriteSync;
        callbacks.writeAsync = WriteAsync;
        callbacks.flush = Flush;
        callbacks.barrier = Barrier;
    }
    ArchiveOpenResult result = ArchiveOpen(mgr->m_fileSize, mgr->m_writable, callbacks, &mgr->m_archiveMgr);
    if (result == ARCHIVE_OPEN_OK)
        return true;
    mgr->m_archiveMgr = nullptr;
    *unreadable = result == ARCHIVE_OPEN_UNREADABLE;
    *error = FILE_ERROR_NOT_ARCHIVE;
    return false;
}

// A writable file that holds no loadable archive is kept as "<path>.bad" and
// replaced by a new archive, rather than overwritten in place.
bool SetAside(ArchiveMgr* mgr) {
    IoFileClose(mgr->m_conn, IO_FILE_DONT_TRUNCATE);
    mgr->m_conn = nullptr;
    const wchar_t* path = mgr->m_path.GetString();
    unsigned chars = StrLen(path);
    if (chars + StrLen(SET_ASIDE_SUFFIX) >= FILE_PATH_CHARS)
        return false;
    wchar_t aside[FILE_PATH_CHARS];
    StrCopy(aside, path, FILE_PATH_CHARS);
    StrCopy(aside + chars, SET_ASIDE_SUFFIX, FILE_PATH_CHARS - chars);
    OsDeleteFile(aside);
    if (!OsMoveFile(path, aside))
        return false;
    LogPrintf(LOG_WARNING, L"Archive %s could not be loaded; kept as %s", path, aside);
    return true;
}

//----------------------------------------------------------------------------
// Streams (under the lock)

OpenStream* FindStream(ArchiveMgr* mgr, unsigned fileId, unsigned stream) {
    return mgr->m_hashTable.Find(THashKeyVal<uint64_t>(OpenStreamKey(fileId, stream)));
}

OpenStream* CreateStream(ArchiveMgr* mgr, unsigned fileId, unsigned stream) {
    OpenStream* s = new OpenStream;
    s->m_key.SetValue(OpenStreamKey(fileId, stream));
    s->m_refCount = 1;
    s->m_owner = mgr;
    s->m_fileId = fileId;
    s->m_stream = (uint8_t)stream;
    s->m_data = nullptr;
    CritSectInit(&s->m_decodeLock, CRITSECT_RANK_FILE_DECODE);
    mgr->m_hashTable.Insert(s);
    FileMgrAddRef(mgr);
    return s;
}

// A read its opener will not wait for after all is handed to a worker.
void DropData(FileData* data) {
    FileDataStartRead(data);
    FileDataRelease(data);
}

void ReleaseStream(OpenStream* s) {
    ASSERT(s->m_refCount > 0);
    if (--s->m_refCount)
        return;
    s->m_owner->m_hashTable.Unlink(s);
    if (s->m_data)
        DropData(s->m_data);
    CritSectDestroy(&s->m_decodeLock);
    delete s;
}

void SetData(OpenStream* s, FileData* data) {
    FileDataAddRef(data);
    if (s->m_data)
        DropData(s->m_data);
    s->m_data = data;
}

// A new buffer holding the stream's stored bytes, its read issued.
FileData* LoadStream(ArchiveMgr* mgr, unsigned mftIndex, unsigned storedSize, unsigned extraBytes) {
    if (storedSize > FILE_MAX_BYTES || extraBytes > storedSize) {
        FileData* data = FileDataCreate(0, 0);
        data->m_error = true;
        return data;
    }
    FileData* data = FileDataCreate(storedSize, extraBytes);
    if (!storedSize)
        return data;
    mgr->m_activeData = data;
    unsigned crc = ArchiveReadStream(mgr->m_archiveMgr, mftIndex, data->m_bytes);
    mgr->m_activeData = nullptr;
    // The completion needs the lock this thread holds, so the read is still under way.
    if (data->m_op == OP_READING)
        data->m_crc = crc;
    return data;
}

// The stream's buffer becomes an empty one marked corrupt; the old one may
// still be on its way into another archive, so it is left as it is.
void ReportCorrupt(ArchiveMgr* mgr, OpenStream* s) {
    FileData* empty = FileDataCreate(0, 0);
    empty->m_error = true;
    empty->m_reported = true;
    SetData(s, empty);
    FileDataRelease(empty);
    LogPrintf(LOG_ERROR, "File 0x%x stream 0x%x is corrupt", s->m_fileId, (unsigned)s->m_stream);
    if (mgr->m_writable)
        ArchiveRequestRepair(mgr->m_archiveMgr);
}

// Compressed bytes at the front of the stored data; the trailer follows them.
void AddSizeTrailer(FileData* stored, unsigned packedBytes, unsigned count) {
    uint8_t* trailer = stored->m_bytes + packedBytes;
    LePut16(trailer, TRAILER_SIZE_BYTES);
    LePut16(trailer + 2, TRAILER_TYPE_SIZE);
    LePut32(trailer + 4, count);
    FileDataSetSize(stored, packedBytes + TRAILER_SIZE_BYTES, TRAILER_SIZE_BYTES);
}

// The stored bytes of new contents: compressed behind a size trailer when
// that saves at least the trailer's bytes, raw otherwise.
FileData* BuildStored(const void* bytes, unsigned count, unsigned flags) {
    FileData* stored = FileDataCreate(count, 0);
    if (flags & ARCHIVEMGR_WRITE_RAW) {
        if (count)
            memcpy(stored->m_bytes, bytes, count);
        return stored;
    }
    unsigned packed = count;
    CmpCompress(stored->m_bytes, &packed, count ? bytes : stored->m_bytes, count, nullptr, 0);
    if (packed == count)
        return stored;  // already the raw copy
    if (packed + TRAILER_SIZE_BYTES > count) {
        memcpy(stored->m_bytes, bytes, count);
        return stored;
    }
    AddSizeTrailer(stored, packed, count);
    return stored;
}

// The compressor's stream of count bytes behind the size trailer, or null
// when the archive would not keep it so or could not read it back.
FileData* BuildFromPacked(const void* packed, unsigned packedBytes, unsigned count) {
    if (!packed || packedBytes + TRAILER_SIZE_BYTES > count || count > MaxExpandedBytes(packedBytes))
        return nullptr;
    FileData* stored = FileDataCreate(packedBytes + TRAILER_SIZE_BYTES, 0);
    memcpy(stored->m_bytes, packed, packedBytes);
    AddSizeTrailer(stored, packedBytes, count);
    return stored;
}

bool WriteBuilt(ArchiveMgr* mgr, unsigned fileId, unsigned stream, FileData* stored, bool* opened) {
    bool written;
    {
        CCritSectLock lock(FileMgrLock());
        written = ArchiveMgrWriteStored(mgr, fileId, stream, stored, opened);
    }
    FileDataRelease(stored);
    return written;
}

}  // namespace

//============================================================================
// Shared with the copy
//============================================================================

bool ArchiveParseTrailer(const uint8_t* trailer, unsigned bytes, unsigned* uncompressedBytes) {
    *uncompressedBytes = 0;
    unsigned pos = 0;
    while (bytes - pos >= TRAILER_RECORD_BYTES) {
        unsigned size = LeGet16(trailer + pos);
        unsigned type = LeGet16(trailer + pos + 2);
        if (size < TRAILER_RECORD_BYTES || size > bytes - pos)
            return false;
        if (type == TRAILER_TYPE_SIZE) {
            if (size != TRAILER_SIZE_BYTES)
                return false;
            *uncompressedBytes = LeGet32(trailer + pos + 4);
        } else if (type & TRAILER_TYPE_REQUIRED)
            return false;
        pos += size;
    }
    return pos == bytes;
}

OpenStream* ArchiveMgrOpenStored(ArchiveMgr* mgr, unsigned fileId, unsigned stream) {
    ASSERT(CritSectHeld(FileMgrLock()));
    unsigned mftIndex, storedSize, extraBytes;
    if (!ArchiveGetStreamInfo(mgr->m_archiveMgr, fileId, stream, &mftIndex, &storedSize, &extraBytes))
        return nullptr;
    OpenStream* s = FindStream(mgr, fileId, stream);
    if (s) {
        ++s->m_refCount;
        FileMgrAddRef(mgr);
        return s;
    }
    s = CreateStream(mgr, fileId, stream);
    FileData* data = LoadStream(mgr, mftIndex, storedSize, extraBytes);
    SetData(s, data);
    FileDataRelease(data);
    return s;
}

void ArchiveMgrCloseStream(ArchiveMgr* mgr, OpenStream* s) {
    ASSERT(CritSectHeld(FileMgrLock()));
    ReleaseStream(s);
    FileMgrRelease(mgr);
}

bool ArchiveMgrCheckPoisoned(ArchiveMgr* mgr) {
    if (!mgr->m_archiveMgr || !ArchiveIsPoisoned(mgr->m_archiveMgr))
        return false;
    if (!mgr->m_poisonLogged) {
        mgr->m_poisonLogged = true;
        LogPrintf(LOG_ERROR, L"Archive %s: a write failed; changes since its last commit are lost",
                  mgr->m_path.GetString());
    }
    return true;
}

bool ArchiveMgrCommitOnClose(ArchiveMgr* mgr) {
    ASSERT(CritSectHeld(FileMgrLock()));
    Archive* archive = mgr->m_archiveMgr;
    if (mgr->m_writable && archive && ArchiveHasPendingChanges(archive) && !ArchiveIsPoisoned(archive))
        ArchiveSetAutoCommit(archive, true);
    return mgr->m_ioCount != 0;
}

bool ArchiveMgrWriteStored(ArchiveMgr* mgr, unsigned fileId, unsigned stream, FileData* stored, bool* opened) {
    ASSERT(CritSectHeld(FileMgrLock()));
    ASSERT(mgr->m_writable);
    FileMgrThrottle();
    if (ArchiveMgrCheckPoisoned(mgr))
        return false;
    mgr->m_modified = true;
    OpenStream* s = FindStream(mgr, fileId, stream);
    if (!s) {
        ASSERT(!*opened);
        s = CreateStream(mgr, fileId, stream);
        *opened = true;
    } else if (!*opened) {
        ++s->m_refCount;
        FileMgrAddRef(mgr);
        *opened = true;
    }
    SetData(s, stored);
    mgr->m_activeData = stored;
    ArchiveWriteStream(mgr->m_archiveMgr, fileId, stream, stored->m_bytes, stored->m_totalBytes,
                       stored->m_extraBytes);
    mgr->m_activeData = nullptr;
    return !ArchiveMgrCheckPoisoned(mgr);
}

//============================================================================
// Interface
//============================================================================

ArchiveMgr* ArchiveMgrOpen(const wchar_t fullPath[], unsigned flags, unsigned* error, FArchiveMgrProgress progress) {
    ASSERT(fullPath && error);
    CCritSectLock lock(FileMgrLock());
    bool writeAsked = (flags & FILE_OPEN_WRITE) != 0;
    if (ArchiveMgr* mgr = FileMgrFind(fullPath)) {
        if (mgr->m_kind != MGR_ARCHIVE) {
            *error = FILE_ERROR_IN_USE;
            return nullptr;
        }
        if (writeAsked && !mgr->m_writable) {
            *error = mgr->m_openError ? mgr->m_openError : FILE_ERROR_ACCESS;
            return nullptr;
        }
        FileMgrAddRef(mgr);
        *error = mgr->m_openError;
        return mgr;
    }

    ArchiveMgr* mgr = FileMgrCreate(fullPath, MGR_ARCHIVE);
    mgr->m_progress = progress;
    unsigned ioFlags = (writeAsked ? IO_FILE_OPEN_WRITE : 0) | (flags & FILE_OPEN_IO_READONLY);
    bool unreadable = false;
    bool started = StartArchive(mgr, ioFlags, writeAsked, error, &unreadable);
    if (!started && unreadable && SetAside(mgr))
        started = StartArchive(mgr, ioFlags, writeAsked, error, &unreadable);
    mgr->m_progress = nullptr;
    if (!started) {
        FileMgrRelease(mgr);
        return nullptr;
    }
    *error = mgr->m_openError;
    return mgr;
}

void ArchiveMgrClose(ArchiveMgr* mgr) {
    ASSERT(CritSectHeld(FileMgrLock()));
    OpenStream* openStream = mgr->m_hashTable.Head();
    if (openStream) {
        TArray<char> text;
        for (OpenStream* s = openStream; s; s = mgr->m_hashTable.Next(s)) {
            char line[32];
            snprintf(line, sizeof(line), "File 0x%x:0x%x\r\n", s->m_fileId, (unsigned)s->m_stream);
            text.Append(line, (unsigned)strlen(line));
        }
        text.Add(0);
        ErrReportSection("Open files", text.Ptr());
    }
    ASSERT(!openStream);
    uint64_t size = IO_FILE_DONT_TRUNCATE;
    if (mgr->m_archiveMgr) {
        // After a failed write the disk holds an older commit; its space stays.
        bool cut = mgr->m_modified && !ArchiveIsPoisoned(mgr->m_archiveMgr);
        uint64_t end = ArchiveClose(mgr->m_archiveMgr);
        mgr->m_archiveMgr = nullptr;
        if (cut)
            size = end;
    }
    if (mgr->m_conn)
        IoFileClose(mgr->m_conn, size);
    mgr->m_conn = nullptr;
}

void ArchiveMgrRelease(ArchiveMgr* mgr) {
    ASSERT(mgr && mgr->m_kind == MGR_ARCHIVE);
    CCritSectLock lock(FileMgrLock());
    FileMgrRelease(mgr);
}

bool ArchiveMgrIsWritable(ArchiveMgr* mgr) {
    ASSERT(mgr && mgr->m_kind == MGR_ARCHIVE);
    return mgr->m_writable;  // fixed at open
}

bool ArchiveMgrFileExists(ArchiveMgr* mgr, unsigned fileId, unsigned stream) {
    ASSERT(mgr && fileId);
    CCritSectLock lock(FileMgrLock());
    return ArchiveFindStream(mgr->m_archiveMgr, fileId, stream) != 0;
}

bool ArchiveMgrLinkFile(ArchiveMgr* mgr, unsigned newId, unsigned existingId) {
    ASSERT(mgr && newId && existingId);
    CCritSectLock lock(FileMgrLock());
    if (!mgr->m_writable || ArchiveMgrCheckPoisoned(mgr))
        return false;
    mgr->m_modified = true;
    return ArchiveLinkFile(mgr->m_archiveMgr, newId, existingId) && !ArchiveMgrCheckPoisoned(mgr);
}

bool ArchiveMgrDeleteFile(ArchiveMgr* mgr, unsigned fileId) {
    ASSERT(mgr && fileId);
    CCritSectLock lock(FileMgrLock());
    if (!mgr->m_writable || ArchiveMgrCheckPoisoned(mgr))
        return false;
    mgr->m_modified = true;
    return ArchiveDeleteFile(mgr->m_archiveMgr, fileId) && !ArchiveMgrCheckPoisoned(mgr);
}

bool ArchiveMgrGetLinkedIdRange(ArchiveMgr* mgr, unsigned fileId, unsigned* lowestId, unsigned* highestId) {
    ASSERT(mgr && fileId && lowestId && highestId);
    CCritSectLock lock(FileMgrLock());
    return ArchiveGetLinkedIdRange(mgr->m_archiveMgr, fileId, lowestId, highestId);
}

void ArchiveMgrSetAutoCommit(ArchiveMgr* mgr, bool on) {
    ASSERT(mgr);
    CCritSectLock lock(FileMgrLock());
    if (mgr->m_writable)
        ArchiveSetAutoCommit(mgr->m_archiveMgr, on);
}

void ArchiveMgrEnumFiles(ArchiveMgr* mgr, TArray<ArchiveFileRecord>* records) {
    ASSERT(mgr && records);
    CCritSectLock lock(FileMgrLock());
    records->ReserveExtra(ENUM_RESERVE);
    ArchiveEnumFiles(mgr->m_archiveMgr, records);
}

bool ArchiveMgrOpenFile(ArchiveMgr* mgr, unsigned fileId, unsigned stream, unsigned flags, bool* opened) {
    ASSERT(mgr && fileId && opened && !*opened);
    ASSERT(stream <= ARCHIVE_MAX_STREAM);
    CCritSectLock lock(FileMgrLock());
    if (!(flags & (FILE_OPEN_READ | FILE_OPEN_WRITE)))
        return ArchiveFindStream(mgr->m_archiveMgr, fileId, stream) != 0;
    if (!(flags & FILE_OPEN_READ))
        return true;
    FileMgrThrottle();
    if (!ArchiveMgrOpenStored(mgr, fileId, stream))
        return (flags & FILE_OPEN_WRITE) != 0;
    *opened = true;
    return true;
}

void ArchiveMgrCloseFile(ArchiveMgr* mgr, unsigned fileId, unsigned stream, bool* opened) {
    ASSERT(mgr && opened);
    if (!*opened)
        return;
    CCritSectLock lock(FileMgrLock());
    OpenStream* s = FindStream(mgr, fileId, stream);
    ASSERT(s);
    ArchiveMgrCloseStream(mgr, s);
    *opened = false;
}

bool ArchiveMgrIsLoaded(ArchiveMgr* mgr, unsigned fileId, unsigned stream) {
    ASSERT(mgr && fileId);
    CCritSectLock lock(FileMgrLock());
    OpenStream* s = FindStream(mgr, fileId, stream);
    ASSERT(s);
    // The buffer keeps what was read: its space is not reused before the
    // deletion's commit, and the read was queued ahead of any later write.
    if (!ArchiveFindStream(mgr->m_archiveMgr, fileId, stream))
        LogPrintf(LOG_ERROR, "File 0x%x stream 0x%x deleted while open for reading", fileId, stream);
    return FileDataStartRead(s->m_data);
}

const void* ArchiveMgrRead(ArchiveMgr* mgr, unsigned fileId, unsigned stream, unsigned* bytes) {
    ASSERT(mgr && fileId && bytes);
    CritSect* lock = FileMgrLock();
    CritSectEnter(lock);
    OpenStream* s = FindStream(mgr, fileId, stream);
    ASSERT(s);
    for (;;) {
        FileData* data = s->m_data;
        if (data->m_op == OP_READING) {
            FileDataWait(data);
            continue;
        }
        if (data->m_error) {
            if (data->m_reported)
                break;
            ReportCorrupt(mgr, s);
            continue;
        }
        if (!data->m_extraBytes)
            break;

        // One decompression per buffer: later readers wait for it and then
        // find the stream's buffer replaced.
        CritSectLeave(lock);
        CritSectEnter(&s->m_decodeLock);
        CritSectEnter(lock);
        if (s->m_data != data) {
            CritSectLeave(&s->m_decodeLock);
            continue;
        }
        unsigned payload = data->m_totalBytes - data->m_extraBytes;
        unsigned size;
        // A size its payload cannot expand to is damage, not an allocation.
        if (!ArchiveParseTrailer(data->m_bytes + payload, data->m_extraBytes, &size) ||
            (size && (size < payload || size > FILE_MAX_BYTES || (size > payload && size > MaxExpandedBytes(payload))))) {
            ReportCorrupt(mgr, s);
            CritSectLeave(&s->m_decodeLock);
            continue;
        }
        if (!size) {
            // No compression: the payload alone, with the zero bytes behind it.
            FileData* plain = FileDataCreate(payload, 0);
            memcpy(plain->m_bytes, data->m_bytes, payload);
            SetData(s, plain);
            FileDataRelease(plain);
            CritSectLeave(&s->m_decodeLock);
            continue;
        }
        FileDataAddRef(data);
        CritSectLeave(lock);
        FileData* decoded = FileDataCreate(size, 0);
        bool valid = CmpDecompress(decoded->m_bytes, size, data->m_bytes, payload);
        ++g_fileMgrDecodeCount;
        CritSectEnter(lock);
        if (s->m_data == data) {
            if (valid)
                SetData(s, decoded);
            else
                ReportCorrupt(mgr, s);
        }
        FileDataRelease(decoded);
        FileDataRelease(data);
        CritSectLeave(&s->m_decodeLock);
    }
    const void* result = FileDataLock(s->m_data, bytes);
    CritSectLeave(lock);
    return result;
}

bool ArchiveMgrWrite(ArchiveMgr* mgr, unsigned fileId, unsigned stream, const void* data, unsigned bytes,
                     unsigned flags, bool* opened) {
    ASSERT(mgr && fileId && opened && (data || !bytes));
    ASSERT(stream <= ARCHIVE_MAX_STREAM);
    ASSERT(bytes <= FILE_MAX_BYTES);
    // Compression runs before the lock: readers of other streams go on.
    return WriteBuilt(mgr, fileId, stream, BuildStored(data, bytes, flags), opened);
}

bool ArchiveMgrWritePacked(ArchiveMgr* mgr, unsigned fileId, unsigned stream, const void* data, unsigned bytes,
                           const void* packed, unsigned packedBytes, bool* opened) {
    ASSERT(mgr && fileId && opened && (data || !bytes));
    ASSERT(stream <= ARCHIVE_MAX_STREAM);
    ASSERT(bytes <= FILE_MAX_BYTES);
    FileData* stored = BuildFromPacked(packed, packedBytes, bytes);
    return WriteBuilt(mgr, fileId, stream, stored ? stored : BuildStored(data, bytes, 0), opened);
}
