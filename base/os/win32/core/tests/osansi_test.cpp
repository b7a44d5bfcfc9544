/*
 * Checks both conversions with the same table of sizes: text that fits, fits exactly, or is cut.
 * Sizes count characters including the terminator, and the result excludes it. Characters outside
 * ASCII are tested only under code page 1252, and calls that must assert run in death-test
 * children.
 */
#include "base/os/win32/core/osansi.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

TEST(OsAnsi, ToAnsiCutsAndTerminates) {
    char buf[8];
    struct Case {
        const wchar_t* text;
        unsigned chars;
        const char* expected;
    };
    // With "abc", 4 is an exact fit, 3 leaves room for "ab" and returns 2, and 1 holds just the
    // terminator and returns 0.
    const Case cases[] = {
        {L"", 8, ""}, {L"abc", 8, "abc"}, {L"abc", 4, "abc"}, {L"abc", 3, "ab"},
        {L"abcdefghij", 8, "abcdefg"}, {L"abc", 1, ""},
    };
    for (const Case& c : cases) {
        // Filling with '#' keeps an old terminator from hiding a missing one.
        memset(buf, '#', sizeof(buf));
        EXPECT_EQ(OsStrToAnsi(buf, c.text, c.chars), strlen(c.expected)) << c.expected;
        EXPECT_STREQ(buf, c.expected);
    }
    // With size 0 there is no room even for a terminator, so the buffer must stay untouched.
    buf[0] = '#';
    EXPECT_EQ(OsStrToAnsi(buf, L"abc", 0), 0u);
    EXPECT_EQ(buf[0], '#');
}

TEST(OsAnsi, FromAnsiCutsAndTerminates) {
    wchar_t buf[8];
    struct Case {
        const char* text;
        unsigned chars;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"", 8, L""}, {"abc", 8, L"abc"}, {"abc", 4, L"abc"}, {"abc", 3, L"ab"},
        {"abcdefghij", 8, L"abcdefg"}, {"abc", 1, L""},
    };
    for (const Case& c : cases) {
        wmemset(buf, L'#', 8);
        EXPECT_EQ(OsStrFromAnsi(buf, c.text, c.chars), wcslen(c.expected)) << c.text;
        EXPECT_STREQ(buf, c.expected);
    }
    buf[0] = L'#';
    EXPECT_EQ(OsStrFromAnsi(buf, "abc", 0), 0u);
    EXPECT_EQ(buf[0], L'#');
}

TEST(OsAnsi, WesternCodePage) {
    // The byte values below hold only in this code page; elsewhere the test is skipped.
    if (GetACP() != 1252)
        GTEST_SKIP() << "code page " << GetACP();
    char narrow[8];
    EXPECT_EQ(OsStrToAnsi(narrow, L"\u00E9\u20AC\u4E00", 8), 3u);
    EXPECT_STREQ(narrow, "\xE9\x80?");  // no equivalent, not even a best fit: the default character
    wchar_t wide[8];
    // The escape \x80 ends at z, which is no hex digit, so the input is three bytes.
    EXPECT_EQ(OsStrFromAnsi(wide, "\xE9\x80z", 8), 3u);
    EXPECT_STREQ(wide, L"\u00E9\u20ACz");
    EXPECT_EQ(OsStrFromAnsi(wide, "\xE9\x80z", 3), 2u);
    EXPECT_STREQ(wide, L"\u00E9\u20AC");
}

TEST(OsAnsiDeath, UnlimitedSizeAndNullDestination) {
    char narrow[4];
    wchar_t wide[4];
    EXPECT_EXIT(OsStrToAnsi(narrow, L"a", (unsigned)-1), testing::ExitedWithCode(1), "destChars != \\(unsigned\\)-1");
    EXPECT_EXIT(OsStrFromAnsi(wide, "a", (unsigned)-1), testing::ExitedWithCode(1), "destChars != \\(unsigned\\)-1");
    EXPECT_EXIT(OsStrToAnsi(nullptr, L"a", 4), testing::ExitedWithCode(1), "dest != NULL");
    EXPECT_EXIT(OsStrFromAnsi(nullptr, "a", 4), testing::ExitedWithCode(1), "dest != NULL");
}
