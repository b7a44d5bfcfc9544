#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "base/compress/cmpapi.h"
#include "base/compress/cmphuff.h"
#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/os/win32/exe/w9x/w9xthreadtest.h"
#include "base/rtl/exe/exefileint.h"
#include "base/rtl/exe/exefiletest.h"
#include "base/rtl/exe/tests/filetest.h"

namespace {


class ArchiveMgrTest : public FileTest {
protected:
    void SetUp() override { m_path = Path(L"archive.dat"); }
    void TearDown() override {
        if (m_mgr)
            ArchiveMgrRelease(m_mgr);
        FileTest::TearDown();
    }

    void Open(unsigned flags = READ_WRITE) {
        unsigned error = 0xDEAD;
        m_mgr = ArchiveMgrOpen(m_path.c_str(), flags, &error, nullptr);
        ASSERT_TRUE(m_mgr) << error;
        EXPECT_EQ(error, 0u);
    }
    void Reopen(unsigned flags = READ_WRITE) {
        ArchiveMgrRelease(m_mgr);
        m_mgr = nullptr;
        ASSERT_TRUE(FileTestWaitClosed(m_path));
        Open(flags);
    }
    void Write(unsigned fileId, unsigned stream, const Bytes& bytes, unsigned flags = 0) {
        bool opened = false;
        ArchiveMgrWrite(m_mgr, fileId, stream, bytes.data(), (unsigned)bytes.size(), flags, &opened);
        EXPECT_TRUE(opened);
        ArchiveMgrCloseFile(m_mgr, fileId, stream, &opened);
        EXPECT_FALSE(opened);
    }
    // Stored bytes with a trailer of the caller's making.
    void WriteStored(unsigned fileId, unsigned stream, const Bytes& stored, unsigned extraBytes) {
        FileData* data = FileDataCreate((unsigned)stored.size(), extraBytes);
        memcpy(data->m_bytes, stored.data(), stored.size());
        bool opened = false;
        {
            CCritSectLock lock(FileMgrLock());
            ArchiveMgrWriteStored(m_mgr, fileId, stream, data, &opened);
        }
        FileDataRelease(data);
        ArchiveMgrCloseFile(m_mgr, fileId, stream, &opened);
    }
    // Contents read by a fresh open, or nothing when absent.
    bool Read(unsigned fileId, unsigned stream, Bytes* out) {
        bool opened = false;
        bool found = ArchiveMgrOpenFile(m_mgr, fileId, stream, FILE_OPEN_READ, &opened);
        if (!found)
            return false;
        EXPECT_TRUE(opened);
        unsigned bytes = 0;
        const uint8_t* data = (const uint8_t*)ArchiveMgrRead(m_mgr, fileId, stream, &bytes);
        out->assign(data, data + bytes);
        EXPECT_EQ(data[bytes], 0);
        EXPECT_EQ(data[bytes + 1], 0);
        ArchiveMgrFreeData(data);
        ArchiveMgrCloseFile(m_mgr, fileId, stream, &opened);
        return true;
    }
    // Files 7 and 8 written, a byte of 7's stored bytes changed on disk, and
    // the archive opened again.
    void OpenWithSevenDamaged() {
        Open();
        Write(7, 0, FileTestText(20000));
        Write(8, 0, FileTestText(5000, 3));
        ArchiveFileRecord r = Record(7, 0);
        ArchiveMgrRelease(m_mgr);
        m_mgr = nullptr;
        ASSERT_TRUE(FileTestWaitClosed(m_path));
        FileTestWriteDisk(m_path, {0x55}, r.offset + 10, false);
        Open();
    }
    ArchiveFileRecord Record(unsigned fileId, unsigned stream) {
        TArray<ArchiveFileRecord> records;
        ArchiveMgrEnumFiles(m_mgr, &records);
        for (const ArchiveFileRecord& r : records) {
            if (r.lowestId <= fileId && fileId <= r.highestId && r.stream == stream)
                return r;
        }
        ADD_FAILURE() << "no record";
        return {};
    }

    std::wstring m_path;
    ArchiveMgr* m_mgr = nullptr;
};

TEST_F(ArchiveMgrTest, NewArchiveHoldsWhatIsWritten) {
    Open();
    Bytes text = FileTestText(300000);
    Bytes noise = FileTestNoise(5000);
    Write(1, 0, text);
    Write(1, 3, noise);
    Write(2, 0, {});
    Write(3, 0, FileTestText(100000, 9), ARCHIVEMGR_WRITE_RAW);
    Bytes got;
    EXPECT_TRUE(Read(1, 0, &got));
    EXPECT_EQ(got, text);
    Reopen();
    EXPECT_TRUE(Read(1, 0, &got));
    EXPECT_EQ(got, text);
    EXPECT_TRUE(Read(1, 3, &got));
    EXPECT_EQ(got, noise);
    EXPECT_TRUE(Read(2, 0, &got));
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(Read(3, 0, &got));
    EXPECT_EQ(got, FileTestText(100000, 9));
    EXPECT_FALSE(Read(1, 1, &got));
    EXPECT_FALSE(Read(4, 0, &got));
    EXPECT_TRUE(ArchiveMgrFileExists(m_mgr, 1, 3));
    EXPECT_FALSE(ArchiveMgrFileExists(m_mgr, 1, 2));
}

// Compressible data carries the 8-byte size trailer; data that does not
// compress, and raw writes, are stored as they are.
TEST_F(ArchiveMgrTest, StoredFormKnownAnswer) {
    Open();
    Bytes text = FileTestText(100000);
    Write(1, 0, text);
    Write(2, 0, FileTestNoise(1000));
    Write(3, 0, text, ARCHIVEMGR_WRITE_RAW);
    Write(4, 0, {1, 2, 3, 4, 5, 6, 7});
    ArchiveFileRecord r = Record(1, 0);
    EXPECT_LT(r.size, text.size() / 2);
    ArchiveMgrRelease(m_mgr);
    m_mgr = nullptr;
    ASSERT_TRUE(FileTestWaitClosed(m_path));
    Bytes disk = FileTestReadDisk(m_path);
    Open();
    ASSERT_LE(r.offset + r.size, disk.size());
    // A record's size counts the trailer twice: stored bytes plus the trailer's length.
    const uint8_t* trailer = disk.data() + r.offset + r.size - 16;
    const uint8_t expected[8] = {8, 0, 0x01, 0x80, 0xA0, 0x86, 0x01, 0x00};  // 100000 = 0x186A0
    EXPECT_EQ(0, memcmp(trailer, expected, 8));
    EXPECT_EQ(Record(2, 0).size, 1000u);
    EXPECT_EQ(Record(3, 0).size, 100000u);
    EXPECT_EQ(Record(4, 0).size, 7u);
}

TEST_F(ArchiveMgrTest, TrailerRecords) {
    Open();
    Bytes payload = FileTestNoise(40);
    struct Case {
        Bytes trailer;
        bool valid;
    };
    const Case cases[] = {
        {{}, true},
        {{6, 0, 0x34, 0x12, 0xAA, 0xBB}, true},               // unknown optional record: skipped
        {{4, 0, 0x00, 0x10, 4, 0, 0x01, 0x00}, true},          // two empty optional records
        {{8, 0, 0x02, 0x80, 0, 0, 0, 0}, false},               // unknown required record
        {{6, 0, 0x01, 0x80, 40, 0}, false},                    // size record of the wrong size
        {{9, 0, 0x34, 0x12, 1, 2, 3, 4}, false},               // runs past the trailer
        {{4, 0, 0x34, 0x12, 7, 7}, false},                     // does not end exactly
        {{8, 0, 0x01, 0x80, 0xFF, 0xFF, 0xFF, 0x7F}, false},   // huge uncompressed size
        {{8, 0, 0x01, 0x80, 10, 0, 0, 0}, false},              // smaller than the payload
    };
    CFileTestLog log;
    unsigned fileId = 1;
    for (const Case& c : cases) {
        Bytes stored = payload;
        stored.insert(stored.end(), c.trailer.begin(), c.trailer.end());
        WriteStored(fileId, 0, stored, (unsigned)c.trailer.size());
        Bytes got;
        EXPECT_TRUE(Read(fileId, 0, &got));
        EXPECT_EQ(got, c.valid ? payload : Bytes()) << fileId;
        ++fileId;
    }
    EXPECT_TRUE(log.Saw(L"File 0x4 stream 0x0 is corrupt"));
}

// Bits most significant first in 32-bit little-endian words, as compressed
// streams hold them.
class CStreamBits {
public:
    void Put(uint32_t value, unsigned bits) {
        for (unsigned i = bits; i--;) {
            if (m_used % 32 == 0)
                m_words.push_back(0);
            m_words.back() |= ((value >> i) & 1) << (31 - m_used % 32);
            ++m_used;
        }
    }
    void PutPair(unsigned run, unsigned length) {
        const CmpHuffCode& code = CmpHuffPairCodes()[(run - 1) << 5 | length];
        Put(code.value, code.bitCount);
    }
    Bytes Take() const {
        Bytes out(m_words.size() * 4);
        for (size_t i = 0; i < m_words.size(); ++i)
            LePut32(out.data() + 4 * i, m_words[i]);
        return out;
    }

private:
    std::vector<uint32_t> m_words;
    unsigned m_used = 0;
};

// The most a stream's bytes can expand to: a block whose only symbol is the
// longest match, which costs no bits, after a block of zero bytes to copy from.
Bytes DensestStream(unsigned* expandedBytes) {
    CStreamBits bits;
    bits.Put(0, 4);    // window mode
    bits.Put(15, 4);   // matches of at least 16 bytes
    bits.Put(1, 16);   // literal/length code: symbol 0 alone
    bits.PutPair(1, 0);
    bits.Put(0, 16);   // no distance code: every distance is 1
    bits.Put(0, 4);    // 4096 symbols
    bits.Put(285, 16); // literal/length code: symbol 284 (255 + 16 bytes) alone
    for (unsigned i = 0; i < 35; ++i)
        bits.PutPair(8, 0);
    bits.PutPair(5, 0);
    bits.Put(0, 16);
    bits.Put(15, 4);   // 65536 symbols
    *expandedBytes = 4096 + 65536 * 271;
    return bits.Take();
}

// A size trailer cannot claim more than its payload can expand to: such a
// stream is corrupt before anything of that size is allocated or decoded.
TEST_F(ArchiveMgrTest, ClaimedSizeBoundedByWhatThePayloadHolds) {
    Open();
    unsigned densestBytes;
    const Bytes densest = DensestStream(&densestBytes);
    ASSERT_EQ(densest.size(), 36u);
    struct Case {
        Bytes payload;
        unsigned claimed;
        bool valid;
    };
    const Case cases[] = {
        {densest, densestBytes, true},
        {densest, 2 * densestBytes, false},
        {{}, FILE_MAX_BYTES, false},
        {Bytes(4), FILE_MAX_BYTES, false},
        {Bytes(4), 4096, false},  // too short for a single block
        {Bytes(8), FILE_MAX_BYTES, false},
        {densest, FILE_MAX_BYTES, false},
    };
    CFileTestLog log;
    unsigned decodesBefore = ArchiveMgrTestDecodeCount();
    unsigned fileId = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(fileId);
        Bytes stored = c.payload;
        stored.resize(stored.size() + 8);
        uint8_t* trailer = stored.data() + c.payload.size();
        LePut16(trailer, 8);
        LePut16(trailer + 2, 0x8001);
        LePut32(trailer + 4, c.claimed);
        WriteStored(fileId, 0, stored, 8);
        Bytes got;
        EXPECT_TRUE(Read(fileId, 0, &got));
        if (c.valid) {
            ASSERT_EQ(got.size(), c.claimed);
            EXPECT_EQ(std::count(got.begin(), got.end(), 0), (ptrdiff_t)got.size());
        } else
            EXPECT_TRUE(got.empty());
        ++fileId;
    }
    EXPECT_EQ(ArchiveMgrTestDecodeCount() - decodesBefore, 1u);  // the valid stream alone
    EXPECT_TRUE(log.Saw(L"File 0x2 stream 0x0 is corrupt"));
}

// A stream the compressor made of the data is kept as it came, behind the
// size trailer; one that saves nothing, or that could not expand to the data,
// gives way to the data stored as ArchiveMgrWrite stores it.
TEST_F(ArchiveMgrTest, WritePackedKeepsTheCompressorsStream) {
    Open();
    const Bytes text = FileTestText(100000), noise = FileTestNoise(1000), small = FileTestText(5000, 4);
    Bytes packed(text.size());
    unsigned packedBytes = (unsigned)text.size();
    CmpCompress(packed.data(), &packedBytes, text.data(), (unsigned)text.size(), nullptr, 0);
    packed.resize(packedBytes);
    ASSERT_LT(packedBytes + 8, text.size());
    const Bytes tooShort(4);  // not even one block
    // A stream of our own making, not the compressor's: kept as it came.
    unsigned densestBytes;
    const Bytes densest = DensestStream(&densestBytes);
    const Bytes zeros(densestBytes);
    auto write = [&](unsigned fileId, const Bytes& data, const Bytes* stream) {
        bool opened = false;
        EXPECT_TRUE(ArchiveMgrWritePacked(m_mgr, fileId, 0, data.data(), (unsigned)data.size(),
                                          stream ? stream->data() : nullptr, stream ? (unsigned)stream->size() : 0,
                                          &opened));
        ArchiveMgrCloseFile(m_mgr, fileId, 0, &opened);
    };
    write(1, text, &packed);
    write(2, noise, &noise);
    write(3, small, &tooShort);
    write(4, small, nullptr);
    Write(5, 0, small);
    write(6, zeros, &densest);
    const ArchiveFileRecord r = Record(1, 0);
    EXPECT_EQ(r.size, packedBytes + 16);  // the trailer counts twice
    EXPECT_EQ(Record(2, 0).size, 1000u);
    EXPECT_EQ(Record(3, 0).size, Record(5, 0).size);
    EXPECT_EQ(Record(4, 0).size, Record(5, 0).size);
    const ArchiveFileRecord d = Record(6, 0);
    EXPECT_EQ(d.size, densest.size() + 16);
    ArchiveMgrRelease(m_mgr);
    m_mgr = nullptr;
    ASSERT_TRUE(FileTestWaitClosed(m_path));
    const Bytes disk = FileTestReadDisk(m_path);
    ASSERT_LE(r.offset + packedBytes + 8, disk.size());
    EXPECT_TRUE(Bytes(disk.begin() + r.offset, disk.begin() + r.offset + packedBytes) == packed);
    const uint8_t trailer[8] = {8, 0, 0x01, 0x80, 0xA0, 0x86, 0x01, 0x00};  // 100000 = 0x186A0
    EXPECT_EQ(0, memcmp(disk.data() + r.offset + packedBytes, trailer, 8));
    ASSERT_LE(d.offset + densest.size(), disk.size());
    EXPECT_TRUE(Bytes(disk.begin() + d.offset, disk.begin() + d.offset + densest.size()) == densest);
    Open();
    Bytes got;
    EXPECT_TRUE(Read(1, 0, &got));
    EXPECT_TRUE(got == text);
    EXPECT_TRUE(Read(2, 0, &got));
    EXPECT_EQ(got, noise);
    EXPECT_TRUE(Read(3, 0, &got));
    EXPECT_EQ(got, small);
    EXPECT_TRUE(Read(6, 0, &got));
    EXPECT_TRUE(got == zeros);
}

// A damaged stream reads as nothing, and the next open checks every stream.
TEST_F(ArchiveMgrTest, CrcMismatchIsCorruptAndRepaired) {
    ASSERT_NO_FATAL_FAILURE(OpenWithSevenDamaged());
    CFileTestLog log;
    Bytes got = {1};
    EXPECT_TRUE(Read(7, 0, &got));
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(log.Saw(L"File 0x7 stream 0x0 is corrupt"));
    Reopen();
    EXPECT_FALSE(ArchiveMgrFileExists(m_mgr, 7, 0));
    EXPECT_TRUE(Read(8, 0, &got));
    EXPECT_EQ(got, FileTestText(5000, 3));
}

const DWORD HELD_WAIT_MS = 10000;

// Keeps both I/O workers busy until it ends (or a time-out, a failure), so
// that whatever is queued meanwhile stays pending.
class CHeldWorkers : public CExeOpTarget {
public:
    CHeldWorkers() {
        for (Hold& hold : m_holds) {
            hold.started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            hold.key = ExeQueueOp(this, &hold);
        }
        for (Hold& hold : m_holds)
            EXPECT_EQ(WaitForSingleObject(hold.started, HELD_WAIT_MS), WAIT_OBJECT_0);
    }
    ~CHeldWorkers() {
        SetEvent(m_release);
        for (Hold& hold : m_holds) {
            EXPECT_TRUE(IoFileWaitOp(nullptr, hold.key, HELD_WAIT_MS));
            CloseHandle(hold.started);
        }
        CloseHandle(m_release);
        EXPECT_FALSE(m_timedOut) << "held until the time-out";
    }
    void OpAddRef() override {}
    void OpRelease() override {}
    void OpExecute(void* arg, CritSect* workerLock, unsigned, FIoFileNotify) override {
        CritSectLeave(workerLock);
        SetEvent(((Hold*)arg)->started);
        if (WaitForSingleObject(m_release, HELD_WAIT_MS) != WAIT_OBJECT_0)
            m_timedOut = true;
    }
    void OpComplete(void*) override {}
    bool OpNotifies(const void*) const override { return false; }
    bool OpMayPass(const void*, const void*) const override { return false; }

private:
    struct Hold {
        HANDLE started;
        unsigned key;
    } m_holds[2];
    HANDLE m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> m_timedOut{false};
};

// A reader carries out a read no worker has started itself, and checks it as
// a worker would.
TEST_F(ArchiveMgrTest, ReaderCarriesOutAPendingReadWithItsCheck) {
    ASSERT_NO_FATAL_FAILURE(OpenWithSevenDamaged());
    CFileTestLog log;
    Bytes got;
    {
        CHeldWorkers held;
        unsigned readsBefore = ArchiveMgrTestReadCount();
        EXPECT_TRUE(Read(8, 0, &got));
        EXPECT_EQ(got, FileTestText(5000, 3));
        EXPECT_TRUE(Read(7, 0, &got));
        EXPECT_TRUE(got.empty());
        EXPECT_EQ(ArchiveMgrTestReadCount() - readsBefore, 2u);
    }
    EXPECT_TRUE(log.Saw(L"File 0x7 stream 0x0 is corrupt"));
}

// Both I/O workers asleep: a stream read queued now waits for its reader,
// or for a worker once something hands it over.
bool WorkersAsleep() {
    for (DWORD start = GetTickCount(); GetTickCount() - start < HELD_WAIT_MS; Sleep(1)) {
        if (W9xTestSleepingWorkers() == 2)
            return true;
    }
    return false;
}

// A stream written, the archive opened again, and the stream opened for
// reading while both workers sleep: its read waits for whoever asks for it.
class ArchiveMgrUnreadTest : public ArchiveMgrTest {
protected:
    void OpenUnread(unsigned fileId) {
        Open();
        Write(fileId, 0, FileTestText(30000));
        Reopen();
        ASSERT_TRUE(WorkersAsleep());
        ASSERT_TRUE(ArchiveMgrOpenFile(m_mgr, fileId, 0, FILE_OPEN_READ, &m_opened));
    }
    bool m_opened = false;
};

// A loader that only looks whether its stream is loaded gets it read.
TEST_F(ArchiveMgrUnreadTest, StreamLookedAtIsReadByAWorker) {
    ASSERT_NO_FATAL_FAILURE(OpenUnread(40));
    bool loaded = false;
    for (DWORD start = GetTickCount(); !loaded && GetTickCount() - start < HELD_WAIT_MS; Sleep(1))
        loaded = ArchiveMgrIsLoaded(m_mgr, 40, 0);
    EXPECT_TRUE(loaded);
    ArchiveMgrCloseFile(m_mgr, 40, 0, &m_opened);
}

// The read of a stream closed unread still lands, and the archive closes.
TEST_F(ArchiveMgrUnreadTest, StreamClosedUnreadLetsTheArchiveClose) {
    ASSERT_NO_FATAL_FAILURE(OpenUnread(41));
    ArchiveMgrCloseFile(m_mgr, 41, 0, &m_opened);
    ArchiveMgrRelease(m_mgr);
    m_mgr = nullptr;
    EXPECT_TRUE(FileTestWaitClosed(m_path));
}

TEST_F(ArchiveMgrTest, OpenFileFlags) {
    Open();
    Write(5, 0, FileTestText(1000));
    bool opened = false;
    EXPECT_TRUE(ArchiveMgrOpenFile(m_mgr, 5, 0, 0, &opened));
    EXPECT_FALSE(ArchiveMgrOpenFile(m_mgr, 6, 0, 0, &opened));
    EXPECT_TRUE(ArchiveMgrOpenFile(m_mgr, 6, 0, FILE_OPEN_WRITE, &opened));
    EXPECT_FALSE(opened);
    EXPECT_FALSE(ArchiveMgrFileExists(m_mgr, 6, 0));
    EXPECT_FALSE(ArchiveMgrOpenFile(m_mgr, 6, 0, FILE_OPEN_READ, &opened));
    EXPECT_TRUE(ArchiveMgrOpenFile(m_mgr, 6, 0, READ_WRITE, &opened));
    EXPECT_FALSE(opened);
}

TEST_F(ArchiveMgrTest, LinkDeleteAndRanges) {
    Open();
    Write(10, 0, FileTestText(3000));
    EXPECT_TRUE(ArchiveMgrLinkFile(m_mgr, 12, 10));
    EXPECT_FALSE(ArchiveMgrLinkFile(m_mgr, 13, 99));
    unsigned lowest, highest;
    EXPECT_TRUE(ArchiveMgrGetLinkedIdRange(m_mgr, 12, &lowest, &highest));
    EXPECT_EQ(lowest, 10u);
    EXPECT_EQ(highest, 12u);
    EXPECT_TRUE(ArchiveMgrDeleteFile(m_mgr, 10));
    Bytes got;
    EXPECT_TRUE(Read(12, 0, &got));
    EXPECT_EQ(got, FileTestText(3000));
    EXPECT_TRUE(ArchiveMgrDeleteFile(m_mgr, 12));
    EXPECT_FALSE(ArchiveMgrGetLinkedIdRange(m_mgr, 12, &lowest, &highest));
    EXPECT_FALSE(ArchiveMgrDeleteFile(m_mgr, 12));
}

// The open stream keeps what it read; the log says what happened.
TEST_F(ArchiveMgrTest, DeletedWhileOpen) {
    Open();
    Write(11, 0, FileTestText(4000));
    bool opened = false;
    ASSERT_TRUE(ArchiveMgrOpenFile(m_mgr, 11, 0, FILE_OPEN_READ, &opened));
    CFileTestLog log;
    EXPECT_TRUE(ArchiveMgrDeleteFile(m_mgr, 11));
    unsigned bytes = 0;
    const void* data = ArchiveMgrRead(m_mgr, 11, 0, &bytes);
    EXPECT_TRUE(ArchiveMgrIsLoaded(m_mgr, 11, 0));
    EXPECT_TRUE(log.Saw(L"File 0xb stream 0x0 deleted while open for reading"));
    EXPECT_EQ(Bytes((const uint8_t*)data, (const uint8_t*)data + bytes), FileTestText(4000));
    ArchiveMgrFreeData(data);
    ArchiveMgrCloseFile(m_mgr, 11, 0, &opened);
}

// Readers of the old contents keep them; new reads get the new ones.
TEST_F(ArchiveMgrTest, RewriteWhileHeld) {
    Open();
    Bytes first = FileTestText(50000, 1);
    Bytes second = FileTestText(60000, 2);
    Write(20, 0, first);
    bool opened = false;
    ASSERT_TRUE(ArchiveMgrOpenFile(m_mgr, 20, 0, READ_WRITE, &opened));
    unsigned bytes;
    const uint8_t* old = (const uint8_t*)ArchiveMgrRead(m_mgr, 20, 0, &bytes);
    ArchiveMgrWrite(m_mgr, 20, 0, second.data(), (unsigned)second.size(), 0, &opened);
    EXPECT_EQ(Bytes(old, old + bytes), first);
    const uint8_t* now = (const uint8_t*)ArchiveMgrRead(m_mgr, 20, 0, &bytes);
    EXPECT_EQ(Bytes(now, now + bytes), second);
    ArchiveMgrFreeData(old);
    ArchiveMgrFreeData(now);
    ArchiveMgrCloseFile(m_mgr, 20, 0, &opened);
}

// Many threads reading one stream share one read and one decompression.
TEST_F(ArchiveMgrTest, ConcurrentReadersShareOneDecode) {
    Open();
    Bytes text = FileTestText(600000);
    Write(30, 0, text);
    Reopen();
    bool opened = false;
    unsigned readsBefore = ArchiveMgrTestReadCount();
    unsigned decodesBefore = ArchiveMgrTestDecodeCount();
    ASSERT_TRUE(ArchiveMgrOpenFile(m_mgr, 30, 0, FILE_OPEN_READ, &opened));
    const unsigned THREADS = 6;
    std::vector<std::thread> threads;
    std::vector<int> good(THREADS);
    for (unsigned t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            bool mine = false;
            ArchiveMgrOpenFile(m_mgr, 30, 0, FILE_OPEN_READ, &mine);
            unsigned bytes;
            const uint8_t* data = (const uint8_t*)ArchiveMgrRead(m_mgr, 30, 0, &bytes);
            good[t] = bytes == text.size() && !memcmp(data, text.data(), bytes);
            ArchiveMgrFreeData(data);
            ArchiveMgrCloseFile(m_mgr, 30, 0, &mine);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ArchiveMgrCloseFile(m_mgr, 30, 0, &opened);
    EXPECT_EQ(std::count(good.begin(), good.end(), 1), (long)THREADS);
    EXPECT_EQ(ArchiveMgrTestReadCount() - readsBefore, 1u);
    EXPECT_EQ(ArchiveMgrTestDecodeCount() - decodesBefore, 1u);
}

TEST_F(ArchiveMgrTest, ReadOnlyArchive) {
    Open();
    Write(1, 0, FileTestText(100));
    Reopen(FILE_OPEN_READ);
    Bytes got;
    EXPECT_TRUE(Read(1, 0, &got));
    EXPECT_EQ(got, FileTestText(100));
    EXPECT_FALSE(ArchiveMgrDeleteFile(m_mgr, 1));
    unsigned error = 0;
    EXPECT_FALSE(ArchiveMgrOpen(m_path.c_str(), READ_WRITE, &error, nullptr));
    EXPECT_NE(error, 0u);
}

TEST_F(ArchiveMgrTest, NotAnArchive) {
    FileTestWriteDisk(m_path, FileTestNoise(3000));
    unsigned error = 0;
    EXPECT_FALSE(ArchiveMgrOpen(m_path.c_str(), FILE_OPEN_READ, &error, nullptr));
    EXPECT_EQ(error, FILE_ERROR_NOT_ARCHIVE);
    ASSERT_TRUE(FileTestWaitClosed(m_path));
    // Writable: the old file is kept aside and a new archive takes its place.
    Open();
    EXPECT_EQ(FileTestReadDisk(m_path + L".bad"), FileTestNoise(3000));
    Write(1, 0, FileTestText(10));
}

// Changes held back by auto-commit off are committed when the archive closes.
TEST_F(ArchiveMgrTest, CloseCommitsPendingChanges) {
    Open();
    Write(1, 0, FileTestText(3000, 1));
    ArchiveMgrSetAutoCommit(m_mgr, false);
    Write(2, 0, FileTestText(4000, 2));
    EXPECT_TRUE(ArchiveMgrLinkFile(m_mgr, 3, 1));
    EXPECT_TRUE(ArchiveMgrDeleteFile(m_mgr, 1));
    Reopen();
    Bytes got;
    EXPECT_TRUE(Read(2, 0, &got));
    EXPECT_EQ(got, FileTestText(4000, 2));
    EXPECT_TRUE(Read(3, 0, &got));
    EXPECT_EQ(got, FileTestText(3000, 1));
    EXPECT_FALSE(ArchiveMgrFileExists(m_mgr, 1, 0));
}

TEST_F(ArchiveMgrTest, SamePathSharesManager) {
    Open();
    unsigned error;
    ArchiveMgr* again = ArchiveMgrOpen(m_path.c_str(), FILE_OPEN_READ, &error, nullptr);
    EXPECT_EQ(again, m_mgr);
    ArchiveMgrRelease(again);
}

}  // namespace
