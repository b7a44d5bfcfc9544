// Game window objects and the game's dialog frame, button and message
// dialog, on the frame system without a device.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmint.h"
#include "qm/pref/tests/preftest.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "engine/dialog/dlgmsg.h"
#include "qm/ui/controls/uimsgdlg.h"

namespace {

// --- window objects

struct Call {
    unsigned handler;
    uintptr_t arg;
    bool operator==(const Call&) const = default;
};
// Global because the frame's procedure makes the recorder itself, which leaves the test without a
// pointer to it.
std::vector<Call> g_calls;
unsigned g_live;

// Each override notes its own number and one value. Most keep the bare pointer, so a test can tell
// which of the two message parameters arrived; the others read the record behind the pointer and
// so must be sent a real one.
class CRecorder : public CUiCtl {
public:
    CRecorder() { ++g_live; }
    ~CRecorder() { --g_live; }
    void OnPreRender(void* p) override { g_calls.push_back({0, (uintptr_t)p}); }
    void OnUpdate(void* p) override { g_calls.push_back({1, (uintptr_t)p}); }
    void OnFill(void* p) override { g_calls.push_back({2, (uintptr_t)p}); }
    void OnCloseQuery(void* p) override { g_calls.push_back({4, (uintptr_t)p}); }
    // The pointer leads to the creation parameter, so the parameter's value is noted: 1234 in the
    // test below.
    void OnCreate(void* p) override { g_calls.push_back({6, *(uintptr_t*)p}); }
    // Notes the frame id as well, which shows that the object still knows its frame while it is
    // being destroyed.
    void OnDestroy() override { g_calls.push_back({8, m_frameId}); }
    void OnGetMargins(void* p) override { g_calls.push_back({10, (uintptr_t)p}); }
    void OnKeyDown(void* p) override { g_calls.push_back({13, (uintptr_t)p}); }
    void OnChildNotify(const FrameMsgNotify* n) override { g_calls.push_back({21, n->notifyId}); }
    void OnNotify(const FrameMsgNotify*, void* p2) override { g_calls.push_back({22, (uintptr_t)p2}); }
    void OnTimer(const FrameMsgTimer* t) override { g_calls.push_back({30, t->code}); }
};

// The controls run on the interactive context: fonts and textures may be made.
class UiCtlTest : public PrefTest {
protected:
    void SetUp() override {
        // The base set-up goes first, since the flag below is changed on the context the fixture
        // then holds.
        PrefTest::SetUp();
        m_context->property->notInteractive = 0;
    }
};

TEST_F(UiCtlTest, ObjectLivesWithItsFrameAndEachMessageReachesItsHandler) {
    g_calls.clear();
    const FrameId id = FrameCreate(0, 0, 0, UiCtlInstanceProc<CRecorder>, 1234);
    // The object must exist as soon as FrameCreate returns, not from the first later message.
    ASSERT_EQ(g_live, 1u);
    ASSERT_FALSE(g_calls.empty());
    // Creation must come first, but other messages may follow it inside FrameCreate, so only the
    // first entry is compared.
    EXPECT_EQ(g_calls[0], (Call{6, 1234}));
    g_calls.clear();

    // Handler order of the table: message id -> handler, with the parameter it gets.
    int a = 0, b = 0;
    Frame* frame = FrameFromId(id);
    const struct {
        unsigned msg;
        unsigned handler;
        bool second;  // the handler gets p2
    } cases[] = {{FRAME_MSG_PRE_RENDER, 0, false}, {FRAME_MSG_TICK, 1, false},      {FRAME_MSG_FILL, 2, false},
                 {FRAME_MSG_CLOSE_QUERY, 4, true}, {FRAME_MSG_GET_MARGINS, 10, true}, {FRAME_MSG_KEY_DOWN, 13, false},
                 {FRAME_MSG_NOTIFY, 22, true}};
    for (const auto& c : cases) {
        g_calls.clear();
        CMsgSend(frame, c.msg, &a, &b);
        // Exactly one call: a message that also reached a second handler would fail here, before
        // its argument is compared.
        ASSERT_EQ(g_calls.size(), 1u) << c.msg;
        EXPECT_EQ(g_calls[0], (Call{c.handler, c.second ? (uintptr_t)&b : (uintptr_t)&a})) << c.msg;
    }
    // Messages of no handler reach none; a timer carries its record.
    g_calls.clear();
    CMsgSend(frame, FRAME_MSG_HIT_TEST, &a, &b);
    EXPECT_TRUE(g_calls.empty());
    // The timer handler reads the code from the record, so a real one is sent here in place of the
    // bare addresses; 7 is that code.
    FrameMsgTimer timer = {7, 0};
    CMsgSend(frame, FRAME_MSG_TIMER, &timer, nullptr);
    EXPECT_EQ(g_calls, (std::vector<Call>{{30, 7}}));

    g_calls.clear();
    FrameDestroy(id);
    ASSERT_FALSE(g_calls.empty());
    // Destruction may send other messages first, so the last entry is the one compared. The count
    // of 0 then shows that the object was deleted within FrameDestroy.
    EXPECT_EQ(g_calls.back(), (Call{8, id}));
    EXPECT_EQ(g_live, 0u);
}

// --- the game dialog frame

FrameId Dialog(unsigned flags, unsigned styles = 0) {
    // The game's dialog class is pushed on top of a plain frame, with the dialog flags as its
    // parameter. Unless the dialog gets closed, the caller destroys it.
    const FrameId id = FrameCreate(0, styles, 0, FrameDefProc, 0);
    FramePushClass(id, UiCtlDlgProc, flags);
    return id;
}

TEST_F(UiCtlTest, MarginsByCaptionClosableAndNarrow) {
    // The last number is the top margin. A caption raises it from 10 to 30; a close box alone
    // raises it to 16, from 10 and from the narrow 3 alike.
    const struct {
        unsigned flags;
        FrameRect margins;
    } cases[] = {
        {0, {14, 16, 14, 10}},
        {UI_DLG_NARROW, {9, 10, 9, 3}},
        {UI_DLG_CAPTION, {14, 16, 14, 30}},
        {UI_DLG_RESIZE_X, {14, 16, 14, 30}},  // a grip brings the caption
        {UI_DLG_CLOSABLE, {14, 16, 14, 16}},
        {UI_DLG_CLOSABLE | UI_DLG_NARROW, {9, 10, 9, 16}},
    };
    for (const auto& c : cases) {
        const FrameId id = Dialog(c.flags);
        const FrameRect m = FrameGetMargins(id);
        EXPECT_EQ(m.x0, c.margins.x0) << c.flags;
        EXPECT_EQ(m.y0, c.margins.y0) << c.flags;
        EXPECT_EQ(m.x1, c.margins.x1) << c.flags;
        EXPECT_EQ(m.y1, c.margins.y1) << c.flags;
        FrameDestroy(id);
    }
}

TEST_F(UiCtlTest, HitTestFindsGripCloseBoxAndCaption) {
    const float W = 200, H = 100;
    // Put into the result before each hit, so it survives where the dialog writes no code at all.
    const unsigned UNTOUCHED = 99;
    // Here y grows upwards. The grip sits at the bottom right, with x 172 and y 23 still inside
    // and x 171 and y 24 outside; its code is 9 for width, 10 for height and 6 for both. The
    // caption is the top 20 of the height, from y 80. The close box shifts when there is no
    // caption, and its right edge no longer belongs to it: x 192 hits the title.
    const struct {
        unsigned flags;
        float x, y;
        unsigned code;
    } cases[] = {
        {UI_DLG_RESIZE_X, 190, 5, 9},
        {UI_DLG_RESIZE_Y, 190, 5, 10},
        {UI_DLG_RESIZE_X | UI_DLG_RESIZE_Y, 172, 23, 6},
        {UI_DLG_RESIZE_X, 171, 5, UNTOUCHED},  // left of the grip
        {UI_DLG_RESIZE_X, 190, 24, UNTOUCHED},  // above it
        {UI_DLG_CLOSABLE | UI_DLG_CAPTION, 180, 90, FRAME_ELEMENT_CLOSE},  // box 176..192 x 82..98
        {UI_DLG_CLOSABLE | UI_DLG_CAPTION, 192, 90, FRAME_ELEMENT_TITLE},
        {UI_DLG_CLOSABLE, 175, 100, FRAME_ELEMENT_CLOSE},  // box 174..190 x 86..102
        {UI_DLG_CLOSABLE, 175, 85, UNTOUCHED},
        {UI_DLG_CAPTION, 10, 80, FRAME_ELEMENT_TITLE},
        {UI_DLG_CAPTION, 10, 79, UNTOUCHED},
        {0, 10, 90, UNTOUCHED},
    };
    for (const auto& c : cases) {
        const FrameId id = Dialog(c.flags);
        unsigned code = UNTOUCHED;
        // The message carries the size along with the point, so the dialog needs no layout to be
        // 200 by 100 here.
        FrameMsgHitTest hit = {c.x, c.y, W, H, &code};
        CMsgSend(FrameFromId(id), FRAME_MSG_HIT_TEST, &hit, nullptr);
        EXPECT_EQ(code, c.code) << c.flags << " at " << c.x << ", " << c.y;
        FrameDestroy(id);
    }
}

// The key goes in through the frame system's keyboard entry and not to a chosen dialog, so finding
// the dialog is part of what is tested. It is released again, so the next press starts with the
// key up.
void PressEscape() {
    const FrameMsgKey escape = {UI_KEY_ESCAPE, 0, 0};
    FrameKeyOnDown(escape);
    FrameKeyOnUp(escape);
}

TEST_F(UiCtlTest, EscapeClosesClosableDialogsUnlessForbidden) {
    // Closable: Escape closes it.
    FrameId id = Dialog(UI_DLG_CLOSABLE);
    PressEscape();
    // Closing destroys the frame, so the id turns invalid and there is nothing left to clean up;
    // the cases where the dialog stays open have to deal with it themselves.
    EXPECT_FALSE(FrameIsValid(id));
    // Closable without Escape keeps it.
    id = Dialog(UI_DLG_CLOSABLE | UI_DLG_NO_ESCAPE);
    PressEscape();
    EXPECT_TRUE(FrameIsValid(id));
    FrameDestroy(id);
    // The preference keeps every dialog open; clearing it lets Escape close
    // a dialog that was already open.
    PrefSetFlag(UI_PREF_FLAG_NO_ESCAPE_CLOSE, 1);
    id = Dialog(UI_DLG_CLOSABLE);
    PressEscape();
    EXPECT_TRUE(FrameIsValid(id));
    PrefSetFlag(UI_PREF_FLAG_NO_ESCAPE_CLOSE, 0);
    PressEscape();
    EXPECT_FALSE(FrameIsValid(id));
}

// The keyboard focus on a field of the dialog, or on one under it (the login
// screen's account field under the options dialog), takes every other key:
// Escape still closes the dialog, the one drawn last first.
TEST_F(UiCtlTest, EscapeClosesTheDialogWhateverHoldsTheFocus) {
    const FrameId under = FrameCreate(0, 0, 1, FrameDefProc, 0);
    const FrameId dialog = Dialog(UI_DLG_CLOSABLE);
    const FrameId field = FrameCreate(dialog, 0, 0, FrameDefProc, 0);
    for (FrameId focus : {under, field}) {
        // With the focus on the frame under it, a second dialog is opened and the Escape takes
        // that one, leaving the first for the next round. There the focus is on the first dialog's
        // own field, and the Escape closes the first.
        const FrameId top = focus == field ? dialog : Dialog(UI_DLG_CLOSABLE);
        FrameSetFocus(focus);
        PressEscape();
        EXPECT_FALSE(FrameIsValid(top));
    }
    EXPECT_TRUE(FrameIsValid(under));
    // The field went with its dialog, while the frame under it outlived both presses.
    EXPECT_FALSE(FrameIsValid(field));
    FrameDestroy(under);
}

// The id of the dialog last reported as placed; 0 stands for no report.
int g_placed;
int PlacedListener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_DIALOG_PLACED)
        g_placed = (int)*(const FrameId*)p1;
    return FrameDefProc(hdr, p1, p2);
}

TEST_F(UiCtlTest, MoveEndTellsPlacementUnlessFlagged) {
    const FrameId listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, PlacedListener, 0);
    FrameRegisterBroadcast(listener, UI_MSG_DIALOG_PLACED);
    for (unsigned flags : {0u, UI_DLG_NO_PLACED_MSG}) {
        // Cleared in each round, or the first dialog's id would still stand when the second is
        // expected to stay silent.
        g_placed = 0;
        const FrameId id = Dialog(flags);
        // The end of a move is sent by hand, so no drag has to be played.
        CMsgSend(FrameFromId(id), FRAME_MSG_MOVE_END, nullptr, nullptr);
        EXPECT_EQ(g_placed, flags ? 0 : (int)id);
        FrameDestroy(id);
    }
}

// --- the game button

TEST_F(UiCtlTest, ButtonMeasuresItsMinimumWidth) {
    for (unsigned flags : {UI_BTN_MIN_WIDTH_100, UI_BTN_MIN_WIDTH_120}) {
        const FrameId id = FrameCreate(0, 0, 0, UiCtlBtnProc, 0);
        FrameModifyClassFlags(id, UiCtlBtnProc, flags, 0);
        // At least, not exactly: the flag sets a lower limit, and the button may measure wider.
        EXPECT_GE(FrameMeasureUnbounded(id).x, flags == UI_BTN_MIN_WIDTH_100 ? 100.0f : 120.0f);
        FrameDestroy(id);
    }
}

// --- the message dialog in game style

TEST_F(UiCtlTest, MessageDialogTakesTheGameButtonsAndView) {
    const FrameId dialog =
        FrameCreate(0, DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_CANCEL | DLG_MSG_STYLE_BTN_CHECK, 0, UiMsgDlgProc, 0);
    for (unsigned child : {DLG_MSG_BTN_OK, DLG_MSG_BTN_CANCEL, DLG_MSG_CHILD_CHECK}) {
        // Asserted first, so that the class is not asked of a child that does not exist.
        ASSERT_TRUE(FrameGetChild(dialog, child)) << child;
        EXPECT_TRUE(FrameHasClass(FrameGetChild(dialog, child), UiCtlBtnProc)) << child;
    }
    EXPECT_TRUE(FrameHasClass(FrameGetChild(dialog, DLG_MSG_CHILD_TEXT), UiCtlViewProc));
    FrameDestroy(dialog);
}

TEST_F(UiCtlTest, ViewsScrollBarsTakeTheGamesSkin) {
    const struct {
        unsigned style;
        unsigned child;
    } cases[] = {{CTL_VIEW_STYLE_SCROLL_ON_RIGHT, CTL_VIEW_CHILD_VSCROLL},
                 {CTL_VIEW_STYLE_SCROLL_ON_BOTTOM, CTL_VIEW_CHILD_HSCROLL}};
    for (const auto& c : cases) {
        // The scroll bar is asked to show always, so the page needs no content larger than the
        // view.
        const FrameId view = FrameCreate(0, c.style | CTL_VIEW_STYLE_SCROLL_ALWAYS, 0, UiCtlViewProc, 0);
        const CtlViewChild page = {0, FrameDefProc, 0};
        FrameSendMsg(view, CTL_VIEW_MSG_CREATE_PAGE, (void*)&page, nullptr);
        FrameSetRect(view, {0, 0}, {200, 100});
        // The bar is looked up only once the view has a page, a size and a layout pass behind it.
        FrameLayoutPass();
        const FrameId bar = FrameGetChild(view, c.child);
        ASSERT_TRUE(bar) << c.style;
        EXPECT_TRUE(FrameHasClass(bar, UiCtlScrollProc)) << c.style;
        // Zeroed, so a bar that did not answer would report a thickness of 0 and not 16.
        CtlScrollMetrics metrics = {};
        FrameSendMsg(bar, CTL_SCROLL_MSG_GET_METRICS, &metrics, nullptr);
        EXPECT_EQ(metrics.thickness, 16) << c.style;
        FrameDestroy(view);
    }
}

}  // namespace
