// What the walk controller's files share: its state, one for the program
// (the game thread's), and the steps both the input and the update take.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/agent/agent.h"

// Flags.
const uint32_t GMWALK_FLAG_DOUBLE_TAP = 0x1;
const uint32_t GMWALK_FLAG_SUSPENDED = 0x2;  // something else drives the character

// The held movement keys, by index; the double taps latch forward and backward.
enum : unsigned {
    GMWALK_HOLD_AUTO_RUN = 0,
    GMWALK_HOLD_FORWARD = 1,
    GMWALK_HOLD_BACKWARD = 2,
    GMWALK_HOLD_LATERAL_MINUS = 3,
    GMWALK_HOLD_LATERAL_PLUS = 4,
    GMWALK_HOLD_TURN_PLUS = 5,
    GMWALK_HOLD_TURN_MINUS = 6,
    GMWALK_HOLDS = 7,
};

// The plane of a target the keys asked for (a ground point has its own).
const uint32_t GMWALK_PLANE_KEYS = 0xFFFFFFFF;

struct GmWalkState {
    uint32_t flags = 0;
    uint32_t player = 0;
    uint32_t keys[GMWALK_HOLDS] = {};
    uint32_t keyLatch[GMWALK_HOLDS] = {};
    unsigned keyLatchTime[GMWALK_HOLDS] = {};  // when each latch was set
    float turnHold = 0;  // seconds a turn key has been held while moving; +infinity turning in place
    bool walking = false;     // CAM_MODE_FOLLOW_STEER is on
    bool mouseTurn = false;   // CAM_MODE_FOLLOW_HOLD is on
    unsigned mouseTurnTime = 0;  // the last mouse-turn request; 0 none
    float turnRate = 0;          // the last rotation sent
    unsigned moveTime = 0;       // the last keyboard request or rotation
    unsigned buttons = 0;        // GMWALK_BUTTON_LEFT: the left button walks; the others as held
    bool cursorWalk = false;     // CAM_MODE_FOLLOW_FACING is on
    unsigned pressTime = 0;      // when the left button began to hold; 0 none
    float cursorPos[2] = {};
    float mouseDelta[2] = {};
    int lastForward = 0, lastLateral = 0;
    float lastTurn = 0;
    bool aboutFace = false;
    unsigned aboutFaceTime = 0;  // 0 none
    AgentPoint lastTarget = {INFINITY, INFINITY, 0, 0};
};
extern GmWalkState g_walk;

// The ground under a point of the view; false when the ray meets nothing.
bool IGmWalkPickGround(const float point[2], AgentPoint* out);
// False (out untouched) for a vector of no length or of no number.
bool IGmWalkNormalize(float out[2], const float v[2]);
// The camera's direction over the ground, normalised.
bool IGmWalkCameraDirection(float out[2]);
// A request toward position + direction x distance; the same keyboard target
// twice goes once, and only sent targets are remembered.
void IGmWalkMoveToward(const AgentPoint& position, const float direction[2], float distance, int forward, int lateral,
                       bool send);
// Cursor walking ends: the character faces the camera's way.
void IGmWalkEndCursorWalk();
// The states that are camera modes, each told to the camera when it changes.
void IGmWalkSetWalking(bool on);
void IGmWalkSetMouseTurn(bool on);
void IGmWalkSetCursorWalk(bool on);
// The controller's clock (ms).
unsigned IGmWalkNow();
