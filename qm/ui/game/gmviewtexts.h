// The game view's texts over agents: the names and numbers the agent views
// announce become child frames of the view, placed and stacked each frame.
#pragma once

#include "engine/frame/frame.h"

void GmViewTextsCreate(FrameId view);
void GmViewTextsDestroy();
// A notification of the agent views for the texts; false when it is none.
bool GmViewTextsMessage(FrameId view, unsigned msgId, void* data);
// After the camera has moved for the frame.
void GmViewTextsPreRender(float seconds);
