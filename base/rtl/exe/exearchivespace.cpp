// Free space: extents in two B-trees (best fit by size, merging by offset),
// and the pending and release lists that keep freed space untouched until the
// commit that drops it is safe on disk.
#include <algorithm>

#include "base/rtl/exe/exearchivepriv.h"

// Hands out block-aligned space for entries and takes it back in stages. The two trees hold the
// same set of free extents under different sort keys, so an extent enters or leaves both together.
// ArchiveAllocSpace takes from the trees first and grows m_logicalEnd only when nothing fits;
// ArchiveFreeSpace queues an extent on m_pending, and ArchiveReleaseExtents later returns what is
// on m_release to the trees or lowers m_logicalEnd. ArchiveSpaceRebuild derives the trees and the
// end afresh from the entry table.
static int CompareBySize(const void* a, const void* b, uintptr_t) {
    const ArchiveExtent* x = (const ArchiveExtent*)a;
    const ArchiveExtent* y = (const ArchiveExtent*)b;
    if (x->size != y->size)
        return x->size < y->size ? -1 : 1;
    return x->offset < y->offset ? -1 : x->offset > y->offset;
}

static int CompareByOffset(const void* a, const void* b, uintptr_t) {
    const ArchiveExtent* x = (const ArchiveExtent*)a;
    const ArchiveExtent* y = (const ArchiveExtent*)b;
    if (x->offset != y->offset)
        return x->offset < y->offset ? -1 : 1;
    return x->size < y->size ? -1 : x->size > y->size;
}

Archive::Archive()
    : m_callbacks(), m_writable(false), m_fileSize(0), m_header(), m_generation(0), m_hashMask(0),
      m_freeBySize(CompareBySize, sizeof(ArchiveExtent)), m_freeByOffset(CompareByOffset, sizeof(ArchiveExtent)),
      m_logicalEnd(0), m_ioHead(0), m_ioHeadToken(0), m_dirty(false), m_autoCommit(true), m_poisoned(false),
      m_writeState(STATE_READY) {}

// The first record not below key, or null.
static const ArchiveExtent* TreeLowerBound(const CBTree& tree, const ArchiveExtent& key, FBTreeCompare compare) {
    const void* found = nullptr;
    for (const BTreeNode* node = tree.Root(); node;) {
        unsigned i = 0;
        while (i < node->count && compare(node->record[i], &key, 0) < 0)
            ++i;
        // A match deeper down lies closer to the key, so it replaces the one found higher up.
        if (i < node->count)
            found = node->record[i];
        node = node->child[i];
    }
    return (const ArchiveExtent*)found;
}

// The last record below key, or null.
static const ArchiveExtent* TreeFloor(const CBTree& tree, const ArchiveExtent& key, FBTreeCompare compare) {
    const void* found = nullptr;
    for (const BTreeNode* node = tree.Root(); node;) {
        unsigned i = node->count;
        while (i && compare(node->record[i - 1], &key, 0) >= 0)
            --i;
        if (i)
            found = node->record[i - 1];
        node = node->child[i];
    }
    return (const ArchiveExtent*)found;
}

static void FreeInsert(Archive* archive, uint64_t offset, unsigned size) {
    ArchiveExtent extent = {offset, size, 0};
    archive->m_freeBySize.Insert(&extent);
    archive->m_freeByOffset.Insert(&extent);
}

static void FreeRemove(Archive* archive, ArchiveExtent extent) {
    bool bySize = archive->m_freeBySize.Delete(&extent);
    bool byOffset = archive->m_freeByOffset.Delete(&extent);
    ASSERT(bySize && byOffset);
}

// Rounds the end of a stream up to a block boundary; the mask needs a block size that is a power
// of two. With 512-byte blocks, offset 512 and size 700 give 1212, rounded up to 1536.
uint64_t ArchiveBlockEnd(const Archive* archive, uint64_t offset, unsigned size) {
    uint64_t mask = archive->m_header.blockSize - 1;
    return (offset + size + mask) & ~mask;
}

void ArchiveSpaceClear(Archive* archive) {
    archive->m_freeBySize.Clear();
    archive->m_freeByOffset.Clear();
    archive->m_pending.Clear();
    archive->m_release.Clear();
    archive->m_logicalEnd = 0;
}

// Gaps wider than one extent may hold are kept in several pieces.
static void FreeInsertGap(Archive* archive, uint64_t offset, uint64_t end) {
    while (offset < end) {
        unsigned size = (unsigned)std::min<uint64_t>(end - offset, ARCHIVE_MAX_EXTENT);
        FreeInsert(archive, offset, size);
        offset += size;
    }
}

// On false the trees may be partly filled and m_logicalEnd is still 0, so the result must not be
// allocated from. Both waiting lists are emptied as well.
bool ArchiveSpaceRebuild(Archive* archive, uint64_t fileSize) {
    ArchiveSpaceClear(archive);
    struct Owned {
        uint64_t offset;
        uint64_t end;
    };
    TArray<Owned> owned;
    unsigned count = archive->m_entryArray.Count();
    owned.Reserve(count, 0);
    uint64_t mask = archive->m_header.blockSize - 1;
    for (const MftEntry& entry : archive->m_entryArray) {
        if (!entry.size)
            continue;
        // Testing the offset first keeps the subtraction from wrapping, and subtracting avoids an
        // offset + size that could overflow.
        if ((entry.offset & mask) || entry.offset > fileSize || entry.size > fileSize - entry.offset)
            return false;
        owned.Add({entry.offset, ArchiveBlockEnd(archive, entry.offset, entry.size)});
    }
    std::sort(owned.begin(), owned.end(), [](const Owned& a, const Owned& b) { return a.offset < b.offset; });
    uint64_t end = 0;
    for (const Owned& extent : owned) {
        // Ends are block-rounded, so two streams sharing a block count as overlapping: one at 512
        // with 700 bytes rules out another at 1024.
        if (extent.offset < end)
            return false;
        FreeInsertGap(archive, end, extent.offset);
        end = extent.end;
    }
    archive->m_logicalEnd = end;
    return true;
}

void ArchiveFreeSpace(Archive* archive, unsigned index) {
    MftEntry& entry = archive->m_entryArray[index];
    if (entry.size) {
        uint64_t end = ArchiveBlockEnd(archive, entry.offset, entry.size);
        archive->m_pending.Add({entry.offset, (unsigned)(end - entry.offset), 0});
    }
    // With the size zeroed, freeing the same entry again queues nothing.
    entry.offset = 0;
    entry.size = 0;
}

void ArchiveAllocSpace(Archive* archive, unsigned index, unsigned size, unsigned extraBytes, unsigned crc) {
    ASSERT(extraBytes <= size && extraBytes <= 0xFFFF);
    ASSERT(size <= ARCHIVE_MAX_STREAM_BYTES);
    // Must come before the fields are overwritten below, as they are the only record of the old
    // extent. That extent goes to the pending list, so the search cannot hand it straight back.
    ArchiveFreeSpace(archive, index);
    uint64_t offset = 0;
    if (size) {
        unsigned need = (unsigned)ArchiveBlockEnd(archive, 0, size);
        // Offset 0 sorts before every other extent of this size, so the search gives the smallest
        // one that fits and, among equals, the lowest in the file.
        ArchiveExtent key = {0, need, 0};
        const ArchiveExtent* found = TreeLowerBound(archive->m_freeBySize, key, CompareBySize);
        if (found) {
            ArchiveExtent extent = *found;
            FreeRemove(archive, extent);
            // The front is used and the rest stays free: 2048 bytes at 4096 with 1536 needed leave
            // 512 at 5632.
            if (extent.size > need)
                FreeInsert(archive, extent.offset + need, extent.size - need);
            offset = extent.offset;
        } else {
            offset = archive->m_logicalEnd;
            archive->m_logicalEnd += need;
        }
    }
    MftEntry& entry = archive->m_entryArray[index];
    entry.offset = offset;
    entry.size = size;
    entry.extraBytes = (uint16_t)extraBytes;
    entry.crc = crc;
    // The header has to be placed while the search yields offset 0, as it does right after
    // ArchiveSpaceClear.
    if (index == INDEX_HEADER)
        ASSERT(offset == 0 && crc == 0);
}

static void ReleaseOne(Archive* archive, ArchiveExtent extent) {
    uint64_t end = extent.offset + extent.size;
    ASSERT(end <= archive->m_logicalEnd);
    // Space below the logical end is joined with the free neighbours it touches: releasing
    // 1024-2048 between free 512-1024 and 2048-2560 leaves one extent of 2048 bytes at 512.
    if (end < archive->m_logicalEnd) {
        uint64_t offset = extent.offset;
        uint64_t size = extent.size;
        const ArchiveExtent* before = TreeFloor(archive->m_freeByOffset, extent, CompareByOffset);
        // The sum is 64-bit, so it cannot wrap before the comparison; the limit keeps the merged
        // size within the 32-bit field.
        if (before && before->offset + before->size == offset && size + before->size <= ARCHIVE_MAX_EXTENT) {
            ArchiveExtent merged = *before;
            FreeRemove(archive, merged);
            offset = merged.offset;
            size += merged.size;
        }
        // Size 0 sorts before any real extent at this offset, so one starting exactly at end is
        // found.
        ArchiveExtent key = {end, 0, 0};
        const ArchiveExtent* after = TreeLowerBound(archive->m_freeByOffset, key, CompareByOffset);
        if (after && after->offset == end && size + after->size <= ARCHIVE_MAX_EXTENT) {
            ArchiveExtent merged = *after;
            FreeRemove(archive, merged);
            size += merged.size;
        }
        FreeInsert(archive, offset, (unsigned)size);
        return;
    }
    // An extent reaching the logical end lowers it instead of entering the trees; a free extent
    // that then touches the new end is absorbed too.
    archive->m_logicalEnd = extent.offset;
    ArchiveExtent top = {~0ull, ~0u, 0};
    const ArchiveExtent* highest = TreeFloor(archive->m_freeByOffset, top, CompareByOffset);
    if (highest && highest->offset + highest->size == archive->m_logicalEnd) {
        ArchiveExtent last = *highest;
        FreeRemove(archive, last);
        archive->m_logicalEnd = last.offset;
    }
}

void ArchiveReleaseExtents(Archive* archive) {
    for (const ArchiveExtent& extent : archive->m_release)
        ReleaseOne(archive, extent);
    archive->m_release.Clear();
}
