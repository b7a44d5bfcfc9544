/*
 * Checks that OsGetErrorText gives a message without line breaks, cuts it to the buffer, gives an
 * empty string for an unknown code and exits on a zero size.
 */
#include "base/os/win32/oserrtext.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

TEST(OsErrorText, OneLineCutToSize) {
    wchar_t text[256];
    OsGetErrorText(ERROR_FILE_NOT_FOUND, text, 256);
    std::wstring line = text;
    EXPECT_GT(line.size(), 5u);
    EXPECT_EQ(line.find_first_of(L"\r\n"), std::wstring::npos);

    wchar_t cut[6];
    OsGetErrorText(ERROR_FILE_NOT_FOUND, cut, 6);
    // Size 6 means five characters and the terminator.
    EXPECT_EQ(std::wstring(cut), line.substr(0, 5));
    OsGetErrorText(0xDEADBEEF, text, 256);  // no such message
    EXPECT_STREQ(text, L"");
}

TEST(OsErrorTextDeath, SizeZero) {
    wchar_t text[4];
    EXPECT_EXIT(OsGetErrorText(0, text, 0), testing::ExitedWithCode(1), "chars");
}
