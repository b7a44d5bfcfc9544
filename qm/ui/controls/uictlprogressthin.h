// The thin effect bar: a progress bar three pixels high, a dark frame around
// a fill of whole pixels in its colour, which can flash white and fade back
// over about half a second.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

enum : unsigned {
    UI_PROGRESS_THIN_MSG_FLASH = 80,
    UI_PROGRESS_THIN_MSG_SET_COLOR = 81,  // p1: const uint32_t*
};
int UiCtlProgressThinProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The fill's colour at a flash amount (0..1) and opacity, and the background's.
uint32_t UiCtlProgressThinFillColor(uint32_t fill, float flash, float opacity);
uint32_t UiCtlProgressThinBackColor(float opacity);
// One step of the spring that pulls the flash back to 0.
void UiCtlProgressThinSpring(float* flash, float* velocity, float smoothingSeconds, float dt);
// The fill's width in pixels for a bar W units wide of pixel size p, never
// quite 0.
float UiCtlProgressThinFillPixels(float width, float pixel, float fraction);
