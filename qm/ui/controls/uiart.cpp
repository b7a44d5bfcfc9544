// Shared art.
#include "qm/ui/controls/uiart.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctldef.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grfvf.h"
#include "qm/ui/controls/uictldlg.h"

namespace {

// Puts shared art on frames in two ways: functions that a window calls with its own frame id, and
// procedures pushed on a frame that answer some messages and pass the rest to the class below. Art
// is named by file number and turned into a path at each use. Only the state button shares data
// between messages: an image list made at class init, drawn from at each fill and closed at class
// exit.
const unsigned ART_HIGHLIGHTED = 122679;
const unsigned ART_SELECTED = 122681;
const unsigned ART_SELECTED_HIGHLIGHTED = 122683;
const unsigned ART_PANEL = 164437;
const unsigned MAX_TEX_SETS = 8;
const unsigned ART_STATE_BUTTON = 151338;
const unsigned ART_BANNER = 164426;
const int BULLET_TEXOP = 4;

// Stays null when the class is set up before the frame system is initialised; the fill then draws
// no image.
HFrameImageList s_stateButtonImages;

}  // namespace

// The frame stands 2 outside the entry on each side, so x from 10 to 50 becomes 8 to 52. When
// neither flag is set outModel is left unwritten, so a caller must check the result before using
// it.
bool UiArtAddHighlighted(FrameId frameId, const FrameRect& rect, unsigned contentLayer, bool selected,
                         bool highlighted, HGrModel* outModel) {
    if (!selected && !highlighted)
        return false;
    const FrameRect grown = {rect.x0 - 2, rect.y0 - 2, rect.x1 + 2, rect.y1 + 2};
    // The case of neither flag has already returned, so not selected means highlighted here.
    const unsigned art = !selected ? ART_HIGHLIGHTED : highlighted ? ART_SELECTED_HIGHLIGHTED : ART_SELECTED;
    FrameAddArtBorderThirds(frameId, grown, UiArtPath(art).path, {16, 16}, GR_TEXOP_BLEND_ALPHA, 0, contentLayer,
                            outModel);
    return true;
}

HGrGeoset UiArtCreateQuadGeoset(FrameVec2 size, unsigned texSets, const FrameVec2 extents[],
                                const FrameVec2 origins[]) {
    // The stack array below holds 4 vertices of at most 3 + 2 * 8 = 19 floats; more than 8 sets
    // would write past its end.
    ASSERT(texSets && texSets <= MAX_TEX_SETS);
    ASSERT(extents && origins);
    // A vertex is x, y, z and then one u, v pair per set. Two sets make 7 floats, so vertex 3
    // starts at float 21.
    const unsigned floats = 3 + 2 * texSets;
    float vertices[4 * (3 + 2 * MAX_TEX_SETS)];
    // The order matters: bit 0 of the index means the right side and bit 1 means y = 0, and the
    // texture coordinates below rely on both.
    const float corners[4][2] = {{0, size.y}, {size.x, size.y}, {0, 0}, {size.x, 0}};
    for (unsigned v = 0; v < 4; ++v) {
        float* out = vertices + v * floats;
        out[0] = corners[v][0];
        out[1] = corners[v][1];
        out[2] = 0;
        for (unsigned i = 0; i < texSets; ++i) {
            // With origin 0.25 and extent 0.5, corner 1 gets u 0.75 and v 0.25, and corner 2 gets
            // u 0.25 and v 0.75.
            out[3 + 2 * i] = origins[i].x + (v & 1 ? extents[i].x : 0);
            out[4 + 2 * i] = origins[i].y + (v & 2 ? extents[i].y : 0);
        }
    }
    // The two triangles share the edge from corner 1 to corner 2 and wind the same way.
    static const uint16_t INDICES[6] = {0, 1, 2, 1, 3, 2};
    return GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(texSets), vertices, 6, INDICES, 0);
}

int UiArtPanelBorderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        // Bit 0 stands for layer 0, where the border goes; when just other layers are rebuilt, the
        // border is not added again. The break lets the classes below add their content.
        if (build->invalidLayers & 1)
            FrameAddArtBorderThirds(hdr->frameId, build->frame, UiArtPath(ART_PANEL).path, {128, 128},
                                    GR_TEXOP_BLEND_ALPHA, 0, 0);
        break;
    }
    case FRAME_MSG_GET_MARGINS: *(FrameRect*)p2 = {8, 14, 16, 10}; return 0;
    // Answers 0 for each point without asking the classes below.
    case FRAME_MSG_HIT_TEST: return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// The engine's content message carries rectangles: the bullet stands left of
// the content, centred on it.
int UiArtBulletProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        if (build->invalidLayers & 1) {
            // A client area from x 20 and y 0 to 30 puts the bullet at (4, 7)-(20, 23). It lies
            // outside the client area, so 16 must be free to its left.
            const float x = build->client.x0, y = (build->client.y0 + build->client.y1) / 2;
            FrameAddArtFile(hdr->frameId, {x - 16, y - 8, x, y + 8}, UiArtPath(UI_ART_BULLET_FILE).path, {16, 16},
                            {{0, 0}, {16, 16}, BULLET_TEXOP, 0}, 0);
        }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

unsigned UiArtStateButtonImage(bool enabled, bool mouseOver, bool pressedOrChecked) {
    // The disabled test comes first, so a checked button that is disabled still shows image 2.
    return !enabled ? 2 : mouseOver || pressedOrChecked ? 1 : 0;
}

int UiArtStateButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
        if (FrameIsInitialized())  // art needs the device
            s_stateButtonImages = FrameImageListCreate({GR_FORMAT_ARGB8888, GR_TEXOP_BLEND_ALPHA, 0}, {32, 16},
                                                       {64, 32}, UiArtPath(ART_STATE_BUTTON).path, 3);
        return 0;
    case FRAME_MSG_CLASS_EXIT:
        HandleCloseSafe(HandleToRec(s_stateButtonImages));
        s_stateButtonImages = nullptr;
        return 0;
    case FRAME_MSG_FILL: {
        const FrameMsgFill* fill = (const FrameMsgFill*)p1;
        // Only fill 0 is replaced by the art; the others go on to the class below.
        if (fill->fill)
            break;
        const unsigned image =
            UiArtStateButtonImage(FrameIsEnabled(id), FrameIsMouseOver(id), CtlSendMsg72Out(id) || CtlSendMsg73Out(id));
        if (s_stateButtonImages)
            FrameAddImage(id, fill->rect, s_stateButtonImages, image, fill->layer, (HGrModel*)fill->model);
        // Ending the message here keeps the class below from painting its own face, even when
        // there is no image list.
        return 0;
    }
    // The margins passed in stay as the sender set them, since the classes below are not asked
    // either.
    case FRAME_MSG_GET_MARGINS: return 0;
    case FRAME_MSG_MEASURE: *((const FrameMsgMeasure*)p1)->result = {32, 16}; return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

void UiArtAddBanner(FrameId frameId, const float* width, unsigned contentLayer) {
    ASSERT(width);
    FrameAddArtFile(frameId, {0, 0, *width, 64}, UiArtPath(ART_BANNER).path, {256, 64},
                    {{0, 0}, {256, 64}, GR_TEXOP_BLEND_ALPHA, 18}, contentLayer);
}
