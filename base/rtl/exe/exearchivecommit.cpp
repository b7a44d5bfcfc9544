// Commits: the directory and the entry table go to fresh space, a flush, the
// header's tail, a flush and a barrier; only then does freed space return.
#include <cstring>

#include "base/rtl/exe/exearchivepriv.h"
#include "base/rtl/hash.h"
#include "base/os/win32/core/exeheap.h"

// The token of the next queued operation; its slot is added once it is queued.
static unsigned NextToken(const Archive* archive) {
    // Tokens run on without gaps, so a slot's place gives its token: with head token 10, head 2
    // and 5 slots, the next is 10 + (5 - 2) = 13.
    return archive->m_ioHeadToken + (archive->m_ioSlots.Count() - archive->m_ioHead);
}

void ArchiveWriteAsync(Archive* archive, uint64_t offset, const void* data, unsigned bytes) {
    ASSERT(archive->m_writable && bytes);
    // The slot is added only after the callback accepts, so the completion must not arrive before
    // it returns. A refused write takes no slot and no token; it poisons the archive instead.
    if (!archive->m_callbacks.writeAsync(archive->m_callbacks.user, offset, data, bytes, NextToken(archive))) {
        archive->m_poisoned = true;
        return;
    }
    archive->m_ioSlots.Add({(uint8_t)ARCHIVE_IO_WRITE, false});
}

static void QueueMarker(Archive* archive, unsigned code) {
    // Token and slot come before the callback, so a marker may report from inside the flush or
    // barrier call.
    unsigned token = NextToken(archive);
    archive->m_ioSlots.Add({(uint8_t)code, false});
    if (code == ARCHIVE_IO_FLUSH)
        archive->m_callbacks.flush(archive->m_callbacks.user, token);
    else
        archive->m_callbacks.barrier(archive->m_callbacks.user, token);
}

void ArchiveRequestFlush(Archive* archive) {
    QueueMarker(archive, ARCHIVE_IO_FLUSH);
}

void ArchiveWriteHeaderTail(Archive* archive) {
    // Once a write has failed the disk must keep pointing at the last good commit.
    if (archive->m_poisoned)
        return;
    uint8_t bytes[ARCHIVE_HEADER_BYTES];
    // The whole header is built but only its tail is queued: the crc covers just the first 12
    // bytes, so it still holds.
    ArchiveHeaderWrite(archive->m_header, bytes);
    ArchiveWriteAsync(archive, ARCHIVE_HEADER_MUTABLE_OFFSET, bytes + ARCHIVE_HEADER_MUTABLE_OFFSET,
                      ARCHIVE_HEADER_MUTABLE_BYTES);
}

bool ArchiveIsCommitInFlight(const Archive* archive) {
    return archive->m_writeState != STATE_READY;
}

bool ArchiveHasPendingChanges(const Archive* archive) {
    return archive->m_dirty;
}

bool ArchiveIsPoisoned(const Archive* archive) {
    return archive->m_poisoned;
}

void ArchiveBeginModification(Archive* archive) {
    ASSERT(archive->m_writable);
    if (archive->m_dirty)
        return;
    archive->m_dirty = true;
    // While a commit is in flight the flag is already set, and the header in memory may name a
    // table that is not flushed yet, so no tail may go out here.
    if (archive->m_writeState == STATE_READY && !(archive->m_header.flags & HEADER_FLAG_MODIFYING)) {
        archive->m_header.flags |= HEADER_FLAG_MODIFYING;
        ArchiveWriteHeaderTail(archive);
    }
}

void ArchiveCommitNow(Archive* archive) {
    ASSERT(archive->m_dirty);
    ASSERT(archive->m_writeState == STATE_READY);
    ASSERT(archive->m_header.flags & HEADER_FLAG_MODIFYING);
    // Cleared first, so a change made while this commit is in flight sets it again and is left for
    // the next one. Likewise, what enters m_pending after the move below waits for a later commit.
    archive->m_dirty = false;
    archive->m_release.AppendArray(archive->m_pending);
    archive->m_pending.Clear();

    unsigned dirBytes;
    uint8_t* dir = ArchiveDirSerialize(archive, &dirBytes);
    ArchiveAllocSpace(archive, INDEX_DIRECTORY, dirBytes, 0, dir ? Crc32(0, dir, dirBytes) : 0);
    if (dir)
        ArchiveWriteAsync(archive, archive->m_entryArray[INDEX_DIRECTORY].offset, dir, dirBytes);
    FREE(dir);

    archive->m_generation = ArchiveNextGeneration(archive->m_generation);
    unsigned mftBytes = archive->m_entryArray.Count() * MFT_ENTRY_BYTES;
    // Place the table before serialising it: entry 3 describes the table itself.
    ArchiveAllocSpace(archive, INDEX_MFT, mftBytes, 0, 0);
    uint8_t* mft = ArchiveMftSerialize(archive);
    // The crc skips the table's own entry, so it can be patched into that entry, at byte 20,
    // without becoming stale.
    unsigned crc = ArchiveMftCrc(mft, mftBytes);
    archive->m_entryArray[INDEX_MFT].crc = crc;
    LePut32(mft + INDEX_MFT * MFT_ENTRY_BYTES + 20, crc);
    const MftEntry& table = archive->m_entryArray[INDEX_MFT];
    ArchiveWriteAsync(archive, table.offset, mft, mftBytes);
    FREE(mft);

    // In memory only: the disk learns of the new table when OnMarker writes the tail, after the
    // flush.
    archive->m_header.mftOffset = table.offset;
    archive->m_header.mftSize = mftBytes;
    // Set before the flush is requested, so that a flush reporting inside the call finds it.
    archive->m_writeState = STATE_MFT_WRITTEN;
    ArchiveRequestFlush(archive);
}

void ArchiveCommitIfAuto(Archive* archive) {
    if (archive->m_autoCommit)
        ArchiveCommit(archive);
}

void ArchiveCommit(Archive* archive) {
    if (archive->m_writable && archive->m_dirty && archive->m_writeState == STATE_READY && !archive->m_poisoned)
        ArchiveCommitNow(archive);
}

void ArchiveSetAutoCommit(Archive* archive, bool on) {
    archive->m_autoCommit = on;
    ArchiveCommit(archive);
}

void ArchiveRequestRepair(Archive* archive) {
    if (!archive->m_writable || (archive->m_header.flags & HEADER_FLAG_REPAIR))
        return;
    archive->m_header.flags |= HEADER_FLAG_REPAIR;
    // During a commit the flag travels with the next header tail instead.
    if (archive->m_writeState == STATE_READY)
        ArchiveWriteHeaderTail(archive);
}

// A flush or barrier whose predecessors have all reported.
static void OnMarker(Archive* archive, unsigned code) {
    if (code == ARCHIVE_IO_FLUSH && archive->m_writeState == STATE_MFT_WRITTEN) {
        if (archive->m_poisoned) {
            // Freed space stays out of use: the disk may still need it.
            archive->m_writeState = STATE_READY;
            return;
        }
        ArchiveWriteHeaderTail(archive);
        archive->m_writeState = STATE_HEADER_WRITTEN;
        QueueMarker(archive, ARCHIVE_IO_FLUSH);
        QueueMarker(archive, ARCHIVE_IO_BARRIER);
    } else if (code == ARCHIVE_IO_BARRIER && archive->m_writeState == STATE_HEADER_WRITTEN) {
        archive->m_writeState = STATE_READY;
        if (archive->m_poisoned)
            return;
        // The header naming the new table has been flushed, so extents that only the old one used
        // can be handed out again.
        ArchiveReleaseExtents(archive);
        if (!archive->m_dirty) {
            archive->m_header.flags &= ~HEADER_FLAG_MODIFYING;
            ArchiveWriteHeaderTail(archive);
        } else {
            ArchiveCommitIfAuto(archive);
        }
    }
}

void ArchiveOnIoComplete(Archive* archive, unsigned code, unsigned result, unsigned token) {
    // Unsigned subtraction stays right when tokens wrap: token 1 with head token 0xFFFFFFFF is 2
    // slots on.
    unsigned index = archive->m_ioHead + (token - archive->m_ioHeadToken);
    ASSERT(token - archive->m_ioHeadToken < archive->m_ioSlots.Count() - archive->m_ioHead);
    ArchiveIoSlot& slot = archive->m_ioSlots[index];
    ASSERT(slot.code == code && !slot.reported);
    slot.reported = true;
    // Poisoned at once: no header may follow a failure, whatever reports first.
    if (result && (code == ARCHIVE_IO_WRITE || code == ARCHIVE_IO_FLUSH))
        archive->m_poisoned = true;
    // Reports may come in any order but are acted on in queue order: if a flush at token 9 reports
    // before writes 7 and 8, it waits here until both have.
    while (archive->m_ioHead < archive->m_ioSlots.Count() && archive->m_ioSlots[archive->m_ioHead].reported) {
        unsigned done = archive->m_ioSlots[archive->m_ioHead].code;
        // The head moves, and an emptied queue is reset, before OnMarker runs, because that may
        // queue more and NextToken reads these fields.
        ++archive->m_ioHead;
        ++archive->m_ioHeadToken;
        if (archive->m_ioHead == archive->m_ioSlots.Count()) {
            archive->m_ioSlots.Trunc(0);
            archive->m_ioHead = 0;
        }
        if (done != ARCHIVE_IO_WRITE)
            OnMarker(archive, done);  // may queue more
    }
    // A long run of writes behind one that has not reported: drop the done slots.
    const unsigned COMPACT_SLOTS = 4096;
    // At least half the slots must be done, so no more are moved than dropped: head 5000 of 8000
    // moves 3000. Tokens are unaffected, as m_ioHeadToken belongs to the head slot wherever it
    // lies.
    if (archive->m_ioHead >= COMPACT_SLOTS && archive->m_ioHead * 2 >= archive->m_ioSlots.Count()) {
        unsigned left = archive->m_ioSlots.Count() - archive->m_ioHead;
        memmove(archive->m_ioSlots.Ptr(), archive->m_ioSlots.Ptr() + archive->m_ioHead, left * sizeof(ArchiveIoSlot));
        archive->m_ioSlots.Trunc(left);
        archive->m_ioHead = 0;
    }
}
