// What the game view's input files share.
#pragma once

#include "qm/ui/game/gmviewinput.h"
#include "qm/ui/game/gmviewint.h"

// The hooks installed, or null.
const GmViewInputHooks* IGmViewInputHooks();
// Drags over the world and drops on it (messages 40 and 38); false for others.
bool GmViewDragMessage(FrameId view, unsigned msgId, void* data);
// A chat line of the game master's (cut to the chat line's 50 characters).
void GmViewSendChat(const wchar_t line[]);
