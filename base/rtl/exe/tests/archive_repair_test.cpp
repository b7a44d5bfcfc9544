// Damaged archives: what loading rejects, what the repair finds, and what it keeps.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/rtl/exe/tests/archive_testdisk.h"
#include "base/rtl/log.h"

namespace {

// Gathers the messages logged while an archive opens. Tests construct it just before the open
// whose messages they look for. It owns its queue from construction to destruction, so it must not
// be copied.
class CRepairLog {
public:
    CRepairLog() : m_queue(LogQueueCreate(0)) {}
    ~CRepairLog() { LogQueueDestroy(m_queue); }
    std::vector<std::wstring> Take() {
        std::vector<std::wstring> lines;
        int severity;
        // Drains the queue: a null result ends the loop, and the text is copied into a wstring
        // before the queue is asked for the next one. A second Take returns just what was logged
        // since the first.
        while (const wchar_t* text = LogQueueGet(m_queue, &severity))
            lines.emplace_back(text);
        return lines;
    }

private:
    LogQueue* m_queue;
};

// One stream to write. The position in FILES also serves as the TestData seed, so the expected
// contents can be made again at any time from the position and the size.
struct FileDef {
    unsigned id, stream, size;
};
// Written in this order, one commit each.
const FileDef FILES[] = {{1, 0, 300}, {2, 0, 600}, {3, 0, 900}, {3, 1, 40}, {4, 0, 1200}, {5, 0, 1500}};
// Built::index is sized by hand to this count, 6, so a new row in FILES needs a larger array
// there.
const unsigned FILE_COUNT = sizeof(FILES) / sizeof(FILES[0]);

// An undamaged archive that tests copy and then damage, with what is needed to find each stream's
// entry in its table.
struct Built {
    Bytes image;
    unsigned generation;  // of the last commit
    unsigned index[6];    // entry of each FILES[i]
};

// Builds the archive with one commit per stream, so the image still holds the table from before
// file 5 was written. With firstGeneration 0 the creation is generation 1 and the six writes bring
// it to 7; otherwise the first write commits as the generation after firstGeneration.
Built Build(unsigned firstGeneration = 0) {
    CTestDisk disk;
    Archive* archive;
    EXPECT_EQ(disk.Open(true, &archive), ARCHIVE_OPEN_OK);
    // Open has already completed the creation commit, so this changes the number the next commit
    // counts from and not one already on the disk.
    if (firstGeneration)
        archive->m_generation = firstGeneration;
    Built built;
    for (unsigned i = 0; i < FILE_COUNT; ++i) {
        Bytes data = TestData(i, FILES[i].size);
        built.index[i] = ArchiveWriteStream(archive, FILES[i].id, FILES[i].stream, data.data(), FILES[i].size, 0);
        // Completes this write's commit before the next write starts. Without it several streams
        // could share a commit, and the tests that expect generation - 1 to lack exactly file 5
        // would not hold.
        disk.Pump();
    }
    built.generation = archive->m_generation;
    uint64_t end = ArchiveClose(archive);
    built.image = disk.m_image;
    // The end that ArchiveClose returns can lie past the last byte written: a new archive has an
    // image of 896 bytes and an end of 1024. The resize then pads the image to whole blocks, which
    // the test with a descriptor in every block asserts.
    built.image.resize(end);
    return built;
}

// Files FILES[0, count) present and intact, the others absent.
void ExpectFiles(const Archive* archive, const CTestDisk& disk, unsigned count) {
    for (unsigned i = 0; i < FILE_COUNT; ++i) {
        SCOPED_TRACE(i);
        Bytes stored;
        bool present = TestReadStream(archive, disk, FILES[i].id, FILES[i].stream, &stored);
        // FILE_COUNT - 1 as the count therefore means that file 5 alone is missing. A failed
        // ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(present, i < count);
        if (present) {
            EXPECT_EQ(stored, TestData(i, FILES[i].size));
        }
    }
}

// The header's tail holds the table's offset as 64 bits at byte 16 and its size as 32 bits at byte
// 24.
uint64_t MftOffset(const Bytes& image) {
    return LeGet64(image.data() + 16);
}
// Finds the entry through the header's tail, so that must still be intact. Index 0 is the table's
// descriptor, which takes up one entry's space. Nothing is range-checked, and the pointer is good
// only until the image is resized. Within an entry: offset at 0, size at 8, trailer length at 12,
// flags at 14, stream number at 15, next stream at 16, crc at 20.
uint8_t* EntryAt(Bytes* image, unsigned index) {
    return image->data() + MftOffset(*image) + (size_t)index * MFT_ENTRY_BYTES;
}
// Makes the current table's CRCs match its (changed) contents again.
void Reseal(Bytes* image) {
    // The directory comes first, because its crc is stored inside the table and so is part of what
    // the table's crc covers.
    uint8_t* dir = EntryAt(image, INDEX_DIRECTORY);
    uint64_t dirOffset = LeGet64(dir);
    unsigned dirSize = LeGet32(dir + 8);
    // Tests also store wild directory extents; those keep their old crc, as there are no such
    // bytes to sum. Subtracting avoids the wrap that offset + size would have: 0xFFFFFFFFFFFFFE00
    // + 512 is 0.
    if (dirOffset <= image->size() && dirSize <= image->size() - dirOffset)
        LePut32(dir + 20, Crc32(0, image->data() + dirOffset, dirSize));
    // The size comes from the header and not from the table's own entry, which may be the very
    // thing a test has changed.
    unsigned mftSize = LeGet32(image->data() + 24);
    LePut32(EntryAt(image, INDEX_MFT) + 20, ArchiveMftCrc(image->data() + MftOffset(*image), mftSize));
}
// Returns the directory record of a file: its id at byte 0 and the index of its first stream's
// entry at byte 4. When no record matches, the test is marked as failed and the first record is
// returned, so the caller still has a place to write.
uint8_t* DirRecordOf(Bytes* image, unsigned fileId) {
    uint8_t* dir = EntryAt(image, INDEX_DIRECTORY);
    uint8_t* records = image->data() + LeGet64(dir);
    for (unsigned at = 0; at < LeGet32(dir + 8); at += DIR_RECORD_BYTES) {
        if (LeGet32(records + at) == fileId)
            return records + at;
    }
    ADD_FAILURE() << "no record";
    return records;
}

// An archive opened on its own copy of an image, closed at the end of the scope. The destructor's
// body runs before the disk member is destroyed, so the close still has its disk. A test that
// closes the archive itself must set the pointer to null.
struct Opened {
    CTestDisk disk;
    Archive* archive = nullptr;
    ArchiveOpenResult result;
    Opened(const Bytes& image, bool writable) : disk(image) { result = disk.Open(writable, &archive); }
    ~Opened() {
        if (archive)
            ArchiveClose(archive);
    }
};

// Each case spoils the table of the last commit in one way. The open must reject that table as a
// whole and take the one before it, which has every stream but file 5's.
TEST(ArchiveRepair, DamagedTablesFallBackToPrevious) {
    const Built built = Build();
    struct Case {
        const char* name;
        std::function<void(Bytes*, const Built&)> damage;
    };
    auto entry = [](Bytes* image, const Built& b, unsigned file) { return EntryAt(image, b.index[file]); };
    // The first two cases leave the crcs stale, so a crc check rejects them. The others call
    // Reseal, so the crcs match and the check of the changed field itself has to reject the table.
    const Case cases[] = {
        {"table byte", [](Bytes* image, const Built& b) { EntryAt(image, b.index[5])[3] ^= 0x10; }},
        {"directory byte", [](Bytes* image, const Built&) { DirRecordOf(image, 5)[1] ^= 1; }},
        {"overlap", [&](Bytes* image, const Built& b) {
             // File 5's 1500 bytes now start where file 4's 1200 bytes do.
             LePut64(entry(image, b, 5), LeGet64(entry(image, b, 4)));
             Reseal(image);
         }},
        {"past the end", [&](Bytes* image, const Built& b) {
             LePut32(entry(image, b, 5) + 8, 0x7FFFFFFF);
             Reseal(image);
         }},
        {"offset off a block", [&](Bytes* image, const Built& b) {
             // Eight bytes further on is no longer a multiple of the block size.
             LePut64(entry(image, b, 5), LeGet64(entry(image, b, 5)) + 8);
             Reseal(image);
         }},
        {"trailer longer than stream", [&](Bytes* image, const Built& b) {
             // One more than the stream's 1500 bytes, the smallest trailer length that cannot fit.
             LePut16(entry(image, b, 5) + 12, 1501);
             Reseal(image);
         }},
        {"next stream to itself", [&](Bytes* image, const Built& b) {
             LePut32(entry(image, b, 5) + 16, b.index[5]);
             Reseal(image);
         }},
        {"next stream past the table", [&](Bytes* image, const Built& b) {
             LePut32(entry(image, b, 5) + 16, 100000);
             Reseal(image);
         }},
        {"next stream to a fixed entry", [&](Bytes* image, const Built& b) {
             LePut32(entry(image, b, 5) + 16, INDEX_MFT);
             Reseal(image);
         }},
        {"next stream to another file", [&](Bytes* image, const Built& b) {
             // File 4's entry is the first stream of a file, so no other chain may lead to it.
             LePut32(entry(image, b, 5) + 16, b.index[4]);
             Reseal(image);
         }},
        {"two chains share a stream", [&](Bytes* image, const Built& b) {
             // File 3's first stream already leads to this entry, its second stream.
             LePut32(entry(image, b, 5) + 16, b.index[3]);
             Reseal(image);
         }},
        {"stream number twice", [&](Bytes* image, const Built& b) {
             // File 3's second stream, number 1, takes the number 0 that its first stream has.
             entry(image, b, 3)[15] = 0;
             Reseal(image);
         }},
        {"descriptor third word", [](Bytes* image, const Built&) {
             LePut32(EntryAt(image, 0) + 8, 1);
             Reseal(image);
         }},
        {"descriptor count", [](Bytes* image, const Built&) {
             LePut32(EntryAt(image, 0) + 12, 16);
             Reseal(image);
         }},
        {"header entry", [](Bytes* image, const Built&) {
             LePut32(EntryAt(image, INDEX_HEADER) + 8, 33);
             Reseal(image);
         }},
        {"table entry elsewhere", [](Bytes* image, const Built&) {
             // The header still names the true place, so EntryAt and Reseal go on finding the
             // table while its own entry disagrees.
             LePut64(EntryAt(image, INDEX_MFT), 0);
             Reseal(image);
         }},
        {"directory names an id twice", [](Bytes* image, const Built&) {
             LePut32(DirRecordOf(image, 5), 4);
             Reseal(image);
         }},
        {"directory with a trailer", [](Bytes* image, const Built&) {
             LePut16(EntryAt(image, INDEX_DIRECTORY) + 12, 8);
             Reseal(image);
         }},
        {"directory size not records", [](Bytes* image, const Built&) {
             // One byte less is no longer a whole number of records. Reseal sums the shortened
             // directory, so its crc matches and the size alone is wrong.
             LePut32(EntryAt(image, INDEX_DIRECTORY) + 8, LeGet32(EntryAt(image, INDEX_DIRECTORY) + 8) - 1);
             Reseal(image);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes image = built.image;
        c.damage(&image, built);
        CRepairLog log;
        {
            Opened opened(image, false);
            ASSERT_EQ(opened.result, ARCHIVE_OPEN_OK);
            EXPECT_EQ(opened.archive->m_generation, built.generation - 1);
            ExpectFiles(opened.archive, opened.disk, FILE_COUNT - 1);
            // One unit for the search of a file under 1 MB, ten for the check.
            ASSERT_FALSE(opened.disk.m_progress.empty());
            EXPECT_EQ(opened.disk.m_progress.back(), std::make_pair(11u, 11u));
        }
        // Taken before the writable open below, so these lines come from the read-only one.
        std::vector<std::wstring> lines = log.Take();
        EXPECT_NE(std::find(lines.begin(), lines.end(), L"Repairing corrupt archive"), lines.end());
        // Writable: the repair commits; the next open is clean.
        Opened opened(image, true);
        ASSERT_EQ(opened.result, ARCHIVE_OPEN_OK);
        // Completes the repair's commit. The image copied for the next open must already hold the
        // new table and header.
        opened.disk.Pump();
        Opened again(opened.disk.m_image, false);
        ASSERT_EQ(again.result, ARCHIVE_OPEN_OK);
        // Progress is reported during a repair, so an empty list shows that this open needed none.
        EXPECT_TRUE(again.disk.m_progress.empty());
        ExpectFiles(again.archive, again.disk, FILE_COUNT - 1);
    }
}

// A directory and a table that are each sound but disagree are no reason to fall back. The record
// or entry without a partner is dropped and logged, and the current generation stays.
TEST(ArchiveRepair, ReconcilesDirectoryAndTable) {
    const Built built = Build();
    {
        Bytes image = built.image;
        // The entry of file 5 is left with no record that names it.
        LePut32(DirRecordOf(&image, 5), FILE_ID_UNUSED);
        Reseal(&image);
        CRepairLog log;
        Opened opened(image, false);
        ASSERT_EQ(opened.result, ARCHIVE_OPEN_OK);
        EXPECT_EQ(opened.archive->m_generation, built.generation);  // no fallback, no repair
        EXPECT_TRUE(opened.disk.m_progress.empty());
        ExpectFiles(opened.archive, opened.disk, FILE_COUNT - 1);
        // Dropping the last entry shortens the array, so its count equals the index the entry had.
        EXPECT_EQ(opened.archive->m_entryArray.Count(), built.index[5]);  // the last entry went
        std::wstring expected = L"Entry " + std::to_wstring(built.index[5]) + L" exists in mft but not directory";
        std::vector<std::wstring> lines = log.Take();
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end());
    }
    // None of these is the first stream of a file: 3 is the table's own entry, 9 holds no file,
    // 5000 is past the table, and the last is file 3's second stream.
    for (unsigned badIndex : {3u, 9u, 5000u, (unsigned)built.index[3]}) {
        SCOPED_TRACE(badIndex);
        Bytes image = built.image;
        LePut32(DirRecordOf(&image, 5) + 4, badIndex);
        Reseal(&image);
        CRepairLog log;
        Opened opened(image, false);
        ASSERT_EQ(opened.result, ARCHIVE_OPEN_OK);
        // The record goes, and then file 5 has no record either.
        ExpectFiles(opened.archive, opened.disk, FILE_COUNT - 1);
        std::wstring expected = L"Entry " + std::to_wstring(badIndex) + L" exists in directory but not mft";
        std::vector<std::wstring> lines = log.Take();
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end());
    }
}

TEST(ArchiveRepair, DamagedStreamLosesOnlyItsFile) {
    const Built built = Build();
    Bytes image = built.image;
    // File 3's second stream: the whole file goes, with both streams.
    image[LeGet64(EntryAt(&image, built.index[3])) + 39] ^= 0x40;
    // The table and directory crcs do not cover stream contents, so the header flag is set to have
    // this open repair the archive. The flags start at byte 28, in the tail that the header's crc
    // leaves out, so the header stays valid without a new crc.
    image[28] |= HEADER_FLAG_REPAIR;
    Opened opened(image, true);
    ASSERT_EQ(opened.result, ARCHIVE_OPEN_OK);
    for (unsigned i = 0; i < FILE_COUNT; ++i) {
        Bytes stored;
        // File 3's first stream is undamaged but must be gone too: a file is kept whole or not at
        // all.
        EXPECT_EQ(TestReadStream(opened.archive, opened.disk, FILES[i].id, FILES[i].stream, &stored), FILES[i].id != 3);
    }
    opened.disk.Pump();
    // The repair's commit has cleared the flag, so the next open does not repair again.
    EXPECT_EQ(opened.disk.m_image[28], 0);
    Opened again(opened.disk.m_image, false);
    ASSERT_EQ(again.result, ARCHIVE_OPEN_OK);
    EXPECT_EQ(ArchiveFindStream(again.archive, 3, 0), 0u);
    EXPECT_NE(ArchiveFindStream(again.archive, 4, 0), 0u);
}

// Generations wrap from 0xFFFFFFFF to 1, so the newest table is not the one with the largest
// number. Picking the largest would bring back the state after the fourth write.
TEST(ArchiveRepair, NewestGenerationAcrossWrap) {
    // Commits 0xFFFFFFFC, 0xFFFFFFFD, 0xFFFFFFFE, 0xFFFFFFFF, 1, 2.
    const Built built = Build(0xFFFFFFFBu);
    ASSERT_EQ(built.generation, 2u);
    Bytes image = built.image;
    // Spoils the table of generation 2, which leaves 1 as the newest sound one.
    EntryAt(&image, built.index[5])[0] ^= 1;
    Opened opened(image, false);
    ASSERT_EQ(opened.result, ARCHIVE_OPEN_OK);
    EXPECT_EQ(opened.archive->m_generation, 1u);  // newer than every 0xFFFFFFxx table
    ExpectFiles(opened.archive, opened.disk, FILE_COUNT - 1);
    image = built.image;
    image[2] ^= 1;  // a damaged header: the whole file is searched
    Opened whole(image, false);
    ASSERT_EQ(whole.result, ARCHIVE_OPEN_OK);
    // Here the table of generation 2 is intact and has to win over both 1 and the large numbers
    // before the wrap.
    EXPECT_EQ(whole.archive->m_generation, 2u);
}

// A loop of entries that no file starts is dropped; the file that named one of
// them loses its record.
TEST(ArchiveRepair, OrphanLoopIsFreed) {
    const Built built = Build();
    Bytes image = built.image;
    // Removes the first-stream flag from file 3's first entry. The entry already leads to file 3's
    // second stream, and the next statement leads that one back, which closes the loop.
    EntryAt(&image, built.index[2])[14] = FLAG_ENTRY_USED;
    LePut32(EntryAt(&image, built.index[3]) + 16, built.index[2]);
    Reseal(&image);
    Opened opened(image, false);
    ASSERT_EQ(opened.result, ARCHIVE_OPEN_OK);
    // The same generation shows that the table was accepted and tidied, not replaced by the one
    // before.
    EXPECT_EQ(opened.archive->m_generation, built.generation);
    EXPECT_EQ(ArchiveFindStream(opened.archive, 3, 0), 0u);
    EXPECT_EQ(opened.archive->m_entryArray[built.index[3]].flags, 0);
    EXPECT_NE(ArchiveFindStream(opened.archive, 5, 0), 0u);
}

TEST(ArchiveRepair, DamagedHeaderKeepsContent) {
    const Built built = Build();
    // One byte each of the signature, the header size, the block size and the header's crc. The
    // block size of 512 has 2 in byte 9; 2 ^ 0x55 is 0x57, which makes it 0x5700, not a power of
    // two.
    for (unsigned at : {0u, 4u, 9u, 12u}) {
        SCOPED_TRACE(at);
        Bytes image = built.image;
        image[at] ^= 0x55;
        Opened opened(image, true);
        ASSERT_EQ(opened.result, ARCHIVE_OPEN_OK);
        // All six streams, since the newest table is undamaged and the search finds it without the
        // header's help.
        ExpectFiles(opened.archive, opened.disk, FILE_COUNT);
        opened.disk.Pump();
        ArchiveHeader header;
        EXPECT_TRUE(ArchiveHeaderRead(opened.disk.m_image.data(), &header));  // rewritten whole
        Opened again(opened.disk.m_image, false);
        ASSERT_EQ(again.result, ARCHIVE_OPEN_OK);
        EXPECT_TRUE(again.disk.m_progress.empty());
        ExpectFiles(again.archive, again.disk, FILE_COUNT);
    }
}

// The header's crc does not cover the tail, so these values reach the range checks with a header
// that is otherwise valid. Every table is intact, and the search must find the newest.
TEST(ArchiveRepair, HeaderTailOutOfRange) {
    const Built built = Build();
    struct Case {
        uint64_t mftOffset;
        unsigned mftSize;
    };
    // In turn: an offset far past the end; a 64-bit sum that wraps to 0xFFFFFFFE; a sum that would
    // wrap to 496 in 32 bits; a table on top of the header; and a size that is not a multiple of
    // the 24-byte entries.
    const Case cases[] = {{1ull << 63, 384}, {~0ull, 0xFFFFFFFFu}, {512, 0xFFFFFFF0u}, {0, 384}, {512, 25}};
    for (const Case& c : cases) {
        Bytes image = built.image;
        LePut64(image.data() + 16, c.mftOffset);
        LePut32(image.data() + 24, c.mftSize);
        Opened opened(image, false);
        ASSERT_EQ(opened.result, ARCHIVE_OPEN_OK);
        ExpectFiles(opened.archive, opened.disk, FILE_COUNT);
    }
}

// A file in which no table can be found must not be overwritten by a new archive. A writable open
// reports it as unreadable and writes nothing, which the empty log and the unchanged image show.
TEST(ArchiveRepair, NothingToRecoverIsKeptAside) {
    Bytes foreign = TestData(9, 5000);
    {
        Opened opened(foreign, false);
        EXPECT_EQ(opened.result, ARCHIVE_OPEN_NOT_ARCHIVE);
    }
    Opened opened(foreign, true);
    EXPECT_EQ(opened.result, ARCHIVE_OPEN_UNREADABLE);
    EXPECT_TRUE(opened.disk.m_log.empty());
    EXPECT_EQ(opened.disk.m_image, foreign);

    // A whole header over tables that are all gone.
    Bytes image = Build().image;
    // Starts after the first block, so the header stays whole and still names a table that is now
    // gone.
    for (size_t at = ARCHIVE_DEFAULT_BLOCK; at < image.size(); ++at)
        image[at] = (uint8_t)at;
    Opened gone(image, true);
    EXPECT_EQ(gone.result, ARCHIVE_OPEN_UNREADABLE);
    EXPECT_TRUE(gone.disk.m_log.empty());
}

// The header's crc leaves its tail out: a tail that names no table is a new
// archive only in a file no longer than the first commit's area.
TEST(ArchiveRepair, TailNamingNoTableKeepsAFullFile) {
    Bytes image = Build().image;
    for (size_t at = ARCHIVE_DEFAULT_BLOCK; at < image.size(); ++at)
        image[at] = (uint8_t)at;  // every table gone
    // Offset 0 and size 0 name no table, the same tail that a creation leaves before its first
    // commit. Just the file's length tells the two apart.
    LePut64(image.data() + 16, 0);
    LePut32(image.data() + 24, 0);
    Opened full(image, true);
    EXPECT_EQ(full.result, ARCHIVE_OPEN_UNREADABLE);
    EXPECT_TRUE(full.disk.m_log.empty());
    EXPECT_EQ(full.disk.m_image, image);

    // A creation that never reached its first commit: nothing to keep.
    image.resize(ARCHIVE_FIRST_COMMIT_END);
    Opened fresh(image, true);
    EXPECT_EQ(fresh.result, ARCHIVE_OPEN_OK);
    // Generation 1 is the first commit of a new archive; nothing was recovered from the old bytes.
    EXPECT_EQ(fresh.archive->m_generation, 1u);
}

// A stored size no stream can have is damage, even where the file is long
// enough to hold it (past 4 GB its extent would wrap).
TEST(ArchiveRepair, OversizedEntryIsDamage) {
    const Built built = Build();
    // Passed to ArchiveLoadMft as the file's length, so the test needs no image of 5 GB.
    const uint64_t HUGE_FILE = 5ull << 30;
    struct Case {
        unsigned size;
        bool valid;
    };
    const Case cases[] = {
        {ARCHIVE_MAX_STREAM_BYTES, true}, {ARCHIVE_MAX_STREAM_BYTES + 1, false}, {0xFFFFFFFFu, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Opened while the image is still sound; the disk's bytes are changed afterwards and the
        // table is loaded again by a direct call.
        Opened opened(built.image, false);
        ASSERT_EQ(opened.result, ARCHIVE_OPEN_OK);
        Bytes& image = opened.disk.m_image;
        uint8_t* entry = EntryAt(&image, built.index[FILE_COUNT - 1]);
        // At 1 GB, a size of 0xFFFFFFFF ends one byte short of 5 GB. The extent fits the file, so
        // the limit on a stream's size is what must reject it.
        LePut64(entry, 1ull << 30);  // past everything else
        LePut32(entry + 8, c.size);
        Reseal(&image);
        unsigned generation;
        EXPECT_EQ(ArchiveLoadMft(opened.archive, MftOffset(image), LeGet32(image.data() + 24), HUGE_FILE, &generation),
                  c.valid);
    }
}

TEST(ArchiveRepair, HugeCountsAreDamageNotAllocations) {
    Bytes image = Build().image;
    // A descriptor at a block boundary claiming a vast table.
    size_t at = image.size();
    image.resize(at + 512);
    // The count claims 0x7FFFFFFF entries of 24 bytes, about 51 GB. It has to be held against the
    // file's length before any memory is set aside for it.
    ArchiveDescriptorWrite(7, 0x7FFFFFFF, image.data() + at);
    // Breaks the signature, so the open has to search and comes across the new descriptor.
    image[0] ^= 1;
    Opened opened(image, false);
    ASSERT_EQ(opened.result, ARCHIVE_OPEN_OK);
    ExpectFiles(opened.archive, opened.disk, FILE_COUNT);
    // And a directory size past what any table holds.
    Bytes dir = Build().image;
    // A multiple of 8, so the size still looks like whole records. Reseal leaves the directory's
    // crc alone, as the extent is past the image, and the open falls back by one commit.
    LePut32(EntryAt(&dir, INDEX_DIRECTORY) + 8, 0xFFFFFFF8u);
    Reseal(&dir);
    Opened big(dir, false);
    ASSERT_EQ(big.result, ARCHIVE_OPEN_OK);
    ExpectFiles(big.archive, big.disk, FILE_COUNT - 1);
}

// A damaged header over a file with a table descriptor in every block, each
// claiming the rest of the file and newer than the real tables: the search
// finds the real ones and reads the file a bounded number of times.
TEST(ArchiveRepair, DescriptorInEveryBlockCostsBoundedReads) {
    const Built built = Build();
    // With 512-byte blocks this gives about 8000 descriptors. Reading the rest of the file for
    // each would come to some 16 GB.
    const size_t FILE_BYTES = 4 << 20;
    struct Case {
        const char* name;
        bool forgedHead;  // fixed entries that fit the place: only the whole table can tell
        bool older;       // generations below the real tables': none could replace them
        uint64_t maxReadFiles;
    };
    const Case cases[] = {
        {"descriptors alone", false, false, 2},
        {"older tables with fitting fixed entries", true, true, 2},
        {"newer tables with fitting fixed entries", true, false, ARCHIVE_SEARCH_BUDGET_FILES + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes image = built.image;
        ASSERT_EQ(image.size() % ARCHIVE_DEFAULT_BLOCK, 0u);
        image[2] ^= 1;
        size_t real = image.size();
        image.resize(FILE_BYTES);
        for (size_t at = real; at < FILE_BYTES; at += ARCHIVE_DEFAULT_BLOCK) {
            unsigned count = (unsigned)((FILE_BYTES - at) / MFT_ENTRY_BYTES);
            uint8_t* p = image.data() + at;
            // The step grows with each block, so no two forged tables share a generation.
            unsigned step = 1 + (unsigned)(at / ARCHIVE_DEFAULT_BLOCK);
            // The subtraction may wrap: 7 - 20 is 0xFFFFFFF3, which still counts as older than 7
            // because generations are compared across the wrap.
            ArchiveDescriptorWrite(c.older ? built.generation - step : built.generation + step, count, p);
            if (!c.forgedHead)
                continue;
            MftEntry header = {0, ARCHIVE_HEADER_BYTES, 0, FLAG_FIXED, 0, 0, 0};
            MftEntry dir = {0, 0, 0, FLAG_FIXED, 0, 0, 0};
            // The entry gives the table's true place and size, but its crc is not computed from
            // the contents. Finding that out takes a read of the whole claimed table.
            MftEntry mft = {at, count * MFT_ENTRY_BYTES, 0, FLAG_FIXED, 0, 0, 0x5EA1ED};
            ArchiveEntryWrite(header, p + INDEX_HEADER * MFT_ENTRY_BYTES);
            ArchiveEntryWrite(dir, p + INDEX_DIRECTORY * MFT_ENTRY_BYTES);
            ArchiveEntryWrite(mft, p + INDEX_MFT * MFT_ENTRY_BYTES);
        }
        CRepairLog log;
        Opened opened(image, false);
        ASSERT_EQ(opened.result, ARCHIVE_OPEN_OK);
        EXPECT_EQ(opened.archive->m_generation, built.generation);
        ExpectFiles(opened.archive, opened.disk, FILE_COUNT);
        EXPECT_LE(opened.disk.m_bytesRead, c.maxReadFiles * FILE_BYTES);
        std::vector<std::wstring> lines = log.Take();
        bool limited = std::find(lines.begin(), lines.end(),
                                 L"Archive repair: search limit reached; later tables not examined") != lines.end();
        // maxReadFiles also tells which case must reach the search limit. Raising the bound of the
        // first two cases above 2 would make them expect the message as well.
        EXPECT_EQ(limited, c.maxReadFiles > 2);
    }
}

// Every byte of a small archive changed in turn: no open crashes, asserts or
// reads out of bounds; whatever opens is usable.
TEST(ArchiveRepair, EveryByteFlipped) {
    const Built built = Build();
    for (size_t at = 0; at < built.image.size(); ++at) {
        // Changes the lowest bit, the highest bit and then all bits of the byte.
        for (uint8_t mask : {0x01, 0x80, 0xFF}) {
            Bytes image = built.image;
            image[at] ^= mask;
            for (bool writable : {false, true}) {
                Opened opened(image, writable);
                ASSERT_EQ(opened.disk.m_readsPastEnd, 0u) << "byte " << at;
                // Refusing a damaged archive is an accepted outcome; the checks below are for the
                // ones that open.
                if (opened.result != ARCHIVE_OPEN_OK)
                    continue;
                opened.disk.Pump();
                for (unsigned i = 0; i < FILE_COUNT; ++i) {
                    Bytes stored;
                    // The result is ignored, as the changed byte may have cost this stream. What
                    // counts is that the read stays within the file.
                    TestReadStream(opened.archive, opened.disk, FILES[i].id, FILES[i].stream, &stored);
                }
                TArray<ArchiveFileRecord> records;
                ArchiveEnumFiles(opened.archive, &records);
                ASSERT_EQ(opened.disk.m_readsPastEnd, 0u) << "byte " << at;
            }
        }
    }
}

// Every field of every entry of the current table and of every directory
// record set to an extreme with the crcs made to match, so that the checks
// behind the crcs see it: no open crashes, asserts or reads past the end,
// what opens reads, and an archive that opens for writing takes a new file
// that the next open finds intact.
TEST(ArchiveRepair, ResealedFieldsAtTheirExtremes) {
    const Built built = Build();
    const uint64_t pastEnd = built.image.size();
    // The last value is 512 below 2^64: a multiple of the block size whose sum with a size can
    // wrap. Narrower fields take the low bytes, so a 2-byte field gets 0xFE00 from it and a 1-byte
    // field gets 0.
    const uint64_t values[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFFFFFF, 0xFFFFFFFF, pastEnd, 0xFFFFFFFFFFFFFE00ull};
    struct Field {
        unsigned at, bytes;
    };
    const Field entryFields[] = {{0, 8}, {8, 4}, {12, 2}, {14, 1}, {15, 1}, {16, 4}};
    const Field recordFields[] = {{0, 4}, {4, 4}};
    const unsigned entries = LeGet32(built.image.data() + 24) / MFT_ENTRY_BYTES;
    MftEntry dir;
    ArchiveEntryRead(built.image.data() + MftOffset(built.image) + INDEX_DIRECTORY * MFT_ENTRY_BYTES, &dir);
    const unsigned records = dir.size / DIR_RECORD_BYTES;
    const Bytes added = TestData(77, 700);

    // Opens the image read-only and then writable, reads what it can, and on a writable open adds
    // file 99, which FILES does not use.
    auto check = [&](const Bytes& image, const char* where, unsigned index, unsigned at, uint64_t value) {
        SCOPED_TRACE(testing::Message() << where << " " << index << " byte " << at << " value " << value);
        for (bool writable : {false, true}) {
            // Stays empty unless the writable open succeeds, and the reopening below is then
            // skipped.
            Bytes after;
            {
                Opened opened(image, writable);
                ASSERT_EQ(opened.disk.m_readsPastEnd, 0u);
                if (opened.result != ARCHIVE_OPEN_OK)
                    continue;
                for (unsigned i = 0; i < FILE_COUNT; ++i) {
                    Bytes stored;
                    TestReadStream(opened.archive, opened.disk, FILES[i].id, FILES[i].stream, &stored);
                }
                TArray<ArchiveFileRecord> files;
                ArchiveEnumFiles(opened.archive, &files);
                ASSERT_EQ(opened.disk.m_readsPastEnd, 0u);
                if (!writable)
                    continue;
                ArchiveWriteStream(opened.archive, 99, 0, added.data(), (unsigned)added.size(), 0);
                opened.disk.Pump();
                uint64_t end = ArchiveClose(opened.archive);
                // The archive was closed here to learn its end, so the destructor must not close
                // it again.
                opened.archive = nullptr;
                after = opened.disk.m_image;
                after.resize(end);
            }
            if (after.empty())
                continue;
            Opened again(after, false);
            // Whatever the changed field did to the old files, an archive that accepted a write
            // must open afterwards and return the new stream unchanged.
            ASSERT_EQ(again.result, ARCHIVE_OPEN_OK);
            Bytes stored;
            EXPECT_TRUE(TestReadStream(again.archive, again.disk, 99, 0, &stored));
            EXPECT_EQ(stored, added);
        }
    };
    // Stores the low bytes of the value, lowest first, in a field of the given width.
    auto put = [](uint8_t* p, unsigned bytes, uint64_t value) {
        for (unsigned b = 0; b < bytes; ++b)
            p[b] = (uint8_t)(value >> 8 * b);
    };
    for (unsigned index = 0; index < entries; ++index) {
        for (const Field& field : entryFields) {
            for (uint64_t value : values) {
                Bytes image = built.image;
                put(EntryAt(&image, index) + field.at, field.bytes, value);
                Reseal(&image);
                check(image, "entry", index, field.at, value);
                // A failed ASSERT inside the lambda returns from the lambda alone, so the loops
                // have to look for it and stop.
                if (HasFatalFailure())
                    return;
            }
        }
    }
    for (unsigned record = 0; record < records; ++record) {
        for (const Field& field : recordFields) {
            for (uint64_t value : values) {
                Bytes image = built.image;
                // dir was read from the undamaged table, and its offset counts from the start of
                // the file.
                put(image.data() + dir.offset + record * DIR_RECORD_BYTES + field.at, field.bytes, value);
                Reseal(&image);
                check(image, "record", record, field.at, value);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

}  // namespace
