// The row of another party in the roster, for an invitation either way: the
// leader's name (literal: another player's text is never markup) and, at
// the right, the party's size when it is more than its leader. A click
// selects the invitation.
#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/party/ptint.h"

namespace {

// Builds the row from an invitation record during creation and afterwards keeps the party id and
// the direction, the pair that identifies it in a selection. A click does not mark the row: it
// notifies the list above, and the roster answers with PT_ENTRY_MSG_SELECTION, which does the
// marking. GmPartyEntryProc tries OnMessage first and hands what that leaves to the control base.
const unsigned CHILD_NAME = 0, CHILD_COUNT = 2;
const float COUNT_WIDTH = 28;
const unsigned TEXT_COUNT = 1221;

class CPtPartyEntry final : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // createParam points at the creation value, which is itself the note's address, hence the
        // double indirection. The roster keeps that note on its stack, so whatever is needed later
        // must be copied here.
        const PartyCliAddNote* add = createParam ? *(const PartyCliAddNote* const*)createParam : nullptr;
        ASSERT_TEXT(add && add->entry, "msg.partyId");
        const PartyCliInvite& invite = *(const PartyCliInvite*)add->entry;
        m_partyId = invite.partyId;
        m_type = FrameTestStyles(m_frameId, ROSTER_STYLE_INCOMING_INVITES_ONLY) ? MEMBER_TYPE_INVITE_IN
                                                                                 : MEMBER_TYPE_INVITE_OUT;
        FrameSetMouseFlags(m_frameId, 0x11, 0);
        PtLineCreate(m_frameId, CHILD_NAME, TextEncodeLiteral(invite.leader));
        const TextParam count[] = {{TEXT_PARAM_NUM1, invite.size}, {}};
        PtLineCreate(m_frameId, CHILD_COUNT, TextEncodeParams(TEXT_COUNT, count));
        // A party of one is its leader's name alone.
        FrameShow(FrameGetChild(m_frameId, CHILD_COUNT), invite.size >= 2);
    }
    void OnMouseButton(void* p1) override {
        if (((const FrameMsgMouse*)p1)->button != 0)
            return;
        // The selection is a local, so a receiver that wants to keep it must copy it before
        // FrameNotify returns.
        PtSelection selection = {m_type, 1, m_partyId};
        FrameNotify(m_frameId, PT_NOTIFY_ENTRY_SELECT, (uintptr_t)&selection, nullptr);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float top = l.clientHeight - PT_LINE_HEIGHT;
        const bool counted = FrameIsShown(FrameGetChild(m_frameId, CHILD_COUNT));
        // With a client width of 200 a shown count leaves the name 172 and starts at 172; a hidden
        // count gives the name all 200.
        FrameSetRect(FrameGetChild(m_frameId, CHILD_NAME), {0, top},
                     {l.clientWidth - (counted ? COUNT_WIDTH : 0), PT_LINE_HEIGHT});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_COUNT), {l.clientWidth - COUNT_WIDTH, top},
                     {COUNT_WIDTH, PT_LINE_HEIGHT});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, PT_LINE_HEIGHT};
    }
    int OnMessage(const FrameMsgHdr& hdr, void* p1) {
        if (hdr.msgId != PT_ENTRY_MSG_SELECTION)
            return 0;
        const PtSelection& s = *(const PtSelection*)p1;
        // Both must match: the id names a party, the type says in which direction the invitation
        // goes. A mismatch still counts as handled.
        if (s.id == m_partyId && s.memberType == m_type) {
            PtLineSelect(FrameGetChild(m_frameId, CHILD_NAME), s.selected != 0);
            PtLineSelect(FrameGetChild(m_frameId, CHILD_COUNT), s.selected != 0);
        }
        return 1;
    }

private:
    uint32_t m_partyId = 0;
    unsigned m_type = MEMBER_TYPE_INVITE_OUT;
};

}  // namespace

int GmPartyEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId >= FRAME_MSG_EX && hdr->param && *hdr->param &&
        ((CPtPartyEntry*)*hdr->param)->OnMessage(*hdr, p1))
        return 0;
    return UiCtlInstanceProc<CPtPartyEntry>(hdr, p1, p2);
}
