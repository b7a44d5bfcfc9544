/*
 * Exercises whole-file disk access on real files: reading, replacing, deleting and widening text,
 * along with what each call reports when it cannot proceed. A typical test puts raw bytes on disk,
 * drives the DiskFile calls, then compares the outcome with a fresh open or with the bytes on
 * disk. Opens of one path share a manager while it is held, so tests that need a new look at the
 * disk first release every handle and wait for the path to close. Replacing goes through
 * neighbours of the file named .new and .old, which several tests plant, block or check for.
 */
#include <cstring>

#include "base/rtl/exe/exefile.h"
#include "base/rtl/exe/exefileint.h"
#include "base/rtl/exe/exefiletest.h"
#include "base/rtl/exe/tests/filetest.h"

namespace {

// Each helper opens and releases a manager of its own. If the path is still held elsewhere, the
// open can join that manager, so ReadBack proves what is on disk only after earlier holders are
// gone.
class DiskFile : public FileTest {
protected:
    // The contents as a fresh reader sees them.
    Bytes ReadBack(const std::wstring& path) {
        unsigned error = 0xDEAD;
        ArchiveMgr* mgr = DiskFileOpen(path.c_str(), FILE_OPEN_READ, &error);
        EXPECT_TRUE(mgr);
        if (!mgr)
            return {};
        unsigned bytes = 0;
        const uint8_t* data = (const uint8_t*)DiskFileRead(mgr, &bytes);
        Bytes out(data, data + bytes);
        // Two zero bytes lie past the reported count, so even an empty file has readable bytes
        // here. They are not part of the contents and stay out of the returned copy.
        EXPECT_EQ(data[bytes], 0);
        EXPECT_EQ(data[bytes + 1], 0);
        ArchiveMgrFreeData(data);
        DiskFileRelease(mgr);
        return out;
    }
    // The result is returned, not checked, because the crash test needs a write that reports
    // failure.
    bool Write(const std::wstring& path, const Bytes& bytes, bool resize = true) {
        unsigned error = 0xDEAD;
        ArchiveMgr* mgr = DiskFileOpen(path.c_str(), FILE_OPEN_WRITE, &error);
        EXPECT_TRUE(mgr);
        bool written = DiskFileWrite(mgr, bytes.data(), (unsigned)bytes.size(), resize);
        DiskFileRelease(mgr);
        return written;
    }
};

TEST_F(DiskFile, ReadsWholeFile) {
    std::wstring path = Path(L"read.bin");
    Bytes contents = FileTestNoise(100000);
    FileTestWriteDisk(path, contents);
    EXPECT_EQ(ReadBack(path), contents);
}

TEST_F(DiskFile, EmptyFileGivesEmptyBufferAtOnce) {
    std::wstring path = Path(L"empty.bin");
    FileTestWriteDisk(path, {});
    // Starts nonzero so that the 0 checked below must come from the open; bytes starts at 1 for
    // the same reason.
    unsigned error = 0xDEAD;
    ArchiveMgr* mgr = DiskFileOpen(path.c_str(), FILE_OPEN_READ, &error);
    ASSERT_TRUE(mgr);
    EXPECT_EQ(error, 0u);
    EXPECT_TRUE(DiskFileIsLoaded(mgr));
    unsigned bytes = 1;
    const void* data = DiskFileRead(mgr, &bytes);
    EXPECT_EQ(bytes, 0u);
    ArchiveMgrFreeData(data);
    DiskFileRelease(mgr);
}

TEST_F(DiskFile, MissingFileForReadingFails) {
    std::wstring path = Path(L"missing.bin");
    unsigned error = 0;
    EXPECT_FALSE(DiskFileOpen(path.c_str(), FILE_OPEN_READ, &error));
    EXPECT_EQ(error, FILE_ERROR_NOT_FOUND);
}

// Longer, shorter, equal and empty rewrites all leave exactly the new bytes.
TEST_F(DiskFile, RewriteLeavesExactlyTheNewContents) {
    std::wstring path = Path(L"rewrite.bin");
    FileTestWriteDisk(path, FileTestNoise(100));
    // Starting from 100 bytes, each size is written twice, first with resize and then without. The
    // length therefore changes only in the first write of a pair: 100 to 150 with resize, then 150
    // over 150 without.
    for (unsigned size : {150u, 40u, 40u, 0u, 3000u}) {
        for (bool resize : {true, false}) {
            // The seed differs within a pair, 151 then 150 for size 150, so a second write that
            // did nothing would leave the wrong bytes. Only size 0 cannot show this.
            Bytes next = FileTestNoise(size, size + resize);
            EXPECT_TRUE(Write(path, next, resize));
            EXPECT_EQ(FileTestReadDisk(path), next) << size;
        }
    }
    EXPECT_FALSE(OsFileExists((path + L".new").c_str()));
    EXPECT_FALSE(OsFileExists((path + L".old").c_str()));
}

TEST_F(DiskFile, SharedManagerSeesItsOwnWrite) {
    std::wstring path = Path(L"shared.bin");
    FileTestWriteDisk(path, FileTestNoise(64));
    unsigned error;
    ArchiveMgr* reader = DiskFileOpen(path.c_str(), FILE_OPEN_READ, &error);
    ArchiveMgr* writer = DiskFileOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
    // Both opens give one manager, yet each counts as a holder and needs its own release.
    ASSERT_EQ(reader, writer);
    unsigned bytes;
    const void* old = DiskFileRead(reader, &bytes);  // held across the write: stays whole
    Bytes next = FileTestText(500);
    // Grows the file from 64 to 500 bytes with resize off; the new length must still be seen by
    // the next read.
    EXPECT_TRUE(DiskFileWrite(writer, next.data(), (unsigned)next.size(), false));
    EXPECT_EQ(Bytes((const uint8_t*)old, (const uint8_t*)old + bytes), FileTestNoise(64));
    const void* now = DiskFileRead(reader, &bytes);
    EXPECT_EQ(Bytes((const uint8_t*)now, (const uint8_t*)now + bytes), next);
    ArchiveMgrFreeData(old);
    ArchiveMgrFreeData(now);
    DiskFileRelease(reader);
    DiskFileRelease(writer);
}

// A crash at any step of the replace leaves the old or the new contents
// whole, and the next open cleans up.
TEST_F(DiskFile, CrashAtEachStepLeavesOldOrNew) {
    struct Case {
        unsigned stopAfter;
        bool expectNew;
    };
    // The switch to the new contents falls between steps 1 and 2: stopped after 1 the old 5000
    // bytes survive, from 2 on the new 300 do.
    const Case cases[] = {{1, false}, {2, true}, {3, true}};
    for (const Case& c : cases) {
        std::wstring path = Path(L"crash.bin");
        Bytes old = FileTestNoise(5000, 1);
        Bytes next = FileTestNoise(300, 2);
        FileTestWriteDisk(path, old);
        DiskFileTestStopAfter(c.stopAfter);
        // The write reports failure even in the cases where the new contents win, so false does
        // not mean that the old ones are still there.
        EXPECT_FALSE(Write(path, next));
        DiskFileTestStopAfter(0);
        // Recovery belongs to the next open, so the interrupted manager has to be gone before
        // ReadBack opens the path.
        EXPECT_TRUE(FileTestWaitClosed(path));
        EXPECT_EQ(ReadBack(path), c.expectNew ? next : old) << c.stopAfter;
        EXPECT_FALSE(OsFileExists((path + L".new").c_str())) << c.stopAfter;
        EXPECT_FALSE(OsFileExists((path + L".old").c_str())) << c.stopAfter;
    }
}

// A crash while the new file was still being written: only part of it exists.
TEST_F(DiskFile, PartialNewFileIsDropped) {
    std::wstring path = Path(L"partial.bin");
    Bytes old = FileTestText(777);
    FileTestWriteDisk(path, old);
    FileTestWriteDisk(path + L".new", FileTestNoise(10));
    EXPECT_EQ(ReadBack(path), old);
    EXPECT_FALSE(OsFileExists((path + L".new").c_str()));
}

TEST_F(DiskFile, DeleteWhileOpenFails) {
    std::wstring path = Path(L"delete.bin");
    FileTestWriteDisk(path, FileTestNoise(10));
    unsigned error;
    ArchiveMgr* mgr = DiskFileOpen(path.c_str(), FILE_OPEN_READ, &error);
    ASSERT_TRUE(mgr);
    EXPECT_FALSE(DiskFileDelete(path.c_str(), &error));
    EXPECT_EQ(error, FILE_ERROR_IN_USE);
    DiskFileRelease(mgr);
    // The release alone does not promise that the path is free at once; deleting before the close
    // is done could still meet the in-use error.
    ASSERT_TRUE(FileTestWaitClosed(path));
    EXPECT_TRUE(DiskFileDelete(path.c_str(), &error));
    EXPECT_FALSE(OsFileExists(path.c_str()));
    EXPECT_FALSE(DiskFileDelete(path.c_str(), &error));
    // Deleting a file that is already gone reports an access error, unlike opening one for
    // reading, which reports not found.
    EXPECT_EQ(error, FILE_ERROR_ACCESS);
}

// Sizes come from outside: a file too large to hold is refused, not allocated.
TEST_F(DiskFile, TooLargeToRead) {
    std::wstring path = Path(L"large.bin");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LONG high = 0;
    // With a pointer for the high half, Windows takes the low half as unsigned, so a large
    // distance is not read as negative. Moving the end there sets the size without writing that
    // much data.
    SetFilePointer(file, FILE_MAX_BYTES + 1, &high, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
    unsigned error = 0;
    EXPECT_FALSE(DiskFileOpen(path.c_str(), FILE_OPEN_READ, &error));
    EXPECT_EQ(error, FILE_ERROR_TOO_LARGE);
    // Opening only for writing does not need the old contents, so the size limit does not stop it
    // and the oversized file can still be replaced.
    ArchiveMgr* writer = DiskFileOpen(path.c_str(), FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(writer);
    EXPECT_TRUE(DiskFileWrite(writer, "small", 5, true));
    DiskFileRelease(writer);
    EXPECT_EQ(ReadBack(path), Bytes({'s', 'm', 'a', 'l', 'l'}));
}

TEST_F(DiskFile, OtherKindIsInUse) {
    std::wstring path = Path(L"kind.dat");
    unsigned error;
    ArchiveMgr* disk = DiskFileOpen(path.c_str(), FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(disk);
    EXPECT_FALSE(ArchiveMgrOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr));
    EXPECT_EQ(error, FILE_ERROR_IN_USE);
    DiskFileRelease(disk);
    // The refusal works both ways, so the disk manager must be fully closed before the archive
    // open can succeed.
    ASSERT_TRUE(FileTestWaitClosed(path));

    ArchiveMgr* archive = ArchiveMgrOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    ASSERT_TRUE(archive);
    EXPECT_FALSE(DiskFileOpen(path.c_str(), FILE_OPEN_READ, &error));
    EXPECT_EQ(error, FILE_ERROR_IN_USE);
    ArchiveMgrRelease(archive);
}

TEST_F(DiskFile, TextConversions) {
    struct Case {
        Bytes in;
        std::vector<uint16_t> out;  // the mark included
    };
    const Case cases[] = {
        {{0xFF, 0xFE, 'h', 0, 'i', 0}, {0xFEFF, 'h', 'i'}},
        {{0xFE, 0xFF, 0, 'h', 0, 'i'}, {0xFEFF, 'h', 'i'}},
        {{0xFF, 0xFE, 'h', 0, 'i'}, {0xFEFF, 'h', 'i'}},  // odd: the last unit ends in a zero byte
        {{0xFE, 0xFF, 0, 'h', 'x'}, {0xFEFF, 'h', 'x'}},  // the half unit stays as it is
        {{'a', 'b', 'c'}, {0xFEFF, 'a', 'b', 'c', 0}},  // the zero follows the buffer
        {{}, {0xFEFF, 0}},
    };
    for (const Case& c : cases) {
        std::wstring path = Path(L"text.txt");
        FileTestWriteDisk(path, c.in);
        unsigned error;
        ArchiveMgr* mgr = DiskFileOpen(path.c_str(), FILE_OPEN_READ, &error);
        ASSERT_TRUE(mgr);
        unsigned bytes;
        const void* data = DiskFileRead(mgr, &bytes);
        unsigned wideBytes = 0;
        const wchar_t* text = ArchiveMgrDataToWide(data, bytes, &wideBytes);
        // Rounds up so that a trailing half unit counts: 5 bytes give 3 units, the last made of
        // the final byte and the zero after it.
        std::vector<uint16_t> got((const uint16_t*)text, (const uint16_t*)text + (wideBytes + 1) / 2);
        got.push_back(text[got.size()]);  // a zero always follows
        std::vector<uint16_t> want = c.out;
        // Brings both kinds of table entry to one form, ending in a single zero: a row ending in
        // 'i' gains one, a row already ending in 0 is left alone.
        if (want.back())
            want.push_back(0);
        EXPECT_EQ(got, want);
        // Only the returned pointer is freed. It can be the very buffer that was read, and freeing
        // both would then free it twice.
        ArchiveMgrFreeData(text);
        DiskFileRelease(mgr);
    }
}

// Text of an odd byte count: the last unit holds its last byte and a zero,
// and a whole zero unit follows.
TEST_F(DiskFile, OddLengthTextEndsInZeroUnit) {
    std::wstring path = Path(L"odd.txt");
    Bytes text = FileTestOddText();
    FileTestWriteDisk(path, text);
    FileTestDirtyBuffer((unsigned)text.size());
    unsigned error;
    ArchiveMgr* mgr = DiskFileOpen(path.c_str(), FILE_OPEN_READ, &error);
    ASSERT_TRUE(mgr);
    unsigned bytes;
    const void* data = DiskFileRead(mgr, &bytes);
    ASSERT_EQ(bytes, text.size());
    const wchar_t* wide = ArchiveMgrDataToWide(data, bytes, nullptr);
    EXPECT_EQ(wide, data);  // already UTF-16: read in place
    // For an odd count three zero bytes are needed past the end: with 101 bytes, units is 51, unit
    // 50 takes byte 101 as its upper half, and unit 51 covers bytes 102 and 103.
    unsigned units = (bytes + 1) / 2;
    EXPECT_EQ(wide[units - 1], L'z');
    EXPECT_EQ(wide[units], 0);
    ArchiveMgrFreeData(wide);
    DiskFileRelease(mgr);
}

// A rewrite that cannot be stored leaves readers with what the disk holds.
TEST_F(DiskFile, FailedRewriteKeepsOldContents) {
    std::wstring path = Path(L"keep.bin");
    Bytes old = FileTestNoise(200);
    FileTestWriteDisk(path, old);
    // The new contents cannot be written beside the file.
    ASSERT_TRUE(CreateDirectoryW((path + L".new").c_str(), nullptr));
    unsigned error;
    ArchiveMgr* mgr = DiskFileOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(mgr);
    Bytes next = FileTestText(300);
    EXPECT_FALSE(DiskFileWrite(mgr, next.data(), (unsigned)next.size(), true));
    unsigned bytes;
    const uint8_t* data = (const uint8_t*)DiskFileRead(mgr, &bytes);
    // This manager was also opened for reading, so a failed write must not leave the 300 new bytes
    // as what its readers get.
    EXPECT_EQ(Bytes(data, data + bytes), old);
    ArchiveMgrFreeData(data);
    DiskFileRelease(mgr);

    // Opened for writing only: nothing held, so a reader joining later reads the disk.
    mgr = DiskFileOpen(path.c_str(), FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(mgr);
    EXPECT_FALSE(DiskFileWrite(mgr, next.data(), (unsigned)next.size(), true));
    ArchiveMgr* reader = DiskFileOpen(path.c_str(), FILE_OPEN_READ, &error);
    // The reader joins the manager whose write just failed, so the read below would expose any
    // rejected contents it had kept.
    ASSERT_EQ(reader, mgr);
    data = (const uint8_t*)DiskFileRead(reader, &bytes);
    EXPECT_EQ(Bytes(data, data + bytes), old);
    ArchiveMgrFreeData(data);
    DiskFileRelease(reader);
    DiskFileRelease(mgr);
    EXPECT_TRUE(FileTestWaitClosed(path));
    // The blocking directory goes only after the path has closed, and before the last check, which
    // then opens the file with nothing beside it.
    RemoveDirectoryW((path + L".new").c_str());
    EXPECT_EQ(ReadBack(path), old);
}

}  // namespace
