// The input method's mode indicator: which image each language and mode
// word shows, and none for a mode word past the images.
#include <gtest/gtest.h>

#include "qm/ui/controls/uictleditbox.h"

namespace {

TEST(UiCtlEditBox, ImeIndicatorByLanguageAndMode) {
    const struct {
        unsigned lang;
        uint32_t mode;
        int image;
    } cases[] = {
        {IME_LANG_CHT, 0x30000, 7},   // the high word picks among the traditional methods
        {IME_LANG_CHS, 0x10000, 16},  // and the simplified ones
        {IME_LANG_CHS, 0x80001, 23},  // the last image
        {4, 1, 4},                    // another language shows its number
        {4, 0, 0},                    // closed
        {IME_LANG_CHT, 0, 0},
        {UI_IME_LANG_NONE, 1, -1},
        {UI_IME_LANG_NO_INDICATOR, 0x10000, -1},
        // Mode words past the images show none rather than reading past the list.
        {IME_LANG_CHT, 0x140000, -1},
        {IME_LANG_CHS, 0x90000, -1},
        {IME_LANG_CHS, 0xFFFF0000, -1},
        {30, 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiCtlImeIndicatorImage(c.lang, c.mode), c.image) << c.lang << " " << std::hex << c.mode;
}

TEST(UiCtlEditBoxDeath, HighWordOfAnotherLanguage) {
    EXPECT_EXIT(UiCtlImeIndicatorImage(4, 0x10000), testing::ExitedWithCode(1),
                "imeLang == IME_LANG_CHT \\|\\| imeLang == IME_LANG_CHS");
}

}  // namespace
