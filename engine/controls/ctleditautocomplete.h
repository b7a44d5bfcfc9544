// The edit field with a candidate list: it keeps a set of candidate strings
// (coded text), shows those that start with what was typed in a pop-up list
// below the field (above it where the screen ends), completes the typed text
// in place with the first of them, the completion selected so that typing on
// replaces it, and lets Up and Down walk the list. The pop-up is a scrolling
// view whose page is a selecting frame list of selectable texts.
#pragma once

#include "engine/controls/ctledit.h"

// The pop-up shows while the field is empty too, and opens with the focus.
const unsigned CTL_EDITAC_STYLE_SHOW_ALL = 0x4000000;

// The pop-up's child code (after the edit's own children).
const unsigned CHILD_CANDIDATE_LIST = 4;

// Item styles: hidden until its text is known to match; activated on release,
// selected by hover, one line.
const unsigned CTL_EDITAC_ITEM_STYLES = 0xE001;
// The pop-up: a top-level frame that a click outside or Escape closes, and
// whose size changes lay the edit out again; its view scrolls upright.
const unsigned CTL_EDITAC_POPUP_STYLES = 0x20128;

const unsigned CTL_EDITAC_MSG_SET_CANDIDATES = 82;  // p1: const CtlEditAcCandidates*
const unsigned CTL_EDITAC_MSG_GET_LIST = 83;        // hook, p2: CtlEditAcList*, preset to the defaults

struct CtlEditAcCandidates {
    const wchar_t* strings;  // terminated strings one after the other
    unsigned reserved;
    unsigned chars;  // of the whole series, terminators included
};

// How the pop-up is made and placed.
struct CtlEditAcList {
    FrameProc itemProc;   // CtlTextSelectableProc
    FrameProc popupProc;  // CtlViewProc
    float xOffset;
    float extraWidth;
    float yAbove;  // offset when placed above the field
    float yBelow;  // offset when placed below it
    float maxHeight;
};

int CtlEditAutoCompleteProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The candidates: given strings keep their items, new ones get one, the rest
// go. Empty strings are skipped.
void CtlEditAutoCompleteSetCandidates(FrameId frameId, const wchar_t strings[], unsigned chars);
