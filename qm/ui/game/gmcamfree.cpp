// The free camera of the game master: flown by keys that accelerate while
// held, turned by the mouse, and able to print its view into the chat.
#include <cmath>

#include "base/rtl/rtlmath.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "engine/text/text.h"
#include "qm/agentview/agentview.h"
#include "qm/comm/commcli.h"
#include "qm/ui/game/gmcamint.h"

namespace {

// Flies a point through the map and lets the shared state place the view around it. Key events set
// and clear bits in s_freeCamKeys or change the speed scale; CCamFree::Update reads both each
// frame, turns the view, moves the point and then adjusts the speeds. Bits and scale are kept
// outside the controller and survive its replacement. The constructor changes state flags and the
// terrain budget, and Detach has to run to undo that.
uint32_t s_freeCamKeys;
float s_freeCamSpeedScale = 1;

const float START_SPEED = 50, TOP_SPEED = 5000, SPEED_UP = 1750, SLOW_DOWN = 3500;
// Radians per second for one unit of speed: 50 turns 2.5 degrees per second, 5000 turns 250.
const float TURN_PER_SPEED = 0.00087266468f;  // pi / 3600
const float VERTICAL = 0.2f;
const float FREE_FOV = 1.3089970f;  // 75 degrees, whatever the setting
const uint32_t MOVE_KEYS = 0x3F, TURN_KEYS = 0x780;
const unsigned TERRAIN_BUDGET_FREE = 1, TERRAIN_BUDGET_NORMAL = 0;
const unsigned PRINT_CHANNEL = 10, PRINT_STRING = 8;
const float DEGREES = 57.295776f;
const unsigned KEY_REGISTER_FLAGS = 4;

// Keys and what they set and clear; a key up clears what its key down set.
struct FreeKey {
    unsigned key;
    uint32_t set, clear;
};
// Opposite directions exclude each other: W pressed while S is held sets forward and clears back.
// Releasing W then leaves neither set until another key down of S arrives.
const FreeKey KEYS[] = {
    {26, GMCAM_FREE_DOWN, GMCAM_FREE_UP},
    {27, GMCAM_FREE_UP, GMCAM_FREE_DOWN},
    {50, GMCAM_FREE_PITCH_POS, GMCAM_FREE_PITCH_NEG},   // '2'
    {65, GMCAM_FREE_SIDE_POS, GMCAM_FREE_SIDE_NEG},     // 'A'
    {68, GMCAM_FREE_SIDE_NEG, GMCAM_FREE_SIDE_POS},     // 'D'
    {69, GMCAM_FREE_YAW_NEG, GMCAM_FREE_YAW_POS},       // 'E'
    {81, GMCAM_FREE_YAW_POS, GMCAM_FREE_YAW_NEG},       // 'Q'
    {83, GMCAM_FREE_BACK, GMCAM_FREE_FORWARD},          // 'S'
    {87, GMCAM_FREE_FORWARD, GMCAM_FREE_BACK},          // 'W'
    {90, GMCAM_FREE_PITCH_NEG, GMCAM_FREE_PITCH_POS},   // 'Z'
};
const unsigned KEY_PRINT = 0, KEY_SLOWER = 7, KEY_FASTER = 8;
const float SCALE_STEP = 0.75f;
// The registration order of the game view's keys.
const unsigned REGISTERED[] = {'W', 'A', 'S', 'D', 'Q', 'E', '2', 'Z', 27, 26, KEY_PRINT, KEY_SLOWER, KEY_FASTER};

const FreeKey* FindKey(unsigned key) {
    for (const FreeKey& k : KEYS)
        if (k.key == key)
            return &k;
    return nullptr;
}

// Speeds rise while their keys are held and fall back when none is.
float Accelerate(float speed, bool held, float seconds) {
    // The scale stretches the limits and both rates alike, so reaching top speed takes about 2.8
    // seconds and falling back 1.4 at any scale. At 0.75 the range is 37.5 to 3750.
    const float s = s_freeCamSpeedScale;
    return held ? MathMin(speed + SPEED_UP * seconds * s, TOP_SPEED * s)
                : MathMax(speed - SLOW_DOWN * seconds * s, START_SPEED * s);
}

class CCamFree final : public CCamController {
public:
    // The point begins at the current eye, not at the look-at point, though Update passes it on as
    // the point to look at.
    explicit CCamFree(GmCamState& s) : m_point(s.eye.current) {
        GmCamStateRestorePersistent(&s);
        s.targetHeight = 0;
        s.flags |= CAM_FLAG_NO_SIGHT_PULL | CAM_FLAG_NO_TERRAIN_PITCH;
        if (MapIsCreated())
            MapSetTerrainBudget(TERRAIN_BUDGET_FREE);
    }
    bool Update(GmCamState& s, float dt, AgentId agent) override {
        // The agent is not followed, yet without a valid one there is no view.
        if (!agent || !AvValidate(agent))
            return false;
        // A camera that has no eye yet starts over the followed agent.
        if (!std::isfinite(m_point.x + m_point.y + m_point.z)) {
            // The test adds the coordinates because one NaN or infinite component makes the whole
            // sum non-finite.
            GmCamAgent a;
            if (!GmCamReadAgent(agent, &a))
                return false;
            m_point = a.position;
        }
        const uint32_t k = s_freeCamKeys;
        const float turn = dt * m_turnSpeed * TURN_PER_SPEED;
        if (k & GMCAM_FREE_YAW_POS)
            GmCamStateTurnYaw(&s, turn, true);
        if (k & GMCAM_FREE_YAW_NEG)
            GmCamStateTurnYaw(&s, -turn, true);
        if (k & GMCAM_FREE_PITCH_POS)
            GmCamStateTurnPitch(&s, turn, true);
        if (k & GMCAM_FREE_PITCH_NEG)
            GmCamStateTurnPitch(&s, -turn, true);
        // Moves at the speed left by the previous frame, so Accelerate takes effect one frame
        // later and a press from rest begins at the start speed.
        Move(s, k, m_moveSpeed * dt);
        m_moveSpeed = Accelerate(m_moveSpeed, k & MOVE_KEYS, dt);
        m_turnSpeed = Accelerate(m_turnSpeed, k & TURN_KEYS, dt);
        s.minDistance = 25;
        s.maxDistance = 900;
        // The print bit stays set while the key is held; m_printed limits it to one line per press
        // and is rearmed on release.
        if (!(k & GMCAM_FREE_PRINT))
            m_printed = false;
        else if (!m_printed) {
            GmCamPrintView(s);
            m_printed = true;
        }
        // There is no character's facing to pass on, so a fixed unit direction is used.
        const float east[2] = {1, 0};
        GmCamStateUpdate(&s, dt, 6, m_point, east, FREE_FOV);
        return true;
    }
    void Detach(GmCamState& s) override {
        // Asked again because the map may have gone since the constructor ran.
        if (MapIsCreated())
            MapSetTerrainBudget(TERRAIN_BUDGET_NORMAL);
        s.flags &= ~(CAM_FLAG_NO_SIGHT_PULL | CAM_FLAG_NO_TERRAIN_PITCH);
    }
    void Rotate(GmCamState& s, unsigned flags, const float delta[2]) override { SteeringTurn(s, flags, delta); }
    void Zoom(GmCamState& s, int steps) override {
        CCamController::Zoom(s, steps);
        GmCamStateSteer(&s);
    }

    Coord3f m_point;
    float m_moveSpeed = START_SPEED;
    float m_turnSpeed = START_SPEED;
    bool m_printed = false;

private:
    // Along the view, sideways to it, and up or down at a fifth of the speed.
    void Move(const GmCamState& s, uint32_t k, float step) {
        const Coord3f d = s.lookAt.current - s.eye.current;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // When eye and look-at point coincide there is no direction, and dividing by the length
        // would spoil m_point for good. The vertical keys need no direction and work regardless.
        if (length > 0 && std::isfinite(length)) {
            const Coord3f u = d * (1 / length);
            if (k & GMCAM_FREE_FORWARD)
                m_point = m_point + u * step;
            if (k & GMCAM_FREE_BACK)
                m_point = m_point - u * step;
            // The horizontal part of the view turned by 90 degrees: (1, 0) gives (0, 1). It is not
            // normalized again, so a steep view moves sideways more slowly, at half speed when
            // looking down by 60 degrees.
            if (k & GMCAM_FREE_SIDE_POS)
                m_point = m_point + Coord3f{-u.y, u.x, 0} * step;
            if (k & GMCAM_FREE_SIDE_NEG)
                m_point = m_point - Coord3f{-u.y, u.x, 0} * step;
        }
        // z grows downward, so up subtracts; a step of 10 moves the point by 2.
        if (k & GMCAM_FREE_UP)
            m_point.z -= step * VERTICAL;
        if (k & GMCAM_FREE_DOWN)
            m_point.z += step * VERTICAL;
    }
};

}  // namespace

CCamController* GmCamCreateFree(GmCamState& state) {
    return new CCamFree(state);
}

uint32_t GmCamFreeGetKeys() {
    return s_freeCamKeys;
}

float GmCamFreeGetSpeedScale() {
    return s_freeCamSpeedScale;
}

void GmCamFreeRegisterKeys(FrameId frame) {
    for (unsigned key : REGISTERED)
        FrameRegisterKey(frame, key, KEY_REGISTER_FLAGS);
}

void GmCamFreeKeyDown(unsigned key, bool* handled) {
    *handled = false;
    if (key == KEY_PRINT) {
        s_freeCamKeys |= GMCAM_FREE_PRINT;  // not reported: the key goes on to the game
        return;
    }
    if (key == KEY_SLOWER || key == KEY_FASTER) {
        // The two keys undo each other: 1 * 0.75 / 0.75 is 1 again. Their key up is not in KEYS
        // and comes back unhandled.
        s_freeCamSpeedScale = key == KEY_SLOWER ? s_freeCamSpeedScale * SCALE_STEP : s_freeCamSpeedScale / SCALE_STEP;
        *handled = true;
        return;
    }
    if (const FreeKey* k = FindKey(key)) {
        s_freeCamKeys = (s_freeCamKeys | k->set) & ~k->clear;
        *handled = true;
    }
}

void GmCamFreeKeyUp(unsigned key, bool* handled) {
    *handled = false;
    if (key == KEY_PRINT) {
        s_freeCamKeys &= ~GMCAM_FREE_PRINT;
        return;
    }
    if (const FreeKey* k = FindKey(key)) {
        s_freeCamKeys &= ~k->set;
        *handled = true;
    }
}

void GmCamPrintView(const GmCamState& s) {
    const Coord3f T = s.lookAt.current, E = s.eye.current;
    const Coord3f d = T - E;
    float distance = d.x * d.x + d.y * d.y + d.z * d.z;
    MathSqrt(&distance);
    // The heading from the look-at point to the eye: taking off pi gives -360 to 0, and the step
    // below makes it positive. A view along +x gives -180, printed as 180.
    float yaw = (std::atan2(d.y, d.x) - GMCAM_PI) * DEGREES;
    if (yaw < 0)
        yaw += 360;
    // Positive when the eye is above: look-at z 0, eye z -200 and distance 400 give asin(0.5), 30
    // degrees.
    const float pitch = std::asin((T.z - E.z) / distance) * DEGREES;
    wchar_t line[256];
    StrPrintf(line, 256,
              L"TargetPos: (%.0f, %.0f, %.0f)    CameraPos: (%.0f, %0.f, %0.f)    Angle: (%.0f, %.0f)    "
              L"ViewDistance: (%.0f)    Fov: (%.0f)",
              (double)T.x, (double)T.y, (double)T.z, (double)E.x, (double)E.y, (double)E.z, (double)yaw, (double)pitch,
              (double)distance, (double)(s.fov * DEGREES));
    // No count is passed to TextEncodeParams; the empty entry ends the list.
    const TextParam params[] = {{TEXT_PARAM_STR1, 0, line}, {}};
    CommCliPostText(PRINT_CHANNEL, TextEncodeParams(PRINT_STRING, params));
}
