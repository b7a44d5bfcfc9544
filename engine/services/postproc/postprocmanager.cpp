/*
 * Keeps the strength of each screen effect over time and draws the frame with them. Setters store
 * base values or targets, PostProcUpdate eases them into outputs once per step, and PostProcRender
 * turns the outputs into a chain of passes. One transition level between base and target is shared
 * by the effects, so a target shows only while that level is up. When no effect applies or the
 * render targets cannot be used, the scene is drawn directly, with a white quad standing in for
 * bloom.
 */
#include "engine/services/postproc/postprocmanager.h"

#include <cmath>

#include "base/rtl/log.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "engine/services/postproc/postproc.h"
#include "base/rtl/smoothdamp.h"

namespace {

const uint32_t EFFECT_BLOOM = 0x1;
const uint32_t EFFECT_WAVE = 0x2;
const uint32_t EFFECT_ZOOM = 0x4;
const uint32_t EFFECT_TINT = 0x8;
// At or below this, about half a step of an 8-bit channel, an effect counts as off.
const float ACTIVE_MIN = 1.0f / 512.0f;
const float COLOR_SCALE = 0.003921569f;

SmoothDampFloat s_transition = {1.0f, 0.0f, 0.0f, 0.0f};
float s_bloomBase;
SmoothDampFloat s_bloom = {1.0f, 0.0f, 0.0f, 0.0f};
uint32_t s_bloomAddSmooth;
float s_bloomOutput;
SmoothDampVec3 s_wave = {1.0f, {}, {}, {}};
float s_wavePhase;
float s_zoomBase[2] = {0.0f, 1.0f};
SmoothDampVec2 s_zoom = {1.0f, {}, {}, {}};
float s_zoomOutput[2];
float s_tintBase[2] = {0.0f, 1.0f};
SmoothDampVec2 s_tint = {1.0f, {}, {}, {}};
float s_baseColor[3] = {1.0f, 1.0f, 1.0f};
SmoothDampVec3 s_color = {1.0f, {}, {}, {}};
float s_tintOutput[2];
float s_outputColor[3];
// Effects that have been given a target. A clear bit tells the setter to choose a starting value
// instead of carrying on from the current one.
uint32_t s_targetBits;
// Effects strong enough to need their passes; rebuilt by every PostProcUpdate.
uint32_t s_activeBits;
uint32_t s_enabledMask;
uint32_t s_initialised;
HGrModel s_brightenQuad;
TArray<HGrModel> s_plainScene;

// Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is ignored. The
// pointer must not be null. 0x80 becomes 128 / 255, about 0.502.
void ConvertColor(const uint32_t* color, float rgb[3]) {
    rgb[0] = (float)((*color >> 16) & 0xFF) * COLOR_SCALE;
    rgb[1] = (float)((*color >> 8) & 0xFF) * COLOR_SCALE;
    rgb[2] = (float)(*color & 0xFF) * COLOR_SCALE;
}

// A t of 0 gives base and 1 gives current: base 0.2, current 0.8 and t 0.5 give 0.5.
void Blend(unsigned count, const float base[], const float current[], float t, float out[]) {
    for (unsigned i = 0; i < count; ++i)
        out[i] = base[i] + (current[i] - base[i]) * t;
}

void Copy(unsigned count, const float from[], float to[]) {
    for (unsigned i = 0; i < count; ++i)
        to[i] = from[i];
}

// Neutral values are 0 for strengths but 1 for zoom scale, saturation and colour. The damped
// values need no reset: with s_targetBits clear, the next setter gives them a new start.
void ResetEffects() {
    s_transition.m_target = 0.0f;
    s_transition.m_current = 0.0f;
    s_bloomBase = 0.0f;
    s_zoomBase[0] = 0.0f;
    s_zoomBase[1] = 1.0f;
    s_bloomAddSmooth = 0;
    s_targetBits = 0;
    s_tintBase[0] = 0.0f;
    s_tintBase[1] = 1.0f;
    for (float& c : s_baseColor)
        c = 1.0f;
}

bool HasModels(const TArray<HGrModel>* list) {
    return list && list->Count();
}

// The unit square at z 0, texture coordinates running with the position.
HGrModel CreateUnitQuad(HGrMaterial material) {
    static const float vertices[4][5] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {1, 1, 0, 1, 1}};
    // Both triangles wind the same way and share the edge from corner 1 to corner 2.
    static const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    const HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), vertices, 6, indices, 0);
    const HGrGeometry geometry = GrGeometry(geoset);
    const HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    GrGeosetClose(geoset);
    return model;
}

// White, modulated by the model's colour and doubled onto the frame.
HGrModel CreateBrightenQuad() {
    const HGrTexture white = GrTextureCreateSolid(0xFFFFFFFF);
    const int op = GR_TEXOP_MODULATE_2X;
    const uint32_t texFlags = GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_CONSTANT | GR_TEXFLAG_ARG_ALPHA_CONSTANT;
    const HGrMaterial material = GrMaterialCreate(1, &white, &op, &texFlags, nullptr, nullptr, 0x3E0, 15);
    const HGrModel quad = CreateUnitQuad(material);
    HandleClose(HandleToRec(white));
    GrMaterialClose(material);
    // The identity calls come first, since resetting the projection after the ortho call would
    // undo it. The 0 to 1 rectangle matches the unit square of CreateUnitQuad, so the quad fills
    // the view.
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect{0, 0, 1, 1}, 1);
    GrModelSetCameraArray(1, &quad);
    GrModelSetWorldTransform(quad, 0);
    return quad;
}

// A plain frame brightened by a white quad: modulate-2x by about 1 + 2k times the bloom.
void AppendBrightenQuad(TArray<HGrModel>* scene) {
    if (!s_brightenQuad)
        s_brightenQuad = CreateBrightenQuad();
    const float k = s_bloomAddSmooth ? 0.125f : 0.25f;
    // 128 is neutral, because modulate-2x turns 128 / 255 into about 1. A bloom of 1 gives 191 and
    // a factor of about 1.5, or 159 and about 1.25 in the add-smooth form.
    float c = std::floor(s_bloomOutput * k * 255.0f + 128.0f);
    if (c > 255.0f)
        c = 255.0f;
    const uint32_t byte = (uint32_t)c;
    // The multiplication repeats the byte in all four channels, 191 becoming 0xBFBFBFBF. A value
    // above 255 would carry into the next channel, hence the clamp.
    GrModelSetColor(s_brightenQuad, byte * 0x01010101u);
    scene->Add(s_brightenQuad);
}

void RenderPlain(const TArray<HGrModel>& scene, unsigned clearFlags, const uint32_t* color, bool brighten) {
    const TArray<HGrModel>* drawn = &scene;
    if (brighten) {
        // The layer's own copy: the caller's array is left as it was given.
        s_plainScene.SetCount(0);
        for (unsigned i = 0; i < scene.Count(); ++i)
            s_plainScene.Add(scene[i]);
        AppendBrightenQuad(&s_plainScene);
        drawn = &s_plainScene;
    }
    GrDeviceClear(nullptr, clearFlags, color);
    GrDeviceRender(nullptr, drawn->Count(), drawn->Ptr(), 0);
    GrDeviceFlush(nullptr);
}

void RenderComposite(uint32_t effects) {
    const float waveAmplitude = s_wave.m_current[0] * s_transition.m_current;
    // Tested first because the wave pass uses the tint pixel shader and so applies bloom, tint and
    // saturation as well. Every branch reads the scene from target 3 and the blurred copy from
    // target 1, and writes the back buffer.
    if (s_targetBits & EFFECT_WAVE) {
        IPostProcWave(3, 1, 0, s_bloomOutput, s_tintOutput[0], s_tintOutput[1], s_outputColor, waveAmplitude,
                      s_wave.m_current[1], s_wavePhase);
    } else if (effects & EFFECT_TINT) {
        // Tint and saturation have no add-smooth form: they add the bloom plainly.
        // The combination comes from content, so it is reported, not fatal.
        if (s_bloomAddSmooth)
            LogPrintfThrottled(LOG_WARNING, __FILE__, __LINE__, "!s_bloomAddSmooth");
        if (s_tintOutput[0] > 0.0f)
            IPostProcTint(3, 1, 0, s_bloomOutput, s_tintOutput[0], s_tintOutput[1], s_outputColor);
        else
            IPostProcSaturation(3, 1, 0, s_bloomOutput, s_tintOutput[1]);
    } else if (s_bloomAddSmooth) {
        IPostProcBloomAddSmooth(3, 1, 0, s_bloomOutput);
    } else {
        IPostProcBloom(3, 1, 0, s_bloomOutput);
    }
}

}  // namespace

unsigned PostProcIsSupported() {
    const uint32_t caps = (uint32_t)GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    const uint32_t videoMemory = (uint32_t)GrDeviceGetMetric(nullptr, GR_METRIC_VIDEO_MEMORY);
    // Bits 0x80000 and 0x4000 must both be set and bit 0x200 clear. The memory compare is
    // unsigned, so a value with its top bit set counts as large.
    return (caps & 0x84200) == 0x84000 && videoMemory >= 0x2000000;
}

void PostProcInitCaps() {
    s_enabledMask = 0;
    if (PostProcIsSupported()) {
        s_enabledMask = 0xFFFFFFFF;
        IPostProcCreateResources(POSTPROC_WANT_CHAIN);
    }
    // Set on unsupported devices too: PostProcIsEnabled then returns 1, while the zero mask makes
    // PostProcRender draw every frame plainly.
    s_initialised = 1;
}

void PostProcShutdown() {
    IPostProcFreeResources();
    ResetEffects();
    s_enabledMask = 0;
    s_initialised = 0;
    if (s_brightenQuad)
        GrModelClose(s_brightenQuad);
    // Cleared so that AppendBrightenQuad makes a new quad if the layer is started again.
    s_brightenQuad = nullptr;
    s_plainScene.Clear();
}

unsigned PostProcIsEnabled() {
    return s_initialised;
}

void PostProcUpdate(float seconds) {
    s_activeBits = 0;
    s_transition.Update(seconds);
    // Idle means both faded out and not asked to rise. The target bits are dropped here, so a
    // target set while idle needs PostProcBeginTransition before the next update or it never
    // shows.
    if (s_transition.m_current <= ACTIVE_MIN && s_transition.m_target <= 0.0f) {
        s_bloomOutput = s_bloomBase;
        Copy(2, s_zoomBase, s_zoomOutput);
        Copy(2, s_tintBase, s_tintOutput);
        s_targetBits = 0;
        Copy(3, s_baseColor, s_outputColor);
    } else {
        // A running transition steps twice per update: the fade durations the
        // effects are tuned with count on it.
        s_transition.Update(seconds);
        const float t = s_transition.m_current;
        if (s_targetBits & EFFECT_WAVE) {
            s_wave.Update(seconds);
            // Speed is integrated instead of multiplied by total time, so a change of speed bends
            // the motion without making the phase jump.
            s_wavePhase += seconds * s_wave.m_current[2];
        }
        if (s_targetBits & EFFECT_BLOOM) {
            s_bloom.Update(seconds);
            s_bloomOutput = s_bloomBase + (s_bloom.m_current - s_bloomBase) * t;
        } else {
            s_bloomOutput = s_bloomBase;
        }
        if (s_targetBits & EFFECT_ZOOM) {
            s_zoom.Update(seconds);
            Blend(2, s_zoomBase, s_zoom.m_current, t, s_zoomOutput);
        } else {
            Copy(2, s_zoomBase, s_zoomOutput);
        }
        if (s_targetBits & EFFECT_TINT) {
            s_tint.Update(seconds);
            s_color.Update(seconds);
            Blend(2, s_tintBase, s_tint.m_current, t, s_tintOutput);
            Blend(3, s_outputColor, s_color.m_current, t, s_outputColor);
        } else {
            Copy(2, s_tintBase, s_tintOutput);
            Copy(3, s_baseColor, s_outputColor);
        }
    }
    if (s_bloomOutput > ACTIVE_MIN)
        s_activeBits |= EFFECT_BLOOM;
    if (s_zoomOutput[0] > ACTIVE_MIN)
        s_activeBits |= EFFECT_ZOOM;
    // The colour pass is needed for a visible tint or for a saturation noticeably below the
    // neutral 1.
    if (s_tintOutput[0] > ACTIVE_MIN || s_tintOutput[1] < 0.98f)
        s_activeBits |= EFFECT_TINT;
}

void PostProcBeginTransition(float duration) {
    s_transition.m_smoothTime = duration;
    s_transition.m_target = 1.0f;
}

// A duration of 0 drops the level at once and keeps the old smooth time; any other value fades it
// out over the new time.
void PostProcEndTransition(float duration) {
    s_transition.m_target = 0.0f;
    if (duration != 0.0f)
        s_transition.m_smoothTime = duration;
    else
        s_transition.m_current = 0.0f;
}

void PostProcSetBloomTarget(float strength) {
    s_bloom.m_target = strength;
    // A first target starts from the base strength; a later one only moves the goal, so the
    // running value does not jump.
    if (!(s_targetBits & EFFECT_BLOOM)) {
        s_bloom.m_current = s_bloomBase;
        s_targetBits |= EFFECT_BLOOM;
    }
}

void PostProcSetWave(float amplitude, float frequency, float speed) {
    const float target[3] = {amplitude, frequency, speed};
    Copy(3, target, s_wave.m_target);
    if (!(s_targetBits & EFFECT_WAVE)) {
        // Only the amplitude grows from 0. Easing the frequency in as well would visibly stretch
        // the pattern while it appears.
        const float start[3] = {0.0f, frequency, speed};
        Copy(3, start, s_wave.m_current);
        s_wavePhase = 0.0f;
        s_targetBits |= EFFECT_WAVE;
    }
}

void PostProcSetZoomTarget(float amount, float scale) {
    const float target[2] = {amount, scale};
    Copy(2, target, s_zoom.m_target);
    // Starts at the target itself, because the transition level already fades the zoom in from its
    // base.
    if (!(s_targetBits & EFFECT_ZOOM)) {
        Copy(2, target, s_zoom.m_current);
        s_targetBits |= EFFECT_ZOOM;
    }
}

void PostProcSetTintTarget(float amount, const uint32_t* color, float saturation) {
    const float target[2] = {amount, saturation};
    Copy(2, target, s_tint.m_target);
    // Must come before the copy below, which starts the colour from the freshly converted target.
    ConvertColor(color, s_color.m_target);
    if (!(s_targetBits & EFFECT_TINT)) {
        Copy(2, target, s_tint.m_current);
        Copy(3, s_color.m_target, s_color.m_current);
        s_targetBits |= EFFECT_TINT;
    }
}

// The strength reaches the screen with the next PostProcUpdate, while the add-smooth choice
// applies to the next frame drawn.
void PostProcSetBloom(float strength, uint32_t addSmooth) {
    s_bloomBase = strength;
    s_bloomAddSmooth = addSmooth;
}

void PostProcSetTint(float amount, const uint32_t* color, float saturation) {
    s_tintBase[0] = amount;
    s_tintBase[1] = saturation;
    ConvertColor(color, s_baseColor);
}

// The outputs and active bits keep their last values until the next PostProcUpdate.
void PostProcReset() {
    ResetEffects();
}

void PostProcRender(const TArray<HGrModel>& scene, const TArray<HGrModel>* overlays, uint32_t clearColor,
                    const uint32_t* color) {
    // Overlays raise the wave bit so that the frame goes through the targets even when no effect
    // is active.
    uint32_t effects = s_activeBits;
    if (HasModels(overlays))
        effects |= EFFECT_WAVE;
    effects &= s_enabledMask;
    const unsigned debugMode = GrDeviceGetDebugMode(nullptr);
    // Debug modes other than 0 and 1 show the bare scene, without passes or brightening.
    const bool debug = debugMode != 0 && debugMode != 1;
    if (GrDeviceGetMetric(nullptr, GR_METRIC_DETAIL) == 0 || debug)
        effects = 0;
    else if (effects && !IPostProcPrepareFrame())
        effects = 0;
    const unsigned clearFlags = clearColor ? GR_CLEAR_TARGET | GR_CLEAR_DEPTH : GR_CLEAR_DEPTH;
    if (!effects) {
        RenderPlain(scene, clearFlags, color, s_bloomOutput > 0.0f && !debug);
        return;
    }
    // Texture render targets are not multisampled in Direct3D 9, so an antialiased scene is drawn
    // into the back buffer and then copied to target 3, where the later passes read it.
    if (GrDeviceGetMetric(nullptr, GR_METRIC_ANTIALIAS) != 0 || (effects & EFFECT_ZOOM)) {
        IPostProcClear(0, clearFlags, color);
        IPostProcRenderInto(0, scene);
        // Target 3 still holds the previous frame here, and the zoom blends it over the new one.
        // The copy must come afterwards: it stores the mix, so trails carry on into later frames.
        if (effects & EFFECT_ZOOM)
            IPostProcZoom(3, 0, s_zoomOutput[0], s_zoomOutput[1]);
        IPostProcCopy(0, 3);
    } else {
        IPostProcClear(3, clearFlags, color);
        IPostProcRenderInto(3, scene);
    }
    // With zoom alone no further pass is needed, as the back buffer already holds the finished
    // picture.
    if (effects & (EFFECT_BLOOM | EFFECT_TINT)) {
        IPostProcDownsample(3, 1);
        // Each pair goes from target 1 to 2 and back, so the result ends in target 1, where
        // RenderComposite expects it. The second round widens the blur without more taps per pass.
        IPostProcBlurH(1, 2, 1.0f);
        IPostProcBlurV(2, 1, 1.0f);
        IPostProcBlurH(1, 2, 1.0f);
        IPostProcBlurV(2, 1, 1.0f);
        RenderComposite(effects);
    } else if (effects & EFFECT_WAVE) {
        IPostProcCopy(3, 0);
    }
    IPostProcReleaseTarget();
    // Drawn after the composite, so bloom, tint and wave do not touch the overlays.
    if (HasModels(overlays)) {
        GrDeviceRender(nullptr, overlays->Count(), overlays->Ptr(), GR_RENDER_LAST_GROUP);
        GrDeviceFlush(nullptr);
    }
}

// The values are those of the last PostProcUpdate; the active bits are not reduced by the device
// mask that PostProcRender applies.
void PostProcGetOutputs(PostProcOutputs* outputs) {
    outputs->activeBits = s_activeBits;
    outputs->targetBits = s_targetBits;
    outputs->bloom = s_bloomOutput;
    Copy(2, s_zoomOutput, outputs->zoom);
    Copy(2, s_tintOutput, outputs->tint);
    Copy(3, s_outputColor, outputs->color);
    outputs->transition = s_transition.m_current;
    outputs->wavePhase = s_wavePhase;
}
