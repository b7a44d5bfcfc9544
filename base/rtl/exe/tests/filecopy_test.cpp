#include <cstring>

#include "base/rtl/exe/exefileint.h"
#include "base/rtl/exe/exefiletest.h"
#include "base/rtl/exe/tests/filetest.h"

namespace {


class ArchiveCopy : public FileTest {
protected:
    void SetUp() override {
        unsigned error;
        m_source = ArchiveMgrOpen(Path(L"source.dat").c_str(), READ_WRITE, &error, nullptr);
        m_dest = ArchiveMgrOpen(Path(L"dest.dat").c_str(), READ_WRITE, &error, nullptr);
        ASSERT_TRUE(m_source && m_dest);
    }
    void TearDown() override {
        ArchiveMgrRelease(m_source);
        ArchiveMgrRelease(m_dest);
        FileTest::TearDown();
    }
    static void Write(ArchiveMgr* mgr, unsigned fileId, unsigned stream, const Bytes& bytes, unsigned flags = 0) {
        bool opened = false;
        ArchiveMgrWrite(mgr, fileId, stream, bytes.data(), (unsigned)bytes.size(), flags, &opened);
        ArchiveMgrCloseFile(mgr, fileId, stream, &opened);
    }
    static Bytes Read(ArchiveMgr* mgr, unsigned fileId, unsigned stream) {
        bool opened = false;
        if (!ArchiveMgrOpenFile(mgr, fileId, stream, FILE_OPEN_READ, &opened))
            return {0xEE};  // absent
        unsigned bytes;
        const uint8_t* data = (const uint8_t*)ArchiveMgrRead(mgr, fileId, stream, &bytes);
        Bytes out(data, data + bytes);
        ArchiveMgrFreeData(data);
        ArchiveMgrCloseFile(mgr, fileId, stream, &opened);
        return out;
    }
    static bool Progress(uintptr_t user, uint64_t done, uint64_t total) {
        EXPECT_EQ(FileMgrGetThrottle(), 64u << 20);  // bounds the copy's reads and writes in flight
        auto* calls = (std::vector<std::pair<uint64_t, uint64_t>>*)user;
        calls->push_back({done, total});
        return true;
    }
    void Copy(std::vector<std::pair<uint64_t, uint64_t>>* calls) {
        TArray<ArchiveFileRecord> records;
        ArchiveMgrEnumFiles(m_source, &records);
        bool canceled = true;
        ArchiveMgrCopyFiles(m_source, m_dest, &records, Progress, (uintptr_t)calls, &canceled);
        EXPECT_FALSE(canceled);
        EXPECT_EQ(FileMgrGetThrottle(), 0u);
    }

    ArchiveMgr* m_source = nullptr;
    ArchiveMgr* m_dest = nullptr;
};

TEST_F(ArchiveCopy, CopiesFilesWithTheirIdsAndStreams) {
    Write(m_source, 1, 0, FileTestText(40000, 1));
    Write(m_source, 1, 2, FileTestNoise(3000, 2));
    Write(m_source, 5, 0, FileTestText(100, 3), ARCHIVEMGR_WRITE_RAW);
    ASSERT_TRUE(ArchiveMgrLinkFile(m_source, 9, 5));
    // Already there under the same lowest id and stream: skipped, kept as it is.
    Write(m_source, 20, 0, FileTestText(500, 4));
    Write(m_dest, 20, 0, FileTestText(600, 5));
    // The destination's older version of file 1 is replaced.
    Write(m_dest, 1, 1, FileTestText(50, 6));

    std::vector<std::pair<uint64_t, uint64_t>> calls;
    Copy(&calls);
    EXPECT_EQ(Read(m_dest, 1, 0), FileTestText(40000, 1));
    EXPECT_EQ(Read(m_dest, 1, 2), FileTestNoise(3000, 2));
    EXPECT_EQ(Read(m_dest, 1, 1), Bytes{0xEE});
    EXPECT_EQ(Read(m_dest, 5, 0), FileTestText(100, 3));
    EXPECT_EQ(Read(m_dest, 9, 0), FileTestText(100, 3));
    EXPECT_EQ(Read(m_dest, 20, 0), FileTestText(600, 5));
    unsigned lowest, highest;
    EXPECT_TRUE(ArchiveMgrGetLinkedIdRange(m_dest, 9, &lowest, &highest));
    EXPECT_EQ(lowest, 5u);
    EXPECT_EQ(highest, 9u);
    EXPECT_FALSE(ArchiveMgrGetLinkedIdRange(m_dest, 9 | FILE_ID_RESERVED_BIT, &lowest, &highest));
    EXPECT_FALSE(ArchiveMgrGetLinkedIdRange(m_dest, 1 | FILE_ID_RESERVED_BIT, &lowest, &highest));
    ASSERT_EQ(calls.size(), 3u);  // three streams copied
    EXPECT_EQ(calls.back().first, calls.back().second);

    // Copied again: everything is there, nothing moves.
    calls.clear();
    Copy(&calls);
    EXPECT_TRUE(calls.empty());
}

// Ids with the reserved bit set are real ids too: the copy neither loses such
// a file nor writes into one while it builds another.
TEST_F(ArchiveCopy, IdsWithTheReservedBit) {
    const unsigned BIT = FILE_ID_RESERVED_BIT;
    Write(m_source, BIT | 5, 0, FileTestText(700, 1));
    Write(m_source, 7, 0, FileTestText(800, 2));
    Write(m_source, 7, 3, FileTestNoise(90, 3));
    ASSERT_TRUE(ArchiveMgrLinkFile(m_source, BIT | 7, 7));
    Write(m_source, 9, 0, FileTestText(900, 4));
    Write(m_source, BIT | 9, 0, FileTestText(1000, 5));  // a file of its own
    Write(m_source, 11, 0, FileTestText(1100, 6));
    Write(m_dest, BIT | 11, 0, FileTestText(1200, 7));  // the destination's own

    std::vector<std::pair<uint64_t, uint64_t>> calls;
    Copy(&calls);
    EXPECT_EQ(Read(m_dest, BIT | 5, 0), FileTestText(700, 1));
    for (unsigned id : {7u, BIT | 7}) {
        EXPECT_EQ(Read(m_dest, id, 0), FileTestText(800, 2));
        EXPECT_EQ(Read(m_dest, id, 3), FileTestNoise(90, 3));
    }
    unsigned lowest, highest;
    ASSERT_TRUE(ArchiveMgrGetLinkedIdRange(m_dest, 7, &lowest, &highest));
    EXPECT_EQ(lowest, 7u);
    EXPECT_EQ(highest, BIT | 7);
    EXPECT_EQ(Read(m_dest, 9, 0), FileTestText(900, 4));
    EXPECT_EQ(Read(m_dest, BIT | 9, 0), FileTestText(1000, 5));
    EXPECT_EQ(Read(m_dest, 11, 0), FileTestText(1100, 6));
    EXPECT_EQ(Read(m_dest, BIT | 11, 0), FileTestText(1200, 7));
    // Nothing else: every temporary id went.
    TArray<ArchiveFileRecord> dest;
    ArchiveMgrEnumFiles(m_dest, &dest);
    EXPECT_EQ(dest.Count(), 7u);
}

TEST_F(ArchiveCopy, CancelStops) {
    for (unsigned id = 1; id <= 4; ++id)
        Write(m_source, id, 0, FileTestText(1000, id));
    TArray<ArchiveFileRecord> records;
    ArchiveMgrEnumFiles(m_source, &records);
    bool canceled = false;
    unsigned calls = 0;
    ArchiveMgrCopyFiles(
        m_source, m_dest, &records,
        [](uintptr_t user, uint64_t, uint64_t) { return ++*(unsigned*)user < 2; }, (uintptr_t)&calls, &canceled);
    EXPECT_TRUE(canceled);
    EXPECT_EQ(calls, 2u);
    unsigned present = 0;
    for (unsigned id = 1; id <= 4; ++id)
        present += ArchiveMgrFileExists(m_dest, id, 0);
    EXPECT_EQ(present, 2u);
}

// Cancelled between the streams of a file: the file's temporary id goes with it.
TEST_F(ArchiveCopy, CancelMidFileLeavesNoTemporaryIds) {
    Write(m_source, 1, 0, FileTestNoise(3000, 1), ARCHIVEMGR_WRITE_RAW);
    Write(m_source, 2, 0, FileTestNoise(3000, 2), ARCHIVEMGR_WRITE_RAW);
    Write(m_source, 1, 1, FileTestNoise(3000, 3), ARCHIVEMGR_WRITE_RAW);
    TArray<ArchiveFileRecord> records;
    ArchiveMgrEnumFiles(m_source, &records);
    bool canceled = false;
    ArchiveMgrCopyFiles(
        m_source, m_dest, &records, [](uintptr_t, uint64_t, uint64_t) { return false; }, 0, &canceled);
    EXPECT_TRUE(canceled);
    // In disk order file 1's first stream came first, its second one last.
    ASSERT_EQ(records[0].lowestId, 1u);
    ASSERT_EQ(records[0].stream, 0u);
    TArray<ArchiveFileRecord> dest;
    ArchiveMgrEnumFiles(m_dest, &dest);
    for (const ArchiveFileRecord& r : dest)
        EXPECT_FALSE((r.lowestId | r.highestId) & FILE_ID_RESERVED_BIT) << std::hex << r.highestId;
    EXPECT_FALSE(ArchiveMgrFileExists(m_dest, 1, 0));

    std::vector<std::pair<uint64_t, uint64_t>> calls;
    Copy(&calls);
    EXPECT_EQ(Read(m_dest, 1, 0), FileTestNoise(3000, 1));
    EXPECT_EQ(Read(m_dest, 1, 1), FileTestNoise(3000, 3));
    EXPECT_EQ(Read(m_dest, 2, 0), FileTestNoise(3000, 2));
}

// Text of 16 letters: it compresses to about half, so its stored form is large
// enough for its buffer to be a reused one.
Bytes HalfCompressible(unsigned bytes) {
    Bytes out = FileTestNoise(bytes);
    for (uint8_t& b : out)
        b = 'a' + (b & 15);
    return out;
}

struct ReplaceDuringCopy {
    ArchiveMgr* source;
    unsigned storedBytes;
    bool armed;
    bool held;
    FileData* garbage;
};
ReplaceDuringCopy s_replace;

// While the copy waits between reading a stream and writing it, another reader
// decompresses the same stream, which replaces its buffer; the copy must still
// write the bytes it read.
TEST_F(ArchiveCopy, ReaderReplacingTheBufferMidCopy) {
    Bytes text = HalfCompressible(300000);
    Write(m_source, 1, 0, text);
    TArray<ArchiveFileRecord> records;
    ArchiveMgrEnumFiles(m_source, &records);
    ASSERT_EQ(records.Count(), 1u);
    ASSERT_LT(records[0].size, text.size());  // compressed, with its trailer
    ASSERT_GT(records[0].size, 100000u);
    s_replace = {m_source, records[0].size - 8, true, false, nullptr};

    FileMgrTestHooks hooks = {};
    // The copy's read of the stream: as if more I/O were under way, so that the
    // throttle makes the copy wait before it writes.
    hooks.issue = [](uint64_t, unsigned bytes, unsigned) {
        if (s_replace.armed && bytes == s_replace.storedBytes) {
            s_replace.armed = false;
            s_replace.held = true;
            FileMgrTestAddInFlight(1);
        }
    };
    hooks.wait = [] {
        if (!s_replace.held)
            return;
        s_replace.held = false;
        {
            CCritSectLock lock(FileMgrLock());
            FileMgrTestAddInFlight(-1);
        }
        bool opened = false;
        ASSERT_TRUE(ArchiveMgrOpenFile(s_replace.source, 1, 0, FILE_OPEN_READ, &opened));
        unsigned bytes;
        const void* data = ArchiveMgrRead(s_replace.source, 1, 0, &bytes);
        ArchiveMgrFreeData(data);
        ArchiveMgrCloseFile(s_replace.source, 1, 0, &opened);
        // A freed buffer of the stored size would be handed out here.
        s_replace.garbage = FileDataCreate(s_replace.storedBytes, 0);
        memset(s_replace.garbage->m_bytes, 0xA5, s_replace.storedBytes);
    };
    FileMgrTestSetHooks(&hooks);
    FileMgrTestSetCopyThrottle(1);
    bool canceled = true;
    ArchiveMgrCopyFiles(m_source, m_dest, &records, nullptr, 0, &canceled);
    FileMgrTestSetCopyThrottle(0);
    FileMgrTestSetHooks(nullptr);
    EXPECT_FALSE(canceled);
    ASSERT_TRUE(s_replace.garbage);  // the copy did wait with the stream read
    EXPECT_EQ(Read(m_dest, 1, 0), text);
    FileDataRelease(s_replace.garbage);
}

const unsigned STREAM_BYTES = 5000;
struct ThrottleWatch {
    uint64_t peak;  // bytes in flight once a stream's read or write went out
    unsigned waits;
};
ThrottleWatch s_watch;

// With the limit at 1 byte the copy never has more than one stream's I/O
// under way, however slowly writes complete.
TEST_F(ArchiveCopy, ThrottleHoldsBackIo) {
    const unsigned FILES = 8;
    const unsigned BYTES = STREAM_BYTES;
    for (unsigned id = 1; id <= FILES; ++id)
        Write(m_source, id, 0, FileTestNoise(BYTES, id), ARCHIVEMGR_WRITE_RAW);
    s_watch = {};
    FileMgrTestHooks hooks = {};
    hooks.issue = [](uint64_t inFlight, unsigned bytes, unsigned limit) {
        // The streams' reads and writes; the source's last commits may still be landing.
        if (limit && bytes == STREAM_BYTES && inFlight + bytes > s_watch.peak)
            s_watch.peak = inFlight + bytes;
    };
    hooks.wait = [] { ++s_watch.waits; };
    hooks.complete = [](unsigned kind, unsigned*) {
        if (kind == NOTIFY_FILE_WRITE)
            Sleep(10);
    };
    FileMgrTestSetHooks(&hooks);
    FileMgrTestSetCopyThrottle(1);
    std::vector<std::pair<uint64_t, uint64_t>> calls;
    TArray<ArchiveFileRecord> records;
    ArchiveMgrEnumFiles(m_source, &records);
    bool canceled = true;
    ArchiveMgrCopyFiles(m_source, m_dest, &records, nullptr, 0, &canceled);
    FileMgrTestSetCopyThrottle(0);
    FileMgrTestSetHooks(nullptr);
    EXPECT_FALSE(canceled);
    EXPECT_GT(s_watch.waits, 0u);
    // One stream's write (and the header's first 16 bytes) at most.
    EXPECT_LE(s_watch.peak, BYTES + 16u);
    for (unsigned id = 1; id <= FILES; ++id)
        EXPECT_EQ(Read(m_dest, id, 0), FileTestNoise(BYTES, id));
}

}  // namespace
