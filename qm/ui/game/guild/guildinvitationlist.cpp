// The invitations of one kind with their accept and decline buttons, and the
// invitations page: guest invitations for a guild's member, and for a player
// without a guild also the invitations to join one. An entry stays pending
// from its accept or decline until a failure frees it again or the server
// takes the invitation back.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/guild/guildint.h"

namespace {

const unsigned UI_MSG_GUILD_HALL_TRAVEL = 0x10000177;
const unsigned HEADER_TEXTS[GUILD_INVITE_KINDS] = {517, 530, 27727};
const unsigned TEXT_ACCEPT = 528, TEXT_VISIT = 518, TEXT_DECLINE = 529;
enum : unsigned { L_HEADER, L_INVITES, L_ACCEPT, L_DECLINE };
const unsigned NOTIFICATIONS[] = {UI_MSG_GUILD_RANK, UI_MSG_GUILD_INVITE_ADD, UI_MSG_GUILD_INVITE_REMOVE,
                                  UI_MSG_GUILD_TRANSACTION};
const float GAP = 4, SIDE = 6, BUTTON_WIDTH = 96, LIST_HEIGHT = 120;

FrameId Caption(FrameId parent, unsigned code, unsigned text, const wchar_t* name) {
    const FrameId caption = FrameCreate(parent, 0x80300, code, CtlTextProc, (uintptr_t)TextEncodeId(text), name);
    FrameSetTextStyle(caption, 8);
    const uint32_t colour = UI_TEXT_SELECTED;
    FrameSendMsg(caption, CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
    return caption;
}

class CGuildInvitationList : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const uintptr_t param = createParam ? *(const uintptr_t*)createParam : 0;
        m_kind = param ? *(const unsigned*)param : GUILD_INVITE_ALLIANCE;
        ASSERT_TEXT(m_kind < GUILD_INVITE_KINDS, "kind < GUILD_INVITE_KINDS");
        Caption(m_frameId, L_HEADER, HEADER_TEXTS[m_kind], L"TxtHeader");
        const FrameId view = FrameCreate(m_frameId, 0x20300, L_INVITES, UiCtlViewProc, 0, L"ListInvites");
        CtlViewCreatePage(view, {0x18000, CtlFrameListSelectProc, 0});
        FrameCreate(m_frameId, 0x20300, L_ACCEPT, UiCtlBtnProc,
                    (uintptr_t)TextEncodeId(m_kind == GUILD_INVITE_GUEST ? TEXT_VISIT : TEXT_ACCEPT), L"BtnAccept");
        FrameCreate(m_frameId, 0x20300, L_DECLINE, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_DECLINE), L"BtnDecline");
        for (unsigned msg : NOTIFICATIONS)
            FrameRegisterBroadcast(m_frameId, msg);
        unsigned cursor = 0, count = 0;
        while (const GuildCliInvitation* invitation = GuildCliFindInvitationText(&cursor))
            if (invitation->kind == m_kind)
                Add(*invitation), ++count;
        UpdateButtons();
        LogPrintf(LOG_INFO, "GuildInvitationList: kind %u, %u invitations", m_kind, count);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        switch (n->childId) {
        case L_INVITES:
            if (n->notifyId == FRAME_NOTIFY_EX && n->notifyParam &&
                ((const FrameMsgNotify*)n->notifyParam)->notifyId == GUILD_INVITATION_NOTIFY_ACTIVATED) {
                if (FrameIsEnabled(Child(L_ACCEPT)) && FrameIsShown(Child(L_ACCEPT)))
                    Accept();
            } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_DESELECTED || n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
                if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED)
                    LogPrintf(LOG_INFO, "GuildInvitationList: kind %u, invitation %u selected", m_kind,
                              (unsigned)n->notifyParam);
                UpdateButtons();
            }
            break;
        case L_ACCEPT:
            if (n->notifyId == 6)
                Accept();
            break;
        case L_DECLINE:
            if (n->notifyId == 6)
                Decline();
            break;
        default: break;
        }
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float width = std::max(1.f, l.clientWidth - 2 * SIDE);
        const FrameVec2 header = FrameMeasure(Child(L_HEADER), {width, 0});
        FrameSetRect(Child(L_HEADER), {SIDE, l.clientHeight - header.y}, {width, header.y});
        float buttons = 0, right = SIDE + width;
        for (unsigned code : {L_DECLINE, L_ACCEPT}) {
            if (!FrameIsShown(Child(code)))
                continue;
            const FrameVec2 s = FrameMeasure(Child(code), {BUTTON_WIDTH, 0});
            FrameSetRect(Child(code), {right - BUTTON_WIDTH, 0}, {BUTTON_WIDTH, s.y});
            right -= BUTTON_WIDTH + GAP;
            buttons = std::max(buttons, s.y + GAP);
        }
        FrameSetRect(Child(L_INVITES), {SIDE, buttons},
                     {width, std::max(0.f, l.clientHeight - header.y - GAP - buttons)});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        float height = FrameMeasure(Child(L_HEADER), {m.innerWidth, 0}).y + GAP + LIST_HEIGHT;
        if (FrameIsShown(Child(L_ACCEPT)) || FrameIsShown(Child(L_DECLINE)))
            height += FrameMeasure(Child(L_ACCEPT), {BUTTON_WIDTH, 0}).y + GAP;
        *m.result = {m.innerWidth, height};
    }

    void Notified(unsigned msg, const void* p1) {
        switch (msg) {
        case UI_MSG_GUILD_RANK: UpdateButtons(); return;
        case UI_MSG_GUILD_INVITE_ADD:
            ASSERT_TEXT(p1, "msg.data");
            if (((const GuildCliInvitation*)p1)->kind == m_kind)
                Add(*(const GuildCliInvitation*)p1);
            return;
        case UI_MSG_GUILD_INVITE_REMOVE: {
            const unsigned index = (unsigned)(uintptr_t)p1;
            if (CtlFrameListGetItemFrameId(List(), index)) {
                FrameSendMsg(List(), CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)index, nullptr);
                UpdateButtons();
            }
            return;
        }
        case UI_MSG_GUILD_TRANSACTION: {
            ASSERT_TEXT(p1, "msg.data");
            const GuildCliTransactionResult& result = *(const GuildCliTransactionResult*)p1;
            if (!result.code)
                return;  // the invitation's removal follows
            if (m_acceptTransaction == result.transactionId)
                m_acceptTransaction = 0;
            unsigned cursor = 0;
            FrameId entry = CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_FIRST, 0, &cursor);
            while (entry && FrameGetUserData(entry) != result.transactionId)
                entry = CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_NEXT, cursor, &cursor);
            if (!entry)
                return;
            FrameSetUserData(entry, 0);
            unsigned selected = 0;
            if (CtlFrameListGetSelection(List(), &selected) && selected == cursor)
                UpdateButtons();
            return;
        }
        default: return;
        }
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    FrameId List() const { return CtlViewGetPage(Child(L_INVITES)); }
    void Add(const GuildCliInvitation& invitation) {
        CtlFrameListAddItem(List(), {0x300, invitation.index, GuildInvitationProc, (uintptr_t)&invitation});
        UpdateButtons();
    }
    // The selected entry and whether a transaction is pending on it.
    const GuildCliInvitation* Selected(FrameId* entry) const {
        unsigned code = 0;
        if (!CtlFrameListGetSelection(List(), &code))
            return nullptr;
        *entry = CtlFrameListGetItemFrameId(List(), code);
        const GuildCliInvitation* invitation = GuildCliGetInvitation(code);
        ASSERT_TEXT(invitation, "invite");
        return invitation;
    }
    void UpdateButtons() {
        bool acceptShown = true, declineShown = true;
        if (m_kind == GUILD_INVITE_ALLIANCE)
            acceptShown = declineShown = GuildCliGetPlayerRank() == GUILD_RANK_LEADER;
        else if (m_kind == GUILD_INVITE_GUEST)
            acceptShown = GuildCanTravelToHall(), declineShown = false;
        unsigned code = 0;
        const bool selected = CtlFrameListGetSelection(List(), &code);
        const FrameId entry = selected ? CtlFrameListGetItemFrameId(List(), code) : 0;
        const bool free = entry && !FrameGetUserData(entry);
        FrameShow(Child(L_ACCEPT), acceptShown);
        FrameShow(Child(L_DECLINE), declineShown);
        FrameEnable(Child(L_ACCEPT), acceptShown && free && !m_acceptTransaction);
        FrameEnable(Child(L_DECLINE), declineShown && free);
        FrameInvalidateLayout(m_frameId);
    }
    void Accept() {
        ASSERT_TEXT(!m_acceptTransaction, "!m_acceptTransactionId");
        FrameId entry = 0;
        const GuildCliInvitation* invitation = Selected(&entry);
        if (!invitation)
            return;
        if (m_kind == GUILD_INVITE_GUEST) {
            if (const uint8_t* key = GuildCliGetInvitationData(invitation->index))
                FrameBroadcast(UI_MSG_GUILD_HALL_TRAVEL, (void*)key, GUILD_KEY_BYTES);
        } else {
            const GuildTransactionOperand operand = {nullptr, invitation->index};
            const wchar_t* name = invitation->guildName;
            m_acceptTransaction = GuildTransactionCreate(
                m_kind == GUILD_INVITE_MEMBER ? TRANSACTION_ACCEPT_MEMBER : TRANSACTION_ACCEPT_ALLIANCE, &operand, name);
            if (FrameIsValid(entry))
                FrameSetUserData(entry, m_acceptTransaction);
        }
        UpdateButtons();
    }
    void Decline() {
        FrameId entry = 0;
        const GuildCliInvitation* invitation = Selected(&entry);
        if (!invitation)
            return;
        const GuildTransactionOperand operand = {nullptr, invitation->index};
        const wchar_t* name = invitation->guildName;
        const uint32_t id = GuildTransactionCreate(
            m_kind == GUILD_INVITE_MEMBER ? TRANSACTION_DECLINE_MEMBER : TRANSACTION_DECLINE_ALLIANCE, &operand, name);
        if (FrameIsValid(entry))
            FrameSetUserData(entry, id);
        UpdateButtons();
    }

    unsigned m_kind = GUILD_INVITE_ALLIANCE;
    uint32_t m_acceptTransaction = 0;
};

const unsigned TEXT_CREATE_TITLE = 526, TEXT_CREATE = 527;
enum : unsigned { I_CREATE_TITLE, I_CREATE, I_MEMBER, I_GUEST };

// The page: the guest invitations, under the invitations to join for a player without a guild.
class CGuildInviteIncoming : public CUiCtl {
public:
    void OnCreate(void*) override {
        if (!GuildCliGetPlayerGuildId()) {
            Caption(m_frameId, I_CREATE_TITLE, TEXT_CREATE_TITLE, L"TxtCreateTitle");
            FrameCreate(m_frameId, 0x300, I_CREATE, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_CREATE), L"TxtCreate");
            static const unsigned member = GUILD_INVITE_MEMBER;
            FrameCreate(m_frameId, 0x300, I_MEMBER, GuildInvitationListProc, (uintptr_t)&member, L"InviteMember");
        }
        static const unsigned guest = GUILD_INVITE_GUEST;
        FrameCreate(m_frameId, 0x300, I_GUEST, GuildInvitationListProc, (uintptr_t)&guest, L"InviteGuest");
        LogPrintf(LOG_INFO, "GuildInvitations: %s", GuildCliGetPlayerGuildId() ? "guilded" : "unguilded");
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        float top = l.clientHeight - GAP;
        const unsigned codes[] = {I_CREATE_TITLE, I_CREATE, I_MEMBER};
        for (unsigned code : codes) {
            const FrameId child = FrameGetChild(m_frameId, code);
            if (!child)
                continue;
            const bool text = code != I_MEMBER;
            const float width = text ? std::max(1.f, l.clientWidth - 2 * SIDE) : l.clientWidth;
            const FrameVec2 s = FrameMeasure(child, {width, 0});
            FrameSetRect(child, {text ? SIDE : 0, top - s.y}, {width, s.y});
            top -= s.y + 2 * GAP;
        }
        FrameSetRect(FrameGetChild(m_frameId, I_GUEST), {0, 0}, {l.clientWidth, std::max(0.f, top)});
    }
};

}  // namespace

int GuildInvitationListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    for (unsigned msg : NOTIFICATIONS)
        if (hdr->msgId == msg) {
            if (hdr->param && *hdr->param)
                UiCtlInstance::Ptr<CGuildInvitationList>(*hdr)->Notified(msg, p1);
            return 0;
        }
    return UiCtlInstanceProc<CGuildInvitationList>(hdr, p1, p2);
}

int GuildInviteIncomingProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CGuildInviteIncoming>(hdr, p1, p2);
}
