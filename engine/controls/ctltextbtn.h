// The text button: a line of text that works as a button, coloured by mouse
// hover, for link-like captions. Create parameter: coded text or null.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

const unsigned CTL_TEXTBTN_STYLE_CLICK_ON_PRESS = 0x2000;  // the click comes on press, not on release
const unsigned CTL_TEXTBTN_STYLE_KEEP_MODELS = 0x4000;     // the caption's models take a model colour

// Notifications.
const unsigned CTL_TEXTBTN_NOTIFY_CLICKED = 6;     // param: the press's double-click bit (keys: 0)
const unsigned CTL_TEXTBTN_NOTIFY_MOUSE_OVER = 7;  // param: 1 entered, 0 left
const unsigned CTL_TEXTBTN_NOTIFY_READY = 8;       // param: the request param

const uint32_t CTL_TEXTBTN_NORMAL_COLOR = 0xFF64BEEB;
const uint32_t CTL_TEXTBTN_HOVER_COLOR = 0xFF78D2FF;
const unsigned CTL_TEXTBTN_EFFECT = 0x100;

// Messages.
const unsigned CTL_TEXTBTN_MSG_CLICK = 70;             // unless pressed
const unsigned CTL_TEXTBTN_MSG_GET_NORMAL_COLOR = 71;  // p1: uint32_t*
const unsigned CTL_TEXTBTN_MSG_GET_HOVER_COLOR = 72;   // p1: uint32_t*
const unsigned CTL_TEXTBTN_MSG_GET_TEXT = 73;          // p1: CtlTextBtnBuffer*
const unsigned CTL_TEXTBTN_MSG_GET_LENGTH = 74;        // p1: unsigned*
const unsigned CTL_TEXTBTN_MSG_SET_NORMAL_COLOR = 75;  // p1: const uint32_t*
const unsigned CTL_TEXTBTN_MSG_SET_EFFECT = 76;        // p1: const unsigned*
const unsigned CTL_TEXTBTN_MSG_SET_HOVER_COLOR = 77;   // p1: const uint32_t*
const unsigned CTL_TEXTBTN_MSG_SET_MODEL_COLOR = 78;   // p1: const uint32_t*
const unsigned CTL_TEXTBTN_MSG_SET_CODED = 79;         // p1: const wchar_t* const* coded text
const unsigned CTL_TEXTBTN_MSG_SET_TEXT = 80;          // p1: const CtlTextBtnText*

struct CtlTextBtnBuffer {
    wchar_t* buffer;
    unsigned chars;  // with the terminator
};
struct CtlTextBtnText {
    const wchar_t* text;
    unsigned maxChars;
};

int CtlTextBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The display text, cut to the buffer; empty while decoding is pending.
void CtlTextBtnGetText(FrameId frameId, wchar_t buffer[], unsigned chars);
void CtlTextBtnSetTextEffect(FrameId frameId, unsigned effect);
void CtlTextBtnSetCodedText(FrameId frameId, const wchar_t codedText[]);
void CtlTextBtnSetText(FrameId frameId, const wchar_t text[], unsigned maxChars);
