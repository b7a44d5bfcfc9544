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
    void* large = SpaceAlloc(70000, false);
    memset(large, 0xAB, 70000);
    SpaceFree(large);
    void* other = SpaceAlloc(70000, false);  // never from the queue
    SpaceFree(other);
}

static DWORD WINAPI Churn(void*) {
    for (unsigned i = 0; i < 2000; ++i) {
        unsigned bytes = 1 + (i * 7919) % 80000;
        unsigned char* p = (unsigned char*)SpaceAlloc(bytes, true);
        p[0] = p[bytes - 1] = 1;
        SpaceFree(p);
    }
    return 0;
}

TEST(Space, ThreadsShareThePool) {
    HANDLE threads[4];
    for (HANDLE& t : threads)
        t = CreateThread(nullptr, 0, Churn, nullptr, 0, nullptr);
    WaitForMultipleObjects(4, threads, TRUE, INFINITE);
    for (HANDLE t : threads)
        CloseHandle(t);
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
