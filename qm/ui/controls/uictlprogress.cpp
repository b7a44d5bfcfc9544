// What every game bar shares: the fill strip of a sliding image, the
// fallback fill, the rate arrows, easing and colour blends.
#include "qm/ui/controls/uictlprogress.h"

#include <algorithm>
#include <cstdlib>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/rtlmath.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmimglist.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grxform.h"
#include "qm/ui/controls/uictldlg.h"

namespace {

const uint32_t STRIP_FVF = GR_FVF_POSITION | GR_FVF_TEXCOORDS(1);
const unsigned FRAME_RENDER_PASS = 6;
const uint32_t SOLID_LAYER_FLAGS = 0x12;
const uint32_t SOLID_MATERIAL_FLAGS = 0x3E0;

const unsigned ART_RATE_ARROWS = 31522;
const Coord2u ARROW_DIMS = {10, 16};

HFrameImageList sm_rateArrowImageList;
unsigned sm_referenceCount;

// Adds the upper vertex, then the lower one. Texture v runs downwards while y grows upwards, so y1
// takes vMin.
void AddPair(UiCtlProgressStrip* strip, float x, float u, const FrameRect& rect, float vMin, float vMax) {
    strip->vertices[strip->vertexCount++] = {x, rect.y1, 0, u, vMin};
    strip->vertices[strip->vertexCount++] = {x, rect.y0, 0, u, vMax};
}

// A max of 0 gives an empty bar instead of a division by zero.
float Fraction(unsigned value, unsigned max) {
    return max ? (float)value / (float)max : 0;
}

void SetIdentityWorld(HGrModel model) {
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(model, 0);
}

// The texture handle is closed once the material is made from it; the caller has to close the
// material.
HGrMaterial SolidMaterial(uint32_t colour) {
    HGrTexture texture = GrTextureCreateSolid(colour);
    const int texOp = GR_TEXOP_BLEND_ALPHA;
    const uint32_t layerFlags = SOLID_LAYER_FLAGS;
    HGrMaterial material =
        GrMaterialCreate(1, &texture, &texOp, &layerFlags, nullptr, nullptr, SOLID_MATERIAL_FLAGS, 0);
    HandleClose(HandleToRec(texture));
    return material;
}

}  // namespace

// Slides the image so that its edge column marks the value, and cuts it to the bar. With a bar
// from 0 to 100, width 64, fill column 16, edge column 24 and half the value: d is 8, p is 46, and
// the image lies from 30 to 94.
void UiCtlProgressFillStrip(const FrameRect& rect, const UiCtlProgressFillSource& source, unsigned value,
                            unsigned max, UiCtlProgressStrip* strip) {
    ASSERT(strip);
    ASSERT_TEXT(source.width, "source.width");
    const float f = Fraction(value, max);
    const float d = (float)source.edgeColumn - (float)source.fillColumn;
    // The distance d is taken off the bar's length so that a full bar ends at the edge column: in
    // the example p is 92 and the edge 100.
    const float p = MathRound(rect.x0 + f * (rect.x1 - rect.x0 - d));
    const float x0 = std::min(p, p + d), x1 = std::max(p, p + d);
    // Where the whole image would lie, and the part of it inside the bar.
    const float s = x0 - (float)source.fillColumn;
    const float e = x1 + (float)(source.width - source.edgeColumn);
    const float xs = std::max(rect.x0, s), xe = std::min(rect.x1, e);
    const float du = source.uMax - source.uMin, w = (float)source.width;
    // Moves u along with the cut. At value 0 the example's image starts at -16, so 16 of its 64
    // columns are cut and us is a quarter of the way from uMin to uMax.
    const float us = source.uMin + du * (xs - s) / w;
    const float ue = source.uMax - du * (e - xe) / w;

    strip->vertexCount = 0;
    // Where the image stops short of the bar's end, both sides of the added quad have the same u,
    // so the outermost column is stretched over the gap.
    if (s > rect.x0)
        AddPair(strip, rect.x0, source.uMin, rect, source.vMin, source.vMax);
    AddPair(strip, xs, us, rect, source.vMin, source.vMax);
    AddPair(strip, xe, ue, rect, source.vMin, source.vMax);
    if (e < rect.x1)
        AddPair(strip, rect.x1, source.uMax, rect, source.vMin, source.vMax);
    static const uint16_t QUAD[6] = {0, 2, 1, 2, 3, 1};
    strip->indexCount = 0;
    // Neighbouring quads share a pair, hence the step of 2. Four pairs, the most there can be,
    // make 8 vertices and 18 indices, which the strip must have room for.
    for (unsigned base = 0; base + 2 < strip->vertexCount; base += 2) {
        for (uint16_t index : QUAD)
            strip->indices[strip->indexCount++] = (uint16_t)(base + index);
    }
}

HGrModel UiCtlProgressBuildFill(const FrameRect& rect, const UiCtlProgressFillSource& source, unsigned value,
                                unsigned max) {
    ASSERT_TEXT(source.material, "source.material");
    UiCtlProgressStrip strip;
    UiCtlProgressFillStrip(rect, source, value, max, &strip);
    // Three position and two texture floats, which is what STRIP_FVF describes to the geoset.
    static_assert(sizeof(UiCtlProgressVertex) == 20);
    HGrGeoset geoset = GrGeosetCreate(strip.vertexCount, STRIP_FVF, strip.vertices, strip.indexCount, strip.indices, 0);
    HGrGeometry geometry = GrGeometry(geoset);
    HGrModel model = GrModelCreate(1, &geometry, &source.material, nullptr, nullptr);
    // Only the geoset made here is closed; the material stays the caller's.
    GrGeosetClose(geoset);
    SetIdentityWorld(model);
    GrModelSetRenderPass(model, FRAME_RENDER_PASS);
    return model;
}

HGrModel UiCtlProgressBuildFallback(const FrameRect& rect, unsigned value, unsigned max) {
    // The point where filled meets empty: 30 of 120 on a bar from 0 to 200 splits at 50.
    const float split = rect.x0 + (rect.x1 - rect.x0) * Fraction(value, max);
    const float parts[2][4] = {{rect.x0, rect.y0, split, rect.y1}, {split, rect.y0, rect.x1, rect.y1}};
    const uint32_t colours[2] = {UI_CTL_PROGRESS_FALLBACK_FILLED, UI_CTL_PROGRESS_FALLBACK_EMPTY};
    HGrGeoset geosets[2];
    HGrGeometry geometry[2];
    HGrMaterial materials[2];
    for (unsigned i = 0; i < 2; ++i) {
        geosets[i] = GrBuildQuadGeoset(parts[i], 0, GR_BUILD_TEX_UNIT);
        geometry[i] = GrGeometry(geosets[i]);
        materials[i] = SolidMaterial(colours[i]);
    }
    HGrModel model = GrModelCreate(2, geometry, materials, nullptr, nullptr);
    // The model has been built from these handles by now, so the ones opened in the first loop are
    // closed here.
    for (unsigned i = 0; i < 2; ++i) {
        GrGeosetClose(geosets[i]);
        GrMaterialClose(materials[i]);
    }
    SetIdentityWorld(model);
    GrModelSetRenderPass(model, FRAME_RENDER_PASS);
    return model;
}

// Lays the arrows in a row from the middle outwards, to the left when negative. Bounds from 0 to
// 200, 3 arrows, height 16 and text 40 give w 10 and gap 30, so they start at 130, 140 and 150.
// The caller's array needs room for the absolute count.
unsigned UiCtlProgressArrowRects(const FrameRect& bounds, int arrows, float arrowHeight, float textWidth,
                                 FrameRect rects[]) {
    ASSERT_TEXT(MathRectIsValid(&bounds.x0), "MathRectIsValid(boundingRect)");
    ASSERT_TEXT(0 != arrows, "0 != arrows");
    ASSERT_TEXT(arrowHeight > 0.0f, "arrowHeight > 0.0f");
    ASSERT_TEXT(textWidth >= 0.0f, "textWidth >= 0.0f");
    const float w = arrowHeight * (float)ARROW_DIMS.x / (float)ARROW_DIMS.y;
    const unsigned count = (unsigned)std::abs(arrows);
    // With text, one arrow width stays free between the text's edge and the first arrow.
    const float gap = (textWidth > 0 ? textWidth + 2 * w : 3 * w) / 2;
    const float cx = (bounds.x0 + bounds.x1) / 2, cy = (bounds.y0 + bounds.y1) / 2;
    FrameRect arrow = {0, cy - arrowHeight / 2, 0, cy + arrowHeight / 2};
    float step;
    if (arrows < 0) {
        step = -w;
        arrow.x1 = std::max(bounds.x0 + (float)(count + 1) * w, cx - gap);
        arrow.x0 = arrow.x1 - w;
    } else {
        step = w;
        // Pulls the row back so that one arrow width stays free at the end. If the bounds are
        // narrower than count + 1 arrows, the first one already starts outside and the result is
        // 0.
        arrow.x0 = std::min(bounds.x1 - (float)(count + 1) * w, cx + gap);
        arrow.x1 = arrow.x0 + w;
    }
    unsigned fitted = 0;
    for (; fitted < count && arrow.x0 >= bounds.x0 && arrow.x1 <= bounds.x1; ++fitted) {
        rects[fitted] = arrow;
        arrow.x0 += step;
        arrow.x1 += step;
    }
    return fitted;
}

void UiCtlProgressAddRateArrows(FrameId frameId, unsigned contentLayer, const FrameRect& bounds, int arrows,
                                float arrowHeight, float textWidth, TArray<HGrModel>* outList) {
    ASSERT_TEXT(frameId, "frameId");
    ASSERT_TEXT(contentLayer < FRAME_CONTENT_LAYERS, "contentLayer < FRAME_CONTENT_LAYERS");
    TArray<FrameRect> rects;
    rects.SetCount((unsigned)std::abs(arrows));
    const unsigned count = UiCtlProgressArrowRects(bounds, arrows, arrowHeight, textWidth, rects.Ptr());
    // Without a device there is no art to show.
    if (!sm_rateArrowImageList)
        return;
    const unsigned image = arrows < 0 ? 0 : 1;
    // Models are asked for only when there is a list to take them, and a null one is not added.
    for (unsigned i = 0; i < count; ++i) {
        HGrModel model = nullptr;
        FrameAddImage(frameId, rects[i], sm_rateArrowImageList, image, contentLayer, outList ? &model : nullptr);
        if (outList && model)
            outList->Add(model);
    }
}

// Only the first reference loads the art; each call needs its own UiCtlProgressRateArrowsRelease.
void UiCtlProgressRateArrowsAddRef() {
    if (sm_referenceCount++)
        return;
    ASSERT_TEXT(!sm_rateArrowImageList, "!sm_rateArrowImageList");
    if (FrameIsInitialized())  // art needs the device
        sm_rateArrowImageList = FrameImageListCreate({GR_FORMAT_ARGB8888, GR_TEXOP_BLEND_ALPHA, 0x12}, ARROW_DIMS,
                                                     {32, 16}, UiArtPath(ART_RATE_ARROWS).path, 2);
}

void UiCtlProgressRateArrowsRelease() {
    ASSERT_TEXT(sm_referenceCount, "sm_referenceCount");
    if (--sm_referenceCount)
        return;
    HandleCloseSafe(HandleToRec(sm_rateArrowImageList));
    // Null again, as the next first reference asserts.
    sm_rateArrowImageList = nullptr;
}

float UiCtlProgressEase(float elapsed, float duration) {
    if (duration <= 0)
        return 1;
    const float c = 1 - elapsed / duration;
    return std::clamp(3 * c * c - 2 * c * c * c, 0.0f, 1.0f);
}

// Runs over the last half second: 0.5 left gives from, 0 gives to, exactly. At 0.25 the ease is
// 0.5, so a channel going from 0 to 255 stands at 127.
uint32_t UiCtlProgressBlendColor(float timeLeft, uint32_t from, uint32_t to) {
    if (timeLeft == 0)
        return to;
    if (timeLeft == 0.5f)
        return from;
    const float c = UiCtlProgressEase(timeLeft, 0.5f);
    uint32_t result = 0;
    // Blends each of the four bytes on its own, so alpha fades along with the colours.
    for (unsigned shift = 0; shift < 32; shift += 8) {
        const float a = (float)(from >> shift & 0xFF), b = (float)(to >> shift & 0xFF);
        result |= (MathFloorToUnsigned(a + c * (b - a)) & 0xFF) << shift;
    }
    return result;
}

unsigned UiCtlProgressStatSource(unsigned skin, unsigned teamColorId) {
    ASSERT_TEXT(skin <= UI_CTL_PROGRESS_STAT_SKINS, "skin <= UI_CTL_PROGRESS_STAT_SKINS");
    ASSERT_TEXT(teamColorId <= UI_COLOR_IDS, "colorId <= COLOR_IDS");
    // UI_COLOR_IDS itself means no team colour. The table then skips the overlay, so skin 7 gives
    // source 8.
    if (teamColorId == UI_COLOR_IDS) {
        // Source 7 is the overlay and no skin's.
        static const unsigned BY_SKIN[UI_CTL_PROGRESS_STAT_SKINS + 1] = {0, 1, 2, 3, 4, 5, 6, 8, 9,
                                                                         UI_CTL_PROGRESS_STAT_SOURCES};
        return BY_SKIN[skin];
    }
    // Only skin 5 has sources by team colour; for other skins the count of sources comes back in
    // place of an index.
    if (skin != 5)
        return UI_CTL_PROGRESS_STAT_SOURCES;
    return UI_CTL_PROGRESS_STAT_SOURCE_TEAM_FIRST + teamColorId;
}
