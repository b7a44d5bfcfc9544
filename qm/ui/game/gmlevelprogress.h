// The level bar: a thin bar of the player's experience within the current
// level with the level as its text, laid out along its own longer side, and
// a button, on the side that faces the middle of the screen, shown from a
// level's change until the player clicks it. A click on the bar selects
// the player's own character. Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

int GmLevelProgressProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The bar's maximum and value for an experience in its level's bounds. An
// experience outside them (the server's word) is held to the nearer bound; the
// highest level, or bounds that make no level, show a full bar.
void GmLevelProgressFill(uint32_t experience, uint32_t start, uint32_t end, uint32_t* maximum, uint32_t* value);
// The bar's size within a limit: the limit's longer side, and 8% of it
// across, at most the shorter side and at least 4.
FrameVec2 GmLevelProgressSize(FrameVec2 limit);
// The button's rectangle (x, y, width, height) beside a bar of this size:
// centred on a vertical bar; over a horizontal one as wide as it, at its
// right end in the right half; above the bar in the lower half, else below.
FrameRect GmLevelProgressButton(FrameVec2 bar, FrameVec2 button, bool vertical, bool lowerHalf, bool rightHalf);
