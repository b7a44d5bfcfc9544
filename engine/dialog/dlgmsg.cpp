// The message dialog.
#include "engine/dialog/dlgmsg.h"

#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/event/event.h"

namespace {

// Any of these bits makes Create add the icon child; SetIcon then decides which picture it shows.
const unsigned ICON_STYLES = DLG_MSG_STYLE_ICON_0 | DLG_MSG_STYLE_ICON_1 | DLG_MSG_STYLE_ICON_2;
const unsigned VIEW_STYLES = CTL_VIEW_STYLE_SCROLL_ON_RIGHT | 0x300;
const unsigned CHECK_STYLES = CTL_BTN_STYLE_CHECK | 0x300;
const float BUTTON_WIDTH = 120;
const float ICON_SIZE = 56;
const float ICON_GAP = 10;
// Free space kept to the right of the text when there is an icon. Layout and MeasureDialog both
// count it and have to agree.
const float ICON_RIGHT = 20;
const float CHECK_GAP_BELOW = 10;
const float CHECK_GAP_ABOVE = 16;
const float TEXT_GAP_BELOW = 14;
const float TEXT_GAP_ABOVE = 10;
const float TEXT_WIDTH = 360;
const float TEXT_WIDTH_WIDE = 560;
// An icon takes 56 + 10 + 20 = 86 and the dialog widens by 40 for it, so the text limit falls from
// 360 to 314.
const float ICON_EXTRA_WIDTH = 40;
const FrameVec2 MIN_SIZE = {330, 130};

struct Button {
    unsigned code;
    unsigned style;
};

// The rows of button sets; the first that matches applies.
struct ButtonSet {
    unsigned count;
    Button buttons[3];
};
// The order of the tests settles overlapping bits: all four give OK and Cancel, and OK with Yes
// and No but without Cancel gives Yes and No. Yes or No alone falls through to the last line, so
// there is always a button to press.
ButtonSet ButtonsOf(unsigned styles) {
    const bool ok = styles & DLG_MSG_STYLE_BTN_OK, cancel = styles & DLG_MSG_STYLE_BTN_CANCEL;
    const bool yesNo = (styles & DLG_MSG_STYLE_BTN_YES) && (styles & DLG_MSG_STYLE_BTN_NO);
    if (ok && cancel)
        return {2, {{DLG_MSG_BTN_OK, 0x224300}, {DLG_MSG_BTN_CANCEL, 0x222300}}};
    if (yesNo && !cancel)
        return {2, {{DLG_MSG_BTN_YES, 0x224300}, {DLG_MSG_BTN_NO, 0x222300}}};
    if (yesNo)
        return {3, {{DLG_MSG_BTN_YES, 0x224300}, {DLG_MSG_BTN_NO, 0x220300}, {DLG_MSG_BTN_CANCEL, 0x222300}}};
    if (ok)
        return {1, {{DLG_MSG_BTN_OK, 0x226300}}};
    return {1, {{DLG_MSG_BTN_CANCEL, 0x226300}}};
}

// Packed from the right edge leftwards: a full row reads Yes, No, Cancel.
const unsigned ROW_ORDER[] = {DLG_MSG_BTN_CANCEL, DLG_MSG_BTN_OK, DLG_MSG_BTN_NO, DLG_MSG_BTN_YES};

// This module's own duplicate, shared by all message dialogs; null before DlgMsgSetImageList and
// again after the close event.
HFrameImageList s_imageList;

void CloseImageList(const EventHdr*, const void*) {
    HandleCloseSafe(HandleToRec(s_imageList));
    s_imageList = nullptr;
}

FrameId View(FrameId id) {
    return FrameGetChild(id, DLG_MSG_CHILD_TEXT);
}

void Rebuild(FrameId id) {
    FrameInvalidateLayout(id);
    FrameContentSizeChanged(id);
}

// A caption for a button this dialog does not have is dropped, so a caller may set captions
// without knowing the styles. New text can change the size, hence the Rebuild.
void SetCaption(FrameId id, unsigned code, const void* coded) {
    if (const FrameId child = FrameGetChild(id, code)) {
        CtlBtnSetCodedText(child, (const wchar_t*)coded);
        Rebuild(id);
    }
}

void SetIcon(FrameId id, unsigned styles) {
    const FrameId icon = FrameGetChild(id, DLG_MSG_CHILD_ICON);
    // Without a list the icon child gets no picture but keeps its place in the layout.
    if (!s_imageList || !icon)
        return;
    // The first match wins, 2 before 0; what is left can only be 1, since the icon child exists
    // only if one of the bits was set.
    const unsigned index = (styles & DLG_MSG_STYLE_ICON_2) ? 2 : (styles & DLG_MSG_STYLE_ICON_0) ? 0 : 1;
    const FrameVec2 dims = FrameImageListGetDims(s_imageList);
    FrameVec2 texDims = {0, 0}, texPos = {0, 0};
    HGrTexture page = FrameImageListGetImage(s_imageList, index, &texDims, &texPos);
    const CtlImgImage image = {page, texPos, texDims, dims};
    FrameSendMsg(icon, CTL_IMG_MSG_SET_IMAGE, (void*)&image, nullptr);
}

void Create(const FrameMsgHdr* hdr, const wchar_t* coded) {
    const FrameId id = hdr->frameId;
    if (hdr->styles & ICON_STYLES)
        FrameCreate(id, 0, DLG_MSG_CHILD_ICON, CtlImgProc, 0);
    const CtlViewChild content = {0, CtlTextMlProc, 0};
    FrameCreate(id, VIEW_STYLES, DLG_MSG_CHILD_TEXT, CtlViewProc, (uintptr_t)&content);
    const ButtonSet set = ButtonsOf(hdr->styles);
    for (unsigned i = 0; i < set.count; ++i)
        FrameCreate(id, set.buttons[i].style, set.buttons[i].code, CtlBtnProc, 0);
    if (hdr->styles & DLG_MSG_STYLE_BTN_CHECK)
        FrameCreate(id, CHECK_STYLES, DLG_MSG_CHILD_CHECK, CtlBtnProc, 0);
    if (coded)
        FrameSendMsg(View(id), CTL_TEXTML_MSG_SET_CODED, (void*)coded, nullptr);
    SetIcon(id, hdr->styles);
}

// Lets a class pushed on the dialog name classes for its children. It runs after creation because
// the children have to exist to be given one. If nothing answers, the zeroed pointers mean that
// nothing is pushed.
void PushClasses(FrameId id) {
    DlgMsgClasses classes = {};
    FrameSendMsg(id, DLG_MSG_MSG_GET_CLASSES, &classes, nullptr);
    if (!FrameIsValid(id))
        return;
    // Relies on the order of the enum: a child code placed between Cancel and Yes gets the button
    // class too, as the check box at 3 does.
    for (unsigned code = DLG_MSG_BTN_CANCEL; code <= DLG_MSG_BTN_YES; ++code) {
        if (const FrameId child = classes.buttonClass ? FrameGetChild(id, code) : 0)
            FramePushClass(child, classes.buttonClass, 0);
    }
    if (classes.textClass && View(id))
        FramePushClass(View(id), classes.textClass, 0);
}

// The sizes of the children around the text.
struct Placement {
    float rowWidth = 0;
    float rowHeight = 0;
    float checkWidth = 0;
    float checkHeight = 0;
    bool icon = false;
};

Placement Measure(FrameId id) {
    Placement p;
    for (unsigned code : ROW_ORDER) {
        if (const FrameId button = FrameGetChild(id, code)) {
            p.rowWidth += BUTTON_WIDTH;
            p.rowHeight = std::max(p.rowHeight, FrameMeasure(button, {BUTTON_WIDTH, 0}).y);
        }
    }
    if (const FrameId check = FrameGetChild(id, DLG_MSG_CHILD_CHECK)) {
        const FrameVec2 s = FrameMeasureUnbounded(check);
        p.checkWidth = s.x;
        p.checkHeight = s.y;
    }
    p.icon = FrameGetChild(id, DLG_MSG_CHILD_ICON) != 0;
    return p;
}

// Has to add up to what Layout puts below the text. With a row of 20 and a check box of 16 it is
// 20 + 10 + 16 + 16 = 62; without the check box, 20 + 14 = 34.
float BelowText(const Placement& p) {
    return p.rowHeight + (p.checkHeight ? CHECK_GAP_BELOW + p.checkHeight + CHECK_GAP_ABOVE : TEXT_GAP_BELOW);
}

// r is the space still free, and y grows upwards. Each step takes its part off r, so the order
// decides who gets what: the row comes first and spans the full width; icon, check box and text
// share what is above it.
void Layout(FrameId id, const FrameMsgLayout& msg) {
    const Placement p = Measure(id);
    FrameRect r = {0, 0, msg.clientWidth, msg.clientHeight};
    float x = r.x1;
    for (unsigned code : ROW_ORDER) {
        if (const FrameId button = FrameGetChild(id, code)) {
            // In a width of 400 with three buttons, Cancel starts at 280, No at 160 and Yes at 40.
            FrameSetRect(button, {x - BUTTON_WIDTH, r.y0}, {BUTTON_WIDTH, p.rowHeight});
            x -= BUTTON_WIDTH;
        }
    }
    r.y0 += p.rowHeight;
    if (const FrameId icon = FrameGetChild(id, DLG_MSG_CHILD_ICON)) {
        FrameSetRect(icon, {r.x0, r.y1 - ICON_SIZE}, {ICON_SIZE, ICON_SIZE});
        r.x0 += ICON_SIZE + ICON_GAP;
    }
    if (const FrameId check = FrameGetChild(id, DLG_MSG_CHILD_CHECK)) {
        r.y0 += CHECK_GAP_BELOW;
        FrameSetRect(check, {r.x0, r.y0}, {p.checkWidth, p.checkHeight});
        r.y0 += p.checkHeight + CHECK_GAP_ABOVE;
    } else {
        r.y0 += TEXT_GAP_BELOW;
    }
    // Taken only after the icon is placed, so the icon touches the top and the text starts 10
    // lower.
    r.y1 -= TEXT_GAP_ABOVE;
    if (p.icon)
        r.x1 -= ICON_RIGHT;
    // A dialog smaller than its contents leaves the text a size of 0, never a negative one.
    if (const FrameId view = View(id))
        FrameSetRect(view, {r.x0, r.y0}, {std::max(0.0f, r.x1 - r.x0), std::max(0.0f, r.y1 - r.y0)});
}

FrameVec2 MeasureDialog(FrameId id, unsigned styles, const FrameMsgMeasure& msg) {
    const Placement p = Measure(id);
    const float textLimit = (styles & DLG_MSG_STYLE_WIDE) ? TEXT_WIDTH_WIDE : TEXT_WIDTH;
    const float iconSpace = p.icon ? ICON_SIZE + ICON_GAP + ICON_RIGHT : 0;
    const float width = textLimit + (p.icon ? ICON_EXTRA_WIDTH : 0);
    FrameVec2 text = {0, 0};
    if (const FrameId view = View(id))
        text = FrameMeasure(view, {std::max(1.0f, width - iconSpace), msg.innerHeight});
    const float w = std::max({p.rowWidth, p.checkWidth + iconSpace, iconSpace + text.x});
    // Icon and text stand side by side, so the taller counts: a text of 20 gives 30, and the
    // icon's 56 wins.
    const float h = std::max(p.icon ? ICON_SIZE : 0.0f, text.y + TEXT_GAP_ABOVE) + BelowText(p);
    return {std::max(w, MIN_SIZE.x), std::max(h, MIN_SIZE.y)};
}

// After a button: the dialog goes unless it stays open or is gone already.
void Notify(FrameId id, unsigned code, uintptr_t param, bool closes) {
    FrameNotify(id, code, param, nullptr);
    // The parent may have destroyed the dialog during the notification, so the id is checked
    // before its styles are read.
    if (closes && FrameIsValid(id) && !FrameTestStyles(id, DLG_MSG_STYLE_STAY_OPEN))
        FrameDestroy(id);
}

void ChildNotify(FrameId id, const FrameMsgNotify& n) {
    const unsigned code = FrameGetChildCode(n.frameId);
    if (code == DLG_MSG_CHILD_TEXT && n.notifyId == CTL_TEXTML_NOTIFY_ANCHOR) {
        Notify(id, DLG_MSG_NOTIFY_ANCHOR, n.notifyParam, true);
        return;
    }
    // Only a change of state is passed on, as 1 or 0, and it never closes the dialog. Whatever
    // else the check box sends ends here and does not reach the button switch.
    if (code == DLG_MSG_CHILD_CHECK) {
        if (n.notifyId == CTL_BTN_NOTIFY_CHECKED || n.notifyId == CTL_BTN_NOTIFY_UNCHECKED)
            Notify(id, DLG_MSG_NOTIFY_CHECK, n.notifyId == CTL_BTN_NOTIFY_CHECKED, false);
        return;
    }
    if (n.notifyId != CTL_BTN_NOTIFY_CLICKED)
        return;
    switch (code) {
    case DLG_MSG_BTN_CANCEL: Notify(id, DLG_MSG_NOTIFY_CANCEL, 0, true); break;
    case DLG_MSG_BTN_NO: Notify(id, DLG_MSG_NOTIFY_NO, 0, true); break;
    case DLG_MSG_BTN_OK: Notify(id, DLG_MSG_NOTIFY_OK, 0, true); break;
    case DLG_MSG_BTN_YES: Notify(id, DLG_MSG_NOTIFY_YES, 0, true); break;
    default: break;
    }
}

void ControlMsg(const FrameMsgHdr* hdr, void* p1) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case DLG_MSG_MSG_IS_CHECKED:
        ASSERT_TEXT(p1, "isChecked");
        ASSERT_TEXT(FrameTestStyles(id, DLG_MSG_STYLE_BTN_CHECK), "FrameTestStyles(frameId, DLG_MSG_STYLE_BTN_CHECK)");
        *(unsigned*)p1 = CtlSendMsg72Out(FrameGetChild(id, DLG_MSG_CHILD_CHECK));
        break;
    case DLG_MSG_MSG_SET_TEXT:
        if (const FrameId view = View(id)) {
            FrameSendMsg(view, CTL_TEXTML_MSG_SET_CODED, p1, nullptr);
            Rebuild(id);
        }
        break;
    case DLG_MSG_MSG_SET_CANCEL: SetCaption(id, DLG_MSG_BTN_CANCEL, p1); break;
    case DLG_MSG_MSG_SET_CHECKED:
        ASSERT_TEXT(FrameTestStyles(id, DLG_MSG_STYLE_BTN_CHECK), "FrameTestStyles(frameId, DLG_MSG_STYLE_BTN_CHECK)");
        CtlBtnSetChecked(FrameGetChild(id, DLG_MSG_CHILD_CHECK), p1 != nullptr);
        break;
    case DLG_MSG_MSG_SET_CHECK: SetCaption(id, DLG_MSG_CHILD_CHECK, p1); break;
    case DLG_MSG_MSG_SET_NO: SetCaption(id, DLG_MSG_BTN_NO, p1); break;
    case DLG_MSG_MSG_SET_OK: SetCaption(id, DLG_MSG_BTN_OK, p1); break;
    case DLG_MSG_MSG_SET_YES: SetCaption(id, DLG_MSG_BTN_YES, p1); break;
    case DLG_MSG_MSG_SET_ICON:
        // The picture comes from the sender, past the shared image list. A dialog created without
        // an icon bit has no child for it and ignores the message.
        if (const FrameId icon = FrameGetChild(id, DLG_MSG_CHILD_ICON)) {
            FrameSendMsg(icon, CTL_IMG_MSG_SET_IMAGE, p1, nullptr);
            Rebuild(id);
        }
        break;
    default: break;
    }
}

}  // namespace

// Sits between a class pushed on top and CtlDefDlgProc. Creation makes the children, and once they
// exist their extra classes are pushed. Class info, measuring and the dialog's own messages end
// here; the rest also go to the base class. Where a callback may have destroyed the frame, the
// procedure returns before that call.
int DlgMsgProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: {
        FrameMsgClassInfo* info = (FrameMsgClassInfo*)p1;
        *info->styles |= FRAME_STYLE_CENTRED;
        info->baseProc = CtlDefDlgProc;
        return 0;
    }
    case FRAME_MSG_CREATE: Create(hdr, *(const wchar_t* const*)p1); break;
    case FRAME_MSG_CREATED:
        PushClasses(id);
        if (!FrameIsValid(id))
            return 0;
        break;
    case FRAME_MSG_LAYOUT: Layout(id, *(const FrameMsgLayout*)p1); break;
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* m = (const FrameMsgMeasure*)p1;
        *m->result = MeasureDialog(id, hdr->styles, *m);
        return 0;
    }
    case FRAME_MSG_CHILD_NOTIFY:
        ChildNotify(id, *(const FrameMsgNotify*)p1);
        if (!FrameIsValid(id))
            return 0;
        break;
    default:
        if (hdr->msgId >= FRAME_MSG_EX) {
            ControlMsg(hdr, p1);
            return 0;
        }
        break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Takes effect for dialogs created afterwards, since an icon is looked up in the list only in
// Create.
void DlgMsgSetImageList(HFrameImageList imageList) {
    ASSERT_TEXT(imageList, "imageList");
    HandleCloseSafe(HandleToRec(s_imageList));
    s_imageList = HandleFromRec<HFrameImageList>(HandleDuplicate(HandleToRec(imageList)));
    // Unregistering first keeps a single registration however often a list is set.
    EventUnregisterHandler(EVENT_CLOSE, CloseImageList);
    EventRegisterHandler(EVENT_CLOSE, CloseImageList, 0);
}

// Meant for dialogs created with the check box; for others the message asserts.
bool DlgMsgIsChecked(FrameId frameId) {
    unsigned checked = 0;
    FrameSendMsg(frameId, DLG_MSG_MSG_IS_CHECKED, &checked, nullptr);
    return checked != 0;
}
