// Frames ask the text system for their texts (FrameRequestText) and receive
// them as FRAME_MSG_TEXT_READY. The UI start connects the two once, before
// the first frame asks; until then requests stay pending.
#pragma once

void TextConnectFrames();
