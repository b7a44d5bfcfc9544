// Window placement frames, laid by the customize page over a game window so
// that the player moves and resizes it with the mouse or the arrow keys, each
// change saved to the window's placement preference; stat rows (a name and a
// value side by side); and small frame procedures of the same family: a frame
// with a title bar, a label in text style 3 and a game button captioned "+".
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// Create parameter of the placement frame: a pointer to this.
struct UiPlaceParam {
    uint32_t clientChildCode;  // the window: the sibling with this child code
    uint32_t windowPref;       // its placement preference
};
// UI notifications the placement frames follow.
const unsigned UI_MSG_PLACEMENT_DESTROY = 0x10000174;
const unsigned UI_MSG_PLACEMENT_SHOW = 0x10000175;  // payload: show flag
// Key commands that move the frame a pixel.
enum : unsigned {
    UI_PLACE_KEY_UP = 28,
    UI_PLACE_KEY_LEFT = 29,
    UI_PLACE_KEY_RIGHT = 30,
    UI_PLACE_KEY_DOWN = 31,
};
int UiCtlPlaceProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The handle square of a code (4-11), or the whole rectangle for 12; empty otherwise.
FrameRect UiPlaceHandleRect(const FrameRect& rect, unsigned code);

enum : unsigned {
    UI_STAT_MSG_SET_NAME = 70,    // p1: coded text
    UI_STAT_MSG_SET_VALUE = 71,   // p1: coded text
    UI_STAT_MSG_SET_NUMBER = 72,  // p1: signed number
};
enum : unsigned {
    UI_STAT_CHILD_NAME = 0,
    UI_STAT_CHILD_VALUE = 1,
};
int UiCtlStatProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiCtlStatValueProc(const FrameMsgHdr* hdr, void* p1, void* p2);

int UiCtlTitleBarFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiCtlTextStyle3Proc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiCtlPlusBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);
