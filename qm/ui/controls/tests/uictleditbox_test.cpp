// The input method's mode indicator: which image each language and mode
// word shows, and none for a mode word past the images; the records the
// engine's edit, completing edit and candidate window get from the game's
// classes.
#include <gtest/gtest.h>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctleditautocomplete.h"
#include "engine/controls/ctlimecand.h"
#include "engine/controls/tests/ctltest.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictleditbox.h"
#include "qm/ui/controls/uictlskin.h"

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

using UiEditTest = ControlTest;

TEST_F(UiEditTest, RecordsOfTheEngineControls) {
    const FrameId edit = Make(UiCtlEditProc, {10, 10}, {200, 24});
    const CtlEditProcs procs = FrameAsk<CtlEditProcs>(edit, CTL_EDIT_MSG_GET_PROCS);
    EXPECT_EQ(procs.candidates, UiCtlImeCandProc);
    EXPECT_EQ(procs.reading, UiCtlImeReadingProc);
    EXPECT_EQ(procs.scroll, UiCtlScrollProc);
    const FrameRect margins = FrameGetMargins(edit);
    EXPECT_EQ(margins.x0, 6);
    EXPECT_EQ(margins.y0, 3);
    const FrameId chat = Make(UiCtlEditAutoProc, {10, 50}, {200, 24});
    const CtlEditAcList list = FrameAsk<CtlEditAcList>(chat, CTL_EDITAC_MSG_GET_LIST);
    EXPECT_EQ(list.itemProc, UiCtlListEntryProc);
    EXPECT_EQ(list.popupProc, UiCtlCompletionListProc);
    EXPECT_EQ(list.maxHeight, 100);
    EXPECT_EQ(FrameGetMargins(chat).x1, 6);  // the edit box look is pushed on it too
}

TEST_F(UiEditTest, SmallButtonMarginsFollowThePress) {
    const FrameId next = Make(UiCtlImePageNextProc, {10, 10}, {32, 32});
    EXPECT_EQ(FrameGetMargins(next).x0, 4);
    const FrameId small = Make(UiCtlSmallBtnProc, {60, 10}, {32, 32});
    EXPECT_EQ(FrameGetMargins(small).x0, 10);
}

TEST_F(UiEditTest, SmallButtonsCheckBoxIsLargerThanTheGameButtons) {
    const FrameId small = Make(UiCtlSmallBtnProc, {10, 10}, {32, 32});
    const CtlBtnBoxArt box = FrameAsk<CtlBtnBoxArt>(small, CTL_BTN_MSG_GET_BOX_ART);
    EXPECT_EQ(box.height, 32);
    EXPECT_EQ(box.width, 32);
    EXPECT_EQ(box.gap, 8);
    const FrameId game = Make(UiCtlBtnProc, {60, 10}, {32, 32});
    const CtlBtnBoxArt gameBox = FrameAsk<CtlBtnBoxArt>(game, CTL_BTN_MSG_GET_BOX_ART);
    EXPECT_EQ(gameBox.height, 18);
    EXPECT_EQ(gameBox.gap, 4);
}

}  // namespace
