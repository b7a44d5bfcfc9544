// The controlled character's movement requests: each moves the character in
// the predicted world at once (the client's guess, until the server's word)
// and tells the game server. Requests for a character that is not in the
// world, is dead, or for a point off the map or not finite send nothing.
// Game thread only.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"

// The speed the prediction gives the character (world units per second)
// until the server says how fast it goes.
const float CHAR_WALK_SPEED = 288;

// Movement kinds by the signs of forward and lateral.
enum : uint32_t {
    CHAR_MOVE_FORWARD = 1,  // also lateral 0 with forward 0
    CHAR_MOVE_FORWARD_MINUS = 2,
    CHAR_MOVE_FORWARD_PLUS = 3,
    CHAR_MOVE_BACKWARD = 4,
    CHAR_MOVE_BACKWARD_MINUS = 5,
    CHAR_MOVE_BACKWARD_PLUS = 6,
    CHAR_MOVE_LATERAL_MINUS = 7,
    CHAR_MOVE_LATERAL_PLUS = 8,
};
uint32_t CharCliMoveKind(int forward, int lateral);

// Toward the character's position + direction (a unit vector) x distance;
// with send also message 0x43, without it only the prediction moves.
void CharCliRequestMoveToPoint(const float direction[2], float distance, int forward, int lateral, bool send);
// A point on the ground (a click): the character stops where it is and the
// server finds the way (0x44). Points outside the map's rectangle are dropped.
void CharCliRequestMoveToGroundPoint(const AgentPoint& point);
// The same without the stop (0x4e): the game master's moves and the maps.
void CharCliRequestMoveToMapPoint(const AgentPoint& point);
// The character stops where it stands (0x4d with that point).
void CharCliRequestStopAction();
// Turning at a rate of -1..1 of the full rate, 0 none (0x46).
void CharCliControlledRotate(float rotation);
