// The band of art along the bottom of the loading screen: a left part, a
// stretched middle and the left part mirrored on the right.
#include "base/rtl/handle.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grxform.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/loading/uiloading.h"

namespace {

const unsigned ART_BAND = 205455;
const unsigned FRAME_RENDER_PASS = 6;
const float BAND_HEIGHT = 128;
const float SIDE_WIDTH = 384;
const float SIDE_INNER_U = 0.75f;
// Half a texel in from the art's edges.
const float U_OUTER = 1.0f / 1024;
const float V_EDGE = 1.0f / 256, V_INNER = 255.0f / 256;

}  // namespace

// The frame system's y grows upward: the band's outer row is y = 0.
void UiArtBottomBand(FrameVec2 size, UiBand* band) {
    float left = SIDE_WIDTH, inner = SIDE_INNER_U, right = size.x - SIDE_WIDTH;
    if (right < SIDE_WIDTH) {  // narrower than both sides: they meet in the middle
        left = right = size.x / 2;
        inner = size.x / 2 / SIDE_WIDTH;
    }
    const float edge = FrameSnapToPixel(0), top = FrameSnapToPixel(BAND_HEIGHT);
    const float x0 = FrameSnapToPixel(0), x3 = FrameSnapToPixel(size.x);
    const float xs[4] = {x0, left, right, x3};
    const float us[4] = {U_OUTER, inner, inner, 0};
    for (unsigned i = 0; i < 4; ++i) {
        band->vertices[2 * i] = {xs[i], edge, 0, us[i], V_EDGE};
        band->vertices[2 * i + 1] = {xs[i], top, 0, us[i], V_INNER};
    }
    static const uint16_t INDICES[18] = {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3, 4, 6, 7, 4, 7, 5};
    for (unsigned i = 0; i < 18; ++i)
        band->indices[i] = INDICES[i];
}

void UiArtAddBottomBand(FrameId frameId, FrameVec2 size, unsigned contentLayer) {
    UiBand band;
    UiArtBottomBand(size, &band);
    HGrTexture texture = GrTextureCreateFromFile(UiArtPath(ART_BAND).path, 0x20);
    const int texOp = GR_TEXOP_BLEND_ALPHA;
    const uint32_t layerFlags = 0x12;
    HGrMaterial material = GrMaterialCreate(1, &texture, &texOp, &layerFlags, nullptr, nullptr, 0x3E0, 0);
    HandleClose(HandleToRec(texture));
    static_assert(sizeof(UiBandVertex) == 20);
    HGrGeoset geoset = GrGeosetCreate(8, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), band.vertices, 18, band.indices, 0);
    HGrGeometry geometry = GrGeometry(geoset);
    HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    GrGeosetClose(geoset);
    GrMaterialClose(material);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(model, 0);
    GrModelSetRenderPass(model, FRAME_RENDER_PASS);
    FrameAddModels(frameId, 1, &model, contentLayer);
    GrModelClose(model);
}

int UiLoadingBandProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        if (FrameIsInitialized())  // art needs the device
            UiArtAddBottomBand(hdr->frameId, {build->frame.x1 - build->frame.x0, build->frame.y1 - build->frame.y0}, 0);
        return 0;
    }
    case FRAME_MSG_CREATE: FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF); return 0;
    default: return FrameCallBaseProc(hdr, p1, p2);
    }
}
