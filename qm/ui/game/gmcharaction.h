// The character action menu: a button that drops down the actions offered
// on a named character (whisper, the friends' and ignored lists' moves,
// rename), picked with a click or by dragging from the button onto one.
// The owner carries the picked action out.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

const unsigned GM_CHAR_ACTIONS = 6;
const unsigned GM_CHAR_ACTION_NONE = GM_CHAR_ACTIONS;
const unsigned GM_CHAR_ACTION_NAME_CHARS = 20;  // with its terminator; a longer name is cut
// Create parameter: a pointer to this. Bit i of allowed offers action i.
struct GmCharActionCreate {
    uint32_t allowed;
    const wchar_t* name;
};
// What the button tells its owner: an action was picked (param: the action).
const unsigned GM_CHAR_ACTION_NOTIFY_PICKED = 9;
int GmCharActionProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Whether a move with the button held, this far from the press, starts the
// tracking of the item under the pointer (4 units or more).
bool GmCharActionDragStarts(float dx, float dy);
