// The shared making of game windows: the game dialog class and title on the
// frame, the remembered placement restored and kept in step with the player's
// moves, the child table, and the wait and error boxes.
#include "qm/ui/tests/uitest.h"

#include "engine/frame/frmtext.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uidlgnet.h"
#include "qm/ui/uiwindow.h"

namespace {

const unsigned PREF = 51;  // a window preference of the catalogue

int PlainProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return FrameDefProc(hdr, p1, p2);
}

const UiWindowDef REMEMBERED = {PlainProc, L"Remembered", UI_DLG_CLOSABLE | UI_DLG_RESIZE_X | UI_DLG_RESIZE_Y, 0x20,
                                823, UI_KEY_NONE, PREF, nullptr};
const UiWindowDef FORGOTTEN = {PlainProc, nullptr, 0, 0, UI_TEXT_NONE, UI_KEY_NONE, UI_WINDOW_NO_PREF, nullptr};

class UiWindowTest : public UiTest {};

FramePosition Placed(float left, float top, float right, float bottom) {
    return {FRAME_ANCHOR_LEFT | FRAME_ANCHOR_TOP, left, bottom, right, top};
}

}  // namespace

TEST_F(UiWindowTest, CreatedWithTheDialogClassItsTitleAndItsRememberedPlacement) {
    PrefWindow stored;
    PrefWindowApplyPlacement(PREF, Placed(10, 20, 210, 320), &stored);
    PrefSetWindow(PREF, stored);
    const FrameId window = UiWindowCreate(FrameGetRootId(), 25, REMEMBERED, 0);
    ASSERT_TRUE(window);
    EXPECT_EQ(FrameGetChildCode(window), 25u);
    EXPECT_EQ(FrameFindByName(FrameGetRootId(), L"Remembered"), window);
    EXPECT_TRUE(FrameHasClass(window, UiCtlDlgProc));
    EXPECT_NE(FrameGetTitle(window), nullptr);
    FramePosition position;
    FrameGetPosition(window, &position);
    EXPECT_EQ(position.anchors & (FRAME_ANCHOR_LEFT | FRAME_ANCHOR_TOP), FRAME_ANCHOR_LEFT | FRAME_ANCHOR_TOP);
    EXPECT_EQ(position.x0, 10);
    EXPECT_EQ(position.x1, 210);
    EXPECT_EQ(position.y1, 20);

    // Without a preference nothing is restored or saved.
    const FrameId plain = UiWindowCreate(FrameGetRootId(), 26, FORGOTTEN, 0);
    EXPECT_TRUE(FrameHasClass(plain, UiCtlDlgProc));
    FrameDestroy(plain);
    FrameDestroy(window);
}

// Each move or resize the dialog class announces is stored, the visibility
// kept; a move of another window is not.
TEST_F(UiWindowTest, MovesAreSavedIntoThePreference) {
    PrefSetWindowVisible(PREF, true);
    const FrameId window = UiWindowCreate(FrameGetRootId(), 25, REMEMBERED, 0);
    const FrameId other = UiWindowCreate(FrameGetRootId(), 26, FORGOTTEN, 0);
    FrameSetPosition(window, Placed(40, 50, 240, 350));
    FrameSetPosition(other, Placed(1, 2, 3, 4));
    FrameId id = other;
    FrameBroadcast(UI_MSG_DIALOG_PLACED, &id, sizeof(id));
    PrefWindow stored;
    PrefGetWindow(PREF, &stored);
    EXPECT_NE(stored.x1, 1);
    id = window;
    FrameBroadcast(UI_MSG_DIALOG_PLACED, &id, sizeof(id));
    PrefGetWindow(PREF, &stored);
    EXPECT_EQ(stored.x1, 40);
    EXPECT_EQ(stored.y1, 50);
    EXPECT_EQ(stored.x2, 240);
    EXPECT_EQ(stored.y2, 350);
    EXPECT_TRUE(PrefWindowIsVisible(PREF));
    FrameDestroy(other);
    FrameDestroy(window);
}

TEST_F(UiWindowTest, ChildrenFromTheTable) {
    const FrameId window = UiWindowCreate(FrameGetRootId(), 25, FORGOTTEN, 0);
    const UiWindowChild rows[] = {
        {1, PlainProc, 0, 0, L"First"},
        {4, PlainProc, FRAME_STYLE_HIDDEN, 0, nullptr},
        {2, PlainProc, 0, 0, L"Third"},
    };
    const FrameId last = UiWindowCreateChildren(window, rows);
    EXPECT_EQ(last, FrameGetChild(window, 2));
    EXPECT_EQ(FrameFindByName(window, L"First"), FrameGetChild(window, 1));
    EXPECT_TRUE(FrameTestStyles(FrameGetChild(window, 4), FRAME_STYLE_HIDDEN));
    EXPECT_EQ(FrameFindByName(window, L"Third"), FrameGetChild(window, 2));
    FrameDestroy(window);
}

// One wait box at a time; success and cancel show nothing, a failure the
// error box in place of an older one.
TEST_F(UiWindowTest, WaitAndErrorBoxes) {
    const FrameId window = UiWindowCreate(FrameGetRootId(), 25, FORGOTTEN, 0);
    const FrameId wait = UiWindowWaitOpen(window, 3);
    ASSERT_TRUE(wait);
    EXPECT_TRUE(FrameHasClass(wait, DlgNetCancelProc));
    EXPECT_EQ(UiWindowWaitOpen(window, 3), wait);
    UiWindowWaitClose(window, 3);
    EXPECT_FALSE(FrameGetChild(window, 3));
    UiWindowWaitClose(window, 3);  // closing none is no fault

    EXPECT_TRUE(UiWindowShowResult(window, 4, 0));
    EXPECT_FALSE(UiWindowShowResult(window, 4, 1));
    EXPECT_FALSE(FrameGetChild(window, 4));
    EXPECT_FALSE(UiWindowShowResult(window, 4, 58));
    const FrameId box = FrameGetChild(window, 4);
    EXPECT_TRUE(box);
    EXPECT_FALSE(UiWindowShowResult(window, 4, 7));
    EXPECT_TRUE(FrameGetChild(window, 4));
    EXPECT_NE(FrameGetChild(window, 4), box);
    FrameDestroy(window);
}
