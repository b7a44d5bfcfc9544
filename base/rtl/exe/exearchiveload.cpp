// Opening an archive: the header, the entry table and the directory are
// checked before use; anything that does not fit starts the repair, which
// searches the file for the newest intact table and drops damaged files.
#include <cstring>

#include "base/rtl/exe/exearchivepriv.h"
#include "base/rtl/hash.h"
#include "base/rtl/log.h"
#include "base/os/win32/core/exeheap.h"

// Brings an archive from disk into memory and decides whether it is usable. ArchiveLoad reads the
// header and loads the table it names: ArchiveLoadMft checks and takes over the entries, then
// ArchiveLoadDirectory links ids to them. If that fails, or the header asks for it, ArchiveRepair
// searches for another table when none loaded, checks stored crcs and commits the result if the
// archive is writable. Loading overwrites the archive's arrays, so after a failed load they may
// hold nothing usable until another succeeds. ArchiveCreateNew instead sets up an empty archive
// and starts its first commit.
static bool ReadSync(Archive* archive, uint64_t offset, void* buffer, unsigned bytes) {
    return archive->m_callbacks.readSync(archive->m_callbacks.user, offset, buffer, bytes);
}

// The arrays are emptied first so that ArchiveEntryArraySetCount sees each entry as new and zeroes
// it. The free list goes too, as its indexes belong to the old table.
static void ResetEntries(Archive* archive, unsigned count) {
    archive->m_entryArray.Clear();
    archive->m_mftArray.Clear();
    archive->m_entryFree.Clear();
    ArchiveEntryArraySetCount(archive, count);
}

// Chains must be disjoint lists that start at a first-stream entry, with a
// stream number used once per file. Used entries no chain reaches are freed.
static bool CheckChains(Archive* archive) {
    unsigned count = archive->m_entryArray.Count();
    TArray<uint8_t> reached;
    reached.SetCount(count);
    memset(reached.Ptr(), 0, count);
    // First pass: each link must lead to another used entry that does not start a file, and no two
    // links to the same one. A loop of such entries, 20 to 21 and back, passes here; the second
    // pass does not reach it, so it is freed.
    for (unsigned index = INDEX_FIRST_FILE; index < count; ++index) {
        const MftEntry& entry = archive->m_entryArray[index];
        if (!(entry.flags & FLAG_ENTRY_USED) || !entry.nextStream)
            continue;
        unsigned next = entry.nextStream;
        if (next < INDEX_FIRST_FILE || next >= count || next == index)
            return false;
        const MftEntry& target = archive->m_entryArray[next];
        if (!(target.flags & FLAG_ENTRY_USED) || (target.flags & FLAG_FIRST_STREAM) || reached[next])
            return false;
        reached[next] = 1;  // one predecessor at most
    }
    memset(reached.Ptr(), 0, count);
    for (unsigned first = INDEX_FIRST_FILE; first < count; ++first) {
        if (archive->m_entryArray[first].flags != FLAG_FIXED)
            continue;
        uint32_t streams[(ARCHIVE_MAX_STREAM + 1) / 32] = {};
        for (unsigned index = first; index; index = archive->m_entryArray[index].nextStream) {
            unsigned stream = archive->m_entryArray[index].stream;
            // One bit per stream number: stream 37 is bit 5 of word 1.
            if (streams[stream / 32] & (1u << (stream % 32)))
                return false;  // also ends any cycle: it would repeat a stream
            streams[stream / 32] |= 1u << (stream % 32);
            reached[index] = 1;
        }
    }
    for (unsigned index = INDEX_FIRST_FILE; index < count; ++index) {
        if (!reached[index])
            memset(&archive->m_entryArray[index], 0, sizeof(MftEntry));
        else
            ASSERT(archive->m_entryArray[index].flags & FLAG_ENTRY_USED);
    }
    return true;
}

static bool IsFixed(const MftEntry& entry) {
    return !entry.extraBytes && entry.flags == FLAG_FIXED && !entry.stream && !entry.nextStream;
}

// A table of whole entries, at least the fixed ones, within the file.
static bool MftFits(uint64_t offset, uint64_t size, uint64_t fileSize) {
    // Comparing with fileSize - offset, once offset is known to fit, cannot wrap as offset + size
    // could. For a file of 1000 bytes and offset 900, a size of 240 fails against 100.
    return !(size % MFT_ENTRY_BYTES) && size >= MFT_HEAD_BYTES &&
           size <= (uint64_t)ARCHIVE_MAX_ENTRIES * MFT_ENTRY_BYTES && offset <= fileSize && size <= fileSize - offset;
}

// What the first 16 entries of a table at this place must hold: checked
// before the rest is read, so a stray descriptor costs no more than them.
static bool MftHeadValid(const uint8_t* head, uint64_t offset, uint64_t size, uint64_t fileSize) {
    unsigned generation, count;
    if (!ArchiveDescriptorRead(head, &generation, &count) || count != size / MFT_ENTRY_BYTES)
        return false;
    MftEntry fixed[INDEX_MFT + 1];
    for (unsigned index = INDEX_HEADER; index <= INDEX_MFT; ++index) {
        ArchiveEntryRead(head + (size_t)index * MFT_ENTRY_BYTES, &fixed[index]);
        if (!IsFixed(fixed[index]) || fixed[index].size > ARCHIVE_MAX_STREAM_BYTES)
            return false;
    }
    const MftEntry& dir = fixed[INDEX_DIRECTORY];
    // The table must name its own place, so a copy of it elsewhere in the file fails on the
    // offset.
    return !fixed[INDEX_HEADER].offset && fixed[INDEX_HEADER].size == ARCHIVE_HEADER_BYTES &&
           fixed[INDEX_MFT].offset == offset && fixed[INDEX_MFT].size == size && dir.offset <= fileSize &&
           dir.size <= fileSize - dir.offset;
}

// Up to ResetEntries a failure leaves the archive as it was; after it the old entries are gone, so
// the caller must load another table or give up. The archive's generation and table position are
// set only once the checks here pass, but the generation output is filled earlier and means
// nothing on failure.
bool ArchiveLoadMft(Archive* archive, uint64_t offset, uint64_t size, uint64_t fileSize, unsigned* generation) {
    if (!MftFits(offset, size, fileSize))
        return false;
    unsigned bytes = (unsigned)size;
    unsigned count = bytes / MFT_ENTRY_BYTES;
    TBuffer<uint8_t> data;
    data.SetCount(bytes);
    if (!ReadSync(archive, offset, data.Ptr(), bytes) || !MftHeadValid(data.Ptr(), offset, size, fileSize))
        return false;
    ArchiveDescriptorRead(data.Ptr(), generation, &count);
    if (LeGet32(data.Ptr() + INDEX_MFT * MFT_ENTRY_BYTES + MFT_ENTRY_CRC) != ArchiveMftCrc(data.Ptr(), bytes))
        return false;

    ResetEntries(archive, count);
    for (unsigned index = 1; index < count; ++index)
        ArchiveEntryRead(data.Ptr() + (size_t)index * MFT_ENTRY_BYTES, &archive->m_entryArray[index]);
    const MftEntry* entries = archive->m_entryArray.Ptr();
    // Larger sizes are never written; in a file past 4 GB their extents would wrap.
    for (unsigned index = INDEX_FIRST_FILE; index < count; ++index) {
        if ((entries[index].flags & FLAG_ENTRY_USED) && entries[index].size > ARCHIVE_MAX_STREAM_BYTES)
            return false;
    }
    // The entries between the table's own and the first file are wiped, whatever the file holds
    // there.
    for (unsigned index = INDEX_MFT + 1; index < INDEX_FIRST_FILE; ++index)
        memset(&archive->m_entryArray[index], 0, sizeof(MftEntry));
    for (unsigned index = INDEX_FIRST_FILE; index < count; ++index) {
        MftEntry& entry = archive->m_entryArray[index];
        // Unused entries are wiped whole because ArchiveEntryAlloc asserts that a free entry has
        // no flags. Unknown flag bits, or more extra bytes than the stream has, refuse the whole
        // table.
        if (!(entry.flags & FLAG_ENTRY_USED))
            memset(&entry, 0, sizeof(entry));
        else if (entry.extraBytes > entry.size || (entry.flags & ~FLAG_FIXED))
            return false;
        else if (!entry.size)
            entry.offset = 0;
    }
    // Chains come first: CheckChains wipes stray entries, which must be gone before the space is
    // rebuilt and the free list filled.
    if (!CheckChains(archive) || !ArchiveSpaceRebuild(archive, fileSize))
        return false;
    for (unsigned index = INDEX_FIRST_FILE; index < count; ++index) {
        if (!archive->m_entryArray[index].flags)
            archive->m_entryFree.Add(index);
    }
    archive->m_generation = *generation;
    archive->m_header.mftOffset = offset;
    archive->m_header.mftSize = bytes;
    ArchiveDirClear(archive);
    return true;
}

static bool IsFirstStream(const Archive* archive, unsigned index) {
    return index >= INDEX_FIRST_FILE && index < archive->m_entryArray.Count() &&
           archive->m_entryArray[index].flags == FLAG_FIXED;
}

// Does the entry half of ArchiveDirAdd; the record is already in the hash.
static void LinkRecord(Archive* archive, unsigned record) {
    ArchiveDirRecord& entry = archive->m_dirArray[record];
    ArchiveMftInfo& info = archive->m_mftArray[entry.mftIndex];
    entry.linkNext = info.firstRecord;
    info.firstRecord = record;
    info.refCount++;
}

bool ArchiveLoadDirectory(Archive* archive, uint64_t offset, unsigned size, unsigned crc) {
    // These checks come before the buffer is sized, so a damaged size cannot ask for more than the
    // file holds.
    if (size % DIR_RECORD_BYTES || size / DIR_RECORD_BYTES > ARCHIVE_MAX_RECORDS || offset > archive->m_fileSize ||
        size > archive->m_fileSize - offset)
        return false;
    unsigned count = size / DIR_RECORD_BYTES;
    TBuffer<uint8_t> data;
    data.SetCount(size);
    if (size && !ReadSync(archive, offset, data.Ptr(), size))
        return false;
    if (Crc32(0, data.Ptr(), size) != crc)
        return false;

    ArchiveDirClear(archive);
    archive->m_dirArray.SetCount(count);
    for (ArchiveDirRecord& record : archive->m_dirArray)
        record = {FILE_ID_UNUSED, 0, ARCHIVE_NONE, ARCHIVE_NONE};
    ArchiveDirRehash(archive);  // sized for every record, all empty yet
    // First every named id into the hash, to find ids named twice.
    for (unsigned record = 0; record < count; ++record) {
        const uint8_t* bytes = data.Ptr() + (size_t)record * DIR_RECORD_BYTES;
        unsigned fileId = LeGet32(bytes);
        unsigned mftIndex = LeGet32(bytes + 4);
        // ArchiveDirSerialize writes index 0 for an unused record; an index with the top bit set
        // is negative here and counts as unused too.
        if ((int)mftIndex <= 0)
            fileId = FILE_ID_UNUSED;
        // An id named twice does not tell which file it means, so the whole directory is refused
        // and emptied.
        if (fileId != FILE_ID_UNUSED && ArchiveDirFind(archive, fileId) != ARCHIVE_NONE) {
            ArchiveDirClear(archive);
            return false;
        }
        archive->m_dirArray[record] = {fileId, mftIndex, ARCHIVE_NONE, ARCHIVE_NONE};
        if (fileId != FILE_ID_UNUSED) {
            // Linked by hand: ArchiveDirAdd would pick its own record number and use mftIndex
            // before it is checked.
            unsigned& bucket = archive->m_hashBuckets[fileId & archive->m_hashMask];
            archive->m_dirArray[record].hashNext = bucket;
            bucket = record;
        }
    }
    for (unsigned record = 0; record < count; ++record) {
        ArchiveDirRecord& entry = archive->m_dirArray[record];
        if (entry.fileId == FILE_ID_UNUSED)
            continue;
        // Only a first-stream entry may be named. Other records are dropped one by one rather than
        // failing the load.
        if (IsFirstStream(archive, entry.mftIndex)) {
            LinkRecord(archive, record);
            continue;
        }
        LogPrintf(LOG_ERROR, "Entry %u exists in directory but not mft", entry.mftIndex);
        entry.fileId = FILE_ID_UNUSED;
    }
    // Dropped records leave the hash with the rebuild.
    for (unsigned record = 0; record < count; ++record) {
        if (archive->m_dirArray[record].fileId == FILE_ID_UNUSED)
            archive->m_dirFree.Add(record);
    }
    ArchiveDirRehash(archive);
    // A file without an id cannot be found by one, so its streams are freed. That can shorten the
    // array, so the count is read again each time round.
    for (unsigned index = INDEX_FIRST_FILE; index < archive->m_entryArray.Count(); ++index) {
        if (archive->m_entryArray[index].flags == FLAG_FIXED && !archive->m_mftArray[index].refCount) {
            LogPrintf(LOG_ERROR, "Entry %u exists in mft but not directory", index);
            ArchiveFreeFileStreams(archive, index);
        }
    }
    return true;
}

// The directory of the loaded table; an archive without files needs none.
static bool LoadDirectoryOfMft(Archive* archive) {
    bool anyFile = false;
    for (unsigned index = INDEX_FIRST_FILE; index < archive->m_entryArray.Count() && !anyFile; ++index)
        anyFile = archive->m_entryArray[index].flags & FLAG_ENTRY_USED;
    if (!anyFile) {
        ArchiveDirClear(archive);
        return true;
    }
    const MftEntry& dir = archive->m_entryArray[INDEX_DIRECTORY];
    // Files without a directory to name them make the load fail, which sends ArchiveLoad to the
    // search.
    if (!dir.size || dir.extraBytes)
        return false;
    return ArchiveLoadDirectory(archive, dir.offset, dir.size, dir.crc);
}

static bool LoadTable(Archive* archive, uint64_t offset, uint64_t size, unsigned* generation) {
    return ArchiveLoadMft(archive, offset, size, archive->m_fileSize, generation) && LoadDirectoryOfMft(archive);
}

// Passes repair progress on to the callback, if there is one. Counts above total are cut to it and
// a value equal to the last one is not reported; last starts at ~0u so that a first 0 gets
// through.
struct RepairProgress {
    Archive* archive;
    unsigned total;
    unsigned last;
    void Report(unsigned done) {
        done = done < total ? done : total;
        if (archive->m_callbacks.progress && done != last)
            archive->m_callbacks.progress(archive->m_callbacks.user, done, total);
        last = done;
    }
};

// The newest table in the file that loads with its directory. A candidate
// is read whole only when it could replace the best one found and its first
// entries fit this place; the tables and directories read in whole are
// bounded by a multiple of the file, so a file of descriptors that each
// claim the rest of it costs no more than a few reads of it.
static bool SearchMft(Archive* archive, uint8_t* buffer, RepairProgress* progress) {
    bool found = false;
    uint64_t bestOffset = 0;
    uint64_t bestSize = 0;
    unsigned bestGeneration = 0;
    uint64_t lastLoaded = ~0ull;
    uint64_t budget = ARCHIVE_SEARCH_BUDGET_FILES * archive->m_fileSize + ARCHIVE_REPAIR_PIECE;
    bool budgetLogged = false;
    unsigned block = archive->m_header.blockSize;
    unsigned piece = 0;
    // Each piece starts on a multiple of the largest block, as ArchiveRepair asserts, so stepping
    // by block from its start stays aligned in the file.
    for (uint64_t base = 0; base < archive->m_fileSize; base += ARCHIVE_REPAIR_PIECE, ++piece) {
        unsigned bytes = (unsigned)(archive->m_fileSize - base < ARCHIVE_REPAIR_PIECE ? archive->m_fileSize - base
                                                                                       : ARCHIVE_REPAIR_PIECE);
        // An unreadable piece becomes zeros, whose entry count of 0 fails the descriptor check,
        // and the search goes on.
        if (!ReadSync(archive, base, buffer, bytes))
            memset(buffer, 0, bytes);
        for (unsigned at = 0; at + MFT_ENTRY_BYTES <= bytes; at += block) {
            unsigned generation, count;
            if (!ArchiveDescriptorRead(buffer + at, &generation, &count))
                continue;
            // The signed difference survives the wrap: 1 after 0xFFFFFFFF gives 2 and is newer,
            // while 5 after 7 gives -2. Of equal generations the one found first is kept.
            if (found && (int)(generation - bestGeneration) < 1)
                continue;  // could not replace the best, whole or not
            uint64_t offset = base + at;
            uint64_t size = (uint64_t)count * MFT_ENTRY_BYTES;
            if (!MftFits(offset, size, archive->m_fileSize))
                continue;
            uint8_t straddling[MFT_HEAD_BYTES];  // a head across the end of the piece
            const uint8_t* head = buffer + at;
            if (bytes - at < MFT_HEAD_BYTES) {
                if (!ReadSync(archive, offset, straddling, MFT_HEAD_BYTES))
                    continue;
                head = straddling;
            }
            if (!MftHeadValid(head, offset, size, archive->m_fileSize))
                continue;
            MftEntry dir;
            ArchiveEntryRead(head + INDEX_DIRECTORY * MFT_ENTRY_BYTES, &dir);
            uint64_t cost = size + dir.size;
            // Only this candidate is skipped; a cheaper one further on may still fit. The charge
            // is taken before the load, so failed loads count too.
            if (cost > budget) {
                if (!budgetLogged)
                    LogPrintf(LOG_WARNING, "Archive repair: search limit reached; later tables not examined");
                budgetLogged = true;
                continue;
            }
            budget -= cost;
            // LoadTable can overwrite the archive's entries and then fail, so no table counts as
            // loaded until it returns true.
            lastLoaded = ~0ull;
            if (!LoadTable(archive, offset, size, &generation))
                continue;
            lastLoaded = offset;
            found = true;
            bestOffset = offset;
            bestSize = size;
            bestGeneration = generation;
        }
        progress->Report(piece + 1);
    }
    if (!found)
        return false;
    unsigned generation;
    // A later candidate may have failed and overwritten the best table, which is then loaded
    // again.
    if (lastLoaded != bestOffset && !LoadTable(archive, bestOffset, bestSize, &generation))
        return false;  // it loaded a moment ago: the file changed under us
    return true;
}

static void DeleteFileOf(Archive* archive, const TArray<unsigned>& previous, unsigned index) {
    // Walks back to the first stream, as the ids hang on that entry alone.
    while (!(archive->m_entryArray[index].flags & FLAG_FIRST_STREAM))
        index = previous[index];
    ArchiveMftInfo& info = archive->m_mftArray[index];
    // The ids go first, because ArchiveFreeFileStreams asserts a refCount of 0. Each removal moves
    // firstRecord on to the next id.
    while (info.firstRecord != ARCHIVE_NONE)
        ArchiveDirRemove(archive, info.firstRecord);
    ArchiveFreeFileStreams(archive, index);
}

static unsigned StoredCrc(Archive* archive, const MftEntry& entry, uint8_t* buffer) {
    // The caller asks only about entries whose crc is not 0, so 0 means damaged here.
    if (entry.offset > archive->m_fileSize || entry.size > archive->m_fileSize - entry.offset)
        return 0;
    unsigned crc = 0;
    for (unsigned done = 0; done < entry.size;) {
        unsigned bytes = entry.size - done < ARCHIVE_REPAIR_PIECE ? entry.size - done : ARCHIVE_REPAIR_PIECE;
        if (!ReadSync(archive, entry.offset + done, buffer, bytes))
            return crc ^ 1;  // unreadable counts as damaged
        crc = Crc32(crc, buffer, bytes);
        done += bytes;
    }
    return crc;
}

static void CheckFiles(Archive* archive, uint8_t* buffer, RepairProgress* progress, unsigned firstUnit,
                       unsigned units) {
    unsigned count = archive->m_entryArray.Count();
    TArray<unsigned> previous;
    // Filled only for entries that follow another. DeleteFileOf reads no others, since CheckChains
    // left no later stream without a predecessor.
    previous.SetCount(count);
    for (unsigned index = INDEX_FIRST_FILE; index < count; ++index) {
        const MftEntry& entry = archive->m_entryArray[index];
        if ((entry.flags & FLAG_ENTRY_USED) && entry.nextStream)
            previous[entry.nextStream] = index;
    }
    // One bad stream deletes the whole file; its other entries then show no flags and are skipped.
    // Deletion can shorten the array, so the loop reads the live count while progress divides by
    // the old one.
    for (unsigned index = INDEX_FIRST_FILE; index < archive->m_entryArray.Count(); ++index) {
        // With 200 entries and 64 units, index 100 reports firstUnit + 32.
        progress->Report(firstUnit + (unsigned)((uint64_t)index * units / count));
        const MftEntry& entry = archive->m_entryArray[index];
        // A crc of 0 marks a stream stored unchecked.
        if (!(entry.flags & FLAG_ENTRY_USED) || !entry.crc)
            continue;
        if (StoredCrc(archive, entry, buffer) != entry.crc)
            DeleteFileOf(archive, previous, index);
    }
}

// Unlike ArchiveWriteHeaderTail this also rewrites the fixed front, and it waits for the write. A
// failure poisons the archive, so ArchiveCommit then does nothing.
static void WriteFullHeader(Archive* archive) {
    uint8_t bytes[ARCHIVE_HEADER_BYTES];
    ArchiveHeaderWrite(archive->m_header, bytes);
    if (!archive->m_callbacks.writeSync(archive->m_callbacks.user, 0, bytes, ARCHIVE_HEADER_BYTES))
        archive->m_poisoned = true;
}

static bool ArchiveRepair(Archive* archive, bool search, bool headerDamaged) {
    LogPrintf(LOG_WARNING, "Repairing corrupt archive");
    static_assert(ARCHIVE_REPAIR_PIECE % ARCHIVE_MAX_BLOCK == 0);
    uint64_t fileUnits = (archive->m_fileSize + ARCHIVE_REPAIR_PIECE - 1) / ARCHIVE_REPAIR_PIECE;
    unsigned searchUnits = search ? (unsigned)fileUnits : 0;
    unsigned checkUnits = fileUnits > ARCHIVE_MIN_CHECK_UNITS ? (unsigned)fileUnits : ARCHIVE_MIN_CHECK_UNITS;
    RepairProgress progress = {archive, searchUnits + checkUnits, ~0u};
    TBuffer<uint8_t> buffer;
    buffer.SetCount(ARCHIVE_REPAIR_PIECE);
    if (search && !SearchMft(archive, buffer.Ptr(), &progress)) {
        progress.Report(progress.total);
        return false;
    }
    CheckFiles(archive, buffer.Ptr(), &progress, searchUnits, checkUnits);
    progress.Report(progress.total);
    // A read-only archive is repaired in memory only.
    if (archive->m_writable) {
        // The modifying flag must be off here, or ArchiveBeginModification would not queue the
        // tail that puts it on disk before the commit.
        archive->m_header.flags = 0;
        if (headerDamaged)
            WriteFullHeader(archive);
        ArchiveBeginModification(archive);
        ArchiveCommit(archive);
    }
    return true;
}

EArchiveLoad ArchiveLoad(Archive* archive, uint64_t fileSize, bool writable) {
    archive->m_fileSize = fileSize;
    archive->m_writable = writable;
    ArchiveHeaderInit(&archive->m_header);
    if (!fileSize)
        return ARCHIVE_LOAD_EMPTY;
    uint8_t bytes[ARCHIVE_HEADER_BYTES];
    if (fileSize < ARCHIVE_HEADER_BYTES || !ReadSync(archive, 0, bytes, ARCHIVE_HEADER_BYTES))
        return ARCHIVE_LOAD_FAILED;
    bool headerValid = ArchiveHeaderRead(bytes, &archive->m_header);
    bool neverCommitted = headerValid && !archive->m_header.mftSize;
    bool loaded = false;
    bool repair = true;
    if (headerValid) {
        const ArchiveHeader& header = archive->m_header;
        // The repair flag is read before it is cleared below. HEADER_FLAG_MODIFYING alone does not
        // ask for repair: a commit writes to fresh space, so the table the header names should
        // still load.
        repair = (header.flags & HEADER_FLAG_REPAIR) || header.mftOffset > fileSize ||
                 header.mftSize > fileSize - header.mftOffset;
        archive->m_header.flags &= ~(HEADER_FLAG_MODIFYING | HEADER_FLAG_REPAIR);
        unsigned generation;
        loaded = !neverCommitted && LoadTable(archive, header.mftOffset, header.mftSize, &generation);
        if (loaded && !repair)
            return ARCHIVE_LOAD_OK;
    } else {
        // Search for the table at the smallest block any archive uses.
        ArchiveHeaderInit(&archive->m_header);
    }
    // The search runs only when no table loaded; with a loaded one and a repair flag, just the
    // files are checked.
    if (ArchiveRepair(archive, !loaded, !headerValid))
        return ARCHIVE_LOAD_OK;
    // An archive whose first commit never reached the disk holds nothing
    // committed. The header's crc leaves its tail out, so a table size of 0
    // may be damage: a file longer than the first commit's area is kept.
    return neverCommitted && fileSize <= ARCHIVE_FIRST_COMMIT_END ? ARCHIVE_LOAD_EMPTY : ARCHIVE_LOAD_FAILED;
}

bool ArchiveCreateNew(Archive* archive) {
    ASSERT(archive->m_writable);
    ResetEntries(archive, INDEX_FIRST_FILE);
    ArchiveDirClear(archive);
    ArchiveSpaceClear(archive);
    archive->m_generation = 0;
    archive->m_poisoned = false;
    archive->m_dirty = false;
    archive->m_writeState = STATE_READY;
    archive->m_entryArray[INDEX_HEADER].flags = FLAG_FIXED;
    archive->m_entryArray[INDEX_MFT].flags = FLAG_FIXED;
    archive->m_entryArray[INDEX_DIRECTORY].flags = FLAG_FIXED;
    ArchiveHeaderInit(&archive->m_header);
    // ArchiveCommitNow asserts this flag. The header goes out with a table size of 0, which
    // ArchiveLoad reads as never committed if the first commit does not finish.
    archive->m_header.flags = HEADER_FLAG_MODIFYING;
    // The first allocation after the clear: it must land at offset 0, where the header is written
    // and MftHeadValid expects it.
    ArchiveAllocSpace(archive, INDEX_HEADER, ARCHIVE_HEADER_BYTES, 0, 0);
    uint8_t bytes[ARCHIVE_HEADER_BYTES];
    ArchiveHeaderWrite(archive->m_header, bytes);
    if (!archive->m_callbacks.writeSync(archive->m_callbacks.user, 0, bytes, ARCHIVE_HEADER_BYTES))
        return false;
    archive->m_dirty = true;
    // Only starts the commit: returning true does not mean that it has reached the disk.
    ArchiveCommitNow(archive);
    return true;
}
