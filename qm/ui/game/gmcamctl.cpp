// The controllers' shared turn and zoom, what they read of an agent, and
// the cinematic, revolve and pair controllers.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/map.h"
#include "qm/agentview/agentview.h"
#include "qm/agentview/avchardata.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/cinematic/cli/cinematiccli.h"
#include "qm/ui/game/gmcamint.h"

namespace {

// Turns the player's drags and wheel notches into changes of the shared camera state, and supplies
// three controllers that drive it each frame. Two of them read the agent through GmCamReadAgent,
// set limits and goals in GmCamState and leave the smoothing to GmCamStateUpdate; the cinematic
// takes its view from the script instead. An Update that returns false has produced no view, so
// the last one stays. The state outlives each controller: what one leaves in it, the next one
// finds.
const float ZOOM_STEP = 93.75f;  // a notch of the wheel
const float ZOOM_DRAG = 750;     // a unit of zoom drag
const float PAIR_TURN = -0.2007129f;  // -11.5 degrees
const uint32_t AV_MASK_PAIR_PARTNER = 0x80, AV_MASK_PAIR_FALLBACK = 0x8;
const uint32_t CHAR_STATUS_DEAD = 0x10;

// Called before the default turn or zoom, so that the input acts on a free pitch. Other pitch
// modes stay as they are.
void ToFreePitch(GmCamState& s) {
    if (s.pitchMode == CAM_PITCH_FROM_DISTANCE)
        s.pitchMode = CAM_PITCH_FREE;
}

// ---------------------------------------------------------------------------
// The cinematic: the script's camera writes the points directly.

class CCamCinematic final : public CCamController {
public:
    bool Update(GmCamState& s, float seconds, AgentId) override {
        // Without a script the view stays where it is.
        Coord3f eye = s.eye.current, target = s.lookAt.current;
        float fov = s.fov;
        uint32_t flags = 0;
        CinematicCliUpdateCamera(seconds, &eye, &target, &fov, &flags);
        ASSERT_TEXT(fov != 0.0f, "fov != 0.0f");
        // The eye reflected through the look-at point in the ground plane, its height kept: eye
        // (100, 0, -50) and target (0, 0, 0) give (-100, 0, -50).
        const Coord3f mirror = {2 * target.x - eye.x, 2 * target.y - eye.y, eye.z};
        if (!(flags & CINEMATIC_CAMERA_BLEND)) {
            // A cut: both halves of each point get the same value, so no motion from before the
            // cut is left to smooth out.
            s.eye = {eye, eye};
            s.reverseEye = {mirror, mirror};
            s.lookAt = {target, target};
            s.fov = s.targetFov = fov;
        } else {
            GmCamOrbitPointUpdate(&s.eye, seconds, eye, target);
            GmCamOrbitPointUpdate(&s.reverseEye, seconds, mirror, target);
            GmCamDampedPointUpdate(&s.lookAt, seconds, GMCAM_UNSET, 10, target, true);
            GmCamFovApproach(&s.fov, &s.targetFov, seconds, fov);
        }
        // The camera clears the mode once this returns: the mode change
        // replaces this controller.
        if (flags & CINEMATIC_CAMERA_ENDED)
            GmCamGet()->cinematicEnded = true;
        return true;
    }
    void Rotate(GmCamState&, unsigned, const float[2]) override {}
    void Zoom(GmCamState&, int) override {}
};

// ---------------------------------------------------------------------------
// The revolve: the camera slowly circles the dead character.

class CCamRevolve final : public CCamController {
public:
    CCamRevolve(GmCamState& s, AgentId agent) {
        const float view = GmCamStateViewYaw(&s);
        float facing[2];
        AvGetFacing2D(facing, agent);
        // Comparing two tests copes with the wrap at pi: for view 3.0 and facing -3.0 the
        // difference of 6.0 exceeds pi and view < f is false too, so the direction is +1, a way of
        // 0.28 rad instead of 6.0.
        const float f = std::atan2(facing[1], facing[0]);
        // The shorter way from the view's yaw toward the facing.
        m_direction = (view < f) == (std::fabs(f - view) < GMCAM_PI) ? 1.0f : -1.0f;
        s.minDistance = 150;
        s.flags &= ~CAM_FLAG_PERSIST;
        s.minPitch = 0.2617994f;
        s.maxPitch = 0.7853982f;
        s.pitchMode = CAM_PITCH_FROM_DISTANCE;
        s.curveMinDist = 150;
        s.curveMaxDist = 700;
        s.targetHeight = 0;
        s.targetYaw = view;
        s.targetDistance = 700;
        GmCamStateUnwrapYaw(&s);
    }
    bool Update(GmCamState& s, float seconds, AgentId agent) override {
        GmCamAgent a;
        if (!GmCamReadAgent(agent, &a))
            return false;
        // 0.04 rad per second is a full circle in about 157 seconds.
        if (m_revolving != 0)
            GmCamStateTurnYaw(&s, seconds * 0.04f * m_direction, false);
        AvCharStatus status = {};
        AvCharGetStatus(agent, &status);
        // A dead character is looked at on the ground; once alive, the point rises to 0.92 of its
        // height (negative is up). m_height stops exactly at the goal: at height 80 it goes from 0
        // to -73.6 in about 0.74 seconds.
        const float goal = status.status & CHAR_STATUS_DEAD ? 0 : -0.92f * a.height;
        const float step = 100 * seconds;
        m_height = goal > m_height ? MathMin(goal, m_height + step) : MathMax(goal, m_height - step);
        s.targetHeight = m_height;
        GmCamStateUpdate(&s, seconds, 0.2f, a.position, a.facing, GmCamGetFov());
        return true;
    }
    // The near limit is shared state; 150 would otherwise stay until another controller sets its
    // own.
    void Detach(GmCamState& s) override { s.minDistance = 25; }
    // Input ends the circling for good: nothing sets m_revolving again, so only a new controller
    // resumes it.
    void Rotate(GmCamState& s, unsigned flags, const float delta[2]) override {
        m_revolving = 0;
        ToFreePitch(s);
        CCamController::Rotate(s, flags, delta);
    }
    void Zoom(GmCamState& s, int steps) override {
        m_revolving = 0;
        ToFreePitch(s);
        CCamController::Zoom(s, steps);
    }

private:
    float m_direction;
    float m_revolving = 1;
    float m_height = 0;
};

// ---------------------------------------------------------------------------
// The pair: two characters framed together.

class CCamPair final : public CCamController {
public:
    explicit CCamPair(GmCamState& s) {
        GmCamStateRestorePersistent(&s);
        s.maxDistance = 900;
        s.minDistance = 25;
    }
    // The distance limits are set on every frame because a partner can appear or go at any time:
    // 600 to 800 for two, 25 to 900 for the player alone.
    bool Update(GmCamState& s, float seconds, AgentId agent) override {
        GmCamAgent a;
        if (!GmCamReadAgent(agent, &a))
            return false;
        GmCamAgent partner;
        const bool paired = FindPartner(&partner);
        Coord3f L = a.position;
        L.z -= 0.92f * a.height;
        // The counters hold time since an event, so the smaller is the more recent: sinceMove 1,
        // sinceTurn 3 and sinceSelect 2 count as moved.
        const bool moved = s.sinceTurn > s.sinceMove && s.sinceSelect > s.sinceMove;
        // A latch: agreement found once is kept for as long as moved holds; otherwise it is judged
        // anew each frame.
        m_aligning = (moved && m_aligning) || GmCamStateYawOnCharacter(&s);
        if (!paired) {
            if (moved && m_aligning)
                CharCliControlledSteer(a.facing);
            s.minDistance = 25;
            s.maxDistance = 900;
            GmCamStateUpdate(&s, seconds, 6, L, a.facing, GmCamGetFov());
            return true;
        }
        s.minDistance = 600;
        s.maxDistance = 800;
        Coord3f Q = partner.position;
        Q.z -= 0.92f * a.height;
        const Coord3f middle = (L + Q) * 0.5f;
        const Coord3f v = Q - L;
        // Turns the line from player to partner by -11.5 degrees, so the view crosses it at an
        // angle: (100, 0) becomes (98.0, -19.9).
        const float c = std::cos(PAIR_TURN), sn = std::sin(PAIR_TURN);
        const float turned[2] = {v.x * c - v.y * sn, v.y * c + v.x * sn};
        if (moved && s.sinceTurn >= 0.25f && s.sinceReset >= 0.25f)
            GmCamStateSetTargetYaw(&s, std::atan2(turned[1], turned[0]));
        GmCamStateUpdate(&s, seconds, 6, middle, turned, GmCamGetFov());
        return true;
    }
    void Rotate(GmCamState& s, unsigned flags, const float delta[2]) override {
        ToFreePitch(s);
        CCamController::Rotate(s, flags, delta);
    }
    void Zoom(GmCamState& s, int steps) override {
        ToFreePitch(s);
        CCamController::Zoom(s, steps);
    }

private:
    // The first agent without team of the partner mask, else the first of the fallback mask.
    static bool FindPartner(GmCamAgent* out) {
        // The first agent without a team settles the search: if it cannot be read, the result is
        // false and the fallback mask is not tried.
        TArray<AgentId> agents;
        AvForEachAgent(AV_MASK_PAIR_PARTNER, &agents);
        for (AgentId id : agents)
            if (AgentGetTeamToken(id) == AGENT_TEAM_NONE)
                return GmCamReadAgent(id, out);
        agents.Trunc(0);
        AvForEachAgent(AV_MASK_PAIR_FALLBACK, &agents);
        return agents.Count() && GmCamReadAgent(agents[0], out);
    }

    bool m_aligning = false;
};

}  // namespace

// ---------------------------------------------------------------------------
// The default turn and zoom.

void CCamController::Rotate(GmCamState& s, unsigned flags, const float delta[2]) {
    const float k = GmCamGetRotSpeed() * GMCAM_TURN_PER_UNIT;
    // Rotation wins when both input flags are set.
    if (flags & CAM_INPUT_ROTATE) {
        if (delta[0] != 0)
            GmCamStateTurnYaw(&s, -delta[0] * k, true);
        if (delta[1] != 0)
            GmCamStateTurnPitch(&s, -delta[1] * k, true);
    } else if ((flags & CAM_INPUT_ZOOM) && delta[1] != 0) {
        // Zooming in slows down toward the near end.
        const float factor = delta[1] > 0 ? MathMax(0.2f, MathMin(1, (s.targetDistance - 25) / 375)) : 1;
        // A positive delta zooms in. The factor is 1 from distance 400 on, 0.5 at 212.5 and 0.2 at
        // 100 or less, so the near end stays reachable. A delta of 0.1 at 212.5 changes the
        // distance by -37.5.
        GmCamStateZoomBy(&s, -delta[1] * ZOOM_DRAG * factor, true);
        s.sinceZoom = 0;
    }
}

// The qualified call matters: overrides of Rotate call this method, and a virtual call from here
// would recurse without end.
void CCamController::SteeringTurn(GmCamState& s, unsigned flags, const float delta[2]) {
    CCamController::Rotate(s, flags, delta);
    if (!(s.flags & CAM_FLAG_USER_HOLD))
        GmCamStateSteer(&s);
}

// Zero steps return early, so they do not count as a zoom in sinceZoom. Two notches inward change
// the distance by -187.5.
void CCamController::Zoom(GmCamState& s, int steps) {
    if (steps == 0)
        return;
    GmCamStateZoomBy(&s, -(float)steps * ZOOM_STEP, true);
    s.sinceZoom = 0;
}

// ---------------------------------------------------------------------------
// What the camera reads of an agent.

bool GmCamReadAgent(AgentId agent, GmCamAgent* out) {
    if (!agent || !AvValidate(agent))
        return false;
    AvGetPosition(&out->position, agent);
    AvGetFacing2D(out->facing, agent);
    out->height = AvGetFloatParam(agent);
    // Positions and facings come from the servers: a point the camera cannot
    // stand behind leaves the view where it was.
    float rect[4] = {-GMCAM_UNSET, -GMCAM_UNSET, GMCAM_UNSET, GMCAM_UNSET};
    if (MapIsCreated())
        MapGetRect(rect);
    const Coord3f p = out->position;
    const float length = std::sqrt(out->facing[0] * out->facing[0] + out->facing[1] * out->facing[1]);
    // The conditions state what must hold and are then negated, so a NaN, which fails every
    // comparison, is rejected as well. The upper map edges are exclusive.
    if (!(p.x >= rect[0] && p.x < rect[2] && p.y >= rect[1] && p.y < rect[3] && std::isfinite(p.z) &&
          std::isfinite(out->height) && length > 0 && std::isfinite(length))) {
        LogPrintfThrottled(LOG_ERROR, __FILE__, __LINE__, L"Camera: agent %u at (%g, %g, %g) facing (%g, %g) not followed",
                           agent, (double)p.x, (double)p.y, (double)p.z, (double)out->facing[0],
                           (double)out->facing[1]);
        // By now the output holds the rejected values; a caller must not use it after false.
        return false;
    }
    // Callers rely on a unit vector: (3, 4) becomes (0.6, 0.8). The length test above rules out a
    // division by zero.
    out->facing[0] /= length;
    out->facing[1] /= length;
    return true;
}

// ---------------------------------------------------------------------------
// Construction.

CCamController* GmCamCreateCinematic() {
    return new CCamCinematic;
}

// The caller owns the new controller. Its constructor already writes the shared state, so the
// outgoing controller's Detach has to run first: a late one would put minDistance back to 25 over
// the 150 set here.
CCamController* GmCamCreateRevolve(GmCamState& state, AgentId agent) {
    return new CCamRevolve(state, agent);
}

CCamController* GmCamCreatePair(GmCamState& state) {
    return new CCamPair(state);
}
