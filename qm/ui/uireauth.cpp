// The re-authentication panel and the mission image control.
#include "qm/ui/uireauth.h"

#include "base/rtl/exe/file.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/gr/grtexture.h"
#include "engine/text/text.h"
#include "qm/const/constmission.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/ui.h"
#include "qm/ui/uihooks.h"
#include "qm/ui/uimsgbox.h"

namespace {

// Implements two controls that share no state. The mission image is an object behind
// UiCtlInstanceProc: creation builds an image child and, unless the styles forbid it, a border and
// a caption, and SetMission gives the image child a new texture, at creation or on a later
// message. The re-authentication panel is a plain procedure without an object: its button opens
// the login box as a child and stays disabled until that child reports back.
const uint32_t NO_PICTURE_COLOUR = 0xffff00ff;
const uint32_t CAPTION_COLOUR = 0xffe6e6e6;
const float PICTURE_SIZE = 256;

class CUiMissionImage : public CUiCtl {
public:
    void OnCreate(void* createParam) override;
    void OnMeasure(void* p1) override;
    void SetMission(unsigned mission);
};

void CUiMissionImage::OnCreate(void* createParam) {
    // createParam points to the word that holds the mission id, not to a mission record.
    const unsigned mission = (unsigned)*(const uintptr_t*)createParam;
    const unsigned styles = FrameTestStyles(m_frameId, UI_MISSION_IMAGE_NO_BORDER | UI_MISSION_IMAGE_NO_CAPTION);
    const FrameId image = FrameCreate(m_frameId, 128, UI_MISSION_IMAGE_CHILD_IMAGE, CtlImgProc, 0);
    FrameSetDepthLayer(image, 1);
    if (!(styles & UI_MISSION_IMAGE_NO_BORDER))
        FramePushClass(image, UiCtlBorderProc, 1);
    if (!(styles & UI_MISSION_IMAGE_NO_CAPTION)) {
        const FrameId caption =
            FrameCreate(m_frameId, 0xa4080, UI_MISSION_IMAGE_CHILD_CAPTION, CtlTextProc, (uintptr_t)TextEncodeId(691));
        FrameSetTextStyle(caption, 8);
        const uint32_t colour = CAPTION_COLOUR;
        FrameSendMsg(caption, CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
    }
    // UI_MISSIONS stands for no mission: the image child is left without a texture until a set
    // message arrives.
    if (mission != UI_MISSIONS)
        SetMission(mission);
    FrameSetMouseFlags(m_frameId, 0, (unsigned)-1);
}

void CUiMissionImage::OnMeasure(void* p1) {
    const FrameMsgMeasure& measure = *(const FrameMsgMeasure*)p1;
    // The smaller side wins, so the picture stays square and fits: 300 x 200 gives 200 x 200.
    const float side = measure.innerWidth < measure.innerHeight ? measure.innerWidth : measure.innerHeight;
    *measure.result = {side, side};
}

void CUiMissionImage::SetMission(unsigned mission) {
    const unsigned fileId = UiMissionImageFile(mission);
    HGrTexture texture;
    // File 0 means that the mission has no picture, and a solid colour takes its place. Otherwise
    // the download hook, if there is one, hears of the file before the texture is created from it.
    if (fileId) {
        if (UiGetHooks().downloadRequest)
            UiGetHooks().downloadRequest(fileId);
        texture = GrTextureCreateFromFile(UiArtPath(fileId).path, 0);
    } else {
        texture = GrTextureCreateSolid(NO_PICTURE_COLOUR);
    }
    const CtlImgImage image = {texture, {0, 0}, {1, 1}, {PICTURE_SIZE, PICTURE_SIZE}};
    FrameSendMsg(FrameGetChild(m_frameId, UI_MISSION_IMAGE_CHILD_IMAGE), CTL_IMG_MSG_SET_IMAGE, (void*)&image,
                 nullptr);
    // The local texture handle is closed after the image child has been given the texture, so
    // repeated calls don't pile up handles.
    HandleCloseSafe(HandleToRec(texture));
}

}  // namespace

unsigned UiMissionImageFile(unsigned mission) {
    if (mission == 0)
        return UI_MISSION_IMAGE_DEFAULT_FILE;
    // The range test must come before the lookup, because the id is used to find the mission's
    // constant data.
    if (mission >= MISSIONS)
        return 0;
    return ConstMissionGetClientData(mission).words[CONST_MISSION_WORD_PICTURE];
}

int UiMissionImageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Handled here only when the frame already has its object; without one the message goes on to
    // the instance procedure, as do the others.
    if (hdr->msgId == UI_MISSION_IMAGE_MSG_SET && hdr->param && *hdr->param) {
        UiCtlInstance::Ptr<CUiMissionImage>(*hdr)->SetMission((unsigned)(uintptr_t)p1);
        return 0;
    }
    return UiCtlInstanceProc<CUiMissionImage>(hdr, p1, p2);
}

int UiReauthProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        // The base procedure has run by now and must have left the slot empty, as the panel puts
        // its own value there.
        ASSERT_TEXT(!*hdr->param, "!obj");
        *hdr->param = id;  // the record is the frame id alone
        FrameCreate(id, 0x324000, UI_REAUTH_CHILD_BUTTON, UiCtlBtnProc, (uintptr_t)TextEncodeId(485));
        FrameCreate(id, 0x24000, UI_REAUTH_CHILD_TEXT, CtlTextProc, (uintptr_t)TextEncodeId(484));
        return result;
    }
    case FRAME_MSG_DESTROY: *hdr->param = 0; break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        const FrameId button = FrameGetChild(id, UI_REAUTH_CHILD_BUTTON);
        if (n.childId == UI_REAUTH_CHILD_BUTTON && n.notifyId == CTL_BTN_NOTIFY_CLICKED) {
            // Disabled while the login box is open, so that a second click can't create another
            // child with the same code. The box's FRAME_NOTIFY_EX enables the button again.
            FrameEnable(button, false);
            UiReauthBoxCreate(id, UI_REAUTH_CHILD_LOGIN);
        } else if (n.childId == UI_REAUTH_CHILD_LOGIN && n.notifyId == FRAME_NOTIFY_EX) {
            FrameEnable(button, true);
        }
        break;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& msg = *(const FrameMsgLayout*)p1;
        const float w = msg.clientWidth, h = msg.clientHeight;
        // y grows upward here: the text's top edge sits 0.45 h below the top.
        FrameSetRect(FrameGetChild(id, UI_REAUTH_CHILD_TEXT), {0.125f * w, h - 0.45f * h - 0.5f * h},
                     {0.75f * w, 0.5f * h});
        const FrameId button = FrameGetChild(id, UI_REAUTH_CHILD_BUTTON);
        const FrameVec2 size = FrameMeasureUnbounded(button);
        // The button keeps its measured size, centred, with its top a quarter of the height below
        // the panel's top. In a 400 x 200 panel a 100 x 20 button lands at 150, 130, just above
        // the text.
        FrameSetRect(button, {(w - size.x) / 2, h - 0.25f * h - size.y}, size);
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
