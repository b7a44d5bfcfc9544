// Streams written, linked, deleted and enumerated by file id, with their entries,
// directory records and space.
#include <gtest/gtest.h>

#include <memory>

#include "base/rtl/exe/tests/archive_testdisk.h"

namespace {

// Each test starts with a fresh disk opened writable. Archive calls queue their disk work, and
// Pump on the disk runs it to the end, so a test that skips Pump sees the state in between. Reopen
// replaces both the disk and the archive, so pointers into the old archive must not be kept across
// it.
class ArchiveStream : public testing::Test {
protected:
    std::unique_ptr<CTestDisk> m_disk = std::make_unique<CTestDisk>();
    Archive* m_archive = nullptr;

    void SetUp() override { ASSERT_EQ(m_disk->Open(true, &m_archive), ARCHIVE_OPEN_OK); }
    // TearDown also runs when the ASSERT in SetUp fails, hence the null test. Closing here, not in
    // a destructor, keeps m_disk alive while the archive closes.
    void TearDown() override {
        if (m_archive)
            ArchiveClose(m_archive);
    }
    // Returns the entry index of the stream. With pump false the disk work stays outstanding, so
    // the caller can look at a commit in flight.
    unsigned Write(unsigned fileId, unsigned stream, const Bytes& data, unsigned extra = 0, bool pump = true) {
        unsigned index = ArchiveWriteStream(m_archive, fileId, stream, data.data(), (unsigned)data.size(), extra);
        if (pump)
            m_disk->Pump();
        return index;
    }
    Bytes Read(unsigned fileId, unsigned stream) {
        Bytes bytes;
        EXPECT_TRUE(TestReadStream(m_archive, *m_disk, fileId, stream, &bytes));
        return bytes;
    }
    uint64_t OffsetOf(unsigned index) const { return m_archive->m_entryArray[index].offset; }
    // Closes the archive and opens a new one on the image alone, so only what reached the disk can
    // be found afterwards. The image is cut at the end that ArchiveClose returns, so anything
    // still needed beyond that end would make later reads fail.
    void Reopen(bool writable) {
        uint64_t end = ArchiveClose(m_archive);
        Bytes image = m_disk->m_image;
        // A shorter image is left alone, because resize would pad it with zeros.
        if (image.size() > end)
            image.resize(end);  // as the file manager cuts the file
        m_disk = std::make_unique<CTestDisk>(image);
        ASSERT_EQ(m_disk->Open(writable, &m_archive), ARCHIVE_OPEN_OK);
    }
    // The range covers every id sharing the file's data, whichever of them is asked for. An id
    // with no data gives {0, 0}.
    std::pair<unsigned, unsigned> Range(unsigned fileId) {
        unsigned low, high;
        ArchiveGetLinkedIdRange(m_archive, fileId, &low, &high);
        return {low, high};
    }
};

TEST_F(ArchiveStream, WriteReadReopen) {
    struct Case {
        unsigned fileId, stream, size, extra;
    };
    // The sizes cover empty, one byte, exactly one 512-byte block and one byte more. Extra runs
    // from none to the whole stream, 255 is the highest stream number, and two ids have the top
    // bit set.
    const Case cases[] = {
        {1, 0, 100, 0},    {1, 7, 0, 0},          {1, 255, 513, 8},
        {2, 3, 5000, 100}, {0xFFFFFFFFu, 1, 1, 1}, {0x80000001u, 0, 512, 0},
    };
    // The seed is fileId + stream in unsigned arithmetic: 0xFFFFFFFF + 1 wraps to 0 here and again
    // in the check below, so both sides build the same bytes.
    for (const Case& c : cases)
        Write(c.fileId, c.stream, TestData(c.fileId + c.stream, c.size), c.extra);
    // The read-only pass comes second, so it also checks the image that the writable open and
    // close left behind.
    for (bool writable : {true, false}) {
        Reopen(writable);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.fileId);
            unsigned index, size, extra;
            ASSERT_TRUE(ArchiveGetStreamInfo(m_archive, c.fileId, c.stream, &index, &size, &extra));
            EXPECT_EQ(index, ArchiveFindStream(m_archive, c.fileId, c.stream));
            EXPECT_EQ(size, c.size);
            EXPECT_EQ(extra, c.extra);
            Bytes data = Read(c.fileId, c.stream);
            EXPECT_EQ(data, TestData(c.fileId + c.stream, c.size));
            Bytes viaRead(size);
            // The return value is the CRC of the bytes read, compared with one computed over the
            // data from the other read path. The empty stream goes through here too, with size 0.
            EXPECT_EQ(ArchiveReadStream(m_archive, index, viaRead.data()), Crc32(0, data.data(), size));
            EXPECT_EQ(viaRead, data);
        }
        // Index 0 means not found. The first lookup has a known file without that stream, the
        // second an unknown file.
        EXPECT_EQ(ArchiveFindStream(m_archive, 1, 1), 0u);
        EXPECT_EQ(ArchiveFindStream(m_archive, 3, 0), 0u);
    }
}

TEST_F(ArchiveStream, RewriteReplacesContentAndKeepsEntry) {
    unsigned first = Write(5, 0, TestData(1, 600));
    uint64_t oldOffset = OffsetOf(first);
    // A rewrite returns the same entry index; only the entry's offset moves.
    EXPECT_EQ(Write(5, 0, TestData(2, 300)), first);
    EXPECT_NE(OffsetOf(first), oldOffset);  // fresh space: readers of the old bytes are never disturbed
    Reopen(false);
    EXPECT_EQ(Read(5, 0), TestData(2, 300));
}

// The chain follows insertion, not stream numbers: after streams 4 and 1 it is first, second;
// stream 2 then goes in directly behind the head, giving first, third, second. Only the head
// carries FLAG_FIXED.
TEST_F(ArchiveStream, NewStreamGoesRightAfterFirst) {
    unsigned first = Write(9, 4, TestData(1, 10));
    unsigned second = Write(9, 1, TestData(2, 10));
    unsigned third = Write(9, 2, TestData(3, 10));
    EXPECT_EQ(m_archive->m_entryArray[first].flags, FLAG_FIXED);
    EXPECT_EQ(m_archive->m_entryArray[first].nextStream, third);
    EXPECT_EQ(m_archive->m_entryArray[third].nextStream, second);
    EXPECT_EQ(m_archive->m_entryArray[second].flags, FLAG_ENTRY_USED);
}

TEST_F(ArchiveStream, LinkAndDelete) {
    Write(10, 0, TestData(10, 700));
    Write(10, 1, TestData(11, 70));
    Write(20, 0, TestData(20, 100));
    EXPECT_TRUE(ArchiveLinkFile(m_archive, 10, 10));       // to itself: nothing changes
    EXPECT_FALSE(ArchiveLinkFile(m_archive, 30, 99));      // no data to link to
    EXPECT_TRUE(ArchiveLinkFile(m_archive, 15, 10));
    EXPECT_TRUE(ArchiveLinkFile(m_archive, 20, 10));       // 20's own data goes
    m_disk->Pump();
    EXPECT_EQ(Range(15), std::make_pair(10u, 20u));
    EXPECT_EQ(Read(20, 1), TestData(11, 70));
    EXPECT_EQ(ArchiveFindStream(m_archive, 15, 0), ArchiveFindStream(m_archive, 10, 0));
    EXPECT_EQ(Range(99), std::make_pair(0u, 0u));
    // The links must survive on disk, not only in memory, before the deletes below rely on them.
    Reopen(true);
    EXPECT_EQ(Range(10), std::make_pair(10u, 20u));
    // Id 10 was the one written and 15 and 20 were linked to it, yet the original id has no
    // special role: deleting it just removes one id.
    EXPECT_TRUE(ArchiveDeleteFile(m_archive, 10));
    EXPECT_TRUE(ArchiveDeleteFile(m_archive, 20));
    m_disk->Pump();
    EXPECT_EQ(Read(15, 0), TestData(10, 700));  // one id left keeps the data
    EXPECT_EQ(Range(15), std::make_pair(15u, 15u));
    EXPECT_FALSE(ArchiveDeleteFile(m_archive, 10));
    EXPECT_TRUE(ArchiveDeleteFile(m_archive, 15));
    m_disk->Pump();
    EXPECT_EQ(ArchiveFindStream(m_archive, 15, 0), 0u);
    EXPECT_EQ(m_archive->m_entryArray.Count(), INDEX_FIRST_FILE);  // every file entry gone
    Reopen(false);
    EXPECT_EQ(ArchiveFindStream(m_archive, 15, 1), 0u);
}

// Ids 1, 3 and 8 share a file with two streams and id 7 has one stream, so three records are
// expected; links add none.
TEST_F(ArchiveStream, EnumOneGroupPerSharedFile) {
    Write(3, 0, TestData(1, 40), 8);
    Write(3, 2, TestData(2, 0));
    Write(7, 0, TestData(3, 10));
    ArchiveLinkFile(m_archive, 1, 3);
    ArchiveLinkFile(m_archive, 8, 3);
    m_disk->Pump();
    TArray<ArchiveFileRecord> records;
    ArchiveEnumFiles(m_archive, &records);
    ASSERT_EQ(records.Count(), 3u);
    // One bit per expected record, since no order is assumed. Three records and a final value of 7
    // together mean each one came exactly once.
    unsigned seen = 0;
    for (const ArchiveFileRecord& record : records) {
        if (record.lowestId == 7) {
            EXPECT_EQ(record.highestId, 7u);
            EXPECT_EQ(record.size, 10u);
            seen |= 1;
            continue;
        }
        EXPECT_EQ(record.lowestId, 1u);
        EXPECT_EQ(record.highestId, 8u);
        EXPECT_EQ(record.flags, 0);
        if (record.stream == 0) {
            EXPECT_EQ(record.size, 48u);  // stored size plus the trailer count
            EXPECT_EQ(record.offset, OffsetOf(ArchiveFindStream(m_archive, 3, 0)));
            seen |= 2;
        } else {
            EXPECT_EQ(record.stream, 2);
            EXPECT_EQ(record.size, 0u);
            seen |= 4;
        }
    }
    EXPECT_EQ(seen, 7u);
}

// Freed slots are taken last in, first out: a and then c are freed, so file 5 gets c, file 6 gets
// a, and file 7, with none left, extends the table to d + 1.
TEST_F(ArchiveStream, EntrySlotsReuseLatestFreedAndShrink) {
    unsigned a = Write(1, 0, TestData(1, 1));
    unsigned b = Write(2, 0, TestData(2, 1));
    unsigned c = Write(3, 0, TestData(3, 1));
    unsigned d = Write(4, 0, TestData(4, 1));
    EXPECT_EQ(d, c + 1);
    ArchiveDeleteFile(m_archive, 1);
    ArchiveDeleteFile(m_archive, 3);
    EXPECT_EQ(Write(5, 0, TestData(5, 1)), c);  // the most recently freed slot
    EXPECT_EQ(Write(6, 0, TestData(6, 1)), a);
    EXPECT_EQ(Write(7, 0, TestData(7, 1)), d + 1);
    ArchiveDeleteFile(m_archive, 7);
    EXPECT_EQ(m_archive->m_entryArray.Count(), d + 1);  // the last entry shortens the table
    (void)b;
    // Directory records: emptied ones are reused; the last one shortens the array.
    unsigned records = m_archive->m_dirArray.Count();
    // Deleting file 2 leaves an empty directory record that file 8 fills, so the count stays the
    // same.
    ArchiveDeleteFile(m_archive, 2);
    Write(8, 0, TestData(8, 1));
    EXPECT_EQ(m_archive->m_dirArray.Count(), records);
    ArchiveDeleteFile(m_archive, 8);
    ArchiveDeleteFile(m_archive, 4);
    m_disk->Pump();
    EXPECT_LT(m_archive->m_dirArray.Count(), records);
}

TEST_F(ArchiveStream, ManyIdsThroughTheHash) {
    const unsigned COUNT = 3000;
    // Held back, the 3000 writes end in one commit rather than starting one after another.
    ArchiveSetAutoCommit(m_archive, false);
    for (unsigned i = 1; i <= COUNT; ++i)
        Write(i * 977, 0, TestData(i, i % 5));
    ArchiveSetAutoCommit(m_archive, true);
    m_disk->Pump();
    Reopen(false);
    // 3000 + 512 is 3512, so the table gets 2048 buckets. With more records than buckets some must
    // share one, and the lookups below have to follow chains.
    EXPECT_EQ(m_archive->m_dirArray.Count(), COUNT);
    // The largest power of two not above records + 512.
    EXPECT_EQ(m_archive->m_hashBuckets.Count(), 2048u);
    for (unsigned i = 1; i <= COUNT; ++i) {
        ASSERT_NE(ArchiveFindStream(m_archive, i * 977, 0), 0u);
        // An id of i * 977 + 1 is never a multiple of 977, so it was never written and must miss.
        ASSERT_EQ(ArchiveFindStream(m_archive, i * 977 + 1, 0), 0u);
    }
}

TEST_F(ArchiveStream, AutoCommitOffHoldsChanges) {
    Write(1, 0, TestData(1, 10));
    ArchiveSetAutoCommit(m_archive, false);
    Write(2, 0, TestData(2, 10));
    ArchiveDeleteFile(m_archive, 1);
    m_disk->Pump();
    {
        // Opening the present image separately shows what a reader would find now: the last
        // commit, with file 1 still there and file 2 absent.
        CTestDisk disk(m_disk->m_image);
        Archive* archive;
        ASSERT_EQ(disk.Open(false, &archive), ARCHIVE_OPEN_OK);
        EXPECT_NE(ArchiveFindStream(archive, 1, 0), 0u);
        EXPECT_EQ(ArchiveFindStream(archive, 2, 0), 0u);
        ArchiveClose(archive);
    }
    EXPECT_EQ(m_disk->m_image[28] & 1, 1);  // modification in progress
    // Turning auto commit back on is enough to get the held changes committed; no further write is
    // needed.
    ArchiveSetAutoCommit(m_archive, true);
    m_disk->Pump();
    EXPECT_EQ(m_disk->m_image[28] & 1, 0);
    Reopen(false);
    EXPECT_EQ(ArchiveFindStream(m_archive, 1, 0), 0u);
    EXPECT_EQ(Read(2, 0), TestData(2, 10));
}

TEST_F(ArchiveStream, ChangesDuringCommitAreCommittedNext) {
    Write(1, 0, TestData(1, 2000));
    unsigned generation = m_archive->m_generation;
    ArchiveDeleteFile(m_archive, 1);  // starts a commit
    EXPECT_TRUE(ArchiveIsCommitInFlight(m_archive));
    // Left unpumped, so the delete's commit is still in flight when this space is allocated.
    unsigned index = Write(2, 0, TestData(2, 2000), 0, false);
    // The deleted file's blocks stay untouched until the commit that drops them is on disk.
    EXPECT_EQ(m_archive->m_generation, generation + 1);
    uint64_t freed = 0;
    // 2000 bytes take four 512-byte blocks, so the deleted file's extent is recognised by its size
    // of 2048. Zero can stand for not found because offset 0 belongs to the header.
    for (const ArchiveExtent& extent : m_archive->m_release)
        freed = extent.size == 2048 ? extent.offset : freed;
    ASSERT_NE(freed, 0u);
    EXPECT_NE(OffsetOf(index), freed);
    m_disk->Pump();
    // The write made during the first commit gets a second one from Pump alone, hence two
    // generations in all.
    EXPECT_EQ(m_archive->m_generation, generation + 2);
    EXPECT_FALSE(ArchiveIsCommitInFlight(m_archive));
    Reopen(false);
    EXPECT_EQ(Read(2, 0), TestData(2, 2000));
}

TEST_F(ArchiveStream, DeletingLastFileShortensEnd) {
    Write(1, 0, TestData(1, 100));
    uint64_t before = m_archive->m_logicalEnd;
    Write(2, 0, TestData(2, 50000));
    EXPECT_GT(m_archive->m_logicalEnd, before + 50000);
    ArchiveDeleteFile(m_archive, 2);
    m_disk->Pump();
    // The tables of that commit found no room below the file and went to the end;
    // the next commits move them down and free the old ones: then the end drops.
    Write(3, 0, TestData(3, 10));
    ArchiveDeleteFile(m_archive, 3);
    m_disk->Pump();
    // The end need not return exactly to its old place, since the tables may sit elsewhere; 2048
    // bytes of slack is far below the 50000 of the deleted file.
    EXPECT_LT(m_archive->m_logicalEnd, before + 2048);
    Reopen(false);
    EXPECT_EQ(ArchiveFindStream(m_archive, 2, 0), 0u);
}

TEST_F(ArchiveStream, RequestRepairChecksEveryStreamAtNextOpen) {
    Write(1, 0, TestData(1, 100));
    Write(2, 0, TestData(2, 100));
    Write(2, 1, TestData(3, 100));
    Write(3, 0, TestData(4, 100));
    ArchiveLinkFile(m_archive, 4, 2);
    m_disk->Pump();
    // One flipped bit in stream 1 of the file shared by ids 2 and 4. Pump has to come first, or a
    // later write could cover the damage.
    m_disk->m_image[OffsetOf(ArchiveFindStream(m_archive, 2, 1)) + 5] ^= 1;
    ArchiveRequestRepair(m_archive);
    m_disk->Pump();
    EXPECT_EQ(m_disk->m_image[28] & 2, 2);
    // The open must be writable, because the repair deletes the damaged file and commits the
    // result.
    Reopen(true);
    m_disk->Pump();
    EXPECT_EQ(m_disk->m_image[28], 0);  // the repair committed and cleared the request
    EXPECT_EQ(ArchiveFindStream(m_archive, 2, 0), 0u);  // the whole file and every id of it
    EXPECT_EQ(ArchiveFindStream(m_archive, 4, 0), 0u);
    EXPECT_EQ(Read(1, 0), TestData(1, 100));
    EXPECT_EQ(Read(3, 0), TestData(4, 100));
    EXPECT_EQ(m_disk->m_progress.back().first, m_disk->m_progress.back().second);
    EXPECT_EQ(m_disk->m_progress.back().second, 10u);  // at least 10 units for the check
}

// EXPECT_EXIT runs its statement in a child process, so the exit there leaves this process's
// archive open and unchanged for the next check.
TEST(ArchiveStreamDeath, Misuse) {
    CTestDisk disk;
    Archive* archive;
    ASSERT_EQ(disk.Open(true, &archive), ARCHIVE_OPEN_OK);
    uint8_t data[4] = {};
    EXPECT_EXIT(ArchiveWriteStream(archive, FILE_ID_UNUSED, 0, data, 4, 0), testing::ExitedWithCode(1),
                "fileId != FILE_ID_UNUSED");
    EXPECT_EXIT(ArchiveWriteStream(archive, 1, 256, data, 4, 0), testing::ExitedWithCode(1), "ARCHIVE_MAX_STREAM");
    EXPECT_EXIT(ArchiveWriteStream(archive, 1, 0, data, 4, 5), testing::ExitedWithCode(1), "extraBytes <= size");
    ArchiveClose(archive);
    CTestDisk readOnly(disk.m_image);
    ASSERT_EQ(readOnly.Open(false, &archive), ARCHIVE_OPEN_OK);
    EXPECT_EXIT(ArchiveDeleteFile(archive, 1) || ArchiveWriteStream(archive, 1, 0, data, 4, 0),
                testing::ExitedWithCode(1), "m_writable");
    ArchiveClose(archive);
}

}  // namespace
