/*
 * Checks the string routines for wide and narrow text: comparing, copying, searching, printing,
 * parsing numbers, converting to and from UTF-8 and splitting into tokens. Buffer sizes count
 * characters with the terminator, so text that is too long is cut and still terminated, while the
 * copying, printing and converting routines leave a buffer of size 0 untouched. The growable
 * variants write to a TArray whose Count includes the terminator. Where the exact end of writing
 * matters, the buffer is first filled with '#'.
 */
#include "base/rtl/str.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/os/win32/core/exeheap.h"
#include "base/rtl/array.h"

TEST(Str, LengthAndBytes) {
    EXPECT_EQ(StrLen(L""), 0u);
    EXPECT_EQ(StrLen(L"abc"), 3u);
    EXPECT_EQ(StrLen("abcd"), 4u);
    // Bytes include the terminator: three characters and the terminator, at two bytes each, make
    // 8.
    EXPECT_EQ(StrBytes(L"abc"), 8u);
    EXPECT_EQ(StrBytes(L""), 2u);
    EXPECT_EQ(StrBytes("abc"), 4u);
}

TEST(Str, CompareWide) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        unsigned chars;
        int cmp;
        int cmpI;
    };
    // The largest unsigned value works as no limit, so the comparison runs until a difference or
    // the terminator.
    const unsigned ALL = (unsigned)-1;
    const Case cases[] = {
        {L"abc", L"abc", ALL, 0, 0},
        {L"abc", L"abd", ALL, -1, -1},
        {L"abd", L"abc", ALL, 1, 1},
        {L"abc", L"abd", 2, 0, 0},
        {L"abc", L"abd", 0, 0, 0},
        {L"ab", L"abc", ALL, -1, -1},
        {L"abc", L"ab", 3, 1, 1},
        {L"ABC", L"abc", ALL, -1, 0},
        {L"\u00C4", L"\u00E4", ALL, -1, -1},  // only A-Z fold
        {L"\u00E9", L"a", ALL, 1, 1},         // wide units are unsigned
        {L"\uFFFF", L"a", ALL, 1, 1},
        {L"[", L"a", ALL, -1, -1},  // '[' lies between 'Z' and 'a'
        {L"[", L"A", ALL, 1, -1},   // and A folds to a below it
    };
    for (const Case& c : cases) {
        // The results are exactly -1, 0 or 1, not merely a sign, so they can be compared for
        // equality.
        EXPECT_EQ(StrCmp(c.a, c.b, c.chars), c.cmp) << c.a << L" " << c.b;
        EXPECT_EQ(StrCmpI(c.a, c.b, c.chars), c.cmpI) << c.a << L" " << c.b;
    }
}

TEST(Str, CompareNarrowIsSigned) {
    // As a signed char, \xE9 is -23, which lies below 'a' at 97 and even below 0.
    EXPECT_EQ(StrCmp("\xE9", "a"), -1);
    EXPECT_EQ(StrCmp("a", "\xE9"), 1);
    EXPECT_EQ(StrCmp("\xE9", ""), -1);  // even below the terminator
    EXPECT_EQ(StrCmpI("\xE9", "A"), -1);
    EXPECT_EQ(StrCmpI("HeLLo", "hello"), 0);
    // The limit of 2 ends the comparison before C meets D.
    EXPECT_EQ(StrCmpI("abc", "ABD", 2), 0);
    EXPECT_EQ(StrCmp("abc", "abd", 3), -1);
}

TEST(Str, CompareStopsAfterACommonTerminator) {
    const wchar_t a[] = L"ab\0x";
    const wchar_t b[] = L"ab\0y";
    // The limit of 4 would reach the x and y behind the terminator at index 2, so equality has to
    // be settled at the terminator.
    EXPECT_EQ(StrCmp(a, b, 4), 0);
    EXPECT_EQ(StrCmp("ab\0x", "ab\0y", 4), 0);
}

TEST(Str, CopyTruncatesAndTerminates) {
    wchar_t buf[8];
    wmemset(buf, L'#', 8);
    // Size 0 leaves no room even for a terminator, so nothing is written; size 1 below writes the
    // terminator alone.
    StrCopy(buf, L"abc", 0);
    EXPECT_EQ(buf[0], L'#');
    StrCopy(buf, L"abc", 1);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], L'#');
    StrCopy(buf, L"abc", 3);
    EXPECT_STREQ(buf, L"ab");
    StrCopy(buf, L"abc", 4);
    EXPECT_STREQ(buf, L"abc");
    wmemset(buf, L'#', 8);
    StrCopy(buf, L"abc", 8);
    EXPECT_STREQ(buf, L"abc");
    EXPECT_EQ(buf[4], L'#');  // stops after the terminator

    // The count is of characters stored, without the terminator: 8 places take 7 of the 10.
    EXPECT_EQ(StrCopyCount(buf, L"abcdefghij", 8), 7u);
    EXPECT_STREQ(buf, L"abcdefg");
    EXPECT_EQ(StrCopyCount(buf, L"xy", 8), 2u);
    EXPECT_EQ(StrCopyCount(buf, L"xy", 0), 0u);

    char narrow[4] = "###";
    StrCopy(narrow, "hello", 4);
    EXPECT_STREQ(narrow, "hel");
    StrCopy(narrow, "hello", 1);
    EXPECT_STREQ(narrow, "");
}

TEST(Str, CatTruncatesAndTerminates) {
    wchar_t buf[8] = L"ab";
    StrCat(buf, L"cd", 8);
    EXPECT_STREQ(buf, L"abcd");
    // Four characters are present and one place is kept for the terminator, so of "efghij" only
    // "efg" fits.
    StrCat(buf, L"efghij", 8);
    EXPECT_STREQ(buf, L"abcdefg");
    StrCat(buf, L"x", 8);
    EXPECT_STREQ(buf, L"abcdefg");

    // A destination without a terminator in its size is cut at size - 1.
    wchar_t full[4] = {L'w', L'x', L'y', L'z'};
    // The terminator replaces 'z', and 'q' finds no room.
    StrCat(full, L"q", 4);
    EXPECT_STREQ(full, L"wxy");

    char narrow[6] = "ab";
    StrCat(narrow, "cdefg", 6);
    EXPECT_STREQ(narrow, "abcde");
    StrCat(narrow, "cd", 0);
    EXPECT_STREQ(narrow, "abcde");
}

TEST(Str, DupCopiesOntoTheHeap) {
    wchar_t* w = StrDup(L"wide");
    EXPECT_STREQ(w, L"wide");
    // Four characters and the terminator take 10 bytes. The copy belongs to the caller, who
    // releases it with ExeHeapFree.
    EXPECT_GE(ExeHeapSize(w), 10u);
    ExeHeapFree(w);
    char* n = StrDup("");
    EXPECT_STREQ(n, "");
    ExeHeapFree(n);
}

TEST(Str, Case) {
    wchar_t buf[] = L"ABC\u00C4def";
    StrLower(buf, 3);  // a size: folds two characters
    EXPECT_STREQ(buf, L"abC\u00C4def");
    StrLower(buf, 0);
    EXPECT_STREQ(buf, L"abC\u00C4def");
    // Without a size the whole string is folded, but only A to Z: U+00C4 stays as it is, though
    // CharToLower below does fold it.
    StrLower(buf);
    EXPECT_STREQ(buf, L"abc\u00C4def");

    wchar_t lower[5];
    StrCopyLower(lower, L"XyZ[@W", 5);
    EXPECT_STREQ(lower, L"xyz[");

    // Beyond A to Z, the folded units move up by 0x20, as U+00C0 does to U+00E0. U+00D7, U+00D8
    // and U+00DE come back unchanged, and so do the units tested outside this block.
    const wchar_t folded[][2] = {
        {L'A', L'a'},           {L'Z', L'z'},           {L'@', L'@'},           {L'[', L'['},
        {L'a', L'a'},           {L'\u00C0', L'\u00E0'}, {L'\u00D6', L'\u00F6'}, {L'\u00D7', L'\u00D7'},
        {L'\u00D8', L'\u00D8'}, {L'\u00D9', L'\u00F9'}, {L'\u00DD', L'\u00FD'}, {L'\u00DE', L'\u00DE'},
        {L'\u00BF', L'\u00BF'}, {L'\u0100', L'\u0100'}, {L'\u0410', L'\u0410'},
    };
    for (const auto& f : folded)
        EXPECT_EQ(CharToLower(f[0]), f[1]) << (unsigned)f[0];

    EXPECT_EQ(StrHexDigit(0), '0');
    EXPECT_EQ(StrHexDigit(9), '9');
    EXPECT_EQ(StrHexDigit(10), 'A');
    // Only the low four bits count, so any number yields a valid digit.
    EXPECT_EQ(StrHexDigit(0x1234567F), 'F');
    // The rejected characters are mostly the direct neighbours of the accepted ranges, such as '/'
    // before '0', ':' after '9' and '@' before 'A'.
    const struct {
        wchar_t c;
        int value;
    } hex[] = {{L'0', 0}, {L'9', 9}, {L'a', 10}, {L'f', 15}, {L'A', 10}, {L'F', 15},
               {L'g', -1}, {L'G', -1}, {L'/', -1}, {L':', -1}, {L'@', -1}, {L'`', -1}, {0xFF10, -1}};
    for (const auto& h : hex)
        EXPECT_EQ(StrHexValue(h.c), h.value) << (unsigned)h.c;
}

TEST(Str, Chr) {
    const wchar_t* s = L"abcabc";
    EXPECT_EQ(StrChr(s, L'c'), s + 2);
    // The limit is the number of characters looked at, so the match at index 2 needs a limit of 3.
    EXPECT_EQ(StrChr(s, L'c', 2), nullptr);
    EXPECT_EQ(StrChr(s, L'c', 3), s + 2);
    EXPECT_EQ(StrChr(s, L'x'), nullptr);
    // Searching forwards can find the terminator itself, at index 6 and thus within a limit of 7.
    // Searching backwards does not find it, as shown below.
    EXPECT_EQ(StrChr(s, L'\0'), s + 6);
    EXPECT_EQ(StrChr(s, L'\0', 6), nullptr);
    EXPECT_EQ(StrChr(s, L'\0', 7), s + 6);
    EXPECT_EQ(StrChrR(s, L'a'), s + 3);
    EXPECT_EQ(StrChrR(s, L'\0'), nullptr);
    EXPECT_EQ(StrChrR(L"", L'a'), nullptr);

    char n[] = "a.b.c";
    EXPECT_EQ(StrChr(n, '.'), n + 1);
    EXPECT_EQ(StrChrR(n, '.'), n + 3);
    *StrChrR(n, '.') = 0;  // the mutable overloads hand back mutable pointers
    EXPECT_STREQ(n, "a.b");
    const char* high = "t\xE9";
    // The character is negative as a signed char, and the search must still match it to the same
    // byte in the text.
    EXPECT_EQ(StrChr(high, '\xE9', 2), high + 1);
    EXPECT_EQ(StrChr(high, '\xE9', 1), nullptr);
}

TEST(Str, Search) {
    const wchar_t* h = L"aaAbab";
    // The exact search passes over "Ab" at index 2 and matches at 4, while the folding one already
    // stops at 2.
    EXPECT_EQ(StrStr(h, L"ab"), h + 4);
    EXPECT_EQ(StrStrI(h, L"ab"), h + 2);
    // An empty pattern matches at the start of the text, even when that is empty too.
    EXPECT_EQ(StrStr(h, L""), h);
    EXPECT_EQ(StrStr(L"", L""), StrStr(L"", L""));
    EXPECT_NE(StrStr(L"", L""), nullptr);
    EXPECT_EQ(StrStr(h, L"abx"), nullptr);
    // The pattern agrees with all six characters of the text and is one longer, so the search must
    // stop at the terminator of the text.
    EXPECT_EQ(StrStr(h, L"aaAbabc"), nullptr);
    EXPECT_EQ(StrStrI(L"x\u00C4", L"\u00E4"), nullptr);

    const char* n = "Hello World";
    EXPECT_EQ(StrStr(n, "World"), n + 6);
    EXPECT_EQ(StrStr(n, "world"), nullptr);
    EXPECT_EQ(StrStrI(n, "WORLD"), n + 6);
    EXPECT_EQ(StrStrI(n, ""), n);
}

TEST(StrPrintf, WideFormatTakesWideSAndNarrowCapitalS) {
    wchar_t buf[64];
    // The return value is the number of characters written, without the terminator.
    EXPECT_EQ(StrPrintf(buf, 64, L"%s|%S|%c|%d|%u|%x", L"w\u00E9", "n", L'\u0100', -5, 7u, 255u), 14);
    EXPECT_STREQ(buf, L"w\u00E9|n|\u0100|-5|7|ff");
    EXPECT_EQ(StrPrintf(buf, 64, L"%5.1f%%", 3.14159), 6);
    EXPECT_STREQ(buf, L"  3.1%");
}

TEST(StrPrintf, NarrowFormatTakesNarrowSAndWideCapitalS) {
    char buf[64];
    // The value 1 << 40 needs a 64-bit conversion, which %I64u gives: 13 digits after the six
    // characters before them make 19.
    EXPECT_EQ(StrPrintf(buf, 64, "%s|%S|%c|%I64u", "n", L"w", 'c', 1ull << 40), 19);
    EXPECT_STREQ(buf, "n|w|c|1099511627776");
}

TEST(StrPrintf, AlwaysTerminatesAndTruncates) {
    wchar_t buf[12];
    wmemset(buf, L'#', 12);
    // Ten digits meet a size of 10, so nine are stored. The result is the length actually stored,
    // not the length the full text would need.
    EXPECT_EQ(StrPrintf(buf, 10, L"%s", L"0123456789"), 9);
    EXPECT_STREQ(buf, L"012345678");
    EXPECT_EQ(buf[10], L'#');
    EXPECT_EQ(StrPrintf(buf, 10, L"%s", L"0123456789abc"), 9);
    EXPECT_STREQ(buf, L"012345678");
    // Nine characters and the terminator fit exactly, with the same return value as a cut text, so
    // the result alone does not tell whether something was lost.
    EXPECT_EQ(StrPrintf(buf, 10, L"%s", L"012345678"), 9);
    EXPECT_STREQ(buf, L"012345678");
    EXPECT_EQ(StrPrintf(buf, 1, L"abc"), 0);
    EXPECT_STREQ(buf, L"");
    buf[0] = L'#';
    EXPECT_EQ(StrPrintf(buf, 0, L"abc"), 0);
    EXPECT_EQ(buf[0], L'#');

    char narrow[6];
    EXPECT_EQ(StrPrintf(narrow, 6, "%d", 1234567), 5);
    EXPECT_STREQ(narrow, "12345");
    EXPECT_EQ(StrPrintf(narrow, 6, "%S", L"abcde"), 5);
    EXPECT_STREQ(narrow, "abcde");
}

TEST(StrPrintf, AFailedConversionYieldsTheCutText) {
    // U+0100 has no narrow form: the formatter fails whatever the room.
    char narrow[16];
    int len = StrPrintf(narrow, 16, "ab%Scd", L"\u0100");
    // The returned length must match what the buffer really holds, so that callers can go on
    // writing at that place.
    EXPECT_EQ(len, (int)StrLen(narrow));
    EXPECT_LT(len, 15);

    TArray<char> grown;
    // More room does not help this conversion, so the growing version has to give up instead of
    // enlarging the array again and again. What remains must still end in one counted terminator.
    StrAppendPrintf(&grown, "ab%Scd", L"\u0100");
    ASSERT_GT(grown.Count(), 0u);
    EXPECT_EQ(*grown.Top(), 0);
    EXPECT_EQ(grown.Count(), StrLen(grown.Ptr()) + 1);
}

TEST(StrAppendPrintf, AppendsBehindTheTerminator) {
    TArray<wchar_t> text;
    StrAppendPrintf(&text, L"%s", L"ab");
    EXPECT_EQ(text.Count(), 3u);
    // The new text starts on the old terminator, which is not counted twice: 3 - 1 + 2 + 1 = 5.
    StrAppendPrintf(&text, L"%S", "cd");
    EXPECT_EQ(text.Count(), 5u);
    EXPECT_STREQ(text.Ptr(), L"abcd");
    StrAppendPrintf(&text, L"");
    EXPECT_EQ(text.Count(), 5u);
    EXPECT_STREQ(text.Ptr(), L"abcd");

    // An array without a terminator is appended to as it stands.
    TArray<char> chars;
    chars.Append("xy", 2);
    // The last element is 'y' and not a terminator, so it is kept: 2 + 2 + 1 = 5.
    StrAppendPrintf(&chars, "%d", 42);
    EXPECT_EQ(chars.Count(), 5u);
    EXPECT_STREQ(chars.Ptr(), "xy42");
}

TEST(StrAppendPrintf, LongTextsGrowTheRoom) {
    // The lengths lie around 128 and 256. With the two brackets, 126 makes a text of 128
    // characters and 127 one of 129.
    for (unsigned len : {126u, 127u, 128u, 129u, 255u, 256u, 257u, 1000u, 5000u}) {
        TArray<wchar_t> long_;
        long_.SetCount(len + 1);
        wmemset(long_.Ptr(), L'x', len);
        long_[len] = 0;

        TArray<wchar_t> text;
        StrAppendPrintf(&text, L"<%s>", long_.Ptr());
        ASSERT_EQ(text.Count(), len + 3) << len;
        EXPECT_EQ(text[0], L'<');
        EXPECT_EQ(text[len + 1], L'>');
        EXPECT_EQ(text[len + 2], 0);
        StrAppendPrintf(&text, L"%s", long_.Ptr());
        // The first text had len + 2 characters, the second adds len, and one terminator ends
        // both.
        ASSERT_EQ(text.Count(), 2 * len + 3) << len;
        EXPECT_EQ(text[2 * len + 1], L'x');
        EXPECT_EQ(text[2 * len + 2], 0);
    }
}

TEST(StrNum, ParseLikeTheCLibrary) {
    const wchar_t* end;
    // Leading blanks and the sign are read, and end is left on the first character that is not
    // part of the number.
    EXPECT_EQ(StrToInt(L"  -42xyz", &end, 10), -42);
    EXPECT_STREQ(end, L"xyz");
    // Base 0 takes the base from the prefix: 0x for 16, a leading 0 for 8, otherwise 10.
    EXPECT_EQ(StrToInt(L"0x10", &end, 0), 16);
    EXPECT_EQ(StrToInt(L"010", &end, 0), 8);
    // A number too large for an int comes back as the highest int instead of wrapping.
    EXPECT_EQ(StrToInt(L"99999999999", &end, 10), 0x7FFFFFFF);
    EXPECT_EQ(StrToInt(L"abc", &end, 10), 0);
    // The end still at the start is what tells text without a number from a real 0.
    EXPECT_STREQ(end, L"abc");
    EXPECT_EQ(StrToUnsigned(L"4294967295", &end, 10), 0xFFFFFFFFu);
    // A caller that does not need the end may pass null.
    EXPECT_EQ(StrToUnsigned(L"ff", nullptr, 16), 255u);
    EXPECT_FLOAT_EQ(StrToFloat(L"1.5e2 rest", &end), 150.0f);
    EXPECT_STREQ(end, L" rest");

    const char* nend;
    // With base 16 the 0x prefix is accepted, even behind a sign.
    EXPECT_EQ(StrToInt("-0x1F!", &nend, 16), -31);
    EXPECT_STREQ(nend, "!");
    EXPECT_EQ(StrToUnsigned("12abc", &nend, 0), 12u);
    EXPECT_STREQ(nend, "abc");
}

TEST(StrUtf8, KnownEncodings) {
    struct Case {
        const wchar_t* text;
        const char* utf8;
    };
    // U+0080 and U+07FF are the first and last units that take two bytes, U+0800 and U+FFFF those
    // that take three. Each surrogate is encoded as a unit of its own, so the pair takes six bytes
    // where standard UTF-8 uses four.
    const Case cases[] = {
        {L"", ""},
        {L"A~", "A~"},
        {L"\u0080\u07FF", "\xC2\x80\xDF\xBF"},
        {L"\u00E9", "\xC3\xA9"},
        {L"\u0800\u20AC\uFFFF", "\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF"},
        {L"\xD83D\xDE00", "\xED\xA0\xBD\xED\xB8\x80"},  // surrogates one by one
    };
    for (const Case& c : cases) {
        char bytes[32];
        unsigned len = (unsigned)strlen(c.utf8);
        EXPECT_EQ(StrToUtf8(bytes, c.text, sizeof(bytes)), len) << c.utf8;
        EXPECT_STREQ(bytes, c.utf8);
        // StrUtf8Bytes counts the terminator, while the length returned by StrToUtf8 does not, so
        // its result can be used directly as a buffer size.
        EXPECT_EQ(StrUtf8Bytes(c.text), len + 1) << c.utf8;
        wchar_t wide[16];
        EXPECT_EQ(StrFromUtf8(wide, c.utf8, 16), StrLen(c.text));
        EXPECT_STREQ(wide, c.text);
    }
    // The second argument limits the characters read: 1 byte for a, 2 for U+00E9 and 1 for the
    // terminator. With 0 characters only the terminator remains.
    EXPECT_EQ(StrUtf8Bytes(L"a\u00E9\u20AC", 2), 4u);
    EXPECT_EQ(StrUtf8Bytes(L"a\u00E9\u20AC", 0), 1u);
}

TEST(StrUtf8, EncodingStopsAtACharacterThatDoesNotFit) {
    char bytes[8];
    memset(bytes, '#', sizeof(bytes));
    // One byte is left beside the terminator, but the character needs two. It is left out whole,
    // so the output does not end in half a sequence.
    EXPECT_EQ(StrToUtf8(bytes, L"\u00E9", 2), 0u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], '#');
    EXPECT_EQ(StrToUtf8(bytes, L"\u00E9", 3), 2u);
    EXPECT_EQ(memcmp(bytes, "\xC3\xA9", 3), 0);
    // The text needs 2 + 3 + 1 = 6 bytes, so with 5 the last character is dropped, although two of
    // its three bytes would fit.
    EXPECT_EQ(StrToUtf8(bytes, L"ab\u20AC", 5), 2u);
    EXPECT_STREQ(bytes, "ab");
    EXPECT_EQ(StrToUtf8(bytes, L"ab\u20AC", 6), 5u);
    EXPECT_STREQ(bytes, "ab\xE2\x82\xAC");
    bytes[0] = '#';
    EXPECT_EQ(StrToUtf8(bytes, L"ab", 0), 0u);
    EXPECT_EQ(bytes[0], '#');
    EXPECT_EQ(StrToUtf8(bytes, L"ab", 1), 0u);
    EXPECT_EQ(bytes[0], 0);
}

TEST(StrUtf8, DecodingDropsWhatItCannotRead) {
    struct Case {
        const char* utf8;
        const wchar_t* text;
    };
    // In the third case 0xC3 contributes its low bits, 3, and 0x41 is consumed without changing
    // that value, which leaves U+0003. Some literals are split before a letter because b and c are
    // hex digits and would otherwise join the escape.
    const Case cases[] = {
        {"\xF0\x9F\x98\x80", L""},         // 4-byte sequences vanish
        {"a\x80\xBF" "b", L"ab"},          // stray continuation bytes
        {"\xC3\x41" "b", L"\x0003" L"b"},  // a non-continuation byte is swallowed without bits
        {"\xE2\x82", L""},                 // the text ends inside a sequence
        {"x\xC3", L"x"},
        {"\xFF\xFE" "c", L"c"},
    };
    for (const Case& c : cases) {
        wchar_t wide[8];
        EXPECT_EQ(StrFromUtf8(wide, c.utf8, 8), StrLen(c.text)) << c.utf8;
        EXPECT_STREQ(wide, c.text) << c.utf8;
    }
}

TEST(StrUtf8, DecodingStopsWhenTheBufferIsFull) {
    wchar_t wide[4];
    wmemset(wide, L'#', 4);
    EXPECT_EQ(StrFromUtf8(wide, "abcdef", 3), 2u);
    EXPECT_STREQ(wide, L"ab");
    EXPECT_EQ(wide[3], L'#');
    // Size 0 leaves the 'a' of the previous call in place, while size 1 below replaces it with the
    // terminator.
    EXPECT_EQ(StrFromUtf8(wide, "abc", 0), 0u);
    EXPECT_EQ(wide[0], L'a');
    EXPECT_EQ(StrFromUtf8(wide, "abc", 1), 0u);
    EXPECT_EQ(wide[0], 0);
}

TEST(StrUtf8, EveryUnitRoundTrips) {
    wchar_t text[2] = {};
    // A unit takes at most three bytes, plus one for the terminator.
    char bytes[4];
    wchar_t back[2];
    // Zero is left out because it is the terminator. Surrogates take part, as each converts on its
    // own in both directions.
    for (unsigned ch = 1; ch <= 0xFFFF; ++ch) {
        text[0] = (wchar_t)ch;
        unsigned len = StrToUtf8(bytes, text, sizeof(bytes));
        ASSERT_EQ(len + 1, StrUtf8Bytes(text)) << ch;
        ASSERT_EQ(StrFromUtf8(back, bytes, 2), 1u) << ch;
        ASSERT_EQ(back[0], text[0]) << ch;
    }
}

TEST(StrToken, QuotedAndPlainTokens) {
    const wchar_t* cursor = L"  \"a b\" c";
    wchar_t token[16];
    // The set contains the quote, so quotes group text and the blank between them is kept. The
    // cursor moves past each token, ready for the next call.
    EXPECT_TRUE(StrGetToken(&cursor, token, 16, L" \""));
    EXPECT_STREQ(token, L"a b");
    EXPECT_TRUE(StrGetToken(&cursor, token, 16, L" \""));
    EXPECT_STREQ(token, L"c");
    // At the end of the text the call returns false, empties the token and leaves the cursor on
    // the terminator.
    EXPECT_FALSE(StrGetToken(&cursor, token, 16, L" \""));
    EXPECT_STREQ(token, L"");
    EXPECT_STREQ(cursor, L"");
}

TEST(StrToken, Cases) {
    struct Case {
        const wchar_t* text;
        const wchar_t* delimiters;
        const wchar_t* tokens;  // expected tokens joined by '|'
    };
    // Neighbouring delimiters count as one, so "a,b,,c" has three tokens. Only quotes can produce
    // an empty token.
    const Case cases[] = {
        {L"", L" ", L""},
        {L"   ", L" ", L""},
        {L"a,b,,c", L",", L"a|b|c"},
        {L"a \"b c\"", L" ", L"a|\"b|c\""},        // a quote outside the set is a character
        {L"x \"\" y", L" \"", L"x||y"},            // empty quotes are a token
        {L"\"open end", L" \"", L"open end"},      // no closing quote
        {L"k=\"v w\"", L"=\"", L"k|v w"},
        {L"one\ttwo\nthree", L" \t\n", L"one|two|three"},
    };
    for (const Case& c : cases) {
        const wchar_t* cursor = c.text;
        wchar_t token[16];
        wchar_t joined[64] = L"";
        // The bar depends on the number of tokens and not on the text gathered so far, so an empty
        // token still shows, as in "x||y".
        for (int n = 0; StrGetToken(&cursor, token, 16, c.delimiters); ++n) {
            if (n)
                StrCat(joined, L"|", 64);
            StrCat(joined, token, 64);
        }
        EXPECT_STREQ(joined, c.tokens) << c.text;
    }
}

TEST(StrToken, GrowableTokens) {
    const wchar_t* cursor = L"  \"a b\" c";
    TArray<wchar_t> token;
    EXPECT_TRUE(StrGetToken(&cursor, &token, L" \""));
    EXPECT_EQ(token.Count(), 4u);
    EXPECT_STREQ(token.Ptr(), L"a b");
    // The growable form accepts only an empty array, so it must be cleared between calls.
    token.Clear();
    EXPECT_TRUE(StrGetToken(&cursor, &token, L" \""));
    EXPECT_STREQ(token.Ptr(), L"c");
    token.Clear();
    EXPECT_FALSE(StrGetToken(&cursor, &token, L" \""));
    // Even without a token the array receives a terminator, so its text can always be read as a
    // string.
    EXPECT_EQ(token.Count(), 1u);
    EXPECT_EQ(token[0], 0);
}

TEST(StrTokenDeath, GrowableDestinationMustBeEmpty) {
    const wchar_t* cursor = L"a";
    TArray<wchar_t> token;
    token.Add(L'x');
    EXPECT_EXIT(StrGetToken(&cursor, &token, L" "), testing::ExitedWithCode(1), "!destArray->Count\\(\\)");
}

TEST(StrToken, FixedBufferPassesOverWhatDoesNotFit) {
    const wchar_t* cursor = L"abcdef gh";
    wchar_t token[4];
    EXPECT_TRUE(StrGetToken(&cursor, token, 4, L" "));
    EXPECT_STREQ(token, L"abc");
    // The "def" that did not fit is skipped, so the next call starts with a new token and not with
    // the rest of this one.
    EXPECT_STREQ(cursor, L" gh");
    // True means that a token was found, not that it fitted: with size 1 only the terminator is
    // stored.
    EXPECT_TRUE(StrGetToken(&cursor, token, 1, L" "));
    EXPECT_STREQ(token, L"");
    EXPECT_STREQ(cursor, L"");
    cursor = L"x";
    // Even with no room at all, the token is found and the cursor moves past it, so a loop over
    // the text still comes to its end.
    EXPECT_TRUE(StrGetToken(&cursor, token, 0, L" "));
    EXPECT_STREQ(cursor, L"");
}
