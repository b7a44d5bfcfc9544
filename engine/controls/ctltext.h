// The static text control: a coded text, decoded and shown when ready, or a
// plain text, with a colour and a text effect word. It takes no mouse input
// until its creator sets mouse flags. Create parameter: coded text or null.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"

// Layout styles (the frame's text layout flags).
const unsigned CTLTEXT_STYLE_CENTRE = 0x4000;
const unsigned CTLTEXT_STYLE_RIGHT = 0x8000;
const unsigned CTLTEXT_STYLE_BOTTOM = 0x10000;
const unsigned CTLTEXT_STYLE_VCENTRE = 0x20000;
const unsigned CTLTEXT_STYLE_ONE_LINE = 0x80000;  // also one line high while empty
// The text models are kept, so that a model colour can be set without rebuilding.
const unsigned CTLTEXT_STYLE_MODEL = 0x100000;

// Notification: the coded text is decoded (param: the request param).
const unsigned CTLTEXT_NOTIFY_READY = 6;

// Messages.
const unsigned CTLTEXT_MSG_GET_CODED = 70;    // p2: TArray<wchar_t>*
const unsigned CTLTEXT_MSG_GET_COLOR = 71;    // p2: uint32_t*
const unsigned CTLTEXT_MSG_GET_TEXT = 72;     // p2: TArray<wchar_t>*
const unsigned CTLTEXT_MSG_MODEL_COLOR = 73;  // p1: const uint32_t*; CTLTEXT_STYLE_MODEL only
const unsigned CTLTEXT_MSG_SET_COLOR = 74;    // p1: const uint32_t*
const unsigned CTLTEXT_MSG_SET_EFFECT = 75;   // p1: effect word
const unsigned CTLTEXT_MSG_SET_CODED = 76;    // p1: coded text
const unsigned CTLTEXT_MSG_SET_TEXT = 77;     // p1: plain text

int CtlTextProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The coded text with its terminator (empty when there is none).
void CtlTextGetCodedText(FrameId frameId, TArray<wchar_t>* codedText);
// The display text with its terminator; empty while decoding is pending.
void CtlTextGetText(FrameId frameId, TArray<wchar_t>* decodedText);
void CtlTextSetCodedText(FrameId frameId, const wchar_t codedText[]);
void CtlTextSetText(FrameId frameId, const wchar_t text[]);
