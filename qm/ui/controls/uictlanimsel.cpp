// The animated selection: two geosets of one ring (the halves of the
// texture's height) whose texture transform moves along the ring every
// frame timer. The card carousel's edge light is the same ring.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grxform.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlhint.h"
#include "qm/ui/controls/uictlring.h"

namespace {

// Draws a moving ring over a frame from one model built on the unit square. Creation stores the
// model with a scroll offset in the frame's param slot and starts a timer. Each timer step shifts
// the model's texture and asks for new content, and each content build scales the model to the
// client area. Destruction closes the model and clears the slot. The ring functions keep no state
// and work without the frame procedure.
const unsigned TEXTURE_FILE = 164397;
// About 60 steps a second. The scroll uses the elapsed time, so another value changes the
// smoothness but not the speed.
const float TIMER_SECONDS = 0.01666f;
const unsigned LAYER = 9;
const uint32_t VERTEX_FORMAT = GR_FVF_POSITION | GR_FVF_TEXCOORDS(1);

// One per frame, owned through the param slot. The speed is taken from the styles at creation and
// does not follow later style changes.
struct AnimSelection {
    FrameId frameId;
    float offset;
    float speed;
    HGrModel model;
};

}  // namespace

// Writes five pairs, the outer point at even and the inner at odd indexes, so out needs room for
// 10. The fifth pair repeats the first corner with u 1 instead of 0, which closes the ring without
// the texture running backwards. Each side takes a quarter of u whatever its length. On the unit
// square with thickness 0.1, pair 2 is (1, 1) and (0.9, 0.9) at u 0.5.
void UiAnimSelectionRing(const FrameRect& rect, float thickness, float z, float vOuter, float vInner,
                         UiRingVertex out[UI_RING_VERTICES]) {
    static const float CORNERS[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (unsigned s = 0; s < 5; ++s) {
        const bool right = CORNERS[s][0] != 0, top = CORNERS[s][1] != 0;
        const float x = right ? rect.x1 : rect.x0, y = top ? rect.y1 : rect.y0;
        const float u = 0.25f * (float)s;
        out[2 * s] = {x, y, z, u, vOuter};
        out[2 * s + 1] = {right ? x - thickness : x + thickness, top ? y - thickness : y + thickness, z, u, vInner};
    }
}

HGrModel UiRingModelCreate(const FrameRect& rect, float thickness, float z) {
    // Four quads of the ring, two triangles each.
    uint16_t indices[24];
    // Quad i joins pair i to pair i + 1, so i = 3 uses vertices 6 to 9 and ends on the repeated
    // corner.
    for (uint16_t i = 0, n = 0; i < 4; ++i) {
        const uint16_t o0 = (uint16_t)(2 * i), i0 = (uint16_t)(o0 + 1), o1 = (uint16_t)(o0 + 2), i1 = (uint16_t)(o0 + 3);
        const uint16_t quad[6] = {o0, i0, o1, i0, i1, o1};
        for (uint16_t index : quad)
            indices[n++] = index;
    }
    HGrGeometry geometry[2];
    // The outer and inner v of each geoset; the positions of the two are the same.
    const float v[2][2] = {{0.5f, 1}, {0, 0.5f}};
    for (unsigned g = 0; g < 2; ++g) {
        UiRingVertex ring[UI_RING_VERTICES];
        UiAnimSelectionRing(rect, thickness, z, v[g][0], v[g][1], ring);
        geometry[g] = GrGeometry(GrGeosetCreate(UI_RING_VERTICES, VERTEX_FORMAT, ring, 24, indices, 0));
    }
    HGrTexture texture = GrTextureCreateFromFile(UiArtPath(TEXTURE_FILE).path, 0x20);
    const int texOp = 4;
    HGrMaterial materials[2];
    for (unsigned m = 0; m < 2; ++m) {
        const uint32_t layerFlags = m ? 0x31a | 0x800 : 0x31a;
        materials[m] = GrMaterialCreate(1, &texture, &texOp, &layerFlags, nullptr, nullptr, 0x1e0, 15);
    }
    HandleCloseSafe(HandleToRec(texture));
    HGrModel model = GrModelCreate(2, geometry, materials, nullptr, nullptr);
    // The model goes on using these after the local handles are released, so the model is the one
    // handle the caller has to close.
    for (unsigned i = 0; i < 2; ++i) {
        GrMaterialClose(materials[i]);
        HandleClose(HandleToRec(geometry[i]));
    }
    return model;
}

float UiAnimSelectionSpeed(unsigned styles) {
    return (styles & UI_ANIM_SELECTION_STYLE_THIN) ? 0.2f : 0.5f;
}

// A fraction of the unit square, so scaling stretches it with the frame: 10 / 77 on a 154 x 77
// frame gives sides 20 wide and edges 10 high.
float UiAnimSelectionThickness(unsigned styles) {
    return (styles & UI_ANIM_SELECTION_STYLE_THIN) ? 4.0f / 77 : 10.0f / 77;
}

int UiCtlAnimSelectionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        ASSERT_TEXT(!*hdr->param, "!obj");
        AnimSelection* a = new AnimSelection{hdr->frameId, 0, UiAnimSelectionSpeed(hdr->styles),
                                             UiRingModelCreate({0, 0, 1, 1}, UiAnimSelectionThickness(hdr->styles), 0)};
        *hdr->param = (uintptr_t)a;
        FrameSetTimer(hdr->frameId, 0, TIMER_SECONDS);
        return FrameCallBaseProc(hdr, p1, p2);
    }
    AnimSelection* a = hdr->param ? (AnimSelection*)*hdr->param : nullptr;
    // Before creation and after destruction the slot is empty, and messages just pass through.
    if (!a)
        return FrameCallBaseProc(hdr, p1, p2);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        GrModelClose(a->model);
        delete a;
        *hdr->param = 0;
        break;
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* msg = (const FrameMsgBuildContent*)p1;
        // Starting from identity drops whatever the world transform held before. Since the size is
        // applied here, a resized frame needs no new model.
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrTransformScale(GR_TRANSFORM_WORLD, {msg->clientWidth, msg->clientHeight, 1});
        GrModelSetWorldTransform(a->model, 0);
        FrameAddModels(hdr->frameId, 1, &a->model, LAYER);
        break;
    }
    case FRAME_MSG_TIMER: {
        // Set again at each step to keep the animation going.
        FrameSetTimer(hdr->frameId, 0, TIMER_SECONDS);
        const float elapsed = ((const FrameMsgTimer*)p1)->seconds;
        // Dropping whole texture widths keeps the offset small, so long runs lose no float
        // precision. At speed 0.5, an offset of 0.95 and 0.2 seconds give 1.05, kept as 0.05.
        a->offset = std::fmod(a->offset + a->speed * elapsed, 1.0f);
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        // Subtracting the offset from u moves the picture towards rising u, the order in which the
        // ring's corners are listed.
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, {-a->offset, 0, 0});
        GrModelSetTextureTransform(a->model, 0);
        FrameInvalidateContent(hdr->frameId);
        break;
    }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
