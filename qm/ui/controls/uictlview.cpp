// The game's text view and the text label on a panel.
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"

namespace {
const unsigned ART_PANEL = 164469;
const unsigned PANEL_TEXT_STYLE = 8;
}  // namespace

// The view's scroll bars take the game's look.
int UiCtlViewProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlViewProc; return 0;
    // Answers through p2 without asking the base, whose own choice would otherwise stand.
    case CTL_VIEW_MSG_GET_SCROLL_CLASS: *(FrameProc*)p2 = UiCtlScrollProc; return 0;
    default: return FrameCallBaseProc(hdr, p1, p2);
    }
}

int UiCtlPanelTextProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlTextProc; return 0;
    case FRAME_MSG_CREATE: {
        // The base creates the text control first, since the messages below are addressed to that
        // same frame.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        const uint32_t white = 0xffffffff;
        // The colour is passed by address, whereas the effect below travels as a number in the
        // pointer itself.
        FrameSendMsg(hdr->frameId, CTLTEXT_MSG_SET_COLOR, (void*)&white, nullptr);
        FrameSendMsg(hdr->frameId, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)16, nullptr);
        FrameSetTextStyle(hdr->frameId, PANEL_TEXT_STYLE);
        return result;
    }
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        // Art is added only with the style set and layer 2 invalid. The message then goes on to
        // the base either way, so the text is still built.
        if ((hdr->styles & UI_PANEL_TEXT_STYLE_ART) && (build->invalidLayers & 1 << 2))
            FrameAddArtFile(hdr->frameId, build->frame, UiArtPath(ART_PANEL).path, {512, 32},
                            {{0, 0}, {512, 32}, 7, 0}, 2);
        break;
    }
    // Replaces the base's margins outright: 12 at the sides, 8 above and below, with or without
    // the art.
    case FRAME_MSG_GET_MARGINS: *(FrameRect*)p2 = {12, 8, 12, 8}; return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
