// The walk controller: the player's movement keys, mouse buttons and mouse
// look turned into movement requests for the controlled character (the
// character client predicts each and tells the game server), and into the
// camera modes that say how the camera follows. The game view forwards its
// key commands, mouse messages and frame ticks here; nothing runs while the
// client observes (the view does not call it then). Game thread only.
//
// Points on the screen are the view's mouse positions as its messages give
// them: -1..1 over the view, y up (the agent views' pick takes the same).
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"

// The key commands the controller handles.
enum : unsigned {
    GMWALK_KEY_LATERAL_MINUS = 145,  // step sideways
    GMWALK_KEY_LATERAL_PLUS = 146,
    GMWALK_KEY_TURN_PLUS = 162,  // turn
    GMWALK_KEY_TURN_MINUS = 163,
    GMWALK_KEY_BACKWARD = 172,
    GMWALK_KEY_FORWARD = 173,
    GMWALK_KEY_CAMERA_HOLD = 176,  // the camera's, read here
    GMWALK_KEY_ABOUT_FACE = 177,
    GMWALK_KEY_AUTO_RUN = 183,
};

// Mouse buttons in a button state (bit n for button n, as the frame system
// gives them).
const unsigned GMWALK_BUTTON_LEFT = 0x1;
const unsigned GMWALK_BUTTON_MIDDLE = 0x2;
const unsigned GMWALK_BUTTON_RIGHT = 0x4;

// --- life

// Every key, latch, button, cursor and mouse state cleared, and the camera
// modes the controller set turned off again.
void GmWalkReset();
// GmWalkReset, then everything as at the start: no options, no player, no
// last request (the view's destruction and creation).
void GmWalkShutdown();
// GmWalkReset, then the player whose character the controller moves; 0
// leaves the controller doing nothing.
void GmWalkSetPlayer(uint32_t player);
// The double-tap option: forward twice within 0.2 s runs on, backward twice
// turns about. Off also forgets the taps.
void GmWalkSetDoubleTap(bool on);
// Registers the key commands with the view frame (not while observing).
void GmWalkRegisterKeys(FrameId frame);

// --- input

// Once a frame with the elapsed seconds; with 0 to act on a change at once.
// The view's projection must be current (the cursor walk unprojects).
void GmWalkTick(float seconds);
// Key commands; handled comes back false for those the controller does not take.
void GmWalkKeyDown(unsigned key, bool* handled);
void GmWalkKeyUp(unsigned key, bool* handled);
// The mouse look vector (the view's mouse-look message); (0, 0) ends mouse turning.
void GmWalkSetMouseLook(const float vector[2]);
// The mouse moved over the view.
void GmWalkCursorMoved(const float point[2]);
// A left click on the ground: walk there.
void GmWalkClickGround(const float point[2]);
// The left button went down to walk after the cursor (held 750 ms).
void GmWalkBeginCursorWalk();
// The view's button state changed (press: a button went down).
void GmWalkButtonsChanged(unsigned buttons, bool press);
void GmWalkLeftButtonUp();
// Something else drives the character now (a click, an action, a follow):
// the keys stop moving it until a movement key, mouse look, a button press
// or cursor movement with the left button.
void GmWalkSuspend();
void GmWalkStopAutoRun();
void GmWalkAboutFace();

// --- requests

// Walk to a point of the ground for an action: suspends the keys first.
void GmWalkMoveToPoint(const AgentPoint& point);
// Walk to a point of the ground; the same point twice is asked once.
void GmWalkMoveToGroundPoint(const AgentPoint& point);
// The character stops.
void GmWalkStop();
// The rotation the character turns at (-1..1); the same rate is sent once.
void GmWalkSetTurnRate(float rate);
// The game master's keys: to the ground under the cursor, to a start point of the map.
void GmWalkGmMoveToCursor(const float point[2]);
void GmWalkGmMoveToStart(unsigned index);
