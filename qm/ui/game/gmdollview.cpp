// The equipment doll's camera: the view presets framed on the model, the
// zoom between the whole figure and the zoom preset, the eye and the lights
// that follow the camera's turn.
#include <cmath>
#include <limits>

#include "base/os/win32/core/ederror.h"
#include "qm/ui/game/gmdollint.h"

namespace {

// GmDollFrameView turns a preset and the loaded model into a framing, and GmDollSetView makes that
// framing the goal of the damped values. With a zoom preset set, GmDollTrackView instead derives
// field of view and target from the zoom blend, where 0 is the whole figure and 1 the preset.
// Dragging and the wheel write current and target alike, so the user's hand isn't damped.
// GmDollGetCamera reads the current values, and the eye is computed from them on demand.
const float PI = 3.14159265f;
// A marker in the table, not an angle: infinity compares equal to itself, so a plain == finds it.
const float COMPUTED = std::numeric_limits<float>::infinity();
const float CAMERA_DISTANCE = 110;

// The key picks the attach point to look at. The drop is subtracted from its z, and since up is
// negative, 8.7 aims above the point and -13.5 below it.
struct ViewPreset {
    uint32_t key;
    float drop, fov, eyeOffset;
    bool face;
};
// Indexed by the preset number, so the order matters: row 3 has to stay DOLL_VIEW_COMPUTED and row
// 6 DOLL_VIEW_WHOLE.
const ViewPreset PRESETS[DOLL_VIEWS] = {
    {0x8ebf, 8.7f, 0.22f, 0, false},       {0x8ebf, -13.5f, 0.51f, 0, true},
    {0x9a20, -9.5f, 0.53f, 0, false},      {0x9a20, 0.1f, COMPUTED, 0, false},
    {0x9a20, 0, 0.09f, 0, false},          {0x9a20, 0.1f, 0.18f, -27.7f, false},
    {0x2483cc, 34, DOLL_FOV_WHOLE, 0, false}, {0x5f19ea9b, 3.7f, 0.42f, 0, false},
    {0x932b878, 3.7f, 0.42f, 0, false},    {0x8ebf, 0, 0.33f, 0, false},
    {0x8ebf, -20, 0.5f, 0, false},         {0x9a20, 0, 0.22f, 0, false},
    {0x932a411, 12, 0.4f, 0, false},       {0x932b878, 0, 0.25f, 0, false},
};

struct LightRow {
    float turn, tilt;
};
// Zero angles leave the second light shining level along the view.
const LightRow LIGHT_ANGLES[2] = {{0.253866f, 0.507732f}, {0, 0}};

// v turned about the unit axis by the angle (Rodrigues' formula).
Coord3f Rotate(Coord3f v, Coord3f axis, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float dot = axis.x * v.x + axis.y * v.y + axis.z * v.z;
    const Coord3f cross = {axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z, axis.x * v.y - axis.y * v.x};
    return {v.x * c + cross.x * s + axis.x * dot * (1 - c), v.y * c + cross.y * s + axis.y * dot * (1 - c),
            v.z * c + cross.z * s + axis.z * dot * (1 - c)};
}

void SetCurrentAndTarget(SmoothDampFloat* f, float value) {
    f->m_current = f->m_target = value;
}

void SetTargetPoint(GmDoll* d, Coord3f p, bool snap) {
    const float v[3] = {p.x, p.y, p.z};
    for (unsigned i = 0; i < 3; ++i) {
        d->target.m_target[i] = v[i];
        if (snap)
            d->target.m_current[i] = v[i];
    }
}

// How far above the feet the whole figure is framed.
float WholeHeight(const GmDoll* d) {
    return d->style & DOLL_STYLE_SCALED ? 34.0f : 40.12f;
}

// Picks the equal angle nearest to the current one, so the camera takes the short way round. From
// 3 to -3 the difference is 6, more than half a turn, and the result is -3 + 2 * PI = 3.28. One
// turn either way is enough because the caller reduces the current yaw first.
float Near(float current, float wanted) {
    float best = wanted;
    for (float candidate : {wanted - 2 * PI, wanted + 2 * PI})
        if (std::fabs(candidate - current) < std::fabs(best - current))
            best = candidate;
    return std::fabs(wanted - current) <= PI ? wanted : best;
}

}  // namespace

bool GmDollFrameView(GmDoll* d, unsigned preset, GmDollFraming* out) {
    ASSERT(preset < DOLL_VIEWS);
    // False leaves the output unset; GmDollSetView then keeps the request pending.
    if (!d->model || !ModelIsLoaded(d->model))
        return false;
    // A model not yet animated gets one pass of zero seconds before its points are read. Its list
    // is thrown away.
    if (!ModelIsAnimated(d->model)) {
        TArray<HGrModel> list;
        ModelAnimate(d->model, 0, &list, 0);
    }
    const ViewPreset& row = PRESETS[preset];
    Coord3f marker = {0, 0, 0};
    float radius = 0;
    const bool hasMarker = ModelGetMarkerPoint(d->model, 2, &marker, &radius) != 0;
    Coord3f position = {0, 0, 0}, direction = {0, 1, 0};
    bool hasPoint = false;
    // A marker settles the target by itself, so attach points are fetched only without one or when
    // the view has to face the point's direction.
    if (!hasMarker || row.face) {
        TArray<Coord3f> positions, directions;
        ModelGetAttachPoints(d->model, row.key, &positions, &directions);
        if (positions.Count()) {
            hasPoint = true;
            position = positions[0];
            if (directions.Count())
                direction = directions[0];
        }
    }
    // A body without the view's point nor a marker is framed whole where the
    // view, framed on the origin, would look below its feet (a computed
    // field is sized by the body's bounds and shows it).
    if (!hasMarker && !hasPoint && row.fov != COMPUTED && row.drop < 0) {
        out->target = {0, 0, -WholeHeight(d)};
        out->fov = DOLL_FOV_WHOLE;
        out->face = false;
        out->facingYaw = d->yaw.m_current;
        out->eyeOffset = 0;
        return true;
    }
    // The drop applies to an attach point, not to a marker. With neither, the position is the
    // origin and preset 0 looks at z = -8.7.
    out->target = hasMarker ? marker : Coord3f{position.x, position.y, position.z - row.drop};
    out->face = row.face;
    out->facingYaw = d->yaw.m_current;
    if (row.face)
        out->facingYaw = Near(std::fmod(d->yaw.m_current, 2 * PI), std::atan2(-direction.y, -direction.x));
    out->fov = row.fov;
    if (row.fov == COMPUTED) {
        const float s = ModelGetScale(d->model);
        float size = 0;
        if (hasMarker) {
            size = s * radius;
        } else {
            float a = 0, b = 0, c = 0;
            ModelGetBoundsVector(d->model, 1, &a, &b, &c);
            // The half height to show, from the attach point to the scaled bound: with scale 1, b
            // = 80 and the point at z = -60 it is 0.7 * 20 = 14.
            size = 0.7f * std::fabs(-s * b - position.z);
        }
        // The angle under which that size fills the view from 110 units. Size 14 gives 0.25, while
        // sizes below about 9.6 are held at the narrow field.
        out->fov = std::fmax(2 * std::atan2(size, CAMERA_DISTANCE), DOLL_FOV_NARROW);
    }
    out->eyeOffset = row.eyeOffset;
    return true;
}

void GmDollSetView(GmDoll* d, unsigned preset, bool snap) {
    if (preset >= DOLL_VIEWS)
        return;
    GmDollFraming framing;
    if (!GmDollFrameView(d, preset, &framing)) {
        // A later request replaces this one. Nothing else of the camera changes until GmDollRender
        // finds the model ready and repeats the call.
        d->pendingPreset = preset;
        d->pendingSnap = snap;
        return;
    }
    if (d->narrow)
        framing.fov = DOLL_FOV_NARROW;
    d->framedPreset = preset;
    d->eyeOffset = framing.eyeOffset;
    float c;
    // The other branch is the return to the whole figure while another zoom preset is set. There
    // GmDollTrackView supplies target and field of view, so only the blend is touched.
    if (preset == d->zoomPreset || preset != DOLL_VIEW_WHOLE || d->zoomPreset == DOLL_VIEW_NONE) {
        c = preset == d->zoomPreset ? 1.0f : 0.0f;
        d->zoomBlend.m_target = c;
        SetTargetPoint(d, framing.target, false);
        d->fov.m_target = framing.fov;
        if (framing.face && c == 1) {
            // Reduced in the same way as in GmDollFrameView, whose facing yaw was chosen nearest
            // to the reduced angle; otherwise the camera could spin through whole turns.
            d->yaw.m_current = std::fmod(d->yaw.m_current, 2 * PI);
            d->yaw.m_target = framing.facingYaw;
        }
    } else {
        // A blend heading for the full zoom is sent back to 0, but one the user left at, say, 0.5
        // stays.
        if (d->zoomBlend.m_target > 0.9f)
            d->zoomBlend.m_target = 0;
        c = d->zoomBlend.m_target;
    }
    if (snap) {
        d->fov.m_current = d->fov.m_target;
        d->yaw.m_current = d->yaw.m_target;
        for (unsigned i = 0; i < 3; ++i)
            d->target.m_current[i] = d->target.m_target[i];
        d->zoomBlend.m_current = c;
    }
}

void GmDollTrackView(GmDoll* d) {
    GmDollFraming framing;
    if (d->zoomPreset == DOLL_VIEW_NONE || !GmDollFrameView(d, d->zoomPreset, &framing))
        return;
    const float blend = d->zoomBlend.m_current;
    // Interpolated from the whole figure: at blend 0.5 a preset field of 0.53 gives 0.72. Setting
    // the target too leaves the damping nothing to move, so the motion comes from the damped blend
    // alone.
    SetCurrentAndTarget(&d->fov, (framing.fov - DOLL_FOV_WHOLE) * blend + DOLL_FOV_WHOLE);
    const float far = WholeHeight(d);
    const Coord3f whole = {0, 0, -far};
    SetTargetPoint(d, whole + (framing.target - whole) * blend, true);
}

void GmDollZoom(GmDoll* d, float delta) {
    // The delta counts double: a drag of 100 pixels arrives as 0.1 and moves the blend by 0.2. It
    // starts from the current blend, so it takes over from a zoom still under way.
    float blend = d->zoomBlend.m_current + 2 * delta;
    blend = blend < 0 ? 0 : blend > 1 ? 1 : blend;
    SetCurrentAndTarget(&d->zoomBlend, blend);
    GmDollTrackView(d);
}

void GmDollDrag(GmDoll* d, float dx, float dy) {
    // 100 pixels turn the camera by 0.2 radians, and a turn under way stops where it is.
    SetCurrentAndTarget(&d->yaw, d->yaw.m_current - dx * 0.002f);
    if (d->zoomPreset != DOLL_VIEW_NONE)
        GmDollZoom(d, dy * 0.001f);
}

void GmDollWheel(GmDoll* d, int delta) {
    if (d->zoomPreset != DOLL_VIEW_NONE)
        GmDollZoom(d, (float)delta * 0.001f);
}

Coord3f GmDollEye(Coord3f t, float yaw, float eyeOffset, float zoomBlend) {
    const float c = std::cos(yaw) * CAMERA_DISTANCE, s = std::sin(yaw) * CAMERA_DISTANCE;
    const Coord3f close = {t.x + c * 0.99254614f, t.y + s * 0.99254614f, t.z - 13.405627f};
    const Coord3f far = {t.x + c, t.y + s, t.z + eyeOffset};
    // Blend 0 gives the close eye, 13.4 units above the target, and blend 1 the far one. The eye
    // offset therefore fades in with the zoom: at 0.5 with no offset the eye is 6.7 units above.
    return close + (far - close) * zoomBlend;
}

Coord3f GmDollLightDirection(unsigned index, float yaw) {
    ASSERT(index < 2);
    const Coord3f view = {-std::cos(yaw), -std::sin(yaw), 0};
    // First a turn about the vertical, then a tilt about the level axis square to the result. At
    // yaw 0 light 0 goes from {-1, 0, 0} to {-0.97, 0.25, 0} and ends near {-0.85, 0.22, -0.49}.
    const Coord3f b = Rotate(view, {0, 0, -1}, LIGHT_ANGLES[index].turn);
    Coord3f axis = {-b.y, b.x, 0};
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y);
    if (length == 0)
        return b;
    axis = {axis.x / length, axis.y / length, 0};
    return Rotate(b, axis, LIGHT_ANGLES[index].tilt);
}

GmDollCamera GmDollGetCamera(const GmDoll* d) {
    const Coord3f t = {d->target.m_current[0], d->target.m_current[1], d->target.m_current[2]};
    return {GmDollEye(t, d->yaw.m_current, d->eyeOffset, d->zoomBlend.m_current), t, d->fov.m_current,
            d->yaw.m_current, d->zoomBlend.m_current};
}
