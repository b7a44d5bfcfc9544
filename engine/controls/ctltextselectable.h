// The selectable text item: one line of coded or plain text, optionally
// after a number in a column of its own, meant as an item of a selecting
// frame list. It paints a hover and a selection background, asks to be
// selected when pressed and tells when it is activated. Create parameter: a
// record whose first word is the coded text, or null.
#pragma once

#include "base/rtl/array.h"
#include "engine/frame/frame.h"

// Styles.
const unsigned CTL_TEXTSEL_STYLE_ACTIVATE_ON_RELEASE = 0x2000;  // activated by the release over it
const unsigned CTL_TEXTSEL_STYLE_ONE_LINE = 0x4000;             // one line; empty, one line high
const unsigned CTL_TEXTSEL_STYLE_SELECT_ON_HOVER = 0x8000;      // the mouse over it asks for selection

// Notifications: 6 its selection must go; 7 select me; 8 activated (param:
// const FrameMsgMouse*); 9 the text is decoded (param: the request param).
const unsigned CTL_TEXTSEL_NOTIFY_GONE = 6;
const unsigned CTL_TEXTSEL_NOTIFY_SELECT_ME = 7;
const unsigned CTL_TEXTSEL_NOTIFY_ACTIVATED = 8;
const unsigned CTL_TEXTSEL_NOTIFY_READY = 9;

// Messages (70 and 71 are the selecting list's deselect and select).
const unsigned CTL_TEXTSEL_MSG_GET_NUMBER = 72;      // p2: CtlTextSelectableNumber*
const unsigned CTL_TEXTSEL_MSG_IS_SELECTABLE = 73;  // p2: unsigned*
const unsigned CTL_TEXTSEL_MSG_IS_SELECTED = 74;    // p2: unsigned*
const unsigned CTL_TEXTSEL_MSG_GET_TEXT = 75;        // p2: TArray<wchar_t>*
const unsigned CTL_TEXTSEL_MSG_SET_NUMBER = 76;      // p1: const CtlTextSelectableNumber*
const unsigned CTL_TEXTSEL_MSG_SET_SELECTABLE = 77;  // p1: flag
const unsigned CTL_TEXTSEL_MSG_SET_CODED = 78;       // p1: coded text or null
const unsigned CTL_TEXTSEL_MSG_SET_TEXT = 79;        // p1: plain text or null
const unsigned CTL_TEXTSEL_MSG_DRAW_TEXT = 80;       // hook, p1: FrameMsgText*
const unsigned CTL_TEXTSEL_MSG_DRAW_NUMBER = 81;     // hook, p1: FrameMsgText*
const unsigned CTL_TEXTSEL_MSG_DRAW_BACKGROUND = 82;  // hook, p1: const FrameMsgBuildContent*

// The background's colours.
const uint32_t CTL_TEXTSEL_SELECTED_HOVER = 0xFF969696;
const uint32_t CTL_TEXTSEL_SELECTED = 0xFF808080;
const uint32_t CTL_TEXTSEL_HOVER = 0xFF404040;
const uint32_t CTL_TEXTSEL_TEXT_DISABLED = 0xFF808080;

struct CtlTextSelectableNumber {
    int number;    // -1: none
    float column;  // where the text starts
};

int CtlTextSelectableProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The display text with its terminator; empty while decoding is pending.
void CtlTextSelectableGetText(FrameId frameId, TArray<wchar_t>* text);
void CtlTextSelectableSetNumber(FrameId frameId, int number, float column);
// Numbers in the texts compare by value (C notation: 0x hexadecimal, a
// leading 0 octal), but only where the text after them is equal up to the
// next number or the end. -1, 0 or 1.
int CtlTextSelectableCompare(const wchar_t str1[], const wchar_t str2[]);
// The frame list's sort handler: non-zero when item1's text sorts after item2's.
unsigned CtlTextSelectableFrameCompare(FrameId item1, FrameId item2);
