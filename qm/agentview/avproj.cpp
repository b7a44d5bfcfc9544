/*
 * Solves the arc of a flight once at launch; each update then computes the position afresh from
 * the elapsed time, so no error builds up from frame to frame. A record is on the active list
 * while it flies and goes to the free list, its model closed, when it lands or its arc fails. A
 * pointer from AvProjLaunch therefore stands for that flight only until landing, as a later launch
 * may reuse the record.
 */
#include "qm/agentview/avproj.h"

#include <cmath>
#include <limits>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/map.h"
#include "qm/agentview/avsound.h"
#include "qm/agentview/avstreak.h"
#include "qm/agentview/avutil.h"

// One flight. At time t the height is start.z + verticalSpeed * t + arc * t * t, while x and y
// move at the constant speeds vx and vy.
struct AvProjectile {
    HModel model = nullptr;
    Coord3f start = {}, end = {};
    float flightTime = 0;
    float vx = 0, vy = 0;
    float verticalSpeed = 0;  // dz/dt at launch; z grows downward
    uint32_t flags = 0;
    float elapsed = 0;
    float arc = AV_PROJ_ARC;
    unsigned streakClass = 0;
    TLink link;
};

namespace {

const uint32_t SEQ_PLAY_FLAGS = 0x6;  // at once, once
const float FLIGHT_DIR_NONE = 0.57735f;
const float STRAIGHT_FLIGHT_MAX = 0.25f;  // seconds: shorter flights ignore the ground between
const float IMPACT_LATE_MAX = 1;          // seconds

struct Projectiles {
    LIST_DECLARE(AvProjectile, link) active;
    LIST_DECLARE(AvProjectile, link) free;
    TArray<TrnLinePoint> profile;  // empty between launches
};
Projectiles s_proj;

bool Finite(float v) {
    // False for NaN too, because a comparison with NaN fails.
    return std::fabs(v) < std::numeric_limits<float>::infinity();
}

// The height term and vertical speed that bring the projectile from start to
// end in its flight time, raised over the ground wherever the arc would pass
// below it.
bool ComputeArc(AvProjectile* p) {
    const Coord3f s = p->start, e = p->end;
    ASSERT_TEXT(s.x != e.x || s.y != e.y || s.z != e.z, "proj->end != proj->start");
    const float from[2] = {s.x, s.y}, to[2] = {e.x, e.y};
    TArray<TrnLinePoint>& points = s_proj.profile;
    const bool found = MapQueryTerrainLine(from, to, &points) != 0;
    const unsigned n = points.Count();
    if (!found || n < 2) {
        points.Trunc(0);
        return false;
    }
    // Each point as (distance from the start, height over it).
    for (TrnLinePoint& q : points) {
        const float dx = q.x - s.x, dy = q.y - s.y;
        q = {std::sqrt(dx * dx + dy * dy), q.z - s.z, 0};
    }
    points[n - 1].y = MathMin(points[n - 1].y, e.z - s.z);  // the higher of ground and target
    const float T = p->flightTime, D = points[n - 1].x, Z = points[n - 1].y;
    const float h = D / T;
    // Guards the division by h below; without horizontal speed there is also no heading.
    if (h == 0) {
        points.Trunc(0);
        return false;
    }
    p->arc = AV_PROJ_ARC;
    // Solves Z = v * T + arc * T * T for v. With T = 1 and Z = 0 the launch speed is -720, and
    // halfway the model is at -360 + 180 = -180, that is 180 units above the start.
    p->verticalSpeed = Z / T - AV_PROJ_ARC * T;
    if (T > STRAIGHT_FLIGHT_MAX) {
        // The end points are skipped because the arc passes through both. Where it would run under
        // the ground, it is refitted through start, this point and end. With T = 1, h = 600, Z = 0
        // and ground at -300 for d = 300, the default arc reaches only -180, so arc becomes 1200
        // and the speed -1200, giving -600 + 300 = -300 there. A larger arc is higher all the way
        // between the ends, so points cleared earlier stay cleared.
        for (unsigned i = 1; i + 1 < n; ++i) {
            const float d = points[i].x, height = points[i].y;
            const float t = d / h;
            const float denominator = (d - h * T) * (d * T);
            if (t * (t * p->arc + p->verticalSpeed) > height && denominator != 0) {
                p->arc = MathMin(h * (T * h * height - d * Z) / denominator, AV_PROJ_ARC_MAX);
                p->verticalSpeed = Z / T - T * p->arc;
            }
        }
    }
    points.Trunc(0);
    const float angle = std::atan2(e.y - s.y, e.x - s.x);
    p->vx = std::cos(angle) * h;
    p->vy = std::sin(angle) * h;
    return (p->vx != 0 || p->vy != 0) && std::fabs(p->arc) <= AV_PROJ_ARC_MAX &&
           std::fabs(p->verticalSpeed) <= AV_PROJ_SPEED_MAX;
}

AvProjFlight FlightOf(const AvProjectile* p) {
    return {p->start, p->end, p->flightTime, p->vx, p->vy, p->verticalSpeed, p->arc, p->elapsed};
}

// Also used for a launch whose arc failed. The null model marks the record as not flying, which
// AvProjGetFlight checks.
void Free(AvProjectile* p) {
    s_proj.free.Link(p);
    HandleClose(HandleToRec(p->model));
    p->model = nullptr;
}

void CheckFinite(Coord3f v) {
    ASSERT_TEXT(Finite(v.x), "(float)fabs(forward.x) < (float)HUGE_VAL");
    ASSERT_TEXT(Finite(v.y), "(float)fabs(forward.y) < (float)HUGE_VAL");
    ASSERT_TEXT(Finite(v.z), "(float)fabs(forward.z) < (float)HUGE_VAL");
}

void Place(AvProjectile* p, float t) {
    // The direction is the derivative of the position. With a launch speed of -720 and an arc of
    // 720, the vertical part is 0 at t = 0.5 (level) and +720 at t = 1 (descending).
    Coord3f f = Normalize({p->vx, p->vy, p->verticalSpeed + 2 * p->arc * t});
    if (p->flags & AV_PROJ_BACKWARDS)
        f = f * -1;
    if (f.x == 0 && f.y == 0 && f.z == 0) {
        AvLogPrintf(LOG_ERROR, "Projectile forward: (%g,%g,%g)", (double)f.x, (double)f.y, (double)f.z);
        f = {FLIGHT_DIR_NONE, FLIGHT_DIR_NONE, FLIGHT_DIR_NONE};
    }
    Coord3f forward, up;
    AvProjOrientation(f, &forward, &up);
    if (forward.x == 0 && forward.y == 0 && forward.z == 0)
        AvLogPrintf(LOG_ERROR, "Projectile forward: (%g,%g,%g)", (double)f.x, (double)f.y, (double)f.z);
    ModelSetPosition(p->model, AvProjPosition(FlightOf(p), t), forward, up);
}

}  // namespace

void AvProjOrientation(Coord3f f, Coord3f* forward, Coord3f* up) {
    CheckFinite(f);
    // A vertical flight has no upper side: the axis toward -x stands in for it.
    const Coord3f axis = f.x == 0 && f.y == 0 ? Coord3f{1, 0, 0} : Coord3f{0, 0, 1};
    // Exact: the fast square root tilts a level flight's up by 0.4 %.
    const Coord3f u = Normalize(Cross(f, Cross(f, axis)));
    // side, f and u form the rows of a matrix, and the results are its y and z columns. A flight
    // along +y has u = (0, 0, -1) and side = (-1, 0, 0), which gives forward (0, 1, 0) and up (0,
    // 0, -1).
    const Coord3f side = Normalize(Cross(f, u));
    CheckFinite(u);
    CheckFinite(side);
    *forward = {side.y, f.y, u.y};
    *up = {side.z, f.z, u.z};
}

Coord3f AvProjPosition(const AvProjFlight& f, float t) {
    return f.start + Coord3f{f.vx * t, f.vy * t, f.verticalSpeed * t + f.arc * t * t};
}

AvProjectile* AvProjLaunch(const wchar_t fileName[], Coord3f start, Coord3f end, float flightTime, uint32_t flags) {
    // Flight times come from the servers: only a positive finite one flies.
    if (!(flightTime > 0 && Finite(flightTime)))
        return nullptr;
    if (!AvModelPreload(fileName))
        return nullptr;
    if (!Finite(start.x) || !Finite(end.x))
        return nullptr;
    // Only the horizontal distance counts. An infinite or NaN y fails the negated comparison below
    // and is refused there.
    const float dx = end.x - start.x, dy = end.y - start.y;
    const float range2 = dx * dx + dy * dy;
    if (!(range2 <= AV_PROJ_RANGE_MAX * AV_PROJ_RANGE_MAX) || range2 < AV_PROJ_RANGE_MIN * AV_PROJ_RANGE_MIN)
        return nullptr;
    // A recycled record still holds its last flight, so a new field must be reset here too; the
    // speeds and the arc are set by ComputeArc.
    AvProjectile* p = s_proj.free.Head();
    if (!p)
        p = new AvProjectile;
    p->model = ModelCreate(fileName, start, MODEL_CREATE_NO_IMPOSTOR, nullptr);
    p->start = start;
    p->end = end.x == start.x && end.y == start.y ? end + Coord3f{1, 1, 1} : end;
    p->flightTime = flightTime;
    p->elapsed = 0;
    p->streakClass = 0;
    p->flags = flags;
    if (!ComputeArc(p)) {
        Free(p);
        return nullptr;
    }
    ModelSeqPlayById(p->model, AV_PROJ_SEQ_FLIGHT, SEQ_PLAY_FLAGS);
    s_proj.active.Link(p);
    return p;
}

void AvProjSetStreak(AvProjectile* proj, unsigned streakClass) {
    ASSERT(proj);
    if (streakClass >= STREAK_CLASSES) {
        AvLogPrintf(LOG_ERROR, "AgentView: refused streak class %u of a projectile", streakClass);
        return;
    }
    proj->streakClass = streakClass;
}

void AvProjUpdateAll(float seconds, TArray<HGrModel>* models) {
    for (AvProjectile *p = s_proj.active.Head(), *next; p; p = next) {
        // Read first, because Free moves the record to the other list.
        next = s_proj.active.Next(p);
        const float previous = p->elapsed;
        p->elapsed += seconds;
        if (p->elapsed > p->flightTime) {
            // After a long stall the impact stays silent: a 0.5 second flight found at 1.6 seconds
            // is 1.1 late. Otherwise the sound plays at the end point of the arc, not where the
            // overshoot would be.
            if (p->elapsed - p->flightTime < IMPACT_LATE_MAX)
                AvSoundPlayModelEvent(p->model, AV_SOUND_EVENT_IMPACT, AvProjPosition(FlightOf(p), p->flightTime),
                                      false);
            Free(p);
            continue;
        }
        Place(p, p->elapsed);
        ModelAnimate(p->model, seconds, models, 0);
        // Created on the first step of the flight, after Place has positioned the model, and given
        // the remaining flight time. AvProjSetStreak must therefore be called before that update.
        if (previous == 0 && p->streakClass)
            AvStreakCreate(p->streakClass, p->model, MathMax(0, p->flightTime - p->elapsed), AV_STREAK_NO_HANDLE);
    }
}

void AvProjDestroyAll() {
    while (AvProjectile* p = s_proj.active.Head()) {
        HandleClose(HandleToRec(p->model));
        delete p;
    }
    // Models of free records were closed by Free, so only the records remain to delete.
    while (AvProjectile* p = s_proj.free.Head())
        delete p;
    s_proj.profile.Clear();
}

bool AvProjGetFlight(const AvProjectile* p, AvProjFlight* flight) {
    if (!p || !p->model)
        return false;
    *flight = FlightOf(p);
    return true;
}

AvProjectile* AvProjGetNewest() {
    return s_proj.active.Tail();
}

unsigned AvProjCount() {
    unsigned count = 0;
    for (AvProjectile* p = s_proj.active.Head(); p; p = s_proj.active.Next(p))
        ++count;
    return count;
}
