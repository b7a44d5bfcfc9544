// The game camera: from where and toward what the world is seen while a
// character is in a map. One camera for the whole run; the game view feeds it
// the player's mouse and key input and the UI notifications that concern it,
// and asks for the view before every render. Motion comes from one controller
// at a time, chosen by the camera modes below in a fixed priority; the
// controllers share one smoothed state that keeps the eye clear of the ground
// and of what blocks the sight line. Game thread only.
//
// World units; z grows downward (a point above another has the smaller z);
// angles in radians, yaw = atan2(y, x), a positive pitch puts the eye above
// the look-at point.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/gr/grmatrix.h"
#include "engine/map/services/mspos.h"

// Camera modes: any non-zero value counts as set. Modes 5 and 9 are only
// stored; the others select the controller (GmCamSetMode).
enum : unsigned {
    CAM_MODE_CINEMATIC = 0,      // a cinematic runs
    CAM_MODE_REVOLVE = 1,        // the player's character is dead
    CAM_MODE_FREE = 2,           // the game master's free camera
    CAM_MODE_FOLLOW_HOLD = 3,    // the mouse turns the character
    CAM_MODE_FOLLOW_STEER = 4,   // the walk controller moves the character
    CAM_MODE_DRAG = 5,           // a mouse button drags
    CAM_MODE_FOLLOW_FACING = 6,  // walking by the cursor
    CAM_MODE_OBSERVE = 7,        // the client observes a match
    CAM_MODE_OVERVIEW = 8,       // observing from high above
    CAM_MODE_OUTPOST = 9,        // the map is an outpost
    CAM_MODE_PAIR = 10,          // a pair effect is on the player
    CAM_MODES = 11,
};

// Input flags of a drag (GmCamOnDrag).
const unsigned CAM_INPUT_ZOOM = 0x2;
const unsigned CAM_INPUT_ROTATE = 0x4;

// --- the view

// Once per rendered frame: the controller moves the state on. The outputs
// are written only when the controller produced a view; otherwise they keep
// what they hold (the previous frame's view).
void GmCamUpdate(float seconds, Coord3f* eye, Coord3f* target, float* fov);
// The current view, the reverse view when it is on; all three asserted.
void GmCamGetView(Coord3f* eye, Coord3f* target, float* fov);
// Look-at point minus eye of the current view.
void GmCamGetTargetOffset(Coord3f* out, bool allowReverse);
// The view over a map point outside the game camera: 80 units above the
// ground there, the eye 400 units back along the yaw and 0.224 rad above.
void GmCamComputeDefaultView(const MapPoint& point, float yaw, Coord3f* eye, Coord3f* target);

// --- modes, what is followed, reset

// mode below CAM_MODES (asserted). The controller is rebuilt only when the
// selected kind changes.
void GmCamSetMode(unsigned mode, int value);
int GmCamGetModeParam(unsigned mode);
int GmCamGetModeFlag(unsigned mode);
void GmCamSetTarget(AgentId agent);
void GmCamSetMarker(uint32_t marker);
// A character view was removed.
void GmCamOnAgentRemoved(AgentId agent);
// A new focus agent the follow cameras turn toward, or the focus cleared
// (the followed agent, or 0, clears it).
void GmCamToggleFocus(AgentId agent);
// On is ignored while the free camera mode is set.
void GmCamSetReverse(bool on);
// Every mode cleared and the camera reset: no controller until the next
// change of target, marker, focus or kind.
void GmCamReset();

// --- settings

void GmCamSetFov(float degrees);
// At least 0.001; scales all turn input.
void GmCamSetRotSpeed(float speed);
void GmCamSetInvertY(bool on);

// --- input

// The mouse look's rate (x, y), applied every frame while not (0, 0).
void GmCamSetTurnRate(const float rate[2]);
// A drag of the mouse (CAM_INPUT_* flags, delta in mouse units).
void GmCamOnDrag(unsigned inputFlags, const float delta[2]);
// Wheel notches or zoom keys: positive steps zoom in.
void GmCamZoom(int steps);
void GmCamNoteMove();
void GmCamNoteSelect();
void GmCamNoteClickSelect();
// The camera-hold key command: no steering and no automatic turning.
void GmCamSetUserHold(bool on);
bool GmCamIsUserHold();

// --- shake

// A random shake of the amplitude for the seconds.
void GmCamShake(float amplitude, float seconds);
// A smooth shake through a new random point every period.
void GmCamShakeSmooth(float amplitude, float period, float seconds);

// --- effects on the player's character

// What the camera reads of an effect record.
struct GmCamEffectRecord {
    uint32_t skill;
    uint32_t value;  // the record's second word
    uint32_t buff;
};
void GmCamOnEffectAdd(const GmCamEffectRecord* record);
// A buff the camera does not hold changes nothing.
void GmCamOnEffectRemove(uint32_t buff);

// --- the free camera's keys (the game view offers keys to them first while
// CAM_MODE_FREE is set, and stops when handled comes back set)

void GmCamFreeRegisterKeys(FrameId frame);
void GmCamFreeKeyDown(unsigned key, bool* handled);
void GmCamFreeKeyUp(unsigned key, bool* handled);
