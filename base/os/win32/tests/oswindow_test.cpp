/*
 * Sets a window's text and reads it back in both modes, and checks the stored application window.
 */
#include "base/os/win32/oswindow.h"

#include <gtest/gtest.h>

#include "ostest.h"

class OsWindowText : public OsModeTest {};
OS_MODE_TEST_SUITE(OsWindowText);

TEST_P(OsWindowText, Text) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The ANSI calls can only return characters of the code page, so the accent is used under 1252
    // alone.
    const wchar_t* text = GetACP() == 1252 ? L"Caf\u00E9 title" : L"Cafe title";
    EXPECT_TRUE(OsSetWindowText(window, text));
    wchar_t dst[64];
    EXPECT_EQ(OsGetWindowText(window, dst, 64), 10);
    EXPECT_STREQ(dst, text);
    // Five characters hold four and the terminator.
    EXPECT_EQ(OsGetWindowText(window, dst, 5), 4);
    EXPECT_EQ(std::wstring(dst), std::wstring(text, 4));
    DestroyWindow(window);
}

TEST(OsApp, WindowValue) {
    EXPECT_EQ(OsGetAppWindow(), nullptr);
    HWND value = (HWND)(uintptr_t)0x1234;
    OsSetAppName(L"Quillmoor", value);
    EXPECT_EQ(OsGetAppWindow(), value);
    // Restores the null that the first check expects.
    OsSetAppName(L"Quillmoor", nullptr);
}
