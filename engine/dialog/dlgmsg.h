// The message dialog: an optional icon, a scrolling marked-up message, a row
// of up to three buttons chosen by style bits and an optional check box. A
// button press notifies the parent with the button's code and closes the
// dialog. The game's message boxes push a class on top that sets the
// captions (the dialog has none of its own) and may restyle the children.
// Create parameter: the coded message text, or null.
#pragma once

#include "engine/frame/frame.h"
#include "engine/frame/frmimglist.h"

// Styles.
const unsigned DLG_MSG_STYLE_BTN_CANCEL = 0x1000;
const unsigned DLG_MSG_STYLE_BTN_CHECK = 0x2000;
const unsigned DLG_MSG_STYLE_BTN_NO = 0x4000;
const unsigned DLG_MSG_STYLE_BTN_OK = 0x8000;
const unsigned DLG_MSG_STYLE_BTN_YES = 0x10000;
const unsigned DLG_MSG_STYLE_ICON_2 = 0x20000;
const unsigned DLG_MSG_STYLE_ICON_1 = 0x40000;
const unsigned DLG_MSG_STYLE_ICON_0 = 0x80000;
const unsigned DLG_MSG_STYLE_STAY_OPEN = 0x100000;  // a button press only notifies
const unsigned DLG_MSG_STYLE_WIDE = 0x400000;       // text 560 wide instead of 360

// Child codes.
enum : unsigned {
    DLG_MSG_CHILD_ICON = 0,
    DLG_MSG_CHILD_TEXT = 1,  // a scrolling view whose content is a marked-up text
    DLG_MSG_BTN_CANCEL = 2,
    DLG_MSG_CHILD_CHECK = 3,
    DLG_MSG_BTN_NO = 4,
    DLG_MSG_BTN_OK = 5,
    DLG_MSG_BTN_YES = 6,
};

// Notifications.
const unsigned DLG_MSG_NOTIFY_ANCHOR = 6;  // param: the anchor's id
const unsigned DLG_MSG_NOTIFY_CANCEL = 7;
const unsigned DLG_MSG_NOTIFY_CHECK = 8;  // param: 1 checked, 0 unchecked
const unsigned DLG_MSG_NOTIFY_NO = 9;
const unsigned DLG_MSG_NOTIFY_OK = 10;
const unsigned DLG_MSG_NOTIFY_YES = 11;

// Classes pushed on the children after creation (null: none).
struct DlgMsgClasses {
    FrameProc buttonClass;  // on every button and the check box (children 2 to 6)
    FrameProc textClass;    // on the message's view
};

// Messages.
const unsigned DLG_MSG_MSG_GET_CLASSES = 70;  // hook, p1: DlgMsgClasses*, zero-filled
const unsigned DLG_MSG_MSG_IS_CHECKED = 71;   // p1: unsigned*
const unsigned DLG_MSG_MSG_SET_TEXT = 72;     // p1: coded text
const unsigned DLG_MSG_MSG_SET_CANCEL = 73;   // p1: coded caption
const unsigned DLG_MSG_MSG_SET_CHECKED = 74;  // p1: flag
const unsigned DLG_MSG_MSG_SET_CHECK = 75;    // p1: coded caption
const unsigned DLG_MSG_MSG_SET_NO = 76;       // p1: coded caption
const unsigned DLG_MSG_MSG_SET_OK = 77;       // p1: coded caption
const unsigned DLG_MSG_MSG_SET_YES = 78;      // p1: coded caption
const unsigned DLG_MSG_MSG_SET_ICON = 79;     // p1: const CtlImgImage*

int DlgMsgProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The icons' image list (the dialog keeps a duplicate until the interactive
// context closes).
void DlgMsgSetImageList(HFrameImageList imageList);
bool DlgMsgIsChecked(FrameId frameId);
