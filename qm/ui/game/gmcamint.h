// What the game camera's files share: the state every controller moves, the
// controllers, and the camera object that owns them.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/hash.h"
#include "engine/agent/agent.h"
#include "engine/gr/grmatrix.h"
#include "engine/map/terrain/trnquery.h"
#include "qm/ui/game/gmcam.h"

const float GMCAM_PI = 3.1415927f;
const float GMCAM_2PI = 6.2831855f;
const float GMCAM_TURN_PER_UNIT = 0.0013962634f;  // pi / 2250 rad (0.08 degrees) a unit of turn input
const float GMCAM_PITCH_LIMIT = 0.9424779f;       // 54 degrees either way
const float GMCAM_SNAP_SQ = 250000;               // a goal that jumps 500 units or more is taken at once

// ---------------------------------------------------------------------------
// The state.

enum : uint32_t {
    CAM_PITCH_FROM_DISTANCE = 0,  // the pitch curve over the distance
    CAM_PITCH_FREE = 1,
};

const uint32_t CAM_FLAG_USER_HOLD = 0x1;          // no steering and no automatic turning
const uint32_t CAM_FLAG_INVERT_Y = 0x2;           // vertical turn input negated
const uint32_t CAM_FLAG_NO_SIGHT_PULL = 0x4;      // no pull-in by sight lines, no lift above the terrain
const uint32_t CAM_FLAG_GROUND_MARGIN = 0x8;      // both eyes 100 units above the ground; no terrain pitch
const uint32_t CAM_FLAG_NO_TERRAIN_PITCH = 0x10;  // no terrain pitch and no ground margin
const uint32_t CAM_FLAG_PERSIST = 0x20;           // target changes are also the persistent values

// A point that follows its goal; +infinity components while unset.
struct GmCamDampedPoint {
    Coord3f current;
    Coord3f goal;
};

const float GMCAM_UNSET = __builtin_huge_valf();
const Coord3f GMCAM_UNSET_POINT = {GMCAM_UNSET, GMCAM_UNSET, GMCAM_UNSET};

// Fields in their order; the initial values are the construction values.
struct GmCamState {
    uint32_t pitchMode = CAM_PITCH_FREE;
    float maxPitch = 0.5235988f;   // 30 degrees at the far end of the curve
    float minPitch = -0.3926991f;  // -22.5 degrees at the near end
    float curveMaxDist = 900;
    float curveMinDist = 25;
    float yaw = GMCAM_UNSET;
    float pitch = 0;
    float distance = 400;
    float height = 0;
    uint32_t flags = 0;
    float m_persistentAngle = GMCAM_UNSET;
    float persistPitch = 0.224f;
    float persistDistance = 400;
    float rate = 6;
    float sinceMove = GMCAM_UNSET;
    float sinceTurn = GMCAM_UNSET;
    float sinceSelect = GMCAM_UNSET;
    float sinceClickSelect = GMCAM_UNSET;
    float sinceReset = 0;
    float sinceZoom = GMCAM_UNSET;  // +infinity: never zoomed
    float targetYaw = GMCAM_UNSET;
    float targetPitch = 0.224f;
    float targetDistance = 400;
    float maxDistance = 900;
    float minDistance = 25;
    float targetHeight = 0;
    GmCamDampedPoint eye = {GMCAM_UNSET_POINT, GMCAM_UNSET_POINT};
    GmCamDampedPoint reverseEye = {GMCAM_UNSET_POINT, GMCAM_UNSET_POINT};  // same distance, opposite side
    GmCamDampedPoint lookAt = {GMCAM_UNSET_POINT, GMCAM_UNSET_POINT};
    float fov = 0;
    float targetFov = 0;
    TArray<TrnLinePoint> m_lineList{21};  // the terrain profile, reused by every query
};

void GmCamStateReset(GmCamState* state);
// One frame: the values approach their targets and the eye is placed behind
// the look-at point, clear of the ground and of sight blockers.
void GmCamStateUpdate(GmCamState* state, float seconds, float rate, Coord3f lookAt, const float direction[2],
                      float fov);
// The current yaw moved by a whole turn where that brings it within pi of the target's.
void GmCamStateUnwrapYaw(GmCamState* state);
void GmCamStateTurnYaw(GmCamState* state, float delta, bool immediate);
void GmCamStateTurnPitch(GmCamState* state, float delta, bool immediate);
void GmCamStateFaceDirection(GmCamState* state, const float direction[2]);
void GmCamStateZoomBy(GmCamState* state, float delta, bool immediate);
// The target yaw set, persisted and unwrapped.
void GmCamStateSetTargetYaw(GmCamState* state, float yaw);
// The persistent yaw and distance become the targets again, and stay persistent.
void GmCamStateRestorePersistent(GmCamState* state);
// The yaw of the current view, from eye to look-at point (-pi..pi; unset points
// give the yaw of infinities).
float GmCamStateViewYaw(const GmCamState* state);
float GmCamStatePitchForDistance(const GmCamState* state, float distance);
float GmCamStateTerrainPitch(GmCamState* state, const float direction[2], float pitch, float distance, Coord3f lookAt);
float GmCamStateTerrainSlope(GmCamState* state, const float direction[2], float slope, float distance,
                             Coord3f lookAt);
// The controlled character steers along the target yaw (once there is one).
void GmCamStateSteer(const GmCamState* state);
bool GmCamStateAutoTurnBlocked(const GmCamState* state);
// Whether the target yaw lies within a degree of the controlled character's steering.
bool GmCamStateYawOnCharacter(const GmCamState* state);
// With both agents' views there: the target yaw from a toward b and a rate of 3.
bool GmCamStateTension(GmCamState* state, AgentId a, AgentId b, float* rate);

float GmCamApproach(float current, float target, float rate, float seconds);
float GmCamWrapAngle(float angle);
float GmCamApproachAngle(float current, float target, float rate, float seconds, float* delta = nullptr);
void GmCamDampedPointUpdate(GmCamDampedPoint* point, float seconds, float maxSpeed, float rate, Coord3f goal,
                            bool snap);
// Around the reference point by radius, yaw and elevation, at 10 a second.
void GmCamOrbitPointUpdate(GmCamDampedPoint* point, float seconds, Coord3f goal, Coord3f reference);
void GmCamFovApproach(float* current, float* target, float seconds, float fov);
// The eye raised until a sphere of the radius around it rests on the terrain;
// never lowered, and unchanged outside the map.
Coord3f GmCamLiftAboveTerrain(Coord3f eye, float radius);

// ---------------------------------------------------------------------------
// The controllers.

enum : uint32_t {
    CAM_KIND_FOLLOW = 0,
    CAM_KIND_CINEMATIC = 1,
    CAM_KIND_REVOLVE = 2,
    CAM_KIND_FREE = 3,
    CAM_KIND_FOLLOW_HOLD = 4,
    CAM_KIND_FOLLOW_STEER = 5,
    CAM_KIND_FOLLOW_FACING = 6,
    CAM_KIND_OBSERVE = 7,
    CAM_KIND_OVERVIEW = 8,
    CAM_KIND_PAIR = 9,
};

// Skills of effects on the player's character that the camera knows.
const uint32_t GMCAM_SKILL_HIGH_VIEW = 2504;  // raised, advanced look-at point; zoom 400..550; no fade
const uint32_t GMCAM_SKILL_RAISED = 3401;     // look-at point 80 units up
const uint32_t GMCAM_SKILL_NONE = 3422;

class CCamController {
public:
    virtual ~CCamController() = default;
    // Whether a view was produced.
    virtual bool Update(GmCamState& state, float seconds, AgentId agent) = 0;
    virtual void OnEffectAdd(uint32_t skill) { (void)skill; }
    virtual void Detach(GmCamState& state) { (void)state; }
    virtual void Rotate(GmCamState& state, unsigned inputFlags, const float delta[2]);
    virtual void Zoom(GmCamState& state, int steps);
    virtual void OnEffectRemove(uint32_t skill) { (void)skill; }

protected:
    // The default turn, then the character steers along the camera unless
    // the player holds it.
    void SteeringTurn(GmCamState& state, unsigned inputFlags, const float delta[2]);
};

// Builds the controller of a kind. The follow kinds take the focus agent,
// the observer kinds the followed agent and marker.
CCamController* GmCamCreateFollow(GmCamState& state, uint32_t kind, AgentId focusAgent);
CCamController* GmCamCreateCinematic();
CCamController* GmCamCreateRevolve(GmCamState& state, AgentId agent);
CCamController* GmCamCreateFree(GmCamState& state);
CCamController* GmCamCreateObserver(GmCamState& state, uint32_t kind, AgentId agent, uint32_t marker);
CCamController* GmCamCreatePair(GmCamState& state);

// What the camera reads of an agent's view. False, with a log line, when
// there is no view or it stands at no usable point: not finite, or off the map.
struct GmCamAgent {
    Coord3f position;
    float facing[2];  // unit
    float height;
};
bool GmCamReadAgent(AgentId agent, GmCamAgent* out);

// The free camera's key bits and speed scale (they outlive its controllers).
const uint32_t GMCAM_FREE_FORWARD = 0x1, GMCAM_FREE_BACK = 0x2, GMCAM_FREE_SIDE_POS = 0x4, GMCAM_FREE_SIDE_NEG = 0x8,
               GMCAM_FREE_UP = 0x10, GMCAM_FREE_DOWN = 0x20, GMCAM_FREE_PRINT = 0x40, GMCAM_FREE_YAW_POS = 0x80,
               GMCAM_FREE_YAW_NEG = 0x100, GMCAM_FREE_PITCH_POS = 0x200, GMCAM_FREE_PITCH_NEG = 0x400;
uint32_t GmCamFreeGetKeys();
float GmCamFreeGetSpeedScale();
// Posts the view as a chat line.
void GmCamPrintView(const GmCamState& state);

// ---------------------------------------------------------------------------
// The camera object.

// An effect on the player's character, by buff id.
struct GmCamEffect : THashKeyVal<uint32_t> {
    uint32_t skill;
    uint32_t value;
    uint32_t buff;
    THashLink link;
};

struct GmCamera {
    AgentId agent = 0;
    GmCamState state;
    CCamController* m_controller = nullptr;
    float turnRate[2] = {0, 0};
    AgentId fadeAgent = 0;
    uint8_t fadeAlpha = 255;
    AgentId focusAgent = 0;
    Coord3f lastEye = {1, 1, 1};
    Coord3f lastTarget = {0, 0, 0};
    uint32_t marker = 0;
    bool reverse = false;
    float shakeTime = 0;
    float jitterAmplitude = 0;
    float smoothMark = 0;  // the smooth shake's period while it runs
    uint32_t kind = CAM_KIND_FOLLOW;
    float smoothAmplitude = 0, smoothPeriod = 0, smoothPhase = 0;
    Coord3f noise[3] = {};
    THashTable<GmCamEffect, THashKeyVal<uint32_t>> effects{&GmCamEffect::link};
    bool firstPerson = false;  // the follow camera's first-person lock
    float unlockSteps = 0;     // zoom-out steps gathered while locked
    // While the controller's Update runs nothing may replace it: the
    // cinematic reports its script's end here, and the camera clears the
    // mode once Update has returned.
    bool updating = false;
    bool cinematicEnded = false;
};

GmCamera* GmCamGet();
float GmCamGetFov();  // of the game controllers, radians
float GmCamGetRotSpeed();
// Whether an effect of the skill is on the player's character.
bool GmCamHasEffect(uint32_t skill);
