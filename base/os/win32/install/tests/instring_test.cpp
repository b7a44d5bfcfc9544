#include "base/os/win32/install/instring.h"
#include "base/os/win32/install/instringtest.h"

#include <gtest/gtest.h>

#include "intest.h"

using InstallStrings = InstallTest;

TEST_F(InstallStrings, TextsKeyAndGuid) {
    EXPECT_STREQ(InstallGetString(0), "Quill Test");
    EXPECT_STREQ(InstallGetString(14), "Uninstalled");
    EXPECT_STREQ(IInStrGetLocalizedGameName(), L"Quill Test");
    wchar_t text[8];
    InstallGetStringW(9, 8, text);
    EXPECT_STREQ(text, L"Web sit");
    EXPECT_EQ(std::wstring(InstallGetRegistryFolder()), ProductKey());
    wchar_t guid[39];
    InstallGetGuidString(guid);
    EXPECT_STREQ(guid, L"{12345678-9ABC-DEF0-0123-456789ABCDEF}");
}

TEST_F(InstallStrings, TheProductsOwnNameMakesTheKey) {
    InstallTestReset(nullptr);
    InstallInit(g_testStrings, g_testGuid);
    EXPECT_STREQ(InstallGetRegistryFolder(), L"Software\\Karnwork\\Quillmoor");
    EXPECT_STREQ(InstallGetProductName(), L"Quillmoor");
}

TEST_F(InstallStrings, DialogTextsGoToTheWindowAndItsControls) {
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, window, (HMENU)(INT_PTR)77, nullptr, nullptr);
    ASSERT_TRUE(window && child);
    const int controls[] = {0, 77};
    const unsigned strings[] = {3, 6};
    InstallSetDialogTexts(window, 2, controls, strings);
    EXPECT_EQ(TestWindowText(window), "Choose a folder");
    EXPECT_EQ(TestWindowText(child), "OK");
    DestroyWindow(window);
}

// Without the fixture: a death test's child ends before any tear-down.
TEST(InstallStringsDeath, MisuseIsFatal) {
    EXPECT_EXIT(InstallGetString(15), testing::ExitedWithCode(1), "index < arrsize\\(s_installStrings\\)");
    EXPECT_EXIT(
        {
            InstallTestReset(nullptr);
            InstallInit(g_testStrings, g_testGuid);
            InstallInit(g_testStrings, g_testGuid);
        },
        testing::ExitedWithCode(1), "!s_registryFolder\\[0\\]");
    EXPECT_EXIT(
        {
            InstallTestReset(nullptr);
            InstallGetRegistryFolder();
        },
        testing::ExitedWithCode(1), "s_registryFolder\\[0\\]");
}
