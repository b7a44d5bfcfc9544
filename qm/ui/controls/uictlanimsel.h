// The animated selection: a ring over the unit square whose texture scrolls
// along it, scaled to the frame.
#pragma once

#include "engine/frame/frame.h"

const unsigned UI_ANIM_SELECTION_STYLE_THIN = 0x1000;  // slower, with the thinner ring
int UiCtlAnimSelectionProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The speed in texture widths per second and the ring's thickness by style.
float UiAnimSelectionSpeed(unsigned styles);
float UiAnimSelectionThickness(unsigned styles);
