// The scene's camera: four modes, user rotation and zoom, the slow turn of
// the login view and the framing of the focused character.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grxform.h"
#include "qm/composite/composite.h"
#include "qm/param/param.h"
#include "qm/ui/char/uichmodel.h"
#include "qm/ui/pregame/pgint.h"

namespace {

// Keeps the camera as pitch, yaw, distance, field of view and an offset, each with a current and a
// target value. A mode change writes targets and recomputes the offset that frames the character,
// while dragging, the wheel and the login turn write current and target together and so act at
// once. PregameCamGetView turns either set into an eye and a look-at point. Up is negative z
// throughout.
const float PI = 3.1415927f, TWO_PI = 6.2831855f;
const float SELECT_PITCH = 0.0190058f;
const float WIDE_DISTANCE = 120.0000076f;  // one step above 120
const float CLOSE_DISTANCE = 85, FAR_DISTANCE = 250, HOME_DISTANCE = 100;
const float CLOSE_FOV = 0.87266469f;  // 50 degrees
const float PITCH_LOW = -0.24504423f, PITCH_HIGH = 0.9424779f;
const float DRAG_RADIANS = 0.0013962634f;  // per unit of mouse motion
const float DRAG_ZOOM = 750, WHEEL_NOTCH = 120, WHEEL_ZOOM = 13.75f;
const float TURN_RATE = 0.01f;  // radians per second in the login view
const float WIDE_SHARE = 0.8f;
const float FOCUS_DEFAULT = 70;
const Coord3f UP{0, 0, -1};

// Which user controls each mode allows.
const unsigned INPUT_PITCH = 1, INPUT_YAW = 2, INPUT_ZOOM = 4;
// Indexed by the mode number, so the order must follow the PREGAME_CAMERA_ constants.
const unsigned MODE_INPUT[PREGAME_CAMERA_MODES] = {0, INPUT_YAW, INPUT_PITCH | INPUT_YAW | INPUT_ZOOM,
                                                   INPUT_PITCH | INPUT_YAW | INPUT_ZOOM};

// The mouse's button-state bits.
const unsigned BUTTON_1_HELD = 2, BUTTON_2_HELD = 4;

// Jumps to the value: with current and target equal there is no motion left to ease.
void SetBoth(SmoothDampFloat* f, float value) {
    f->m_current = value;
    f->m_target = value;
}

}  // namespace

Coord3f PregameUnit(Coord3f v) {
    MathVec3Normalize(&v.x);
    return v;
}

Coord3f PregameFlatUnit(Coord3f v) {
    return PregameUnit({v.x, v.y, 0});
}

// With targets set, the view is the one the camera is heading for, which framing needs. Example
// with yaw 0, pitch 0, distance 100 and the login offset of -50 and 75: the look-at point is the
// anchor plus (0, -50, -75), and the eye is the anchor plus (0, 50, -75).
void PregameCamGetView(const PregameScene* s, bool targets, Coord3f* eye, Coord3f* target) {
    const float p = targets ? s->m_pitch.m_target : s->m_pitch.m_current;
    const float y = targets ? s->m_yaw.m_target : s->m_yaw.m_current;
    const float d = targets ? s->m_distance.m_target : s->m_distance.m_current;
    const float* offset = targets ? s->m_offset.m_target : s->m_offset.m_current;
    const float f = offset[0], h = offset[1];
    *target = s->m_anchor + Coord3f{f * std::sin(y), f * std::cos(y), -h};
    *eye = *target + Coord3f{std::sin(y) * std::cos(p), std::cos(y) * std::cos(p), -std::sin(p)} * d;
}

void PregameCamSetTargets(PregameScene* s, float pitch, float distance, float fov) {
    s->m_pitch.m_target = pitch;
    s->m_distance.m_target = distance;
    s->m_fov.m_target = fov;
}

void PregameCamSetMode(PregameScene* s, unsigned mode) {
    ASSERT(mode < PREGAME_CAMERA_MODES);
    switch (mode) {
    case PREGAME_CAMERA_LOGIN:
        PregameCamSetTargets(s, 0, HOME_DISTANCE, PREGAME_FOV);
        break;
    case PREGAME_CAMERA_WIDE:
        PregameCamSetTargets(s, SELECT_PITCH, WIDE_DISTANCE, PREGAME_FOV);
        break;
    case PREGAME_CAMERA_CLOSE:
        PregameCamSetTargets(s, SELECT_PITCH, CLOSE_DISTANCE, CLOSE_FOV);
        s->m_yaw.m_target = 0;
        break;
    case PREGAME_CAMERA_SELECT:
        s->m_fov.m_target = PREGAME_FOV;
        // Tests the mode being left, so m_cameraMode must not be written before this. Coming from
        // any mode but login, the pitch, distance and yaw targets stay as they are.
        if (s->m_cameraMode == PREGAME_CAMERA_LOGIN) {
            PregameCamSetTargets(s, SELECT_PITCH, HOME_DISTANCE, PREGAME_FOV);
            s->m_yaw.m_target = 0;
        }
        break;
    }
    s->m_cameraMode = mode;
    // Must come last: framing branches on the new mode and measures with the new targets.
    PregameCamUpdateFraming(s, true);
}

void PregameCamZoom(PregameScene* s, float delta) {
    if (!(MODE_INPUT[s->m_cameraMode] & INPUT_ZOOM))
        return;
    // Starts from the current distance, so zooming during a transition goes on from where the
    // camera is and drops the old target.
    SetBoth(&s->m_distance, std::fmin(std::fmax(s->m_distance.m_current + delta, CLOSE_DISTANCE), FAR_DISTANCE));
}

// Button 2 wins when both are held: the drag then rotates and does not zoom.
void PregameCamDrag(PregameScene* s, unsigned buttonState, float dx, float dy) {
    const unsigned input = MODE_INPUT[s->m_cameraMode];
    if (buttonState & BUTTON_2_HELD) {
        if (dx != 0 && (input & INPUT_YAW)) {
            float yaw = s->m_yaw.m_current + dx * DRAG_RADIANS;
            // Keeps yaw within half a turn of 0, the yaw that modes return to, so the way back is
            // not a long spin. One correction is enough for a motion below 4500 units, which is a
            // full turn.
            if (yaw > PI)
                yaw -= TWO_PI;
            else if (yaw < -PI)
                yaw += TWO_PI;
            SetBoth(&s->m_yaw, yaw);
        }
        if (dy != 0 && (input & INPUT_PITCH)) {
            const float pitch = s->m_pitch.m_current - dy * DRAG_RADIANS;
            SetBoth(&s->m_pitch, std::fmin(std::fmax(pitch, PITCH_LOW), PITCH_HIGH));
        }
    } else if ((buttonState & BUTTON_1_HELD) && dy != 0) {
        PregameCamZoom(s, -dy * DRAG_ZOOM);
    }
}

void PregameCamWheel(PregameScene* s, int delta) {
    // One notch of 120 moves the camera 13.75 closer: from 100 to 86.25, and the next one stops at
    // the limit of 85.
    if (delta != 0 && s->m_cameraMode != PREGAME_CAMERA_LOGIN)
        PregameCamZoom(s, -(float)delta / WHEEL_NOTCH * WHEEL_ZOOM);
}

void PregameCamTurn(PregameScene* s, float seconds) {
    if (s->m_cameraMode != PREGAME_CAMERA_LOGIN)
        return;
    float yaw = s->m_yaw.m_current + TURN_RATE * seconds;
    // The turn runs in the positive direction, so the upper bound is the one to check. A full turn
    // takes about 628 seconds.
    if (yaw > PI)
        yaw -= TWO_PI;
    SetBoth(&s->m_yaw, yaw);
}

void PregameCamProject(const PregameScene* s, float fov) {
    // The angle is that of a 4:3 screen; the option "oldfov" keeps the diagonal of any shape.
    FrameSetProjection(s->m_frameId, fov, PREGAME_FAR, ParamGetFlag(PARAM_FLAG_OLDFOV) ? 0 : FRAME_PROJECTION_4X3);
}

void PregameCamUpdateFraming(PregameScene* s, bool updateComposites) {
    if (s->m_cameraMode == PREGAME_CAMERA_LOGIN) {
        s->m_offset.m_target[0] = -50;
        s->m_offset.m_target[1] = 75;
        return;
    }
    // A provisional offset, needed because the view has to exist before the visible height can be
    // measured; the real one replaces it at the end.
    s->m_offset.m_target[0] = 0;
    s->m_offset.m_target[1] = 35;
    Coord3f eye, target;
    PregameCamGetView(s, true, &eye, &target);
    // Overwrites the projection and the view transform; PregameSceneDraw sets both again from the
    // current values.
    PregameCamProject(s, s->m_fov.m_target);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, UP);
    const Coord3f p0 = GrTransformUnproject(0, -1, false), p1 = GrTransformUnproject(0, 1, false);
    const Coord3f dir0 = PregameUnit(p0 - eye), dir1 = PregameUnit(p1 - eye);
    const float r = std::hypot(p0.x - s->m_anchor.x, p0.y - s->m_anchor.y);
    // Follows the rays through the middle of the lower and upper screen edges out to the anchor's
    // horizontal distance and takes the gap between them, which is roughly the height visible
    // there. As z grows downward, it is lower minus upper.
    const float visible = (p0.z + r * dir0.z) - (p1.z + r * dir1.z);

    float height = 0, high = 0;
    if (UiCharModel* model = PregameSlotModel(s, PregameFocusedSlot(s))) {
        // Done before the measuring below, so that the size is read after pending composites were
        // handled.
        if (updateComposites)
            CompositeUpdatePending(0);
        float size[2];
        UiCharModelGetSize(model, size, &s->m_focusHeight);
        s->m_focusLow = size[0];
        s->m_focusHigh = size[1];
        if (size[0] == 0 && size[1] == 0)
            s->m_focusHeight = s->m_focusLow = s->m_focusHigh = FOCUS_DEFAULT;
        height = s->m_focusHeight;
        high = s->m_focusHigh;
    }
    float h;
    if (s->m_cameraMode == PREGAME_CAMERA_WIDE) {
        const float share = WIDE_SHARE * visible;
        // Fits the figure into 80% of the view: with high 70 and visible 100 it fits in 80 and is
        // centred at 35; with visible 50 the share is 40 and the aim is 70 - 20 = 50, which keeps
        // the top in view and cuts the feet.
        h = share < high ? high - share / 2 : high / 2;
    } else {
        // The same choice over the full view: a height of 70 with 50 visible aims at 45, so the
        // top edge meets the head. Without a model both heights are 0 and h is 0.
        h = height > visible ? height - visible / 2 : height / 2;
    }
    s->m_offset.m_target[0] = 0;
    s->m_offset.m_target[1] = h;
}
