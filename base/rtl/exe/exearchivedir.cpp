// The directory (file id -> first-stream entry), its hash, the ids that share
// an entry, and the entry slots.
#include <cstring>

#include "base/rtl/exe/exearchivepriv.h"

// Maps file ids to the first entry of a file, and hands out directory records and entries. Each
// used record sits in two lists: a hash chain for lookup by id, and the list of ids that share its
// entry, whose length is refCount. m_mftArray runs parallel to m_entryArray and holds that count
// and list head. A slot freed at the end shortens its array, others go to a free list, so record
// and entry numbers stay put while in use. ArchiveDropRecord frees the file's whole stream chain
// once its last id is gone.
void ArchiveDirClear(Archive* archive) {
    archive->m_dirArray.Clear();
    archive->m_dirFree.Clear();
    for (ArchiveMftInfo& info : archive->m_mftArray)
        info = {0, ARCHIVE_NONE};
    ArchiveDirRehash(archive);
}

static void HashInsert(Archive* archive, unsigned record) {
    ArchiveDirRecord& entry = archive->m_dirArray[record];
    unsigned& bucket = archive->m_hashBuckets[entry.fileId & archive->m_hashMask];
    entry.hashNext = bucket;
    bucket = record;
}

void ArchiveDirRehash(Archive* archive) {
    // The largest power of two not above records + slack.
    unsigned records = archive->m_dirArray.Count();
    // The count must be a power of two for the mask to work. For a sum of 300, 256 is kept because
    // 512 is too large, unless the minimum is higher. The 64-bit arithmetic keeps the doubling
    // from wrapping.
    unsigned buckets = ARCHIVE_HASH_MIN_BUCKETS;
    while ((uint64_t)buckets * 2 <= (uint64_t)records + ARCHIVE_HASH_SLACK)
        buckets *= 2;
    archive->m_hashBuckets.SetCountExact(buckets);
    // Bytes of 0xFF make each bucket 0xFFFFFFFF, which has to equal ARCHIVE_NONE for an empty
    // chain to end.
    memset(archive->m_hashBuckets.Ptr(), 0xFF, buckets * sizeof(unsigned));
    archive->m_hashMask = buckets - 1;
    for (unsigned record = 0; record < records; ++record) {
        if (archive->m_dirArray[record].fileId != FILE_ID_UNUSED)
            HashInsert(archive, record);
    }
}

unsigned ArchiveDirFind(const Archive* archive, unsigned fileId) {
    unsigned record = archive->m_hashBuckets[fileId & archive->m_hashMask];
    while (record != ARCHIVE_NONE) {
        const ArchiveDirRecord& entry = archive->m_dirArray[record];
        if (entry.fileId == fileId)
            return record;
        record = entry.hashNext;
    }
    return ARCHIVE_NONE;
}

unsigned ArchiveDirAdd(Archive* archive, unsigned fileId, unsigned mftIndex) {
    ASSERT(fileId != FILE_ID_UNUSED);
    ASSERT(ArchiveDirFind(archive, fileId) == ARCHIVE_NONE);
    ArchiveMftInfo& info = archive->m_mftArray[mftIndex];
    unsigned record;
    if (archive->m_dirFree.Count()) {
        record = archive->m_dirFree.Pop();
    } else {
        record = archive->m_dirArray.Count();
        archive->m_dirArray.Add();
    }
    archive->m_dirArray[record] = {fileId, mftIndex, ARCHIVE_NONE, info.firstRecord};
    info.firstRecord = record;
    info.refCount++;
    // The record is stored by now, so a rehash inserts it too; calling HashInsert as well would
    // link it twice.
    if (archive->m_dirArray.Count() > archive->m_hashBuckets.Count())
        ArchiveDirRehash(archive);
    else
        HashInsert(archive, record);
    return record;
}

void ArchiveDirRemove(Archive* archive, unsigned record) {
    ArchiveDirRecord& entry = archive->m_dirArray[record];
    ASSERT(entry.fileId != FILE_ID_UNUSED);
    unsigned* link = &archive->m_hashBuckets[entry.fileId & archive->m_hashMask];
    // The record must be in both lists, as these walks have no other end. Working on the link
    // rather than the record treats the head of a list like its middle.
    while (*link != record)
        link = &archive->m_dirArray[*link].hashNext;
    *link = entry.hashNext;
    ArchiveMftInfo& info = archive->m_mftArray[entry.mftIndex];
    link = &info.firstRecord;
    while (*link != record)
        link = &archive->m_dirArray[*link].linkNext;
    *link = entry.linkNext;
    ASSERT(info.refCount);
    info.refCount--;
    entry = {FILE_ID_UNUSED, 0, ARCHIVE_NONE, ARCHIVE_NONE};
    if (record + 1 == archive->m_dirArray.Count())
        archive->m_dirArray.SetCount(record);
    else
        archive->m_dirFree.Add(record);
}

void ArchiveEntryArraySetCount(Archive* archive, unsigned count) {
    unsigned old = archive->m_entryArray.Count();
    archive->m_entryArray.SetCount(count);
    archive->m_mftArray.SetCount(count);
    for (unsigned index = old; index < count; ++index) {
        memset(&archive->m_entryArray[index], 0, sizeof(MftEntry));
        archive->m_mftArray[index] = {0, ARCHIVE_NONE};
    }
}

unsigned ArchiveEntryAlloc(Archive* archive, unsigned flags, unsigned stream) {
    unsigned index;
    if (archive->m_entryFree.Count()) {
        index = archive->m_entryFree.Pop();
    } else {
        index = archive->m_entryArray.Count();
        ASSERT(index < ARCHIVE_MAX_ENTRIES);
        ArchiveEntryArraySetCount(archive, index + 1);
    }
    // Taken only after the array may have grown, since growth can move the entries.
    MftEntry& entry = archive->m_entryArray[index];
    ASSERT(!entry.flags);
    memset(&entry, 0, sizeof(entry));
    entry.flags = (uint8_t)flags;
    entry.stream = (uint8_t)stream;
    return index;
}

void ArchiveEntryFree(Archive* archive, unsigned index) {
    ASSERT(index >= INDEX_FIRST_FILE);
    // The space goes back while the entry still holds its offset and size; the call gets only the
    // index.
    ArchiveFreeSpace(archive, index);
    memset(&archive->m_entryArray[index], 0, sizeof(MftEntry));
    archive->m_mftArray[index] = {0, ARCHIVE_NONE};
    if (index + 1 == archive->m_entryArray.Count())
        ArchiveEntryArraySetCount(archive, index);
    else
        archive->m_entryFree.Add(index);
}

void ArchiveFreeFileStreams(Archive* archive, unsigned firstIndex) {
    ASSERT(archive->m_entryArray[firstIndex].flags & FLAG_FIRST_STREAM);
    ASSERT(!archive->m_mftArray[firstIndex].refCount);
    // Later entries first, so that an entry at the end shortens the array.
    unsigned chain[ARCHIVE_MAX_STREAM + 1];
    unsigned count = 0;
    // Index 0 ends the chain. It is gathered whole before freeing, which wipes nextStream. For 20,
    // 21, 22 in an array of 23, freeing backwards leaves 20 entries and adds nothing to the free
    // list.
    for (unsigned index = firstIndex; index; index = archive->m_entryArray[index].nextStream) {
        ASSERT(count <= ARCHIVE_MAX_STREAM);
        chain[count++] = index;
    }
    while (count)
        ArchiveEntryFree(archive, chain[--count]);
}

void ArchiveDropRecord(Archive* archive, unsigned record) {
    // Read first, because removing the record wipes it.
    unsigned mftIndex = archive->m_dirArray[record].mftIndex;
    ArchiveDirRemove(archive, record);
    if (!archive->m_mftArray[mftIndex].refCount)
        ArchiveFreeFileStreams(archive, mftIndex);
}
