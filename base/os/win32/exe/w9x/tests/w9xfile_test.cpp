/*
 * Checks the asynchronous file layer with real files in the temp folder, both for transfers done
 * at once and for those queued for worker threads. A queued operation returns a key; the fixture's
 * notification procedure records what it is told under a lock, and the tests look the record up by
 * that key or wait for the operation itself. Tests that need an operation to stay pending hold the
 * workers first. A file's handle can outlive its close until the last operation lets go, so tests
 * that open the same path again wait for that where it matters.
 */
#include "base/os/win32/exe/w9x/w9xfile.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/core/exeheaptest.h"
#include "base/os/win32/exe/exeio.h"
#include "base/os/win32/exe/w9x/tests/w9xtest.h"
#include "base/os/win32/osfile.h"
#include "base/os/win32/osfiletest.h"

namespace {

// The high half of this offset is 1 and the low half 0x40000000, so a transfer that lost the high
// half would land at 1 GiB.
const uint64_t BEYOND_4GIB = 0x140000000ull;  // 5 GiB

// What the notification procedure saw, one entry per call.
struct Seen {
    IoFile* file;
    unsigned kind;
    // Copied by value, so tests can look at it after the notification call has returned.
    IoFileOpInfo info;
    uintptr_t fileUser;
};

class IoFileTest : public W9xTest {
protected:
    // The process id and a running number keep test programs that run side by side, and successive
    // tests, off each other's files. The recorded state is static, as the notification procedure
    // is a plain function, and so has to be reset here.
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        OsGetTempPath(MAX_PATH, temp);
        m_path = std::wstring(temp) + L"qm-iofile-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(s_serial++) + L".bin";
        s_seen.clear();
        s_notified = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        InitializeCriticalSection(&s_seenLock);
    }
    // The event and the lock go away here, so no notification may come later: a test has to wait
    // for the operations it queued with one.
    void TearDown() override {
        OsDeleteFile(m_path.c_str());
        CloseHandle(s_notified);
        DeleteCriticalSection(&s_seenLock);
    }

    // The error starts as a value no open is expected to give, so a result that was not written
    // shows. File and error are separate answers: a file opened read-only for want of sharing
    // comes back together with an error. 0x5EED is the file's user value that notifications must
    // show.
    IoFile* Open(unsigned flags, unsigned expectError = FILE_SUCCESS, uint64_t* size = nullptr) {
        unsigned error = 0xDEAD;
        IoFile* file = IoFileOpen(m_path.c_str(), Notify, &error, flags, 0x5EED, size);
        EXPECT_EQ(error, expectError);
        return file;
    }
    // Waits for the notification of this key.
    Seen Notified(unsigned key) {
        for (DWORD start = GetTickCount(); GetTickCount() - start < GENEROUS_MS;) {
            {
                EnterCriticalSection(&s_seenLock);
                for (const Seen& seen : s_seen) {
                    if (seen.info.key == key) {
                        // Copied inside the lock, because a new record may move the vector's
                        // storage.
                        Seen copy = seen;
                        LeaveCriticalSection(&s_seenLock);
                        return copy;
                    }
                }
                LeaveCriticalSection(&s_seenLock);
            }
            WaitForSingleObject(s_notified, 100);
        }
        ADD_FAILURE() << "no notification for key " << key;
        return {};
    }

    // Runs on whichever thread carries out the operation. The hook is called inside the lock, so
    // whoever finds the record through Notified() knows the hook has finished; the event is set
    // after the lock is free, so a woken waiter need not queue for it.
    static void Notify(IoFile* file, unsigned kind, IoFileOpInfo* info, uintptr_t* fileUser) {
        EnterCriticalSection(&s_seenLock);
        s_seen.push_back({file, kind, *info, *fileUser});
        if (s_onNotify)
            s_onNotify(s_seen.back());
        LeaveCriticalSection(&s_seenLock);
        SetEvent(s_notified);
    }

    std::wstring m_path;
    static inline unsigned s_serial;
    static inline std::vector<Seen> s_seen;
    static inline HANDLE s_notified;
    static inline CRITICAL_SECTION s_seenLock;
    // Null except while a test has set it. That test has to clear it again, as SetUp does not.
    static inline void (*s_onNotify)(Seen& seen);
};

TEST_F(IoFileTest, ImmediateWriteAndReadAndReadPastTheEnd) {
    IoFile* file = Open(IO_FILE_OPEN_WRITE);
    ASSERT_TRUE(file);
    unsigned error = 0xDEAD;
    // An immediate operation has no key and returns 0; its outcome comes through `error`.
    EXPECT_EQ(IoFileWrite(file, 0, "abcdef", 6, IO_FILE_NOW, 0, &error), 0u);
    EXPECT_EQ(error, FILE_SUCCESS);
    char buffer[10];
    // The filler tells bytes the read wrote from bytes it left alone.
    memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(IoFileRead(file, 2, buffer, 4, IO_FILE_NOW, 0, &error), 0u);
    EXPECT_EQ(error, FILE_SUCCESS);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    // Past the end: the missing bytes are zeros, and the caller learns it came up short.
    memset(buffer, 'x', sizeof(buffer));
    // The file has 6 bytes, so 6 bytes from offset 4 give "ef" and four zeros.
    EXPECT_EQ(IoFileRead(file, 4, buffer, 6, IO_FILE_NOW, 0, &error), 0u);
    EXPECT_EQ(error, FILE_ERROR_SHORT);
    EXPECT_EQ(std::string(buffer, 6), std::string("ef\0\0\0\0", 6));
    IoFileClose(file, IO_FILE_DONT_TRUNCATE);
}

TEST_F(IoFileTest, QueuedOperationsBeyondFourGiBNotify) {
    // Sparse where the file system can, so the far write costs no disk space.
    HANDLE h = OsCreateFile(m_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD bytes;
    // The result is ignored: without sparse files the test still holds, it just uses the disk
    // space.
    DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &bytes, nullptr);
    // This handle shares nothing, so it has to be closed before the file layer can open the path.
    CloseHandle(h);

    IoFile* file = Open(IO_FILE_OPEN_WRITE | IO_FILE_OPEN_EXISTING);
    ASSERT_TRUE(file);
    char out[] = "far away";
    unsigned writeKey = IoFileWrite(file, BEYOND_4GIB, out, 8, IO_FILE_NOTIFY, 11);
    char in[8] = {};
    // Queued without waiting for the write; it finds the text only if the write before it ran
    // first.
    unsigned readKey = IoFileRead(file, BEYOND_4GIB, in, 8, IO_FILE_NOTIFY, 12);
    unsigned flushKey = IoFileFlush(file, 1, IO_FILE_DONT_TRUNCATE, 13);
    unsigned markerKey = IoFileNotify(file, 1, 14);
    EXPECT_TRUE(writeKey && readKey && flushKey && markerKey);

    Seen w = Notified(writeKey), r = Notified(readKey), f = Notified(flushKey), m = Notified(markerKey);
    EXPECT_EQ(w.file, file);
    EXPECT_EQ(w.kind, NOTIFY_FILE_WRITE);
    EXPECT_EQ(w.info.user, 11u);
    EXPECT_EQ(w.info.offset, BEYOND_4GIB);
    EXPECT_EQ(w.info.bytes, 8u);
    EXPECT_EQ(w.info.buffer, out);
    EXPECT_EQ(w.info.result, FILE_SUCCESS);
    EXPECT_EQ(w.fileUser, 0x5EEDu);
    EXPECT_EQ(r.kind, NOTIFY_FILE_READ);
    EXPECT_EQ(r.info.user, 12u);
    EXPECT_EQ(r.info.result, FILE_SUCCESS);
    EXPECT_EQ(std::string(in, 8), "far away");
    EXPECT_EQ(f.kind, NOTIFY_FILE_FLUSH);
    EXPECT_EQ(f.info.result, FILE_SUCCESS);
    EXPECT_EQ(m.kind, NOTIFY_FILE_MARKER);
    EXPECT_EQ(m.info.user, 14u);
    // An operation that has already finished counts as waited for.
    EXPECT_TRUE(IoFileWaitOp(file, markerKey, GENEROUS_MS));
    IoFileClose(file, IO_FILE_DONT_TRUNCATE);

    // The worker drops its last reference, and with it the handle, a moment after the marker.
    uint64_t size = 0;
    unsigned error = 0;
    file = nullptr;
    for (DWORD start = GetTickCount(); !file && GetTickCount() - start < GENEROUS_MS; Sleep(1))
        file = IoFileOpen(m_path.c_str(), Notify, &error, 0, 0x5EED, &size);
    ASSERT_TRUE(file) << error;
    // Offset plus the 8 bytes written: neither the flush nor the close, both told not to truncate,
    // changed the size.
    EXPECT_EQ(size, BEYOND_4GIB + 8);
    IoFileClose(file, IO_FILE_DONT_TRUNCATE);
}

TEST_F(IoFileTest, OperationsOnOneFileRunInQueueOrder) {
    IoFile* file = Open(IO_FILE_OPEN_WRITE);
    ASSERT_TRUE(file);
    static const char VALUES[] = "0123456789abcdefghij";
    unsigned last = 0;
    // Twenty one-byte writes go to the same place, so the byte that remains shows which ran last:
    // 'j', the last in the list. Waiting for the last key covers the earlier ones, as they run in
    // order.
    for (unsigned i = 0; i < 20; ++i)
        last = IoFileWrite(file, 0, &VALUES[i], 1, 0, 0);
    EXPECT_TRUE(IoFileWaitOp(file, last, GENEROUS_MS));
    char c = 0;
    IoFileRead(file, 0, &c, 1, IO_FILE_NOW, 0);
    EXPECT_EQ(c, 'j');
    IoFileClose(file, IO_FILE_DONT_TRUNCATE);
}

class IoFileThreadsTest : public IoFileTest, public testing::WithParamInterface<bool> {
protected:
    // The switch applies to the whole process. It is set after the common set-up and taken back
    // before the common clean-up, so creating the path and deleting the file run without it.
    void SetUp() override {
        IoFileTest::SetUp();
        OsTestSetWin9x(GetParam());
    }
    void TearDown() override {
        OsTestSetWin9x(false);
        IoFileTest::TearDown();
    }
};

// Both families of systems: every transfer seeks under the file's lock, through
// the wide or the narrow file calls.
INSTANTIATE_TEST_SUITE_P(Systems, IoFileThreadsTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Win9x" : "NT"; });

TEST_P(IoFileThreadsTest, ManyThreadsQueuedAndImmediateAtOnce) {
    IoFile* file = Open(IO_FILE_OPEN_WRITE);
    ASSERT_TRUE(file);
    // Block i has its own 512 bytes: block 2 lies at 1024, block 3 at 5 GiB + 1536. With an even
    // number of blocks per thread, odd n means odd i, so the queued writes are the far ones and
    // the immediate writes the near ones. A seek that got between another transfer's seek and its
    // write would put a block at the wrong end.
    const unsigned THREADS = 4, PER_THREAD = 32, BLOCK = 512;
    std::vector<std::vector<char>> blocks(THREADS * PER_THREAD, std::vector<char>(BLOCK));
    auto offsetOf = [&](unsigned i) { return (i % 2 ? BEYOND_4GIB : 0) + (uint64_t)i * BLOCK; };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < THREADS; ++t) {
        // `t` is taken by value, as the loop goes on changing it while the thread runs. The blocks
        // live outside the threads, because queued writes still read from them.
        threads.emplace_back([&, t] {
            std::vector<unsigned> keys;
            for (unsigned n = 0; n < PER_THREAD; ++n) {
                unsigned i = t * PER_THREAD + n;
                memset(blocks[i].data(), 'A' + i % 26, BLOCK);
                if (n % 2)
                    keys.push_back(IoFileWrite(file, offsetOf(i), blocks[i].data(), BLOCK, IO_FILE_NOTIFY, i));
                else
                    IoFileWrite(file, offsetOf(i), blocks[i].data(), BLOCK, IO_FILE_NOW, i);
            }
            // Each thread waits for its own queued writes, so after the joins the whole file is
            // written.
            for (unsigned key : keys)
                EXPECT_TRUE(IoFileWaitOp(file, key, GENEROUS_MS));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::vector<char> in(BLOCK);
    for (unsigned i = 0; i < THREADS * PER_THREAD; ++i) {
        unsigned error;
        IoFileRead(file, offsetOf(i), in.data(), BLOCK, IO_FILE_NOW, 0, &error);
        EXPECT_EQ(error, FILE_SUCCESS);
        EXPECT_EQ(in, blocks[i]) << i;
    }
    EnterCriticalSection(&s_seenLock);
    // Only the queued half, 64 of 128 writes, asked for a notification.
    EXPECT_EQ(s_seen.size(), THREADS * PER_THREAD / 2);
    LeaveCriticalSection(&s_seenLock);
    IoFileClose(file, IO_FILE_DONT_TRUNCATE);
}

TEST_F(IoFileTest, FailedReadsAndWritesReachTheCaller) {
    IoFile* file = Open(IO_FILE_OPEN_WRITE);
    ASSERT_TRUE(file);
    IoFileWrite(file, 0, "data", 4, IO_FILE_NOW, 0);
    IoFileClose(file, IO_FILE_DONT_TRUNCATE);

    // Opening read-only gives a usable file and still reports an error code.
    file = Open(IO_FILE_OPEN_READONLY, FILE_ERROR_SHARING);
    ASSERT_TRUE(file);
    unsigned error = 0;
    // The same refusal reaches the caller in two ways: through `error` for an immediate write,
    // through the notification's result for a queued one.
    IoFileWrite(file, 0, "nope", 4, IO_FILE_NOW, 0, &error);
    EXPECT_EQ(error, FILE_ERROR_ACCESS);
    Seen w = Notified(IoFileWrite(file, 0, "nope", 4, IO_FILE_NOTIFY, 0));
    EXPECT_EQ(w.info.result, FILE_ERROR_ACCESS);
    // A read at an offset no file can have fails, and comes back zero-filled.
    char in[4];
    memset(in, 'x', sizeof(in));
    IoFileRead(file, 0x8000000000000000ull, in, 4, IO_FILE_NOW, 0, &error);
    EXPECT_NE(error, FILE_SUCCESS);
    EXPECT_EQ(std::string(in, 4), std::string(4, '\0'));
    // The failed read must leave the file usable for the next one.
    IoFileRead(file, 0, in, 4, IO_FILE_NOW, 0, &error);
    EXPECT_EQ(error, FILE_SUCCESS);
    EXPECT_EQ(std::string(in, 4), "data");
    IoFileClose(file, IO_FILE_DONT_TRUNCATE);
}

TEST_F(IoFileTest, OpenResults) {
    // Missing and must exist.
    EXPECT_FALSE(Open(IO_FILE_OPEN_WRITE | IO_FILE_OPEN_EXISTING, FILE_ERROR_NOT_FOUND));
    EXPECT_FALSE(Open(0, FILE_ERROR_NOT_FOUND));
    IoFile* file = Open(IO_FILE_OPEN_WRITE);
    ASSERT_TRUE(file);
    // Held writable by us: a second writable open is refused, a plain one too
    // (the read-only open shares reading only).
    EXPECT_FALSE(Open(IO_FILE_OPEN_WRITE, FILE_ERROR_SHARING));
    IoFileClose(file, IO_FILE_DONT_TRUNCATE);

    // Another program reading it: the file comes back read-only with the reason.
    HANDLE other = OsCreateFile(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    file = Open(0, FILE_ERROR_SHARING);
    EXPECT_TRUE(file);
    if (file)
        IoFileClose(file, IO_FILE_DONT_TRUNCATE);
    CloseHandle(other);

    unsigned error = 0;
    wchar_t folder[MAX_PATH];
    OsGetTempPath(MAX_PATH, folder);
    folder[wcslen(folder) - 1] = 0;  // no trailing backslash
    // A folder and a device are answered like a missing file.
    EXPECT_FALSE(IoFileOpen(folder, Notify, &error, 0, 0));
    EXPECT_EQ(error, FILE_ERROR_NOT_FOUND);
    EXPECT_FALSE(IoFileOpen(L"\\\\.\\NUL", Notify, &error, 0, 0));
    EXPECT_EQ(error, FILE_ERROR_NOT_FOUND);
}

TEST_F(IoFileTest, CloseSetsTheSizeAtOnceWhileAWriteIsStillQueued) {
    IoFile* file = Open(IO_FILE_OPEN_WRITE);
    ASSERT_TRUE(file);
    IoFileWrite(file, 0, "0123456789abcdef", 16, IO_FILE_NOW, 0);
    // Both workers held: the write waits in the queue.
    CHeldWorkers held;
    // Overwrites bytes 2 and 3, inside the 4 bytes the close below leaves. Running later, it must
    // not bring back the old size: the file ends as "01XY".
    unsigned writeKey = IoFileWrite(file, 2, "XY", 2, IO_FILE_NOTIFY, 0);
    IoFileClose(file, 4);
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(m_path.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 4u);
    // After the close the file pointer is no longer used; the key alone finds the operation. A
    // time of 0 just asks, and the held write is not done.
    EXPECT_FALSE(IoFileWaitOp(nullptr, writeKey, 0));
    EXPECT_TRUE(held.Release());
    EXPECT_EQ(Notified(writeKey).info.result, FILE_SUCCESS);
    // The file has to be really closed before the open below, which expects no sharing error.
    EXPECT_TRUE(IoFileWaitOp(nullptr, writeKey, GENEROUS_MS));  // the handle closes with it

    uint64_t size = 0;
    file = Open(0, FILE_SUCCESS, &size);
    ASSERT_TRUE(file);
    EXPECT_EQ(size, 4u);
    char in[4];
    IoFileRead(file, 0, in, 4, IO_FILE_NOW, 0);
    EXPECT_EQ(std::string(in, 4), "01XY");
    IoFileClose(file, IO_FILE_DONT_TRUNCATE);
}

// What a procedure given to IoFileRunOp saw, and on which thread.
struct RunHere {
    static inline std::vector<Seen> s_seen;
    static inline DWORD s_thread;
    static void Notify(IoFile* file, unsigned kind, IoFileOpInfo* info, uintptr_t* fileUser) {
        s_seen.push_back({file, kind, *info, *fileUser});
        s_thread = GetCurrentThreadId();
    }
};

// Both workers held, so that what is queued stays pending until the caller
// carries it out.
TEST_F(IoFileTest, RunOpCarriesOutAPendingReadHereWithTheGivenNotification) {
    IoFile* file = Open(IO_FILE_OPEN_WRITE);
    ASSERT_TRUE(file);
    IoFileWrite(file, 0, "0123456789", 10, IO_FILE_NOW, 0);
    CHeldWorkers held;
    // Static, so records of an earlier run of the test would still be there.
    RunHere::s_seen.clear();

    char first[4] = {}, second[4] = {}, past[4] = {'x', 'x', 'x', 'x'};
    unsigned firstKey = IoFileRead(file, 0, first, 4, IO_FILE_NOTIFY, 21);
    unsigned secondKey = IoFileRead(file, 4, second, 4, IO_FILE_NOTIFY, 22);
    // Reads file bytes 6 and 7 into the tail of `second`, which the read before it fills with the
    // same bytes. The shared memory is what holds it back.
    unsigned overlapKey = IoFileRead(file, 6, second + 2, 2, IO_FILE_NOTIFY, 25);
    unsigned writeKey = IoFileWrite(file, 0, "AB", 2, IO_FILE_NOTIFY, 23);
    unsigned pastKey = IoFileRead(file, 8, past, 4, IO_FILE_NOTIFY, 24);
    // A read may pass an earlier read into other memory, never one into the
    // same memory nor a write.
    EXPECT_FALSE(IoFileRunOp(file, overlapKey, RunHere::Notify));
    // The first read is still pending, but it goes into other memory, so this one may overtake it.
    EXPECT_TRUE(IoFileRunOp(file, secondKey, RunHere::Notify));
    // Held back by the queued write, although that changes bytes 0 and 1 and this read starts at
    // 8.
    EXPECT_FALSE(IoFileRunOp(file, pastKey, RunHere::Notify));
    EXPECT_TRUE(IoFileRunOp(file, firstKey, RunHere::Notify));
    EXPECT_TRUE(IoFileRunOp(file, overlapKey, RunHere::Notify));
    EXPECT_FALSE(IoFileRunOp(file, firstKey, RunHere::Notify));  // done
    // With a time of 0 this just asks: what ran here is done, while the write still waits for a
    // worker.
    EXPECT_TRUE(IoFileWaitOp(file, secondKey, 0) && IoFileWaitOp(file, firstKey, 0));
    EXPECT_FALSE(IoFileWaitOp(file, writeKey, 0));
    // The refused calls must not have notified: three operations ran, in the order second, first,
    // overlap.
    ASSERT_EQ(RunHere::s_seen.size(), 3u);
    EXPECT_EQ(RunHere::s_thread, GetCurrentThreadId());
    const Seen& seen = RunHere::s_seen[0];
    EXPECT_EQ(seen.file, file);
    EXPECT_EQ(seen.kind, NOTIFY_FILE_READ);
    EXPECT_EQ(seen.info.key, secondKey);
    EXPECT_EQ(seen.info.user, 22u);
    EXPECT_EQ(seen.info.result, FILE_SUCCESS);
    EXPECT_EQ(seen.fileUser, 0x5EEDu);
    EXPECT_EQ(std::string(first, 4), "0123");
    EXPECT_EQ(std::string(second, 4), "4567");

    EXPECT_TRUE(held.Release());
    // The file has 10 bytes, so 4 bytes from offset 8 give "89", two zeros and the short result.
    Seen pastSeen = Notified(pastKey);
    EXPECT_EQ(pastSeen.info.result, FILE_ERROR_SHORT);
    EXPECT_EQ(std::string(past, 4), std::string("89\0\0", 4));
    EXPECT_EQ(Notified(writeKey).info.result, FILE_SUCCESS);
    // The file's own procedure heard of the others only.
    EnterCriticalSection(&s_seenLock);
    for (const Seen& other : s_seen)
        EXPECT_TRUE(other.info.key == writeKey || other.info.key == pastKey) << other.info.key;
    LeaveCriticalSection(&s_seenLock);
    EXPECT_EQ(RunHere::s_seen.size(), 3u);
    IoFileClose(file, IO_FILE_DONT_TRUNCATE);
}

// Own-run reads against the workers' reads of one file, with every block the
// file layer and the workers free made inaccessible: an own-run read that is
// held back by a worker's read looks at that read's record over and over while
// the worker finishes and frees it. Half the own-run reads go into the
// worker's memory (held back until it is done), half into other memory.
TEST_F(IoFileTest, OwnRunReadsBesideWorkerReadsTouchNoFreedOperation) {
    IoFile* file = Open(IO_FILE_OPEN_WRITE);
    ASSERT_TRUE(file);
    static char s_data[4096];
    for (unsigned i = 0; i < sizeof(s_data); ++i)
        s_data[i] = (char)(i * 7);
    IoFileWrite(file, 0, s_data, sizeof(s_data), IO_FILE_NOW, 0);
    static char s_worker[64], s_own[64];
    auto ignore = [](IoFile*, unsigned, IoFileOpInfo*, uintptr_t*) {};
    // On for the rounds only; it has to be switched off again for the code that runs afterwards.
    ExeHeapTestGuardPages(true);
    unsigned ranHere = 0;
    for (unsigned round = 0; round < 300; ++round) {
        // Steps through the data in pieces of 64 bytes and starts over after 64 rounds: round 65
        // reads at 64. The last piece starts at 4032, so no read goes past the end.
        const uint64_t offset = round * 64 % sizeof(s_data);
        const unsigned workerKey = IoFileRead(file, offset, s_worker, sizeof(s_worker), 0, 0);
        // Odd rounds read into memory of their own, even ones into the worker's.
        char* own = round & 1 ? s_own : s_worker;
        const unsigned ownKey = IoFileRead(file, offset, own, sizeof(s_own), IO_FILE_LAZY, 0);
        // Until it runs here or a worker took it.
        for (;;) {
            // False both while the read is held back and when a worker has taken it, so the check
            // below is needed to leave the loop in the second case.
            if (IoFileRunOp(file, ownKey, ignore)) {
                ++ranHere;
                break;
            }
            if (IoFileWaitOp(file, ownKey, 0))
                break;
        }
        // The buffers are used again in the next round, so the worker's read must be over by then.
        ASSERT_TRUE(IoFileWaitOp(file, workerKey, GENEROUS_MS));
        ASSERT_EQ(memcmp(own, s_data + offset, sizeof(s_own)), 0) << round;
    }
    ExeHeapTestGuardPages(false);
    // If the workers had taken every read, the rounds would have tested nothing.
    EXPECT_GT(ranHere, 0u);
    IoFileClose(file, IO_FILE_DONT_TRUNCATE);
}

TEST_F(IoFileTest, MarkerNotifiesAfterTheWriteBeforeItAndFlushTruncates) {
    IoFile* file = Open(IO_FILE_OPEN_WRITE);
    ASSERT_TRUE(file);
    // Static, because the hook is a plain function pointer and its lambda can capture nothing.
    static char s_atMarker[4];
    // Reads from inside the marker's notification: "abcd" can be there only if the queued write
    // came before the marker.
    s_onNotify = [](Seen& seen) {
        if (seen.kind == NOTIFY_FILE_MARKER)
            IoFileRead(seen.file, 0, s_atMarker, 4, IO_FILE_NOW, 0);
    };
    IoFileWrite(file, 0, "abcd", 4, 0, 0);
    Notified(IoFileNotify(file, 1, 0));
    // Can be cleared now: Notified() found the record under the lock that the hook ran in.
    s_onNotify = nullptr;
    EXPECT_EQ(std::string(s_atMarker, 4), "abcd");

    // The 3 is the new size, one byte less than the file has.
    const unsigned flushKey = IoFileFlush(file, 1, 3, 0);
    Seen f = Notified(flushKey);
    EXPECT_EQ(f.info.result, FILE_SUCCESS);
    // The notification comes before the operation lets go of the file.
    EXPECT_TRUE(IoFileWaitOp(nullptr, flushKey, GENEROUS_MS));
    IoFileClose(file, IO_FILE_DONT_TRUNCATE);
    // The last operation to let go closes the handle on its worker, a moment
    // later under load: until then the file opens only shared.
    uint64_t size = 0;
    unsigned error = 0;
    for (const DWORD start = GetTickCount(); GetTickCount() - start < GENEROUS_MS; Sleep(10)) {
        file = IoFileOpen(m_path.c_str(), Notify, &error, 0, 0x5EED, &size);
        if (error == FILE_SUCCESS)
            break;
        // While the old handle is open the file may come back read-only with an error; such a file
        // is closed and the open tried again. Clearing the pointer lets the check after the loop
        // fail if no try succeeded.
        if (file)
            IoFileClose(file, IO_FILE_DONT_TRUNCATE);
        file = nullptr;
    }
    ASSERT_TRUE(file);
    EXPECT_EQ(size, 3u);
    IoFileClose(file, IO_FILE_DONT_TRUNCATE);
}

using IoFileDeathTest = IoFileTest;

// Each statement runs in a child process that has to end with code 1 and name the broken
// condition: a path that is not a full one, flags that ask for writing and read-only together, and
// a read of 0 bytes.
TEST_F(IoFileDeathTest, Misuse) {
    unsigned error;
    EXPECT_EXIT(IoFileOpen(L"relative.bin", Notify, &error, 0, 0), testing::ExitedWithCode(1),
                "!StrCmpI\\(fullPath, temp\\)");
    EXPECT_EXIT(IoFileOpen(m_path.c_str(), Notify, &error, IO_FILE_OPEN_WRITE | IO_FILE_OPEN_READONLY, 0),
                testing::ExitedWithCode(1), "\\(flags & FLAGS\\) != FLAGS");
    EXPECT_EXIT(
        {
            IoFile* file = Open(IO_FILE_OPEN_WRITE);
            char c;
            IoFileRead(file, 0, &c, 0, 0, 0);
        },
        testing::ExitedWithCode(1), "bytes");
}

}  // namespace
