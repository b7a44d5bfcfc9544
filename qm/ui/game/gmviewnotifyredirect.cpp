// The party's redirect offered: the view's redirect panel, made again over
// the one before, on a tip panel over the world.
#include "engine/frame/frmform.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/gmviewnotifyint.h"
#include "qm/ui/game/party/party.h"

namespace {

const unsigned CODE_REDIRECT = 90;
const int REDIRECT_DEPTH = 2;
const uint32_t REDIRECT_TINT = 0xc0101828;  // dark, so that the panel reads over the world

}  // namespace

void GmNotePartyRedirect(const GmNote& note) {
    if (const FrameId old = FrameGetChild(note.view, CODE_REDIRECT))
        FrameDestroy(old);
    const FrameId panel = FrameCreate(note.view, 0, CODE_REDIRECT, GmPartyRedirectProc, 0, L"DlgRedirect");
    if (!panel)
        return;
    FramePushClass(panel, UiCtlTipProc, 0);
    uint32_t tint = REDIRECT_TINT;
    FrameSendMsg(panel, UI_TIP_MSG_SET_COLOR, &tint, nullptr);
    FrameSetDepthLayer(panel, REDIRECT_DEPTH);
    FrameApplyForm(note.view, L"GmView-Popup");
}
