#include "base/os/win32/core/exeheap.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "base/os/win32/core/critsect.h"
#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/ederrortest.h"
#include "base/os/win32/core/exeheaptest.h"

TEST(ExeHeap, ZeroBytesIsAFreeableBlock) {
    void* p = ExeHeapAlloc(0, 0, __FILE__, __LINE__);
    ASSERT_NE(p, nullptr);
    ExeHeapFree(p);
    ExeHeapFree(nullptr);
}

TEST(ExeHeap, ZeroFlagClearsNewBlocks) {
    unsigned char* p = (unsigned char*)ExeHeapRealloc(nullptr, 300, EXE_ALLOC_ZERO, __FILE__, __LINE__);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(p[i], 0) << i;
    EXPECT_GE(ExeHeapSize(p), 300u);
    ExeHeapFree(p);
}

TEST(ExeHeap, ReallocKeepsContentsAndDupCopies) {
    char* p = (char*)ALLOC(8);
    memcpy(p, "abcdefg", 8);
    p = (char*)REALLOC(p, 100000);
    EXPECT_STREQ(p, "abcdefg");
    char* d = (char*)ExeHeapDup(p, 8, 0, __FILE__, __LINE__);
    EXPECT_STREQ(d, "abcdefg");
    FREE(p);
    FREE(d);
}

TEST(ExeHeap, InPlaceOnlyFailsWithoutMovingTheBlock) {
    // A small block hemmed in by a neighbour cannot grow a megabyte in place.
    char* p = (char*)ALLOC(16);
    void* neighbour = ALLOC(16);
    memcpy(p, "keep", 5);
    EXPECT_EQ(ExeHeapRealloc(p, 1 << 20, EXE_ALLOC_INPLACE, __FILE__, __LINE__), nullptr);
    EXPECT_STREQ(p, "keep");
    // Shrinking in place always works.
    EXPECT_EQ(ExeHeapRealloc(p, 8, EXE_ALLOC_INPLACE, __FILE__, __LINE__), p);
    FREE(p);
    FREE(neighbour);
}

TEST(ExeHeapDeath, SizeAtMaxAllocIsAnAssertion) {
    EXPECT_EXIT(ALLOC(0x7FFFFFFF), testing::ExitedWithCode(1), "bytes < MAX_ALLOC");
    EXPECT_EXIT(ExeHeapRealloc(nullptr, 0x80000000u, EXE_ALLOC_INPLACE, "f", 1), testing::ExitedWithCode(1),
                "bytes < MAX_ALLOC");
}

TEST(ExeHeapDeath, OutOfMemoryNamesTheAllocatingFileAndLine) {
    EXPECT_EXIT(
        {
            ExeHeapTestFailAfter(1);
            ExeHeapAlloc(64, 0, "base\\rtl\\array", 321);
        },
        testing::ExitedWithCode(1), "Out of memory \\(base.rtl.array:321\\)");
    EXPECT_EXIT(
        {
            void* p = ALLOC(16);
            ExeHeapTestFailAfter(1);
            ExeHeapRealloc(p, 1 << 20, 0, "grow", 9);
        },
        testing::ExitedWithCode(1), "Out of memory \\(grow:9\\)");
}

namespace {

// Running out of memory must end the process, never hang it: a process that
// is still alive after this long reports exit code 7 instead.
DWORD WINAPI EndProcessAfterLimit(void*) {
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    WaitForSingleObject(never, 20000);
    TerminateProcess(GetCurrentProcess(), 7);
    return 0;
}

void EndHungProcessLater() {
    CloseHandle(CreateThread(nullptr, 0, EndProcessAfterLimit, nullptr, 0, nullptr));
}

bool s_reporting;

// A report that takes from the heap, as the crash report once did.
void ReportThatAllocates(const char[], const char expr[], const char[], int) {
    if (s_reporting) {
        fprintf(stderr, "nested report: %s\n", expr);
        return;
    }
    s_reporting = true;
    FREE(ALLOC(64));
    fprintf(stderr, "report completed\n");
}

CritSect s_held;
HANDLE s_holding, s_reportStarted;

void ReportThatNeedsTheLock(const char[], const char[], const char[], int) {
    fprintf(stderr, "reporting\n");
    SetEvent(s_reportStarted);
    CritSectEnter(&s_held);
    fprintf(stderr, "lock taken\n");
}

DWORD WINAPI FailHoldingTheLock(void*) {
    CritSectEnter(&s_held);
    SetEvent(s_holding);
    WaitForSingleObject(s_reportStarted, INFINITE);
    ALLOC(16);
    return 0;
}

}  // namespace

// The reporting thread itself fails again: its report ends, and so does the
// process, though other threads are alive.
TEST(ExeHeapDeath, FailureWhileReportingEndsTheProcess) {
    EXPECT_EXIT(
        {
            EndHungProcessLater();
            ErrSetReportProc(ReportThatAllocates);
            ExeHeapTestExhaustAfter(1);
            ALLOC(16);
        },
        testing::ExitedWithCode(1), "nested report: Out of memory");
}

// Another thread fails while the report waits for a lock that thread holds:
// that thread ends the process once the report has had its time.
TEST(ExeHeapDeath, SecondFailureEndsAStalledReport) {
    EXPECT_EXIT(
        {
            EndHungProcessLater();
            CritSectInit(&s_held, CRITSECT_RANK_ANY);
            s_holding = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            s_reportStarted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            ErrTestSetReportLimit(100);
            ErrSetReportProc(ReportThatNeedsTheLock);
            CloseHandle(CreateThread(nullptr, 0, FailHoldingTheLock, nullptr, 0, nullptr));
            WaitForSingleObject(s_holding, INFINITE);
            ExeHeapTestExhaustAfter(1);
            ALLOC(16);
        },
        testing::ExitedWithCode(1), "reporting");
}

#if !defined(_WIN64)
TEST(ExeHeapDeath, LargestSizeIsAnOutOfMemoryStopOn32Bit) {
    EXPECT_EXIT(ALLOC(0x7FFFFFFE), testing::ExitedWithCode(1), "Out of memory");
}
#endif

TEST(ExeHeap, MemoryStatusIsPlausible) {
    OsMemoryStatus ms = {};
    OsGetMemoryStatus(&ms);
    EXPECT_GT(ms.totalPhysMb, 0u);
    EXPECT_LE(ms.availPhysMb, ms.totalPhysMb);
    EXPECT_LE(ms.memoryLoadPercent, 100u);
}

static CritSect s_cs;
static int s_counter;

static DWORD WINAPI CountUnderLock(void*) {
    for (int i = 0; i < 100000; ++i) {
        CCritSectLock lock(&s_cs);
        ++s_counter;
    }
    return 0;
}

TEST(CritSect, IsReentrantAndExcludesOtherThreads) {
    CritSectInit(&s_cs, CRITSECT_RANK_ANY);
    {
        CCritSectLock outer(&s_cs);
        CCritSectLock inner(&s_cs);
    }
    HANDLE threads[4];
    for (HANDLE& t : threads)
        t = CreateThread(nullptr, 0, CountUnderLock, nullptr, 0, nullptr);
    WaitForMultipleObjects(4, threads, TRUE, INFINITE);
    for (HANDLE t : threads)
        CloseHandle(t);
    EXPECT_EQ(s_counter, 400000);
    CritSectDestroy(&s_cs);
}

static bool s_heldElsewhere;

static DWORD WINAPI AskHeld(void*) {
    s_heldElsewhere = CritSectHeld(&s_cs);
    return 0;
}

// Held by the caller only, and only while entered (the count, not the last leave).
TEST(CritSect, KnowsItsHolder) {
    CritSectInit(&s_cs, CRITSECT_RANK_ANY);
    EXPECT_FALSE(CritSectHeld(&s_cs));
    {
        CCritSectLock outer(&s_cs);
        {
            CCritSectLock inner(&s_cs);
        }
        EXPECT_TRUE(CritSectHeld(&s_cs));
        s_heldElsewhere = true;
        HANDLE thread = CreateThread(nullptr, 0, AskHeld, nullptr, 0, nullptr);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        EXPECT_FALSE(s_heldElsewhere);
    }
    EXPECT_FALSE(CritSectHeld(&s_cs));
    CritSectDestroy(&s_cs);
}

// Guarded blocks behave as heap blocks: sizes, growth, zeroing, freeing of
// blocks made before and after the guard was on.
TEST(ExeHeapGuard, GuardedBlocksAreOrdinaryBlocks) {
    char* before = (char*)ALLOC(40);
    ExeHeapTestGuardPages(true);
    char* p = (char*)ALLOCZERO(5000);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(p[i], 0) << i;
    EXPECT_EQ(ExeHeapSize(p), 5000u);
    memcpy(p, "kept", 5);
    EXPECT_EQ(ExeHeapRealloc(p, 6000, EXE_ALLOC_INPLACE, __FILE__, __LINE__), nullptr);
    p = (char*)REALLOC(p, 6000);
    EXPECT_STREQ(p, "kept");
    p[5999] = 1;  // the last byte is there
    EXPECT_EQ(REALLOC(p, 10), p);
    EXPECT_EQ(ExeHeapSize(p), 10u);
    void* empty = ALLOC(0);
    ExeHeapTestGuardPages(false);
    FREE(before);
    FREE(p);
    FREE(empty);
    void* after = ALLOC(16);
    EXPECT_GE(ExeHeapSize(after), 16u);
    FREE(after);
}

// A read after the free, or one byte past the end, stops the program at once.
TEST(ExeHeapGuardDeath, ReadsAfterTheFreeOrPastTheEndStop) {
    auto crashed = [](int code) { return code != 0 && code != 7; };
    EXPECT_EXIT(
        {
            ExeHeapTestGuardPages(true);
            volatile char* p = (volatile char*)ALLOC(24);
            p[0] = 1;
            FREE((void*)p);
            fprintf(stderr, "read %d\n", p[0]);
            _exit(7);
        },
        crashed, "");
    EXPECT_EXIT(
        {
            ExeHeapTestGuardPages(true);
            volatile char* p = (volatile char*)ALLOC(32);
            fprintf(stderr, "read %d\n", p[32]);
            _exit(7);
        },
        crashed, "");
}
