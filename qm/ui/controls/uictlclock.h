// The clock ("StClock"): the local or the server's time of day, refreshed
// each second, as the clock preference chooses (0 hides it, 1 local, 2 the
// server's).
#pragma once

#include "engine/frame/frame.h"

enum : unsigned {
    UI_CLOCK_HIDDEN = 0,
    UI_CLOCK_LOCAL = 1,
    UI_CLOCK_SERVER = 2,
};
const unsigned UI_CLOCK_CHILD_TEXT = 0;
const unsigned UI_CLOCK_TIMER = 0;
int UiClockProc(const FrameMsgHdr* hdr, void* p1, void* p2);
