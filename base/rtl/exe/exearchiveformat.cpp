// The archive's on-disk records: header, entries, descriptor, directory.
#include <cstring>

#include "base/rtl/exe/exearchivepriv.h"
#include "base/rtl/hash.h"
#include "base/rtl/prop.h"

// Turns the archive's records into bytes at fixed offsets and back, with the checks that the
// header and the table's descriptor must pass. The header has a fixed front guarded by a crc and a
// tail outside it. The table is built as a descriptor in place of entry 0 followed by the other
// entries, and its crc leaves out the entry that stores it. The commit calls the serialisers and
// frees the buffers they return; the loader calls the readers, which fill their outputs even when
// they report failure.
void ArchiveHeaderInit(ArchiveHeader* header) {
    memset(header, 0, sizeof(*header));
    // Id 0 gives '2' and id 1 gives '3', so ArchiveHeaderRead refuses an archive made under
    // another id.
    header->signature[0] = (uint8_t)('2' + ProductGetId());
    header->signature[1] = 'K';
    header->signature[2] = 'W';
    header->signature[3] = 0x1A;
    header->headerSize = ARCHIVE_HEADER_BYTES;
    header->blockSize = ARCHIVE_DEFAULT_BLOCK;
}

void ArchiveHeaderWrite(const ArchiveHeader& header, uint8_t bytes[ARCHIVE_HEADER_BYTES]) {
    memcpy(bytes, header.signature, 4);
    LePut32(bytes + 4, header.headerSize);
    LePut32(bytes + 8, header.blockSize);
    // Computed from the bytes just written, not taken from header.headerCrc, so it must follow the
    // lines above.
    LePut32(bytes + 12, Crc32(0, bytes, 12));
    LePut64(bytes + 16, header.mftOffset);
    LePut32(bytes + 24, header.mftSize);
    LePut32(bytes + 28, header.flags);
}

bool ArchiveHeaderRead(const uint8_t bytes[ARCHIVE_HEADER_BYTES], ArchiveHeader* header) {
    ArchiveHeader expected;
    ArchiveHeaderInit(&expected);
    memcpy(header->signature, bytes, 4);
    header->headerSize = LeGet32(bytes + 4);
    header->blockSize = LeGet32(bytes + 8);
    header->headerCrc = LeGet32(bytes + 12);
    header->mftOffset = LeGet64(bytes + 16);
    header->mftSize = LeGet32(bytes + 24);
    header->flags = LeGet32(bytes + 28);
    // A power of two shares no bit with the number below it: 512 & 511 is 0, but 768 & 767 is 512
    // and is refused.
    unsigned block = header->blockSize;
    return !memcmp(header->signature, expected.signature, 4) && header->headerSize >= ARCHIVE_HEADER_BYTES &&
           block && !(block & (block - 1)) && block <= ARCHIVE_MAX_BLOCK && header->headerCrc == Crc32(0, bytes, 12);
}

void ArchiveEntryWrite(const MftEntry& entry, uint8_t bytes[MFT_ENTRY_BYTES]) {
    LePut64(bytes, entry.offset);
    LePut32(bytes + 8, entry.size);
    LePut16(bytes + 12, entry.extraBytes);
    bytes[14] = entry.flags;
    bytes[15] = entry.stream;
    LePut32(bytes + 16, entry.nextStream);
    LePut32(bytes + 20, entry.crc);
}

void ArchiveEntryRead(const uint8_t bytes[MFT_ENTRY_BYTES], MftEntry* entry) {
    entry->offset = LeGet64(bytes);
    entry->size = LeGet32(bytes + 8);
    entry->extraBytes = (uint16_t)LeGet16(bytes + 12);
    entry->flags = bytes[14];
    entry->stream = bytes[15];
    entry->nextStream = LeGet32(bytes + 16);
    entry->crc = LeGet32(bytes + 20);
}

void ArchiveDescriptorWrite(unsigned generation, unsigned count, uint8_t bytes[MFT_ENTRY_BYTES]) {
    memset(bytes, 0, MFT_ENTRY_BYTES);
    memcpy(bytes, MFT_SIGNATURE, 4);
    LePut32(bytes + 4, generation);
    LePut32(bytes + 12, count);
}

bool ArchiveDescriptorRead(const uint8_t bytes[MFT_ENTRY_BYTES], unsigned* generation, unsigned* count) {
    *generation = LeGet32(bytes + 4);
    *count = LeGet32(bytes + 12);
    // The third word is read as a size by older readers: it must stay 0.
    return !memcmp(bytes, MFT_SIGNATURE, 4) && !LeGet32(bytes + 8) && *count >= INDEX_FIRST_FILE;
}

unsigned ArchiveMftCrc(const uint8_t* mft, unsigned bytes) {
    ASSERT(bytes >= INDEX_FIRST_FILE * MFT_ENTRY_BYTES);
    // With the table's own entry at index 3 this covers entries 0 to 2, then carries the crc on
    // from entry 4.
    unsigned crc = Crc32(0, mft, INDEX_MFT * MFT_ENTRY_BYTES);
    unsigned rest = (INDEX_MFT + 1) * MFT_ENTRY_BYTES;
    return Crc32(crc, mft + rest, bytes - rest);
}

uint8_t* ArchiveMftSerialize(const Archive* archive) {
    unsigned count = archive->m_entryArray.Count();
    uint8_t* bytes = (uint8_t*)ALLOC((size_t)count * MFT_ENTRY_BYTES);
    ArchiveDescriptorWrite(archive->m_generation, count, bytes);
    // Free entries are written too, so an entry's place in the file equals its index.
    for (unsigned index = 1; index < count; ++index)
        ArchiveEntryWrite(archive->m_entryArray[index], bytes + (size_t)index * MFT_ENTRY_BYTES);
    return bytes;
}

uint8_t* ArchiveDirSerialize(const Archive* archive, unsigned* bytes) {
    unsigned count = archive->m_dirArray.Count();
    *bytes = count * DIR_RECORD_BYTES;
    if (!count)
        return nullptr;
    uint8_t* data = (uint8_t*)ALLOC(*bytes);
    for (unsigned index = 0; index < count; ++index) {
        const ArchiveDirRecord& record = archive->m_dirArray[index];
        LePut32(data + index * DIR_RECORD_BYTES, record.fileId);
        // A record with id 0 keeps its place and gets index 0, which the loader takes as unused.
        LePut32(data + index * DIR_RECORD_BYTES + 4, record.fileId ? record.mftIndex : 0);
    }
    return data;
}

// The step from 0xFFFFFFFF to 1 still counts as newer in SearchMft, where 1 - 0xFFFFFFFF is 2.
unsigned ArchiveNextGeneration(unsigned generation) {
    // 0 marks a table that was never committed.
    return generation == 0xFFFFFFFFu ? 1 : generation + 1;
}
