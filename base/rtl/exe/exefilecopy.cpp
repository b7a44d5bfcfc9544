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

// Under the lock: the copied stream under the file's temporary id; false when
// the source stream is missing or corrupt.
bool CopyStream(ArchiveMgr* source, ArchiveMgr* dest, const ArchiveFileRecord& r) {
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
        unsigned temp = r.highestId | FILE_ID_RESERVED_BIT;
        bool opened = false;
        valid = ArchiveMgrWriteStored(dest, temp, r.stream, data, &opened);
        if (opened)
            ArchiveMgrCloseStream(dest, dest->m_hashTable.Find(THashKeyVal<uint64_t>(OpenStreamKey(temp, r.stream))));
    } else
        LogPrintf(2, "File 0x%x stream 0x%x is corrupt", r.lowestId, (unsigned)r.stream);
    FileDataRelease(data);
    ArchiveMgrCloseStream(source, s);
    return valid;
}

// Under the lock: the file's ids now name the copied data.
void LinkCopiedFile(ArchiveMgr* dest, const ArchiveFileRecord& r, bool complete) {
    Archive* archive = dest->m_archiveMgr;
    unsigned temp = r.highestId | FILE_ID_RESERVED_BIT;
    if (complete) {
        unsigned lowest, highest;
        while (ArchiveGetLinkedIdRange(archive, r.lowestId, &lowest, &highest) && lowest != highest) {
            if (!ArchiveDeleteFile(archive, highest))
                break;
            // A temporary id left by an earlier copy, but never this copy's own.
            if ((highest | FILE_ID_RESERVED_BIT) != temp)
                ArchiveDeleteFile(archive, highest | FILE_ID_RESERVED_BIT);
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
    unsigned next = 0;
    while (next < records->Count()) {
        const ArchiveFileRecord& r = (*records)[next++];
        if (!(r.flags & COPY_STREAM))
            continue;
        FileMgrThrottle();
        if (!CopyStream(source, dest, r))
            failed.Add(r.highestId);
        if (r.flags & COPY_LAST_OF_FILE)
            LinkCopiedFile(dest, r, std::find(failed.begin(), failed.end(), r.highestId) == failed.end());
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
    // Files not finished when the copy stopped: their temporary ids go. A
    // file's last record comes after all its others.
    for (; next < records->Count(); ++next) {
        const ArchiveFileRecord& r = (*records)[next];
        if ((r.flags & COPY_STREAM) && (r.flags & COPY_LAST_OF_FILE))
            ArchiveDeleteFile(dest->m_archiveMgr, r.highestId | FILE_ID_RESERVED_BIT);
    }
    FileMgrSetThrottle(0);
    ArchiveSetAutoCommit(dest->m_archiveMgr, true);
    CritSectLeave(lock);
}
