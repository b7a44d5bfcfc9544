// The redirect panel, a small popup of the game view while the server offers
// the party a redirect: it tells the leader the party may go, and gives him
// the button that takes it there; the others read that the leader decides.
#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmform.h"
#include "engine/text/text.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/party/party.h"

namespace {

const unsigned CHILD_BUTTON = 0, CHILD_TEXT = 1;
const unsigned BUTTON_STYLE = 0x220000, TEXT_STYLE = 0x24000;
const unsigned TEXT_LEADER = 1224, TEXT_MEMBER = 1225, TEXT_BUTTON = 1226;

class CPtRedirect final : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameCreate(m_frameId, BUTTON_STYLE, CHILD_BUTTON, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_BUTTON),
                    L"BtnRedirect");
        FrameCreate(m_frameId, TEXT_STYLE, CHILD_TEXT, CtlTextProc, 0, L"TxtRedirect");
        Refresh();
        FrameRegisterBroadcast(m_frameId, PARTY_MSG_LEADER);
        FrameApplyForm(m_frameId, L"PtRedirect");
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == CHILD_BUTTON && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            PartyCliRequestAE();
    }
    int OnMessage(const FrameMsgHdr& hdr) {
        if (hdr.msgId != PARTY_MSG_LEADER)
            return 0;
        Refresh();
        return 1;
    }

private:
    void Refresh() {
        const bool leader = PartyCliIsLeader();
        CtlTextSetCodedText(FrameGetChild(m_frameId, CHILD_TEXT), TextEncodeId(leader ? TEXT_LEADER : TEXT_MEMBER));
        const FrameId button = FrameGetChild(m_frameId, CHILD_BUTTON);
        ASSERT_TEXT(button, "redirBtn");
        FrameShow(button, leader);
        FrameShow(m_frameId, true);
    }
};

}  // namespace

int GmPartyRedirectProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId >= FRAME_MSG_EX && hdr->param && *hdr->param && ((CPtRedirect*)*hdr->param)->OnMessage(*hdr))
        return 0;
    return UiCtlInstanceProc<CPtRedirect>(hdr, p1, p2);
}
