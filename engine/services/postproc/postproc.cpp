/*
 * Draws full-screen effects from one render target into another. IPostProcCreateResources comes
 * first, as it looks up the shader constants; IPostProcPrepareFrame then checks the targets
 * against the device each frame. An effect sets its constants and calls RunPass, which fetches a
 * cached model, selects the destination and draws. Target 0 never gets a texture: its null handle
 * selects the back buffer. IPostProcReleaseTarget must hand the device back before the next
 * IPostProcPrepareFrame, which asserts it.
 */
#include "engine/services/postproc/postproc.h"

#include "base/os/win32/core/exeheap.h"
#include "base/rtl/log.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "engine/services/postproc/postprocimages.h"
#include "engine/services/postproc/postproctest.h"

namespace {

// Each number picks an entry of s_slots. Bloom, smooth bloom, saturation and tint share the
// composite slot, so changing between them replaces that slot's material.
const unsigned PASS_COMPOSITE = 0;
const unsigned PASS_WAVE = 1;
const unsigned PASS_BLUR_H = 2;
const unsigned PASS_BLUR_V = 3;
const unsigned PASS_COPY = 6;
const unsigned PASS_DOWNSAMPLE = 8;
const unsigned PASS_ZOOM = 10;
const unsigned PASS_SLOTS = 13;

const uint32_t PASS_MATERIAL_FLAGS = 0x3E0;
// Vertices per side, giving 1600 vertices, which fit 16-bit indices, and 39 * 39 * 6 = 9126
// indices.
const unsigned GRID_SIDE = 40;
const unsigned GRID_INDICES = (GRID_SIDE - 1) * (GRID_SIDE - 1) * 6;

enum EConstant {
    CONST_BLOOM_AMOUNT,
    CONST_BLUR_PARAMS,
    CONST_DISTORT_AFT,
    CONST_MOTION_BLUR,
    CONST_LEVELS,
    CONST_SATURATION,
    CONST_SCREEN_DIMS_INV,
    CONST_TINT_COLOR,
    CONST_TINT_COLOR_COMP,
    CONST_TRANSFER_AMOUNT,
    CONSTS
};

// Indexed by EConstant: the two lists must keep the same order, or a value would go to the wrong
// shader constant.
const char* const s_constantNames[CONSTS] = {
    "BloomAmount", "BlurParams", "DistortAFT", "MotionBlur", "Levels", "PostProcSaturation",
    "ScreenDimsInv", "PostProcTintColor", "PostProcTintColorComp", "TransferAmount",
};

// Width and height are those of the back buffer, 0 when no targets stand. Bit n of wanted asks for
// target n. Once set, failed blocks further attempts until IPostProcCreateResources clears it.
struct RenderTargets {
    uint32_t failed = 0;
    unsigned width = 0;
    unsigned height = 0;
    HGrTexture textures[POSTPROC_TARGETS] = {};
    // The device and its reset count when the targets were last made or selected.
    GrDeviceMark device = {0, 0xFFFFFFFF};
    uint32_t wanted = 0;

    // Targets 1 and 2 have a quarter of the width and height, rounded down: 1366 x 768 becomes 341
    // x 192. All others have the full size.
    void GetDims(unsigned n, unsigned* w, unsigned* h) const {
        const bool quarter = n == 1 || n == 2;
        *w = quarter ? width >> 2 : width;
        *h = quarter ? height >> 2 : height;
    }
};

// A cached model together with what it was built from; SlotModel compares these fields to decide
// whether it can be reused.
struct PassSlot {
    const uint8_t* image;
    HGrModel model;
    uint32_t grid;
    HGrTexture texture0;
    HGrTexture texture1;
};

RenderTargets s_renderTargets;
// The texture last set by Select; null means the back buffer.
HGrTexture s_activeRenderTarget;
unsigned s_constants[CONSTS];
HGrGeoset s_quad;
HGrGeoset s_grid;
PassSlot s_slots[PASS_SLOTS];

// A unit square of two triangles with the same winding. Its arrays are static, so they are passed
// without the adopt flags that CreateGrid uses.
void CreateQuad() {
    static const float vertices[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    static const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    s_quad = GrGeosetCreate(4, GR_FVF_POSITION, vertices, 6, indices, 0);
}

// 39 intervals a side, so that no vertex sits exactly at the centre.
void CreateGrid() {
    const unsigned vertexCount = GRID_SIDE * GRID_SIDE;
    float* vertices = (float*)ALLOC(vertexCount * 3 * sizeof(float));
    uint16_t* indices = (uint16_t*)ALLOC(GRID_INDICES * sizeof(uint16_t));
    float* v = vertices;
    for (unsigned r = 0; r < GRID_SIDE; ++r) {
        for (unsigned c = 0; c < GRID_SIDE; ++c) {
            *v++ = (float)c / (float)(GRID_SIDE - 1);
            *v++ = (float)r / (float)(GRID_SIDE - 1);
            *v++ = 0.0f;
        }
    }
    uint16_t* i = indices;
    for (unsigned r = 0; r + 1 < GRID_SIDE; ++r) {
        for (unsigned c = 0; c + 1 < GRID_SIDE; ++c) {
            // Vertex k is the cell's first corner; the next row starts GRID_SIDE later. Row 1,
            // column 2 gives k = 42 and the corners 42, 43, 82 and 83.
            const uint16_t k = (uint16_t)(GRID_SIDE * r + c);
            const uint16_t quad[6] = {k, (uint16_t)(k + 1), (uint16_t)(k + GRID_SIDE),
                                      (uint16_t)(k + GRID_SIDE), (uint16_t)(k + 1), (uint16_t)(k + GRID_SIDE + 1)};
            for (uint16_t index : quad)
                *i++ = index;
        }
    }
    // The adopt flags hand both heap buffers to the geoset, so they must not be freed here.
    s_grid = GrGeosetCreate(vertexCount, GR_FVF_POSITION, vertices, GRID_INDICES, indices,
                            GR_GEOSET_ADOPT_INDICES | GR_GEOSET_ADOPT_VERTICES);
}

HGrGeometry PassGeometry(bool grid) {
    return GrGeometry(grid ? s_grid : s_quad);
}

// The slot's model for the image and its source textures, rebuilt only when one of them changed.
HGrModel SlotModel(unsigned slot, EPostProcImage image, unsigned textureCount, const HGrTexture textures[],
                   bool grid) {
    // Geometry is made on first use, which also brings it back after FreePasses.
    if (grid && !s_grid)
        CreateGrid();
    if (!grid && !s_quad)
        CreateQuad();
    ASSERT_TEXT(textureCount, "texCount");
    PassSlot& s = s_slots[slot];
    const PostProcImage& data = PostProcPassImage(image);
    // The image is compared by the address of its bytes, not by content. The second texture counts
    // only for passes that have two, as it is stored as null otherwise.
    if (s.model && s.image == data.bytes && s.grid == (uint32_t)grid && s.texture0 == textures[0] &&
        (textureCount != 2 || s.texture1 == textures[1]))
        return s.model;
    const HGrMaterial material =
        GrMaterialCreateFromData(data.size, data.bytes, textureCount, textures, 0, nullptr, PASS_MATERIAL_FLAGS);
    // An existing model keeps its transform and camera; only the material is replaced, and the
    // geometry when the pass changes between quad and grid.
    if (s.model) {
        GrModelSetMaterial(s.model, material);
        if (s.grid != (uint32_t)grid)
            GrModelSetSubmodelGeometry(s.model, 0, PassGeometry(grid));
    } else {
        const HGrGeometry geometry = PassGeometry(grid);
        s.model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        // The transforms are made identity before the model gets its world transform and camera,
        // so whatever the scene had set does not carry over into the pass.
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrTransformIdentity(GR_TRANSFORM_VIEW);
        GrTransformIdentity(GR_TRANSFORM_PROJECTION);
        GrModelSetWorldTransform(s.model, 0);
        GrModelSetCamera(s.model);
    }
    // The handle was needed only to give the material to the model; left open, one would pile up
    // at every rebuild.
    GrMaterialClose(material);
    s.image = data.bytes;
    s.grid = grid;
    s.texture0 = textures[0];
    s.texture1 = textureCount == 2 ? textures[1] : nullptr;
    return s.model;
}

// Clears each handle after closing it, so a second call does nothing and SlotModel builds
// everything anew when next asked.
void FreePasses() {
    for (HGrGeoset* geoset : {&s_quad, &s_grid}) {
        if (*geoset)
            GrGeosetClose(*geoset);
        *geoset = nullptr;
    }
    for (PassSlot& slot : s_slots) {
        if (slot.model)
            GrModelClose(slot.model);
        slot = PassSlot{};
    }
}

// Uses the handles looked up by IPostProcCreateResources, so no pass may run before it.
void SetConstant(EConstant c, float x, float y, float z, float w) {
    const float value[4] = {x, y, z, w};
    GrDeviceSetShaderConstant(nullptr, s_constants[c], value);
}

void CloseTargets() {
    for (HGrTexture& texture : s_renderTargets.textures) {
        if (texture)
            HandleClose(HandleToRec(texture));
        texture = nullptr;
    }
    // A zero size keeps MakeTargets from taking its early return, so the next call makes the
    // targets again.
    s_renderTargets.width = 0;
    s_renderTargets.height = 0;
}

// Tries each existing target by binding it and flushing; the second flush tells whether the device
// accepts it. The first one sends off work queued for the target bound before. The back buffer is
// bound again at the end, also after a failure. It bypasses s_activeRenderTarget, so no target may
// be active when it is called.
unsigned SelectTargets() {
    static const unsigned order[] = {3, 4, 1, 2};
    unsigned ok = 1;
    for (unsigned n : order) {
        HGrTexture texture = s_renderTargets.textures[n];
        if (!texture)
            continue;
        GrDeviceFlush(nullptr);
        GrDeviceSetRenderTarget(nullptr, texture, false);
        if (!GrDeviceFlush(nullptr)) {
            ok = 0;
            break;
        }
    }
    GrDeviceSetRenderTarget(nullptr, nullptr, true);
    return ok;
}

// Returns 1 when the targets fit the current device and back buffer size. The usual frame ends at
// the comparison of marks, without touching the device.
unsigned MakeTargets() {
    if (s_renderTargets.failed)
        return 0;
    const GrDeviceMark device = GrDeviceGetMark();
    const unsigned width = (unsigned)GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH);
    const unsigned height = (unsigned)GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT);
    // Without a back buffer there is nothing usable, however often it is asked.
    // A device made since is asked like one reset: its reset count may match.
    if (width && height && width == s_renderTargets.width && height == s_renderTargets.height) {
        if (device == s_renderTargets.device)
            return 1;
        // Same size but another device or a reset: the old textures are kept if they can still be
        // bound, otherwise control falls through and they are described again.
        if (SelectTargets()) {
            s_renderTargets.device = device;
            return 1;
        }
    }
    s_renderTargets.width = width;
    s_renderTargets.height = height;
    s_renderTargets.device = device;
    if (!width || !height)
        return 0;
    static const unsigned order[] = {3, 4, 1, 2};
    for (unsigned n : order) {
        if (!(s_renderTargets.wanted & (1u << n)))
            continue;
        unsigned w, h;
        s_renderTargets.GetDims(n, &w, &h);
        HGrTexture& texture = s_renderTargets.textures[n];
        // A texture that exists is resized under its own handle, so slots comparing handles still
        // match.
        if (texture)
            GrTextureSetRenderTargetDesc(texture, Coord2u(w, h), GR_FORMAT_XRGB8888);
        else
            texture = GrTextureCreateRenderTargetEx(Coord2u(w, h), GR_FORMAT_XRGB8888, 1);
    }
    if (SelectTargets()) {
        GrDeviceReset(nullptr);
        // The mark is read again because the reset just made changes it; with the older mark the
        // next frame would take the device for a changed one.
        s_renderTargets.device = GrDeviceGetMark();
        return 1;
    }
    LogPrintf(LOG_WARNING, "post-processing render targets %ux%u could not be made", width, height);
    // Stops the attempt, and the warning, from being repeated every frame.
    s_renderTargets.failed = 1;
    // The pass materials sample the closed targets; new ones may come back with the same handles.
    FreePasses();
    CloseTargets();
    return 0;
}

// Flushes before switching, so that queued models land in the target they were meant for. When the
// target is already active nothing happens, and useDepthBuffer has no effect then.
void Select(unsigned n, bool useDepthBuffer) {
    HGrTexture texture = s_renderTargets.textures[n];
    if (texture == s_activeRenderTarget)
        return;
    GrDeviceFlush(nullptr);
    GrDeviceSetRenderTarget(nullptr, texture, useDepthBuffer);
    s_activeRenderTarget = texture;
}

// Takes one or two sources, in the order the shader's textures expect. Only the back buffer is
// bound with the depth buffer.
void RunPass(unsigned slot, EPostProcImage image, unsigned textureCount, const unsigned sources[], unsigned dest,
             bool grid) {
    ASSERT(textureCount);
    HGrTexture textures[2] = {};
    for (unsigned i = 0; i < textureCount; ++i)
        textures[i] = s_renderTargets.textures[sources[i]];
    HGrModel model = SlotModel(slot, image, textureCount, textures, grid);
    Select(dest, dest == 0);
    GrDeviceRender(nullptr, 1, &model, GR_RENDER_KEEP_DEPTHS);
    // Finishes the draw before the next pass changes shader constants that this one still needs.
    GrDeviceFlush(nullptr);
}

// Sets the size of one source texel in texture coordinates: 1/480 and 1/270 for a source of 480 x
// 270. The targets must have a size, or this divides by zero.
void SetScreenDimsInv(unsigned source) {
    unsigned w, h;
    s_renderTargets.GetDims(source, &w, &h);
    SetConstant(CONST_SCREEN_DIMS_INV, 1.0f / (float)w, 1.0f / (float)h, 0.0f, 0.0f);
}

// The texel size comes from the source, not the destination, so scale keeps its meaning in source
// texels.
void Blur(unsigned slot, EPostProcImage image, unsigned source, unsigned dest, float scale) {
    unsigned w, h;
    s_renderTargets.GetDims(source, &w, &h);
    SetConstant(CONST_BLUR_PARAMS, 1.0f / (float)w, 1.0f / (float)h, 0.0f, scale);
    RunPass(slot, image, 1, &source, dest, false);
}

// Maps 0 to 0.008, 0.5 to 0.498 and 1 to 0.988. Nothing is clamped, so values outside 0 to 1 pass
// through the same line.
float Amount(float x) {
    return x * 0.98f + 0.008f;
}

// Sends the colour and its complement, so (1, 0.5, 0) goes with (0, 0.5, 1). Bloom and saturation
// pass through Amount; the tint amount goes unchanged into the fourth component of both colours.
void SetTintConstants(float bloom, float amount, float saturation, const float color[3]) {
    const float b = Amount(bloom), q = Amount(saturation);
    SetConstant(CONST_BLOOM_AMOUNT, b, b, b, b);
    SetConstant(CONST_SATURATION, q, q, q, q);
    SetConstant(CONST_TINT_COLOR, color[0], color[1], color[2], amount);
    SetConstant(CONST_TINT_COLOR_COMP, 1.0f - color[0], 1.0f - color[1], 1.0f - color[2], amount);
}

void SetBloomConstant(float bloom) {
    const float b = Amount(bloom);
    SetConstant(CONST_BLOOM_AMOUNT, b, b, b, b);
}

}  // namespace

// Null for target 0 and for any target that has not been made.
HGrTexture PostProcGetRenderTarget(unsigned n) {
    ASSERT(n < POSTPROC_TARGETS);
    return s_renderTargets.textures[n];
}

void IPostProcCreateResources(uint32_t wantedMask) {
    if (!s_quad)
        CreateQuad();
    // Requests from several callers add up, and freeing the resources does not withdraw them.
    s_renderTargets.wanted |= wantedMask;
    s_renderTargets.failed = 0;
    MakeTargets();
    for (unsigned c = 0; c < CONSTS; ++c)
        s_constants[c] = GrMatConstGet(s_constantNames[c]);
}

void IPostProcFreeResources() {
    // Passes go first, since their materials sample the target textures closed next.
    FreePasses();
    CloseTargets();
}

unsigned IPostProcPrepareFrame() {
    // MakeTargets may bind targets behind Select's back, which would leave s_activeRenderTarget
    // out of step if one were active.
    ASSERT(!s_activeRenderTarget);
    return MakeTargets();
}

void IPostProcGetTargetSize(unsigned n, unsigned* width, unsigned* height) {
    s_renderTargets.GetDims(n, width, height);
}

void IPostProcClear(unsigned n, unsigned clearFlags, const uint32_t* color) {
    if ((clearFlags & GR_CLEAR_DEPTH) || n == 0)
        Select(n, true);
    GrDeviceClear(nullptr, clearFlags, color);
}

void IPostProcRenderInto(unsigned n, const TArray<HGrModel>& models) {
    // The models are not flushed here; a later Select that changes the target does so first.
    Select(n, true);
    GrDeviceRender(nullptr, models.Count(), models.Ptr(), 0);
}

void IPostProcReleaseTarget() {
    if (!s_activeRenderTarget)
        return;
    GrDeviceSetRenderTarget(nullptr, nullptr, true);
    s_activeRenderTarget = nullptr;
}

// Null until a pass has run in the slot, and again after FreePasses.
HGrModel IPostProcGetSlotModel(unsigned slot) {
    ASSERT(slot < PASS_SLOTS);
    return s_slots[slot].model;
}

void IPostProcDownsample(unsigned source, unsigned dest) {
    SetScreenDimsInv(source);
    RunPass(PASS_DOWNSAMPLE, POSTPROC_IMAGE_DOWNSAMPLE, 1, &source, dest, false);
}

void IPostProcBlurH(unsigned source, unsigned dest, float scale) {
    Blur(PASS_BLUR_H, POSTPROC_IMAGE_BLUR_H, source, dest, scale);
}

void IPostProcBlurV(unsigned source, unsigned dest, float scale) {
    Blur(PASS_BLUR_V, POSTPROC_IMAGE_BLUR_V, source, dest, scale);
}

void IPostProcBloom(unsigned scene, unsigned blurred, unsigned dest, float bloom) {
    SetBloomConstant(bloom);
    // The order matters: the scene becomes texture 0 and the blurred image texture 1, here as in
    // the other two-source effects.
    const unsigned sources[] = {scene, blurred};
    RunPass(PASS_COMPOSITE, POSTPROC_IMAGE_BLOOM, 2, sources, dest, false);
}

void IPostProcBloomAddSmooth(unsigned scene, unsigned blurred, unsigned dest, float bloom) {
    SetBloomConstant(bloom);
    const unsigned sources[] = {scene, blurred};
    RunPass(PASS_COMPOSITE, POSTPROC_IMAGE_BLOOM_ADD_SMOOTH, 2, sources, dest, false);
}

void IPostProcSaturation(unsigned scene, unsigned blurred, unsigned dest, float bloom, float saturation) {
    SetBloomConstant(bloom);
    const float q = Amount(saturation);
    SetConstant(CONST_SATURATION, q, q, q, q);
    const unsigned sources[] = {scene, blurred};
    RunPass(PASS_COMPOSITE, POSTPROC_IMAGE_SATURATION, 2, sources, dest, false);
}

void IPostProcTint(unsigned scene, unsigned blurred, unsigned dest, float bloom, float amount, float saturation,
                   const float color[3]) {
    SetTintConstants(bloom, amount, saturation, color);
    const unsigned sources[] = {scene, blurred};
    RunPass(PASS_COMPOSITE, POSTPROC_IMAGE_TINT, 2, sources, dest, false);
}

void IPostProcWave(unsigned scene, unsigned blurred, unsigned dest, float bloom, float amount, float saturation,
                   const float color[3], float amplitude, float frequency, float phase) {
    SetTintConstants(bloom, amount, saturation, color);
    // Frequency is sent in multiples of pi, so 2 becomes about 6.283, one full turn.
    SetConstant(CONST_DISTORT_AFT, amplitude, frequency * 3.1415927f, phase, 0.0f);
    const unsigned sources[] = {scene, blurred};
    // Draws the grid instead of the quad, in a slot of its own, so changing to and from the
    // composite effects does not swap geometry.
    RunPass(PASS_WAVE, POSTPROC_IMAGE_WAVE, 2, sources, dest, true);
}

void IPostProcZoom(unsigned source, unsigned dest, float amount, float scale) {
    // The first two values keep the centre fixed: half of the second plus the first is 0.5 for any
    // scale. Scale 1.1 gives 0.05 and 0.9, and scale 1 gives 0 and 1.
    SetConstant(CONST_MOTION_BLUR, (scale - 1.0f) / 2.0f, 2.0f - scale, 0.0f, amount);
    RunPass(PASS_ZOOM, POSTPROC_IMAGE_ZOOM, 1, &source, dest, false);
}

void IPostProcCopy(unsigned source, unsigned dest) {
    // The back buffer has no texture to sample, so it is copied by the device instead of drawn.
    // Sizes must match, which rules out targets 1 and 2 as the destination. The flush puts queued
    // draws into the buffer before it is copied.
    if (source == 0) {
        unsigned sw, sh, dw, dh;
        s_renderTargets.GetDims(source, &sw, &sh);
        s_renderTargets.GetDims(dest, &dw, &dh);
        ASSERT_TEXT(sw == dw && sh == dh, "s_renderTargets.GetDims(source) == s_renderTargets.GetDims(dest)");
        GrDeviceFlush(nullptr);
        GrDeviceCopyBackBuffer(nullptr, s_renderTargets.textures[dest]);
        return;
    }
    SetScreenDimsInv(source);
    RunPass(PASS_COPY, POSTPROC_IMAGE_COPY, 1, &source, dest, false);
}
