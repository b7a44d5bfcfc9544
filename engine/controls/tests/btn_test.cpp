// Buttons and text buttons: clicks by mouse and key, check boxes and radio
// groups, accelerators, measuring and colours.
#include <cmath>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltextbtn.h"
#include "engine/controls/tests/ctltest.h"

namespace {

// A layered class that gives the button a check-mark box of 16 x 16 with a gap of 4.
int BoxArtProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Answers the button's question for a box itself and passes everything else down, so the
    // button otherwise behaves as usual.
    if (hdr->msgId == CTL_BTN_MSG_GET_BOX_ART) {
        *(CtlBtnBoxArt*)p2 = {16, 16, 4};
        return 0;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

class Button : public ControlTest {
protected:
    // A null text leaves the button without a caption, which is not the same as the default "OK".
    FrameId Btn(unsigned style, FrameVec2 at = {10, 10}, const wchar_t* text = L"OK") {
        const FrameId id = Make(CtlBtnProc, at, {100, 30}, style);
        if (text)
            CtlBtnSetText(id, text);
        return id;
    }
    static bool Checked(FrameId id) { return CtlSendMsg72Out(id) != 0; }
};

}  // namespace

// Without caption or image a button is a square of the font height, widened
// to its style's minimum of one, three, four and a half or six heights; a
// box adds its width and gap and raises the height to its own.
TEST_F(Button, MeasuresByMinimumWidthAndBox) {
    const struct {
        unsigned style;
        float factor;
    } cases[] = {{0, 1}, {0x100000, 3}, {0x200000, 4.5f}, {0x300000, 6}};
    // Each style is measured twice: without a caption the size is purely factor times font height,
    // with one the wider of caption and minimum wins and the height is the caption's.
    for (const auto& c : cases) {
        const FrameId id = Btn(c.style, {10, 10}, nullptr);
        const float h = FrameGetFontHeight(id);
        EXPECT_EQ(MeasureMsg(id, {500, 500}), (FrameVec2{h * c.factor, h})) << std::hex << c.style;
        const FrameId text = Btn(c.style, {10, 10}, L"OK");
        const FrameVec2 caption = FrameMeasureText(text, L"OK", FRAME_TEXT_ONE_LINE, {0, 0, 500, 500}, FRAME_TEXT_STYLE_DEFAULT);
        EXPECT_EQ(MeasureMsg(text, {500, 500}), (FrameVec2{std::fmax(caption.x, caption.y * c.factor), caption.y}));
    }
    const FrameId check = Btn(CTL_BTN_STYLE_CHECK, {10, 10}, nullptr);
    // Pushed after creation, so the box counts from the next measuring on.
    FramePushClass(check, BoxArtProc, 0);
    const float h = FrameGetFontHeight(check);
    // The box adds 16 + 4 = 20 to the width; the height is the font's unless the box's 16 is more.
    EXPECT_EQ(MeasureMsg(check, {500, 500}), (FrameVec2{h + 20, std::fmax(h, 16.0f)}));
}

TEST_F(Button, ACheckBoxClickedTwiceNotifiesCheckedThenUnchecked) {
    const FrameId id = Btn(CTL_BTN_STYLE_CHECK);
    Render();
    Click(CentreOf(id));
    EXPECT_TRUE(Checked(id));
    Click(CentreOf(id));
    EXPECT_FALSE(Checked(id));
    // The change of state comes before the click it belongs to: 7 checked, 6 clicked, then 8
    // unchecked, 6 clicked.
    EXPECT_EQ(Codes(id), (std::vector<unsigned>{7, 6, 8, 6}));
}

TEST_F(Button, ARadioButtonUnchecksItsGroupOnly) {
    FrameId r[5];
    // A group runs from a button with the group style up to the next such button, so these are
    // buttons 0 to 2 and 3 to 4.
    const unsigned styles[5] = {CTL_BTN_STYLE_RADIO | CTL_BTN_STYLE_GROUP, CTL_BTN_STYLE_RADIO, CTL_BTN_STYLE_RADIO,
                                CTL_BTN_STYLE_RADIO | CTL_BTN_STYLE_GROUP, CTL_BTN_STYLE_RADIO};
    for (unsigned i = 0; i < 5; ++i) {
        r[i] = Btn(styles[i], {10, 10 + 40.0f * i});
        // Everything but button 2 is checked. Setting the state by message leaves the rest of the
        // group alone, so several in one group can be checked at the start.
        CtlBtnSetChecked(r[i], i != 2);
    }
    Render();
    for (FrameId id : r)
        EXPECT_TRUE(Codes(id).empty()) << "setting the state notifies nothing";
    Click(CentreOf(r[2]));
    // The click clears 0 and 1; 3 and 4 stay checked, both of them, because their group was not
    // touched.
    const bool want[5] = {false, false, true, true, true};
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(Checked(r[i]), want[i]) << i;
    EXPECT_EQ(Codes(r[2]), (std::vector<unsigned>{7, 6}));
    // Clicked again it stays checked and only reports the click.
    Click(CentreOf(r[2]));
    EXPECT_EQ(Codes(r[2]), (std::vector<unsigned>{7, 6, 6}));
}

TEST_F(Button, ADisabledButtonIgnoresKeysClicksAndMessage70) {
    // The default style lets key 20 click the button without focus, which the last step relies on.
    const FrameId id = Btn(CTL_BTN_STYLE_DEFAULT | FRAME_STYLE_DISABLED);
    Render();
    Key(20);
    Click(CentreOf(id));
    FrameSendMsg(id, CTL_BTN_MSG_CLICK, nullptr, nullptr);
    Press(CentreOf(id));
    // Asked while the mouse is down: a disabled button does not even look pressed.
    EXPECT_EQ(CtlSendMsg73Out(id), 0u);
    Release(CentreOf(id));
    EXPECT_TRUE(Codes(id).empty());
    // The same key clicks once the button is enabled, which shows that the silence before came
    // from the disabled state.
    FrameEnable(id, true);
    Key(20);
    EXPECT_EQ(Codes(id), (std::vector<unsigned>{6}));
}

TEST_F(Button, DraggingOffAndBackDecidesTheClick) {
    const FrameId id = Btn(0);
    Render();
    // 300 to the side is well outside a button 100 wide.
    const FrameVec2 in = CentreOf(id), out = {in.x + 300, in.y};
    Press(in);
    // Message 73 reports the pressed look: 1 while held over the button, 0 once dragged off, and 1
    // again on the way back.
    EXPECT_EQ(CtlSendMsg73Out(id), 1u);
    MoveTo(out, 1);
    EXPECT_EQ(CtlSendMsg73Out(id), 0u);
    Release(out);
    // A release outside drops the press without a click; the second round, released inside, gives
    // the single 6 expected at the end.
    EXPECT_TRUE(Codes(id).empty());
    Press(in);
    MoveTo(out, 1);
    MoveTo(in, 1);
    EXPECT_EQ(CtlSendMsg73Out(id), 1u);
    Release(in);
    EXPECT_EQ(Codes(id), (std::vector<unsigned>{6}));
}

TEST_F(Button, TheCaptionAcceleratorClicksUntilTheCaptionChanges) {
    const FrameId id = Btn(0, {10, 10}, L"_Options");
    Render();
    Key(L'O', 1);  // Alt
    Key(L'O');
    EXPECT_EQ(Codes(id), (std::vector<unsigned>{6, 6}));
    // Setting a new caption must also take the old accelerator away, so the count stays at 2
    // below.
    CtlBtnSetText(id, L"Cancel");
    Key(L'O', 1);
    Key(L'O');
    EXPECT_EQ(Codes(id).size(), 2u);
    // A lower-case letter is registered as its capital.
    CtlBtnSetText(id, L"e_xit");
    Key(L'X', 1);
    EXPECT_EQ(Codes(id).size(), 3u);
}

TEST_F(Button, SettingTheCheckedStateAgainChangesNothing) {
    const FrameId id = Btn(CTL_BTN_STYLE_CHECK);
    Render();
    CtlBtnSetChecked(id, false);
    // The text layer serves as the witness: setting the state it already has must not cause a
    // repaint, a real change must.
    EXPECT_FALSE(LayerInvalid(id, FRAME_LAYER_TEXT));
    CtlBtnSetChecked(id, true);
    EXPECT_TRUE(LayerInvalid(id, FRAME_LAYER_TEXT));
    EXPECT_TRUE(Codes(id).empty());
    // A query without a place for the answer must stop at the assertion whose text contains
    // "checked".
    EXPECT_DEATH(FrameSendMsg(id, CTL_BTN_MSG_GET_CHECKED, nullptr, nullptr), "checked");
}

// The focused check box gets every key, but only Enter, Space and its own
// keys click it: Tab moves on without toggling it.
TEST_F(Button, TabLeavesAFocusedCheckBoxAsItWas) {
    const FrameId check = Btn(CTL_BTN_STYLE_CHECK | CTL_STYLE_TABSTOP);
    const FrameId next = Btn(CTL_STYLE_TABSTOP, {10, 60});
    Render();
    FrameSetFocus(check);
    // Tab reaches the focused check box like any other key, yet must go on to the next tab stop.
    Key(22);
    EXPECT_EQ(FrameGetFocus(), next);
    EXPECT_FALSE(Checked(check));
    FrameSetFocus(check);
    Key(21);
    // The counterpart: key 21 does toggle it, so the box was able to react to keys all along.
    EXPECT_TRUE(Checked(check));
}

TEST_F(Button, ABlinkingCaptionStartsHidden) {
    const FrameId id = Btn(0);
    Render();
    EXPECT_FALSE(Layer(id, FRAME_LAYER_TEXT).empty());
    const float period = 0.5f;
    // The parameter points to the period in seconds; null stops the blinking.
    FrameSendMsg(id, CTL_BTN_MSG_BLINK, (void*)&period, nullptr);
    Render();
    EXPECT_TRUE(Layer(id, FRAME_LAYER_TEXT).empty());
    // Just past the half second, so exactly one change is due.
    FrameTimersAdvance(0.51f);
    Render();
    EXPECT_FALSE(Layer(id, FRAME_LAYER_TEXT).empty());
    // This would hide the caption again, so the stop that follows has to bring it back.
    FrameTimersAdvance(0.51f);
    FrameSendMsg(id, CTL_BTN_MSG_BLINK, nullptr, nullptr);
    Render();
    EXPECT_FALSE(Layer(id, FRAME_LAYER_TEXT).empty()) << "stopped, the caption shows";
}

TEST_F(Button, CodedCaptionsShowOnceDecodedAndAgainAfterAScaleChange) {
    // The create parameter is coded text, unlike what CtlBtnSetText takes, so there is nothing to
    // paint until the decoding is delivered.
    const FrameId id = Make(CtlBtnProc, {10, 10}, {100, 30}, 0, (uintptr_t)L"_Go");
    Render();
    EXPECT_TRUE(Layer(id, FRAME_LAYER_TEXT).empty());
    DeliverDecodes();
    Render();
    EXPECT_FALSE(Layer(id, FRAME_LAYER_TEXT).empty());
    Key(L'G', 1);  // the accelerator of the display text "[_Go]"
    EXPECT_EQ(Codes(id), (std::vector<unsigned>{6}));
    // A new scale makes the button ask for its text again: one request is waiting, and until it is
    // delivered the old accelerator must not click.
    FrameSetUiScale(0, 1);
    EXPECT_EQ(g_decodes.size(), 1u);
    Key(L'G', 1);
    EXPECT_EQ(Codes(id).size(), 1u) << "no accelerator while decoding";
}

// The text button's colours: normal until the mouse is over it.
TEST_F(ControlTest, TheTextButtonColoursItsCaptionByHover) {
    const FrameId id = Make(CtlTextBtnProc, {10, 10}, {200, 30});
    CtlTextBtnSetText(id, L"Forgot the password?", 100);
    // Gives the mouse somewhere else to go, so that leaving the button can be tested.
    const FrameId away = Make(CtlDefProc, {400, 10}, {50, 30});
    // The list is shared between tests, so it is emptied before the builder that fills it is
    // installed.
    g_textColours.clear();
    FrameTextSetModelBuilder(ColourKeepingTextBuilder);
    Render();
    MoveTo(CentreOf(id));
    Render();
    MoveTo(CentreOf(away));
    Render();
    // One entry per painting: normal, hovered, normal again.
    EXPECT_EQ(g_textColours, (std::vector<uint32_t>{0xFF64BEEB, 0xFF78D2FF, 0xFF64BEEB}));
    EXPECT_EQ(Params(id, CTL_TEXTBTN_NOTIFY_MOUSE_OVER), (std::vector<uintptr_t>{1, 0}));
    unsigned length = 0;
    // The length comes back through the first pointer, not the second, and leaves out the
    // terminator: 20 characters here.
    FrameSendMsg(id, CTL_TEXTBTN_MSG_GET_LENGTH, &length, nullptr);
    EXPECT_EQ(length, 20u);
    // Seven places hold six letters and the terminator, so the text is cut after "Forgot".
    wchar_t cut[7];
    CtlTextBtnGetText(id, cut, 7);
    EXPECT_STREQ(cut, L"Forgot");
}

TEST_F(ControlTest, TheTextButtonClicksOnReleaseOrOnPress) {
    const FrameId release = Make(CtlTextBtnProc, {10, 10}, {200, 30});
    const FrameId press = Make(CtlTextBtnProc, {10, 60}, {200, 30}, CTL_TEXTBTN_STYLE_CLICK_ON_PRESS);
    Render();
    for (FrameId id : {release, press}) {
        Press(CentreOf(id));
        // On the press the click-on-press button has its one click and the other none. After the
        // release both stand at 1, so the first must not click twice.
        EXPECT_EQ(Count(id, CTL_TEXTBTN_NOTIFY_CLICKED), id == press ? 1u : 0u);
        Release(CentreOf(id));
        EXPECT_EQ(Count(id, CTL_TEXTBTN_NOTIFY_CLICKED), 1u);
    }
    // Keys: the release one clicks on the key's release.
    FrameSetFocus(release);
    FrameKeyOnDown({20, 0, 0});
    // Still the 1 from the mouse click above; the key adds its own when it comes up.
    EXPECT_EQ(Count(release, CTL_TEXTBTN_NOTIFY_CLICKED), 1u);
    FrameKeyOnUp({20, 0, 0});
    EXPECT_EQ(Count(release, CTL_TEXTBTN_NOTIFY_CLICKED), 2u);
}
