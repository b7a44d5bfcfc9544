// The game's look on the engine's controls, and its border panel: each
// procedure sits on an engine procedure (its base) and answers the base's
// fill, margin and metric queries with art.
#pragma once

#include "engine/frame/frame.h"

// Class flags of the border panel (the word given when it is pushed).
const unsigned UI_BORDER_OVERLAY = 0x1;  // art on layer 9, over the content
const unsigned UI_BORDER_ART_2 = 0x2;
const unsigned UI_BORDER_ART_4 = 0x4;
const unsigned UI_BORDER_ART_8 = 0x8;    // wins over the others
const unsigned UI_BORDER_ART_10 = 0x10;
const unsigned UI_BORDER_HALF_CLEAR = 0x20;
int UiCtlBorderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
unsigned UiCtlBorderArt(unsigned classFlags);  // the art file of the flags

int UiCtlDropListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The game drop list's pop-up: the game's list look in a border.
int UiCtlDropListPopupProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The game edit field: the engine's edit with the game's edit box look.
int UiCtlEditProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Separator styles.
const unsigned UI_SEPARATOR_THICK = 0x2000;  // twelve pixels, no margins
const unsigned UI_SEPARATOR_ALT = 0x1000;    // the other line art
const unsigned UI_SEPARATOR_VERTICAL = 0x4000;
int UiCtlSeparatorProc(const FrameMsgHdr* hdr, void* p1, void* p2);

int UiCtlSliderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiCtlScrollProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// A game edit field with a label at its left (the store's forms). Create
// parameter: a pointer to the record below. Messages 70 to 81 go to the
// field; 82 answers the label's size (p2: FrameVec2*), 83 sets its colour
// (p1: const uint32_t*). The field's notifications come from the control.
struct UiEditLabeledCreate {
    unsigned editStyles;
    const wchar_t* codedLabel;
};
const unsigned UI_EDIT_LABELED_MSG_LABEL_SIZE = 82;
const unsigned UI_EDIT_LABELED_MSG_LABEL_COLOR = 83;
int UiCtlEditLabeledProc(const FrameMsgHdr* hdr, void* p1, void* p2);
