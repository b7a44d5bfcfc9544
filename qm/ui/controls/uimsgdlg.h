// The message dialog in game style (UiMsgDlgProc) and, until the engine's
// message dialog is in the tree, a stand-in for it (UiMsgDlgStandInProc)
// that speaks the same messages, so that the game's boxes, prompts and their
// callers work and can be tested now. When the engine's dialog lands,
// UiMsgDlgProc names it as its base and the stand-in goes.
#pragma once

#include "engine/frame/frame.h"
#include "engine/frame/frmimglist.h"

// Children of the message dialog.
const unsigned UI_MSGDLG_CHILD_IMAGE = 0;
const unsigned UI_MSGDLG_CHILD_TEXT = 1;
const unsigned UI_MSGDLG_CHILD_BUTTON2 = 2;
const unsigned UI_MSGDLG_CHILD_CHECK = 3;
const unsigned UI_MSGDLG_CHILD_BUTTON4 = 4;
const unsigned UI_MSGDLG_CHILD_BUTTON5 = 5;
const unsigned UI_MSGDLG_CHILD_BUTTON6 = 6;

// Styles of the message dialog.
const unsigned UI_MSGDLG_BUTTON2 = 0x1000;    // with 0x8000: buttons 5 and 2
const unsigned UI_MSGDLG_CHECK = 0x2000;      // a check box
const unsigned UI_MSGDLG_BUTTON4 = 0x4000;    // with 0x10000: buttons 6 and 4
const unsigned UI_MSGDLG_BUTTON5 = 0x8000;
const unsigned UI_MSGDLG_BUTTON6 = 0x10000;
const unsigned UI_MSGDLG_IMAGE1 = 0x40000;
const unsigned UI_MSGDLG_IMAGE0 = 0x80000;
const unsigned UI_MSGDLG_KEEP = 0x100000;     // a click does not destroy the dialog
const unsigned UI_MSGDLG_WIDE = 0x400000;     // 560 across instead of 360

// Control messages; every text is coded text (p1).
const unsigned UI_MSGDLG_MSG_CLASSES = 70;    // p2: UiMsgDlgClasses* to fill
const unsigned UI_MSGDLG_MSG_GET_CHECK = 71;  // p2: unsigned*
const unsigned UI_MSGDLG_MSG_SET_TEXT = 72;
const unsigned UI_MSGDLG_MSG_BUTTON2 = 73;
const unsigned UI_MSGDLG_MSG_SET_CHECK = 74;  // p1: 0 or 1
const unsigned UI_MSGDLG_MSG_CHECK_TEXT = 75;
const unsigned UI_MSGDLG_MSG_BUTTON4 = 76;
const unsigned UI_MSGDLG_MSG_BUTTON5 = 77;
const unsigned UI_MSGDLG_MSG_BUTTON6 = 78;

// Notifications to the dialog's parent.
const unsigned UI_MSGDLG_NOTIFY_LINK = 6;  // param: the link's parameter
const unsigned UI_MSGDLG_NOTIFY_BUTTON2 = 7;
const unsigned UI_MSGDLG_NOTIFY_BUTTON4 = 9;
const unsigned UI_MSGDLG_NOTIFY_BUTTON5 = 10;
const unsigned UI_MSGDLG_NOTIFY_BUTTON6 = 11;

// The classes a layered dialog pushes on its buttons and its text.
struct UiMsgDlgClasses {
    FrameProc button;
    FrameProc text;
};

// Create parameter: the message's coded text, or null.
int UiMsgDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiMsgDlgStandInProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The images of the message dialogs (image 0 and 1); the list is shared.
void UiMsgDlgSetImageList(HFrameImageList images);
