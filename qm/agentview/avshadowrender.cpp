// Projected shadows: the caster rendered white on black from the sun into one
// shared 256 x 256 target, then copied into the shadow's own texture through
// a quad, which filters the silhouette's edges down to the texture's size.
#include "engine/gr/grbuild.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "qm/agentview/avshadowint.h"

namespace {

const float SUN_DISTANCE = 12500;
const float DEPTH = 25000;
// The caster in the fog colour: everything past the first 1/1024 of the depth is fogged.
const uint32_t CASTER_COLOR = 0xFFFFFFFF;
constexpr float FOG_START = 0.0009765625f, FOG_END = 1.0009766f;
// A border of clear texels round the caster, as the overlay clamps at the edge.
const GrViewport CASTER_VIEWPORT = {0.01015625f, 0.01015625f, 0.9898437f, 0.9898437f};
const GrViewport WHOLE = {0, 0, 1, 1};
const uint32_t CLEAR = 0;
const unsigned TARGET_SIDE = 256;
// The copy's quad covers the whole view, shifted by a fraction of a texel so
// that each texel of a smaller texture samples between four of the target.
const float TEXEL_OFFSET = 1.0f / 1024;
const float COPY_RECT[4] = {-1 - TEXEL_OFFSET, -1 + TEXEL_OFFSET, 1 - TEXEL_OFFSET, 1 + TEXEL_OFFSET};
const uint32_t COPY_LAYER_FLAGS = GR_TEXFLAG_CLAMP_V;
const uint32_t COPY_MATERIAL_FLAGS = GR_MATERIAL_NO_DEPTH_TEST | GR_MATERIAL_NO_DEPTH_WRITES | GR_MATERIAL_DISABLE_CULLING;

// The quad lies in the view's unit square.
const GrRect COPY_VIEW = {-1, -1, 1, 1};
const float COPY_DEPTH = 0.5f, COPY_VIEW_DEPTH = 4096;
const uint32_t NO_FOG_COLOR = 0;

HGrTexture s_target;
HGrModel s_copy;

// The target into the shadow's texture: identity world and view, the
// projection over the unit square.
void Copy(HGrTexture texture) {
    for (unsigned t : {GR_TRANSFORM_WORLD, GR_TRANSFORM_VIEW, GR_TRANSFORM_PROJECTION}) {
        GrTransformPush(t);
        GrTransformIdentity(t);
    }
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, COPY_VIEW, COPY_VIEW_DEPTH);
    GrModelSetWorldTransform(s_copy, 0);
    GrModelSetCamera(s_copy);
    for (unsigned t : {GR_TRANSFORM_PROJECTION, GR_TRANSFORM_VIEW, GR_TRANSFORM_WORLD})
        GrTransformPop(t, 1);
    // The caster's fog would grey the copy where the device fogs by the view
    // depth rather than the projected one; the caster's viewport would frame it.
    GrDeviceSetFog(nullptr, &NO_FOG_COLOR, 0, 0);
    GrDeviceSetRenderTarget(nullptr, texture, false);
    GrDeviceSetViewport(nullptr, WHOLE);
    GrDeviceRender(nullptr, 1, &s_copy, 0);
    GrDeviceFlush(nullptr);
}

}  // namespace

void AvShadowRenderOpen() {
    if (s_target)
        return;
    s_target = GrTextureCreateRenderTarget(Coord2u(TARGET_SIDE, TARGET_SIDE), 0);
    GrDevicePreloadTextures(nullptr, 1, &s_target);
    const int op = GR_TEXOP_LOAD;
    const HGrMaterial material =
        GrMaterialCreate(1, &s_target, &op, &COPY_LAYER_FLAGS, nullptr, nullptr, COPY_MATERIAL_FLAGS, 0);
    s_copy = GrBuildQuadModel(COPY_RECT, COPY_DEPTH, GR_BUILD_TEX_UNIT, material);
    GrMaterialClose(material);
}

void AvShadowRenderClose() {
    HandleCloseSafe(HandleToRec(s_copy));
    HandleCloseSafe(HandleToRec(s_target));
    s_copy = nullptr;
    s_target = nullptr;
}

HGrTexture AvShadowRenderTarget() {
    return s_target;
}

void AvShadowRender(const CShadow* sh) {
    AvShadowState& s = AvShadowGet();
    TArray<HGrModel>& work = s.work;
    if (!work.Count() || sh->m_textureIndex < 0 || !s_copy)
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
    GrDeviceSetRenderTarget(nullptr, s_target, false);
    // A clear covers only the viewport: the border is cleared with the rest,
    // or it keeps what the target's memory held and the overlay's clamp
    // spreads it over the ground.
    GrDeviceSetViewport(nullptr, WHOLE);
    GrDeviceClear(nullptr, GR_CLEAR_TARGET, &CLEAR);
    GrDeviceSetViewport(nullptr, CASTER_VIEWPORT);
    GrDeviceRender(nullptr, work.Count(), work.Ptr(), 0);
    GrDeviceFlush(nullptr);
    Copy(AvShadowTexture(sh->m_textureIndex));
    GrDeviceSetRenderTarget(nullptr, nullptr, true);
    GrDeviceSetViewport(nullptr, WHOLE);
    GrDevicePopFog(nullptr);
}
