/*
 * Tests the thin layer over the Windows services: files, critical sections, semaphores, libraries,
 * device changes, threads and clocks. They use the real system, with a temporary file for the file
 * calls and an override for the device count, and check both the normal answers and the result
 * codes for bad handles or null pointers. The locks get the closest look: recursion, ownership by
 * thread, sharing, and the rank order in which they may be taken. Misuse that ends the process is
 * run in death tests, which keep it out of the test process itself.
 */
#include <gtest/gtest.h>

#include <thread>

#include <windows.h>

#include <string>

#include "external/src/tonal/win32/src/tonal_os.h"
#include "external/src/tonal/win32/src/tonal_os_test.h"

namespace {

// A real file in the temporary folder, removed again with the fixture.
class OsFile : public testing::Test {
protected:
    void SetUp() override {
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        // The process id keeps test processes running at the same time from sharing a file.
        path_ = std::string(folder) + "tonal_os_test_" + std::to_string(GetCurrentProcessId()) + ".bin";
        HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written;
        WriteFile(file, "0123456789", 10, &written, nullptr);
        // The file was opened without sharing, so it must be closed before a test can open it.
        CloseHandle(file);
    }
    void TearDown() override { DeleteFileA(path_.c_str()); }

    std::string path_;
};

}  // namespace

TEST_F(OsFile, OpenReadSeekAndEnd) {
    uint32_t size = 0;
    TonalFileHandle handle = TONAL_INVALID_FILE;
    ASSERT_EQ(TonalOsFileOpen(path_.c_str(), false, &size, &handle), RESULT_OK);
    EXPECT_EQ(size, 10u);
    char buffer[16] = {};
    uint32_t read = 0;
    EXPECT_EQ(TonalOsFileSeek(handle, 6), RESULT_OK);
    // From offset 6 of 10, a request for 8 bytes gets 4. A short read answers end of file but
    // still delivers its bytes, and the zeroed buffer terminates them for the string comparison.
    EXPECT_EQ(TonalOsFileRead(handle, buffer, 8, &read), RESULT_FILE_EOF);
    EXPECT_EQ(read, 4u);
    EXPECT_STREQ(buffer, "6789");
    EXPECT_EQ(TonalOsFileClose(handle), RESULT_OK);
    EXPECT_EQ(TonalOsFileClose(TONAL_INVALID_FILE), RESULT_FILE_BAD);
}

TEST_F(OsFile, WideNamesAndMissingFiles) {
    // Widens the path one char at a time, which gives the right name for ASCII characters.
    std::wstring wide(path_.begin(), path_.end());
    uint32_t size = 0;
    TonalFileHandle handle;
    ASSERT_EQ(TonalOsFileOpen(wide.c_str(), true, &size, &handle), RESULT_OK);
    EXPECT_EQ(size, 10u);
    TonalOsFileClose(handle);
    EXPECT_EQ(TonalOsFileOpen((path_ + ".none").c_str(), false, &size, &handle), RESULT_FILE_NOT_FOUND);
    // A missing drive or folder gives the same answer as a missing file.
    EXPECT_EQ(TonalOsFileOpen("Q:\\no\\such\\folder\\x.wav", false, &size, &handle), RESULT_FILE_NOT_FOUND);
}

TEST(OsMisc, CriticalSectionsAreRecursiveAndCheckTheirHandle) {
    TonalCritSection* section = nullptr;
    EXPECT_EQ(TonalCritSectionCreate(nullptr, TONAL_LOCK_ALONE), RESULT_INVALID_PARAM);
    ASSERT_EQ(TonalCritSectionCreate(&section, TONAL_LOCK_ALONE), RESULT_OK);
    EXPECT_FALSE(TonalCritSectionHeld(section));
    EXPECT_EQ(TonalCritSectionEnter(section), RESULT_OK);
    // The same thread enters again without blocking, and the section counts as held until the
    // second leave matches the second enter.
    EXPECT_EQ(TonalCritSectionEnter(section), RESULT_OK);
    EXPECT_TRUE(TonalCritSectionHeld(section));
    EXPECT_EQ(TonalCritSectionLeave(section), RESULT_OK);
    EXPECT_TRUE(TonalCritSectionHeld(section));
    EXPECT_EQ(TonalCritSectionLeave(section), RESULT_OK);
    EXPECT_FALSE(TonalCritSectionHeld(section));
    EXPECT_EQ(TonalCritSectionFree(section), RESULT_OK);
    // The three functions share one signature, which lets a single loop check their answer to
    // null.
    for (auto* op : {TonalCritSectionEnter, TonalCritSectionLeave, TonalCritSectionFree})
        EXPECT_EQ(op(nullptr), RESULT_INVALID_PARAM);
    EXPECT_FALSE(TonalCritSectionHeld(nullptr));

    TonalCritSection *first = nullptr, *second = nullptr;
    // Two creations with the pool rank yield one shared section, so neither caller has it to
    // itself.
    TonalCritSectionCreate(&first, TONAL_LOCK_POOL);
    TonalCritSectionCreate(&second, TONAL_LOCK_POOL);
    EXPECT_EQ(first, second);
}

// Another thread's hold is not ours.
TEST(OsMisc, CriticalSectionKnowsItsOwner) {
    TonalCritSection* section = nullptr;
    ASSERT_EQ(TonalCritSectionCreate(&section, TONAL_LOCK_DSP), RESULT_OK);
    TonalCritSectionEnter(section);
    bool heldThere = true;
    // The join comes before heldThere is read, so the plain bool needs no lock. It starts true so
    // that only a real answer from the other thread can clear it.
    std::thread([&] { heldThere = TonalCritSectionHeld(section); }).join();
    EXPECT_FALSE(heldThere);
    TonalCritSectionLeave(section);
    TonalCritSectionFree(section);
}

// Two locks of different rank, named for the order in which they may be taken: the DSP lock first,
// the command queue lock inside it.
struct RankedPair {
    TonalCritSection* outer = nullptr;
    TonalCritSection* inner = nullptr;
    RankedPair() {
        TonalCritSectionCreate(&outer, TONAL_LOCK_DSP);
        TonalCritSectionCreate(&inner, TONAL_LOCK_COMMAND_QUEUE);
    }
};

TEST(OsMisc, LocksInRankOrderAndAgainAreTaken) {
    RankedPair locks;
    TonalCritSectionEnter(locks.outer);
    TonalCritSectionEnter(locks.inner);
    // Taking outer while inner is held would break the rank order if outer were new to this
    // thread. It cannot deadlock here because the thread owns it already.
    TonalCritSectionEnter(locks.outer);  // held already: no new order
    TonalCritSectionLeave(locks.outer);
    TonalCritSectionLeave(locks.outer);  // left out of order, which is fine
    TonalCritSectionLeave(locks.inner);
}

#ifdef QM_CHECKS
// Takes the pair in the wrong order. The rank check exists only in builds with QM_CHECKS, hence
// the condition around this test. The child process must exit with code 1 and name both ranks in
// its error output.
TEST(OsMiscDeath, LockTakenAgainstItsRankEndsTheProcess) {
    EXPECT_EXIT(
        {
            RankedPair locks;
            TonalCritSectionEnter(locks.inner);
            TonalCritSectionEnter(locks.outer);
        },
        testing::ExitedWithCode(1), "a lock of rank " + std::to_string(TONAL_LOCK_DSP) + " taken while one of rank " +
                                        std::to_string(TONAL_LOCK_COMMAND_QUEUE) + " is held");
}
#endif

// Unlike the rank test, this one is built without QM_CHECKS too, so the ownership check must hold
// in every build. The text is matched against the child's error output.
TEST(OsMiscDeath, LeavingASectionNotHeldEndsTheProcess) {
    EXPECT_EXIT(
        {
            TonalCritSection* section = nullptr;
            TonalCritSectionCreate(&section, TONAL_LOCK_ALONE);
            TonalCritSectionLeave(section);
        },
        testing::ExitedWithCode(1), "owner == GetCurrentThreadId");
}

TEST(OsMisc, SemaphoresCountAndRejectTheInvalidHandle) {
    TonalSemaphore semaphore;
    EXPECT_EQ(TonalSemaphoreCreate(nullptr), RESULT_INVALID_PARAM);
    ASSERT_EQ(TonalSemaphoreCreate(&semaphore), RESULT_OK);
    // Both signals come before the first wait, so they must be counted: an event that is merely
    // set would let one wait through and block the next.
    EXPECT_EQ(TonalSemaphoreSignal(semaphore), RESULT_OK);
    EXPECT_EQ(TonalSemaphoreSignal(semaphore), RESULT_OK);
    EXPECT_EQ(TonalSemaphoreWait(semaphore), RESULT_OK);
    EXPECT_EQ(TonalSemaphoreWait(semaphore), RESULT_OK);
    EXPECT_EQ(TonalSemaphoreFree(semaphore), RESULT_OK);
    for (auto* op : {TonalSemaphoreFree, TonalSemaphoreWait, TonalSemaphoreSignal})
        EXPECT_EQ(op(TONAL_INVALID_SEMAPHORE), RESULT_INVALID_PARAM);
}

TEST(OsMisc, Libraries) {
    void* module = nullptr;
    void* proc = nullptr;
    EXPECT_EQ(TonalLibraryLoad(nullptr, &module), RESULT_INVALID_PARAM);
    EXPECT_EQ(TonalLibraryLoad("no_such_library_here.dll", &module), RESULT_FILE_NOT_FOUND);
    // kernel32.dll is present in every Windows process, so loading it and finding GetTickCount
    // depends on no installed extra.
    ASSERT_EQ(TonalLibraryLoad("kernel32.dll", &module), RESULT_OK);
    EXPECT_EQ(TonalLibraryGetProc(module, "GetTickCount", &proc), RESULT_OK);
    EXPECT_NE(proc, nullptr);
    // A loaded library that lacks the entry answers a format error, which tells it apart from a
    // library that was not found.
    EXPECT_EQ(TonalLibraryGetProc(module, "NoSuchEntryPoint", &proc), RESULT_FORMAT);
    EXPECT_EQ(TonalLibraryGetProc(nullptr, "GetTickCount", &proc), RESULT_INVALID_PARAM);
    EXPECT_EQ(TonalLibraryFree(module), RESULT_OK);
    EXPECT_EQ(TonalLibraryFree(nullptr), RESULT_INVALID_PARAM);
}

TEST(OsMisc, DevicesChangedOnlyAfterAKnownCount) {
    // Starts true so that the first call has to write false itself. With counts of 2, 2 and 3 the
    // answers are false, false and true: the first only records the count, and the third differs
    // from it.
    bool changed = true;
    TonalOsDevicesOverride(2);
    EXPECT_EQ(TonalOsDevicesChanged(&changed), RESULT_OK);
    EXPECT_FALSE(changed);
    EXPECT_EQ(TonalOsDevicesChanged(&changed), RESULT_OK);
    EXPECT_FALSE(changed);
    TonalOsDevicesOverride(3);
    TonalOsDevicesChanged(&changed);
    EXPECT_TRUE(changed);
    TonalOsDevicesOverride(-1);
}

TEST(OsMisc, ThreadsStartWithTheirParameter) {
    // Lives on the test's stack and is shared with the new thread, so the thread must be finished
    // before the test returns.
    struct Data {
        HANDLE ran;
        void* parameter;
    } data = {CreateEventA(nullptr, TRUE, FALSE, nullptr), nullptr};
    void* handle = nullptr;
    // A lambda without captures converts to a plain function pointer; its context therefore comes
    // in through the parameter, which it stores to show that it arrived unchanged.
    auto routine = [](void* p) -> unsigned long __stdcall {
        auto* d = static_cast<Data*>(p);
        d->parameter = p;
        SetEvent(d->ran);
        return 0;
    };
    // Without a place for the handle the call is refused, and the routine must not run.
    EXPECT_EQ(TonalOsThreadCreate("t", routine, &data, 0, nullptr, 0, nullptr), RESULT_INVALID_PARAM);
    ASSERT_EQ(TonalOsThreadCreate("t", routine, &data, 2, nullptr, 16384, &handle), RESULT_OK);
    ASSERT_EQ(WaitForSingleObject(data.ran, 30000), WAIT_OBJECT_0);
    // The event is set before the routine returns, so the handle is waited on too, until the
    // thread has really ended.
    WaitForSingleObject(handle, 30000);
    EXPECT_EQ(data.parameter, &data);
    TonalOsThreadClose(handle);
    CloseHandle(data.ran);
}

TEST(OsMisc, ClocksAdvance) {
    uint32_t ms0, ms1, us0, us1;
    TonalTimeGetMs(&ms0);
    TonalTimeGetUs(&us0);
    TonalSleep(5);
    TonalTimeGetMs(&ms1);
    TonalTimeGetUs(&us1);
    // Unsigned subtraction gives the right difference even if a counter wraps in between. The
    // limits are 4 ms for a sleep of 5, which leaves room for coarse clock steps.
    EXPECT_GE(ms1 - ms0, 4u);
    EXPECT_GE(us1 - us0, 4000u);
}
