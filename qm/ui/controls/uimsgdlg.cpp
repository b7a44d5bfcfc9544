// The message dialog: a text, an optional image, an optional check box and
// one or two buttons chosen by style; a click tells the parent and, unless
// the dialog is kept, destroys it.
#include "qm/ui/controls/uimsgdlg.h"

#include "base/rtl/handle.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grtexture.h"
#include "qm/ui/controls/uictldlg.h"

namespace {

const float WIDTH = 360, WIDE_WIDTH = 560, HEIGHT = 170;
const float BUTTON_WIDTH = 120, BUTTON_HEIGHT = 28, GAP = 8, IMAGE = 64;
// The stand-in's own plain panel on the body's layer.
const uint32_t PANEL_COLOUR = 0xFF303848;
const unsigned PANEL_LAYER = 1;

HFrameImageList s_images;

// Which buttons the styles give, right to left as they stand.
unsigned Buttons(unsigned styles, unsigned out[3]) {
    unsigned n = 0;
    if ((styles & UI_MSGDLG_BUTTON5) && (styles & UI_MSGDLG_BUTTON2)) {
        out[n++] = UI_MSGDLG_CHILD_BUTTON2;
        out[n++] = UI_MSGDLG_CHILD_BUTTON5;
    } else if ((styles & UI_MSGDLG_BUTTON6) && (styles & UI_MSGDLG_BUTTON4)) {
        if (styles & UI_MSGDLG_BUTTON2)
            out[n++] = UI_MSGDLG_CHILD_BUTTON2;
        out[n++] = UI_MSGDLG_CHILD_BUTTON4;
        out[n++] = UI_MSGDLG_CHILD_BUTTON6;
    } else {
        out[n++] = (styles & UI_MSGDLG_BUTTON5) ? UI_MSGDLG_CHILD_BUTTON5 : UI_MSGDLG_CHILD_BUTTON2;
    }
    return n;
}

unsigned NotifyOf(unsigned button) {
    switch (button) {
    case UI_MSGDLG_CHILD_BUTTON2: return UI_MSGDLG_NOTIFY_BUTTON2;
    case UI_MSGDLG_CHILD_BUTTON4: return UI_MSGDLG_NOTIFY_BUTTON4;
    case UI_MSGDLG_CHILD_BUTTON5: return UI_MSGDLG_NOTIFY_BUTTON5;
    default: return UI_MSGDLG_NOTIFY_BUTTON6;
    }
}

void Push(FrameId child, FrameProc proc) {
    if (proc)
        FramePushClass(child, proc, 0);
}

void Create(FrameId id, unsigned styles, const wchar_t* text) {
    UiMsgDlgClasses classes = {};
    FrameSendMsg(id, UI_MSGDLG_MSG_CLASSES, nullptr, &classes);
    const float width = (styles & UI_MSGDLG_WIDE) ? WIDE_WIDTH : WIDTH;
    FrameSetAnchoredRect(id, {-width / 2, -HEIGHT / 2}, {width, HEIGHT}, 0);
    const bool image = styles & (UI_MSGDLG_IMAGE0 | UI_MSGDLG_IMAGE1);
    const float textLeft = image ? IMAGE + 2 * GAP : GAP;
    // The text is a plain text control here; the engine's dialog makes it a
    // view, on which the text class goes.
    const FrameId textId = FrameCreate(id, 0, UI_MSGDLG_CHILD_TEXT, CtlTextProc, (uintptr_t)text);
    FrameSetAnchoredRect(textId, {textLeft, BUTTON_HEIGHT + 3 * GAP}, {width - textLeft - GAP - 28, HEIGHT - 90},
                         FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
    unsigned buttons[3];
    const unsigned count = Buttons(styles, buttons);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned style = UI_BTN_STYLE_ART | (buttons[i] == UI_MSGDLG_CHILD_BUTTON2 ? CTL_BTN_STYLE_CANCEL : 0);
        const FrameId button = FrameCreate(id, style, buttons[i], CtlBtnProc, 0);
        Push(button, classes.button);
        const float right = GAP + 20 + i * (BUTTON_WIDTH + GAP);
        FrameSetAnchoredRect(button, {-(right + BUTTON_WIDTH), GAP}, {BUTTON_WIDTH, BUTTON_HEIGHT},
                             FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_BOTTOM);
    }
    if (styles & UI_MSGDLG_CHECK) {
        const FrameId check = FrameCreate(id, CTL_BTN_STYLE_CHECK, UI_MSGDLG_CHILD_CHECK, CtlBtnProc, 0);
        Push(check, classes.button);
        FrameSetAnchoredRect(check, {textLeft, BUTTON_HEIGHT + GAP}, {width - textLeft - 40, 22},
                             FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
    }
}

void SetButtonText(FrameId id, unsigned child, const wchar_t* coded) {
    if (const FrameId button = FrameGetChild(id, child))
        CtlBtnSetCodedText(button, coded);
}

}  // namespace

void UiMsgDlgSetImageList(HFrameImageList images) {
    HandleCloseSafe(HandleToRec(s_images));
    s_images = images ? (HFrameImageList)HandleDuplicate(HandleToRec(images)) : nullptr;
}

int UiMsgDlgStandInProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc; return 0;
    case FRAME_MSG_CREATE: Create(id, hdr->styles, (const wchar_t*)*(const uintptr_t*)p1); break;
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        const unsigned styles = hdr->styles;
        if (build->invalidLayers & 1 << PANEL_LAYER) {
            HGrTexture panel = GrTextureCreateSolid(PANEL_COLOUR);
            FrameAddTexture(id, build->frame, panel, {0, 0}, {1, 1}, PANEL_LAYER);
            HandleClose(HandleToRec(panel));
        }
        if (s_images && (build->invalidLayers & 1 << 5) && (styles & (UI_MSGDLG_IMAGE0 | UI_MSGDLG_IMAGE1))) {
            const float top = build->client.y1 - GAP;
            FrameAddImage(id, {build->client.x0 + GAP, top - IMAGE, build->client.x0 + GAP + IMAGE, top}, s_images,
                          (styles & UI_MSGDLG_IMAGE0) ? 0 : 1, 5);
        }
        break;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* notify = (const FrameMsgNotify*)p1;
        const unsigned child = FrameGetChildCode(notify->frameId);
        if (notify->notifyId == CTL_BTN_NOTIFY_CLICKED && child != UI_MSGDLG_CHILD_CHECK &&
            child != UI_MSGDLG_CHILD_TEXT) {
            const bool keep = hdr->styles & UI_MSGDLG_KEEP;
            FrameNotify(id, NotifyOf(child), 0, nullptr);
            if (!keep && FrameIsValid(id) && !FrameIsDestroying(id))
                FrameDestroy(id);
            return 1;
        }
        break;
    }
    case UI_MSGDLG_MSG_GET_CHECK:
        if (const FrameId check = FrameGetChild(id, UI_MSGDLG_CHILD_CHECK))
            *(unsigned*)p2 = CtlSendMsg72Out(check);
        return 1;
    case UI_MSGDLG_MSG_SET_TEXT:
        if (const FrameId text = FrameGetChild(id, UI_MSGDLG_CHILD_TEXT))
            CtlTextSetCodedText(text, (const wchar_t*)p1);
        return 1;
    case UI_MSGDLG_MSG_SET_CHECK:
        if (const FrameId check = FrameGetChild(id, UI_MSGDLG_CHILD_CHECK))
            CtlBtnSetChecked(check, p1 != nullptr);
        return 1;
    case UI_MSGDLG_MSG_CHECK_TEXT: SetButtonText(id, UI_MSGDLG_CHILD_CHECK, (const wchar_t*)p1); return 1;
    case UI_MSGDLG_MSG_BUTTON2: SetButtonText(id, UI_MSGDLG_CHILD_BUTTON2, (const wchar_t*)p1); return 1;
    case UI_MSGDLG_MSG_BUTTON4: SetButtonText(id, UI_MSGDLG_CHILD_BUTTON4, (const wchar_t*)p1); return 1;
    case UI_MSGDLG_MSG_BUTTON5: SetButtonText(id, UI_MSGDLG_CHILD_BUTTON5, (const wchar_t*)p1); return 1;
    case UI_MSGDLG_MSG_BUTTON6: SetButtonText(id, UI_MSGDLG_CHILD_BUTTON6, (const wchar_t*)p1); return 1;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiMsgDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = UiMsgDlgStandInProc; return 0;
    case UI_MSGDLG_MSG_CLASSES: *(UiMsgDlgClasses*)p2 = {UiCtlBtnProc, UiCtlViewProc}; return 1;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
