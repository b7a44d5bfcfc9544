// The edit field: one editable line (or, with CTL_EDIT_STYLE_MULTILINE, a
// wrapped text that scrolls by lines) with a caret and a selection. Typed and
// pasted characters pass the filter of its style bits, the length is
// limited, the clipboard copies and pastes, a password shows as asterisks
// and never reaches the clipboard, an empty field may show a cue text, and
// the operating system's input method composes into it.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// Styles.
const unsigned CTL_EDIT_STYLE_ALPHA = 0x2000;      // letters only (with NUMERIC: letters or digits)
const unsigned CTL_EDIT_STYLE_LOWERCASE = 0x4000;  // with UPPERCASE: each word capitalised
const unsigned CTL_EDIT_STYLE_UPPERCASE = 0x8000;
const unsigned CTL_EDIT_STYLE_NO_PASTE = 0x10000;
const unsigned CTL_EDIT_STYLE_ENABLE_IME = 0x20000;
const unsigned CTL_EDIT_STYLE_NO_SCROLLBAR = 0x40000;  // multi-line only
const unsigned CTL_EDIT_STYLE_MULTILINE = 0x80000;
const unsigned CTL_EDIT_STYLE_MULTIWORD = 0x100000;  // single spaces between words only
const unsigned CTL_EDIT_STYLE_NO_NEWLINE = 0x200000;
const unsigned CTL_EDIT_STYLE_NO_WHITESPACE = 0x400000;
const unsigned CTL_EDIT_STYLE_NUMERIC = 0x800000;
const unsigned CTL_EDIT_STYLE_PASSWORD = 0x1000000;
const unsigned CTL_EDIT_STYLE_KEEP_SELECTION = 0x2000000;

// Notifications. Setting the text or the selection by message notifies nothing.
const unsigned CTL_EDIT_NOTIFY_CHANGED = 6;
const unsigned CTL_EDIT_NOTIFY_FOCUS_GAINED = 7;
const unsigned CTL_EDIT_NOTIFY_FOCUS_LOST = 8;
const unsigned CTL_EDIT_NOTIFY_ENTER = 9;
const unsigned CTL_EDIT_NOTIFY_ESCAPE = 10;
const unsigned CTL_EDIT_NOTIFY_TAB = 11;

// Messages.
const unsigned CTL_EDIT_MSG_IS_READ_ONLY = 70;   // p2: unsigned*
const unsigned CTL_EDIT_MSG_GET_TEXT = 71;       // p1: buffer size in characters, p2: wchar_t*
const unsigned CTL_EDIT_MSG_GET_LENGTH = 72;     // p2: unsigned*
const unsigned CTL_EDIT_MSG_SET_ATTRIBUTES = 73;  // p1: const CtlEditAttributes*
const unsigned CTL_EDIT_MSG_SET_MAX_CHARS = 74;  // p1: characters counting the terminator (at least 1)
const unsigned CTL_EDIT_MSG_SET_READ_ONLY = 75;  // p1: flag
const unsigned CTL_EDIT_MSG_SET_CUE = 76;        // p1: coded cue text or null
const unsigned CTL_EDIT_MSG_SET_SELECTION = 77;  // p1: const CtlEditSelection*
const unsigned CTL_EDIT_MSG_SET_TEXT = 78;       // p1: text
const unsigned CTL_EDIT_MSG_DRAW_TEXT = 79;      // hook, p1: FrameMsgText*; the edit adds it to layer 6
const unsigned CTL_EDIT_MSG_GET_CAPS_WARNING = 80;  // hook, p2: CtlEditCapsWarning*, zero-filled
const unsigned CTL_EDIT_MSG_GET_PROCS = 81;         // hook, p2: CtlEditProcs*, preset to the defaults

// Fill words the edit answers itself (a layered class may answer first).
enum : unsigned {
    CTL_EDIT_FILL_FACE = 0,
    CTL_EDIT_FILL_CARET = 1,
    CTL_EDIT_FILL_ATTRIBUTE = 2,  // + attribute value (1: 3, 2: 4)
    CTL_EDIT_FILL_CLAUSE = 5,     // + clause attribute 0..6
    CTL_EDIT_FILL_IME = 12,
    CTL_EDIT_FILL_SELECTION = 13,
};
const uint32_t CTL_EDIT_FACE_FOCUSED = 0xFF555555;
const uint32_t CTL_EDIT_FACE = 0xFF464646;
const uint32_t CTL_EDIT_CARET_COLOR = 0xFFF0F0F0;
const uint32_t CTL_EDIT_SELECTION_COLOR = 0x60A096DC;

// Child codes.
const unsigned CTL_EDIT_CHILD_SCROLL = 0;     // multi-line
const unsigned CTL_EDIT_CHILD_CANDIDATES = 1;  // the input method's candidate window
const unsigned CTL_EDIT_CHILD_READING = 2;     // the input method's reading window
const unsigned CTL_EDIT_CHILD_CAPS_WARNING = 3;

struct CtlEditSelection {
    unsigned caret;
    unsigned anchor;
};

struct CtlEditAttributes {
    unsigned count;
    const uint32_t* values;  // one per character; runs of equal non-zero values are marked
};

struct CtlEditCapsWarning {
    const wchar_t* codedText;  // null: no warning
    FrameProc proc;            // pushed on the warning's text control, or null
};

struct CtlEditProcs {
    FrameProc candidates;
    FrameProc reading;
    FrameProc scroll;
};

int CtlEditProc(const FrameMsgHdr* hdr, void* p1, void* p2);

bool CtlEditIsReadOnly(FrameId frameId);
// The text, cut to size characters with the terminator; a field of single
// words loses one trailing blank.
void CtlEditGetText(FrameId frameId, unsigned size, wchar_t buffer[]);
unsigned CtlEditGetTextLength(FrameId frameId);
void CtlEditSetSelection(FrameId frameId, unsigned caret, unsigned anchor);
void CtlEditSetText(FrameId frameId, const wchar_t text[]);
void CtlEditSetMaxChars(FrameId frameId, unsigned charCount);
void CtlEditSetReadOnly(FrameId frameId, bool readOnly);
void CtlEditSetCueText(FrameId frameId, const wchar_t codedText[]);
