// Drop menus on the recording device with the frame system's own mouse
// input: opening, filling, choosing, the click that closes it not opening it
// again in the same frame, disabled entries and disabling the menu.
#include <gtest/gtest.h>

#include "engine/controls/ctlframelist.h"
#include "engine/controls/tests/ctltest.h"
#include "qm/ui/controls/uictldropmenu.h"

namespace {

// Stands in for the menu's owner: the menu announces that it has opened, and the handler fills the
// list in reply.
class UiDropMenuTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // Adds an enabled entry with code 11, a disabled one with code 22 and then a frame. The
        // handler runs inside the click that opens the menu, so the entries are there when Click
        // returns.
        g_onNotify = [this](const FrameMsgNotify& n) {
            if (n.frameId == m_menu && n.notifyId == UI_DROPMENU_NOTIFY_OPENED) {
                const UiDropMenuItem first = {11, nullptr, nullptr, 0, nullptr};
                const UiDropMenuItem second = {22, nullptr, nullptr, 0, nullptr};
                FrameSendMsg(m_menu, UI_DROPMENU_MSG_ADD, (void*)&first, nullptr);
                FrameSendMsg(m_menu, UI_DROPMENU_MSG_ADD_DISABLED, (void*)&second, nullptr);
                FrameSendMsg(m_menu, UI_DROPMENU_MSG_ADD_FRAME, nullptr, nullptr);
            }
        };
        // Static, because the menu receives only the address and lives on after SetUp returns.
        static const UiDropMenuCreate create = {UiCtlDropMenuButtonProc, 5};
        m_menu = Make(UiCtlDropMenuProc, {100, 400}, {24, 24}, 0, (uintptr_t)&create);
        Render();
    }
    FrameId List() const { return FrameGetChild(m_menu, UI_DROPMENU_CHILD_LIST); }
    unsigned Count(unsigned notifyId) const {
        unsigned n = 0;
        // Each comparison adds 0 or 1, so this counts the menu's own notifications of one kind.
        for (const Notified& seen : g_notified)
            n += seen.childId == m_menu && seen.notifyId == notifyId;
        return n;
    }
    FrameId m_menu = 0;
};

TEST_F(UiDropMenuTest, ButtonMeasuresASquareOfAtMost24) {
    const FrameId button = FrameGetChild(m_menu, UI_DROPMENU_CHILD_BUTTON);
    // The side is the smallest of 24 and the two offered lengths: 40 x 30 gives 24, while 20 x 30
    // gives 20.
    FrameVec2 size = FrameMeasure(button, {40, 30});
    EXPECT_EQ(size.x, 24);
    EXPECT_EQ(size.y, 24);
    size = FrameMeasure(button, {20, 30});
    EXPECT_EQ(size.x, 20);
    EXPECT_EQ(size.y, 20);
}

TEST_F(UiDropMenuTest, OpenFillChoose) {
    Click(CentreOf(m_menu));
    ASSERT_TRUE(List());
    EXPECT_EQ(Count(UI_DROPMENU_NOTIFY_OPENED), 1u);
    const FrameId first = CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_FIRST, 0);
    ASSERT_TRUE(first);
    const FrameId second = CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_NEXT, 0);
    ASSERT_TRUE(second);
    EXPECT_TRUE(FrameIsEnabled(first));
    EXPECT_FALSE(FrameIsEnabled(second));
    // The list is new since the last render, so it is rendered before the click aims at an entry's
    // place.
    Render();
    Click(CentreOf(first));
    EXPECT_FALSE(List());
    ASSERT_FALSE(g_notified.empty());
    // Choosing closes the list, and the last notification carries the code of the chosen entry,
    // here 11.
    EXPECT_EQ(g_notified.back(), (Notified{m_menu, UI_DROPMENU_NOTIFY_CHOSEN, 11}));
}

TEST_F(UiDropMenuTest, TheClosingClickDoesNotReopenInTheSameFrame) {
    Click(CentreOf(m_menu));
    ASSERT_TRUE(List());
    Click(CentreOf(m_menu));  // closes
    EXPECT_FALSE(List());
    Click(CentreOf(m_menu));  // the same frame: the latch holds
    EXPECT_FALSE(List());
    // The render begins another frame and releases the latch, so the next click opens the list
    // again.
    Render();
    Click(CentreOf(m_menu));
    EXPECT_TRUE(List());
}

TEST_F(UiDropMenuTest, DisablingClosesTheList) {
    Click(CentreOf(m_menu));
    ASSERT_TRUE(List());
    // Disabling works on both parts: an open list goes away and the button is disabled with its
    // menu.
    FrameEnable(m_menu, false);
    EXPECT_FALSE(List());
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(m_menu, UI_DROPMENU_CHILD_BUTTON)));
}

// A text entry is as wide as its text: the list is wider than its button,
// and a click on the text right of the button's width chooses the entry.
TEST_F(UiDropMenuTest, ATextEntryIsAsWideAsItsTextAndChosenThere) {
    // Replaces the fixture's handler, so the list holds this one entry with a text and code 33.
    g_onNotify = [this](const FrameMsgNotify& n) {
        if (n.frameId == m_menu && n.notifyId == UI_DROPMENU_NOTIFY_OPENED) {
            const UiDropMenuItem item = {33, UiCtlDropMenuLineEntryProc, nullptr, 0, L"A rather long entry of the menu"};
            FrameSendMsg(m_menu, UI_DROPMENU_MSG_ADD, (void*)&item, nullptr);
        }
    };
    Click(CentreOf(m_menu));
    ASSERT_TRUE(List());
    // The text is decoded first and laid out after, so that the widths below are those of the real
    // text.
    DeliverDecodes();
    Render();
    const FrameId entry = CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_FIRST, 0);
    ASSERT_TRUE(entry);
    const FrameId text = FrameGetChild(entry, 1);
    ASSERT_TRUE(text);
    const float textWidth = FrameMeasureUnbounded(text).x;
    // Guards the test itself: the menu is 24 wide, so a text wider than 48 reaches well beyond the
    // button.
    ASSERT_GT(textWidth, 48);
    // The entry adds at least 8 to the width of its text.
    EXPECT_GE(FrameMeasureUnbounded(entry).x, textWidth + 8);
    const FrameRect r = RectOf(entry);
    EXPECT_GE(r.x1 - r.x0, textWidth);
    // Clicks 4 short of the text's width. That is more than 44 from the entry's left edge, a place
    // that a list as narrow as the button would not cover.
    Click({r.x0 + textWidth - 4, (r.y0 + r.y1) / 2});
    EXPECT_FALSE(List());
    ASSERT_FALSE(g_notified.empty());
    EXPECT_EQ(g_notified.back(), (Notified{m_menu, UI_DROPMENU_NOTIFY_CHOSEN, 33}));
}

}  // namespace
