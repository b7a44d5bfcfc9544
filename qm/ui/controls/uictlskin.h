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
// The game edit field: the engine's edit with the game's edit box look.
int UiCtlEditProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Separator styles.
const unsigned UI_SEPARATOR_THICK = 0x2000;  // twelve pixels, no margins
const unsigned UI_SEPARATOR_ALT = 0x1000;    // the other line art
const unsigned UI_SEPARATOR_VERTICAL = 0x4000;
int UiCtlSeparatorProc(const FrameMsgHdr* hdr, void* p1, void* p2);

int UiCtlSliderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiCtlScrollProc(const FrameMsgHdr* hdr, void* p1, void* p2);
