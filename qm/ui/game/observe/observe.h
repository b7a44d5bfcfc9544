// The observer's windows the game view opens: the observe selection
// window's content (floating dialog "ObserveSelect").
#pragma once

#include "engine/frame/frame.h"

int GmObserveSelectProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The countdown's line: the label, a space and the minutes and seconds.
const unsigned OB_TEXT_COUNTDOWN = 91760;
