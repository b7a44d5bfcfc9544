// The default procedures: the tab walk inside dialogs, enabling a dialog,
// focus on clicks and on the dialog's focus, and the default fill.
#include "engine/controls/tests/ctltest.h"

namespace {

// Filled by Offer in the order of the walk. It is never emptied by the walk itself, so a test
// clears it before each walk whose order it checks.
std::vector<FrameId> s_offered;
// Returning 0 accepts no control, so the walk goes on through the whole dialog and every control
// it offers is recorded.
unsigned Offer(FrameId id, uintptr_t) {
    s_offered.push_back(id);
    return 0;
}

// The dialog's children are m_a, m_box, m_d, m_e, m_f and m_g, in creation order, with m_b and m_c
// inside m_box. The expected orders below depend on this, so a control added or moved in SetUp
// changes them.
class TabWalk : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        m_a = Control(m_dialog, CTL_STYLE_TABSTOP);
        m_box = Control(m_dialog, 0);
        m_b = Control(m_box, CTL_STYLE_TABSTOP);
        m_c = Control(m_box, CTL_STYLE_TABSTOP);
        // Enabled and visible but no tab stop, like m_box: the bare walk offers both, while the
        // Tab key never stops on them.
        m_d = Control(m_dialog, 0);
        m_e = Control(m_dialog, CTL_STYLE_TABSTOP | FRAME_STYLE_DISABLED);
        m_f = Control(m_dialog, CTL_STYLE_TABSTOP | FRAME_STYLE_HIDDEN);
        m_g = Control(m_dialog, CTL_STYLE_TABSTOP);
        Render();
    }
    FrameId Control(FrameId parent, unsigned style) {
        // Counts across both parents, so x runs 10, 40, 70 and so on in creation order, each
        // relative to the control's own parent.
        const unsigned n = m_count++;
        return Make(CtlDefProc, {10 + 30.0f * n, 10}, {20, 20}, style, 0, parent);
    }
    unsigned m_count = 0;
    FrameId m_a = 0, m_box = 0, m_b = 0, m_c = 0, m_d = 0, m_e = 0, m_f = 0, m_g = 0;
};

}  // namespace

// Children before their parent; disabled and hidden controls left out; the
// walk wraps in the dialog and ends where it started.
TEST_F(TabWalk, OffersControlsInChildOrderWithChildrenFirst) {
    s_offered.clear();
    EXPECT_EQ(CtlDlgTabWalk(m_a, 0, Offer, 0), m_a);
    EXPECT_EQ(s_offered, (std::vector<FrameId>{m_a, m_b, m_c, m_box, m_d, m_g}));
    s_offered.clear();
    // Not the forward list reversed: siblings come last to first, but m_box still follows its
    // children m_c and m_b. Skipping the start keeps m_a out of the list, though the walk still
    // returns it.
    EXPECT_EQ(CtlDlgTabWalk(m_a, CTL_WALK_BACKWARD | CTL_WALK_SKIP_START, Offer, 0), m_a);
    EXPECT_EQ(s_offered, (std::vector<FrameId>{m_g, m_d, m_c, m_b, m_box}));
    EXPECT_EQ(CtlDlgTabWalk(0, 0, Offer, 0), 0u);
}

TEST_F(TabWalk, TabAndShiftTabWalkTheFocusAroundTheDialog) {
    // The first entry of an order is where the focus starts; each later one is where it must be
    // after one more key press. Modifier 4 is Shift.
    const struct {
        unsigned modifiers;
        std::vector<FrameId> order;
    } cases[] = {
        {0, {m_a, m_b, m_c, m_g, m_a}},
        {4, {m_a, m_g, m_c, m_b, m_a}},
        {2, {m_a, m_a}},  // Ctrl+Tab
        {1, {m_a, m_a}},  // Alt+Tab
    };
    for (const auto& c : cases) {
        FrameSetFocus(c.order[0]);
        for (size_t i = 1; i < c.order.size(); ++i) {
            Key(22, c.modifiers);
            EXPECT_EQ(FrameGetFocus(), c.order[i]) << "modifiers " << c.modifiers << " step " << i;
        }
    }
}

TEST_F(ControlTest, TheOnlyTabStopKeepsTheFocusOnTab) {
    const FrameId only = Make(CtlDefProc, {10, 10}, {20, 20}, CTL_STYLE_TABSTOP);
    // Without a tab stop, so Tab finds no other place to go and comes round to its start.
    Make(CtlDefProc, {40, 10}, {20, 20});
    Render();
    FrameSetFocus(only);
    Key(22);
    EXPECT_EQ(FrameGetFocus(), only);
}

// A tab stop under a disabled container is passed over, and taken again
// once the container is enabled.
TEST_F(ControlTest, TheWalkPassesOverControlsUnderADisabledContainer) {
    const FrameId first = Make(CtlDefProc, {10, 10}, {20, 20}, CTL_STYLE_TABSTOP);
    const FrameId box = Make(CtlDefProc, {40, 10}, {40, 40}, FRAME_STYLE_DISABLED);
    // Not disabled by its own style; only the state of box keeps it out of the walk.
    const FrameId inner = Make(CtlDefProc, {0, 0}, {10, 10}, CTL_STYLE_TABSTOP, 0, box);
    const FrameId last = Make(CtlDefProc, {90, 10}, {20, 20}, CTL_STYLE_TABSTOP);
    Render();
    FrameSetFocus(first);
    Key(22);
    EXPECT_EQ(FrameGetFocus(), last);
    FrameEnable(box, true);
    FrameSetFocus(first);
    Key(22);
    // Inner now comes before last, because box precedes last among the dialog's children.
    EXPECT_EQ(FrameGetFocus(), inner);
}

TEST_F(ControlTest, DisablingADialogLeavesAPopupInsideItAlone) {
    const FrameId control = Make(CtlDefProc, {10, 10}, {20, 20});
    const FrameId inner = Make(CtlDefProc, {0, 0}, {10, 10}, 0, 0, control);
    const FrameId popup = Make(CtlDefProc, {40, 10}, {20, 20}, FRAME_STYLE_POPUP);
    // Has no popup style itself: it stays enabled because its parent does.
    const FrameId underPopup = Make(CtlDefProc, {0, 0}, {10, 10}, 0, 0, popup);
    FrameEnable(m_dialog, false);
    EXPECT_FALSE(FrameIsEnabled(control));
    EXPECT_FALSE(FrameIsEnabled(inner));
    EXPECT_TRUE(FrameIsEnabled(popup));
    EXPECT_TRUE(FrameIsEnabled(underPopup));
    FrameEnable(m_dialog, true);
    EXPECT_TRUE(FrameIsEnabled(control));
    EXPECT_TRUE(FrameIsEnabled(inner));
}

TEST_F(ControlTest, ADialogTakingTheFocusGivesItToItsFirstTabStopOrToNone) {
    // Created first, so the focus landing on tab shows that the tab stop decides and not the child
    // order.
    const FrameId plain = Make(CtlDefProc, {10, 10}, {20, 20});
    const FrameId tab = Make(CtlDefProc, {40, 10}, {20, 20}, CTL_STYLE_TABSTOP);
    Render();
    FrameSetFocus(m_dialog);
    EXPECT_EQ(FrameGetFocus(), tab);
    FrameDestroy(tab);
    // Starts the second request from no focus, so the 0 below is the dialog's own result: it does
    // not keep the focus for itself.
    FrameSetFocus(0);
    FrameSetFocus(m_dialog);
    EXPECT_EQ(FrameGetFocus(), 0u);
    (void)plain;
}

TEST_F(ControlTest, OnlyALeftClickOnATabStopTakesTheFocus) {
    const FrameId plain = Make(CtlDefProc, {10, 10}, {40, 40});
    const FrameId tab = Make(CtlDefProc, {100, 10}, {40, 40}, CTL_STYLE_TABSTOP);
    // Asks for button 1 as well, so the click with it below tests the choice of button and not a
    // control that ignores it.
    FrameSetMouseFlags(tab, FRAME_MOUSE_BUTTON1, 0);
    const FrameId other = Make(CtlDefProc, {200, 10}, {40, 40}, CTL_STYLE_TABSTOP);
    Render();
    // Parks the focus on a third control, so a click that leaves it alone can be told from one
    // that clears it.
    FrameSetFocus(other);
    Click(CentreOf(plain));
    EXPECT_EQ(FrameGetFocus(), other);
    Click(CentreOf(tab), 1);
    EXPECT_EQ(FrameGetFocus(), other);
    Click(CentreOf(tab));
    EXPECT_EQ(FrameGetFocus(), tab);
}

TEST_F(ControlTest, TheDefaultFillOfAControlAddsNothing) {
    const FrameId control = Make(CtlDefProc, {10, 10}, {40, 40});
    // The contrast: the plain frame procedure does fill its background, so the empty layer comes
    // from CtlDefProc and not from the rendering.
    const FrameId frame = Make(FrameDefProc, {100, 10}, {40, 40});
    Render();
    EXPECT_TRUE(Layer(control, FRAME_LAYER_BACKGROUND).empty());
    EXPECT_EQ(Layer(frame, FRAME_LAYER_BACKGROUND).size(), 1u);
}

TEST_F(ControlTest, SendersLeaveThePresetWhereNoControlAnswers) {
    // CtlDefProc answers none of these three messages, so each sender returns the 0 it began with.
    const FrameId control = Make(CtlDefProc, {10, 10}, {40, 40});
    EXPECT_EQ(CtlSendMsg72Out(control), 0u);
    EXPECT_EQ(CtlTextSelectableIsSelected(control), 0u);
    EXPECT_EQ(CtlPageGetPageFrame(control, 3), 0u);
}
