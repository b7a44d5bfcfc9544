// The pre-game scene: the three-dimensional stage behind every front-end
// screen, from the login until a game is entered. Its frame is the Game
// frame's child 5; it hosts the login frame (child 0), the character select
// frame (child 1), the choice page shown before creation (child 2) and the
// download status (child 3), owns the camera and one character model per
// character slot, answers the pre-game state and relays its children's
// notifications to the Game frame. Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "qm/ui/char/uichselect.h"
#include "qm/ui/ui.h"
#include "qm/ui/uihooks.h"

int UiPregameProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Child codes.
enum : unsigned {
    UI_PREGAME_CHILD_LOGIN = 0,
    UI_PREGAME_CHILD_SELECT = 1,
    UI_PREGAME_CHILD_CHOICE = 2,
    UI_PREGAME_CHILD_DNSTAT = 3,
};

// Messages of the scene (FrameSendMsg; p1, p2).
enum : unsigned {
    PREGAME_MSG_CREATE_END = 70,
    PREGAME_MSG_CREATE_BEGIN = 71,
    PREGAME_MSG_GET_CREATE_HEIGHT = 72,      // p2: float out
    PREGAME_MSG_GET_CREATE_SPAN = 73,        // p2: two floats out
    PREGAME_MSG_SET_CREATE_APPEARANCE = 74,  // p1: the packed appearance
    PREGAME_MSG_SET_CREATE_ITEM = 75,        // p1: {u32 value, u32 index}
    PREGAME_MSG_FOCUS_CREATION = 76,         // p1: flag
    PREGAME_MSG_GET_CREATE_SLOT = 77,        // p2: u32 out
    PREGAME_MSG_GET_STATE = 78,              // p2: u32 out
    PREGAME_MSG_AUTO_LOGIN = UI_PREGAME_MSG_AUTO_LOGIN,  // p1: three string pointers
    PREGAME_MSG_LOGGED_IN = 80,
    PREGAME_MSG_SET_CAMERA = 81,  // p1: mode
    PREGAME_MSG_SELECT_REFRESH = 82,
    PREGAME_MSG_SHOW_ACTIVE = 83,  // p1: flag
};

// The message the select frame answers with its selected slot (p2: u32 out),
// and the one the scene's message 82 sends it.
const unsigned PREGAME_SELECT_MSG_GET_SLOT = 70;
const unsigned PREGAME_SELECT_MSG_REFRESH = 73;

// UI notifications the scene sends and takes: the UI root's own ids under the
// names the scene gives them.
const unsigned UI_MSG_CHAR_SELECT_ENTER = UI_MSG_RATING_TIMER_START;
const unsigned UI_MSG_LOGIN_ENTER = UI_MSG_RATING_TIMER_STOP;
const unsigned UI_MSG_LOGOUT = UI_MSG_EXIT_REQUEST;          // {u32 requested, u32}
const unsigned UI_MSG_PREGAME_SYNC = UI_MSG_REQUEST_CANCELED;  // a logout with both words 0 follows

enum : unsigned {
    PREGAME_CAMERA_LOGIN = 0,
    PREGAME_CAMERA_WIDE = 1,
    PREGAME_CAMERA_CLOSE = 2,
    PREGAME_CAMERA_SELECT = 3,
    PREGAME_CAMERA_MODES = 4,
};


// The screens the scene hosts; a null procedure shows the UI's stand-in panel.
struct UiPregameScreens {
    FrameProc login, select, choice, dnStat;
};
void UiPregameSetScreens(const UiPregameScreens* screens);  // null: all stand-ins
