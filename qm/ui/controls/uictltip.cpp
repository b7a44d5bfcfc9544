// Tip panels and tooltips.
#include "qm/ui/controls/uictltip.h"

#include <algorithm>
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmdraw.h"
#include "qm/ui/controls/uictldlg.h"

namespace {

const unsigned ART_BORDER_CLEAR = 143005;
const unsigned ART_BORDER_TINTED = 284000;
const unsigned ART_CLOSE = 134733;
// Bit numbers within invalidLayers as well as the layers drawn on.
const unsigned LAYER_FILL = 0, LAYER_BORDER = 1, LAYER_CLOSE = 2;
const float CLOSE_SIZE = 16, CLOSE_INSET = 4;
const unsigned TEXT_STYLES = FRAME_STYLE_SIZE_PARENT | FRAME_STYLE_FILL;

// Shared by all tip panels, from class init to class exit. It stays null when the frame system was
// not initialized, and then BuildPanel draws no close box.
HFrameImageList s_closeImgList;

// Rebuilds just the layers marked invalid. The panel colour is the low 32 bits of the frame's
// param, so a param of 0 means no fill and the clear border.
void BuildPanel(const FrameMsgHdr* hdr, const FrameMsgBuildContent& build) {
    const FrameId id = hdr->frameId;
    const uint32_t colour = (uint32_t)*hdr->param;
    const FrameRect& r = build.frame;
    // The alpha byte decides: 0x00FFFFFF draws no fill, 0x80000000 draws one, 2 inside the frame
    // on each side to stay within the border.
    if ((build.invalidLayers & 1u << LAYER_FILL) && (colour >> 24)) {
        HGrTexture fill = GrTextureCreateSolid(colour);
        FrameAddTexture(id, {r.x0 + 2, r.y0 + 2, r.x1 - 2, r.y1 - 2}, fill, {0, 0}, {1, 1}, LAYER_FILL);
        HandleClose(HandleToRec(fill));
    }
    if (build.invalidLayers & 1u << LAYER_BORDER)
        FrameAddArtBorderThirds(id, r, UiArtPath(colour >> 24 ? ART_BORDER_TINTED : ART_BORDER_CLEAR).path, {32, 32},
                                GR_TEXOP_BLEND_ALPHA, 0, LAYER_BORDER);
    if ((build.invalidLayers & 1u << LAYER_CLOSE) && (hdr->flags & UI_TIP_CLOSABLE) && s_closeImgList) {
        const bool over = build.trackElement == FRAME_ELEMENT_CLOSE;
        // Image 2 while the box is pressed with the mouse still on it, 1 under the mouse, 0
        // otherwise.
        const unsigned image = over && build.clickElement == FRAME_ELEMENT_CLOSE ? 2 : over ? 1 : 0;
        // Has to agree with UiTipInCloseBox: on a panel 100 wide starting at 0, 0 the box covers x
        // 80 to 96 and y 4 to 20.
        const float right = r.x1 - CLOSE_INSET, bottom = r.y0 + CLOSE_INSET;
        FrameAddImage(id, {right - CLOSE_SIZE, bottom, right, bottom + CLOSE_SIZE}, s_closeImgList, image, LAYER_CLOSE);
    }
}

template <class T>
T* NewState(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(!*hdr->param, "!obj");
    // Comes from the exe heap by placement new, so it must be released by DeleteState and not by a
    // plain delete.
    T* state = new (ExeHeapAlloc(sizeof(T), 0, __FILE__, __LINE__)) T();
    *hdr->param = (uintptr_t)state;
    return state;
}

// Runs the destructor by hand before freeing the block, and accepts a frame whose state was never
// made.
template <class T>
void DeleteState(const FrameMsgHdr* hdr) {
    if (T* state = (T*)*hdr->param) {
        state->~T();
        ExeHeapFree(state);
    }
    *hdr->param = 0;
}

// Makes the text as child 0, the code under which MeasureText and the factory tip look it up
// again.
FrameId CreateText(FrameId frame, const wchar_t coded[]) {
    const FrameId text = FrameCreate(frame, TEXT_STYLES, 0, CtlTextMlProc, 0);
    // Sets no mouse flag and clears all of them, so the text does not take the mouse from the
    // panel beneath.
    FrameSetMouseFlags(text, 0, 0xFFFFFFFF);
    CtlTextMlSetCodedText(text, coded);
    return text;
}

// The text's size within the tip's width limit.
void MeasureText(const FrameMsgHdr* hdr, const FrameMsgMeasure& measure) {
    // Narrow wins if both styles are set.
    const float limit = hdr->styles & UI_TIP_STYLE_NARROW ? 200.0f : hdr->styles & UI_TIP_STYLE_WIDE ? 600.0f : 400.0f;
    // An inner width of 0 or less counts as unlimited. With the 400 limit, 300 on offer gives 300,
    // while 500 or 0 gives 400.
    const float width = measure.innerWidth > 0 ? std::min(limit, measure.innerWidth) : limit;
    *measure.result = FrameMeasure(FrameGetChild(hdr->frameId, 0), {width, measure.innerHeight});
}

// State of a factory tip, which owns the content object from create to destroy.
struct FactoryTip {
    CUiTipContent* content = nullptr;
};

}  // namespace

bool UiTipInCloseBox(float x, float y, float w, float h) {
    (void)h;
    // 20 is CLOSE_INSET plus CLOSE_SIZE. The upper bounds are exclusive: at w = 100, x = 80 is
    // inside and x = 96 is not. The height plays no part, since y counts from the bottom.
    return x >= w - 20 && x < w - CLOSE_INSET && y >= CLOSE_INSET && y < 20;
}

int UiCtlTipProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
        ASSERT_TEXT(!s_closeImgList, "!s_closeImgList");
        if (FrameIsInitialized())  // art needs the device
            s_closeImgList = FrameImageListCreate({GR_FORMAT_ARGB8888, GR_TEXOP_BLEND_ALPHA, 18}, {16, 16}, {64, 16},
                                                  UiArtPath(ART_CLOSE).path, 3);
        return 0;
    case FRAME_MSG_CLASS_EXIT:
        HandleCloseSafe(HandleToRec(s_closeImgList));
        // Cleared so that the assertion holds if the class is initialized again.
        s_closeImgList = nullptr;
        return 0;
    case FRAME_MSG_BUILD_CONTENT: BuildPanel(hdr, *(const FrameMsgBuildContent*)p1); break;
    // A closable panel keeps 20 free at the bottom, which is where the close box ends, so the
    // content stays above it.
    case FRAME_MSG_GET_MARGINS:
        *(FrameRect*)p2 = {7, hdr->flags & UI_TIP_CLOSABLE ? 20.0f : 9.0f, 7, 9};
        return 0;
    case FRAME_MSG_HIT_TEST: {
        const FrameMsgHitTest* hit = (const FrameMsgHitTest*)p1;
        // Outside the box the result is left untouched.
        if ((hdr->flags & UI_TIP_CLOSABLE) && UiTipInCloseBox(hit->x, hit->y, hit->width, hit->height))
            *hit->result = FRAME_ELEMENT_CLOSE;
        return 0;
    }
    case FRAME_MSG_NONCLIENT:
        // Hover and press alter the close image alone, so fill and border are not rebuilt.
        if (((const FrameMsgNonclient*)p1)->changed & 1u << FRAME_ELEMENT_CLOSE)
            FrameInvalidateLayers(id, 1u << LAYER_CLOSE);
        break;
    case UI_TIP_MSG_SET_COLOR: {
        ASSERT(p1);
        const uint32_t colour = *(const uint32_t*)p1;
        if (colour != (uint32_t)*hdr->param) {
            *hdr->param = colour;
            // The colour affects the fill and also the choice of border art, hence all the
            // content; an unchanged colour causes no redraw.
            FrameInvalidateContent(id);
        }
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiTipTextProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = UiCtlTipProc; return 0;
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        ASSERT_TEXT(!*hdr->param, "!obj");
        *hdr->param = hdr->frameId;  // the state is the frame id alone
        // p1 points to the create parameter, which is itself the pointer to the text.
        const wchar_t* coded = (const wchar_t*)*(const uintptr_t*)p1;
        ASSERT_TEXT(coded, "msg.createParam");
        CreateText(hdr->frameId, coded);
        return result;
    }
    case FRAME_MSG_DESTROY: *hdr->param = 0; break;
    case FRAME_MSG_MEASURE: MeasureText(hdr, *(const FrameMsgMeasure*)p1); return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiTipFactoryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = UiCtlTipProc; return 0;
    // Class messages leave the switch here, so the default case does not read a frame's param for
    // them; they still reach the base.
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_EXIT: break;
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        FactoryTip* tip = NewState<FactoryTip>(hdr);
        const UiTipFactoryParam* param = (const UiTipFactoryParam*)*(const uintptr_t*)p1;
        ASSERT_TEXT(param, "msg.createParam");
        ASSERT_TEXT(param->factory, "createParam.factory");
        // The factory gets the whole parameter, so it can read the value stored beside its own
        // pointer.
        tip->content = param->factory(param);
        ASSERT(tip->content);
        CreateText(hdr->frameId, tip->content->GetText());
        TArray<uint32_t> ids(64);
        tip->content->GetBroadcasts(&ids);
        for (uint32_t msg : ids)
            FrameRegisterBroadcast(hdr->frameId, msg);
        return result;
    }
    case FRAME_MSG_DESTROY: {
        // The content goes first, while the state that holds its pointer still exists.
        if (FactoryTip* tip = (FactoryTip*)*hdr->param)
            delete tip->content;
        DeleteState<FactoryTip>(hdr);
        break;
    }
    case FRAME_MSG_MEASURE: MeasureText(hdr, *(const FrameMsgMeasure*)p1); return 0;
    default:
        // Messages can arrive before create has stored the state, hence the test. The content sees
        // a message before the base does, and its answer does not stop the base from getting it.
        if (FactoryTip* tip = (FactoryTip*)*hdr->param) {
            if (tip->content->OnMessage(hdr, p1, p2))
                CtlTextMlSetCodedText(FrameGetChild(hdr->frameId, 0), tip->content->GetText());
        }
        break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiCtlTipBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = UiCtlTipProc; return 0;
    // Passed on before the child lookup below, which needs a frame.
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_EXIT: return FrameCallBaseProc(hdr, p1, p2);
    default: break;
    }
    // Null until create has made the button, so the cases below test it.
    const FrameId button = FrameGetChild(id, 0);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        const FrameId child =
            FrameCreate(id, (hdr->styles & ~0xFFFu) | TEXT_STYLES, 0, UiCtlBtnProc, *(const uintptr_t*)p1);
        FrameModifyClassFlags(child, UiCtlBtnProc, UI_BTN_CHECK, 0);
        return result;
    }
    case FRAME_MSG_ENABLE: {
        const bool enable = p1 != nullptr;
        if (button)
            FrameEnable(button, enable);
        // Panel and button change together: enabling sets click and hover, disabling clears every
        // mouse flag.
        for (FrameId frame : {id, button}) {
            if (frame)
                FrameSetMouseFlags(frame, enable ? FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_HOVER : 0, enable ? 0 : 0xFFFFFFFF);
        }
        return 0;
    }
    case FRAME_MSG_GET_MARGINS: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        FrameRect* margins = (FrameRect*)p2;
        *margins = {margins->x0 - 2, margins->y0 - 2, margins->x1 - 2, margins->y1 - 2};
        return result;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* notify = (const FrameMsgNotify*)p1;
        // Sent again under the panel's id, so the receiver deals with the panel alone; lower
        // notification ids are dropped.
        if (notify->frameId == button && notify->notifyId >= FRAME_NOTIFY_EX)
            FrameNotify(id, notify->notifyId, notify->notifyParam, notify->notifyData);
        return 0;
    }
    case FRAME_MSG_MEASURE:
        if (button)
            *((const FrameMsgMeasure*)p1)->result = FrameMeasureUnbounded(button);
        return 0;
    default:
        // The colour message lies in the forwarded range but belongs to the panel, so it goes on
        // to the base. Messages from FRAME_MSG_UI_NOTIFY_FIRST up are not forwarded either.
        if (hdr->msgId >= FRAME_MSG_EX && hdr->msgId != UI_TIP_MSG_SET_COLOR && hdr->msgId < FRAME_MSG_UI_NOTIFY_FIRST)
            return button ? FrameSendMsg(button, hdr->msgId, p1, p2) : 0;
        break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
