/*
 * Pins down the exact limits and return values of the Tonal string, wide-string and memory
 * routines. Each test stands alone on literals and small local buffers, except that the duplicate
 * test counts bytes in the shared memory pool and so needs it otherwise empty.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_string.h"

TEST(String, CopyAndCatLimits) {
    char dst[16];
    memset(dst, 'z', sizeof(dst));
    TonalStrCopyN(dst, "abc", 3);  // n reached: no terminator
    EXPECT_EQ(memcmp(dst, "abcz", 4), 0);
    TonalStrCopyN(dst, "ab", 8);  // stops after the terminator
    EXPECT_EQ(memcmp(dst, "ab\0z", 4), 0);

    TonalStrCopy(dst, "ab");
    TonalStrCatN(dst, "cdef", 0);
    EXPECT_STREQ(dst, "ab");
    // Index 4 still holds 'z' here, so the match also shows that a cut-off append writes its own
    // terminator.
    TonalStrCatN(dst, "cdef", 2);
    EXPECT_STREQ(dst, "abcd");
    TonalStrCat(dst, "!");
    EXPECT_STREQ(dst, "abcd!");
    EXPECT_EQ(TonalStrLen(dst), 5);
}

TEST(String, Comparisons) {
    // An n of 99 lies past both terminators, so the strings themselves end the comparison. The
    // result is the difference of the first unequal characters: 'A' - 'a' is -32, and a string
    // that ends first gives 0 - 'c', or -99.
    struct Case {
        const char *a, *b;
        int n, plain, folded;
    } cases[] = {
        {"abc", "abc", 99, 0, 0},
        {"abc", "abd", 99, -1, -1},
        {"ABC", "abc", 99, 'A' - 'a', 0},
        {"abcx", "abcy", 3, 0, 0},
        {"ab", "abc", 99, -'c', -'c'},
        {"\x80", "a", 99, -128 - 'a', -128 - 'a'},  // bytes compare as signed
        {"[", "{", 99, '[' - '{', '[' - '{'},        // only A..Z fold
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TonalStrCmpN(c.a, c.b, c.n), c.plain) << c.a << " " << c.b;
        EXPECT_EQ(TonalStrCmpNI(c.a, c.b, c.n), c.folded) << c.a << " " << c.b;
    }
    EXPECT_EQ(TonalStrCmp("x", "x"), 0);
    EXPECT_EQ(TonalStrCmpI("Wave", "wAVE"), 0);
}

TEST(String, SearchSkipAndBytes) {
    const char* s = "http://host/a";
    EXPECT_EQ(TonalStrStr(s, "host"), s + 7);
    EXPECT_EQ(TonalStrStr(s, ""), s);
    EXPECT_EQ(TonalStrStr(s, "hostx"), nullptr);
    EXPECT_STREQ(TonalSkipSpace(" \t\n\rx"), "\rx");
    // Unlike in the string compares, bytes count as unsigned here: 0xFF is above 0, so the raw
    // result is positive.
    EXPECT_LT(TonalMemCmp("\x01\xff", "\x01\x00", 2) * -1, 0);
    EXPECT_EQ(TonalMemCmp("ab", "ab", 2), 0);

    char overlap[] = "abcdef";
    // Copying upwards from the front would overwrite 'c' and 'd' before they are read and give
    // ababab.
    TonalMemMove(overlap + 2, overlap, 4);
    EXPECT_STREQ(overlap, "ababcd");
    TonalMemMove(overlap, overlap + 2, 4);
    EXPECT_STREQ(overlap, "abcdcd");
}

TEST(String, DupTakesAPoolBlock) {
    char* copy = TonalStrDup("tonal");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "tonal");
    EXPECT_EQ(TonalMemGetPool()->bytesInUse, 6);
    TonalMemFree(copy, "test", 1, 0);
}

TEST(WideString, CompareFoldsOnlyAsciiCapitals) {
    const uint16_t abcx[] = {'A', 'B', 'C', 'x', 0};
    const uint16_t abc[] = {'a', 'b', 'c', 0};
    EXPECT_EQ(TonalWideStrCmpNI(abcx, abc, 3), 0);
    // The fourth unit sets 'x' against the terminator, giving 'x' - 0.
    EXPECT_EQ(TonalWideStrCmpNI(abcx, abc, 4), int('x'));
    EXPECT_EQ(TonalWideStrLen(abcx), 4);
    for (uint16_t c : {uint16_t('a'), uint16_t('['), uint16_t(0xC0), uint16_t(200)})
        EXPECT_EQ(TonalWideCharLower(c), c);
    EXPECT_EQ(TonalWideCharLower('Z'), 'z');
}

TEST(WideString, CopyNWritesExactlyCountUnits) {
    uint16_t dst[5] = {9, 9, 9, 9, 9};
    const uint16_t src[] = {'a', 'b', 'c', 'd', 0};
    EXPECT_EQ(TonalWideStrCopyN(dst, src, 3), dst);
    const uint16_t expect[] = {'a', 'b', 'c', 9, 9};
    EXPECT_EQ(memcmp(dst, expect, sizeof(dst)), 0);
}
