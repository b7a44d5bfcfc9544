// The scroll bar: two arrows, a track and a proportional thumb along one
// axis. It never moves itself: presses, keys and thumb drags become
// notifications of the position its owner should set, and the owner then
// sets it. Smooth scrolls ease out over a quarter of a second. Its look comes
// from fill requests to its own frame, which a layered class may answer.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

const unsigned CTL_SCROLL_STYLE_HORZ = 0x2000;         // along x; without it along y
const unsigned CTL_SCROLL_STYLE_REVERSE = 0x4000;      // every action reversed, the position from the far end
const unsigned CTL_SCROLL_STYLE_ARROWS_ONLY = 0x8000;  // no track or thumb; as long as its arrows

// Notifications to the parent.
const unsigned CTL_SCROLL_NOTIFY_LINE_FORWARD = 6;
const unsigned CTL_SCROLL_NOTIFY_LINE_BACK = 7;
const unsigned CTL_SCROLL_NOTIFY_PAGE_FORWARD = 8;
const unsigned CTL_SCROLL_NOTIFY_PAGE_BACK = 9;
const unsigned CTL_SCROLL_NOTIFY_POSITION = 10;  // param: the wanted position, clamped

// The parts of the bar, as the pointer holds them.
enum : unsigned {
    CTL_SCROLL_NONE = 0,
    CTL_SCROLL_FAR_ARROW = 1,   // bottom or right
    CTL_SCROLL_NEAR_ARROW = 2,  // top or left
    CTL_SCROLL_TRACK_AFTER = 3,
    CTL_SCROLL_TRACK_BEFORE = 4,
    CTL_SCROLL_THUMB = 5,
};

// Fill words of the parts (FRAME_MSG_FILL to the bar's own frame).
const unsigned CTL_SCROLL_FILL_FAR_ARROW = 1;
const unsigned CTL_SCROLL_FILL_NEAR_ARROW = 2;
const unsigned CTL_SCROLL_FILL_TRACK = 3;
const unsigned CTL_SCROLL_FILL_THUMB = 4;
const uint32_t CTL_SCROLL_ARROW_COLOR = 0xFF606060;
const uint32_t CTL_SCROLL_TRACK_COLOR = 0xFFC8C8C8;
const uint32_t CTL_SCROLL_THUMB_COLOR = 0xFF808080;

// Defaults of the metrics query.
const float CTL_SCROLL_THICKNESS = 12;
const float CTL_SCROLL_ARROWS_LENGTH = 24;

struct CtlScrollMetrics {  // message 70; 0 means the default
    float thickness;
    float arrowLength;
};

struct CtlScrollRange {
    int min;
    int max;  // inclusive
};

// Messages.
const unsigned CTL_SCROLL_MSG_GET_METRICS = 70;   // hook, p1: CtlScrollMetrics*; the bar answers not
const unsigned CTL_SCROLL_MSG_GET_ELEMENT = 71;   // p2: unsigned*
const unsigned CTL_SCROLL_MSG_GET_PAGE = 72;      // p2: unsigned*
const unsigned CTL_SCROLL_MSG_GET_POSITION = 73;  // p2: int*
const unsigned CTL_SCROLL_MSG_GET_RANGE = 74;     // p2: CtlScrollRange*
const unsigned CTL_SCROLL_MSG_SMOOTH = 75;        // p1: delta in units
const unsigned CTL_SCROLL_MSG_SHOW_RANGE = 76;    // p1: const CtlScrollRange*: bring these units into view
const unsigned CTL_SCROLL_MSG_SET_PAGE = 77;      // p1: page (at least 1)
const unsigned CTL_SCROLL_MSG_SET_POSITION = 78;  // p1: position
const unsigned CTL_SCROLL_MSG_SET_RANGE = 79;     // p1: const CtlScrollRange*

int CtlScrollProc(const FrameMsgHdr* hdr, void* p1, void* p2);

CtlScrollRange CtlScrollGetRange(FrameId frameId);
bool CtlScrollIsNeeded(FrameId frameId);  // the page shows less than the range
