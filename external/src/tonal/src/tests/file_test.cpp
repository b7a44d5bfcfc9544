/*
 * Drives files through open, seek, read and close and compares what comes back with a computed
 * byte pattern. The same calls run on a disk file, on memory, on a file without contents and on
 * routines supplied by the caller. Disk files and streams are also switched with
 * TonalFileEnableAsync to a double buffer that a file thread refills. The helper Read cuts its
 * result to the delivered count, so one comparison with Slice checks both the bytes and their
 * number. Caller routines are plain function pointers, so the tests set static pointers to their
 * data before opening.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_file_thread.h"
#include "external/src/tonal/src/tonal_globals.h"
#include "external/src/tonal/src/tonal_systemi.h"

using namespace tonal;

namespace {

std::vector<uint8_t> Pattern(uint32_t size) {
    std::vector<uint8_t> data(size);
    for (uint32_t i = 0; i < size; ++i)
        data[i] = uint8_t(i * 7 + (i >> 8));
    return data;
}

// bytes should be a multiple of elementSize, because the division drops a remainder. The read
// reports whole elements, hence the multiplication when the vector is cut to what arrived; a short
// read gives a short vector.
std::vector<uint8_t> Read(File* file, uint32_t bytes, TonalResult* result = nullptr, uint32_t elementSize = 1) {
    std::vector<uint8_t> out(bytes + 16, 0xEE);
    uint32_t count = 0;
    TonalResult r = TonalFileRead(file, out.data(), elementSize, bytes / elementSize, &count);
    if (result)
        *result = r;
    out.resize(count * elementSize);
    return out;
}

// from + bytes must not exceed data.size(), as nothing here checks it.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& data, uint32_t from, uint32_t bytes) {
    return std::vector<uint8_t>(data.begin() + from, data.begin() + from + bytes);
}

// A real file of the pattern in the temporary folder.
class DiskFileTest : public testing::Test {
protected:
    void SetUp() override {
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        // The process id keeps test processes that run side by side from sharing a file, and
        // CREATE_ALWAYS replaces one left behind by an earlier run.
        path_ = std::string(folder) + "tonal_file_" + std::to_string(GetCurrentProcessId()) + ".raw";
        data_ = Pattern(10000);
        HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written;
        WriteFile(file, data_.data(), DWORD(data_.size()), &written, nullptr);
        CloseHandle(file);
    }
    void TearDown() override {
        DeleteFileA(path_.c_str());
        TonalFileShutdown();
    }

    std::string path_;
    std::vector<uint8_t> data_;
};

}  // namespace

TEST_F(DiskFileTest, BufferedAndDirectReadsMatchTheFile) {
    DiskFile file;
    ASSERT_EQ(TonalFileOpen(&file, path_.c_str(), 0, false, nullptr), RESULT_OK);
    EXPECT_EQ(file.length, 10000u);
    EXPECT_EQ(file.kind, FILE_KIND_DISK);
    EXPECT_STREQ(file.name, path_.c_str());
    EXPECT_EQ(Read(&file, 100), Slice(data_, 0, 100));
    EXPECT_EQ(Read(&file, 3000), Slice(data_, 100, 3000));  // crosses two blocks
    // From a block boundary a large read goes straight to the caller.
    TonalFileSeek(&file, 4096, 0);
    // Bytes 4096 to 9095 are two whole blocks of 2048 and 904 bytes of a third, so the read does
    // not end on a boundary.
    EXPECT_EQ(Read(&file, 5000), Slice(data_, 4096, 5000));
    TonalFileSeek(&file, 10, 0);
    EXPECT_EQ(Read(&file, 10), Slice(data_, 10, 10));
    uint32_t position;
    TonalFileGetPosition(&file, &position);
    // The position is the caller's, 10 + 10, and not the end of the block that was buffered for
    // it.
    EXPECT_EQ(position, 20u);
    EXPECT_EQ(TonalFileClose(&file), RESULT_OK);
}

TEST_F(DiskFileTest, StartOffsetAndLengthLimit) {
    DiskFile file;
    ASSERT_EQ(TonalFileOpen(&file, path_.c_str(), 5000, false, nullptr), RESULT_OK);
    // 4000 + 5000 stays within the 10000 bytes, so the limit given at the open still holds.
    TonalFileSetStartOffset(&file, 4000);
    EXPECT_EQ(file.length, 5000u);
    TonalFileSetStartOffset(&file, 7000);
    EXPECT_EQ(file.length, 3000u);  // cut to the size
    TonalFileSeek(&file, 0, 0);
    TonalResult result;
    EXPECT_EQ(Read(&file, 2000, &result), Slice(data_, 7000, 2000));
    EXPECT_EQ(result, RESULT_OK);
    // 1000 of the 2000 bytes are left. They are delivered together with the end-of-file result, so
    // a caller has to use the count even when the result is not RESULT_OK.
    EXPECT_EQ(Read(&file, 2000, &result), Slice(data_, 9000, 1000));
    EXPECT_EQ(result, RESULT_FILE_EOF);
    // Seeks are kept inside the readable range.
    EXPECT_EQ(TonalFileSeek(&file, -50, 0), RESULT_OK);
    uint32_t position;
    TonalFileGetPosition(&file, &position);
    EXPECT_EQ(position, 0u);
    // The third argument is the origin: 0 the start, 1 the current position, 2 the end. Positions
    // are relative to the start offset, so this stops at 3000, and ten back from the end is byte
    // 9990 on disk.
    EXPECT_EQ(TonalFileSeek(&file, 100000, 1), RESULT_OK);
    TonalFileGetPosition(&file, &position);
    EXPECT_EQ(position, 3000u);
    EXPECT_EQ(TonalFileSeek(&file, -10, 2), RESULT_OK);
    EXPECT_EQ(Read(&file, 10), Slice(data_, 9990, 10));
    EXPECT_EQ(TonalFileSeek(&file, 0, 3), RESULT_INVALID_PARAM);
    // A read starting beyond the end is a bad read.
    file.position = file.startOffset + file.length + 1;
    EXPECT_EQ(Read(&file, 1, &result).size(), 0u);
    EXPECT_EQ(result, RESULT_FILE_BAD);
    uint8_t byte;
    EXPECT_EQ(TonalFileRead(&file, nullptr, 1, 1, nullptr), RESULT_INVALID_PARAM);
    // The count is one more than a signed 32-bit integer holds. It must be refused before anything
    // is copied, since the target is a single byte.
    EXPECT_EQ(TonalFileRead(&file, &byte, 1, 0x80000000u, nullptr), RESULT_INVALID_PARAM);
    TonalFileClose(&file);
}

TEST_F(DiskFileTest, MissingAndEmptyNames) {
    DiskFile file;
    EXPECT_EQ(TonalFileOpen(&file, "", 0, false, nullptr), RESULT_FILE_NOT_FOUND);
    EXPECT_EQ(TonalFileOpen(&file, L"", 0, true, nullptr), RESULT_FILE_NOT_FOUND);
    EXPECT_EQ(TonalFileOpen(&file, (path_ + ".none").c_str(), 0, false, nullptr), RESULT_FILE_NOT_FOUND);
    std::wstring wide(path_.begin(), path_.end());
    // The fourth argument says that the name is wide. The same object is used again after three
    // failed opens, so a failed open must leave it fit for another.
    ASSERT_EQ(TonalFileOpen(&file, wide.c_str(), 0, true, nullptr), RESULT_OK);
    EXPECT_EQ(Read(&file, 16), Slice(data_, 0, 16));
    TonalFileClose(&file);
}

TEST_F(DiskFileTest, AsynchronousDoubleBufferingOnTheFileThread) {
    std::vector<std::string> names;
    // The callback must be a plain function pointer and cannot capture names, so it reaches the
    // list through a static pointer.
    static std::vector<std::string>* s_names;
    s_names = &names;
    // The callback has to be in place before the switch to async, which is when the thread's name
    // is reported. Kind 2 passes that name as a character pointer in value.
    TonalGetGlobals()->debugCallback = [](SystemI*, int kind, void*, uintptr_t value) {
        if (kind == 2)
            s_names->push_back(reinterpret_cast<const char*>(value));
    };
    DiskFile file;
    ASSERT_EQ(TonalFileOpen(&file, path_.c_str(), 0, false, nullptr), RESULT_OK);
    EXPECT_EQ(Read(&file, 100), Slice(data_, 0, 100));
    ASSERT_EQ(TonalFileEnableAsync(&file, 1000, nullptr), RESULT_OK);
    // 1000 is raised to the 2048 bytes of the existing block, and the buffer holds two such
    // halves.
    EXPECT_EQ(file.blockSize, 2048u);
    EXPECT_EQ(file.bufferSize, 4096u);
    EXPECT_NE(file.fileThread, nullptr);
    EXPECT_EQ(file.fileThread->type, FILE_THREAD_SHARED);
    EXPECT_EQ(names, std::vector<std::string>{"Tonal file thread"});
    // Read on in odd pieces while the thread refills the other half.
    uint32_t at = 100;
    while (at < 10000) {
        // 777 does not divide 2048, so reads cross from one half to the other at changing offsets.
        // The last piece is 576 bytes, as 9900 = 12 x 777 + 576.
        uint32_t piece = 10000 - at < 777 ? 10000 - at : 777;
        ASSERT_EQ(Read(&file, piece), Slice(data_, at, piece)) << at;
        at += piece;
    }
    TonalResult result;
    EXPECT_EQ(Read(&file, 10, &result).size(), 0u);
    EXPECT_EQ(result, RESULT_FILE_EOF);
    // A seek back re-reads through the double buffer.
    TonalFileSeek(&file, 3333, 0);
    // Bytes 3333 to 6332 cross the boundaries at 4096 and 6144, so the read needs more than the
    // two halves filled first.
    EXPECT_EQ(Read(&file, 3000), Slice(data_, 3333, 3000));
    EXPECT_EQ(TonalFileClose(&file), RESULT_OK);
    EXPECT_EQ(file.fileThread, nullptr);
    // The callback writes to names through s_names, so it is removed before names goes out of
    // scope.
    TonalGetGlobals()->debugCallback = nullptr;
}

TEST_F(DiskFileTest, LargerAsyncBlocksAreMultiplesOfTheOldBlock) {
    DiskFile file;
    ASSERT_EQ(TonalFileOpen(&file, path_.c_str(), 0, false, nullptr), RESULT_OK);
    ASSERT_EQ(TonalFileEnableAsync(&file, 5000, nullptr), RESULT_OK);
    // 5000 is rounded down to two old blocks of 2048, where a request below one block is raised to
    // it.
    EXPECT_EQ(file.blockSize, 4096u);
    EXPECT_EQ(file.bufferSize, 8192u);
    // One call asks for more than the 8192 bytes of the double buffer, so halves must be refilled
    // while it runs.
    EXPECT_EQ(Read(&file, 9000), Slice(data_, 0, 9000));
    TonalFileClose(&file);
}

TEST(MemoryFile, ReadsSwapsAndUnscrambles) {
    std::vector<uint8_t> data = Pattern(64);
    MemoryFile file;
    ASSERT_EQ(TonalFileOpen(&file, data.data(), 64, false, nullptr), RESULT_OK);
    EXPECT_EQ(file.name[0], 0);  // the name is the data: never kept
    // Bytes are reversed within each element, so the element size of the read decides the result:
    // pairs in the first read, groups of four from byte 8 on in the second.
    file.flags |= FILE_SWAP_BYTES;
    std::vector<uint8_t> swapped = Read(&file, 8, nullptr, 2);
    EXPECT_EQ(swapped, (std::vector<uint8_t>{data[1], data[0], data[3], data[2], data[5], data[4], data[7], data[6]}));
    swapped = Read(&file, 8, nullptr, 4);
    EXPECT_EQ(swapped, (std::vector<uint8_t>{data[11], data[10], data[9], data[8], data[15], data[14], data[13],
                                              data[12]}));
    TonalFileClose(&file);
}

TEST(MemoryFile, KeyUnscramblesByPosition) {
    const char key[] = "k\x5a\xc3";
    // Mirrors the bits of a byte: 7 (00000111) becomes 0xE0 (11100000). Mirroring twice restores
    // the byte.
    auto reverse = [](uint8_t b) {
        uint8_t r = 0;
        for (int i = 0; i < 8; ++i)
            if (b & (1 << i))
                r = uint8_t(r | (0x80 >> i));
        return r;
    };
    std::vector<uint8_t> plain = Pattern(50), stored(50);
    for (size_t n = 0; n < plain.size(); ++n)
        stored[n] = uint8_t(reverse(plain[n]) ^ uint8_t(key[n % 3]));
    MemoryFile file;
    ASSERT_EQ(TonalFileOpen(&file, stored.data(), 50, false, key), RESULT_OK);
    EXPECT_EQ(file.keyLength, 3);
    EXPECT_EQ(Read(&file, 10), Slice(plain, 0, 10));
    // The key byte depends on the position in the file: byte 17 uses key[2], as 17 % 3 = 2. A key
    // counted from the start of each read would fail here.
    TonalFileSeek(&file, 17, 0);
    EXPECT_EQ(Read(&file, 20), Slice(plain, 17, 20));
    TonalFileClose(&file);
}

TEST(MemoryFile, NotSeekableAcceptsOnlyItsWindow) {
    std::vector<uint8_t> data = Pattern(10000);
    MemoryFile file;
    ASSERT_EQ(TonalFileOpen(&file, data.data(), 10000, false, nullptr), RESULT_OK);
    // Without this flag a seek is accepted only where buffered data or the next block can serve
    // it. Before the first refill that is the first block, bytes 0 to 2047.
    file.flags &= ~FILE_SEEKABLE;
    EXPECT_EQ(TonalFileSeek(&file, 2048, 0), RESULT_FILE_COULD_NOT_SEEK);  // before the first refill
    EXPECT_EQ(TonalFileSeek(&file, 100, 0), RESULT_OK);
    EXPECT_EQ(Read(&file, 3000), Slice(data, 100, 3000));
    // Reading to byte 3100 leaves block 2048 to 4095 in the buffer, with the next fill starting at
    // 4096. The window is then the held block and the one after it, 2048 to 6143, and the four
    // seeks below test both its ends.
    EXPECT_EQ(file.nextFillPos, 4096u);
    EXPECT_EQ(TonalFileSeek(&file, 2048, 0), RESULT_OK);
    EXPECT_EQ(TonalFileSeek(&file, 6143, 0), RESULT_OK);
    EXPECT_EQ(TonalFileSeek(&file, 2047, 0), RESULT_FILE_COULD_NOT_SEEK);
    EXPECT_EQ(TonalFileSeek(&file, 6144, 0), RESULT_FILE_COULD_NOT_SEEK);
    TonalFileClose(&file);
}

TEST(MemoryFile, UnbufferedReadsGoStraightThrough) {
    std::vector<uint8_t> data = Pattern(100);
    MemoryFile file;
    // The block size has to be zero before the open, because the open allocates the buffer.
    file.blockSize = 0;
    ASSERT_EQ(TonalFileOpen(&file, data.data(), 100, false, nullptr), RESULT_OK);
    EXPECT_EQ(file.bufferAlloc, nullptr);
    TonalFileSeek(&file, 90, 0);
    TonalResult result;
    EXPECT_EQ(Read(&file, 20, &result), Slice(data, 90, 10));
    EXPECT_EQ(result, RESULT_FILE_EOF);
    TonalFileClose(&file);
}

TEST(NullFile, OnlyThePositionMoves) {
    NullFile file;
    ASSERT_EQ(TonalFileOpen(&file, nullptr, 5000, false, nullptr), RESULT_OK);
    EXPECT_EQ(file.length, 5000u);
    TonalResult result;
    // Only the count is compared, since there are no contents to check.
    EXPECT_EQ(Read(&file, 3000, &result).size(), 3000u);
    EXPECT_EQ(result, RESULT_OK);
    TonalFileClose(&file);
}

namespace {

struct UserData {
    std::vector<uint8_t> bytes;
    uint32_t at = 0;
    int opens = 0, closes = 0, seeks = 0;
};
UserData* s_user;

}  // namespace

TEST(UserFile, CallerRoutinesAndObservers) {
    UserData user;
    user.bytes = Pattern(3000);
    s_user = &user;
    // The routines come in the order open, close, read, seek. The lambdas capture nothing so that
    // they convert to function pointers, and open finds its data through s_user because it has no
    // handle yet.
    UserFileRoutines routines = {
        [](const void*, int, uint32_t* size, void** handle, void** userData) {
            *size = uint32_t(s_user->bytes.size());
            *handle = s_user;
            *userData = s_user;
            ++s_user->opens;
            return RESULT_OK;
        },
        [](void*, void*) {
            ++s_user->closes;
            return RESULT_OK;
        },
        [](void* handle, void* buffer, uint32_t bytes, uint32_t* read, void*) {
            auto* u = static_cast<UserData*>(handle);
            uint32_t left = uint32_t(u->bytes.size()) - u->at;
            *read = bytes < left ? bytes : left;
            memcpy(buffer, u->bytes.data() + u->at, *read);
            u->at += *read;
            return *read < bytes ? RESULT_FILE_EOF : RESULT_OK;
        },
        [](void* handle, uint32_t offset, void*) {
            static_cast<UserData*>(handle)->at = offset;
            ++s_user->seeks;
            return RESULT_OK;
        },
    };
    static int s_observedReads, s_observedCloses;
    // The counters are static so that the observers can reach them without a capture; resetting
    // them lets the test run again in the same process.
    s_observedReads = s_observedCloses = 0;
    SystemI* system;
    ASSERT_EQ(SystemI::Create(&system), RESULT_OK);
    system->fileObservers.read = [](void*, void*, uint32_t, uint32_t, void*) {
        ++s_observedReads;
        return RESULT_OK;
    };
    system->fileObservers.close = [](void*, void*) {
        ++s_observedCloses;
        return RESULT_OK;
    };
    UserFile file(routines);
    // The observers belong to the system, so the file must know it before the open, and the system
    // is released only after the close has been observed.
    file.system = system;
    ASSERT_EQ(TonalFileOpen(&file, "stream", 0, false, nullptr), RESULT_OK);
    EXPECT_EQ(file.length, 3000u);
    EXPECT_STREQ(file.name, "stream");
    EXPECT_EQ(Read(&file, 2500), Slice(user.bytes, 0, 2500));
    // Byte 100 is in the first block, which reading on to byte 2500 has replaced, so the data has
    // to be fetched again through the seek routine.
    TonalFileSeek(&file, 100, 0);
    EXPECT_EQ(Read(&file, 10), Slice(user.bytes, 100, 10));
    EXPECT_GT(user.seeks, 0);
    EXPECT_GT(s_observedReads, 0);
    TonalFileClose(&file);
    EXPECT_EQ(user.opens, 1);
    EXPECT_EQ(user.closes, 1);
    EXPECT_EQ(s_observedCloses, 1);
    system->release();

    // With no routines at all, the open still succeeds on the length passed in.
    UserFile empty(UserFileRoutines{});
    EXPECT_EQ(TonalFileOpen(&empty, "x", 10, false, nullptr), RESULT_OK);
    TonalFileClose(&empty);
}

namespace {

// A stream of the pattern served by caller routines, without seeking.
struct Stream {
    std::vector<uint8_t> bytes;
    uint32_t at = 0;
    uint32_t failFrom = UINT32_MAX;  // reads from here on fail
};
Stream* s_stream;

UserFileRoutines StreamRoutines() {
    return UserFileRoutines{
        [](const void*, int, uint32_t*, void**, void**) { return RESULT_OK; },
        nullptr,
        [](void*, void* buffer, uint32_t bytes, uint32_t* read, void*) {
            uint32_t left = uint32_t(s_stream->bytes.size()) - s_stream->at;
            // Serves at most 1000 bytes a call, as a socket would.
            uint32_t n = bytes < left ? bytes : left;
            // A short count with RESULT_OK is not the end: filling a block of 2048 takes calls of
            // 1000, 1000 and 48 bytes.
            n = n < 1000 ? n : 1000;
            if (s_stream->at >= s_stream->failFrom) {
                *read = 0;
                return RESULT_FILE_BAD;
            }
            // Bytes before failFrom are still served, and the call after them fails. The check
            // above guarantees at < failFrom, so the subtraction cannot wrap.
            n = n < s_stream->failFrom - s_stream->at ? n : s_stream->failFrom - s_stream->at;
            memcpy(buffer, s_stream->bytes.data() + s_stream->at, n);
            s_stream->at += n;
            *read = n;
            return n == 0 ? RESULT_FILE_EOF : RESULT_OK;
        },
        nullptr,
    };
}

class StreamFile : public testing::Test {
protected:
    void SetUp() override {
        stream_.bytes = Pattern(9000);
        // The routines, which a file thread may call too, read through this pointer. stream_
        // outlives TearDown, so it still exists during TonalFileShutdown.
        s_stream = &stream_;
    }
    void TearDown() override { TonalFileShutdown(); }

    Stream stream_;
};

}  // namespace

TEST_F(StreamFile, UnknownLengthIsFoundAtTheEnd) {
    UserFile file(StreamRoutines());
    ASSERT_EQ(TonalFileOpen(&file, "stream", FILE_NO_LENGTH, false, nullptr), RESULT_OK);
    file.flags &= ~FILE_SEEKABLE;
    EXPECT_EQ(file.length, FILE_NO_LENGTH);
    std::vector<uint8_t> all;
    TonalResult result = RESULT_OK;
    while (result == RESULT_OK) {
        std::vector<uint8_t> piece = Read(&file, 1300, &result);
        // The piece is kept whatever the result, because the last bytes come with the end-of-file:
        // 9000 = 6 x 1300 + 1200. That short read is also what settles the unknown length.
        all.insert(all.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(result, RESULT_FILE_EOF);
    EXPECT_EQ(all, stream_.bytes);
    EXPECT_EQ(file.length, 9000u);
    TonalFileClose(&file);
}

TEST_F(StreamFile, SwitchToAsyncKeepsTheCarriedBlock) {
    UserFile file(StreamRoutines());
    ASSERT_EQ(TonalFileOpen(&file, "http://radio/stream", 9000, false, nullptr), RESULT_OK);
    file.flags &= ~FILE_SEEKABLE;
    EXPECT_EQ(Read(&file, 100), Slice(stream_.bytes, 0, 100));
    // The first read has already taken a whole block from the stream, and it cannot be fetched
    // again without a seek. The switch must move those bytes into the new buffer, or the reads
    // from byte 100 on would have a gap.
    ASSERT_EQ(TonalFileEnableAsync(&file, 4096, nullptr), RESULT_OK);
    EXPECT_EQ(file.blockSize, 4096u);
    ASSERT_NE(file.fileThread, nullptr);
    EXPECT_EQ(file.fileThread->type, FILE_THREAD_DEDICATED);
    uint32_t at = 100;
    while (at < 9000) {
        uint32_t piece = 9000 - at < 1234 ? 9000 - at : 1234;
        ASSERT_EQ(Read(&file, piece), Slice(stream_.bytes, at, piece)) << at;
        at += piece;
    }
    EXPECT_EQ(TonalFileClose(&file), RESULT_OK);
}

TEST_F(StreamFile, LentBufferIsCopiedOnTheSwitch) {
    std::vector<uint8_t> lent(2048);
    UserFile file(StreamRoutines());
    // A buffer set before the open is used as it is, so nothing is allocated. It holds one block
    // of 2048 bytes, too little for two halves.
    file.buffer = lent.data();
    ASSERT_EQ(TonalFileOpen(&file, "stream", 9000, false, nullptr), RESULT_OK);
    file.flags &= ~FILE_SEEKABLE;
    EXPECT_EQ(file.bufferAlloc, nullptr);
    EXPECT_EQ(Read(&file, 10), Slice(stream_.bytes, 0, 10));
    ASSERT_EQ(TonalFileEnableAsync(&file, 2048, lent.data()), RESULT_OK);
    // The file has moved to a buffer of its own. Bytes 10 to 2047 had been fetched into the lent
    // one, so the read below matches only if they were copied.
    EXPECT_NE(file.buffer, lent.data());
    EXPECT_EQ(Read(&file, 8990), Slice(stream_.bytes, 10, 8990));
    TonalFileClose(&file);
}

// The switch's first read-ahead runs past what was asked for; its failure is
// the next read's, not the switch's.
TEST_F(StreamFile, AFailedFirstReadAheadIsReportedByTheReadThatNeedsIt) {
    // The first read takes bytes 0 to 2047. The read-ahead of the switch then gets 952 more, up to
    // byte 3000, and fails on the following call.
    stream_.failFrom = 3000;
    UserFile file(StreamRoutines());
    ASSERT_EQ(TonalFileOpen(&file, "stream", 9000, false, nullptr), RESULT_OK);
    file.flags &= ~FILE_SEEKABLE;
    EXPECT_EQ(Read(&file, 100), Slice(stream_.bytes, 0, 100));
    ASSERT_EQ(TonalFileEnableAsync(&file, 4096, nullptr), RESULT_OK);
    std::vector<uint8_t> out(100);
    uint32_t count = 0;
    // The switch returned RESULT_OK, so the stored failure must come out here, and the close after
    // it still succeeds.
    EXPECT_EQ(TonalFileRead(&file, out.data(), 1, 100, &count), RESULT_FILE_BAD);
    EXPECT_EQ(TonalFileClose(&file), RESULT_OK);
}
