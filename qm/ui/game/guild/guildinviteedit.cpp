// The invite editor: a name box and its button, with the gold an invitation
// costs. Too little gold carried shows how much is missing and starts
// nothing; an invitation that costs gold is confirmed first.
#include <algorithm>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uimsgdlg.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/guild/guildint.h"
#include "qm/ui/uimsgbox.h"

namespace {

const unsigned TEXT_INVITE = 521, TEXT_YES = 25, TEXT_NO = 26;
enum : unsigned { E_BUTTON, E_EDIT, E_GOLD, E_SHORT, E_CONFIRM };
const float GAP = 4, BUTTON_WIDTH = 80, GOLD_WIDTH = 70;

// The children's notices drive the work: typing switches the button, Enter or the button runs
// Invite, and Invite either submits at once or leaves a question whose Yes comes back through
// OnChildNotify to Submit. Only the type is kept; the row and the name are fetched again whenever
// they are needed.
class CGuildInviteEdit : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        // The creation parameter points to a pointer-sized value that is itself the address of the
        // type. The type is copied here, so the creator's variable need not outlive this call.
        m_type = *(const unsigned*)*(const uintptr_t*)createParam;
        const GuildInviteRow& row = Row();
        const FrameId button =
            FrameCreate(m_frameId, 0x300, E_BUTTON, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_INVITE), L"BtnInvite");
        // No name has been typed yet, so the button starts disabled until a change notice finds
        // one in the box.
        FrameEnable(button, false);
        const FrameId edit = FrameCreate(m_frameId, 0x92E000 | 0x300, E_EDIT, UiCtlEditProc, 0, L"EditInvite");
        CtlEditSetMaxChars(edit, row.maxChars);
        // The gold child exists only for a row with a cost, and OnLayout goes by its presence when
        // it divides the width.
        if (row.cost) {
            const FrameId gold = FrameCreate(m_frameId, 0x21000 | 0x300, E_GOLD, GmGoldProc, 0, L"Gold");
            FrameSendMsg(gold, GMGOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)row.cost, nullptr);
        }
        FrameSetMouseFlags(m_frameId, 0, ~0u);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == E_EDIT && n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
            wchar_t name[GUILD_NAME_CHARS] = {};
            ReadName(name);
            FrameEnable(Child(E_BUTTON), name[0] != 0);
        } else if (n->childId == E_EDIT && n->notifyId == CTL_EDIT_NOTIFY_ENTER) {
            // Enter arrives from the box, not from the button, so the button's disabled state has
            // to be tested here to keep an empty name from being invited.
            if (FrameIsEnabled(Child(E_BUTTON)))
                Invite();
        } else if (n->childId == E_BUTTON && n->notifyId == 6) {
            Invite();
        } else if (n->childId == E_CONFIRM && n->notifyId == DLG_MSG_NOTIFY_YES) {
            Submit();
        }
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const FrameVec2 button = FrameMeasure(Child(E_BUTTON), {BUTTON_WIDTH, 0});
        // Widths are taken from the right: in a client width of 300 the button starts at 220, the
        // gold at 220 - 74 = 146, and the box gets 142. Without the gold the box gets 216.
        float right = l.clientWidth - BUTTON_WIDTH;
        FrameSetRect(Child(E_BUTTON), {right, 0}, {BUTTON_WIDTH, button.y});
        if (const FrameId gold = Child(E_GOLD)) {
            right -= GOLD_WIDTH + GAP;
            FrameSetRect(gold, {right, 0}, {GOLD_WIDTH, button.y});
        }
        FrameSetRect(Child(E_EDIT), {0, 0}, {std::max(1.f, right - GAP), button.y});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, FrameMeasure(Child(E_BUTTON), {BUTTON_WIDTH, 0}).y};
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    const GuildInviteRow& Row() const { return GuildInviteRowOf(m_type); }
    // The message is told the row's maxChars, not the size of the buffer, so no row may have a
    // maxChars above GUILD_NAME_CHARS.
    void ReadName(wchar_t* name) const {
        FrameSendMsg(Child(E_EDIT), CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)Row().maxChars, name);
    }
    void Invite() {
        // A message or question left from an earlier try goes first, because the new one is
        // created under the same child code.
        for (unsigned code : {E_SHORT, E_CONFIRM})
            if (const FrameId old = Child(code))
                FrameDestroy(old);
        const GuildInviteRow& row = Row();
        wchar_t name[GUILD_NAME_CHARS] = {};
        ReadName(name);
        const uint32_t gold = ItemCliGetGold();
        // The comparison also keeps the unsigned subtraction below from wrapping: a cost of 100
        // with 30 gold carried reports 70 missing.
        if (gold < row.cost) {
            const TextParam params[] = {{TEXT_PARAM_NUM1, row.cost - gold}, {TEXT_PARAM_STR1, 0, name}, {}};
            UiMsgBoxCreate(m_frameId, E_SHORT, TextEncodeParams(row.goldShortText, params), false, false);
            LogPrintf(LOG_INFO, "GuildInviteEdit: %u gold missing", row.cost - gold);
            return;
        }
        // Every present row has both a cost and a confirmation text, so all three types ask first;
        // a row with a zero in either would submit directly.
        if (!row.cost || !row.confirmText)
            return Submit();
        const TextParam params[] = {{TEXT_PARAM_NUM1, row.cost}, {TEXT_PARAM_STR1, 0, name}, {}};
        const FrameId confirm = FrameCreate(m_frameId, 0x254030, E_CONFIRM, UiMsgDlgProc,
                                            (uintptr_t)TextEncodeParams(row.confirmText, params), L"Confirm");
        FramePushClass(confirm, UiCtlDlgProc, 0);
        FrameSendMsg(confirm, DLG_MSG_MSG_SET_YES, (void*)TextEncodeId(TEXT_YES), nullptr);
        FrameSendMsg(confirm, DLG_MSG_MSG_SET_NO, (void*)TextEncodeId(TEXT_NO), nullptr);
        LogPrintf(LOG_INFO, "GuildInviteEdit: confirming invitation type %u", m_type);
    }
    void Submit() {
        wchar_t name[GUILD_NAME_CHARS] = {};
        ReadName(name);
        const GuildTransactionOperand operand = {name, 0};
        GuildTransactionCreate(Row().transaction, &operand, name);
        if (!FrameIsValid(m_frameId))
            return;
        CtlEditSetText(Child(E_EDIT), L"");
        FrameEnable(Child(E_BUTTON), false);
    }

    unsigned m_type = 0;
};

// The invite type is the index: 0 invites a guild, 1 a guest, 2 a member. Moving a row changes
// what the callers' types mean.
const GuildInviteRow INVITE_ROWS[] = {
    {1000, 28231, 32, TRANSACTION_INVITE_GUILD, 523},
    {100, 28232, 20, TRANSACTION_INVITE_GUEST, 524},
    {100, 28233, 20, TRANSACTION_INVITE_MEMBER, 525},
};

}  // namespace

const GuildInviteRow& GuildInviteRowOf(unsigned type) {
    ASSERT_TEXT(type < std::size(INVITE_ROWS), "(unsigned)inviteType < arrsize(s_inviteDef)");
    return INVITE_ROWS[type];
}

int GuildInviteEditProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CGuildInviteEdit>(hdr, p1, p2);
}
