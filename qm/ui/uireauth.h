// Two small pieces of the game UI: the panel that fills the friends window
// while the client is not logged in to the authentication service (one
// button opens the login box), and the mission image control, a mission's
// picture, square, with an optional border and caption.
#pragma once

#include "engine/frame/frame.h"

enum : unsigned {
    UI_REAUTH_CHILD_BUTTON = 0,
    UI_REAUTH_CHILD_TEXT = 1,
    UI_REAUTH_CHILD_LOGIN = 2,
};
int UiReauthProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Styles of the mission image.
const unsigned UI_MISSION_IMAGE_NO_BORDER = 0x1000;
const unsigned UI_MISSION_IMAGE_NO_CAPTION = 0x2000;
enum : unsigned {
    UI_MISSION_IMAGE_CHILD_IMAGE = 0,
    UI_MISSION_IMAGE_CHILD_CAPTION = 1,
};
const unsigned UI_MISSION_IMAGE_MSG_SET = 70;  // p1: the mission id
const unsigned UI_MISSION_IMAGE_DEFAULT_FILE = 164483;  // mission 0's picture
// Create parameter: the mission id as the pointer value; UI_MISSIONS shows none.
int UiMissionImageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The picture's archive file of a mission; 0 for none.
unsigned UiMissionImageFile(unsigned mission);
