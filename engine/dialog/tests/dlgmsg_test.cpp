// The message dialog: its button sets and row, notifications and closing,
// the check box, captions, the pushed classes and its sizes.
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/controls/tests/ctltest.h"
#include "engine/dialog/dlgmsg.h"

namespace {

// Builds dialogs at the size they ask for and renders them, so that the tests click buttons at
// their real places and read the row back by position rather than by creation order.
class MessageDialog : public ControlTest {
protected:
    FrameId Dialog(unsigned style, const wchar_t* text = L"message") {
        const FrameId id = FrameCreate(m_dialog, style, 0, DlgMsgProc, (uintptr_t)text);
        const FrameVec2 size = FrameMeasureUnbounded(id);
        FrameSetAnchoredRect(id, {0, 0}, size, 0);
        DeliverDecodes();
        Render();
        return id;
    }
    // Pairs sort by their first member, the left edge, so the codes come out in the order seen on
    // screen. The check box is not part of the row and is not looked for.
    static std::vector<unsigned> ButtonsLeftToRight(FrameId id) {
        std::vector<std::pair<float, unsigned>> found;
        for (unsigned code : {DLG_MSG_BTN_CANCEL, DLG_MSG_BTN_NO, DLG_MSG_BTN_OK, DLG_MSG_BTN_YES})
            if (const FrameId b = FrameGetChild(id, code))
                found.push_back({RectOf(b).x0, code});
        std::sort(found.begin(), found.end());
        std::vector<unsigned> codes;
        for (const auto& f : found)
            codes.push_back(f.second);
        return codes;
    }
};

}  // namespace

// The style bits can overlap: Yes without No falls back to Cancel, and with all four bits OK and
// Cancel win over Yes and No. Style 0 still has a button.
TEST_F(MessageDialog, ButtonSets) {
    const struct {
        unsigned style;
        std::vector<unsigned> row;
    } cases[] = {
        {0, {DLG_MSG_BTN_CANCEL}},
        {DLG_MSG_STYLE_BTN_OK, {DLG_MSG_BTN_OK}},
        {DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_CANCEL, {DLG_MSG_BTN_OK, DLG_MSG_BTN_CANCEL}},
        {DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO, {DLG_MSG_BTN_YES, DLG_MSG_BTN_NO}},
        {DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO | DLG_MSG_STYLE_BTN_CANCEL,
         {DLG_MSG_BTN_YES, DLG_MSG_BTN_NO, DLG_MSG_BTN_CANCEL}},
        {DLG_MSG_STYLE_BTN_YES, {DLG_MSG_BTN_CANCEL}},
        {DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO | DLG_MSG_STYLE_BTN_CANCEL,
         {DLG_MSG_BTN_OK, DLG_MSG_BTN_CANCEL}},
    };
    for (const auto& c : cases) {
        const FrameId id = Dialog(c.style);
        EXPECT_EQ(ButtonsLeftToRight(id), c.row) << std::hex << c.style;
        // 120 wide each, packed against the right edge along the bottom.
        const FrameRect dialog = RectOf(id), last = RectOf(FrameGetChild(id, c.row.back()));
        EXPECT_EQ(last.x1 - last.x0, 120);
        EXPECT_FLOAT_EQ(last.x1, dialog.x1 - FrameGetMargins(id).x1);
        FrameDestroy(id);
    }
    // The first and last buttons of a set carry the default and cancel bits.
    const FrameId three = Dialog(DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO | DLG_MSG_STYLE_BTN_CANCEL);
    EXPECT_TRUE(FrameTestStyles(FrameGetChild(three, DLG_MSG_BTN_YES), CTL_BTN_STYLE_DEFAULT));
    EXPECT_FALSE(FrameTestStyles(FrameGetChild(three, DLG_MSG_BTN_NO), CTL_BTN_STYLE_DEFAULT | CTL_BTN_STYLE_CANCEL));
    EXPECT_TRUE(FrameTestStyles(FrameGetChild(three, DLG_MSG_BTN_CANCEL), CTL_BTN_STYLE_CANCEL));
}

TEST_F(MessageDialog, AButtonNotifiesAndCloses) {
    const struct {
        unsigned style, button, notify;
    } cases[] = {
        {0, DLG_MSG_BTN_CANCEL, DLG_MSG_NOTIFY_CANCEL},
        {DLG_MSG_STYLE_BTN_OK, DLG_MSG_BTN_OK, DLG_MSG_NOTIFY_OK},
        {DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO, DLG_MSG_BTN_YES, DLG_MSG_NOTIFY_YES},
        {DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO, DLG_MSG_BTN_NO, DLG_MSG_NOTIFY_NO},
    };
    for (const auto& c : cases) {
        // g_notified collects across dialogs, so it is emptied for each case.
        g_notified.clear();
        const FrameId id = Dialog(c.style);
        Click(CentreOf(FrameGetChild(id, c.button)));
        // The id serves only to look up the record here; the dialog itself is already gone.
        EXPECT_EQ(Codes(id), (std::vector<unsigned>{c.notify})) << c.button;
        EXPECT_FALSE(FrameIsValid(id)) << c.button;
    }
    // Staying open, it only notifies.
    g_notified.clear();
    const FrameId open = Dialog(DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_STAY_OPEN);
    Click(CentreOf(FrameGetChild(open, DLG_MSG_BTN_OK)));
    // The second click only counts if the first left the button alive and working.
    Click(CentreOf(FrameGetChild(open, DLG_MSG_BTN_OK)));
    EXPECT_EQ(Codes(open), (std::vector<unsigned>{DLG_MSG_NOTIFY_OK, DLG_MSG_NOTIFY_OK}));
    EXPECT_TRUE(FrameIsValid(open));
    // A parent that destroys the dialog itself in the notification.
    g_onNotify = [](const FrameMsgNotify& n) {
        // Destroys the frame while Notify is still inside FrameNotify. Notify then has to see the
        // dead id and neither read its styles nor destroy it again, and DlgMsgProc must not go on
        // to the base class.
        if (n.notifyId == DLG_MSG_NOTIFY_OK)
            FrameDestroy(n.frameId);
    };
    const FrameId gone = Dialog(DLG_MSG_STYLE_BTN_OK);
    Click(CentreOf(FrameGetChild(gone, DLG_MSG_BTN_OK)));
    EXPECT_FALSE(FrameIsValid(gone));
}

TEST_F(MessageDialog, TheCheckBox) {
    const FrameId id = Dialog(DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_CHECK);
    const FrameId check = FrameGetChild(id, DLG_MSG_CHILD_CHECK);
    ASSERT_TRUE(check);
    EXPECT_FALSE(DlgMsgIsChecked(id));
    Click(CentreOf(check));
    EXPECT_TRUE(DlgMsgIsChecked(id));
    Click(CentreOf(check));
    // One notification per click, with the state reached: checked, then unchecked.
    EXPECT_EQ(Params(id, DLG_MSG_NOTIFY_CHECK), (std::vector<uintptr_t>{1, 0}));
    EXPECT_TRUE(FrameIsValid(id)) << "the check box does not close it";
    FrameSendMsg(id, DLG_MSG_MSG_SET_CHECKED, (void*)1, nullptr);
    EXPECT_TRUE(DlgMsgIsChecked(id));
    // Above the button row by 10, the text 16 above it.
    const FrameRect box = RectOf(check), ok = RectOf(FrameGetChild(id, DLG_MSG_BTN_OK));
    // y grows upwards, so the box's lower edge is compared with the button's upper one. The 10
    // here and the 16 below are CHECK_GAP_BELOW and CHECK_GAP_ABOVE in the dialog.
    EXPECT_FLOAT_EQ(box.y0, ok.y1 + 10);
    const FrameRect text = RectOf(FrameGetChild(id, DLG_MSG_CHILD_TEXT));
    EXPECT_FLOAT_EQ(text.y0, box.y1 + 16);
}

// Captions and the message go to their children; the classes a game's box
// asks for after creation are pushed on the buttons and the text.
int MarkerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Adds nothing to the behaviour; FrameHasClass only needs a procedure to look for.
    return FrameCallBaseProc(hdr, p1, p2);
}

// A class built on the message dialog: it names DlgMsgProc as its base and answers the query for
// child classes, which DlgMsgProc sends once the children exist. The struct arrives zeroed, so a
// member left null pushes nothing.
int GameBoxProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = DlgMsgProc; return 0;
    case DLG_MSG_MSG_GET_CLASSES: *(DlgMsgClasses*)p1 = {MarkerProc, MarkerProc}; return 0;
    default: return FrameCallBaseProc(hdr, p1, p2);
    }
}

TEST_F(MessageDialog, CaptionsTextAndClasses) {
    const FrameId id = FrameCreate(m_dialog, DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_CHECK, 0, GameBoxProc, 0);
    EXPECT_TRUE(FrameHasClass(FrameGetChild(id, DLG_MSG_BTN_OK), MarkerProc));
    EXPECT_TRUE(FrameHasClass(FrameGetChild(id, DLG_MSG_CHILD_TEXT), MarkerProc));
    // The check box gets the button class because its code, 3, lies among the button codes.
    EXPECT_TRUE(FrameHasClass(FrameGetChild(id, DLG_MSG_CHILD_CHECK), MarkerProc));
    FrameSendMsg(id, DLG_MSG_MSG_SET_OK, (void*)L"okay", nullptr);
    FrameSendMsg(id, DLG_MSG_MSG_SET_YES, (void*)L"nothing", nullptr);  // no such button: nothing
    FrameSendMsg(id, DLG_MSG_MSG_SET_TEXT, (void*)L"the text", nullptr);
    DeliverDecodes();
    Render();
    TArray<wchar_t> text;
    // The text sits in the view's page, not in the view itself. The brackets are not in the string
    // that was sent; they come with decoding, so the check also shows that the text went that way.
    CtlTextMlGetText(CtlViewGetPage(FrameGetChild(id, DLG_MSG_CHILD_TEXT)), &text);
    EXPECT_STREQ(text.Ptr(), L"[the text]");
}

// An empty short message still gives 330 x 130; a long one grows to 360
// wide (560 wide with the style) and in height.
TEST_F(MessageDialog, Sizes) {
    const FrameId empty = FrameCreate(m_dialog, 0, 0, DlgMsgProc, (uintptr_t)L"");
    // Delivered before measuring, so that the size is that of the decoded text.
    DeliverDecodes();
    // One button makes a row of only 120, so here the minimum decides the width.
    EXPECT_EQ(FrameMeasureUnbounded(empty), (FrameVec2{330, 130}));
    std::wstring longText;
    // 1500 characters, enough to wrap at either width.
    for (int i = 0; i < 300; ++i)
        longText += L"word ";
    for (unsigned style : {0u, DLG_MSG_STYLE_WIDE}) {
        const FrameId id = FrameCreate(m_dialog, style, 0, DlgMsgProc, (uintptr_t)longText.c_str());
        DeliverDecodes();
        const FrameVec2 size = FrameMeasureUnbounded(id);
        const FrameRect m = FrameGetMargins(id);
        const float limit = style ? 560.0f : 360.0f;
        // The limit holds for the inside, so the margins come off first. One unit allows for
        // rounding; the 60 below allow for lines that end at a word short of the limit.
        EXPECT_LE(size.x - m.x0 - m.x1, limit + 1) << style;
        EXPECT_GT(size.x - m.x0 - m.x1, limit - 60) << style;
        EXPECT_GT(size.y, 130) << style;
    }
}
