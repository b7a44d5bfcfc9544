// Placement frames over their windows: waiting for a window without a size,
// moving by keys and by dragging a handle, each saved to the window's
// preference, and the restore click; stat rows by number.
#include <gtest/gtest.h>

#include "base/rtl/array.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmint.h"
#include "engine/text/text.h"
#include "qm/pref/pref.h"
#include "qm/ui/tests/uitest.h"
#include "qm/ui/uictlplace.h"

namespace {

const unsigned WINDOW_PREF = 3;
// The placement frame is told this child code and finds the window by it among its parent's
// children.
const unsigned CLIENT_CODE = 5;

// Where a frame lies in its parent.
FrameRect Placed(FrameId id) {
    // Turns position and size into corner coordinates, so that edges can be compared one by one.
    FrameVec2 position, size;
    FrameGetGeometry(id, &position, &size, nullptr, nullptr);
    return {position.x, position.y, position.x + size.x, position.y + size.y};
}

// Compares the floats exactly: a placement frame that is off by a fraction of a unit counts as
// being elsewhere.
bool SameRect(const FrameRect& a, const FrameRect& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// The window and its placement frame are siblings in a 1024 by 768 parent. SetUp leaves the window
// without a size, so a test chooses whether it gets one before CreatePlace or after.
class UiCtlPlaceTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_parent = FrameCreate(0, 0, 0, FrameDefProc, 0);
        FrameSetRect(m_parent, {0, 0}, {1024, 768});
        m_client = FrameCreate(m_parent, 0, CLIENT_CODE, FrameDefProc, 0);
    }
    void TearDown() override {
        FrameDestroy(m_parent);
        UiTest::TearDown();
    }
    FrameId CreatePlace() {
        // The parameter lives on this stack frame and is passed by address, so the procedure must
        // take what it needs while it is being created.
        const UiPlaceParam param = {CLIENT_CODE, WINDOW_PREF};
        m_place = FrameCreate(m_parent, 0, 6, UiCtlPlaceProc, (uintptr_t)&param);
        FrameLayoutPass();
        return m_place;
    }
    // Broadcasts one tick of 16 ms and then runs the layout, so that a move made in the tick shows
    // in the geometry read next.
    static void Tick() {
        float seconds = 0.016f;
        FrameBroadcastInternal(FRAME_MSG_TICK, &seconds, nullptr);
        FrameLayoutPass();
    }
    void Nonclient(unsigned flags, unsigned click) {
        FrameMsgNonclient nc = {flags, 0, click, 0};
        CMsgSend(FrameFromId(m_place), FRAME_MSG_NONCLIENT, &nc, nullptr);
    }
    static PrefWindow Saved() {
        PrefWindow window;
        PrefGetWindow(WINDOW_PREF, &window);
        return window;
    }
    // Converts the window's present position into the form of the preference, so it can be
    // compared with what was saved.
    PrefWindow ClientPlacement() const {
        FramePosition position;
        FrameGetPosition(m_client, &position);
        PrefWindow window;
        PrefWindowApplyPlacement(WINDOW_PREF, position, &window);
        return window;
    }

    FrameId m_parent = 0, m_client = 0, m_place = 0;
};

TEST_F(UiCtlPlaceTest, WaitsForAWindowWithoutSizeAndFollowsItOnce) {
    CreatePlace();
    Tick();
    FrameSetRect(m_client, {100, 100}, {200, 150});
    FrameLayoutPass();
    // A size and a layout pass are not enough; the frame looks at its window during a tick.
    EXPECT_FALSE(SameRect(Placed(m_place), Placed(m_client)));
    Tick();
    EXPECT_TRUE(SameRect(Placed(m_place), Placed(m_client)));
    // Placed: the ticks no longer move it.
    FrameSetRect(m_client, {300, 100}, {200, 150});
    FrameLayoutPass();
    Tick();
    EXPECT_FALSE(SameRect(Placed(m_place), Placed(m_client)));
}

TEST_F(UiCtlPlaceTest, AKeyMovesBothFramesAPixelAndSavesThePlacement) {
    FrameSetRect(m_client, {100, 100}, {200, 150});
    FrameLayoutPass();
    CreatePlace();
    const FrameRect before = Placed(m_client);
    FrameMsgKey key = {UI_PLACE_KEY_LEFT, 0, 0};
    CMsgSend(FrameFromId(m_place), FRAME_MSG_KEY_DOWN, &key, nullptr);
    FrameLayoutPass();
    const FrameRect after = Placed(m_client);
    // Asked for at run time because a pixel need not be one unit of frame coordinates.
    const float pixel = FrameGetPixelSize();
    EXPECT_FLOAT_EQ(after.x0, before.x0 - pixel);
    EXPECT_FLOAT_EQ(after.y0, before.y0);
    EXPECT_TRUE(SameRect(Placed(m_place), after));
    // No closing message was sent: a key press saves by itself.
    EXPECT_TRUE(PrefWindowEqual(Saved(), ClientPlacement()));
}

TEST_F(UiCtlPlaceTest, DraggingTheUpperLeftHandleKeepsTheOppositeEdges) {
    FrameSetRect(m_client, {100, 100}, {200, 150});
    FrameLayoutPass();
    CreatePlace();
    // Click code 4 takes hold of the upper left handle, the same code that the hit test gives for
    // the point (0, 150).
    Nonclient(0, 4);
    // New position, new size and the parent's size. The frame spans x from 80 to 300 and y from
    // 100 to 270; y grows upwards, so the lower and right edges have not moved.
    FrameMsgMoved moved = {{80, 100}, {220, 170}, {1024, 768}};
    CMsgSend(FrameFromId(m_place), FRAME_MSG_MOVED, &moved, nullptr);
    FrameLayoutPass();
    const FrameRect r = Placed(m_client);
    EXPECT_FLOAT_EQ(r.x0, 80);
    EXPECT_FLOAT_EQ(r.x1, 300);  // the larger-x edge stays
    EXPECT_FLOAT_EQ(r.y0, 100);  // and so does y0
    EXPECT_FLOAT_EQ(r.y1, 270);
    // A drag is saved when it ends, so the preference is compared after this message.
    CMsgSend(FrameFromId(m_place), FRAME_MSG_SIZE_END, nullptr, nullptr);
    EXPECT_TRUE(PrefWindowEqual(Saved(), ClientPlacement()));
}

TEST_F(UiCtlPlaceTest, TheRestoreClickBringsBackTheFirstPlacementButNotTheVisibility) {
    FrameSetRect(m_client, {100, 100}, {200, 150});
    FrameLayoutPass();
    CreatePlace();
    // Taken after CreatePlace and before any move: the placement that the restore click must bring
    // back.
    const PrefWindow original = Saved();
    FrameMsgKey key = {UI_PLACE_KEY_DOWN, 0, 0};
    CMsgSend(FrameFromId(m_place), FRAME_MSG_KEY_DOWN, &key, nullptr);
    // Makes sure that the key changed the saved placement, as otherwise the restore below would
    // prove nothing.
    EXPECT_FALSE(PrefWindowEqual(Saved(), original));
    // The opposite of the present visibility, so that a restore which also brought back the old
    // flag would be noticed.
    const bool visible = !PrefWindowIsVisible(WINDOW_PREF);
    PrefSetWindowVisible(WINDOW_PREF, visible);
    Nonclient(1, FRAME_ELEMENT_TITLE);
    PrefWindow restored = Saved();
    EXPECT_EQ(PrefWindowIsVisible(WINDOW_PREF), visible);
    // Puts the original visibility bit into the copy, so the last comparison covers everything
    // except that bit, which was checked on its own.
    restored.flags = (restored.flags & ~PREF_WINDOW_VISIBLE) | (original.flags & PREF_WINDOW_VISIBLE);
    EXPECT_TRUE(PrefWindowEqual(restored, original));
}

TEST_F(UiCtlPlaceTest, HandlesAndTheMoveAreaAnswerTheHitTest) {
    FrameSetRect(m_client, {100, 100}, {200, 150});
    FrameLayoutPass();
    CreatePlace();
    // Corners are 4 to 7, the middles of the edges 8 to 11 and the inside 12. The points at 3.9
    // units from an edge still hit its handle, also from outside, as at y 153.9 for a height of
    // 150.
    const struct {
        float x, y;
        unsigned code;
    } cases[] = {{0, 150, 4}, {200, 150, 5}, {200, 0, 6}, {0, 0, 7}, {100, 153.9f, 8}, {196.1f, 75, 9},
                 {100, 0, 10}, {3.9f, 75, 11}, {100, 75, 12}, {50, 5, 12}, {205, 75, 99}};
    for (const auto& c : cases) {
        // Starts at a value that no handle has; the last point lies outside and must leave it
        // untouched.
        unsigned code = 99;
        FrameMsgHitTest hit = {c.x, c.y, 200, 150, &code};
        CMsgSend(FrameFromId(m_place), FRAME_MSG_HIT_TEST, &hit, nullptr);
        EXPECT_EQ(code, c.code) << c.x << ", " << c.y;
    }
}

TEST_F(UiCtlPlaceTest, StatRowShowsNegativeNumbersWithTheirOwnText) {
    const FrameId row = FrameCreate(m_parent, 0, 9, UiCtlStatProc, 0);
    const struct {
        int number;
        unsigned textId;
        uint32_t shown;
    } cases[] = {{-12, 5, 12}, {0, 4, 0}, {7, 4, 7}};
    for (const auto& c : cases) {
        // Widened through intptr_t so that the pointer-sized parameter keeps the sign of -12.
        FrameSendMsg(row, UI_STAT_MSG_SET_NUMBER, (void*)(intptr_t)c.number, nullptr);
        TArray<wchar_t> coded;
        CtlTextGetCodedText(FrameGetChild(row, UI_STAT_CHILD_VALUE), &coded);
        // The minus sign belongs to text 5, which gets the number without it: -12 is shown as 12.
        // Zero counts as not negative and takes text 4.
        const TextParam params[] = {{TEXT_PARAM_NUM1, c.shown, nullptr}, {}};
        EXPECT_STREQ(coded.Ptr(), TextEncodeParams(c.textId, params)) << c.number;
    }
    // The last case left a single digit in the row, so this checks a least width and not the width
    // of a long number.
    EXPECT_GE(FrameMeasureUnbounded(FrameGetChild(row, UI_STAT_CHILD_VALUE)).x, 23);
}

}  // namespace
