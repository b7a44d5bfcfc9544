// What the system's own input-method manager offers, used for real.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/os/win32/ime/ime.h"
#include "base/os/win32/ime/imeimm.h"
#include "base/os/win32/ime/tests/imefake.h"

namespace {

TEST(ImeWine, ManagerEntryPoints) {
    ASSERT_TRUE(ImeImmLoad());
    const ImeImmApi& imm = ImeImm();
    ASSERT_TRUE(imm.getContext && imm.releaseContext && imm.associateContext && imm.getCompositionString);
    EXPECT_FALSE(imm.narrow);
    HWND window = ImeTestWindow(L"QmImeTest");
    ASSERT_TRUE(window);
    HIMC himc = imm.getContext(window);
    ASSERT_TRUE(himc);
    // A null buffer of length 0 asks for the size in bytes, which is 0 while nothing is being
    // composed.
    EXPECT_EQ(imm.getCompositionString(himc, GCS_COMPSTR, nullptr, 0), 0);
    imm.releaseContext(window, himc);

    // Associating null detaches the window's context and returns the old one. It has to be put
    // back, and the same handle must then be returned.
    HIMC saved = imm.associateContext(window, nullptr);
    EXPECT_EQ(imm.getContext(window), nullptr);
    imm.associateContext(window, saved);
    himc = imm.getContext(window);
    EXPECT_EQ(himc, saved);
    imm.releaseContext(window, himc);

    HKL layout = GetKeyboardLayout(0);
    // A layout handle is pointer-sized, so only its low 32 bits are compared. This and the
    // description below tie the test to Wine with a US English layout.
    EXPECT_EQ((uintptr_t)layout & 0xFFFFFFFF, 0x04090409u);
    wchar_t description[64] = {};
    ImmGetDescriptionW(layout, description, 64);
    EXPECT_STREQ(description, L"Wine XIM");
    DestroyWindow(window);
    ImeImmUnload();
}

// A bare name is placed in the system folder, a name with a path is kept as given, and 300
// characters are refused because they exceed MAX_PATH.
TEST(ImeWine, InputMethodFilesComeFromTheSystemFolder) {
    char system[MAX_PATH], path[MAX_PATH];
    ASSERT_TRUE(GetSystemDirectoryA(system, MAX_PATH));
    ASSERT_TRUE(ImeSystemFilePath("MSTCIPHA.IME", path));
    EXPECT_EQ(std::string(path), std::string(system) + "\\MSTCIPHA.IME");
    ASSERT_TRUE(ImeSystemFilePath("c:\\ime\\x.ime", path));
    EXPECT_STREQ(path, "c:\\ime\\x.ime");
    EXPECT_FALSE(ImeSystemFilePath(std::string(300, 'a').c_str(), path));
}

TEST(ImeWine, LayerLifeCycle) {
    HWND window = ImeTestWindow(L"QmImeTest");
    ASSERT_TRUE(window);
    ImeInit();
    ImeAttachWindow(window);
    ImeEnable(window);
    // The length includes the terminator: three characters and one more.
    ImeSetText(L"abc", 4);
    ImeSetSelection(1, 1, 2);
    ImeDisable(window);
    ImeShutdown();
    DestroyWindow(window);
}

}  // namespace
