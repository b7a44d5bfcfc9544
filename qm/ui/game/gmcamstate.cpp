// The camera state: its operations, the per-frame step that places the eyes,
// and the smoothing every value goes through (the fraction rate x seconds of
// the remaining way each frame, angles the shorter way round).
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/map.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/gmcamint.h"

namespace {

// Also a signal: GmCamStateUpdate eases back to this rate when it is passed in, but adopts other
// rates at once.
const float DEFAULT_RATE = 6;
const float LOOK_AT_CEILING = -20;  // the look-at point and both eyes stay at least this high
const float FREE_PITCH_DROP = 60;   // how far an eye that looks up may sit below the look-at point
const float SIGHT_PULL_DISTANCE = 55;
const float LIFT_RADIUS = 50;
const float GROUND_MARGIN = 100;
const float POINT_RATE = 10;
const float FOV_RATE = 10;
const float ONE_DEGREE = 0.017453292f;
const unsigned SIGHT_CAMERA = 4;  // the solids that stop the camera's sight line
const unsigned PREF_FLAG_NO_AUTO_TURN = 91;

// Keeps a long frame from overshooting: rate 10 over 0.25 seconds would be 2.5 times the way and
// becomes exactly the whole of it.
float Clamp01(float k) {
    return k < 0 ? 0 : k > 1 ? 1 : k;
}

float ClampDistance(const GmCamState* s, float d) {
    if (d < s->minDistance)
        d = s->minDistance;
    return d > s->maxDistance ? s->maxDistance : d;
}

// Called by the operations after they have limited the target, so that no out-of-range value
// persists. Without the flag the stored values stay ready for GmCamStateRestorePersistent.
void Persist(GmCamState* s) {
    if (s->flags & CAM_FLAG_PERSIST) {
        s->m_persistentAngle = s->targetYaw;
        s->persistPitch = s->targetPitch;
        s->persistDistance = s->targetDistance;
    }
}

float DistanceSq(Coord3f a, Coord3f b) {
    const Coord3f d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// The eye behind the look-at point along the yaw's direction at a pitch.
Coord3f Behind(Coord3f lookAt, float c, float s, float pitch, float distance) {
    // Since z decreases upward, a positive pitch puts the eye above the look-at point: 30 degrees
    // at distance 400 is 200 up and about 346 back.
    const float h = std::cos(pitch);
    return lookAt - Coord3f{c * h, s * h, std::sin(pitch)} * distance;
}

float GroundBelowMargin(Coord3f eye) {
    return MapQueryAltitudeSimple({eye.x, eye.y, 0}, 0) - GROUND_MARGIN;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared routines.

float GmCamApproach(float current, float target, float rate, float seconds) {
    // From 0 toward 100 at rate 6, a frame of 0.05 seconds gives 30 and the next one 51.
    return current + (target - current) * Clamp01(rate * seconds);
}

float GmCamWrapAngle(float a) {
    if (a >= -GMCAM_PI && a <= GMCAM_PI)
        return a;
    // Up to 3 pi a single turn is enough to get back into range. Beyond that fmod comes first: 10
    // becomes 3.717, then -2.566. The angle has to be finite, as fmod of infinity is NaN.
    if (a > 9.424778f || a < -9.424778f)
        a = std::fmod(a, GMCAM_2PI);
    if (a > GMCAM_PI)
        return a - GMCAM_2PI;
    return a < -GMCAM_PI ? a + GMCAM_2PI : a;
}

// Shifts one end by a turn so that the shorter way is taken: from 3.0 to -3.0 the target becomes
// 3.283. The result can therefore pass pi, and the next call wraps it again.
float GmCamApproachAngle(float current, float target, float rate, float seconds, float* delta) {
    float a = GmCamWrapAngle(current), b = GmCamWrapAngle(target);
    if (b - a > GMCAM_PI)
        a += GMCAM_2PI;
    else if (a - b > GMCAM_PI)
        b += GMCAM_2PI;
    const float result = a + (b - a) * Clamp01(rate * seconds);
    // Measured from the shifted start, so it is the signed step really taken, without a jump of a
    // whole turn.
    if (delta)
        *delta = result - a;
    return result;
}

void GmCamDampedPointUpdate(GmCamDampedPoint* p, float seconds, float maxSpeed, float rate, Coord3f goal, bool snap) {
    // Compares the new goal with the old goal, not with the current point, so lagging behind never
    // causes a snap. An unset point is infinitely far and snaps, which is how it gets its first
    // value; without snap the point must start finite.
    if (snap && DistanceSq(goal, p->goal) >= GMCAM_SNAP_SQ) {
        p->goal = p->current = goal;
        return;
    }
    p->goal = goal;
    const Coord3f next = p->current + (goal - p->current) * Clamp01(rate * seconds);
    const float step = maxSpeed * seconds;
    // With an infinite maximum speed this is false and the damped step is taken whole, also for a
    // frame of zero seconds, where the step is NaN.
    if (DistanceSq(next, p->current) > step * step) {
        float d[3] = {next.x - p->current.x, next.y - p->current.y, next.z - p->current.z};
        MathVec3NormalizeFast(d, d);
        p->current = p->current + Coord3f{d[0], d[1], d[2]} * step;
    } else {
        p->current = next;
    }
}

// Radius, yaw and elevation are smoothed separately, so the point swings around the reference
// instead of cutting across. Halfway through a quarter turn at radius 100 it is still 100 away,
// where a straight line would pass at about 71.
void GmCamOrbitPointUpdate(GmCamDampedPoint* p, float seconds, Coord3f goal, Coord3f reference) {
    if (DistanceSq(goal, p->goal) >= GMCAM_SNAP_SQ)
        p->goal = p->current = goal;
    else
        p->goal = goal;
    struct Polar {
        float r, yaw, elevation;
    };
    auto polar = [&](Coord3f v) {
        const float r = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // At the reference itself the radius is 0 and the elevation is taken as 0 to avoid the
        // division.
        return Polar{r, std::atan2(v.y, v.x), r > 0 ? std::asin(v.z / r) : 0};
    };
    const Polar a = polar(p->current - reference);
    Polar b = polar(goal - reference);
    // Brings the goal's yaw within pi of the current one, so the swing goes the shorter way.
    if (b.yaw - a.yaw > GMCAM_PI)
        b.yaw -= GMCAM_2PI;
    else if (a.yaw - b.yaw > GMCAM_PI)
        b.yaw += GMCAM_2PI;
    const float k = Clamp01(POINT_RATE * seconds);
    const float r = a.r + (b.r - a.r) * k, yaw = a.yaw + (b.yaw - a.yaw) * k;
    const float e = a.elevation + (b.elevation - a.elevation) * k;
    const float h = std::cos(e);
    p->current = reference + Coord3f{h * std::cos(yaw), h * std::sin(yaw), std::sin(e)} * r;
}

void GmCamFovApproach(float* current, float* target, float seconds, float fov) {
    *target = fov;
    *current += Clamp01(FOV_RATE * seconds) * (fov - *current);
}

// ---------------------------------------------------------------------------
// State operations.

void GmCamStateReset(GmCamState* s) {
    // The target yaw is kept, so the next GmCamStateUpdate fills this and the persistent angle
    // from it; the direction passed there counts only while the target yaw is unset too.
    s->yaw = GMCAM_UNSET;
    s->flags &= ~CAM_FLAG_USER_HOLD;
    s->m_persistentAngle = GMCAM_UNSET;
    s->rate = DEFAULT_RATE;
    // Holds off automatic turning for a second through GmCamStateAutoTurnBlocked.
    s->sinceReset = 0;
    s->targetHeight = 0;
    // Infinite points make the next damping step snap, so the view starts in place instead of
    // sweeping over from the old one.
    s->eye = s->reverseEye = s->lookAt = {GMCAM_UNSET_POINT, GMCAM_UNSET_POINT};
    s->fov = s->targetFov = GmCamGetFov();
}

void GmCamStateUnwrapYaw(GmCamState* s) {
    if (s->yaw == GMCAM_UNSET)
        return;
    // Moves the current yaw and never the target, which others read: yaw 3.0 with target -3.0
    // becomes -3.283.
    if (s->yaw - s->targetYaw > GMCAM_PI)
        s->yaw -= GMCAM_2PI;
    else if (s->targetYaw - s->yaw > GMCAM_PI)
        s->yaw += GMCAM_2PI;
}

void GmCamStateTurnYaw(GmCamState* s, float delta, bool immediate) {
    // Before the first frame after a reset there is no yaw to turn: that frame takes it.
    if (s->targetYaw == GMCAM_UNSET)
        return;
    s->targetYaw = GmCamWrapAngle(s->targetYaw + delta);
    Persist(s);
    if (immediate)
        s->yaw = s->targetYaw;
    else
        GmCamStateUnwrapYaw(s);
}

void GmCamStateTurnPitch(GmCamState* s, float delta, bool immediate) {
    // Otherwise the next GmCamStateUpdate would replace the turned pitch by the one from the
    // distance curve.
    s->pitchMode = CAM_PITCH_FREE;
    float p = s->targetPitch + delta;
    p = p > GMCAM_PITCH_LIMIT ? GMCAM_PITCH_LIMIT : p < -GMCAM_PITCH_LIMIT ? -GMCAM_PITCH_LIMIT : p;
    s->targetPitch = p;
    Persist(s);
    if (immediate)
        s->pitch = s->targetPitch;
}

void GmCamStateFaceDirection(GmCamState* s, const float direction[2]) {
    // The direction needn't have unit length, since only the ratio and signs of its components
    // matter.
    s->targetYaw = std::atan2(direction[1], direction[0]);
    Persist(s);
    GmCamStateUnwrapYaw(s);
}

void GmCamStateZoomBy(GmCamState* s, float delta, bool immediate) {
    // The target itself is limited, so surplus zoom doesn't pile up: at 880 with a limit of 900,
    // 50 out and 50 in ends at 850.
    float d = s->targetDistance + delta;
    if (d > s->maxDistance)
        d = s->maxDistance;
    else if (d < s->minDistance)
        d = s->minDistance;
    s->targetDistance = d;
    Persist(s);
    if (immediate)
        s->distance = s->targetDistance;
}

void GmCamStateSetTargetYaw(GmCamState* s, float yaw) {
    // Stored as given, without wrapping; callers pass an angle within -pi..pi, which one turn in
    // the unwrapping relies on.
    s->targetYaw = yaw;
    Persist(s);
    GmCamStateUnwrapYaw(s);
}

void GmCamStateRestorePersistent(GmCamState* s) {
    s->flags |= CAM_FLAG_PERSIST;
    // After GmCamStateReset the persistent angle is unset, and so the target becomes unset too;
    // the next GmCamStateUpdate then takes the yaw from its direction. The persistent pitch isn't
    // brought back here.
    s->targetYaw = s->m_persistentAngle;
    s->targetDistance = s->persistDistance;
    GmCamStateUnwrapYaw(s);
}

float GmCamStateViewYaw(const GmCamState* s) {
    float d[3] = {s->lookAt.current.x - s->eye.current.x, s->lookAt.current.y - s->eye.current.y, 0};
    // Two unset points subtract to NaN; as negative infinities they give atan2 a defined result,
    // -3 pi / 4.
    MathVec3ReplaceNaN(d, -GMCAM_UNSET);
    return std::atan2(d[1], d[0]);
}

float GmCamStatePitchForDistance(const GmCamState* s, float x) {
    // The added 1 makes the near end exactly 1, whose power is 1 and t is 0. The small exponent
    // lets the pitch rise quickly at first: with the construction values, distance 400 gives t of
    // about 0.72, a pitch near 15 degrees.
    const float from = x + 1 - s->curveMinDist;
    const double exponent = 0.35f;
    const double b = std::pow((double)from, exponent);
    float t = 0;
    // Distances more than 1 below the near end would give NaN from pow; they fail the first test
    // and get the minimum pitch. When both ends of the curve coincide, e is 1 and the comparison
    // below avoids dividing by zero.
    if (from >= 0 && b > 1) {
        const double e = std::pow((double)(s->curveMaxDist + 1 - s->curveMinDist), exponent);
        t = b >= e ? 1 : (float)((b - 1) / (e - 1));
    }
    return s->minPitch + (s->maxPitch - s->minPitch) * t;
}

void GmCamStateSteer(const GmCamState* s) {
    if (s->targetYaw == GMCAM_UNSET)
        return;
    const float direction[2] = {std::cos(s->targetYaw), std::sin(s->targetYaw)};
    CharCliControlledSteer(direction);
}

bool GmCamStateAutoTurnBlocked(const GmCamState* s) {
    // Timers still at infinity don't block.
    return PrefGetFlag(PREF_FLAG_NO_AUTO_TURN) || s->sinceTurn < 1 || s->sinceReset < 1;
}

bool GmCamStateYawOnCharacter(const GmCamState* s) {
    float steer[2];
    CharCliControlledGetSteerDir(steer);
    // Wrapped so that yaws on either side of pi count as close.
    const float difference = GmCamWrapAngle(s->targetYaw - std::atan2(steer[1], steer[0]));
    return difference >= -ONE_DEGREE && difference <= ONE_DEGREE;
}

bool GmCamStateTension(GmCamState* s, AgentId a, AgentId b, float* rate) {
    ASSERT_TEXT(rate, "tension != NULL");
    // The focus agent's view may have gone since it was chosen.
    GmCamAgent from, to;
    // On failure neither the target yaw nor the rate is touched, so the caller's own rate stands.
    if (!a || !b || !GmCamReadAgent(a, &from) || !GmCamReadAgent(b, &to))
        return false;
    GmCamStateSetTargetYaw(s, std::atan2(to.position.y - from.position.y, to.position.x - from.position.x));
    *rate = 3;
    return true;
}

// ---------------------------------------------------------------------------
// One frame.

void GmCamStateUpdate(GmCamState* s, float dt, float rate, Coord3f P, const float D[2], float fov) {
    // 1. The first frame after a reset takes its yaw from the direction.
    if (s->targetYaw == GMCAM_UNSET)
        s->targetYaw = std::atan2(D[1], D[0]);
    if (s->yaw == GMCAM_UNSET)
        s->yaw = s->targetYaw;
    // Filled whether or not CAM_FLAG_PERSIST is set, so a later restore has an angle to return to.
    if (s->m_persistentAngle == GMCAM_UNSET)
        s->m_persistentAngle = s->targetYaw;
    ASSERT_TEXT(s->m_persistentAngle != GMCAM_UNSET, "m_persistentAngle != (float)HUGE_VAL");

    // 2. The default rate is regained gradually, any other taken at once.
    if (rate == DEFAULT_RATE)
        s->rate += Clamp01(dt) * (DEFAULT_RATE - s->rate);
    else
        s->rate = rate;
    // Coming from a rate of 3, a frame of 0.05 seconds gives 3.15, so the movement doesn't speed
    // up abruptly.
    const float r = s->rate;

    // 3, 4. The values approach their targets.
    s->targetDistance = ClampDistance(s, s->targetDistance);
    // Has to follow the distance limit above, or the pitch would belong to a distance the camera
    // can't take.
    if (s->pitchMode == CAM_PITCH_FROM_DISTANCE)
        s->targetPitch = GmCamStatePitchForDistance(s, s->targetDistance);
    s->yaw = GmCamApproachAngle(s->yaw, s->targetYaw, r, dt);
    s->pitch = GmCamApproachAngle(s->pitch, s->targetPitch, r, dt);
    s->distance = GmCamApproach(s->distance, s->targetDistance, r, dt);
    s->height = GmCamApproach(s->height, s->targetHeight, r, dt);
    if (s->pitchMode == CAM_PITCH_FREE && s->pitch < 0) {
        // The cosine equals -sin(pitch): at -30 degrees it is 0.5 and the distance at most 120,
        // which leaves the eye 60 units below the look-at point. The floor of 0.001 keeps pitches
        // near 0 from dividing by zero.
        const float drop = FREE_PITCH_DROP / MathMax(std::cos(s->pitch + GMCAM_PI / 2), 0.001f);
        // The minimum distance wins over the drop. The shortened value is stored, so the camera
        // eases out again from there when the pitch rises.
        s->distance = MathMax(MathMin(drop, s->distance), s->minDistance);
    }

    // 5-7. The look-at point and both eyes.
    Coord3f L = {P.x, P.y, MathMin(P.z + s->height, LOOK_AT_CEILING)};
    const float c = std::cos(s->yaw), sn = std::sin(s->yaw);
    float pitchF = s->pitch, pitchB = s->pitch;
    // Each eye stands over different ground, so the terrain pitch is worked out once for each
    // direction.
    if (!(s->flags & (CAM_FLAG_GROUND_MARGIN | CAM_FLAG_NO_TERRAIN_PITCH))) {
        const float forward[2] = {c, sn}, back[2] = {-c, -sn};
        pitchF = GmCamStateTerrainPitch(s, forward, s->pitch, s->distance, L);
        pitchB = GmCamStateTerrainPitch(s, back, s->pitch, s->distance, L);
    }
    Coord3f E = Behind(L, c, sn, pitchF, s->distance);
    Coord3f R = Behind(L, -c, -sn, pitchB, s->distance);

    // 8. Observers keep a margin above the ground.
    if ((s->flags & CAM_FLAG_GROUND_MARGIN) && !(s->flags & CAM_FLAG_NO_TERRAIN_PITCH) && MapIsCreated()) {
        // The smaller z is the higher one, so the margin only ever raises an eye.
        E.z = MathMin(E.z, GroundBelowMargin(E));
        R.z = MathMin(R.z, GroundBelowMargin(R));
    }

    // 9. Both eyes at least as high as the ceiling: all three points move up together.
    float lift = 0;
    if (E.z > LOOK_AT_CEILING)
        lift = LOOK_AT_CEILING - E.z;
    // Lifts are negative, and the larger one wins: eyes at z 10 and 30 ask for -30 and -50, and
    // all points move by -50. Moving them together keeps the viewing angles.
    if (R.z > LOOK_AT_CEILING && LOOK_AT_CEILING - R.z <= lift)
        lift = LOOK_AT_CEILING - R.z;
    if (lift != 0) {
        E.z += lift;
        R.z += lift;
        L.z += lift;
    }

    // 10. The eye comes in before what blocks the view and stays above the terrain.
    if (!(s->flags & CAM_FLAG_NO_SIGHT_PULL) && s->distance > SIGHT_PULL_DISTANCE && MapIsCreated()) {
        const float from[3] = {L.x, L.y, L.z}, to[3] = {E.x, E.y, E.z};
        float fraction = 1;
        // The eye keeps its direction and only its distance shrinks: a fraction of 0.4 at distance
        // 400 leaves 160. The reverse eye isn't pulled in.
        if (MapQueryLineOfSight(from, to, SIGHT_CAMERA, &fraction, 0))
            E = L + (E - L) * fraction;
        // Comes after the pull-in, because the shortened eye stands over other ground than before.
        E = GmCamLiftAboveTerrain(E, LIFT_RADIUS);
    }

    // 11-13.
    GmCamDampedPointUpdate(&s->eye, dt, GMCAM_UNSET, POINT_RATE, E, true);
    GmCamDampedPointUpdate(&s->reverseEye, dt, GMCAM_UNSET, POINT_RATE, R, true);
    // The points are damped on top of the smoothed yaw, pitch and distance, so sudden pull-ins and
    // lifts are softened as well.
    GmCamDampedPointUpdate(&s->lookAt, dt, GMCAM_UNSET, POINT_RATE, L, true);
    GmCamFovApproach(&s->fov, &s->targetFov, dt, fov);
    // Timers advance last, so the steps above see the time before this frame. Infinity plus dt
    // stays infinity, which keeps events that never happened unset.
    s->sinceMove += dt;
    s->sinceTurn += dt;
    s->sinceSelect += dt;
    s->sinceClickSelect += dt;
    s->sinceReset += dt;
    s->sinceZoom += dt;
}
