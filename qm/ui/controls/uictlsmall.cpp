// Small game controls.
#include "qm/ui/controls/uictlsmall.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlimagelist.h"
#include "engine/controls/ctllist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "qm/ui/controls/uiart.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"

namespace {

const unsigned ART_BULLETS = 108147;
const unsigned ART_EXPAND = 193142;
const unsigned ART_PAGE = 134720, ART_TAB_SELECTED = 134721, ART_TAB = 134722;
const int ART_TEXOP = GR_TEXOP_BLEND_ALPHA;
const float FADE_SECONDS = 0.2f;
const unsigned STYLED_TEXT_STYLE = 8;
const unsigned LIST_SELECTION_LAYER = 4;

// One list per class: the first serves the bullets, the second the expand buttons. Each is null
// outside its class's life or without a device, so users test it first.
HFrameImageList s_bulletImageList;
HFrameImageList s_imageList;

// Clearing the pointer matters as much as closing: class init asserts that the list is null, and
// the fills test it.
void CloseList(HFrameImageList* list) {
    HandleCloseSafe(HandleToRec(*list));
    *list = nullptr;
}

void Margins(void* p2, FrameRect margins) {
    *(FrameRect*)p2 = margins;
}

// Adds the text request's models in a colour, on the text layer.
void AddText(FrameId id, const FrameMsgText& request, unsigned defaultStyle, uint32_t colour) {
    // Works on a copy, since the request belongs to the caller. A style set in the request is kept
    // and the default is replaced, but the colour is overwritten in either case.
    FrameMsgText text = request;
    if (text.style == FRAME_TEXT_STYLE_DEFAULT)
        text.style = defaultStyle;
    text.colour = colour;
    FrameAddTextEx(id, text);
}

}  // namespace

int UiCtlBulletProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlImageListProc; return 0;
    case FRAME_MSG_CLASS_INIT:
        ASSERT_TEXT(!s_bulletImageList, "!s_bulletImageList");
        if (FrameIsInitialized())  // art needs the device
            s_bulletImageList = FrameImageListCreate({GR_FORMAT_ARGB8888, ART_TEXOP, 18}, {13, 13}, {32, 16},
                                                     UiArtPath(ART_BULLETS).path, 2);
        return 0;
    case FRAME_MSG_CLASS_EXIT: CloseList(&s_bulletImageList); return 0;
    case FRAME_MSG_CREATED: {
        // The base must finish first, because the message below asks it to take an image. The
        // image record is a local that is gone when this case returns.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        if (s_bulletImageList) {
            const CtlImageListImage image = {s_bulletImageList, 0};
            FrameSendMsg(id, CTL_IMAGELIST_MSG_SET_IMAGE, (void*)&image, nullptr);
        }
        return result;
    }
    case UI_BULLET_MSG_SET:
        // Non-zero shows image 0 and zero shows image 1. Image 0 is also the one set at creation,
        // so a bullet starts out as set.
        if (s_bulletImageList)
            FrameSendMsg(id, CTL_IMAGELIST_MSG_SET_INDEX, (void*)(uintptr_t)(p1 ? 0 : 1), nullptr);
        return 0;
    case FRAME_MSG_GET_MARGINS: Margins(p2, {0, 0, 2, 0}); return 0;
    case FRAME_MSG_MEASURE: *((const FrameMsgMeasure*)p1)->result = {10, 10}; return 0;
    default: return FrameCallBaseProc(hdr, p1, p2);
    }
}

// Adds its styles to those already present and does not replace them. It returns 0 so that a
// procedure can return the call directly as its answer.
int UiCtlAnswerClass(void* classInfo, FrameProc base, unsigned addStyles) {
    FrameMsgClassInfo* info = (FrameMsgClassInfo*)classInfo;
    info->baseProc = base;
    *info->styles |= addStyles;
    return 0;
}

// Numbers the four images: 0 collapsed, 1 collapsed under the mouse, 2 expanded, 3 expanded under
// the mouse.
unsigned UiCtlBtnExpandImage(bool expanded, bool mouseOver) {
    return (expanded ? 2 : 0) + (mouseOver ? 1 : 0);
}

int UiCtlBtnExpandProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, UiCtlBtnProc, 0x18000);
    case FRAME_MSG_CLASS_INIT:
        ASSERT_TEXT(!s_imageList, "!s_imageList");
        if (FrameIsInitialized())
            s_imageList = FrameImageListCreate({GR_FORMAT_ARGB8888, ART_TEXOP, 26}, {16, 16}, {32, 32},
                                               UiArtPath(ART_EXPAND).path, 4);
        return 0;
    case FRAME_MSG_CLASS_EXIT: CloseList(&s_imageList); return 0;
    case FRAME_MSG_FILL: {
        const FrameMsgFill* fill = (const FrameMsgFill*)p1;
        // The button's answer to message 72 serves as the expanded state. The fill is answered
        // with 0 in all cases, so the base button draws no face even when there is no image list.
        if (!fill->fill && s_imageList)
            FrameAddImage(id, fill->rect, s_imageList, UiCtlBtnExpandImage(CtlSendMsg72Out(id), FrameIsMouseOver(id)),
                          fill->layer, (HGrModel*)fill->model);
        return 0;
    }
    case FRAME_MSG_GET_MARGINS: Margins(p2, {0, 0, 0, 0}); return 0;
    default: return FrameCallBaseProc(hdr, p1, p2);
    }
}

// Brightens the container while the mouse is over it or anything inside it, and dims it again when
// the mouse leaves.
int UiCtlFadeContainerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        FrameSetOpacity(id, UI_FADE_DIM);
        // Hover changes concern other frames too, such as the container's children, so they are
        // received as a broadcast.
        FrameRegisterBroadcast(id, FRAME_MSG_HOVER);
        break;
    case FRAME_MSG_HOVER: {
        const FrameMsgHover* hover = (const FrameMsgHover*)p1;
        // Either id may be 0 when the mouse is over no frame, which counts as outside.
        const bool now = hover->newId && (hover->newId == id || FrameIsAncestor(id, hover->newId));
        const bool before = hover->oldId && (hover->oldId == id || FrameIsAncestor(id, hover->oldId));
        // Acts on crossing the container's edge. A move from one child to another has both flags
        // true and starts no fade, so the opacity does not flicker.
        if (now && !before)
            FrameFadeOpacity(id, UI_FADE_DIM, 1.0f, FADE_SECONDS, 0);
        else if (before && !now)
            FrameFadeOpacity(id, 1.0f, UI_FADE_DIM, FADE_SECONDS, 0);
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiCtlPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlPageProc; return 0;
    case FRAME_MSG_GET_MARGINS: Margins(p2, {0, 0, 0, 0}); return 0;
    // A zero p1 gets the game's panel and tab procedures with their measures; any other value gets
    // an empty record.
    case CTL_PAGE_MSG_GET_ART:
        *(CtlPageArt*)p2 = p1 ? CtlPageArt{} : CtlPageArt{UiCtlPagePanelProc, UiCtlPageTabProc, 8, 0, -2, 26, 0};
        return 0;
    default: return FrameCallBaseProc(hdr, p1, p2);
    }
}

int UiCtlPagePanelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        // Drawn over the whole frame, so the panel's edge falls in the margins given below. The
        // base then builds its own content.
        if (build->invalidLayers & 1)
            FrameAddArtBorderThirds(hdr->frameId, build->frame, UiArtPath(ART_PAGE).path, {32, 32}, ART_TEXOP, 0, 0);
        break;
    }
    case FRAME_MSG_GET_MARGINS: Margins(p2, {8, 12, 8, 8}); return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiCtlPageTabProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_FILL: return 0;  // the button's own faces stay away
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        if (build->invalidLayers & 1)
            FrameAddArtBorderThirds(id, build->frame, UiArtPath(CtlSendMsg72Out(id) ? ART_TAB_SELECTED : ART_TAB).path,
                                    {32, 32}, ART_TEXOP, 0, 0);
        break;
    }
    case FRAME_MSG_GET_MARGINS:
        // Both cases add up to 16 units in height, 12 + 4 or 14 + 2, so selecting a tab moves its
        // caption by 2 units without changing the tab's size.
        Margins(p2, CtlSendMsg72Out(id) ? FrameRect{16, 12, 16, 4} : FrameRect{16, 14, 16, 2});
        return 0;
    case CTL_BTN_MSG_DRAW_CAPTION:
        AddText(id, *(const FrameMsgText*)p1, 0x40, FrameIsEnabled(id) ? 0xFFFFFFFF : UI_TEXT_DISABLED);
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiCtlListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlListProc; return 0;
    case FRAME_MSG_FILL: {
        const FrameMsgFill* fill = (const FrameMsgFill*)p1;
        // The selection is the one part drawn here; the rest go to the base, or to a procedure
        // above this one such as the drop list's pop-up.
        if (fill->fill != CTL_LIST_FILL_SELECTION)
            break;
        const FrameRect r = fill->rect;
        // The highlight reaches past the row, by 3 and 5 units at the sides and 1 above and below,
        // and uses its own fixed layer, not the one in the request.
        UiArtAddHighlighted(id, {r.x0 - 3, r.y0 - 1, r.x1 + 5, r.y1 + 1}, LIST_SELECTION_LAYER, true, false,
                            (HGrModel*)fill->model);
        return 0;
    }
    // Naming the scroll procedure here gives the list the game's scroll bar.
    case CTL_LIST_MSG_GET_METRICS: *(CtlListMetrics*)p2 = {UiCtlScrollProc, 4, 2, 4, 2, 2, 2}; return 0;
    // The three text messages share one default style and differ in colour alone.
    case CTL_LIST_MSG_DRAW_TEXT: AddText(id, *(const FrameMsgText*)p1, 0x10, UI_TEXT_NORMAL); return 0;
    case CTL_LIST_MSG_DRAW_DISABLED: AddText(id, *(const FrameMsgText*)p1, 0x10, UI_TEXT_DISABLED); return 0;
    case CTL_LIST_MSG_DRAW_SELECTED: AddText(id, *(const FrameMsgText*)p1, 0x10, UI_TEXT_SELECTED); return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiCtlStyledTextProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlTextProc; return 0;
    case FRAME_MSG_CREATE: {
        // The text style is set on a control the base has already created, and the base's result
        // is passed back.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        FrameSetTextStyle(hdr->frameId, STYLED_TEXT_STYLE);
        return result;
    }
    case FRAME_MSG_GET_MARGINS: {
        // The spaced style adds half a font height above and below: with a height of 14 that is 7
        // and 7, one line's height in all.
        const float half = hdr->styles & UI_STYLED_TEXT_SPACED ? FrameGetFontHeight(hdr->frameId) / 2 : 0;
        Margins(p2, {0, half, 0, half});
        return 0;
    }
    default: return FrameCallBaseProc(hdr, p1, p2);
    }
}
