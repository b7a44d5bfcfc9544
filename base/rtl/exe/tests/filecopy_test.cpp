#include <cstring>

#include "base/rtl/exe/exefileint.h"
#include "base/rtl/exe/tests/filetest.h"

namespace {

const unsigned READ_WRITE = FILE_OPEN_READ | FILE_OPEN_WRITE;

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

}  // namespace
