// The game camera object: the modes and the controller they select, what is
// followed, the per-frame step and the view with its shake, the fade of the
// player's own character when the eye comes close, and the effects on the
// character that change the camera.
#include "qm/ui/game/gmcam.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/lasting.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/map.h"
#include "qm/agentview/agentview.h"
#include "qm/agentview/avutil.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/gmcamint.h"

namespace {

// One value for each mode, 0 meaning off. They live outside the camera object, so GmCamReset has
// to clear them separately from ResetCamera.
int s_mode[CAM_MODES];
// Held in radians; GmCamSetFov converts from degrees.
float s_camFov = 1.3089970f;  // 75 degrees
float s_camRotSpeed = 1;

const float TURN_RATE_UNITS = 1600;  // turn input a second at a rate of 1
const float FADE_NEAR_SQ = 3025;     // 55 units: the player's character is gone
const float FADE_FAR_SQ = 4225;      // 65 units: it is whole again
const float DEFAULT_VIEW_HEIGHT = 80, DEFAULT_VIEW_DISTANCE = 400, DEFAULT_VIEW_PITCH = 0.224f;

GmCamera* Camera() {
    return GmCamGet();
}

void ResetCamera(GmCamera* cam);

// The skills count only in missions 686 to 688. Both ends of each range belong to it, so 2408 and
// 2410 match and 2409 does not.
bool IsPairEffect(uint32_t skill) {
    const unsigned mission = MissionCliGetMission();
    if (mission < 686 || mission > 688)
        return false;
    return (skill >= 2310 && skill <= 2327) || (skill >= 2401 && skill <= 2408) || skill == 2410;
}

// The kind the modes select, by the fixed priority.
uint32_t SelectKind() {
    struct Rule {
        unsigned mode;
        uint32_t kind;
    };
    static const Rule PRIORITY[] = {
        {CAM_MODE_FREE, CAM_KIND_FREE},
        {CAM_MODE_OVERVIEW, CAM_KIND_OVERVIEW},
        {CAM_MODE_OBSERVE, CAM_KIND_OBSERVE},
        {CAM_MODE_CINEMATIC, CAM_KIND_CINEMATIC},
        {CAM_MODE_REVOLVE, CAM_KIND_REVOLVE},
        {CAM_MODE_PAIR, CAM_KIND_PAIR},
        {CAM_MODE_FOLLOW_FACING, CAM_KIND_FOLLOW_FACING},
        {CAM_MODE_FOLLOW_HOLD, CAM_KIND_FOLLOW_HOLD},
        {CAM_MODE_FOLLOW_STEER, CAM_KIND_FOLLOW_STEER},
    };
    // Several modes may be on at once and the first in the table wins: with free and cinematic
    // both set the kind is free, and turning free off brings cinematic back without setting it
    // again.
    for (const Rule& rule : PRIORITY)
        if (s_mode[rule.mode])
            return rule.kind;
    return CAM_KIND_FOLLOW;
}

void DropController(GmCamera* cam) {
    // Update runs inside the controller, so deleting it during that call would pull the object
    // away under its own method.
    ASSERT(!cam->updating);
    if (CCamController* c = cam->m_controller) {
        // Detach gets the shared state while the controller still exists; the pointer is cleared
        // before the delete so that the camera never holds a dead one.
        c->Detach(cam->state);
        cam->m_controller = nullptr;
        delete c;
    }
}

// Replaces the controller by one that fits the current kind and what is followed. The view state
// belongs to the camera and not to the controller, so it passes from one to the next.
void Rebuild() {
    GmCamera* cam = Camera();
    DropController(cam);
    GmCamState& state = cam->state;
    switch (cam->kind) {
        case CAM_KIND_FREE:
            cam->m_controller = GmCamCreateFree(state);
            return;
        case CAM_KIND_OBSERVE:
        case CAM_KIND_OVERVIEW:
            // With neither an agent nor a marker there is nothing to observe. The controller stays
            // null, and GmCamUpdate then leaves its outputs untouched.
            if (cam->agent || cam->marker)
                cam->m_controller = GmCamCreateObserver(state, cam->kind, cam->agent, cam->marker);
            return;
        default:
            break;
    }
    // Without a valid agent the remaining kinds fall back to plain follow. The camera's kind is
    // not changed, so a later GmCamSetTarget with a valid agent builds the one the modes selected.
    if (!cam->agent || !AvValidate(cam->agent)) {
        cam->m_controller = GmCamCreateFollow(state, CAM_KIND_FOLLOW, cam->focusAgent);
        return;
    }
    switch (cam->kind) {
        case CAM_KIND_CINEMATIC:
            cam->m_controller = GmCamCreateCinematic();
            return;
        case CAM_KIND_REVOLVE:
            cam->m_controller = GmCamCreateRevolve(state, cam->agent);
            return;
        case CAM_KIND_PAIR:
            cam->m_controller = GmCamCreatePair(state);
            return;
        default:
            cam->m_controller = GmCamCreateFollow(state, cam->kind, cam->focusAgent);
            break;
    }
    // The follow kinds learn of the effects already on the character.
    ASSERT_TEXT(cam->m_controller, "m_controller");
    for (const GmCamEffect* e = cam->effects.Head(); e; e = cam->effects.Next(e))
        cam->m_controller->OnEffectAdd(e->skill);
}

void FreeEffects(GmCamera* cam) {
    while (GmCamEffect* e = cam->effects.Head()) {
        // Unlinked before the delete, so the list never leads to freed memory and Head moves on to
        // the next.
        cam->effects.Unlink(e);
        delete e;
    }
}

void ResetCamera(GmCamera* cam) {
    // Comes first, as Detach works on the state that is reset further down.
    DropController(cam);
    // The character the camera faded comes back whole: a reset in close-up
    // would leave it hidden for good.
    if (cam->fadeAgent) {
        // The agent may be gone by now; the hidden flag is cleared either way.
        if (AvValidate(cam->fadeAgent))
            AvSetAlpha(cam->fadeAgent, 255);
        CharCliSetHiddenByCamera(false);
    }
    cam->agent = 0;
    FreeEffects(cam);
    GmCamStateReset(&cam->state);
    cam->turnRate[0] = cam->turnRate[1] = 0;
    // The two points differ in x and y, so the fallback in ViewQuery has a direction even before
    // the first real view.
    cam->lastEye = {1, 1, 1};
    cam->lastTarget = {0, 0, 0};
    cam->shakeTime = cam->jitterAmplitude = cam->smoothMark = 0;
    cam->fadeAgent = 0;
    cam->fadeAlpha = 255;
    cam->focusAgent = 0;
    cam->marker = 0;
    cam->reverse = false;
    // Matches what SelectKind gives with no mode on. No controller is built here, so GmCamUpdate
    // gives no view until something calls Rebuild.
    cam->kind = CAM_KIND_FOLLOW;
    cam->cinematicEnded = false;
}

// Shakes come from the servers: an amplitude or time of no number, or a
// period that is not above 0, is refused.
bool IsShake(float amplitude, float seconds, float period) {
    // A time of 0 is accepted and leaves no shake time; the amplitude may have either sign, as the
    // jitter is centred on 0.
    if (std::isfinite(amplitude) && std::isfinite(seconds) && seconds >= 0 && std::isfinite(period) && period > 0)
        return true;
    LogPrintf(LOG_ERROR, L"Camera: shake of amplitude %g for %g s (period %g) refused", (double)amplitude,
              (double)seconds, (double)period);
    return false;
}

float Jitter(float amplitude) {
    // Centres the random number on 0: with amplitude 10, a draw of 0.25 gives -2.5 and 0.75 gives
    // 2.5.
    return (RandomGetFloat() - 0.5f) * amplitude;
}

// Shifts the three spline points by one and draws a new last one, so the curve goes on from the
// points it already had.
void AdvanceNoise(GmCamera* cam) {
    cam->noise[0] = cam->noise[1];
    cam->noise[1] = cam->noise[2];
    const float a = cam->smoothAmplitude;
    cam->noise[2] = {Jitter(a), Jitter(a), Jitter(a)};
}

// Not a plain read: it remembers the view it gives, and a plain shake draws new random numbers on
// each call, so two calls in one frame can differ.
void ViewQuery(bool allowReverse, Coord3f* eye, Coord3f* target, float* fov) {
    GmCamera* cam = Camera();
    const GmCamState& s = cam->state;
    *eye = allowReverse && cam->reverse ? s.reverseEye.current : s.eye.current;
    *target = s.lookAt.current;
    *fov = s.fov;
    ASSERT_TEXT(*fov != 0.0f, "*fov != 0.0f");
    if (cam->shakeTime != 0) {
        // Eye and target move by the same offset, so the shake shifts the camera without turning
        // it.
        const Coord3f offset = cam->smoothMark != 0 ? MathSplineEval3(cam->smoothPhase, cam->noise[0], cam->noise[1],
                                                                        cam->noise[2])
                                                     : Coord3f{Jitter(cam->jitterAmplitude), Jitter(cam->jitterAmplitude),
                                                               Jitter(cam->jitterAmplitude)};
        *eye = *eye + offset;
        *target = *target + offset;
    }
    // A view straight down or up has no direction to turn about: the last one stands.
    if (target->x == eye->x && target->y == eye->y) {
        *eye = cam->lastEye;
        *target = cam->lastTarget;
    } else {
        // The remembered view includes the shake, just as it was handed out.
        cam->lastEye = *eye;
        cam->lastTarget = *target;
    }
}

void ProximityFade(Coord3f eye, Coord3f target) {
    GmCamera* cam = Camera();
    const Coord3f d = target - eye;
    const float dsq = d.x * d.x + d.y * d.y + d.z * d.z;
    AgentId candidate = 0;
    unsigned opacity = 255;
    // False only when the distance is not a number. Candidate 0 and opacity 255 then stand, which
    // makes a faded character whole again.
    if (dsq == dsq) {
        candidate = dsq < FADE_FAR_SQ ? AvGetFocusAgent() : 0;
        // Between the two limits opacity grows evenly with distance: at 57 units it is (57 - 55) /
        // 10 * 255 = 51.
        if (dsq <= FADE_NEAR_SQ)
            opacity = 0;
        else if (dsq < FADE_FAR_SQ)
            opacity = MathMin(255, MathRoundToUnsigned((std::sqrt(dsq) - 55) / 10 * 255));
    }
    // Nothing is sent while both agent and opacity stay the same, which is the usual case from
    // frame to frame.
    if (candidate == cam->fadeAgent && opacity == cam->fadeAlpha)
        return;
    // The former character is restored before the new one is faded. The hidden flag is shared, so
    // the new character's value must be written last.
    if (cam->fadeAgent && cam->fadeAgent != candidate && AvValidate(cam->fadeAgent)) {
        AvSetAlpha(cam->fadeAgent, 255);
        CharCliSetHiddenByCamera(false);
    }
    if (candidate && AvValidate(candidate)) {
        AvSetAlpha(candidate, opacity);
        CharCliSetHiddenByCamera(opacity == 0);
    }
    cam->fadeAgent = candidate;
    cam->fadeAlpha = (uint8_t)opacity;
}

}  // namespace

// ---------------------------------------------------------------------------
// Module state.

GmCamera* GmCamGet() {
    // Set up once, on first use. ResetCamera takes the camera as a parameter because a call to
    // GmCamGet from here would enter this initialisation again.
    static GmCamera* s_camera = [] {
        GmCamera* cam = &Lasting<GmCamera>();
        ResetCamera(cam);
        return cam;
    }();
    return s_camera;
}

float GmCamGetFov() {
    return s_camFov;
}

float GmCamGetRotSpeed() {
    return s_camRotSpeed;
}

bool GmCamHasEffect(uint32_t skill) {
    const GmCamera* cam = Camera();
    // The entries are keyed by buff, so a search by skill has to walk the whole list.
    for (const GmCamEffect* e = cam->effects.Head(); e; e = cam->effects.Next(e))
        if (e->skill == skill)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// The view.

void GmCamUpdate(float dt, Coord3f* eye, Coord3f* target, float* fov) {
    GmCamera* cam = Camera();
    // 1. Shake time, and the smooth shake's noise.
    const bool shaking = cam->shakeTime != 0;
    if (shaking) {
        // Stops at exactly 0, since 0 is the value that means no shake.
        cam->shakeTime = cam->shakeTime - dt > 0 ? cam->shakeTime - dt : 0;
        if (cam->smoothMark != 0) {
            // The phase counts in periods: 0.02 s at a period of 0.1 adds 0.2. The period is above
            // 0 here because GmCamShakeSmooth refuses others.
            cam->smoothPhase += dt / cam->smoothPeriod;
            // Past three new points the noise is all new: a long frame draws no more.
            for (int i = 0; i < 3 && cam->smoothPhase >= 1; ++i)
                AdvanceNoise(cam);
            cam->smoothPhase -= std::floor(cam->smoothPhase);
        }
    } else if (cam->smoothMark != 0) {
        cam->smoothMark = cam->smoothPeriod = cam->smoothAmplitude = cam->smoothPhase = 0;
        cam->noise[0] = cam->noise[1] = cam->noise[2] = {0, 0, 0};
    }
    // 2-4. The controller moves the state.
    if (!cam->m_controller)
        return;
    if (cam->turnRate[0] != 0 || cam->turnRate[1] != 0) {
        // A rate of 0.5 over a frame of 0.02 s gives 0.5 * 0.02 * 1600 = 16 units, so turning
        // speed does not depend on the frame rate.
        const float delta[2] = {cam->turnRate[0] * dt * TURN_RATE_UNITS, cam->turnRate[1] * dt * TURN_RATE_UNITS};
        cam->m_controller->Rotate(cam->state, CAM_INPUT_ROTATE, delta);
        cam->state.sinceTurn = 0;
    }
    cam->updating = true;
    const bool produced = cam->m_controller->Update(cam->state, dt, cam->agent);
    cam->updating = false;
    // Ending the cinematic mode can rebuild the controller, which must not happen inside Update.
    // The flag therefore waits until the call is over, and is cleared before the mode changes.
    if (cam->cinematicEnded) {
        cam->cinematicEnded = false;
        GmCamSetMode(CAM_MODE_CINEMATIC, 0);
    }
    // Without a new view the caller's values stay as they were.
    if (!produced)
        return;
    // 5-7.
    ViewQuery(true, eye, target, fov);
    if (GmCamHasEffect(GMCAM_SKILL_HIGH_VIEW))
        return;
    ProximityFade(*eye, *target);
}

void GmCamGetView(Coord3f* eye, Coord3f* target, float* fov) {
    ASSERT_TEXT(eye, "position");
    ASSERT_TEXT(target, "target");
    ASSERT_TEXT(fov, "fov");
    *eye = *target = {0, 0, 0};
    *fov = 0;
    ViewQuery(true, eye, target, fov);
}

void GmCamGetTargetOffset(Coord3f* out, bool allowReverse) {
    Coord3f eye, target;
    float fov;
    // A shake adds the same offset to both points, so it cancels out in the difference.
    ViewQuery(allowReverse, &eye, &target, &fov);
    *out = target - eye;
}

void GmCamComputeDefaultView(const MapPoint& p, float yaw, Coord3f* eye, Coord3f* target) {
    *target = {p.x, p.y, MapQueryTerrainAltitude({p.x, p.y, 0}, 0) - DEFAULT_VIEW_HEIGHT};
    // At yaw 0 the eye lies 400 * cos(0.224), about 390 units, behind the target along x, and its
    // z is 400 * sin(0.224), about 89, less than the target's.
    const float h = std::cos(DEFAULT_VIEW_PITCH);
    *eye = *target - Coord3f{std::cos(yaw) * h, std::sin(yaw) * h, std::sin(DEFAULT_VIEW_PITCH)} * DEFAULT_VIEW_DISTANCE;
}

// ---------------------------------------------------------------------------
// Modes, what is followed, reset.

void GmCamSetMode(unsigned mode, int value) {
    ASSERT_TEXT(mode < CAM_MODES, "mode < arrsize(s_mode)");
    s_mode[mode] = value;
    const uint32_t kind = SelectKind();
    GmCamera* cam = Camera();
    // A change that leaves the winning kind alone keeps the running controller; only the stored
    // value differs.
    if (kind == cam->kind)
        return;
    cam->kind = kind;
    Rebuild();
}

int GmCamGetModeParam(unsigned mode) {
    ASSERT_TEXT(mode < CAM_MODES, "mode < arrsize(s_mode)");
    return s_mode[mode];
}

int GmCamGetModeFlag(unsigned mode) {
    return GmCamGetModeParam(mode);
}

void GmCamSetTarget(AgentId agent) {
    GmCamera* cam = Camera();
    cam->agent = agent;
    // An agent and a marker exclude each other: setting one clears the other.
    cam->marker = 0;
    Rebuild();
}

void GmCamSetMarker(uint32_t marker) {
    GmCamera* cam = Camera();
    cam->agent = 0;
    cam->marker = marker;
    Rebuild();
}

void GmCamOnAgentRemoved(AgentId agent) {
    GmCamera* cam = Camera();
    if (agent != cam->agent)
        return;
    cam->agent = 0;
    // A cinematic keeps running without its agent, and its Update then gets agent 0. The other
    // kinds need a controller that no longer refers to the agent.
    if (cam->kind != CAM_KIND_CINEMATIC)
        Rebuild();
}

void GmCamToggleFocus(AgentId agent) {
    GmCamera* cam = Camera();
    // A new agent takes the focus. Naming the focus agent again, the followed agent or 0 drops it,
    // and with no focus set these do nothing.
    if (agent && agent != cam->agent && agent != cam->focusAgent) {
        cam->focusAgent = agent;
        Rebuild();
    } else if (cam->focusAgent) {
        cam->focusAgent = 0;
        Rebuild();
    }
}

void GmCamSetReverse(bool on) {
    // The free camera refuses to be reversed, but switching reverse off works in every mode.
    if (on && s_mode[CAM_MODE_FREE])
        return;
    Camera()->reverse = on;
}

void GmCamReset() {
    // Written directly rather than through GmCamSetMode, which would build controllers only for
    // ResetCamera to drop them.
    for (int& mode : s_mode)
        mode = 0;
    ResetCamera(Camera());
}

// ---------------------------------------------------------------------------
// Settings and input.

void GmCamSetFov(float degrees) {
    s_camFov = (float)(degrees * 3.1415927410125732 / 180);
}

void GmCamSetRotSpeed(float speed) {
    // Zero and negative speeds become 0.001, so the camera can still be turned and never turns the
    // wrong way.
    s_camRotSpeed = speed < 0.001f ? 0.001f : speed;
}

void GmCamSetInvertY(bool on) {
    GmCamState& s = Camera()->state;
    s.flags = on ? s.flags | CAM_FLAG_INVERT_Y : s.flags & ~CAM_FLAG_INVERT_Y;
}

void GmCamSetTurnRate(const float rate[2]) {
    GmCamera* cam = Camera();
    cam->turnRate[0] = rate[0];
    // Inversion is applied when the rate is set, so GmCamUpdate uses the stored rate as it is.
    cam->turnRate[1] = cam->state.flags & CAM_FLAG_INVERT_Y ? -rate[1] : rate[1];
}

void GmCamOnDrag(unsigned inputFlags, const float delta[2]) {
    GmCamera* cam = Camera();
    const float d[2] = {delta[0], cam->state.flags & CAM_FLAG_INVERT_Y ? -delta[1] : delta[1]};
    // Without a controller the drag moves nothing, yet it still counts as a turn for sinceTurn, as
    // a zoom does.
    if (cam->m_controller)
        cam->m_controller->Rotate(cam->state, inputFlags, d);
    cam->state.sinceTurn = 0;
}

void GmCamZoom(int steps) {
    GmCamera* cam = Camera();
    if (cam->m_controller)
        cam->m_controller->Zoom(cam->state, steps);
    cam->state.sinceTurn = 0;
}

void GmCamNoteMove() {
    Camera()->state.sinceMove = 0;
}

void GmCamNoteSelect() {
    Camera()->state.sinceSelect = 0;
}

void GmCamNoteClickSelect() {
    Camera()->state.sinceClickSelect = 0;
}

void GmCamSetUserHold(bool on) {
    GmCamState& s = Camera()->state;
    s.flags = on ? s.flags | CAM_FLAG_USER_HOLD : s.flags & ~CAM_FLAG_USER_HOLD;
}

bool GmCamIsUserHold() {
    return (Camera()->state.flags & CAM_FLAG_USER_HOLD) != 0;
}

// ---------------------------------------------------------------------------
// Shake.

void GmCamShake(float amplitude, float seconds) {
    // A plain shake has no period; 1 merely passes that part of the test.
    if (!IsShake(amplitude, seconds, 1))
        return;
    GmCamera* cam = Camera();
    cam->jitterAmplitude = amplitude;
    cam->shakeTime = seconds;
}

void GmCamShakeSmooth(float amplitude, float period, float seconds) {
    if (!IsShake(amplitude, seconds, period))
        return;
    GmCamera* cam = Camera();
    cam->smoothAmplitude = amplitude;
    cam->smoothPeriod = period;
    cam->smoothPhase = 0;
    cam->noise[0] = cam->noise[1] = cam->noise[2] = {0, 0, 0};
    // Needs the new amplitude already stored. Three steps replace all three zeros, so the shake
    // starts with a full set of points.
    for (int i = 0; i < 3; ++i)
        AdvanceNoise(cam);
    cam->jitterAmplitude = 0;
    cam->shakeTime = seconds;
    // Not 0, as the period was checked, which makes ViewQuery take the spline instead of the plain
    // jitter.
    cam->smoothMark = period;
}

// ---------------------------------------------------------------------------
// Effects on the player's character.

void GmCamOnEffectAdd(const GmCamEffectRecord* record) {
    // The mode changes first, so that OnEffectAdd below reaches the controller Rebuild has just
    // made and not the one it deletes.
    if (IsPairEffect(record->skill))
        GmCamSetMode(CAM_MODE_PAIR, 1);
    GmCamera* cam = Camera();
    GmCamEffect* e = new GmCamEffect;
    // Keyed by buff and not by skill, so the same skill can be on the character twice and each
    // buff is removed on its own. The list owns the entry until GmCamOnEffectRemove or FreeEffects
    // deletes it.
    e->SetValue(record->buff);
    e->skill = record->skill;
    e->value = record->value;
    e->buff = record->buff;
    cam->effects.Insert(e, HashDword(record->buff));
    if (cam->m_controller)
        cam->m_controller->OnEffectAdd(record->skill);
}

void GmCamOnEffectRemove(uint32_t buff) {
    GmCamera* cam = Camera();
    uint32_t skill = GMCAM_SKILL_NONE;
    if (GmCamEffect* e = cam->effects.Find(THashKeyVal<uint32_t>(buff), HashDword(buff))) {
        // Copied out because the entry is deleted before the skill is tested below.
        skill = e->skill;
        if (cam->m_controller)
            cam->m_controller->OnEffectRemove(skill);
        // The entry must be gone before the mode changes, as Rebuild tells a new follow controller
        // of every effect still in the list.
        cam->effects.Unlink(e);
        delete e;
    }
    if (IsPairEffect(skill))
        GmCamSetMode(CAM_MODE_PAIR, 0);
}
