// The observer's windows the game view opens: the observe selection
// window's content (floating dialog "ObserveSelect") and the observer's
// panel of the HUD ("ObserveAuto", while observing).
#pragma once

#include "engine/frame/frame.h"

int GmObserveSelectProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The countdown's line: the label, a space and the minutes and seconds.
const unsigned OB_TEXT_COUNTDOWN = 91760;

// The preferences of the panel's toggles.
const unsigned OB_PREF_CAMERA = 24, OB_PREF_HIDE_UI = 25;
int GmObserveAutoProc(const FrameMsgHdr* hdr, void* p1, void* p2);
