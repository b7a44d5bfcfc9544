// The group header: a collapsible section title, an open check beside its
// name. Its own header, as game windows outside the controls use it.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// Create parameter: the name's coded text.
const unsigned UI_GROUP_HEADER_STYLE_FIXED = 0x1000;     // no expand button, the name disabled
const unsigned UI_GROUP_HEADER_STYLE_NAME_INERT = 0x2000;  // the name takes no mouse input
enum : unsigned {
    UI_GROUP_HEADER_MSG_IS_OPEN = 70,   // p2: uint32_t*
    UI_GROUP_HEADER_MSG_GET_NAME = 71,  // p2: TArray<wchar_t>*
    UI_GROUP_HEADER_MSG_SET_OPEN = 72,  // p1: flag
    UI_GROUP_HEADER_MSG_SET_NAME = 73,  // p1: coded text
};
// Notifications: 6 opened (param 1) or closed (0); 7 the name's text is ready.
const unsigned UI_GROUP_HEADER_NOTIFY_TOGGLED = 6;
const unsigned UI_GROUP_HEADER_NOTIFY_READY = 7;
enum : unsigned {
    UI_GROUP_HEADER_CHILD_CHECK = 0,
    UI_GROUP_HEADER_CHILD_NAME = 1,
};
int UiCtlGroupHeaderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The header's height within the width: its own form's 21 pixels, or more
// when it measures more (it measures no height of its own).
const float UI_GROUP_HEADER_HEIGHT = 21;
float UiCtlGroupHeaderHeight(FrameId header, float width);
