// The follow controllers: the camera behind the player's character, as it
// walks freely (follow), while the mouse turns it (hold), while the walk
// steers it (steer) and while it walks by the cursor (facing).
#include <cmath>

#include "base/rtl/rtlmath.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/ui/game/gmcamint.h"

namespace {

// Keeps the camera on the player's character in four ways that differ in what turns the yaw and
// which input counts. Each Update reads the agent, picks a point with LookAt, may turn the yaw,
// sets the zoom limits and then calls GmCamStateUpdate. The first-person lock and its gathered
// steps live in the GmCamera and carry over between controllers. The effect flags belong to one
// controller and start out false, so a new one has to be told of effects already running.
const float LOOK_HEIGHT = 0.92f;       // of the character's height
const float LOOK_HEIGHT_LOW = 0.33f;   // for characters of the low look-at flag
const uint32_t AV_CHAR_FLAG_LOW_LOOK = 1u << 13;
const float HIGH_VIEW_RAISE = 180, HIGH_VIEW_ADVANCE = 150, RAISED_RAISE = 80;
const float SETTLE = 0.25f;  // seconds after a turn or a reset before the camera turns by itself
const float IDLE_ZOOM_AFTER = 60, IDLE_ZOOM_DISTANCE = 275, IDLE_ZOOM_SPEED = 5;
const float UNLOCK_STEPS = 2, UNLOCK_DECAY = 0.5f;

void SetLimits(GmCamState& s, float minimum, float maximum) {
    s.minDistance = minimum;
    s.maxDistance = maximum;
}

// Drops the rest of a running turn: the yaw on view becomes the target, and yaw then copies it. In
// the other order yaw would jump to the old target.
void SetViewYaw(GmCamState& s) {
    GmCamStateSetTargetYaw(&s, GmCamStateViewYaw(&s));
    s.yaw = s.targetYaw;
}

// Every follow kind: the effects it knows and the point it looks at.
class CCamFollowBase : public CCamController {
public:
    explicit CCamFollowBase(GmCamState& s) { GmCamStateRestorePersistent(&s); }
    void OnEffectAdd(uint32_t skill) override { SetEffect(skill, true); }
    void OnEffectRemove(uint32_t skill) override { SetEffect(skill, false); }

protected:
    // The high view outranks the raised one, and both ignore k. Smaller z is higher: height 80
    // with k 0.92 lifts the point by 73.6. The advance is a true 150 units because GmCamReadAgent
    // returns a unit facing.
    Coord3f LookAt(const GmCamAgent& a, float k) const {
        Coord3f L = a.position;
        if (m_highView) {
            L.z -= HIGH_VIEW_RAISE;
            L.x += a.facing[0] * HIGH_VIEW_ADVANCE;
            L.y += a.facing[1] * HIGH_VIEW_ADVANCE;
        } else if (m_raised) {
            L.z -= RAISED_RAISE;
        } else {
            L.z -= k * a.height;
        }
        return L;
    }
    // The zoom limits while following.
    void FollowLimits(GmCamState& s) const {
        if (GmCamGet()->firstPerson)
            SetLimits(s, 1, 2);
        else
            DetachLimits(s);
    }
    // Used on Detach too, so that the first-person range of 1 to 2 is not left in the shared
    // state.
    void DetachLimits(GmCamState& s) const {
        if (m_highView)
            SetLimits(s, 400, 550);
        else
            SetLimits(s, 25, 900);
    }
    // The lock lets go after more than two quick zoom-out steps.
    void FirstPersonTick(GmCamState& s, float seconds) {
        GmCamera* cam = GmCamGet();
        if (!cam->firstPerson)
            return;
        // Gathered steps drain at 0.5 per second. Two notches are not enough and are gone after 4
        // seconds; a third notch one second later makes 1.5 + 1 = 2.5 and unlocks.
        if (cam->unlockSteps > UNLOCK_STEPS) {
            // Cleared before Zoom is called, because GatherUnlock would otherwise swallow this
            // step as well.
            cam->firstPerson = false;
            cam->unlockSteps = 0;
            Zoom(s, -1);
        } else if (cam->unlockSteps > 0) {
            cam->unlockSteps = MathMax(cam->unlockSteps - seconds * UNLOCK_DECAY, 0);
        }
    }
    // While locked, zooming out gathers steps and does nothing else.
    static bool GatherUnlock(int steps) {
        GmCamera* cam = GmCamGet();
        // False lets the caller go on with its normal zoom; zooming in passes even while locked.
        if (!cam->firstPerson || steps >= 0)
            return false;
        cam->unlockSteps += (float)-steps;
        return true;
    }
    // A camera never zoomed creeps in after a minute without selection.
    static void IdleZoomIn(GmCamState& s, float seconds) {
        // Both arguments of MathMax are negative, so the smaller move wins and the creep ends at
        // 275: from 275.2 with 0.1 seconds, max(-0.2, -0.5) is -0.2. The creep does not write
        // sinceZoom here, as that would stop it after one frame.
        if (s.sinceClickSelect >= IDLE_ZOOM_AFTER && s.sinceSelect >= IDLE_ZOOM_AFTER && s.sinceZoom == GMCAM_UNSET &&
            s.targetDistance > IDLE_ZOOM_DISTANCE)
            GmCamStateZoomBy(&s, MathMax(IDLE_ZOOM_DISTANCE - s.targetDistance, -IDLE_ZOOM_SPEED * seconds), false);
    }
    static bool Settled(const GmCamState& s) { return s.sinceTurn >= SETTLE && s.sinceReset >= SETTLE; }

    bool m_highView = false;  // effect 2504 present
    bool m_raised = false;    // effect 3401 present

private:
    // Switches, not counters: one removal clears the flag however often the effect was added.
    // Other skills are ignored.
    void SetEffect(uint32_t skill, bool on) {
        if (skill == GMCAM_SKILL_HIGH_VIEW)
            m_highView = on;
        else if (skill == GMCAM_SKILL_RAISED)
            m_raised = on;
    }
};

class CCamFollow final : public CCamFollowBase {
public:
    CCamFollow(GmCamState& s, AgentId focus) : CCamFollowBase(s), m_focus(focus) {
        // Soon after a turn or a reset the yaw is left alone; otherwise the camera heads for the
        // direction the character is steered in.
        if (Settled(s)) {
            float steer[2];
            CharCliControlledGetSteerDir(steer);
            GmCamStateSetTargetYaw(&s, std::atan2(steer[1], steer[0]));
        }
    }
    bool Update(GmCamState& s, float seconds, AgentId agent) override {
        GmCamAgent a;
        if (!GmCamReadAgent(agent, &a))
            return false;
        FirstPersonTick(s, seconds);
        // The low look-at flag counts in this controller alone: height 80 is then lifted by 26.4
        // instead of 73.6, unless an effect sets the point.
        const Coord3f L = LookAt(a, AvCharGetFlags(agent) & AV_CHAR_FLAG_LOW_LOOK ? LOOK_HEIGHT_LOW : LOOK_HEIGHT);
        float rate = 6;
        // While the tension toward the focus agent applies, the automatic turn is skipped and
        // m_aligning keeps its value; rate may come back changed.
        if (!GmCamStateTension(&s, agent, m_focus, &rate)) {
            // Behind the character only when the camera agreed with its steering
            // as the movement began, or comes to agree during it.
            const bool moved = s.sinceTurn > s.sinceMove && s.sinceSelect > s.sinceMove;
            // A later turn or selection ends moved, and the latch then falls back to whether the
            // yaw agrees in this frame.
            m_aligning = (moved && m_aligning) || GmCamStateYawOnCharacter(&s);
            if (moved && m_aligning) {
                CharCliControlledSteer(a.facing);
                if (CharCliControlledIsRecent())
                    GmCamStateFaceDirection(&s, a.facing);
            }
        }
        FollowLimits(s);
        GmCamStateUpdate(&s, seconds, rate, L, a.facing, GmCamGetFov());
        return true;
    }
    void Detach(GmCamState& s) override { DetachLimits(s); }
    void Rotate(GmCamState& s, unsigned flags, const float delta[2]) override { SteeringTurn(s, flags, delta); }
    void Zoom(GmCamState& s, int steps) override {
        if (GatherUnlock(steps))
            return;
        CCamController::Zoom(s, steps);
        GmCamStateSteer(&s);
        // The lock comes on when a zoom leaves the target at exactly 25, the near limit from
        // DetachLimits. From the next Update on, FollowLimits narrows the range to 1 to 2.
        if (s.targetDistance == 25)
            GmCamGet()->firstPerson = true;
    }

private:
    AgentId m_focus;
    // Starts true, so a camera built while the character is already moving can align without
    // agreeing first.
    bool m_aligning = true;
};

class CCamFollowHold final : public CCamFollowBase {
public:
    CCamFollowHold(GmCamState& s, AgentId focus)
        : CCamFollowBase(s), m_focus(focus), m_holding(GmCamStateAutoTurnBlocked(&s)) {}
    bool Update(GmCamState& s, float seconds, AgentId agent) override {
        GmCamAgent a;
        if (!GmCamReadAgent(agent, &a))
            return false;
        const Coord3f L = LookAt(a, LOOK_HEIGHT);
        float rate = 0.7f;
        if (!GmCamStateTension(&s, agent, m_focus, &rate)) {
            // m_holding remembers the previous frame's answer, so the yaw is frozen once, as the
            // block begins, and not on every blocked frame. A block already present at
            // construction freezes nothing.
            const bool blocked = GmCamStateAutoTurnBlocked(&s);
            if (!blocked)
                GmCamStateFaceDirection(&s, a.facing);
            else if (!m_holding)
                SetViewYaw(s);
            if (blocked)
                rate = 8;
            m_holding = blocked;
        }
        FollowLimits(s);
        GmCamStateUpdate(&s, seconds, rate, L, a.facing, GmCamGetFov());
        return true;
    }
    // Freezes the yaw at what is on view, so the next controller does not inherit an unfinished
    // turn.
    void Detach(GmCamState& s) override {
        SetViewYaw(s);
        DetachLimits(s);
    }
    // Any drag turns, gently, while no focus agent holds the camera.
    void Rotate(GmCamState& s, unsigned, const float delta[2]) override {
        if (m_focus)
            return;
        const float k = GmCamGetRotSpeed() * GMCAM_TURN_PER_UNIT;
        if (delta[0] != 0)
            GmCamStateTurnYaw(&s, -delta[0] * k, false);
        if (delta[1] != 0)
            GmCamStateTurnPitch(&s, -delta[1] * k, false);
    }
    // The wheel does nothing here and Update does not call FirstPersonTick, so a lock and its
    // gathered steps wait unchanged for another controller.
    void Zoom(GmCamState&, int) override {}

private:
    AgentId m_focus;
    bool m_holding;
};

class CCamFollowSteer final : public CCamFollowBase {
public:
    using CCamFollowBase::CCamFollowBase;
    bool Update(GmCamState& s, float seconds, AgentId agent) override {
        GmCamAgent a;
        if (!GmCamReadAgent(agent, &a))
            return false;
        FirstPersonTick(s, seconds);
        const Coord3f L = LookAt(a, LOOK_HEIGHT);
        float steer[2];
        CharCliControlledGetSteerDir(steer);
        // The yaw follows the steering direction, while LookAt still uses the agent's own facing.
        // The hold key stops this turn but not the idle zoom below.
        if (Settled(s) && !(s.flags & CAM_FLAG_USER_HOLD))
            GmCamStateFaceDirection(&s, steer);
        IdleZoomIn(s, seconds);
        FollowLimits(s);
        GmCamStateUpdate(&s, seconds, 8, L, steer, GmCamGetFov());
        return true;
    }
    void Detach(GmCamState& s) override { DetachLimits(s); }
    void Rotate(GmCamState& s, unsigned flags, const float delta[2]) override { SteeringTurn(s, flags, delta); }
    // This one never turns the lock on.
    void Zoom(GmCamState& s, int steps) override {
        if (!GatherUnlock(steps))
            CCamController::Zoom(s, steps);
    }
};

// Takes no turn or zoom from the player: the yaw follows the character's facing once the camera
// has settled, and the distance changes through the idle creep and the limits. Detach freezes the
// yaw as in the hold controller.
class CCamFollowFacing final : public CCamFollowBase {
public:
    using CCamFollowBase::CCamFollowBase;
    bool Update(GmCamState& s, float seconds, AgentId agent) override {
        GmCamAgent a;
        if (!GmCamReadAgent(agent, &a))
            return false;
        const Coord3f L = LookAt(a, LOOK_HEIGHT);
        if (Settled(s))
            GmCamStateFaceDirection(&s, a.facing);
        IdleZoomIn(s, seconds);
        FollowLimits(s);
        GmCamStateUpdate(&s, seconds, 0.8f, L, a.facing, GmCamGetFov());
        return true;
    }
    void Detach(GmCamState& s) override {
        SetViewYaw(s);
        DetachLimits(s);
    }
    void Rotate(GmCamState&, unsigned, const float[2]) override {}
    void Zoom(GmCamState&, int) override {}
};

}  // namespace

// A kind without a case of its own gives the plain follow. Steer and facing take no focus agent,
// so no tension interrupts their turning. The caller owns the result.
CCamController* GmCamCreateFollow(GmCamState& state, uint32_t kind, AgentId focusAgent) {
    switch (kind) {
        case CAM_KIND_FOLLOW_HOLD:
            return new CCamFollowHold(state, focusAgent);
        case CAM_KIND_FOLLOW_STEER:
            return new CCamFollowSteer(state);
        case CAM_KIND_FOLLOW_FACING:
            return new CCamFollowFacing(state);
        default:
            return new CCamFollow(state, focusAgent);
    }
}
