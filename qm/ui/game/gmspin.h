// The game's spinner: a down ("-") and an up ("+") game button side by side
// among the owner's children; the owner's click notifications say which.
// Game thread only.
#pragma once

#include "engine/frame/frame.h"

const float GM_SPIN_WIDTH = 56;  // both buttons: narrower, their faces would not show
// The buttons under the child codes down and down + 1 (at least 22 high:
// lower, the game buttons lose their faces).
void GmSpinCreate(FrameId owner, unsigned downCode);
// Their lower-left corner and height.
void GmSpinPlace(FrameId owner, unsigned downCode, FrameVec2 at, float height);
void GmSpinEnable(FrameId owner, unsigned downCode, bool enable);
// A child notification of the owner: -1 down, 1 up, 0 none of the spinner's clicks.
int GmSpinClicked(const FrameMsgNotify& notify, unsigned downCode);
