// Archive-to-archive copies: stored bytes move unchanged, the source is read
// in disk order, and each file appears in the destination under its ids only
// once all its streams are there.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/exefile.h"
#include "base/rtl/exe/exefileint.h"
#include "base/rtl/log.h"

namespace {

const uint8_t COPY_STREAM = 1;
const uint8_t COPY_LAST_OF_FILE = 2;

bool ByIdAndStream(const ArchiveFileRecord& a, const ArchiveFileRecord& b) {
    if (a.lowestId != b.lowestId)
        return a.lowestId < b.lowestId;
    return a.stream < b.stream;
}

bool ByOffset(const ArchiveFileRecord& a, const ArchiveFileRecord& b) {
    return a.offset < b.offset;
}

// Marks the records to copy and returns their bytes. A file is skipped when
// the destination holds every one of its streams; otherwise all of them are
// copied, because the file is replaced as a whole under its ids.
uint64_t MarkRecords(TArray<ArchiveFileRecord>* source, TArray<ArchiveFileRecord>* dest) {
    std::sort(source->begin(), source->end(), ByIdAndStream);
    std::sort(dest->begin(), dest->end(), ByIdAndStream);
    uint64_t total = 0;
    unsigned d = 0;
    for (unsigned first = 0; first < source->Count();) {
        unsigned end = first;
        bool present = true;
        for (; end < source->Count() && (*source)[end].lowestId == (*source)[first].lowestId; ++end) {
            const ArchiveFileRecord& r = (*source)[end];
            while (d < dest->Count() && ByIdAndStream((*dest)[d], r))
                ++d;
            present = present && d < dest->Count() && (*dest)[d].lowestId == r.lowestId &&
                      (*dest)[d].stream == r.stream;
        }
        unsigned last = first;
        for (unsigned i = first; i < end; ++i) {
            ArchiveFileRecord& r = (*source)[i];
            r.flags = present ? 0 : COPY_STREAM;
            if (present)
                continue;
            total += r.size;
            // Copied in disk order: the one with the highest offset goes last.
            if (r.offset > (*source)[last].offset)
                last = i;
        }
        if (!present)
            (*source)[last].flags |= COPY_LAST_OF_FILE;
        first = end;
    }
    return total;
}

// The temporary ids of the files being copied, by their highest id.
struct TempId {
    unsigned highestId;
    unsigned tempId;
};

const unsigned NO_TEMP = ~0u;

unsigned FindTemp(const TArray<TempId>& temps, unsigned highestId) {
    for (unsigned i = 0; i < temps.Count(); ++i) {
        if (temps[i].highestId == highestId)
            return i;
    }
    return NO_TEMP;
}

bool IsTemp(const TArray<TempId>& temps, unsigned id) {
    for (const TempId& t : temps) {
        if (t.tempId == id)
            return true;
    }
    return false;
}

// Under the lock: the file's temporary id, chosen at its first stream. It is
// the highest id with the reserved bit set unless that is one of the file's
// own ids (the bit was set already) or names data in the destination: the
// copy must never write into a file it then deletes.
unsigned TempIdOf(ArchiveMgr* dest, TArray<TempId>* temps, const ArchiveFileRecord& r) {
    unsigned known = FindTemp(*temps, r.highestId);
    if (known != NO_TEMP)
        return (*temps)[known].tempId;
    unsigned lowest, highest;
    unsigned temp = r.highestId | FILE_ID_RESERVED_BIT;
    while (temp == r.highestId || temp == r.lowestId || IsTemp(*temps, temp) ||
           ArchiveGetLinkedIdRange(dest->m_archiveMgr, temp, &lowest, &highest))
        temp = (temp + 1) | FILE_ID_RESERVED_BIT;
    temps->Add({r.highestId, temp});
    return temp;
}

// Under the lock: the copied stream under the file's temporary id; false when
// the source stream is missing or corrupt.
bool CopyStream(ArchiveMgr* source, ArchiveMgr* dest, const ArchiveFileRecord& r, unsigned temp) {
    ASSERT(CritSectHeld(FileMgrLock()));
    OpenStream* s = ArchiveMgrOpenStored(source, r.lowestId, r.stream);
    if (!s)
        return false;
    while (s->m_data->m_op == OP_READING)
        FileDataWait(s->m_data);
    // Held across the write: the throttle leaves the lock, and a reader may
    // meanwhile replace the stream's buffer with its decompressed contents.
    FileData* data = s->m_data;
    FileDataAddRef(data);
    bool valid = !data->m_error;
    if (valid) {
        // A buffer another reader already decompressed is stored raw: the same contents.
        bool opened = false;
        valid = ArchiveMgrWriteStored(dest, temp, r.stream, data, &opened);
        if (opened)
            ArchiveMgrCloseStream(dest, dest->m_hashTable.Find(THashKeyVal<uint64_t>(OpenStreamKey(temp, r.stream))));
    } else
        LogPrintf(LOG_ERROR, "File 0x%x stream 0x%x is corrupt", r.lowestId, (unsigned)r.stream);
    FileDataRelease(data);
    ArchiveMgrCloseStream(source, s);
    return valid;
}

// Under the lock: the file's ids now name the copied data, and its temporary
// id is gone.
void LinkCopiedFile(ArchiveMgr* dest, TArray<TempId>* temps, const ArchiveFileRecord& r, bool complete) {
    ASSERT(CritSectHeld(FileMgrLock()));
    Archive* archive = dest->m_archiveMgr;
    unsigned slot = FindTemp(*temps, r.highestId);
    ASSERT(slot != NO_TEMP);
    unsigned temp = (*temps)[slot].tempId;
    temps->RemoveUnordered(slot);
    if (complete) {
        unsigned lowest, highest;
        while (ArchiveGetLinkedIdRange(archive, r.lowestId, &lowest, &highest) && lowest != highest) {
            if (!ArchiveDeleteFile(archive, highest))
                break;
            // A temporary id left by an earlier copy, but never one of this copy's.
            unsigned leftover = highest | FILE_ID_RESERVED_BIT;
            if (leftover != temp && !IsTemp(*temps, leftover))
                ArchiveDeleteFile(archive, leftover);
        }
        ArchiveLinkFile(archive, r.highestId, temp);
        ArchiveLinkFile(archive, r.lowestId, temp);
    }
    ArchiveDeleteFile(archive, temp);
}

}  // namespace

void ArchiveMgrCopyFiles(ArchiveMgr* source, ArchiveMgr* dest, TArray<ArchiveFileRecord>* records,
                         FArchiveMgrCopyProgress progress, uintptr_t user, bool* canceled) {
    ASSERT(source && dest && records && records->Count() && canceled);
    ASSERT(source->m_kind == MGR_ARCHIVE && dest->m_kind == MGR_ARCHIVE);
    *canceled = false;
    TArray<ArchiveFileRecord> destRecords;
    ArchiveMgrEnumFiles(dest, &destRecords);
    uint64_t total = MarkRecords(records, &destRecords);
    std::sort(records->begin(), records->end(), ByOffset);

    CritSect* lock = FileMgrLock();
    CritSectEnter(lock);
    ASSERT(dest->m_writable);
    dest->m_modified = true;
    ArchiveSetAutoCommit(dest->m_archiveMgr, false);
    FileMgrSetThrottle(FileMgrCopyThrottle());
    uint64_t done = 0;
    // Files with a stream that could not be copied keep their old data.
    TArray<unsigned> failed;
    TArray<TempId> temps;
    for (const ArchiveFileRecord& r : *records) {
        if (!(r.flags & COPY_STREAM))
            continue;
        FileMgrThrottle();
        if (!CopyStream(source, dest, r, TempIdOf(dest, &temps, r)))
            failed.Add(r.highestId);
        if (r.flags & COPY_LAST_OF_FILE)
            LinkCopiedFile(dest, &temps, r, std::find(failed.begin(), failed.end(), r.highestId) == failed.end());
        done += r.size;
        if (progress) {
            CritSectLeave(lock);
            bool goOn = progress(user, done, total);
            CritSectEnter(lock);
            if (!goOn) {
                *canceled = true;
                break;
            }
        }
    }
    // Files not finished when the copy stopped.
    for (const TempId& t : temps)
        ArchiveDeleteFile(dest->m_archiveMgr, t.tempId);
    FileMgrSetThrottle(0);
    ArchiveSetAutoCommit(dest->m_archiveMgr, true);
    CritSectLeave(lock);
}
