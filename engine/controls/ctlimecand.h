// The input method's state drawn inside the game: the candidate window (one
// page of conversion candidates with labels, page buttons or a scroll bar
// and a page text; a choice or a page turn goes back to the input method)
// and the reading window (up to 20 reading strings in a row or a column).
// The edit field makes them its children 1 and 2 and feeds them with
// message 70: the candidate list header and strings, or the reading block.
#pragma once

#include "engine/frame/frame.h"

// Child codes of the candidate window.
enum : unsigned {
    CHILD_CANDIDATE_NEXT = 0,
    CHILD_CANDIDATE_PREV = 1,
    CHILD_CANDIDATE_FIRST = 2,
    CHILD_CANDIDATE_TERM = 12,  // at most 10 candidates a page
    CHILD_CANDIDATE_SCROLL = 13,
    CHILD_CANDIDATE_PAGE = 14,
};

const unsigned CTL_IME_MSG_UPDATE = 70;       // p1: FrameMsgImeCandidate* or FrameMsgImeReading*
const unsigned CTL_IME_MSG_CAND_CLASS = 71;   // candidate window, hook: p2 CtlImeCandClass*, preset
const unsigned CTL_IME_MSG_READING_TEXT = 71;  // reading window, hook: p1 FrameMsgText*

// The candidate window's class record: its children's procedures and gaps.
struct CtlImeCandClass {
    FrameProc nextProc;
    FrameProc prevProc;
    FrameProc candidateProc;
    FrameProc scrollProc;
    FrameProc pageProc;
    float gapPrev;
    float gapScroll;
    float gapPage;
    float labelWidthHorz;
    float minWidthVert;
    float labelWidthVert;
};

int CtlImeCandProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A candidate entry: the selectable text whose number, the label, is centred
// in its column. Selectable while the input method has a selection, selected
// while highlighted; activated (8) when chosen.
int CtlImeCandItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int CtlImeCandNextBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int CtlImeCandPrevBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int CtlImeReadingProc(const FrameMsgHdr* hdr, void* p1, void* p2);
