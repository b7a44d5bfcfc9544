/*
 * Checks the byte-block helpers of mem.h: comparison, copying, moving, filling and allocation.
 * Expected contents are written out by hand and compared with the C library's memcmp, so MemCmp
 * never vouches for the others.
 */
#include "base/rtl/mem.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/os/win32/core/exeheap.h"

TEST(Mem, CmpIsByteOrderedAndUnsigned) {
    const unsigned char hi[] = {0x80};
    const unsigned char lo[] = {0x01};
    // The result is exactly 1, 0 or -1, which is stricter than the sign that memcmp promises.
    EXPECT_EQ(MemCmp(hi, lo, 1), 1);
    EXPECT_EQ(MemCmp(lo, hi, 1), -1);
    EXPECT_EQ(MemCmp(hi, lo, 0), 0);

    // Whatever the word order of the machine, the first differing byte decides,
    // at every offset in and after the word-sized part.
    unsigned char a[11], b[11];
    for (unsigned at = 0; at < sizeof(a); ++at) {
        memset(a, 0x55, sizeof(a));
        memset(b, 0x55, sizeof(b));
        a[at] = 0x01;
        b[at] = 0xF0;
        if (at + 1 < sizeof(a))
            a[at + 1] = 0xFF;  // a later byte that would win as a whole word
        EXPECT_EQ(MemCmp(a, b, sizeof(a)), -1) << at;
        EXPECT_EQ(MemCmp(b, a, sizeof(a)), 1) << at;
        // With length at, the compare ends just before the first difference.
        EXPECT_EQ(MemCmp(a, b, at), 0) << at;
    }
}

TEST(Mem, CopyMoveFill) {
    unsigned char buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The ranges overlap in both moves, first towards higher and then towards lower addresses, so
    // neither copying direction alone would pass.
    MemMove(buf + 2, buf, 5);
    const unsigned char moved[8] = {1, 2, 1, 2, 3, 4, 5, 8};
    EXPECT_EQ(memcmp(buf, moved, 8), 0);
    MemMove(buf, buf + 3, 5);
    const unsigned char back[8] = {2, 3, 4, 5, 8, 4, 5, 8};
    EXPECT_EQ(memcmp(buf, back, 8), 0);

    unsigned char dst[8];
    MemCopy(dst, buf, 8);
    EXPECT_EQ(memcmp(dst, buf, 8), 0);
    MemSet(dst, 0xAB, 7);
    EXPECT_EQ(dst[6], 0xAB);
    EXPECT_EQ(dst[7], 8);
    MemZero(dst + 1, 2);
    const unsigned char filled[8] = {0xAB, 0, 0, 0xAB, 0xAB, 0xAB, 0xAB, 8};
    EXPECT_EQ(memcmp(dst, filled, 8), 0);
}

TEST(Mem, AllocFromTheProgramHeap) {
    void* block = MemAlloc(100);
    ASSERT_NE(block, nullptr);
    // A heap may round a request up.
    EXPECT_GE(ExeHeapSize(block), 100u);
    MemFree(block);
    MemFree(nullptr);
}

TEST(MemDeath, CopyOfOverlappingRanges) {
    unsigned char buf[8] = {};
    // Ranges one byte apart overlap, which MemCopy refuses; MemMove is the one that accepts them.
    EXPECT_EXIT(MemCopy(buf + 1, buf, 4), testing::ExitedWithCode(1), "d \\+ bytes <= s");
}
