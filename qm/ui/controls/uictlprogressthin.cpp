/*
 * Draws a bar from two clones of one white unit square, which are scaled, moved and tinted, so a
 * new value or colour needs no new geometry. Class init builds the square and must run before a
 * bar is created; each bar owns its two clones until it is destroyed. Changes of size or value go
 * through Place, which asks the control itself for its current and maximum values. Changes of
 * flash, colour or opacity go through UpdateColors. The exported functions hold the arithmetic for
 * both paths and touch no frame or model.
 */
#include "base/os/win32/core/ederror.h"
#include "base/rtl/rtlmath.h"
#include "engine/controls/ctlprogress.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grxform.h"
#include "qm/ui/controls/uictlprogressthin.h"

namespace {

const float SMOOTHING_SECONDS = 0.5f;
const float MIN_FILL_PIXELS = 0.001f;

HGrModel sm_whiteRectangleModel;

// One bar's state, allocated on create and hung on the frame's parameter slot. A flash of 1 shows
// white and 0 shows the bar's own colour; the velocity carries over from tick to tick.
struct Thin {
    FrameId frameId;
    float smoothing;
    float flash;
    float flashTarget;  // stays 0
    float flashVelocity;
    float opacity;
    HGrModel m_backgroundModel;
    HGrModel m_foregroundModel;
    uint32_t colour;
};

HGrModel WhiteRectangle() {
    HGrTexture white = GrTextureCreateSolid(0xFFFFFFFF);
    const int texOp = 7;
    const uint32_t layerFlags = 26;
    HGrMaterial material = GrMaterialCreate(1, &white, &texOp, &layerFlags, nullptr, nullptr, 0x3E0, 0);
    HandleClose(HandleToRec(white));
    // A unit square makes the world scale equal to the drawn size: scaling by (w, h) gives a
    // rectangle w by h.
    static const float UNIT[4] = {0, 0, 1, 1};
    HGrModel model = GrBuildQuadModel(UNIT, 0, 0, material);
    GrMaterialClose(material);
    return model;
}

void UpdateColors(const Thin& t) {
    GrModelSetColor(t.m_backgroundModel, UiCtlProgressThinBackColor(t.opacity));
    GrModelSetColor(t.m_foregroundModel, UiCtlProgressThinFillColor(t.colour, t.flash, t.opacity));
}

void SetWorld(HGrModel model, Coord3f scale, Coord3f at) {
    // Starting from identity keeps whatever the world transform held before out of the model's
    // placement.
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, at);
    GrTransformScale(GR_TRANSFORM_WORLD, scale);
    GrModelSetWorldTransform(model, 0);
}

void Place(const Thin& t) {
    FrameVec2 size;
    FrameGetGeometry(t.frameId, nullptr, &size, nullptr, nullptr);
    // A frame without a size yet has nothing to place.
    if (size.x == 0 || size.y == 0)
        return;
    const float p = FrameGetPixelSize();
    // Snaps the size to whole pixels: with a pixel size of 0.5, a width of 100.3 is 200.6 pixels,
    // rounds to 201 and becomes 100.5.
    const float w = MathRound(size.x / p) * p, h = MathRound(size.y / p) * p;
    SetWorld(t.m_backgroundModel, {w, h, 1}, {0, 0, 0});
    unsigned current = 0, max = 0;
    FrameSendMsg(t.frameId, CTL_PROGRESS_MSG_GET_CURRENT, nullptr, &current);
    FrameSendMsg(t.frameId, CTL_PROGRESS_MSG_GET_MAX, nullptr, &max);
    // A maximum of 0 counts as an empty bar and avoids the division.
    const float fraction = max ? (float)current / (float)max : 0;
    // The fill lies one pixel inside the background on each side, which leaves the dark frame
    // visible.
    SetWorld(t.m_foregroundModel, {UiCtlProgressThinFillPixels(w, p, fraction) * p, h - 2 * p, 1}, {p, p, 0});
    // Bits 0 and 1: the background's layer and the fill's.
    FrameInvalidateLayers(t.frameId, 3);
}

}  // namespace

uint32_t UiCtlProgressThinBackColor(float opacity) {
    // Black with the opacity squared as alpha: 0.5 gives 0.25 * 255 = 63.75, rounded to 64, so
    // 0x40000000.
    return MathRoundToUnsigned(opacity * opacity * 255) << 24;
}

uint32_t UiCtlProgressThinFillColor(uint32_t fill, float flash, float opacity) {
    uint32_t colour = UiCtlProgressThinBackColor(opacity);
    // Moves the three colour channels towards 255 by the flash amount: a channel of 55 at flash
    // 0.5 becomes 55 + 200 * 0.5 = 155. The fill's own alpha is ignored; the opacity supplies it.
    for (unsigned shift = 0; shift < 24; shift += 8) {
        const float c = (float)((fill >> shift) & 0xFF);
        colour |= (uint32_t)MathRoundToInt(c + (255 - c) * flash) << shift;
    }
    return colour;
}

// A critically damped spring, where k approximates exp(-x) and stays between 0 and 1 for positive
// steps, so a long frame does not blow up. With smoothing 0.5 and dt 0.25, w is 4, x is 1 and k is
// 0.375; a flash of 1 at rest goes to 0.75 with velocity -1.5. The smoothing time must not be 0.
void UiCtlProgressThinSpring(float* flash, float* velocity, float smoothingSeconds, float dt) {
    const float target = 0;
    const float w = 2 / smoothingSeconds;
    const float x = w * dt;
    const float k = 1 / (1 + x + x * x / 2 + x * x * x / 6);
    const float change = *flash - target;
    const float temp = (*velocity + w * change) * dt;
    *velocity = (*velocity - w * temp) * k;
    *flash = target + (change + temp) * k;
}

float UiCtlProgressThinFillPixels(float width, float pixel, float fraction) {
    // Two pixels go to the frame: width 102, pixel 1 and fraction 0.5 give 50. The floor catches
    // an empty bar, and one narrower than its frame, so the model is not scaled to 0 or mirrored.
    const float n = MathRound((width - 2 * pixel) * fraction / pixel);
    return n > MIN_FILL_PIXELS ? n : MIN_FILL_PIXELS;
}

int UiCtlProgressThinProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlProgressProc; return 0;
    case FRAME_MSG_CLASS_INIT:
        ASSERT_TEXT(!sm_whiteRectangleModel, "!sm_whiteRectangleModel");
        sm_whiteRectangleModel = WhiteRectangle();
        return 0;
    case FRAME_MSG_CLASS_EXIT:
        ASSERT_TEXT(sm_whiteRectangleModel, "sm_whiteRectangleModel");
        GrModelClose(sm_whiteRectangleModel);
        sm_whiteRectangleModel = nullptr;
        return 0;
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        Thin* t = new Thin{hdr->frameId, SMOOTHING_SECONDS, 0, 0, 0, 1.0f, GrModelClone(sm_whiteRectangleModel),
                           GrModelClone(sm_whiteRectangleModel), 0xFFFFFFFF};
        *hdr->param = (uintptr_t)t;
        FrameSetCustomOpacity(hdr->frameId, true);
        UpdateColors(*t);
        return 0;
    }
    }
    // Null before create and after destroy, so messages outside the bar's life go straight to the
    // base.
    Thin* t = hdr->param ? (Thin*)*hdr->param : nullptr;
    if (!t)
        return FrameCallBaseProc(hdr, p1, p2);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        ASSERT_TEXT(t->m_backgroundModel, "m_backgroundModel");
        ASSERT_TEXT(t->m_foregroundModel, "m_foregroundModel");
        GrModelClose(t->m_backgroundModel);
        GrModelClose(t->m_foregroundModel);
        delete t;
        *hdr->param = 0;
        return 0;
    case UI_PROGRESS_THIN_MSG_FLASH:
        t->flash = 1;
        UpdateColors(*t);
        // Ticks are asked for at a flash, so a bar that has not flashed does no work per frame on
        // this account.
        FrameRegisterBroadcast(hdr->frameId, FRAME_MSG_TICK);
        return 0;
    case UI_PROGRESS_THIN_MSG_SET_COLOR: {
        const uint32_t colour = *(const uint32_t*)p1;
        if (colour != t->colour) {
            t->colour = colour;
            UpdateColors(*t);
        }
        return 0;
    }
    case FRAME_MSG_OPACITY: {
        const float opacity = *(const float*)p1;
        if (opacity != t->opacity) {
            t->opacity = opacity;
            UpdateColors(*t);
        }
        break;
    }
    case FRAME_MSG_TICK:
        UiCtlProgressThinSpring(&t->flash, &t->flashVelocity, t->smoothing, *(const float*)p1);
        UpdateColors(*t);
        break;
    case FRAME_MSG_GET_MARGINS: *(FrameRect*)p2 = {0, 0, 0, 0}; return 0;
    // Takes the full width offered and three pixels of height: frame, fill, frame.
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* m = (const FrameMsgMeasure*)p1;
        *m->result = {m->innerWidth, 3 * FrameGetPixelSize()};
        return 0;
    }
    case FRAME_MSG_LAYOUT: Place(*t); break;
    case CTL_PROGRESS_MSG_INVALIDATE:
        if ((uintptr_t)p1 & CTL_PROGRESS_PART_BAR)
            Place(*t);
        break;
    case CTL_PROGRESS_MSG_DRAW: {
        const CtlProgressDraw* draw = (const CtlProgressDraw*)p1;
        // Layer 0 holds the background and layer 1 the fill. The record's models are added as they
        // stand, with no rebuild.
        if (draw->invalidLayers & 1)
            FrameAddModels(hdr->frameId, 1, &t->m_backgroundModel, 0);
        if (draw->invalidLayers & 2)
            FrameAddModels(hdr->frameId, 1, &t->m_foregroundModel, 1);
        return 1;
    }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
