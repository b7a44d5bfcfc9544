// The archive engine's own state, shared by its source files and its tests.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/btree.h"
#include "base/rtl/endian.h"
#include "base/rtl/exe/exearchive.h"

const unsigned ARCHIVE_NONE = 0xFFFFFFFFu;

// Header.
const unsigned ARCHIVE_HEADER_BYTES = 32;
const unsigned ARCHIVE_HEADER_MUTABLE_OFFSET = 16;  // only bytes 16-31 change after creation
const unsigned ARCHIVE_HEADER_MUTABLE_BYTES = 16;
const unsigned ARCHIVE_DEFAULT_BLOCK = 512;
// A new archive's header block and first table: a file no longer than this
// whose header names no table holds nothing committed.
const unsigned ARCHIVE_FIRST_COMMIT_END = 2 * ARCHIVE_DEFAULT_BLOCK;
const unsigned ARCHIVE_MAX_BLOCK = 65536;
const unsigned HEADER_FLAG_MODIFYING = 1;
const unsigned HEADER_FLAG_REPAIR = 2;

// Entry table.
const unsigned MFT_ENTRY_BYTES = 24;
const unsigned MFT_ENTRY_CRC = 20;  // where an entry's crc lies
const unsigned INDEX_DESCRIPTOR = 0;
const unsigned INDEX_HEADER = 1;
const unsigned INDEX_DIRECTORY = 2;
const unsigned INDEX_MFT = 3;
const unsigned INDEX_FIRST_FILE = 16;
const unsigned MFT_HEAD_BYTES = INDEX_FIRST_FILE * MFT_ENTRY_BYTES;  // the descriptor and the fixed entries
const unsigned FLAG_ENTRY_USED = 1;
const unsigned FLAG_FIRST_STREAM = 2;
const unsigned FLAG_FIXED = FLAG_ENTRY_USED | FLAG_FIRST_STREAM;
const uint8_t MFT_SIGNATURE[4] = {'M', 'f', 't', 0x1A};
// Counts read from a file beyond these are damage, never an allocation.
const unsigned ARCHIVE_MAX_ENTRIES = 1u << 22;
const unsigned ARCHIVE_MAX_RECORDS = 1u << 23;
// Largest stored stream and largest free extent kept as one piece.
const unsigned ARCHIVE_MAX_STREAM_BYTES = 0x7FFF0000u;
const unsigned ARCHIVE_MAX_EXTENT = 0x80000000u;

const unsigned DIR_RECORD_BYTES = 8;
const unsigned ARCHIVE_HASH_MIN_BUCKETS = 16;
const unsigned ARCHIVE_HASH_SLACK = 512;

const unsigned ARCHIVE_REPAIR_PIECE = 1u << 20;
const unsigned ARCHIVE_MIN_CHECK_UNITS = 10;
// The repair's search reads candidate tables and their directories whole up
// to this many times the file's size (plus one piece).
const unsigned ARCHIVE_SEARCH_BUDGET_FILES = 4;

enum EArchiveWriteState {
    STATE_READY,
    STATE_MFT_WRITTEN,     // flush pending
    STATE_HEADER_WRITTEN,  // flush and barrier pending
};

struct ArchiveHeader {
    uint8_t signature[4];
    unsigned headerSize;
    unsigned blockSize;
    unsigned headerCrc;
    uint64_t mftOffset;
    unsigned mftSize;
    unsigned flags;
};

struct MftEntry {
    uint64_t offset;
    unsigned size;  // trailer included
    uint16_t extraBytes;
    uint8_t flags;
    uint8_t stream;
    unsigned nextStream;
    unsigned crc;
};

struct ArchiveExtent {
    uint64_t offset;
    unsigned size;  // a multiple of the block size
    unsigned unused;
};

// Per entry: the ids that name it as their first stream.
struct ArchiveMftInfo {
    unsigned refCount;
    unsigned firstRecord;  // directory record, chained through linkNext
};

struct ArchiveDirRecord {
    unsigned fileId;  // FILE_ID_UNUSED: a free slot
    unsigned mftIndex;
    unsigned hashNext;
    unsigned linkNext;
};

// A queued operation whose completion the commit waits for, in queue order.
struct ArchiveIoSlot {
    uint8_t code;  // ARCHIVE_IO_WRITE, _FLUSH or _BARRIER
    bool reported;
};

struct Archive {
    Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    ArchiveCallbacks m_callbacks;
    bool m_writable;
    uint64_t m_fileSize;
    ArchiveHeader m_header;
    unsigned m_generation;

    TArray<MftEntry> m_entryArray;  // entry 0 (the descriptor) is kept as m_generation
    TArray<unsigned> m_entryFree;
    TArray<ArchiveMftInfo> m_mftArray;

    TArray<ArchiveDirRecord> m_dirArray;
    TArray<unsigned> m_dirFree;
    TArray<unsigned> m_hashBuckets;
    unsigned m_hashMask;

    CBTree m_freeBySize;    // (size, offset)
    CBTree m_freeByOffset;  // (offset, size)
    uint64_t m_logicalEnd;
    TArray<ArchiveExtent> m_pending;  // freed since the last commit started
    TArray<ArchiveExtent> m_release;  // freed before the commit in flight

    // Completions may arrive out of order (several workers report them); they
    // are acted on in queue order. Slots before m_ioHead are done with; the
    // token of m_ioSlots[m_ioHead] is m_ioHeadToken.
    TArray<ArchiveIoSlot> m_ioSlots;
    unsigned m_ioHead;
    unsigned m_ioHeadToken;

    bool m_dirty;
    bool m_autoCommit;
    bool m_poisoned;
    EArchiveWriteState m_writeState;
};

// exearchiveformat.cpp
void ArchiveHeaderInit(ArchiveHeader* header);
void ArchiveHeaderWrite(const ArchiveHeader& header, uint8_t bytes[ARCHIVE_HEADER_BYTES]);
// False when the bytes are not a valid header; reads it either way.
bool ArchiveHeaderRead(const uint8_t bytes[ARCHIVE_HEADER_BYTES], ArchiveHeader* header);
void ArchiveEntryWrite(const MftEntry& entry, uint8_t bytes[MFT_ENTRY_BYTES]);
void ArchiveEntryRead(const uint8_t bytes[MFT_ENTRY_BYTES], MftEntry* entry);
void ArchiveDescriptorWrite(unsigned generation, unsigned count, uint8_t bytes[MFT_ENTRY_BYTES]);
// True when the bytes hold a descriptor; gives its generation and count.
bool ArchiveDescriptorRead(const uint8_t bytes[MFT_ENTRY_BYTES], unsigned* generation, unsigned* count);
// The table's crc leaves out entry 3, which holds it.
unsigned ArchiveMftCrc(const uint8_t* mft, unsigned bytes);
// Serialises the entry table into a new heap block of count * 24 bytes.
uint8_t* ArchiveMftSerialize(const Archive* archive);
uint8_t* ArchiveDirSerialize(const Archive* archive, unsigned* bytes);
unsigned ArchiveNextGeneration(unsigned generation);

// exearchivespace.cpp
void ArchiveSpaceClear(Archive* archive);
// Rebuilds free space from the entries; false when owned extents overlap or pass the file's end.
bool ArchiveSpaceRebuild(Archive* archive, uint64_t fileSize);
void ArchiveAllocSpace(Archive* archive, unsigned index, unsigned size, unsigned extraBytes, unsigned crc);
// The entry's extent (if any) goes to the pending list; the entry keeps its fields.
void ArchiveFreeSpace(Archive* archive, unsigned index);
void ArchiveReleaseExtents(Archive* archive);
uint64_t ArchiveBlockEnd(const Archive* archive, uint64_t offset, unsigned size);

// exearchivedir.cpp
void ArchiveDirClear(Archive* archive);
// Sizes the hash for the current records and rebuilds it.
void ArchiveDirRehash(Archive* archive);
unsigned ArchiveDirFind(const Archive* archive, unsigned fileId);  // record index or ARCHIVE_NONE
unsigned ArchiveDirAdd(Archive* archive, unsigned fileId, unsigned mftIndex);
void ArchiveDirRemove(Archive* archive, unsigned record);
// Entry slots.
unsigned ArchiveEntryAlloc(Archive* archive, unsigned flags, unsigned stream);
void ArchiveEntryFree(Archive* archive, unsigned index);
void ArchiveEntryArraySetCount(Archive* archive, unsigned count);
// Frees every stream of the file whose first stream is at index.
void ArchiveFreeFileStreams(Archive* archive, unsigned firstIndex);
// Drops the id's record; frees the file's streams when no other id names it.
void ArchiveDropRecord(Archive* archive, unsigned record);

// exearchivecommit.cpp
void ArchiveBeginModification(Archive* archive);
void ArchiveCommitNow(Archive* archive);
void ArchiveCommitIfAuto(Archive* archive);
void ArchiveWriteHeaderTail(Archive* archive);
void ArchiveWriteAsync(Archive* archive, uint64_t offset, const void* data, unsigned bytes);
void ArchiveRequestFlush(Archive* archive);

// exearchiveload.cpp
enum EArchiveLoad {
    ARCHIVE_LOAD_OK,
    ARCHIVE_LOAD_EMPTY,  // nothing worth keeping: a new archive may replace it
    ARCHIVE_LOAD_FAILED, // not loadable, holds data
};
EArchiveLoad ArchiveLoad(Archive* archive, uint64_t fileSize, bool writable);
bool ArchiveLoadMft(Archive* archive, uint64_t offset, uint64_t size, uint64_t fileSize, unsigned* generation);
bool ArchiveLoadDirectory(Archive* archive, uint64_t offset, unsigned size, unsigned crc);
bool ArchiveCreateNew(Archive* archive);
