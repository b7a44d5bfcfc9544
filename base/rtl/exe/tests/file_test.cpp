/*
 * Exercises the handle-based file calls against both archive streams and ordinary disk files. The
 * first two tests cover the conversion between a file id with its stream and a pseudo path, which
 * is how one path argument can name either kind of file. The fixture then opens a writable archive
 * and makes it the default, so calls given a null archive, only an id, or a pseudo path reach it.
 * Tests open a handle, write or read, free what was read, and close, in that order; the failure
 * tests check the error code or the message the process exits with.
 */
#include "base/rtl/exe/file.h"

#include <cstring>

#include "base/os/win32/exe/exeapi.h"
#include "base/rtl/exe/exefileint.h"
#include "base/rtl/exe/exefiletest.h"
#include "base/rtl/exe/tests/filetest.h"

namespace {


// The buffer starts out as ones, so a zero found in it was put there by ArchiveFileIdToPath. The
// loop copies up to and including that zero, which lets the expected paths list their terminator.
std::vector<uint16_t> PseudoPath(unsigned fileId, unsigned stream) {
    wchar_t path[FILE_PSEUDO_PATH_CHARS + 1] = {1, 1, 1, 1, 1};
    ArchiveFileIdToPath(fileId, stream, path, FILE_PSEUDO_PATH_CHARS);
    std::vector<uint16_t> out;
    for (unsigned i = 0; i == 0 || path[i - 1]; ++i)
        out.push_back(path[i]);
    return out;
}

TEST(FilePseudoPath, KnownAnswers) {
    struct Case {
        unsigned fileId;
        unsigned stream;
        std::vector<uint16_t> path;
    };
    // The id is written as id - 1 in base 65280, low digit first, each digit raised by 256. For
    // 65281, id - 1 is 65280: low digit 0 gives 256, high digit 1 gives 257, and stream 3 adds
    // 259. Stream 0 adds no third character. The last case has both digits at their highest, 65279
    // + 256 = 65535.
    const Case cases[] = {
        {1, 0, {256, 256, 0}},
        {65281, 3, {256, 257, 259, 0}},
        {65280, 0, {65535, 256, 0}},
        {2, 255, {257, 256, 511, 0}},
        {65280u * 65280u, 1, {65535, 65535, 257, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PseudoPath(c.fileId, c.stream), c.path) << c.fileId;
        std::vector<wchar_t> path(c.path.begin(), c.path.end());
        // 99 is in none of the cases, so a stream of 0 must really be stored for a path without a
        // third character.
        unsigned stream = 99;
        EXPECT_EQ(ExtractArchiveFileId(path.data(), &stream), c.fileId);
        EXPECT_EQ(stream, c.stream);
    }
}

TEST(FilePseudoPath, OrdinaryPaths) {
    // Each path breaks one rule of the pseudo form: two or three characters, all of them 256 or
    // above. 300 would be a valid digit, so those cases fail only by their length or by the 65
    // among them. The result 0 can mean "not a pseudo path" because ids start at 1.
    const std::vector<wchar_t> paths[] = {
        {L'C', L':', L'\\', L'a', L'.', L't', L'x', L't', 0},
        {300, 300, 65, 0},  // a third character below 256
        {300, 300, 300, 300, 0},
        {300, 0},
        {0},
        {300, 65, 0},
    };
    for (const std::vector<wchar_t>& path : paths) {
        unsigned stream = 99;
        EXPECT_EQ(ExtractArchiveFileId(path.data(), &stream), 0u);
    }
}

// Holds the archive that most tests reach as the default. A test that closes it early must set
// m_archive to null, or TearDown would close the same handle again.
class File : public FileTest {
protected:
    void SetUp() override {
        m_path = Path(L"main.dat");
        unsigned error = 0xDEAD;
        m_archive = FileArchiveOpen(m_path.c_str(), READ_WRITE, &error);
        ASSERT_TRUE(m_archive);
        FileArchiveSetDefault(m_archive);
    }
    void TearDown() override {
        if (m_archive)
            HandleClose(HandleToRec(m_archive));
        FileTest::TearDown();
    }
    // Copies the contents before giving them back. The free is required: closing a handle whose
    // data is still held ends the process, as MisuseIsFatal shows.
    Bytes ReadAll(HFile file) {
        unsigned bytes = 0;
        const uint8_t* data = (const uint8_t*)FileRead(file, &bytes);
        Bytes out(data, data + bytes);
        FileFreeData(file, data);
        return out;
    }

    std::wstring m_path;
    HArchive m_archive = nullptr;
};

TEST_F(File, ArchiveFilesByIdAndPseudoPath) {
    unsigned error = 0xDEAD;
    // A null archive selects the default one; the later FileExists with m_archive finds the same
    // stream.
    HFile file = FileOpen(nullptr, 42, 2, FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(file);
    Bytes text = FileTestText(10000);
    EXPECT_TRUE(FileWrite(file, text.data(), (unsigned)text.size()));
    HandleClose(HandleToRec(file));

    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(42, 2, path, FILE_PSEUDO_PATH_CHARS);
    EXPECT_TRUE(FileExists(nullptr, path));
    EXPECT_TRUE(FileExists(m_archive, 42, 2));
    file = FileOpenPath(path, FILE_OPEN_READ, &error);
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadAll(file), text);
    EXPECT_TRUE(FileIsLoaded(file));
    HandleClose(HandleToRec(file));

    // Without a stream argument the path names stream 0. File 43 has not been written yet, so
    // opening it for reading alone fails by path and by id alike.
    ArchiveFileIdToPath(43, path, FILE_PSEUDO_PATH_CHARS);
    EXPECT_FALSE(FileOpenPath(path, FILE_OPEN_READ, &error));
    EXPECT_EQ(error, FILE_ERROR_NOT_FOUND);
    EXPECT_FALSE(FileOpenId(43, FILE_OPEN_READ, &error));
    EXPECT_EQ(error, FILE_ERROR_NOT_FOUND);

    // Read and write on a missing file: nothing to read until it is written.
    file = FileOpenId(43, READ_WRITE, &error);
    ASSERT_TRUE(file);
    EXPECT_TRUE(ReadAll(file).empty());
    EXPECT_TRUE(FileWrite(file, text.data(), 100));
    EXPECT_EQ(ReadAll(file), Bytes(text.begin(), text.begin() + 100));
    HandleClose(HandleToRec(file));

    // The 9s show that the call fills in both ends. With nothing linked to 43 the range is 43 to
    // 43; once the file is deleted the call returns false and sets lowest to 0.
    unsigned lowest = 9, highest = 9;
    EXPECT_TRUE(FileGetLinkedIdRange(nullptr, 43, &lowest, &highest));
    EXPECT_EQ(lowest, 43u);
    EXPECT_EQ(highest, 43u);
    EXPECT_TRUE(FileDelete(path, &error));
    EXPECT_FALSE(FileGetLinkedIdRange(nullptr, 43, &lowest, &highest));
    EXPECT_EQ(lowest, 0u);
    EXPECT_FALSE(FileDelete(path, &error));
    EXPECT_EQ(error, FILE_ERROR_NOT_FOUND);
    EXPECT_TRUE(FileDelete(m_archive, 42));
}

// A file handle keeps its archive open after the archive's handle is closed.
TEST_F(File, FileOutlivesArchiveHandle) {
    unsigned error;
    HFile file = FileOpen(m_archive, 5, 0, READ_WRITE, &error);
    ASSERT_TRUE(file);
    HandleClose(HandleToRec(m_archive));
    m_archive = nullptr;
    Bytes text = FileTestText(5000);
    EXPECT_TRUE(FileWrite(file, text.data(), (unsigned)text.size()));
    EXPECT_EQ(ReadAll(file), text);
    HandleClose(HandleToRec(file));
}

TEST_F(File, DiskFiles) {
    std::wstring path = Path(L"profile.ini");
    unsigned error = 0xDEAD;
    HFile file = FileOpenPath(path.c_str(), FILE_OPEN_WRITE | FILE_OPEN_RESIZE, &error);
    ASSERT_TRUE(file);
    const char text[] = "[Section]\r\nKey=Value\r\n";
    // Leaves out the literal's terminating zero, so the zero that ends the text read below comes
    // from FileReadText.
    EXPECT_TRUE(FileWrite(file, text, sizeof(text) - 1));
    HandleClose(HandleToRec(file));

    file = FileOpenPath(path.c_str(), FILE_OPEN_READ, &error);
    ASSERT_TRUE(file);
    EXPECT_NE(FileGetTime(file), 0u);
    unsigned bytes = 0;
    const wchar_t* wide = FileReadText(file, &bytes);
    // The 22 single-byte characters become 44 bytes of wide text, plus 2 for the byte-order mark
    // put in front: 46. The terminating zero is not counted.
    EXPECT_EQ(bytes, 2 * (sizeof(text) - 1) + 2);
    EXPECT_EQ(wide[0], 0xFEFF);
    EXPECT_EQ(std::wstring(wide + 1), L"[Section]\r\nKey=Value\r\n");
    FileFreeData(file, wide);
    // The reading handle is still open, which is enough to refuse the delete.
    EXPECT_FALSE(FileDelete(path.c_str(), &error));
    EXPECT_EQ(error, FILE_ERROR_IN_USE);
    HandleClose(HandleToRec(file));
}

// The reading worker lets go of the handle a moment after the data is ready;
// closing must wait for that, or a writer that follows at once is refused.
TEST_F(File, ClosedFileIsFreeForAnExclusiveWriterAtOnce) {
    const std::wstring path = Path(L"rewritten.bin");
    const Bytes contents = FileTestText(4000);
    FileTestWriteDisk(path, contents);
    // The handle's late release is a matter of timing, so a single round could pass by luck.
    for (unsigned round = 0; round < 300; ++round) {
        unsigned error = 0;
        HFile file = FileOpenPath(path.c_str(), FILE_OPEN_READ, &error);
        ASSERT_TRUE(file) << round;
        unsigned bytes = 0;
        const void* data = FileRead(file, &bytes);
        ASSERT_EQ(bytes, contents.size()) << round;
        FileFreeData(file, data);
        HandleClose(HandleToRec(file));
        // Share mode 0 makes this open fail while any other handle to the file remains.
        // CREATE_ALWAYS also empties the file, so the contents are written back for the next
        // round's size check.
        HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(writer, INVALID_HANDLE_VALUE) << "round " << round << ", error " << GetLastError();
        DWORD done = 0;
        WriteFile(writer, contents.data(), (DWORD)contents.size(), &done, nullptr);
        CloseHandle(writer);
    }
}

TEST_F(File, PathErrors) {
    unsigned error = 0;
    std::wstring tooLong(400, L'a');
    EXPECT_FALSE(FileOpenPath(tooLong.c_str(), FILE_OPEN_READ, &error));
    EXPECT_EQ(error, FILE_ERROR_FAILED);
    EXPECT_FALSE(FileDelete(tooLong.c_str(), &error));
    EXPECT_EQ(error, FILE_ERROR_FAILED);
    EXPECT_FALSE(FileArchiveOpen(tooLong.c_str(), FILE_OPEN_READ, &error));
    EXPECT_EQ(error, FILE_ERROR_FAILED);
    // The archive is open as an archive.
    EXPECT_FALSE(FileOpenPath(m_path.c_str(), FILE_OPEN_READ, &error));
    EXPECT_EQ(error, FILE_ERROR_IN_USE);
}

// Two reasons a path cannot be opened, told apart by their codes: another
// holder keeps the disk file without sharing it; the path is open here as
// an archive.
TEST_F(File, SharingAndInUseAreTwoCodes) {
    std::wstring path = Path(L"held.ini");
    // Share mode 0 shuts out other opens until the handle is closed, so the attempt below has to
    // come before CloseHandle.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    unsigned sharing = 0;
    EXPECT_FALSE(FileOpenPath(path.c_str(), FILE_OPEN_READ, &sharing));
    CloseHandle(held);
    unsigned inUse = 0;
    EXPECT_FALSE(FileOpenPath(m_path.c_str(), FILE_OPEN_READ, &inUse));
    EXPECT_NE(sharing, inUse);
    EXPECT_EQ(sharing, FILE_ERROR_SHARING);
    EXPECT_EQ(inUse, FILE_ERROR_IN_USE);
}

TEST_F(File, MisuseIsFatal) {
    unsigned error;
    HFile file = FileOpenId(7, FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(file);
    EXPECT_TRUE(FileWrite(file, "abc", 3));
    HandleClose(HandleToRec(file));
    HFile reader = FileOpenId(7, FILE_OPEN_READ, &error);
    ASSERT_TRUE(reader);
    // EXPECT_EXIT runs its statement in a child process and matches the pattern against the
    // child's error output. The reader in this process therefore stays open for the checks that
    // follow.
    EXPECT_EXIT(FileWrite(reader, "x", 1), testing::ExitedWithCode(1), "m_flags & FILE_OPEN_WRITE");
    // FileRead without FileFreeData leaves the data locked, and the close stops on that lock
    // count.
    EXPECT_EXIT(
        {
            unsigned bytes;
            FileRead(reader, &bytes);
            HandleClose(HandleToRec(reader));
        },
        testing::ExitedWithCode(1), "!m_lockCount");
    EXPECT_EXIT(FileOpenId(0, FILE_OPEN_READ, &error), testing::ExitedWithCode(1), "fileId");
    HandleClose(HandleToRec(reader));
}

// Text of an odd byte count behind a byte-order mark still ends in a zero unit.
TEST_F(File, OddLengthTextIsTerminated) {
    std::wstring path = Path(L"odd.txt");
    Bytes odd = FileTestOddText();
    FileTestWriteDisk(path, odd);
    FileTestDirtyBuffer((unsigned)odd.size());
    unsigned error;
    HFile file = FileOpenPath(path.c_str(), FILE_OPEN_READ, &error);
    ASSERT_TRUE(file);
    unsigned bytes = 0;
    const wchar_t* text = FileReadText(file, &bytes);
    EXPECT_EQ(bytes, odd.size());
    // Building the string stops at the first zero unit, so its length shows where the text ends.
    // The odd last byte counts as a unit of its own: 7 bytes would give 4 units, the mark
    // included. The byte count above stays that of the file.
    EXPECT_EQ(std::wstring(text).size(), (odd.size() + 1) / 2);
    FileFreeData(file, text);
    HandleClose(HandleToRec(file));
}

// Once a write has failed nothing more reaches the disk: writes and deletes
// say so, and the log says it once.
TEST_F(File, FailedWriteIsReported) {
    unsigned error;
    HFile file = FileOpenId(9, FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(file);
    EXPECT_TRUE(FileWrite(file, "first", 5));
    CFileTestLog log;
    FileMgrTestHooks hooks = {};
    // Turns the result of every completed write into a failure, whatever the disk did.
    hooks.complete = [](unsigned kind, unsigned* result) {
        if (kind == NOTIFY_FILE_WRITE)
            *result = FILE_ERROR_FAILED;
    };
    FileMgrTestSetHooks(&hooks);
    // The failure comes back after the write was queued: later calls see it.
    bool refused = false;
    // Waits about a millisecond between tries, so a failure that never comes back ends the loop
    // after 5000 writes instead of hanging the test.
    for (unsigned tries = 0; tries < 5000 && !refused; ++tries) {
        refused = !FileWrite(file, "second", 6);
        if (!refused)
            Sleep(1);
    }
    FileMgrTestSetHooks(nullptr);
    EXPECT_TRUE(refused);
    // The hooks are already off here, so the refusal comes from the remembered failure and not
    // from a new one. The delete of the same file is refused for the same reason.
    EXPECT_FALSE(FileWrite(file, "third", 5));
    EXPECT_FALSE(FileDelete(nullptr, 9));
    EXPECT_EQ(log.Count(L"a write failed"), 1u);
    HandleClose(HandleToRec(file));
}

// Keeps the real function while ReadOnlyOpen stands in for it; it must be set before the swap,
// since ReadOnlyOpen calls through it.
IoFile* (*s_realFileOpen)(const wchar_t[], FIoFileNotify, unsigned*, unsigned, uintptr_t, uint64_t*, uint64_t*);
// An I/O layer that can only open the file for reading, and says why.
IoFile* ReadOnlyOpen(const wchar_t path[], FIoFileNotify notify, unsigned* error, unsigned flags, uintptr_t user,
                     uint64_t* size, uint64_t* time) {
    // Drops the write flag, then reports the loss through the error code although a file is
    // returned. Callers thus see a valid file and FILE_ERROR_ACCESS together.
    IoFile* file = s_realFileOpen(path, notify, error, flags & ~IO_FILE_OPEN_WRITE, user, size, time);
    if (file && (flags & IO_FILE_OPEN_WRITE))
        *error = FILE_ERROR_ACCESS;
    return file;
}

// An archive that could only be opened for reading lends no write access.
TEST_F(File, ReadOnlyFallbackIsNotWritable) {
    HandleClose(HandleToRec(m_archive));  // alone, so that its closing can be awaited
    m_archive = nullptr;
    std::wstring path = Path(L"fallback.dat");
    unsigned error;
    HArchive archive = FileArchiveOpen(path.c_str(), READ_WRITE, &error);
    ASSERT_TRUE(archive);
    HFile file = FileOpen(archive, 1, 0, FILE_OPEN_WRITE, &error);
    EXPECT_TRUE(FileWrite(file, "abc", 3));
    HandleClose(HandleToRec(file));
    HandleClose(HandleToRec(archive));
    // The disk file is let go some time after the last handle closes, so the reopening below waits
    // for it.
    ASSERT_TRUE(FileTestWaitClosed(path));

    s_realFileOpen = s_api.fileOpen;
    s_api.fileOpen = ReadOnlyOpen;
    archive = FileArchiveOpen(path.c_str(), READ_WRITE, &error);
    s_api.fileOpen = s_realFileOpen;
    ASSERT_TRUE(archive);
    EXPECT_EQ(error, FILE_ERROR_ACCESS);
    file = FileOpen(archive, 1, 0, FILE_OPEN_READ, &error);
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadAll(file), Bytes({'a', 'b', 'c'}));
    HandleClose(HandleToRec(file));
    // Pseudo paths are looked up in the default archive, and the fixture's own was closed at the
    // start of this test.
    FileArchiveSetDefault(archive);
    wchar_t pseudo[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(1, pseudo, FILE_PSEUDO_PATH_CHARS);
    EXPECT_FALSE(FileDelete(pseudo, &error));
    EXPECT_EQ(error, FILE_ERROR_ACCESS);  // there, but not to be deleted
    ArchiveFileIdToPath(2, pseudo, FILE_PSEUDO_PATH_CHARS);
    EXPECT_FALSE(FileDelete(pseudo, &error));
    EXPECT_EQ(error, FILE_ERROR_NOT_FOUND);
    // The process must exit by the time FileWrite is reached; the pattern names only the flag, so
    // a check in either call may be the one that stops it.
    EXPECT_EXIT(
        {
            HFile writer = FileOpen(archive, 1, 0, READ_WRITE, &error);
            FileWrite(writer, "x", 1);
        },
        testing::ExitedWithCode(1), "FILE_OPEN_WRITE");
    HandleClose(HandleToRec(archive));
}

// Does without the fixture, which would have set a default archive; opening by id then has no
// archive to look in and exits.
TEST(FileDeath, NoDefaultArchive) {
    unsigned error;
    EXPECT_EXIT(FileOpenId(1, FILE_OPEN_READ, &error), testing::ExitedWithCode(1), "archivePtr");
}

}  // namespace
