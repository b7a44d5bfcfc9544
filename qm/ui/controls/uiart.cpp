// Shared art.
#include "qm/ui/controls/uiart.h"

#include "base/os/win32/core/ederror.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grfvf.h"
#include "qm/ui/controls/uictldlg.h"

namespace {

const unsigned ART_HIGHLIGHTED = 122679;
const unsigned ART_SELECTED = 122681;
const unsigned ART_SELECTED_HIGHLIGHTED = 122683;
const unsigned ART_PANEL = 164437;
const unsigned MAX_TEX_SETS = 8;

}  // namespace

bool UiArtAddHighlighted(FrameId frameId, const FrameRect& rect, unsigned contentLayer, bool selected,
                         bool highlighted, HGrModel* outModel) {
    if (!selected && !highlighted)
        return false;
    const FrameRect grown = {rect.x0 - 2, rect.y0 - 2, rect.x1 + 2, rect.y1 + 2};
    const unsigned art = !selected ? ART_HIGHLIGHTED : highlighted ? ART_SELECTED_HIGHLIGHTED : ART_SELECTED;
    FrameAddArtBorderThirds(frameId, grown, UiArtPath(art).path, {16, 16}, GR_TEXOP_BLEND_ALPHA, 0, contentLayer,
                            outModel);
    return true;
}

HGrGeoset UiArtCreateQuadGeoset(FrameVec2 size, unsigned texSets, const FrameVec2 extents[],
                                const FrameVec2 origins[]) {
    ASSERT(texSets && texSets <= MAX_TEX_SETS);
    ASSERT(extents && origins);
    const unsigned floats = 3 + 2 * texSets;
    float vertices[4 * (3 + 2 * MAX_TEX_SETS)];
    const float corners[4][2] = {{0, size.y}, {size.x, size.y}, {0, 0}, {size.x, 0}};
    for (unsigned v = 0; v < 4; ++v) {
        float* out = vertices + v * floats;
        out[0] = corners[v][0];
        out[1] = corners[v][1];
        out[2] = 0;
        for (unsigned i = 0; i < texSets; ++i) {
            out[3 + 2 * i] = origins[i].x + (v & 1 ? extents[i].x : 0);
            out[4 + 2 * i] = origins[i].y + (v & 2 ? extents[i].y : 0);
        }
    }
    static const uint16_t INDICES[6] = {0, 1, 2, 1, 3, 2};
    return GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(texSets), vertices, 6, INDICES, 0);
}

int UiArtPanelBorderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        if (build->invalidLayers & 1)
            FrameAddArtBorderThirds(hdr->frameId, build->frame, UiArtPath(ART_PANEL).path, {128, 128},
                                    GR_TEXOP_BLEND_ALPHA, 0, 0);
        break;
    }
    case FRAME_MSG_GET_MARGINS: *(FrameRect*)p2 = {8, 14, 16, 10}; return 0;
    case FRAME_MSG_HIT_TEST: return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
