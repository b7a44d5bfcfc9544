// The walk controller's state and input: the held keys and their double
// taps, the buttons, the cursor and the mouse look, and the requests that
// go out at once (ground points, stops, rotations). The per-frame update is
// in gmwalktick.cpp.
#include "qm/ui/game/gmwalk.h"

#include <cmath>

#include "base/rtl/rtlmath.h"
#include "base/rtl/time.h"
#include "engine/gr/grxform.h"
#include "engine/map/map.h"
#include "engine/map/mapparams.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclimove.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/gmcam.h"
#include "qm/ui/game/gmwalkint.h"
#include "qm/ui/game/gmwalktest.h"

// Turns key commands, mouse buttons, cursor and mouse look into held state in g_walk, which
// GmWalkTick reads to move the character. Most input handlers just record, and the ones that must
// act at once (a ground click, the end of a cursor walk, a suspension) send a request or run a
// tick themselves. Movement input lifts the suspended flag that an action sets. lastTarget is
// shared with the update: it holds back repeated targets until GmWalkStop clears it. Camera modes
// change through SetMode, which keeps each flag in g_walk in step with the camera.
GmWalkState g_walk;

namespace {

const unsigned DOUBLE_TAP_MS = 200;
const float CURSOR_MOVE_MIN_SQ = 1.0e-6f;  // squared: a move under about half a pixel is none

FGmWalkHeld s_heldProc = nullptr;
FGmWalkClock s_clockProc = nullptr;

// Kept in step with the switches in GmWalkKeyDown and GmWalkKeyUp. GMWALK_KEY_CAMERA_HOLD is
// absent here and comes back from both as not handled.
const unsigned KEYS[] = {GMWALK_KEY_LATERAL_MINUS, GMWALK_KEY_LATERAL_PLUS, GMWALK_KEY_TURN_PLUS,
                         GMWALK_KEY_TURN_MINUS,    GMWALK_KEY_BACKWARD,     GMWALK_KEY_FORWARD,
                         GMWALK_KEY_ABOUT_FACE,    GMWALK_KEY_AUTO_RUN};

// Whether any key bound to the command is down.
bool Held(unsigned command) {
    if (s_heldProc)
        return s_heldProc(command);
    unsigned index = 0, osKey = 0;
    while (FrameKeyToOsKey(command, &index, &osKey)) {
        if (FrameIsKeyDown(osKey))
            return true;
    }
    return false;
}

// Zero means "no time" in pressTime and aboutFaceTime, so a clock reading of 0 is stored as 1, a
// millisecond off at worst.
unsigned NowNonZero() {
    const unsigned now = IGmWalkNow();
    return now ? now : 1;
}

// A double tap's latch, cleared 0.2 s after it was set.
bool Latched(unsigned index) {
    GmWalkState& w = g_walk;
    // A latch set at 1000 still counts at 1199 and is gone at 1200. The unsigned difference also
    // holds when the clock wraps: set at 0xFFFFFFF0 and read at 0x10, it gives 32 ms.
    if (w.keyLatch[index] && IGmWalkNow() - w.keyLatchTime[index] >= DOUBLE_TAP_MS)
        w.keyLatch[index] = 0;
    return w.keyLatch[index] != 0;
}

void Latch(unsigned index) {
    g_walk.keyLatch[index] = 1;
    g_walk.keyLatchTime[index] = IGmWalkNow();
}

void Unlatch(unsigned index) {
    g_walk.keyLatch[index] = 0;
}

void ClearSuspension() {
    g_walk.flags &= ~GMWALK_FLAG_SUSPENDED;
}

// Leaves exactly one of forward and auto run set, whichever path it takes.
void ForwardDown() {
    GmWalkState& w = g_walk;
    w.keys[GMWALK_HOLD_BACKWARD] = 0;
    if (!(w.flags & GMWALK_FLAG_DOUBLE_TAP)) {
        w.keys[GMWALK_HOLD_FORWARD] = 1;
        w.keys[GMWALK_HOLD_AUTO_RUN] = 0;
    } else if (Latched(GMWALK_HOLD_FORWARD)) {
        // Using up the latch makes a third quick tap the first of a new pair: taps at 0, 100 and
        // 180 ms hold forward, start the run, then go back to plain forward.
        Unlatch(GMWALK_HOLD_FORWARD);
        // The run is held apart from the key, so letting the key go, which clears forward, does
        // not end it.
        w.keys[GMWALK_HOLD_AUTO_RUN] = 1;
        w.keys[GMWALK_HOLD_FORWARD] = 0;
    } else {
        Latch(GMWALK_HOLD_FORWARD);
        w.keys[GMWALK_HOLD_FORWARD] = 1;
        w.keys[GMWALK_HOLD_AUTO_RUN] = 0;
    }
}

void BackwardDown() {
    GmWalkState& w = g_walk;
    if (w.flags & GMWALK_FLAG_DOUBLE_TAP) {
        if (Latched(GMWALK_HOLD_BACKWARD)) {
            // The second tap turns about instead of holding backward; GmWalkAboutFace also uses up
            // the latch.
            GmWalkAboutFace();
            return;
        }
        Latch(GMWALK_HOLD_BACKWARD);
    }
    w.keys[GMWALK_HOLD_BACKWARD] = 1;
    w.keys[GMWALK_HOLD_AUTO_RUN] = 0;
    w.keys[GMWALK_HOLD_FORWARD] = 0;
}

// One of a pair of opposite keys went down: it holds, the other lets go.
void PairDown(unsigned on, unsigned off) {
    g_walk.keys[on] = 1;
    g_walk.keys[off] = 0;
}

// One of a pair went up: the other holds again when a key of its command is down.
void PairUp(unsigned off, unsigned other, unsigned otherCommand) {
    g_walk.keys[off] = 0;
    // Asks the keyboard because PairDown zeroed the other key's state although it may still be
    // down. Hold lateral minus, press and release lateral plus: the step to the minus side
    // resumes.
    g_walk.keys[other] = Held(otherCommand);
}

// The flag records what the camera was last told, so the update can set a mode each frame and the
// camera hears of changes alone. Writing a flag directly would leave the two out of step.
void SetMode(unsigned mode, bool* state, bool on) {
    if (*state != on)
        GmCamSetMode(mode, on);
    *state = on;
}

// The ray under a point of the view, through its current projection.
bool ScreenRay(const float point[2], float origin[3], float direction[3]) {
    const Coord3f nearPoint = GrTransformUnproject(point[0], point[1], false);
    const Coord3f farPoint = GrTransformUnproject(point[0], point[1], true);
    const float d[3] = {farPoint.x - nearPoint.x, farPoint.y - nearPoint.y, farPoint.z - nearPoint.z};
    const float lengthSq = MathVec3Dot(d, d);
    // A coordinate that is not finite in either point makes lengthSq infinite or NaN, so the far
    // point needs no test of its own. Zero length must be refused before the division below.
    if (!std::isfinite(lengthSq) || !(lengthSq > 0) || !std::isfinite(nearPoint.x) || !std::isfinite(nearPoint.y) ||
        !std::isfinite(nearPoint.z))
        return false;
    const float scale = 1 / std::sqrt(lengthSq);
    origin[0] = nearPoint.x;
    origin[1] = nearPoint.y;
    origin[2] = nearPoint.z;
    for (unsigned i = 0; i < 3; ++i)
        direction[i] = d[i] * scale;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared with the update.

bool IGmWalkPickGround(const float point[2], AgentPoint* out) {
    float origin[3], direction[3], hit[3];
    unsigned plane = 0;
    // The order matters: the map must exist and the ray be valid before the query. On failure the
    // output is left untouched.
    if (!MapIsCreated() || !ScreenRay(point, origin, direction) || !MapQueryRay(origin, direction, hit, &plane))
        return false;
    if (!std::isfinite(hit[0]) || !std::isfinite(hit[1]))
        return false;
    *out = {hit[0], hit[1], plane, 0};
    return true;
}

bool IGmWalkNormalize(float out[2], const float v[2]) {
    const float lengthSq = MathVec2Dot(v, v);
    // Components around 1e20 overflow the square to infinity and are refused too. The update's
    // Drift relies on this: after a stop lastTarget is infinite, and the way to it has no
    // direction.
    if (!std::isfinite(lengthSq) || !(lengthSq > 0))
        return false;
    MathVec2NormalizeFast(out, v);
    return true;
}

bool IGmWalkCameraDirection(float out[2]) {
    Coord3f offset;
    GmCamGetTargetOffset(&offset, false);
    // Height is dropped, so a camera straight above or below its target gives no direction and the
    // result is false.
    const float v[2] = {offset.x, offset.y};
    return IGmWalkNormalize(out, v);
}

void IGmWalkMoveToward(const AgentPoint& position, const float direction[2], float distance, int forward, int lateral,
                       bool send) {
    float unit[2];
    if (!IGmWalkNormalize(unit, direction))
        return;
    GmWalkState& w = g_walk;
    // The direction's own length does not count: from (100, 50) with direction (0, 3) and distance
    // 768 the target is about (100, 818).
    const float x = position.x + unit[0] * distance, y = position.y + unit[1] * distance;
    if (x == w.lastTarget.x && y == w.lastTarget.y && w.lastTarget.plane == GMWALK_PLANE_KEYS)
        return;
    // A target that was merely predicted must not be remembered, or the real request for the same
    // point would be taken for a repeat and dropped.
    if (send)
        w.lastTarget = {x, y, GMWALK_PLANE_KEYS, 0};
    CharCliRequestMoveToPoint(unit, distance, forward, lateral, send);
}

void IGmWalkEndCursorWalk() {
    GmWalkState& w = g_walk;
    float facing[2];
    // Steers while the camera mode is still on. Without a usable camera direction the steering is
    // skipped, but the mode ends all the same.
    if (IGmWalkCameraDirection(facing))
        CharCliControlledSteer(facing);
    SetMode(CAM_MODE_FOLLOW_FACING, &w.cursorWalk, false);
}

void IGmWalkSetWalking(bool on) {
    SetMode(CAM_MODE_FOLLOW_STEER, &g_walk.walking, on);
}

void IGmWalkSetMouseTurn(bool on) {
    SetMode(CAM_MODE_FOLLOW_HOLD, &g_walk.mouseTurn, on);
}

void IGmWalkSetCursorWalk(bool on) {
    SetMode(CAM_MODE_FOLLOW_FACING, &g_walk.cursorWalk, on);
}

unsigned IGmWalkNow() {
    return s_clockProc ? s_clockProc() : TimeGetMs();
}

// ---------------------------------------------------------------------------
// Life.

void GmWalkReset() {
    // Flags, player, last target and turn rate survive a reset. So do lastForward and lastLateral,
    // which lets a later keyboard tick notice that movement ended and send the stop.
    GmWalkState& w = g_walk;
    for (unsigned i = 0; i < GMWALK_HOLDS; ++i)
        w.keys[i] = w.keyLatch[i] = 0;
    w.aboutFace = false;
    w.aboutFaceTime = 0;
    w.cursorPos[0] = w.cursorPos[1] = 0;
    w.buttons = 0;
    w.pressTime = 0;
    w.mouseDelta[0] = w.mouseDelta[1] = 0;
    w.mouseTurnTime = 0;
    IGmWalkSetWalking(false);
    IGmWalkSetCursorWalk(false);
    IGmWalkSetMouseTurn(false);
}

void GmWalkShutdown() {
    // Must come before the state is replaced: with the mode flags already false, SetMode would see
    // no change and leave the camera in its old modes.
    GmWalkReset();
    // A new view starts from nothing: no options, no player, and no last
    // request or rotation that could hold back the first of the next map.
    g_walk = GmWalkState();
}

void GmWalkSetPlayer(uint32_t player) {
    GmWalkReset();
    g_walk.player = player;
}

void GmWalkSetDoubleTap(bool on) {
    GmWalkState& w = g_walk;
    if (on) {
        w.flags |= GMWALK_FLAG_DOUBLE_TAP;
        return;
    }
    w.flags &= ~GMWALK_FLAG_DOUBLE_TAP;
    for (unsigned i = 0; i < GMWALK_HOLDS; ++i)
        w.keyLatch[i] = 0;
}

void GmWalkRegisterKeys(FrameId frame) {
    if (MissionCliIsObserver())
        return;
    for (unsigned key : KEYS)
        FrameRegisterKey(frame, key, FRAME_KEY_ANY_MODIFIERS);
}

// ---------------------------------------------------------------------------
// Input.

void GmWalkKeyDown(unsigned key, bool* handled) {
    GmWalkState& w = g_walk;
    *handled = true;
    switch (key) {
        case GMWALK_KEY_LATERAL_MINUS: PairDown(GMWALK_HOLD_LATERAL_MINUS, GMWALK_HOLD_LATERAL_PLUS); break;
        case GMWALK_KEY_LATERAL_PLUS: PairDown(GMWALK_HOLD_LATERAL_PLUS, GMWALK_HOLD_LATERAL_MINUS); break;
        case GMWALK_KEY_TURN_PLUS: PairDown(GMWALK_HOLD_TURN_PLUS, GMWALK_HOLD_TURN_MINUS); break;
        case GMWALK_KEY_TURN_MINUS: PairDown(GMWALK_HOLD_TURN_MINUS, GMWALK_HOLD_TURN_PLUS); break;
        case GMWALK_KEY_BACKWARD: BackwardDown(); break;
        case GMWALK_KEY_FORWARD: ForwardDown(); break;
        case GMWALK_KEY_ABOUT_FACE: GmWalkAboutFace(); break;
        case GMWALK_KEY_AUTO_RUN:
            w.keys[GMWALK_HOLD_AUTO_RUN] = !w.keys[GMWALK_HOLD_AUTO_RUN];
            // Cleared whichever way the toggle goes, so switching the run off does not fall back
            // to a forward key that is still down.
            w.keys[GMWALK_HOLD_FORWARD] = w.keys[GMWALK_HOLD_BACKWARD] = 0;
            break;
        // Returns before the suspension is lifted, so an unrelated key does not take the character
        // back from an action.
        default: *handled = false; return;
    }
    ClearSuspension();
}

// Unlike a press, a release leaves the suspension alone.
void GmWalkKeyUp(unsigned key, bool* handled) {
    *handled = true;
    switch (key) {
        case GMWALK_KEY_LATERAL_MINUS:
            PairUp(GMWALK_HOLD_LATERAL_MINUS, GMWALK_HOLD_LATERAL_PLUS, GMWALK_KEY_LATERAL_PLUS);
            break;
        case GMWALK_KEY_LATERAL_PLUS:
            PairUp(GMWALK_HOLD_LATERAL_PLUS, GMWALK_HOLD_LATERAL_MINUS, GMWALK_KEY_LATERAL_MINUS);
            break;
        case GMWALK_KEY_TURN_PLUS: PairUp(GMWALK_HOLD_TURN_PLUS, GMWALK_HOLD_TURN_MINUS, GMWALK_KEY_TURN_MINUS); break;
        case GMWALK_KEY_TURN_MINUS: PairUp(GMWALK_HOLD_TURN_MINUS, GMWALK_HOLD_TURN_PLUS, GMWALK_KEY_TURN_PLUS); break;
        case GMWALK_KEY_BACKWARD: PairUp(GMWALK_HOLD_BACKWARD, GMWALK_HOLD_FORWARD, GMWALK_KEY_FORWARD); break;
        case GMWALK_KEY_FORWARD: PairUp(GMWALK_HOLD_FORWARD, GMWALK_HOLD_BACKWARD, GMWALK_KEY_BACKWARD); break;
        // These two act on the press; the release is claimed but changes nothing.
        case GMWALK_KEY_ABOUT_FACE:
        case GMWALK_KEY_AUTO_RUN: break;
        default: *handled = false; break;
    }
}

void GmWalkSetMouseLook(const float vector[2]) {
    GmWalkState& w = g_walk;
    ClearSuspension();
    // One bad component zeroes both, which the update reads as the end of mouse turning.
    const bool finite = std::isfinite(vector[0]) && std::isfinite(vector[1]);
    w.mouseDelta[0] = finite ? vector[0] : 0;
    w.mouseDelta[1] = finite ? vector[1] : 0;
}

void GmWalkCursorMoved(const float point[2]) {
    GmWalkState& w = g_walk;
    const float dx = point[0] - w.cursorPos[0], dy = point[1] - w.cursorPos[1];
    // Written as a negated comparison so that NaN is refused too. A step of 0.0005 (2.5e-7
    // squared) is ignored and one of 0.002 (4e-6) counts. The stored position stays put on a
    // refusal, so slow movement adds up until it passes.
    if (!(dx * dx + dy * dy >= CURSOR_MOVE_MIN_SQ))
        return;
    w.cursorPos[0] = point[0];
    w.cursorPos[1] = point[1];
    if (!(w.buttons & GMWALK_BUTTON_LEFT))
        return;
    // After GmWalkBeginCursorWalk the hold is timed from the first cursor movement, not from the
    // press; the update starts no cursor walk while this is 0.
    if (!w.pressTime)
        w.pressTime = NowNonZero();
    ClearSuspension();
    w.keys[GMWALK_HOLD_AUTO_RUN] = 0;
}

void GmWalkClickGround(const float point[2]) {
    GmWalkState& w = g_walk;
    if (!w.player)
        return;
    // Run for its immediate tick, which can send the stop for a dropped auto run before the new
    // target goes out. The flag is lifted again at once because a suspended cursor walk sends no
    // targets.
    GmWalkSuspend();
    ClearSuspension();
    w.buttons |= GMWALK_BUTTON_LEFT;
    w.cursorPos[0] = point[0];
    w.cursorPos[1] = point[1];
    // A button held from 5000 turns into a cursor walk at 5750. This holds even when the click
    // itself finds no ground below.
    w.pressTime = NowNonZero();
    w.keys[GMWALK_HOLD_AUTO_RUN] = 0;
    w.aboutFace = false;
    AgentPoint hit;
    if (!IGmWalkPickGround(point, &hit))
        return;
    AvSelectSetGroundMarker(hit);
    GmWalkMoveToGroundPoint(hit);
}

void GmWalkBeginCursorWalk() {
    GmWalkState& w = g_walk;
    if (!w.player)
        return;
    ClearSuspension();
    w.buttons |= GMWALK_BUTTON_LEFT;
    w.cursorPos[0] = w.cursorPos[1] = 0;
    w.pressTime = 0;
    // A pending about face would otherwise wait behind the cursor walk and turn the character once
    // the button goes up.
    w.aboutFace = false;
    w.keys[GMWALK_HOLD_AUTO_RUN] = 0;
}

void GmWalkButtonsChanged(unsigned buttons, bool press) {
    GmWalkState& w = g_walk;
    // The left bit means "the left button walks" and is never taken from the argument: a stored 0
    // with 0x1 passed stays 0, while a stored 0x1 with 0x5 passed becomes 0x5.
    w.buttons = (w.buttons & GMWALK_BUTTON_LEFT) | (buttons & (GMWALK_BUTTON_MIDDLE | GMWALK_BUTTON_RIGHT));
    if (press)
        ClearSuspension();
    else if (w.flags & GMWALK_FLAG_SUSPENDED)
        return;
    // A second button ends the cursor walk, but the left bit stays, so left and right together can
    // go on as forward in the keyboard update.
    if ((w.buttons & (GMWALK_BUTTON_MIDDLE | GMWALK_BUTTON_RIGHT)) && w.cursorWalk) {
        IGmWalkEndCursorWalk();
        GmWalkStop();
    }
}

void GmWalkLeftButtonUp() {
    GmWalkState& w = g_walk;
    w.buttons &= ~GMWALK_BUTTON_LEFT;
    w.cursorPos[0] = w.cursorPos[1] = 0;
    w.pressTime = 0;
    // A short click never became a cursor walk, so its release lets the walk to the clicked point
    // go on. Under suspension a stop would cut off whatever drives the character.
    if ((w.flags & GMWALK_FLAG_SUSPENDED) || !w.cursorWalk)
        return;
    IGmWalkEndCursorWalk();
    GmWalkStop();
}

void GmWalkSuspend() {
    g_walk.flags |= GMWALK_FLAG_SUSPENDED;
    g_walk.keys[GMWALK_HOLD_AUTO_RUN] = 0;
    // The flag and the cleared auto run must be in place before this tick, which acts on them now
    // instead of at the next frame. Zero seconds means no turning is added.
    GmWalkTick(0);
}

void GmWalkStopAutoRun() {
    g_walk.keys[GMWALK_HOLD_AUTO_RUN] = 0;
}

void GmWalkAboutFace() {
    GmWalkState& w = g_walk;
    Unlatch(GMWALK_HOLD_BACKWARD);
    // Refused while a button is held, though the backward latch is already forgotten.
    if (w.buttons & (GMWALK_BUTTON_LEFT | GMWALK_BUTTON_MIDDLE | GMWALK_BUTTON_RIGHT))
        return;
    // Recorded here and carried out by the next tick that gets to it; the time keeps the walking
    // camera mode on for a while afterwards.
    w.aboutFace = true;
    w.aboutFaceTime = NowNonZero();
}

// ---------------------------------------------------------------------------
// Requests.

void GmWalkMoveToPoint(const AgentPoint& point) {
    if (!g_walk.player)
        return;
    // The suspension's tick may send a stop, so it has to run before the request or it would
    // cancel it.
    GmWalkSuspend();
    GmWalkMoveToGroundPoint(point);
}

void GmWalkMoveToGroundPoint(const AgentPoint& point) {
    AgentPoint& last = g_walk.lastTarget;
    // The plane counts as well: the same x and y on another plane is a new target.
    if (point.x == last.x && point.y == last.y && point.plane == last.plane)
        return;
    last = point;
    CharCliRequestMoveToGroundPoint(point);
}

void GmWalkStop() {
    // Infinity matches no real point, so the place last asked for can be requested again after a
    // stop.
    g_walk.lastTarget = {INFINITY, INFINITY, 0, 0};
    CharCliRequestStopAction();
}

void GmWalkSetTurnRate(float rate) {
    if (rate == g_walk.turnRate)
        return;
    g_walk.turnRate = rate;
    CharCliControlledRotate(rate);
}

// Leaves lastTarget alone and does not look at the player, so the repeat filter plays no part and
// each call that hits ground sends a request.
void GmWalkGmMoveToCursor(const float point[2]) {
    AgentPoint hit;
    if (IGmWalkPickGround(point, &hit))
        CharCliRequestMoveToMapPoint(hit);
}

void GmWalkGmMoveToStart(unsigned index) {
    if (!MapIsCreated())
        return;
    // An index without a start point gives null, and nothing is sent.
    if (const MapMissionStart* start = MapGetMissionStart(1, index))
        CharCliRequestMoveToMapPoint({start->x, start->y, 0, 0});
}

// ---------------------------------------------------------------------------
// Test seams.

void GmWalkTestSetHeldProc(FGmWalkHeld proc) {
    // Held outside g_walk, so neither a reset nor a shutdown removes it; a test has to set null
    // itself.
    s_heldProc = proc;
}

void GmWalkTestSetClock(FGmWalkClock proc) {
    s_clockProc = proc;
}
