// The creation frame's own small pages: the state buttons, the title, and
// the camera help of the name state.
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmform.h"
#include "engine/gr/grtexture.h"
#include "engine/text/text.h"
#include "base/rtl/handle.h"
#include "qm/ui/controls/uiart.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/charcreate/crcontext.h"
#include "qm/ui/game/charcreate/crpages.h"

namespace {

const unsigned TEXT_PREV = 27, TEXT_NEXT = 28, TEXT_CREATE = 447, TEXT_TITLE = 348, TEXT_CAMERA_HELP = 438;
const unsigned STYLE_PREV = 0x2000, STYLE_NEXT = 0x4000, STYLE_TEXT = 0x20000;
const unsigned CAMERA_HELP_ART = 175120;
const FrameVec2 CAMERA_HELP_SIZE = {64, 128};

// The class below a page of the creation frame, given its own create
// parameter (the page's is the creation context).
int AnswerClass(void* p1, FrameProc base, unsigned styles, const wchar_t codedText[]) {
    ((FrameMsgClassInfo*)p1)->baseParam = (uintptr_t)codedText;
    return UiCtlAnswerClass(p1, base, styles);
}

// A text button of the state row: its base, styles and caption.
int StateButton(const FrameMsgHdr* hdr, void* p1, void* p2, unsigned styles, unsigned textId) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO)
        return AnswerClass(p1, UiCtlBtnProc, styles, TextEncodeId(textId));
    const int result = FrameCallBaseProc(hdr, p1, p2);
    if (hdr->msgId == FRAME_MSG_CREATE)
        CtlBtnSetCodedText(hdr->frameId, TextEncodeId(textId));
    return result;
}

}  // namespace

int StoreBtnPrevProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return StateButton(hdr, p1, p2, STYLE_PREV | STYLE_TEXT, TEXT_PREV);
}

int StoreBtnNextProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return StateButton(hdr, p1, p2, STYLE_NEXT | STYLE_TEXT, TEXT_NEXT);
}

// Enabled by the creation frame exactly while the context allows creating.
int CrStateCreateBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return StateButton(hdr, p1, p2, STYLE_NEXT | STYLE_TEXT, TEXT_CREATE);
}

int CrStateTitleProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return AnswerClass(p1, CtlTextProc, 0x24000, TextEncodeId(TEXT_TITLE));
    default: return FrameCallBaseProc(hdr, p1, p2);
    }
}

int CrCameraHelpProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId != FRAME_MSG_CREATE)
        return FrameCallBaseProc(hdr, p1, p2);
    const int result = FrameCallBaseProc(hdr, p1, p2);
    FrameCreate(hdr->frameId, 0, 0, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_CAMERA_HELP), L"TxtHelp");
    const FrameId image = FrameCreate(hdr->frameId, 0, 1, CtlImgProc, 0, L"ImgHelp");
    HGrTexture art = GrTextureCreateFromFile(UiArtPath(CAMERA_HELP_ART).path, 0);
    CtlImgSetImage(image, art, CAMERA_HELP_SIZE, {0, 0}, {1, 1});
    if (art)
        HandleClose(HandleToRec(art));
    FramePushClass(hdr->frameId, UiArtPanelBorderProc, 0);
    FrameApplyForm(hdr->frameId, L"CharCreate-CameraHelp");
    return result;
}
