// The game's skins of the engine's controls, and the border panel.
#include "qm/ui/controls/uictlskin.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/rtlmath.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctlslider.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grxform.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictleditbox.h"
#include "qm/ui/controls/uictlsmall.h"

namespace {

const int ART_TEXOP = GR_TEXOP_BLEND_ALPHA;
// Border art drawn as an overlay goes here; otherwise the border panel uses layer 0.
const unsigned OVERLAY_LAYER = 9;

// Takes the same amount off all four sides: {0, 0, 20, 10} by 3 gives {3, 3, 17, 7}. A side
// shorter than twice the amount would turn inside out.
FrameRect Inset(const FrameRect& r, float by) {
    return {r.x0 + by, r.y0 + by, r.x1 - by, r.y1 - by};
}

// Adds a whole picture: the dimensions serve both as the texture's size and as the part of it to
// show.
void AddArt(FrameId id, const FrameRect& rect, unsigned fileId, Coord2u dims, unsigned layer, HGrModel* out,
            int texOp = ART_TEXOP) {
    FrameAddArtFile(id, rect, UiArtPath(fileId).path, dims, {{0, 0}, dims, texOp, 0}, layer, out);
}

// --- the drop list

const unsigned ART_DROP_OPEN = 134715, ART_DROP = 134713, ART_DROP_DISABLED = 300838, ART_HOVER = 134700;
const unsigned ART_DROP_POPUP = 134714;

// Handles fill 0, the field's background, and returns false for the others so that the base draws
// them.
bool DropListFill(FrameId id, const FrameMsgFill& fill) {
    if (fill.fill)
        return false;
    // An open pop-up is tested first, so it decides the art whether or not the list is enabled.
    const unsigned art = FrameGetChild(id, CTL_DROPLIST_POPUP) ? ART_DROP_OPEN
                         : FrameIsEnabled(id)                  ? ART_DROP
                                                               : ART_DROP_DISABLED;
    FrameAddArtBorderThirds(id, fill.rect, UiArtPath(art).path, {128, 32}, ART_TEXOP, 0, 0, (HGrModel*)fill.model);
    // The hover art is a second picture, 3 units inside the border. It passes no model pointer, so
    // the caller receives the border's model alone.
    if (FrameIsMouseOver(id))
        FrameAddArtFile(id, Inset(fill.rect, 3), UiArtPath(ART_HOVER).path, {32, 32}, {{0, 0}, {32, 32}, 14, 0x100000},
                        fill.layer);
    return true;
}

// --- the separator

const unsigned ART_SEPARATOR_THICK = 294789, ART_SEPARATOR_ALT = 329728, ART_SEPARATOR = 143760;

// Draws the line lying down in both cases; a vertical one is then turned into place, so the same
// art serves both directions.
void BuildSeparator(FrameId id, unsigned styles, const FrameRect& content) {
    FrameRect r = content;
    ASSERT_TEXT(MathRectIsValid(&r.x0), "MathRectIsValid(rect)");
    const bool vertical = styles & UI_SEPARATOR_VERTICAL;
    const float width = r.x1 - r.x0, height = r.y1 - r.y0;
    // Swaps the sides: content (10, 20)-(12, 120) is 2 wide and 100 high, and becomes (10,
    // 20)-(110, 22).
    if (vertical)  // built along x, then turned
        r = {r.x0, r.y0, r.x0 + height, r.y0 + width};
    HGrModel model = nullptr;
    // The thick line runs 7 units past one end and 8 past the other. This is done before the turn,
    // so on a vertical separator the extra falls along its height. This style is tested first and
    // wins over the alternative art.
    if (styles & UI_SEPARATOR_THICK)
        FrameAddArtBorder(id, {r.x0 - 7, r.y0, r.x1 + 8, r.y1}, {5, 0, 5, 0}, UiArtPath(ART_SEPARATOR_THICK).path,
                          {32, 16}, ART_TEXOP, 0, 0, &model);
    else
        FrameAddArtFile(id, r, UiArtPath(styles & UI_SEPARATOR_ALT ? ART_SEPARATOR_ALT : ART_SEPARATOR).path, {32, 4},
                        {{0, 0}, {32, 1}, ART_TEXOP, 0}, 0, &model);
    // Without a model there is nothing to turn or close.
    if (!model)
        return;
    if (vertical) {
        // A quarter turn about the rectangle: (x, y) -> (x0 + width - (y - y0), y0 + (x - x0)).
        const float row0[4] = {0, -1, 0, content.x0 + width + content.y0};
        const float row1[4] = {1, 0, 0, content.y0 - content.x0};
        const float row2[4] = {0, 0, 1, 0};
        // The push and pop leave the caller's world transform as it was; the model takes the
        // turned one in between.
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrTransformMultiply(GR_TRANSFORM_WORLD, row0, row1, row2);
        GrModelSetWorldTransform(model, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
    GrModelClose(model);
}

// --- the scroll bar

const unsigned ART_ARROWS_V = 134723, ART_ARROWS_H = 134724;
const unsigned ART_THUMB_V = 134725, ART_THUMB_H = 134726, ART_TRACK_V = 134727, ART_TRACK_H = 134728;

// Shared by all scroll bars of the class, and null when class init ran without a device.
HFrameImageList s_scrollArrowsV;
HFrameImageList s_scrollArrowsH;

// Returns true when the part was dealt with, which stops the base from drawing it as well.
bool ScrollFill(FrameId id, unsigned styles, const FrameMsgFill& fill) {
    const bool horizontal = styles & CTL_SCROLL_STYLE_HORZ;
    HGrModel* out = (HGrModel*)fill.model;
    // The element's number: 1 selects the near arrow and 2 the far one.
    const unsigned pressed = FrameAsk<unsigned>(id, CTL_SCROLL_MSG_GET_ELEMENT);
    HFrameImageList arrows = horizontal ? s_scrollArrowsH : s_scrollArrowsV;
    switch (fill.fill) {
    case CTL_SCROLL_FILL_FAR_ARROW:
    case CTL_SCROLL_FILL_NEAR_ARROW: {
        const bool far = fill.fill == CTL_SCROLL_FILL_FAR_ARROW;
        // The strip holds far, near, far active, near active. The far arrow thus uses 0 or 2 and
        // the near one 1 or 3.
        const unsigned image = far ? (pressed == 2 ? 2 : 0) : (pressed == 1 ? 3 : 1);
        // Without the image list nothing is drawn, yet the part still counts as handled.
        if (arrows)
            FrameAddImage(id, fill.rect, arrows, image, fill.layer, out);
        return true;
    }
    case CTL_SCROLL_FILL_THUMB:
        AddArt(id, fill.rect, horizontal ? ART_THUMB_H : ART_THUMB_V, {16, 16}, fill.layer, out);
        return true;
    // The track is built as a border in thirds, while the thumb above is one whole picture.
    case CTL_SCROLL_FILL_TRACK:
        FrameAddArtBorderThirds(id, fill.rect, UiArtPath(horizontal ? ART_TRACK_H : ART_TRACK_V).path, {16, 16},
                                ART_TEXOP, 0, fill.layer, out);
        return true;
    default: return false;
    }
}

}  // namespace

// The first match wins: overlay comes before ART_8, and ART_8 before the rest. Flags 0x9 give
// 144524, 0xA gives 156340, and no art flag at all gives 134698.
unsigned UiCtlBorderArt(unsigned classFlags) {
    if (classFlags & UI_BORDER_OVERLAY)
        return 144524;
    if (classFlags & UI_BORDER_ART_8)
        return 156340;
    if (classFlags & UI_BORDER_ART_2)
        return 134696;
    if (classFlags & UI_BORDER_ART_4)
        return 134697;
    if (classFlags & UI_BORDER_ART_10)
        return 191395;
    return 134698;
}

// Has no class info answer of its own, unlike the skins below; it works from the class flags and
// hands on what it does not answer.
int UiCtlBorderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const unsigned flags = hdr->flags;
    switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        const unsigned layer = flags & UI_BORDER_OVERLAY ? OVERLAY_LAYER : 0;
        // The mask is tested for the layer this panel really uses: bit 9 for an overlay, bit 0
        // otherwise.
        if (build->invalidLayers & 1u << layer) {
            HGrModel model = nullptr;
            // Repeats the order of UiCtlBorderArt: texture operation 4 belongs to the ART_8
            // picture, which an overlay does not get even with that flag set.
            const int texOp = !(flags & UI_BORDER_OVERLAY) && (flags & UI_BORDER_ART_8) ? 4 : ART_TEXOP;
            // Uses the whole frame, not the client rectangle, so the border lies in the margins.
            FrameAddArtBorderThirds(hdr->frameId, build->frame, UiArtPath(UiCtlBorderArt(flags)).path, {32, 32},
                                    texOp, 0, layer, &model);
            if (model) {
                // Alpha 0x80 over white: about half transparent, with the art's colours unchanged.
                if (flags & UI_BORDER_HALF_CLEAR)
                    GrModelSetColor(model, 0x80FFFFFF);
                GrModelClose(model);
            }
        }
        break;
    }
    case FRAME_MSG_GET_MARGINS:
        // An overlay lies over the content and takes no room, so the margins are left to the base.
        if (flags & UI_BORDER_OVERLAY)
            break;
        *(FrameRect*)p2 = flags & UI_BORDER_ART_8 ? FrameRect{4, 10, 4, 9} : FrameRect{6, 4, 6, 4};
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiCtlDropListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDropListProc; return 0;
    case FRAME_MSG_FILL:
        if (DropListFill(id, *(const FrameMsgFill*)p1))
            return 0;
        break;
    // The fill chooses its art by the enabled and hover states, so a change of either needs a
    // rebuild. The base still gets the message.
    case FRAME_MSG_ENABLE:
    case FRAME_MSG_MOUSE_OVER: FrameInvalidateContent(id); break;
    case FRAME_MSG_GET_MARGINS: *(FrameRect*)p2 = {14, 11, 36, 9}; return 0;
    case CTL_DROPLIST_MSG_GET_PLACEMENT: {
        CtlDropListPlacement* placement = (CtlDropListPlacement*)p2;
        ASSERT(placement);
        // Names the game's pop-up class, which is how the skinned list comes to be used when the
        // field opens.
        placement->popupProc = UiCtlDropListPopupProc;
        placement->xOffset = 4;
        placement->extraWidth = -4;
        placement->yBelow = 5;
        placement->yAbove = -5;
        return 0;
    }
    case CTL_DROPLIST_MSG_DRAW_TEXT: {
        const FrameMsgText* request = (const FrameMsgText*)p1;
        // Keeps the request's flags and adds centring and a single line; the colour is chosen here
        // from the enabled state.
        FrameAddText(id, request->text, request->flags | FRAME_TEXT_VCENTRE | FRAME_TEXT_ONE_LINE, request->rect,
                     request->effect, FrameIsEnabled(id) ? 0xFFFFFFFF : UI_TEXT_DISABLED, request->outList,
                     FRAME_LAYER_TEXT);
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiCtlDropListPopupProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = UiCtlListProc; return 0;
    case FRAME_MSG_FILL: {
        const FrameMsgFill* fill = (const FrameMsgFill*)p1;
        // Draws the background alone. Other fills, such as the selection, go on to the game's list
        // procedure, which is the base.
        if (fill->fill)
            break;
        FrameAddArtBorderThirds(hdr->frameId, fill->rect, UiArtPath(ART_DROP_POPUP).path, {32, 32}, ART_TEXOP, 0,
                                fill->layer, (HGrModel*)fill->model);
        return 0;
    }
    case FRAME_MSG_GET_MARGINS: *(FrameRect*)p2 = {4, 2, 4, 4}; return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiCtlEditProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlEditProc; return 0;
    case FRAME_MSG_CREATE: {
        // The base creates the field first; the edit box class is then pushed on top of a finished
        // control. The base's result is still the one returned.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        FramePushClass(hdr->frameId, UiCtlEditBoxProc, 0);
        return result;
    }
    default: return FrameCallBaseProc(hdr, p1, p2);
    }
}

// Works the other way round from its neighbours: a message not listed here is answered with 0 and
// does not reach the base. A new message that the base must see has to be added to the list at the
// end.
int UiCtlSeparatorProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    const unsigned styles = hdr->styles;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: FrameSetMouseFlags(id, 0, 0xFFFFFFFF); return FrameCallBaseProc(hdr, p1, p2);
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        if (build->invalidLayers & 1)
            BuildSeparator(id, styles, build->client);
        return 0;
    }
    case FRAME_MSG_GET_MARGINS: {
        // Margins in whole pixels: a plain horizontal line takes 4 + 1 + 3 = 8 pixels of height,
        // and a vertical one 3 + 1 + 3 = 7 of width.
        const float p = FrameGetPixelSize();
        *(FrameRect*)p2 = styles & UI_SEPARATOR_THICK      ? FrameRect{0, 0, 0, 0}
                          : styles & UI_SEPARATOR_VERTICAL ? FrameRect{3 * p, 0, 3 * p, 0}
                                                           : FrameRect{0, 4 * p, 0, 3 * p};
        return 0;
    }
    case FRAME_MSG_MEASURE: {
        // Across the line the size is fixed at 12 pixels or 1; along it, the separator takes all
        // the room it is offered.
        const FrameMsgMeasure* measure = (const FrameMsgMeasure*)p1;
        const float thickness = FrameGetPixelSize() * (styles & UI_SEPARATOR_THICK ? 12 : 1);
        *measure->result = styles & UI_SEPARATOR_VERTICAL ? FrameVec2{thickness, measure->innerHeight}
                                                          : FrameVec2{measure->innerWidth, thickness};
        return 0;
    }
    // Lifecycle and class messages still reach the frame system's own class.
    case FRAME_MSG_CLASS_INFO:
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_EXIT:
    case FRAME_MSG_DESTROY: return FrameCallBaseProc(hdr, p1, p2);
    default: return 0;
    }
}

int UiCtlSliderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlSliderProc; return 0;
    case FRAME_MSG_FILL: {
        const FrameMsgFill* fill = (const FrameMsgFill*)p1;
        // Track and knob each have an enabled and a disabled picture. Any other fill goes to the
        // base.
        const bool enabled = FrameIsEnabled(id);
        if (fill->fill == CTL_SLIDER_FILL_TRACK) {
            FrameAddArtBorderThirds(id, fill->rect, UiArtPath(enabled ? 134729 : 205451).path, {32, 16}, ART_TEXOP, 0,
                                    fill->layer, (HGrModel*)fill->model);
            return 0;
        }
        if (fill->fill == CTL_SLIDER_FILL_KNOB) {
            AddArt(id, fill->rect, enabled ? 134730 : 205452, {32, 32}, fill->layer, (HGrModel*)fill->model);
            return 0;
        }
        break;
    }
    // Needed because both pictures depend on the enabled state.
    case FRAME_MSG_ENABLE: FrameInvalidateContent(id); break;
    case CTL_SLIDER_MSG_GET_METRICS: *(CtlSliderMetrics*)p1 = {16, 32, 32}; return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiCtlScrollProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlScrollProc; return 0;
    case FRAME_MSG_CLASS_INIT:
        if (FrameIsInitialized()) {  // art needs the device
            const FrameImageLayer layer = {GR_FORMAT_ARGB8888, ART_TEXOP, 18};
            // Four 16 by 16 images fill the 64 by 16 strip in one row, matching the indices 0 to 3
            // used by ScrollFill.
            s_scrollArrowsV = FrameImageListCreate(layer, {16, 16}, {64, 16}, UiArtPath(ART_ARROWS_V).path, 4);
            s_scrollArrowsH = FrameImageListCreate(layer, {16, 16}, {64, 16}, UiArtPath(ART_ARROWS_H).path, 4);
        }
        return 0;
    case FRAME_MSG_CLASS_EXIT:
        // Either list may still be null here if there was no device. Clearing them keeps
        // ScrollFill's null test valid afterwards.
        for (HFrameImageList* list : {&s_scrollArrowsV, &s_scrollArrowsH}) {
            HandleCloseSafe(HandleToRec(*list));
            *list = nullptr;
        }
        return 0;
    case FRAME_MSG_FILL:
        if (ScrollFill(hdr->frameId, hdr->styles, *(const FrameMsgFill*)p1))
            return 0;
        break;
    case CTL_SCROLL_MSG_GET_METRICS: *(CtlScrollMetrics*)p1 = {16, 16}; return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
