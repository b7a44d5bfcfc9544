// The engine's message dialog in game style: game buttons and the game's
// text view on its children. Frames are created with it and the message's
// coded text as create parameter, then get UiCtlDlgProc pushed on top.
#pragma once

#include "engine/frame/frame.h"

int UiMsgDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2);
