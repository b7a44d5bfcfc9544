// The equipment doll's drawing: the damped camera advanced, the lights turned
// with it, the model animated into the render list and drawn in the frame's
// viewport with its own view and projection, without fog.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "qm/ui/game/gmdollint.h"

namespace {

// GmDollRender moves the camera first and draws second, because lights, view point and projection
// all derive from the camera of the same frame. Framing is refreshed between the two, either by
// the zoom preset's tracking or for the computed view. The render list is refilled by each pass
// and then drawn under the doll's own light zone. Transforms, model view and fog are pushed and
// popped in pairs, so the frame's surroundings find theirs unchanged.
const float FAR_PLANE = 250;

struct LightColor {
    uint32_t color;
    float intensity;
    uint32_t second;
    float secondIntensity;
};
const LightColor LIGHT_COLORS[2] = {{0xFFD1A486, 0.347f, 0xFF626270, 1.0f}, {0xFF7DCDFF, 0.323232f, 0, 0}};

// A nonzero texture quality halves both intensities. The factor 1.5 applies to the first colour
// alone: light 0 gets 0.347 * 1.5 = 0.52, or 0.26 when halved.
void PlaceLights(GmDoll* d) {
    const float k = ModelGetTexQuality() ? 0.5f : 1.0f;
    for (unsigned i = 0; i < 2; ++i) {
        const LightColor& l = LIGHT_COLORS[i];
        GrLightSetColor(d->lights[i], &l.color, k * l.intensity * 1.5f);
        GrLightSetSecondColor(d->lights[i], &l.second, k * l.secondIntensity);
        GrLightSetDirection(d->lights[i], GmDollLightDirection(i, d->yaw.m_current), false);
    }
}

void Advance(GmDoll* d, float seconds) {
    d->fov.Update(seconds);
    d->yaw.Update(seconds);
    d->zoomBlend.Update(seconds);
    d->target.Update(seconds);
}

}  // namespace

void GmDollRender(GmDoll* d, float seconds, float aspect) {
    ASSERT(d);
    if (!d->model)
        return;
    Advance(d, seconds);
    // Runs once per model, as ReleaseComposites clears modelReady.
    if (!d->modelReady && ModelIsLoaded(d->model) && ModelIsAnimated(d->model)) {
        d->modelReady = true;
        if (d->pendingPreset != DOLL_VIEW_NONE) {
            const unsigned preset = d->pendingPreset;
            // Cleared before the call, since GmDollSetView sets it anew if the view can't be
            // framed yet.
            d->pendingPreset = DOLL_VIEW_NONE;
            GmDollSetView(d, preset, d->pendingSnap);
        }
    }
    if (d->zoomPreset == DOLL_VIEW_NONE) {
        GmDollFraming framing;
        if (d->framedPreset == DOLL_VIEW_COMPUTED && GmDollFrameView(d, DOLL_VIEW_COMPUTED, &framing))
            for (unsigned i = 0; i < 3; ++i)
                d->target.m_current[i] = d->target.m_target[i] = (&framing.target.x)[i];
    } else {
        GmDollTrackView(d);
    }

    const GmDollCamera camera = GmDollGetCamera(d);
    PlaceLights(d);
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    // Up is negative z in this space: heights above the feet are negative throughout the doll's
    // camera.
    GrTransformLookAt(GR_TRANSFORM_VIEW, camera.eye, camera.target, {0, 0, -1});
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, camera.fov, FAR_PLANE, aspect > 0 ? aspect : 1,
                              GR_PERSPECTIVE_VERTICAL);

    // Unprojecting uses the view and projection set just above, so it has to come after them.
    const Coord3f origin = GrTransformUnproject(0, 0, false);
    ModelViewPush();
    ModelSetViewPoint(origin, NormalizeFast(origin - camera.eye));
    float dt = seconds;
    // The hold stops the animation but not the camera, which has already advanced. A hold of 0.05
    // s at 0.033 s a frame freezes two frames, because the second still starts with 0.017 left.
    if (d->hold > 0) {
        d->hold -= seconds;
        dt = 0;
    }
    d->renderList.SetCount(0);
    if (d->partMask != 0xFFFFFFFF)
        ModelAnimate(d->model, dt, &d->renderList, 0);
    ModelViewPop();
    if (d->renderList.Count()) {
        GrModelSetCameraArray(d->renderList.Count(), d->renderList.Ptr());
        GrModelSetLightZone(d->renderList.Count(), d->renderList.Ptr(), d->zone);
    }

    // Fog and haze are switched off for the figure, and only depth is cleared: it isn't hidden by
    // what was drawn earlier, and the colours behind it remain.
    const uint32_t black = 0xFF000000;
    GrDevicePushFog(nullptr);
    GrDeviceSetFog(nullptr, &black, 0, 0);
    GrDeviceSetHaze(nullptr, 0, 0);
    GrDeviceClear(nullptr, GR_CLEAR_DEPTH, &black);
    if (d->renderList.Count())
        GrDeviceRender(nullptr, d->renderList.Count(), d->renderList.Ptr(), 0);
    GrDevicePopFog(nullptr);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}
