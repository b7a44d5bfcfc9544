// Projectiles: a model that flies from a start point to an end point in a
// given time along a ballistic arc that clears the terrain between them,
// turned along its flight, optionally trailing a streak, with its impact
// sound on arrival. Records are recycled. Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grmatrix.h"
#include "engine/model/model.h"

struct AvProjectile;

const uint32_t AV_PROJ_BACKWARDS = 0x1;  // the model's forward is reversed
const uint32_t AV_PROJ_SEQ_FLIGHT = 0xF60D3909;
const float AV_PROJ_ARC = 720;        // the t^2 term of the height by default
const float AV_PROJ_ARC_MAX = 7200;
const float AV_PROJ_SPEED_MAX = 5000;  // of the vertical speed at launch
const float AV_PROJ_RANGE_MIN = 12, AV_PROJ_RANGE_MAX = 5000;

// None when it cannot fly: no positive flight time, a model file still
// loading, an infinite point, a target 12 units away or less or more than
// 5000 away, or no arc within the limits over the ground.
AvProjectile* AvProjLaunch(const wchar_t fileName[], Coord3f start, Coord3f end, float flightTime, uint32_t flags);
// A streak class of the servers' that no streak has is refused with a log line.
void AvProjSetStreak(AvProjectile* proj, unsigned streakClass);

// Every frame: each projectile flies on and its model is appended to the list.
void AvProjUpdateAll(float seconds, TArray<HGrModel>* models);
void AvProjDestroyAll();

// What the tests read of a flight.
struct AvProjFlight {
    Coord3f start, end;
    float flightTime, vx, vy, verticalSpeed, arc, elapsed;
};
bool AvProjGetFlight(const AvProjectile* proj, AvProjFlight* flight);
Coord3f AvProjPosition(const AvProjFlight& flight, float t);
unsigned AvProjCount();
AvProjectile* AvProjGetNewest();  // the last launched of those in flight

// The model's axes for a unit flight direction: the perpendicular on the
// upper side as up (for a vertical flight, the one toward -x), given to the
// model as its forward and up vectors.
void AvProjOrientation(Coord3f flight, Coord3f* forward, Coord3f* up);
