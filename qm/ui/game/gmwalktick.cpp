// The walk controller's per-frame update: the cursor walk, the about face,
// the keys (with their throttle: a request is repeated only when the last
// target comes near or the way drifts from it, and never twice within
// 250 ms) or the mouse look, and the camera's follow mode.
#include <cmath>

#include "base/rtl/rtlmath.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/ui/game/gmcam.h"
#include "qm/ui/game/gmwalk.h"
#include "qm/ui/game/gmwalkint.h"

namespace {

const float TURN_RATE = 2.0943952f;  // radians per second at the full rate: 120 degrees
const float PI = 3.14159265f;
const float WALK_DISTANCE = 768;
const float ABOUT_FACE_DISTANCE = 2;
const unsigned CURSOR_HOLD_MS = 749;   // the left button held longer walks after the cursor
const unsigned CURSOR_AIM_MS = 99;     // and is re-aimed after longer than this
const unsigned ABOUT_FACE_HOLD_MS = 499;
const unsigned MOUSE_TURN_MS = 15;
const unsigned REPEAT_MIN_MS = 250;
const unsigned DRIFT_SLOW_MS = 500;
const float DRIFT_FAST_SQ = 0.268f;  // a request younger than DRIFT_SLOW_MS
const float DRIFT_SLOW_SQ = 0.0003f;
const float NEAR_SQ = 256.0f * 256;
const unsigned PREDICT_MS = 49;

float Unit(bool on) {
    return on ? 1.0f : 0.0f;
}

// The squared distance of the way from the way to the target; +infinity
// without a target to compare with.
float Drift(const float direction[2], const float toTarget[2]) {
    float unit[2];
    if (!IGmWalkNormalize(unit, toTarget))
        return INFINITY;
    const float d[2] = {direction[0] - unit[0], direction[1] - unit[1]};
    return MathVec2Dot(d, d);
}

// Left button held: false when it keeps the rest of the update waiting.
bool CursorWalk(const AgentPoint& position, bool suspended, unsigned now) {
    GmWalkState& w = g_walk;
    if ((w.buttons & 7) != GMWALK_BUTTON_LEFT || !w.pressTime)
        return false;
    const unsigned held = now - w.pressTime;
    if (held > CURSOR_HOLD_MS || (w.cursorWalk && held > CURSOR_AIM_MS)) {
        AgentPoint hit;
        if (!suspended && IGmWalkPickGround(w.cursorPos, &hit)) {
            const float direction[2] = {hit.x - position.x, hit.y - position.y};
            IGmWalkMoveToward(position, direction, WALK_DISTANCE, 1, 0, true);
        }
        IGmWalkSetCursorWalk(true);
        w.pressTime = now ? now : 1;
    }
    return true;
}

void AboutFace(const AgentPoint& position) {
    GmWalkState& w = g_walk;
    w.aboutFace = false;
    float direction[2];
    if (!IGmWalkCameraDirection(direction))
        return;
    direction[0] = -direction[0];
    direction[1] = -direction[1];
    GmWalkSetTurnRate(0);
    IGmWalkMoveToward(position, direction, ABOUT_FACE_DISTANCE, 1, 0, true);
    CharCliControlledSteer(direction);
}

// The character stands still: its view does not move and nothing else drives it.
bool Stands(AgentId agent) {
    Coord3f v;
    AvGetVelocity(&v, agent);
    return v.x == 0 && v.y == 0 && v.z == 0 && !CharCliControlledGetFlag();
}

// The keys: whether they move the character.
bool Keyboard(AgentId agent, const AgentPoint& position, float facing[2], bool suspended, float seconds,
              unsigned now) {
    GmWalkState& w = g_walk;
    const uint32_t* k = w.keys;
    const bool userHold = GmCamIsUserHold();
    const bool strafeTurn = (w.buttons & GMWALK_BUTTON_RIGHT) && !userHold;
    const bool bothButtons = (w.buttons & (GMWALK_BUTTON_LEFT | GMWALK_BUTTON_RIGHT)) ==
                             (GMWALK_BUTTON_LEFT | GMWALK_BUTTON_RIGHT);
    const int forward =
        (k[GMWALK_HOLD_AUTO_RUN] || k[GMWALK_HOLD_FORWARD] || bothButtons) - (k[GMWALK_HOLD_BACKWARD] != 0);
    int lateral = (k[GMWALK_HOLD_LATERAL_PLUS] != 0) - (k[GMWALK_HOLD_LATERAL_MINUS] != 0);
    float turn = 0;
    if (strafeTurn)
        lateral += (k[GMWALK_HOLD_TURN_MINUS] != 0) - (k[GMWALK_HOLD_TURN_PLUS] != 0);
    else if (forward || lateral || Stands(agent))
        turn = Unit(k[GMWALK_HOLD_TURN_PLUS]) - Unit(k[GMWALK_HOLD_TURN_MINUS]);

    if (!forward && !lateral && turn == 0 && !w.lastForward && !w.lastLateral && w.lastTurn == 0)
        return false;  // idle
    if (turn != 0 && w.lastTurn == 0)
        GmCamNoteMove();
    const bool moving = forward || lateral || turn != 0;

    if (!suspended && (forward || lateral) && !w.walking && !userHold) {
        float camera[2];
        if (IGmWalkCameraDirection(camera)) {
            CharCliControlledSteer(camera);
            facing[0] = camera[0];
            facing[1] = camera[1];
        }
    }

    // Turning while moving starts slow and reaches the full rate after a second.
    if (turn == 0) {
        w.turnHold = 0;
    } else if (!forward && !lateral) {
        w.turnHold = INFINITY;
    } else {
        turn *= w.turnHold < 0.5f ? 0.425f : w.turnHold < 0.75f ? 0.565f : w.turnHold < 1.0f ? 0.752f : 1.0f;
        w.turnHold += seconds;
    }

    if (!suspended && turn != 0) {
        const float heading = std::atan2(facing[1], facing[0]) + turn * seconds * TURN_RATE;
        facing[0] = std::cos(heading);
        facing[1] = std::sin(heading);
        CharCliControlledSteer(facing);
    }

    // Forward diagonals weigh forward twice, backward ones alike.
    const float forwardVec[2] = {facing[0] * (float)forward, facing[1] * (float)forward};
    const float lateralVec[2] = {facing[1] * (float)lateral, -facing[0] * (float)lateral};
    float direction[2];
    if (!forward) {
        direction[0] = lateralVec[0];
        direction[1] = lateralVec[1];
    } else if (!lateral) {
        direction[0] = forwardVec[0];
        direction[1] = forwardVec[1];
    } else {
        const float weight = forward > 0 ? 2.0f : 1.0f;
        const float sum[2] = {weight * forwardVec[0] + lateralVec[0], weight * forwardVec[1] + lateralVec[1]};
        if (!IGmWalkNormalize(direction, sum))
            direction[0] = direction[1] = 0;
    }

    const bool rotate = !suspended && turn != w.turnRate;
    const float toTarget[2] = {w.lastTarget.x - position.x, w.lastTarget.y - position.y};
    const unsigned age = now - w.moveTime;
    bool send = false;
    if (forward == w.lastForward && lateral == w.lastLateral && (w.lastTurn == 0 || turn != 0)) {
        if (forward || lateral) {
            const float nearSq = MathVec2Dot(toTarget, toTarget);
            const float threshold = age < DRIFT_SLOW_MS ? DRIFT_FAST_SQ : DRIFT_SLOW_SQ;
            send = rotate || (age >= REPEAT_MIN_MS && (nearSq < NEAR_SQ || Drift(direction, toTarget) >= threshold));
        }
    } else {
        send = true;
    }
    if (rotate)
        GmWalkSetTurnRate(turn);
    if (send) {
        if (!forward && !lateral)
            GmWalkStop();
        else
            IGmWalkMoveToward(position, direction, WALK_DISTANCE, forward, lateral, true);
    } else if (!suspended && (forward || lateral) && age > PREDICT_MS && Drift(direction, toTarget) >= DRIFT_SLOW_SQ) {
        // Between requests the prediction follows the keys.
        IGmWalkMoveToward(position, direction, WALK_DISTANCE, forward, lateral, false);
    }
    if (rotate || send)
        w.moveTime = now;
    w.lastForward = forward;
    w.lastLateral = lateral;
    w.lastTurn = turn;
    return moving;
}

void MouseTurn(const AgentPoint& position, bool suspended, unsigned now) {
    GmWalkState& w = g_walk;
    const bool still = w.mouseDelta[0] == 0 && w.mouseDelta[1] == 0;
    if (!suspended && (!w.mouseTurnTime || now - w.mouseTurnTime > MOUSE_TURN_MS) && !still) {
        Coord3f offset;
        GmCamGetTargetOffset(&offset, false);
        const float heading =
            std::atan2(w.mouseDelta[1], w.mouseDelta[0]) - PI / 2 + std::atan2(offset.y, offset.x);
        const float direction[2] = {std::cos(heading), std::sin(heading)};
        IGmWalkMoveToward(position, direction, WALK_DISTANCE, 1, 0, true);
        w.mouseTurnTime = now ? now : 1;
    }
    if (!w.mouseTurn) {
        IGmWalkSetMouseTurn(true);
    } else if (still) {
        float facing[2];
        if (IGmWalkCameraDirection(facing))
            CharCliControlledSteer(facing);
        IGmWalkSetMouseTurn(false);
        GmWalkStop();
        w.mouseTurnTime = 0;
    }
}

}  // namespace

void GmWalkTick(float seconds) {
    GmWalkState& w = g_walk;
    if (!w.player)
        return;
    const AgentId agent = CharCliPlayerGetAgent(w.player);
    AgentPoint position;
    if (!agent || !AvValidate(agent) || !AgentGetPoint(&position, agent))
        return;
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    const unsigned now = IGmWalkNow();
    const bool suspended = (w.flags & GMWALK_FLAG_SUSPENDED) != 0;
    float facing[2];
    CharCliControlledGetSteerDir(facing);

    bool moving = false;
    if (CursorWalk(position, suspended, now)) {
    } else if (w.aboutFace) {
        AboutFace(position);
    } else if (!w.mouseTurn && w.mouseDelta[0] == 0 && w.mouseDelta[1] == 0) {
        moving = Keyboard(agent, position, facing, suspended, seconds, now);
    } else {
        MouseTurn(position, suspended, now);
    }

    // An about face keeps the walking state a while.
    if (w.aboutFaceTime) {
        if (now - w.aboutFaceTime <= ABOUT_FACE_HOLD_MS)
            moving = true;
        else
            w.aboutFaceTime = 0;
    }
    IGmWalkSetWalking(moving);
}
