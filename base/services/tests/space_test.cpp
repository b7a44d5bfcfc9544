#include "base/services/space.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "base/os/win32/core/exeheap.h"

// The pool is process-wide: every test gives back all it takes.

TEST(Space, ReleasedBufferIsReusedWithItsSize) {
    void* big = SpaceAlloc(4096, false);
    SpaceFree(big);
    void* small = SpaceAlloc(100, false);
    EXPECT_EQ(small, big);
    EXPECT_GE(ExeHeapSize(small), 4096u);
    SpaceFree(small);
    // Still recorded as 4096: a request of that size takes it again.
    EXPECT_EQ(SpaceAlloc(4096, false), big);
    SpaceFree(big);
}

TEST(Space, LargestReleasedBufferIsTriedFirst) {
    void* a = SpaceAlloc(1000, false);
    void* b = SpaceAlloc(50000, false);
    SpaceFree(a);
    SpaceFree(b);
    void* got = SpaceAlloc(10, false);
    EXPECT_EQ(got, b);
    void* next = SpaceAlloc(10, false);
    EXPECT_EQ(next, a);
    SpaceFree(got);
    SpaceFree(next);
}

TEST(Space, TooSmallReleasedBufferGrows) {
    void* b = SpaceAlloc(50000, false);  // whatever earlier tests left, take the top
    SpaceFree(b);
    void* grown = SpaceAlloc(60000, true);
    EXPECT_GE(ExeHeapSize(grown), 60000u);
    for (unsigned i = 0; i < 60000; ++i)
        ASSERT_EQ(((unsigned char*)grown)[i], 0) << i;
    SpaceFree(grown);
    // The grown buffer is now recorded with the larger size.
    void* again = SpaceAlloc(60000, false);
    EXPECT_EQ(again, grown);
    SpaceFree(again);
}

TEST(Space, LargeBuffersGoStraightBackToTheHeap) {
    // The buffer the pool would hand out next (the largest kept one).
    SpaceFree(SpaceAlloc(16, false));
    void* top = SpaceAlloc(1, false);
    SpaceFree(top);

    // A large request never takes a kept buffer ...
    void* large = SpaceAlloc(SPACE_REUSE_MAX + 1, false);
    EXPECT_NE(large, top);
    memset(large, 0xAB, SPACE_REUSE_MAX + 1);
    // ... and a large buffer is not kept: it would be the largest, tried first.
    SpaceFree(large);
    void* next = SpaceAlloc(1, false);
    EXPECT_EQ(next, top);
    SpaceFree(next);

    // The largest size that is kept is kept.
    void* largestKept = SpaceAlloc(SPACE_REUSE_MAX, false);
    SpaceFree(largestKept);
    next = SpaceAlloc(1, false);
    EXPECT_EQ(next, largestKept);
    SpaceFree(next);
}

// Each holder fills its buffer with its own mark and finds it intact after
// letting the others run: no buffer is ever handed to two holders at once.
struct ChurnResult {
    unsigned mark;
    HANDLE go;  // all start at once
    unsigned notCleared = 0;
    unsigned overwritten = 0;
};

static DWORD WINAPI Churn(void* param) {
    ChurnResult* result = (ChurnResult*)param;
    WaitForSingleObject(result->go, INFINITE);
    for (unsigned i = 0; i < 20000; ++i) {
        // Mostly small buffers, so the threads meet in the pool often.
        unsigned bytes = 1 + (i * 7919 + result->mark * 104729) % (i % 16 ? 2000 : 80000);
        unsigned char* p = (unsigned char*)SpaceAlloc(bytes, true);
        if (p[0] || p[bytes / 2] || p[bytes - 1])
            ++result->notCleared;
        memset(p, (int)result->mark, bytes);
        SwitchToThread();
        for (unsigned at : {0u, bytes / 3, bytes / 2, bytes - 1})
            result->overwritten += p[at] != result->mark;
        SpaceFree(p);
    }
    return 0;
}

static DWORD WINAPI AllocOne(void* param) {
    void** out = (void**)param;
    *out = SpaceAlloc(1, false);
    return 0;
}

static DWORD WINAPI FreeOne(void* param) {
    SpaceFree(param);
    return 0;
}

static void RunThread(LPTHREAD_START_ROUTINE proc, void* param) {
    HANDLE thread = CreateThread(nullptr, 0, proc, param, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

TEST(Space, ThreadsShareThePool) {
    // A buffer one thread gives back is the one the next thread takes: the
    // largest that is kept.
    void* given = SpaceAlloc(SPACE_REUSE_MAX, false);
    RunThread(FreeOne, given);
    void* taken = nullptr;
    RunThread(AllocOne, &taken);
    EXPECT_EQ(taken, given);
    SpaceFree(taken);

    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ChurnResult results[4] = {{1, go}, {2, go}, {3, go}, {4, go}};
    HANDLE threads[4];
    for (unsigned t = 0; t < 4; ++t)
        threads[t] = CreateThread(nullptr, 0, Churn, &results[t], 0, nullptr);
    SetEvent(go);
    WaitForMultipleObjects(4, threads, TRUE, INFINITE);
    CloseHandle(go);
    for (unsigned t = 0; t < 4; ++t) {
        CloseHandle(threads[t]);
        EXPECT_EQ(results[t].notCleared, 0u) << t;
        EXPECT_EQ(results[t].overwritten, 0u) << t;
    }
}

TEST(SpaceDeath, MisuseIsFatal) {
    EXPECT_EXIT(SpaceAlloc(0, false), testing::ExitedWithCode(1), "bytes > 0");
    int local;
    EXPECT_EXIT(SpaceFree(&local), testing::ExitedWithCode(1), "Assertion failed: space ");
    EXPECT_EXIT(
        {
            SpaceAlloc(16, false);
            exit(0);  // the pool's exit-time check finds the buffer in use
        },
        testing::ExitedWithCode(1), "spaceReleased");
}
