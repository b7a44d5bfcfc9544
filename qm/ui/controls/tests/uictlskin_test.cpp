// The game's skins of the engine's controls on the recording device: art
// choice, margins, measures and metrics, and the models they add.
#include <gtest/gtest.h>

#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctllist.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/tests/ctltest.h"
#include "qm/ui/controls/uictlskin.h"

namespace {

using UiSkinTest = ControlTest;

// Each side is compared on its own, so a failure names the side as well as the frame.
void ExpectMargins(const FrameRect& m, FrameRect want, const char* what) {
    EXPECT_EQ(m.x0, want.x0) << what;
    EXPECT_EQ(m.y0, want.y0) << what;
    EXPECT_EQ(m.x1, want.x1) << what;
    EXPECT_EQ(m.y1, want.y1) << what;
}

TEST_F(UiSkinTest, BorderArtAndMarginsByFlags) {
    // The pairs pin the order in which the flags count: 2 wins over 4, and 4 with 10 gives 134697
    // rather than the 191395 of 10 alone. The overlay flag comes before even 8.
    EXPECT_EQ(UiCtlBorderArt(0), 134698u);
    EXPECT_EQ(UiCtlBorderArt(UI_BORDER_ART_8 | UI_BORDER_ART_2), 156340u);  // 0x8 first
    EXPECT_EQ(UiCtlBorderArt(UI_BORDER_ART_2 | UI_BORDER_ART_4), 134696u);
    EXPECT_EQ(UiCtlBorderArt(UI_BORDER_ART_4 | UI_BORDER_ART_10), 134697u);
    EXPECT_EQ(UiCtlBorderArt(UI_BORDER_ART_10), 191395u);
    EXPECT_EQ(UiCtlBorderArt(UI_BORDER_OVERLAY | UI_BORDER_ART_8), 144524u);
    const struct {
        unsigned flags;
        FrameRect margins;
    } cases[] = {{0, {6, 4, 6, 4}}, {UI_BORDER_ART_8, {4, 10, 4, 9}}, {UI_BORDER_OVERLAY, {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        const FrameId panel = Make(FrameDefProc, {10, 10}, {100, 100});
        // The border is pushed as a further class on a plain frame, so the margins read back are
        // those it gives its host. An overlay takes no room from the content.
        FramePushClass(panel, UiCtlBorderProc, c.flags);
        ExpectMargins(FrameGetMargins(panel), c.margins, "border");
    }
}

TEST_F(UiSkinTest, OverlayBorderBuildsLayerNineOnly) {
    // The plain panel is the yardstick: an equal count in layer 0 shows that the overlay adds
    // nothing there.
    const FrameId plain = Make(FrameDefProc, {10, 200}, {100, 100});
    const FrameId overlay = Make(FrameDefProc, {10, 10}, {100, 100});
    FramePushClass(overlay, UiCtlBorderProc, UI_BORDER_OVERLAY | UI_BORDER_HALF_CLEAR);
    Render();
    EXPECT_EQ(Layer(overlay, 0).size(), Layer(plain, 0).size());
    ASSERT_EQ(Layer(overlay, 9).size(), 1u);
    // Half clear changes the alpha alone, to 0x80; the art stays untinted white.
    EXPECT_EQ(Colour(Layer(overlay, 9)[0]), 0x80FFFFFFu);
}

TEST_F(UiSkinTest, SeparatorThicknessAndMargins) {
    const float p = FrameGetPixelSize();
    const FrameId thick = Make(UiCtlSeparatorProc, {10, 10}, {100, 20}, UI_SEPARATOR_THICK | UI_SEPARATOR_VERTICAL);
    // A vertical separator's thickness is its width, so x is checked here and y for the horizontal
    // one below. Both scale with the pixel size.
    EXPECT_FLOAT_EQ(FrameMeasure(thick, {50, 50}).x, 12 * p);
    ExpectMargins(FrameGetMargins(thick), {0, 0, 0, 0}, "thick");
    const FrameId line = Make(UiCtlSeparatorProc, {10, 40}, {100, 20});
    EXPECT_FLOAT_EQ(FrameMeasure(line, {50, 50}).y, 8 * p);  // one pixel and its margins
    // The margins of 4 and 3 pixels and the line's single pixel make up the 8 measured above, so a
    // change to one must be carried to the other.
    ExpectMargins(FrameGetMargins(line), {0, 4 * p, 0, 3 * p}, "line");
    Render();
    EXPECT_EQ(Layer(line, 0).size(), 1u);
    EXPECT_EQ(Layer(thick, 0).size(), 1u);
}

TEST_F(UiSkinTest, SliderScrollAndDropListAnswers) {
    const FrameId slider = Make(UiCtlSliderProc, {10, 10}, {200, 32});
    // The skin's proc writes its answer into the caller's struct. The slider's starts from the
    // engine's defaults, the scroll bar's from zeros, so there each 16 must come from the skin.
    CtlSliderMetrics metrics = CTL_SLIDER_METRICS;
    FrameSendMsg(slider, CTL_SLIDER_MSG_GET_METRICS, &metrics, nullptr);
    EXPECT_EQ(metrics.track, 16);
    EXPECT_EQ(metrics.knobHeight, 32);
    EXPECT_EQ(metrics.knobWidth, 32);
    const FrameId scroll = Make(UiCtlScrollProc, {10, 50}, {16, 200});
    CtlScrollMetrics scrollMetrics = {};
    FrameSendMsg(scroll, CTL_SCROLL_MSG_GET_METRICS, &scrollMetrics, nullptr);
    EXPECT_EQ(scrollMetrics.thickness, 16);
    EXPECT_EQ(scrollMetrics.arrowLength, 16);
    const FrameId drop = Make(UiCtlDropListProc, {300, 10}, {200, 32});
    ExpectMargins(FrameGetMargins(drop), {14, 11, 36, 9}, "drop list");
    const CtlDropListPlacement placement = FrameAsk<CtlDropListPlacement>(drop, CTL_DROPLIST_MSG_GET_PLACEMENT);
    EXPECT_EQ(placement.xOffset, 4);
    // A negative yAbove lets the pop-up reach over the client's lower edge by that much; the
    // placement test further down finds the same 5 and 4 in the real rectangles.
    EXPECT_EQ(placement.yAbove, -5);
    Render();
    EXPECT_FALSE(Layer(drop, 0).empty());
}

TEST_F(UiSkinTest, DropListOpensItsPopupInTheGamesLook) {
    const FrameId drop = Make(UiCtlDropListProc, {300, 300}, {200, 32});
    CtlDropListAddItem(drop, L"one", 1);
    CtlDropListAddItem(drop, L"two", 2);
    DeliverDecodes();
    EXPECT_EQ(FrameAsk<CtlDropListPlacement>(drop, CTL_DROPLIST_MSG_GET_PLACEMENT).popupProc, UiCtlDropListPopupProc);
    CtlDropListOpen(drop);
    const FrameId popup = FrameGetChild(drop, CTL_DROPLIST_POPUP);
    // The checks below all ask this frame, so the test stops here if no pop-up was made.
    ASSERT_TRUE(popup);
    ExpectMargins(FrameGetMargins(popup), {4, 2, 4, 4}, "pop-up");
    // The game's list look below the border: its scroll bar class and spacing.
    const CtlListMetrics metrics = FrameAsk<CtlListMetrics>(popup, CTL_LIST_MSG_GET_METRICS);
    EXPECT_EQ(metrics.scrollClass, UiCtlScrollProc);
    EXPECT_EQ(metrics.leftBorder, 4);
    Render();
    CtlDropListClose(drop);
    // Closing removes the child itself rather than hiding it, so an id kept from before must not
    // be used afterwards.
    EXPECT_FALSE(FrameGetChild(drop, CTL_DROPLIST_POPUP));
}

// The skin's margins put the field's client inside its border: the pop-up
// is placed from the client's corner, below the client with the skin's five
// units over its lower edge, so the click that opened it on the field stays
// open. (It lay the margins higher, over the field: the release there
// chose a row and closed it.)
TEST_F(UiSkinTest, DropListsPopupOpensBelowTheFieldsClient) {
    const FrameId drop = Make(UiCtlDropListProc, {300, 300}, {200, 32});
    for (const wchar_t* text : {L"one", L"two", L"three"})
        CtlDropListAddItem(drop, text, 0);
    DeliverDecodes();
    Render();
    // The point is taken once and used for both press and release, as in a click without movement.
    const FrameVec2 centre = CentreOf(drop);
    Press(centre);
    DeliverDecodes();
    // The pop-up is laid out and drawn between press and release, so the release would reach a row
    // if one lay under the pointer.
    Render();
    Release(centre);
    ASSERT_TRUE(CtlDropListIsOpen(drop)) << "the opening click's release chose nothing";
    EXPECT_EQ(CtlDropListGetSelection(drop), CTL_DROPLIST_INDEX_NULL);
    const FrameRect field = RectOf(drop), popup = RectOf(FrameGetChild(drop, CTL_DROPLIST_POPUP));
    const FrameRect m = FrameGetMargins(drop);
    // y grows upward, so y1 is the pop-up's top. With a lower margin of 11 it stands 11 + 5 = 16
    // above the field's lower edge, just half the field's height of 32; any higher and it would
    // cover the point clicked.
    EXPECT_EQ(popup.y1, field.y0 + m.y0 + 5);
    EXPECT_EQ(popup.x0, field.x0 + m.x0 + 4);
}

}  // namespace

namespace {

TEST_F(UiSkinTest, LabeledEditPassesOnItsFieldsMessagesAndNotices) {
    // The create data goes in by address, so it must live until Make has returned.
    const UiEditLabeledCreate create = {0, nullptr};
    const FrameId labeled = Make(UiCtlEditLabeledProc, {10, 300}, {300, 30}, 0, (uintptr_t)&create);
    const FrameId edit = FrameGetChild(labeled, 0);
    ASSERT_TRUE(edit);
    FrameSendMsg(labeled, CTL_EDIT_MSG_SET_TEXT, (void*)L"abc", nullptr);
    // The text was sent to the outer frame, yet the inner field holds it; asking the outer one
    // then shows that answers come back the same way.
    EXPECT_EQ(FrameAsk<unsigned>(edit, CTL_EDIT_MSG_GET_LENGTH), 3u);
    EXPECT_EQ(FrameAsk<unsigned>(labeled, CTL_EDIT_MSG_GET_LENGTH), 3u);
    // Notices from the steps before are dropped, so that only the one raised next can satisfy the
    // search.
    g_notified.clear();
    FrameNotify(edit, CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
    bool raised = false;
    // The notice must appear under the labeled frame's id, not the field's, since an owner knows
    // only the outer frame. Other notices in the list do no harm.
    for (const Notified& n : g_notified)
        raised |= n.childId == labeled && n.notifyId == CTL_EDIT_NOTIFY_ENTER;
    EXPECT_TRUE(raised);
    // Disabling the outer frame must reach the field, or it could still be edited under a disabled
    // label.
    FrameEnable(labeled, false);
    EXPECT_FALSE(FrameIsEnabled(edit));
    Render();
    const FrameRect field = RectOf(edit), whole = RectOf(labeled);
    EXPECT_GT(field.x0, whole.x0);  // the label stands left of it
    EXPECT_FLOAT_EQ(field.x1, whole.x1);
}

}  // namespace
