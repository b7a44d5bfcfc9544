// The button: push button, check box or radio button with a caption (coded
// or plain text), an optional image-list image, activation by Enter, Space,
// Escape and a caption accelerator ("_O" in the caption: Alt+O), and a
// blinking caption. Classes layered on top replace its look by answering its
// fills and its caption and box-art hooks. Create parameter: coded text or null.
#pragma once

#include "engine/frame/frame.h"
#include "engine/frame/frmimglist.h"

// Styles.
const unsigned CTL_BTN_STYLE_CANCEL = 0x2000;          // Escape clicks it, before other registrations
const unsigned CTL_BTN_STYLE_DEFAULT = 0x4000;         // Enter (first) and Space click it
const unsigned CTL_BTN_STYLE_CHECK = 0x8000;           // a click toggles the checked state
const unsigned CTL_BTN_STYLE_CLICK_ON_PRESS = 0x10000;  // the click comes when the button goes down
const unsigned CTL_BTN_STYLE_NO_BOX = 0x20000;         // a check or radio button without its box
const unsigned CTL_BTN_STYLE_RADIO = 0x40000;          // a click checks it and unchecks its group
const unsigned CTL_BTN_STYLE_GROUP = 0x80000;          // first button of a radio group
const unsigned CTL_BTN_STYLE_MIN_WIDTH = 0x300000;     // minimum width: 3, 4.5 or 6 heights (none: 1)
const unsigned CTL_BTN_STYLE_KEYS = 0x400000;          // Enter and Space click it

// Notifications, param 0: clicked comes after checked or unchecked.
const unsigned CTL_BTN_NOTIFY_CLICKED = 6;
const unsigned CTL_BTN_NOTIFY_CHECKED = 7;
const unsigned CTL_BTN_NOTIFY_UNCHECKED = 8;

// Messages.
const unsigned CTL_BTN_MSG_CLICK = 70;           // unless pushed
const unsigned CTL_BTN_MSG_SET_CHECKED = 71;     // p1: 0 or not; no notification
const unsigned CTL_BTN_MSG_GET_CHECKED = 72;     // p2: unsigned*
const unsigned CTL_BTN_MSG_GET_PUSHED = 73;      // p2: unsigned*
const unsigned CTL_BTN_MSG_SET_IMAGE_INDEX = 74;  // p1: index
const unsigned CTL_BTN_MSG_SET_IMAGE_LIST = 75;  // p1: HFrameImageList or null
const unsigned CTL_BTN_MSG_SET_CODED = 76;       // p1: coded text
const unsigned CTL_BTN_MSG_BLINK = 77;           // p1: const float* seconds per phase, or null to stop
const unsigned CTL_BTN_MSG_SET_TEXT = 78;        // p1: plain text
const unsigned CTL_BTN_MSG_DRAW_CAPTION = 79;    // hook, p1: FrameMsgText* (user word: the caption is hidden)
const unsigned CTL_BTN_MSG_GET_BOX_ART = 80;     // hook, p2: CtlBtnBoxArt*, zero-filled; the button answers not

struct CtlBtnBoxArt {
    float height;
    float width;
    float gap;  // between the box and the caption
};

// Fill words the button asks for: 0 the face (its own flat colours), 1 the
// check-mark box (the layer's colour unless a layered class answers).
const unsigned CTL_BTN_FILL_FACE = 0;
const unsigned CTL_BTN_FILL_BOX = 1;

// The face's flat colours.
const uint32_t CTL_BTN_FACE_DOWN = 0xFF8080FF;  // checked or pushed
const uint32_t CTL_BTN_FACE_HOVER = 0xFF808080;
const uint32_t CTL_BTN_FACE_NORMAL = 0xFF404040;
// The caption's colours.
const uint32_t CTL_BTN_TEXT_DISABLED = 0xFF808080;
const uint32_t CTL_BTN_TEXT_HOVER = 0xFFFFFFFF;
const uint32_t CTL_BTN_TEXT_NORMAL = 0xFFDCDCDC;

int CtlBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);

void CtlBtnSetChecked(FrameId frameId, bool checked);
void CtlBtnSetCodedText(FrameId frameId, const wchar_t codedText[]);
void CtlBtnSetText(FrameId frameId, const wchar_t text[]);
