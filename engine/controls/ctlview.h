// The scrolling view: one content frame seen through a clipping page, with
// scroll bars that come when the content outgrows the page, and an optional
// header across the top. Its own messages sit just below 0x80000000, so that
// classes built on it keep 70 and up; every other message of 70 or more goes
// on to the content.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// Child codes of the view.
const unsigned CTL_VIEW_CHILD_PAGE = 0;  // whose child 0 is the content
const unsigned CTL_VIEW_CHILD_HEADER = 1;
const unsigned CTL_VIEW_CHILD_HSCROLL = 2;
const unsigned CTL_VIEW_CHILD_VSCROLL = 3;

const unsigned CTL_VIEW_STYLE_ALIGN_BOTTOM = 0x2000;      // a short content sits at the page's bottom
const unsigned CTL_VIEW_STYLE_ALIGN_RIGHT = 0x4000;       // a narrow content sits at the right
const unsigned CTL_VIEW_STYLE_SCROLL_ON_BOTTOM = 0x8000;  // horizontal scrolling, the bar at the bottom
const unsigned CTL_VIEW_STYLE_SCROLL_ON_LEFT = 0x10000;   // vertical scrolling, the bar at the left
const unsigned CTL_VIEW_STYLE_SCROLL_ON_RIGHT = 0x20000;  // vertical scrolling, the bar at the right
const unsigned CTL_VIEW_STYLE_SCROLL_ON_TOP = 0x40000;    // horizontal scrolling, the bar at the top
const unsigned CTL_VIEW_STYLE_SCROLL_ALWAYS = 0x80000;    // a scrolling direction keeps its bar

const int CTL_VIEW_SCROLL_STEP = 32;  // units per line
const float CTL_VIEW_BAR_GAP = 4;     // between a bar and the page

// The content or header to create: the create parameter of the view (a
// pointer to one, or null) and of messages 0x7ffffff5 and 0x7ffffff8.
struct CtlViewChild {
    unsigned styles;  // 0x300 is added
    FrameProc proc;
    uintptr_t createParam;
};

// What a scroll bar reports; all zero without the bar.
struct CtlViewScrollData {
    unsigned page;
    int rangeMin;
    int rangeMax;
    int position;
};

// The param of CTL_VIEW_NOTIFY_CONTENT_CHANGED.
struct CtlViewContentChanged {
    FrameVec2 oldSize;
    CtlViewScrollData oldHorz;
    CtlViewScrollData oldVert;
    FrameVec2 newSize;
    CtlViewScrollData newHorz;
    CtlViewScrollData newVert;
};

// Notification after a layout in which the content's size changed; the
// content's own notifications from 6 up are passed on from the view too.
const unsigned CTL_VIEW_NOTIFY_CONTENT_CHANGED = 0x7fffffff;

// Messages.
const unsigned CTL_VIEW_MSG_SHOW_HEADER = 0x7ffffff3;      // p1: shown flag
const unsigned CTL_VIEW_MSG_SET_VERT_SCROLL = 0x7ffffff4;  // p1: position
const unsigned CTL_VIEW_MSG_CREATE_PAGE = 0x7ffffff5;      // p1: const CtlViewChild*
const unsigned CTL_VIEW_MSG_SET_SCROLL_STEP = 0x7ffffff6;  // p1: step
const unsigned CTL_VIEW_MSG_SET_HORZ_SCROLL = 0x7ffffff7;  // p1: position
const unsigned CTL_VIEW_MSG_CREATE_HEADER = 0x7ffffff8;    // p1: const CtlViewChild*
const unsigned CTL_VIEW_MSG_ENSURE_VISIBLE = 0x7ffffff9;   // p1: const FrameRect* in content units
const unsigned CTL_VIEW_MSG_SHOW_SCROLL_BARS = 0x7ffffffa;  // p1: shown flag, from the next layout
const unsigned CTL_VIEW_MSG_GET_VERT_SCROLL = 0x7ffffffb;  // p2: CtlViewScrollData*
const unsigned CTL_VIEW_MSG_GET_PAGE = 0x7ffffffc;         // p2: FrameId* (the content)
// Hook: the view asks its own frame for a class to push on each bar it makes.
const unsigned CTL_VIEW_MSG_GET_SCROLL_CLASS = 0x7ffffffd;  // p2: FrameProc*
const unsigned CTL_VIEW_MSG_GET_HORZ_SCROLL = 0x7ffffffe;   // p2: CtlViewScrollData*
const unsigned CTL_VIEW_MSG_GET_HEADER = 0x7fffffff;        // p2: FrameId*

int CtlViewProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int CtlViewPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);

void CtlViewShowHeader(FrameId frameId, bool show);
void CtlViewSetVertScroll(FrameId frameId, int position);
void CtlViewSetHorzScroll(FrameId frameId, int position);
void CtlViewCreatePage(FrameId frameId, const CtlViewChild& content);
void CtlViewCreateHeader(FrameId frameId, const CtlViewChild& header);
void CtlViewSetScrollStep(FrameId frameId, int step);
void CtlViewEnsureVisible(FrameId frameId, const FrameRect& rect);
void CtlViewShowScrollBars(FrameId frameId, bool shown);
CtlViewScrollData CtlViewGetVertScroll(FrameId frameId);
CtlViewScrollData CtlViewGetHorzScroll(FrameId frameId);
FrameId CtlViewGetPage(FrameId frameId);
FrameId CtlViewGetHeader(FrameId frameId);
