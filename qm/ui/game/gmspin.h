// The game's spinner (GmSpinProc): a down and an up button side by side;
// a click raises notification 6 (down) or 7 (up). Game thread only.
#pragma once

#include "engine/frame/frame.h"

const unsigned GM_SPIN_NOTIFY_DOWN = 6, GM_SPIN_NOTIFY_UP = 7;
const float GM_SPIN_WIDTH = 36;  // both buttons
int GmSpinProc(const FrameMsgHdr* hdr, void* p1, void* p2);
