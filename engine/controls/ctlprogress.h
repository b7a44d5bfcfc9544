// The progress bar: a bar filled to current / max, optionally moving at a
// rate of increments per second, labelled with an automatic text ("50%",
// "3 / 6") or a caption. It draws through its own message 78 and the fill
// request for word 1, so that a class on top can draw it otherwise with the
// drawing operations below. It takes no mouse input.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/grmodel.h"

// Styles.
const unsigned CTL_PROGRESS_STYLE_AUTO_PERCENT = 0x2000;  // current x 100 / max, "%u%%"
const unsigned CTL_PROGRESS_STYLE_AUTO_COUNT = 0x4000;    // "%u / %u"
const unsigned CTL_PROGRESS_AUTO_TEXT_STYLE_MASK = 0x6000;

// Notification: a moving bar reached 0 or max.
const unsigned CTL_PROGRESS_NOTIFY_DONE = 6;

// Messages.
const unsigned CTL_PROGRESS_MSG_GET_CURRENT = 70;  // p2: unsigned*
const unsigned CTL_PROGRESS_MSG_GET_MAX = 71;      // p2: unsigned*
const unsigned CTL_PROGRESS_MSG_SET_CURRENT = 72;  // p1: current
const unsigned CTL_PROGRESS_MSG_SET_RATE = 73;     // p1: const float* increments per second
const unsigned CTL_PROGRESS_MSG_SET_MAX = 74;      // p1: max
const unsigned CTL_PROGRESS_MSG_SET_PERCENT = 75;  // p1: percent of max
const unsigned CTL_PROGRESS_MSG_SET_CAPTION = 76;  // p1: coded text or null; not with an automatic text
const unsigned CTL_PROGRESS_MSG_ADD_TEXT = 77;     // hook, p1: FrameMsgText*
const unsigned CTL_PROGRESS_MSG_DRAW = 78;         // hook, p1: const CtlProgressDraw*
const unsigned CTL_PROGRESS_MSG_INVALIDATE = 79;   // p1: CTL_PROGRESS_PART_* mask

const unsigned CTL_PROGRESS_PART_BAR = 0x3;
const unsigned CTL_PROGRESS_PART_TEXT = 0x4;

const unsigned CTL_PROGRESS_FILL_BAR = 1;
const unsigned CTL_PROGRESS_BAR_LAYER = 4;

struct CtlProgressDraw {
    unsigned invalidLayers;
    FrameRect rect;  // the frame rectangle
    FrameRect client;
    unsigned clickElement;
    unsigned current;
    unsigned max;
    const wchar_t* text;  // null without one
};
#if !defined(_WIN64)
static_assert(sizeof(CtlProgressDraw) == 52);
#endif

int CtlProgressProc(const FrameMsgHdr* hdr, void* p1, void* p2);

void CtlProgressSetRate(FrameId frameId, float incrementsPerSecond);

// For classes that draw the bar themselves.
bool CtlProgressRectIsVertical(const FrameRect& rect);
// A quarter turn: a vertical {x0, y0, x1, y1} becomes {y0, -x1, y1, -x0}.
void CtlProgressRotateRect(FrameRect* rect);
// Gives each model the turn back as its world transform 0.
void CtlProgressDrawMarkers(unsigned count, const HGrModel models[]);
