// The archive engine's operations on files and streams.
#include <new>

#include "base/rtl/exe/exearchivepriv.h"
#include "base/rtl/hash.h"
#include "base/os/win32/core/exeheap.h"

ArchiveOpenResult ArchiveOpen(uint64_t fileSize, bool writable, const ArchiveCallbacks& callbacks,
                              Archive** result) {
    ASSERT(callbacks.readSync && callbacks.readAsync);
    if (writable)
        ASSERT(callbacks.writeSync && callbacks.writeAsync && callbacks.flush && callbacks.barrier);
    Archive* archive = new (ALLOC(sizeof(Archive))) Archive();
    archive->m_callbacks = callbacks;
    archive->m_writable = writable;
    *result = nullptr;
    EArchiveLoad load = ArchiveLoad(archive, fileSize, writable);
    if (load == ARCHIVE_LOAD_OK || (load == ARCHIVE_LOAD_EMPTY && writable && ArchiveCreateNew(archive))) {
        *result = archive;
        return ARCHIVE_OPEN_OK;
    }
    ArchiveClose(archive);
    return load == ARCHIVE_LOAD_FAILED && writable ? ARCHIVE_OPEN_UNREADABLE : ARCHIVE_OPEN_NOT_ARCHIVE;
}

uint64_t ArchiveClose(Archive* archive) {
    uint64_t end = archive->m_logicalEnd;
    archive->~Archive();
    FREE(archive);
    return end;
}

static unsigned FirstStreamOf(const Archive* archive, unsigned fileId) {
    unsigned record = ArchiveDirFind(archive, fileId);
    return record == ARCHIVE_NONE ? 0 : archive->m_dirArray[record].mftIndex;
}

static unsigned FindInChain(const Archive* archive, unsigned first, unsigned stream) {
    for (unsigned index = first; index; index = archive->m_entryArray[index].nextStream) {
        if (archive->m_entryArray[index].stream == stream)
            return index;
    }
    return 0;
}

unsigned ArchiveFindStream(const Archive* archive, unsigned fileId, unsigned stream) {
    ASSERT(fileId != FILE_ID_UNUSED);
    ASSERT(stream <= ARCHIVE_MAX_STREAM);
    unsigned first = FirstStreamOf(archive, fileId);
    return first ? FindInChain(archive, first, stream) : 0;
}

bool ArchiveGetStreamInfo(const Archive* archive, unsigned fileId, unsigned stream, unsigned* mftIndex,
                          unsigned* storedSize, unsigned* extraBytes) {
    unsigned index = ArchiveFindStream(archive, fileId, stream);
    if (!index)
        return false;
    const MftEntry& entry = archive->m_entryArray[index];
    *mftIndex = index;
    *storedSize = entry.size;
    *extraBytes = entry.extraBytes;
    return true;
}

unsigned ArchiveReadStream(Archive* archive, unsigned mftIndex, void* buffer) {
    ASSERT(mftIndex >= INDEX_FIRST_FILE && mftIndex < archive->m_entryArray.Count());
    const MftEntry& entry = archive->m_entryArray[mftIndex];
    ASSERT(entry.flags & FLAG_ENTRY_USED);
    if (entry.size)
        archive->m_callbacks.readAsync(archive->m_callbacks.user, entry.offset, buffer, entry.size);
    return entry.crc;
}

unsigned ArchiveWriteStream(Archive* archive, unsigned fileId, unsigned stream, const void* data, unsigned size,
                            unsigned extraBytes) {
    ASSERT(fileId != FILE_ID_UNUSED);
    ASSERT(stream <= ARCHIVE_MAX_STREAM);
    ASSERT(extraBytes <= size);
    ArchiveBeginModification(archive);
    unsigned first = FirstStreamOf(archive, fileId);
    if (!first) {
        first = ArchiveEntryAlloc(archive, FLAG_ENTRY_USED | FLAG_FIRST_STREAM, stream);
        ArchiveDirAdd(archive, fileId, first);
    }
    unsigned index = FindInChain(archive, first, stream);
    if (!index) {
        index = ArchiveEntryAlloc(archive, FLAG_ENTRY_USED, stream);
        MftEntry& head = archive->m_entryArray[first];
        archive->m_entryArray[index].nextStream = head.nextStream;
        head.nextStream = index;
    }
    ArchiveAllocSpace(archive, index, size, extraBytes, Crc32(0, data, size));
    const MftEntry& entry = archive->m_entryArray[index];
    if (size)
        ArchiveWriteAsync(archive, entry.offset, data, size);
    ArchiveCommitIfAuto(archive);
    return index;
}

bool ArchiveDeleteFile(Archive* archive, unsigned fileId) {
    ASSERT(fileId != FILE_ID_UNUSED);
    unsigned record = ArchiveDirFind(archive, fileId);
    if (record == ARCHIVE_NONE)
        return false;
    ArchiveBeginModification(archive);
    ArchiveDropRecord(archive, record);
    ArchiveCommitIfAuto(archive);
    return true;
}

bool ArchiveLinkFile(Archive* archive, unsigned newId, unsigned existingId) {
    ASSERT(newId != FILE_ID_UNUSED && existingId != FILE_ID_UNUSED);
    unsigned existing = ArchiveDirFind(archive, existingId);
    if (existing == ARCHIVE_NONE)
        return false;
    if (newId == existingId)
        return true;
    unsigned first = archive->m_dirArray[existing].mftIndex;
    ArchiveBeginModification(archive);
    unsigned current = ArchiveDirFind(archive, newId);
    if (current != ARCHIVE_NONE)
        ArchiveDropRecord(archive, current);  // never the last id of first: existingId still names it
    ArchiveDirAdd(archive, newId, first);
    ArchiveCommitIfAuto(archive);
    return true;
}

static void LinkedRange(const Archive* archive, unsigned first, unsigned* lowestId, unsigned* highestId) {
    unsigned lowest = 0xFFFFFFFFu;
    unsigned highest = 0;
    for (unsigned record = archive->m_mftArray[first].firstRecord; record != ARCHIVE_NONE;
         record = archive->m_dirArray[record].linkNext) {
        unsigned id = archive->m_dirArray[record].fileId;
        lowest = id < lowest ? id : lowest;
        highest = id > highest ? id : highest;
    }
    *lowestId = lowest;
    *highestId = highest;
}

bool ArchiveGetLinkedIdRange(const Archive* archive, unsigned fileId, unsigned* lowestId, unsigned* highestId) {
    unsigned first = FirstStreamOf(archive, fileId);
    if (!first) {
        *lowestId = *highestId = 0;
        return false;
    }
    LinkedRange(archive, first, lowestId, highestId);
    return true;
}

void ArchiveEnumFiles(const Archive* archive, TArray<ArchiveFileRecord>* records) {
    unsigned count = archive->m_entryArray.Count();
    for (unsigned first = INDEX_FIRST_FILE; first < count; ++first) {
        if (!archive->m_mftArray[first].refCount)
            continue;
        unsigned lowest, highest;
        LinkedRange(archive, first, &lowest, &highest);
        for (unsigned index = first; index; index = archive->m_entryArray[index].nextStream) {
            const MftEntry& entry = archive->m_entryArray[index];
            ArchiveFileRecord* record = records->Add();
            record->offset = entry.offset;
            record->size = entry.size + entry.extraBytes;
            record->stream = entry.stream;
            record->flags = 0;
            record->zero = 0;
            record->lowestId = lowest;
            record->highestId = highest;
        }
    }
}
