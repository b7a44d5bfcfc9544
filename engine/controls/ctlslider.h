// The slider: a knob over an integer range that the user drags, clicks
// towards (stepping while the track is held) or moves with the arrow keys.
// It draws through fill requests to its own frame (1 the track, 2 the knob),
// answered with flat colours unless a class on top supplies art. Create
// parameter: a const CtlSliderRange* or null (0..100).
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

const unsigned CTL_SLIDER_STYLE_VERT = 0x2000;  // runs upwards from the bottom edge

// Notifications: 6 pressed; 7 the value changed by input (param: value); 8 released (param: value).
const unsigned CTL_SLIDER_NOTIFY_PRESSED = 6;
const unsigned CTL_SLIDER_NOTIFY_CHANGED = 7;
const unsigned CTL_SLIDER_NOTIFY_RELEASED = 8;

// Messages.
const unsigned CTL_SLIDER_MSG_SET_RANGE = 70;    // p1: const CtlSliderRange*
const unsigned CTL_SLIDER_MSG_SET_VALUE = 71;    // p1: value
const unsigned CTL_SLIDER_MSG_GET_VALUE = 72;    // p2: int*
const unsigned CTL_SLIDER_MSG_GET_METRICS = 73;  // hook, p1: CtlSliderMetrics*, preset to the defaults

const unsigned CTL_SLIDER_FILL_TRACK = 1;
const unsigned CTL_SLIDER_FILL_KNOB = 2;
const uint32_t CTL_SLIDER_TRACK_COLOR = 0xFFC8C8C8;
const uint32_t CTL_SLIDER_KNOB_COLOR = 0xFF808080;

struct CtlSliderRange {
    int min;
    int max;
};

struct CtlSliderMetrics {
    float track;  // thickness
    float knobHeight;
    float knobWidth;
};
const CtlSliderMetrics CTL_SLIDER_METRICS = {4, 16, 8};

int CtlSliderProc(const FrameMsgHdr* hdr, void* p1, void* p2);

void CtlSliderSetRange(FrameId frameId, int min, int max);
void CtlSliderSetValue(FrameId frameId, int value);
int CtlSliderGetValue(FrameId frameId);
