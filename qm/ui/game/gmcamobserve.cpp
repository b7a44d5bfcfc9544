// The observer controllers: the camera over a match the client watches,
// following an agent or a map marker from above (observe), or framing where
// the fighting is from high up (overview).
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/map.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcli.h"
#include "qm/ui/game/gmcamint.h"

namespace {

// Subtracted from z, because z decreases upward here: ground at z -300 puts the look-at point at
// -400.
const float ABOVE = 100;  // the look-at point above the followed point
const uint32_t AV_MASK_FIGHTERS = 0x88;
// Fighters within 168 units decide where the overview looks; those 1000 to 2000 units away decide
// only which way it leans.
const float NEAR_RADIUS = 168, FAR_INNER = 1000, FAR_OUTER = 2000;
const float LEAD_DISTANCE = 600, LEAD_BEYOND_SQ = 1000000, LEAD_STEP = 0.7853982f;  // 45 degrees
const float CLOSE_DISTANCE = 500, WIDE_DISTANCE = 2250, CLOSE_REACH = 2000;
const float TURN_THRESHOLD = 0.19634955f;  // 11.25 degrees

float DistanceSq(Coord3f a, Coord3f b) {
    const Coord3f d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

float Clamp(float v, float low, float high) {
    return v < low ? low : v > high ? high : v;
}

// The distance limits apply on construction in any case; the pitches and the target distance only
// when the state still carries CAM_FLAG_PERSIST.
struct Limits {
    float minDistance, maxDistance;
    float minPitch, maxPitch;
    float targetDistance;
};
// Pitch runs from 15 to 36 degrees here and from 22.5 to 45 in OVERVIEW, near end to far end.
const Limits OBSERVE = {150, 1400, 0.2617994f, 0.6283185f, 700};
const Limits OVERVIEW = {500, 2250, 0.3926991f, 0.7853982f, 500};

// Damps a followed point of its own, then hands that point to GmCamStateUpdate as the look-at
// point. The limits and flags it puts into the shared state hold until Detach.
class CCamObserve : public CCamController {
public:
    CCamObserve(GmCamState& s, AgentId agent, uint32_t marker, const Limits& limits) : m_agent(agent) {
        const float view = GmCamStateViewYaw(&s);
        s.flags |= CAM_FLAG_NO_SIGHT_PULL | CAM_FLAG_GROUND_MARGIN;
        s.maxDistance = limits.maxDistance;
        s.minDistance = limits.minDistance;
        // The flag is set when the state comes from a persisting mode, and only then are pitch
        // curve, yaw and distance replaced. Clearing it keeps later turns and zooms out of the
        // persistent values, and lets a following observer keep the viewer's yaw and distance.
        if (s.flags & CAM_FLAG_PERSIST) {
            s.minPitch = limits.minPitch;
            s.maxPitch = limits.maxPitch;
            s.pitchMode = CAM_PITCH_FROM_DISTANCE;
            s.curveMinDist = limits.minDistance;
            s.curveMaxDist = limits.maxDistance;
            s.flags &= ~CAM_FLAG_PERSIST;
            s.targetHeight = 0;
            s.targetYaw = view;
            s.targetDistance = limits.targetDistance;
            GmCamStateUnwrapYaw(&s);
        }
        // An unset point has all three components infinite, so testing x is enough.
        const bool known = s.lookAt.current.x != GMCAM_UNSET;
        Coord3f goal = s.lookAt.current;
        GmCamAgent a;
        // Agent 0 means that the marker is followed.
        if (!agent) {
            CharCliMarker record;
            const bool found = CharCliMarkerGet(marker, &record);
            ASSERT_TEXT(found, "found");
            goal = {record.x, record.y, MapQueryAltitudeSimple({record.x, record.y, 0}, 0) - ABOVE};
        } else if (GmCamReadAgent(agent, &a)) {
            goal = {a.position.x, a.position.y, a.position.z - ABOVE};
        } else if (!known) {
            // An agent without a usable view: over the middle of the map until it has one.
            float rect[4];
            // Corners come as x, y, x, y, so the middle averages elements 0 with 2 and 1 with 3.
            MapGetRect(rect);
            const float x = (rect[0] + rect[2]) / 2, y = (rect[1] + rect[3]) / 2;
            goal = {x, y, MapQueryAltitudeSimple({x, y, 0}, 0) - ABOVE};
        }
        // AgentGoal falls back to this value, so it must be finite and already raised by ABOVE.
        m_point.goal = goal;
        // Starting at the present look-at point makes the view glide over from there. An unset
        // point can't be the start: infinity minus infinity in the damping would give NaN.
        m_point.current = known ? s.lookAt.current : goal;
    }
    bool Update(GmCamState& s, float seconds, AgentId agent) override {
        // The followed agent is fixed at construction; following another one takes a new
        // controller.
        ASSERT_TEXT(agent == m_agent, "agent == m_agent");
        const Coord3f goal = AgentGoal();
        // At 2.5 a second a frame of 0.1 seconds covers a quarter of the remaining way. Without
        // snapping, even a far jump of the agent is glided over.
        GmCamDampedPointUpdate(&m_point, seconds, GMCAM_UNSET, 2.5f, goal, false);
        // Read by GmCamStateUpdate only while the target yaw is unset; it then gives a yaw of pi /
        // 2.
        const float north[2] = {0, 1};
        GmCamStateUpdate(&s, seconds, 6, m_point.current, north, GmCamGetFov());
        return true;
    }
    void Detach(GmCamState& s) override {
        // Both distance limits return to the state's construction values. A target distance beyond
        // 900 is brought in by the next GmCamStateUpdate that runs with them. The pitch curve and
        // pitch mode stay as they are.
        s.flags &= ~(CAM_FLAG_NO_SIGHT_PULL | CAM_FLAG_GROUND_MARGIN);
        s.maxDistance = 900;
        s.minDistance = 25;
    }

protected:
    // Above the followed agent, else where the point is headed.
    Coord3f AgentGoal() const {
        GmCamAgent a;
        if (!m_agent || !GmCamReadAgent(m_agent, &a))
            return m_point.goal;
        return {a.position.x, a.position.y, a.position.z - ABOVE};
    }

    AgentId m_agent;
    GmCamDampedPoint m_point;
};

// Steers the target yaw, pitch and distance itself toward a framing worked out from the fighters'
// positions, holding back after turn input from the player.
class CCamOverview final : public CCamObserve {
public:
    CCamOverview(GmCamState& s, AgentId agent, uint32_t marker) : CCamObserve(s, agent, marker, OVERVIEW) {}
    bool Update(GmCamState& s, float dt, AgentId agent) override {
        ASSERT_TEXT(agent == m_agent, "agent == m_agent");
        // 1-3. Where the nearby fighters stand, and which way the far ones lie.
        const Coord3f c0 = AgentGoal();
        // Gives the plain mean of positions, or c0 itself, bit for bit, when no fighter is near.
        Coord3f c1 = Centroid(c0, 0, NEAR_RADIUS, false, 0);
        // A result equal to the point's goal is last frame's centre handed back, already raised.
        // Without this test a marker view with no fighters near would climb 100 units a frame.
        if (c1.x != m_point.goal.x || c1.y != m_point.goal.y || c1.z != m_point.goal.z)
            c1.z -= ABOVE;
        const bool hasTeam = m_agent && AgentIsValid(m_agent);
        // With a valid followed agent its own team is left out, so the lean is toward the others;
        // for a marker all teams count.
        const Coord3f c2 = Centroid(c1, FAR_INNER, FAR_OUTER, hasTeam, hasTeam ? AgentGetTeamToken(m_agent) : 0);
        float lead = 0, u[2] = {0, 0};
        const float dx = c2.x - c1.x, dy = c2.y - c1.y;
        if (dx * dx + dy * dy > LEAD_BEYOND_SQ) {
            // Rounding to 45 degree steps keeps the lead steady while the far group shifts: a
            // group at 50 degrees gives 50 / 45 = 1.11, rounded to 1, so 45 degrees.
            const float angle = (float)MathRoundToInt(std::atan2(dy, dx) / LEAD_STEP) * LEAD_STEP;
            u[0] = std::cos(angle);
            u[1] = std::sin(angle);
            lead = LEAD_DISTANCE;
        }
        // 4, 5. What the view should be, and how far it is from it.
        const float yaw = std::atan2(c1.y + lead * u[1] - s.eye.current.y, c1.x + lead * u[0] - s.eye.current.x);
        // A point that lags 2000 units or more behind the fighters asks for the wide view until it
        // has caught up.
        const float distance = DistanceSq(m_point.current, c1) < CLOSE_REACH * CLOSE_REACH ? CLOSE_DISTANCE
                                                                                               : WIDE_DISTANCE;
        // Before the first frame there is no target yaw to move: that frame takes one.
        const bool known = s.targetYaw != GMCAM_UNSET;
        const float dYaw = known ? GmCamWrapAngle(yaw - s.targetYaw) : 0;
        // With the OVERVIEW curve a distance of 500 asks for 22.5 degrees and 2250 for 45.
        const float dPitch = GmCamStatePitchForDistance(&s, distance) - s.targetPitch;
        const float dDistance = distance - s.targetDistance;
        // 6-8. The framing fades in between 2 and 7 seconds after the last turn input.
        m_yawSpeed = std::fabs(dYaw) > TURN_THRESHOLD ? MathMin(m_yawSpeed + dt, 2) : MathMax(m_yawSpeed - dt, 0);
        // Four seconds after a turn this is (4 - 2) * 0.2 = 0.4. A timer still at infinity takes
        // the first branch and gives 1.
        const float idle = s.sinceTurn >= 7 ? 1 : MathMax(s.sinceTurn - 2, 0) * 0.2f;
        if (known)
            GmCamStateSetTargetYaw(&s, GmCamWrapAngle(s.targetYaw + MathMin(1, m_yawSpeed * idle * dt) * dYaw));
        // In the other mode GmCamStateUpdate would overwrite the target pitch set below.
        s.pitchMode = CAM_PITCH_FREE;
        const float a = MathMin(1, dt * idle);
        s.targetPitch = Clamp(s.targetPitch + a * dPitch, -GMCAM_PITCH_LIMIT, GMCAM_PITCH_LIMIT);
        s.targetDistance = Clamp(s.targetDistance + a * dDistance, s.minDistance, s.maxDistance);
        // The yaw was persisted by GmCamStateSetTargetYaw; pitch and distance are written directly
        // here and need their own copy.
        if (s.flags & CAM_FLAG_PERSIST) {
            s.persistPitch = s.targetPitch;
            s.persistDistance = s.targetDistance;
        }
        // 9-11. The point follows faster while the fighters are away from it.
        m_followSpeed = DistanceSq(m_point.current, c1) > NEAR_RADIUS * NEAR_RADIUS ? MathMin(m_followSpeed + dt, 2)
                                                                                    : MathMax(m_followSpeed - dt, 0);
        // The speed cap grows with the square of the distance: 300 units a second at 500, 1200 at
        // 1000, and 1800 from about 1225 on.
        const float zoom = s.targetDistance / CLOSE_DISTANCE;
        GmCamDampedPointUpdate(&m_point, dt, MathMin(zoom * zoom, 6) * 300, m_followSpeed * 0.8f, c1, false);
        const float north[2] = {0, 1};
        GmCamStateUpdate(&s, dt, 6, m_point.current, north, GmCamGetFov());
        return true;
    }

private:
    // The mean position of the fighters around the centre within the ring
    // (inclusive, horizontally), those of the team left out; the centre when none.
    Coord3f Centroid(Coord3f centre, float inner, float outer, bool hasTeam, uint32_t team) {
        // Update calls this twice a frame on the same array, so each call has to leave it empty.
        ASSERT_TEXT(!m_reusableAgentArray.Count(), "!m_reusableAgentArray.Count()");
        // The square encloses the outer circle; its corners reach farther, which the ring test
        // below sorts out.
        const float rect[4] = {centre.x - outer, centre.y - outer, centre.x + outer, centre.y + outer};
        AvFindInRect(rect, AV_MASK_FIGHTERS, &m_reusableAgentArray);
        Coord3f sum = {0, 0, 0};
        unsigned count = 0;
        for (AgentId id : m_reusableAgentArray) {
            if (hasTeam && AgentGetTeamToken(id) == team)
                continue;
            GmCamAgent a;
            if (!GmCamReadAgent(id, &a))
                continue;
            const float dx = a.position.x - centre.x, dy = a.position.y - centre.y, dsq = dx * dx + dy * dy;
            if (dsq >= inner * inner && dsq <= outer * outer) {
                sum = sum + a.position;
                ++count;
            }
        }
        m_reusableAgentArray.Trunc(0);
        // Returning the centre untouched avoids a division by zero, and Update's comparison with
        // the old goal relies on it being exact.
        return count ? sum * (1.0f / (float)count) : centre;
    }

    // Seconds between 0 and 2, growing while the yaw is off by more than 11.25 degrees and
    // shrinking otherwise, so a turn gathers pace and a brief deviation moves little.
    float m_yawSpeed = 1;
    // Works the same way for the point; times 0.8 it is the damping rate, 0 to 1.6 a second.
    float m_followSpeed = 1;
    TArray<AgentId> m_reusableAgentArray{64};
};

}  // namespace

// Returns a new heap object that the caller takes over. A kind other than CAM_KIND_OVERVIEW gives
// the plain observer.
CCamController* GmCamCreateObserver(GmCamState& state, uint32_t kind, AgentId agent, uint32_t marker) {
    if (kind == CAM_KIND_OVERVIEW)
        return new CCamOverview(state, agent, marker);
    return new CCamObserve(state, agent, marker, OBSERVE);
}
