// Projected shadows: the caster rendered white on black from the sun into the
// shadow's own texture.
#include "engine/gr/grdevice.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "qm/agentview/avshadowint.h"

namespace {

const float SUN_DISTANCE = 12500;
const float DEPTH = 25000;
// The caster in the fog colour: everything past the first 1/1024 of the depth is fogged.
const uint32_t CASTER_COLOR = 0xFFFFFFFF;
const float FOG_START = 0.0009765625f, FOG_END = 1.0009766f;
// A border of clear texels round the caster, as the overlay clamps at the edge.
const GrViewport CASTER_VIEWPORT = {0.01015625f, 0.01015625f, 0.9898437f, 0.9898437f};
const GrViewport WHOLE = {0, 0, 1, 1};
const uint32_t CLEAR = 0;

}  // namespace

void AvShadowRender(const CShadow* sh) {
    AvShadowState& s = AvShadowGet();
    TArray<HGrModel>& work = s.work;
    if (!work.Count() || sh->m_textureIndex < 0)
        return;
    // An orthographic view from the sun down onto the caster's middle.
    const float e = sh->m_extent, half = sh->m_height / 2;
    const float g = e * s.sinE + half * s.cosE;
    const Coord3f target = {sh->m_position.x, sh->m_position.y, sh->m_position.z - half};
    const Coord3f eye = {target.x - SUN_DISTANCE * s.cosE, target.y, target.z - SUN_DISTANCE * s.sinE};
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, {-g, -e, g, e}, DEPTH);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, {0, 1, 0});
    GrModelSetCameraArray(work.Count(), work.Ptr());
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);

    GrDevicePushFog(nullptr);
    GrDeviceSetFog(nullptr, &CASTER_COLOR, FOG_START, FOG_END);
    GrDeviceSetRenderTarget(nullptr, AvShadowTexture(sh->m_textureIndex), false);
    GrDeviceSetViewport(nullptr, CASTER_VIEWPORT);
    GrDeviceClear(nullptr, GR_CLEAR_TARGET, &CLEAR);
    GrDeviceRender(nullptr, work.Count(), work.Ptr(), 0);
    GrDeviceFlush(nullptr);
    GrDeviceSetRenderTarget(nullptr, nullptr, true);
    GrDeviceSetViewport(nullptr, WHOLE);
    GrDevicePopFog(nullptr);
}
