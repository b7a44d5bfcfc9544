/*
 * Exercises the clipboard calls against the real Windows clipboard, reading back through one
 * helper that returns a copy. Each test writes its own content first, so none depends on what the
 * clipboard held before, but whatever was there is lost.
 */
#include "base/os/win32/osclipboard.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include "base/rtl/array.h"

namespace {
// The returned pointer must be the array's own storage, so the text is copied into the wstring
// before the local array is destroyed.
std::wstring Get(unsigned maxChars) {
    TArray<wchar_t> text;
    const wchar_t* result = ClipboardGetText(maxChars, &text);
    EXPECT_EQ(result, text.Ptr());
    return result;
}
}  // namespace

TEST(Clipboard, RoundTrips) {
    const wchar_t* texts[] = {
        L"plain text",
        L"\xD55C\xAD6D\xC5B4 \x4E2D\x6587 \x0420\x0443\x0441\x0441\x043A\x0438\x0439 \x00E9\x00DF",
        L"line one\r\nline two\ttab",
        L"",
    };
    for (const wchar_t* text : texts) {
        ClipboardSetText(text);
        EXPECT_EQ(Get(1000), text);
    }
}

TEST(Clipboard, CutsToMaxChars) {
    ClipboardSetText(L"abcdef");
    // The limit includes the terminator: 4 leaves room for "abc", and 7 is the first limit that
    // holds all six letters.
    EXPECT_EQ(Get(1), L"");
    EXPECT_EQ(Get(4), L"abc");
    EXPECT_EQ(Get(7), L"abcdef");
    EXPECT_EQ(Get(100), L"abcdef");
}

TEST(Clipboard, OtherFormatsAndBusyClipboard) {
    // Narrow text put there by another program arrives converted.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Six bytes are five letters and the terminator. SetClipboardData needs a movable block and
    // owns it once it succeeds, so the block is not freed here.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 6);
    memcpy(GlobalLock(block), "ansi!", 6);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    EXPECT_EQ(Get(100), L"ansi!");

    // An empty clipboard gives the empty string.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(Get(100), L"");

    // A clipboard held by another window can be neither read nor changed.
    ClipboardSetText(L"before");
    HWND owner = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner);
    ASSERT_TRUE(OpenClipboard(owner));
    std::thread other([] {
        EXPECT_EQ(Get(100), L"");
        ClipboardSetText(L"after");
    });
    // Joining before CloseClipboard keeps the clipboard held for both calls in the thread.
    other.join();
    CloseClipboard();
    DestroyWindow(owner);
    EXPECT_EQ(Get(100), L"before");
}

TEST(ClipboardDeath, Arguments) {
    TArray<wchar_t> text;
    EXPECT_EXIT(ClipboardGetText(0, &text), testing::ExitedWithCode(1), "maxChars");
    EXPECT_EXIT(ClipboardGetText(10, nullptr), testing::ExitedWithCode(1), "text");
    text.Add(L'x');
    EXPECT_EXIT(ClipboardGetText(10, &text), testing::ExitedWithCode(1), "!text->Count\\(\\)");
}
