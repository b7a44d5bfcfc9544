// A roster entry: the member's menu button, name and online state (or how
// long the member has been offline); the menu offers what the player's rank
// allows on the member, asks, and starts the action's transaction.
#include <algorithm>
#include <iterator>
#include <utility>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictldropmenu.h"
#include "qm/ui/controls/uimsgdlg.h"
#include "qm/ui/game/guild/guildint.h"

namespace {

const unsigned UI_MSG_WHISPER = 0x10000090;
const unsigned TEXT_OFFLINE = 493, TEXT_NONE = 100298, TEXT_YES = 25, TEXT_NO = 26, TEXT_WHISPER = 443;
const unsigned TEXT_DISBAND_ALLIED = 1852, TEXT_DISBAND_MEMBERS = 641;
// Indexed by the member's status, with 0 for offline; GuildMemberStatusText guards the upper end.
const unsigned STATUS_TEXTS[] = {493, 494, 492, 491};
const float STATE_WIDTH = 100, MENU_GAP = 2, NAME_GAP = 8, MENU_WIDTH = 32, MENU_HEIGHT = 16;
// Lies outside the groups 0 to 3 used in ACTIONS, so the first item of a menu always counts as a
// change of group.
const unsigned GROUP_NONE = 4;
const unsigned VALUE_WHISPER = 19;

// The menu's actions: value, item text, confirmation text (0 none), transaction.
struct Action {
    uint32_t value;
    unsigned item;
    unsigned confirm;
    uint32_t transaction;
    // Items with the same group stand together in the menu; Add puts a dividing frame where the
    // group changes.
    unsigned group;
};
// Rows are found by value, not by position, so the values must stay unique. The methods below also
// name some of them as plain numbers (3 and 15 for the actions without a member operand, 19 as
// VALUE_WHISPER), which have to change along with the table.
const Action ACTIONS[] = {
    {19, 443, 0, TRANSACTION_NONE, 0},
    {18, 548, 616, TRANSACTION_CANCEL_INVITE, 1},
    {16, 568, 615, TRANSACTION_PROMOTE_OFFICER, 2},
    {11, 563, 611, TRANSACTION_KICK_GUEST, 2},
    {13, 562, 613, TRANSACTION_KICK_MEMBER, 2},
    {2, 561, 609, TRANSACTION_DEMOTE, 2},
    {1, 560, 608, TRANSACTION_PROMOTE_LEADER, 2},
    {15, 564, 614, TRANSACTION_LEAVE, 3},
    {3, 567, 640, TRANSACTION_DISBAND, 3},
};
// Gives null for a value without a row. Chosen and Start test for that, while Add and AddNamed
// dereference the result and may only be given values from the table.
const Action* ActionOf(uint32_t value) {
    for (const Action& a : ACTIONS)
        if (a.value == value)
            return &a;
    return nullptr;
}

// The player is recognised by display name; as long as no own name is known, no entry counts as
// the player's.
bool IsOwn(const GuildCliMember& member) {
    const wchar_t* own = GuildCliGetOwnName();
    return own && !StrCmp(own, member.displayName);
}

// Whether the guild leads an alliance that holds another guild: the rest of
// the alliance is not kept yet, so only the own guild's entry is known.
bool LeadsAlliedGuilds() {
    return false;
}

// The entry keeps the member's id and looks the member up in the roster for each use, so what it
// decides follows the current data. The m_shown fields hold what was last put on screen and let
// the regular ticks skip the text messages when nothing changed. An action that needs a question
// waits in m_pending until the dialog answers.
class CGuildMember : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        const GuildCliMember& member = *(const GuildCliMember*)*(const uintptr_t*)createParam;
        const FrameId name = FrameCreate(m_frameId, 0x80300, GUILD_MEMBER_CHILD_NAME, CtlTextProc, 0, L"Name");
        FrameSendMsg(name, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)16, nullptr);
        // An invitee gets no state text. UpdateState returns early without that child, and
        // OnLayout leaves its width to the name.
        if (member.rank != GUILD_RANK_INVITEE) {
            const FrameId state = FrameCreate(m_frameId, 0x80300, GUILD_MEMBER_CHILD_STATE, CtlTextProc, 0, L"State");
            FrameSendMsg(state, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)16, nullptr);
        }
        // Static, because the button is handed the address of this structure, which then stays
        // valid after OnCreate returns.
        static const UiDropMenuCreate menu = {UiCtlDropMenuButtonProc, 0};
        FrameCreate(m_frameId, 0x300, GUILD_MEMBER_CHILD_MENU, UiCtlDropMenuProc, (uintptr_t)&menu, L"Menu");
        GuildMemberSetTip(m_frameId, member.memberId);
        // Comes after the children are created, since Set writes to the name, the state and the
        // menu button.
        Set(member);
        FrameRegisterBroadcast(m_frameId, UI_MSG_GUILD_RANK);
    }
    void OnGetMargins(void* margins) override {
        if (FrameRect* m = (FrameRect*)margins)
            *m = {0, 1, 0, 1};
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& mouse = *(const FrameMsgMouse*)p1;
        if (mouse.button == 0 && mouse.doubleClick && m_shownStatus)
            Whisper();
    }
    // The menu is filled anew at each opening, so it reflects the ranks and status of that moment.
    // On Yes, std::exchange zeroes m_pending before Start runs; a second Yes would pass 0, which
    // has no row in ACTIONS, and start nothing.
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == GUILD_MEMBER_CHILD_MENU && n->notifyId == UI_DROPMENU_NOTIFY_OPENED)
            FillMenu(n->frameId);
        else if (n->childId == GUILD_MEMBER_CHILD_MENU && n->notifyId == UI_DROPMENU_NOTIFY_CHOSEN)
            Chosen((uint32_t)n->notifyParam);
        else if (n->childId == GUILD_MEMBER_CHILD_CONFIRM && n->notifyId == DLG_MSG_NOTIFY_NO)
            m_pending = 0;
        else if (n->childId == GUILD_MEMBER_CHILD_CONFIRM && n->notifyId == DLG_MSG_NOTIFY_YES)
            Start(std::exchange(m_pending, 0u));
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float h = l.clientHeight;
        float left = 0, right = l.clientWidth;
        // With a client area of 300 by 20 the button sits at height 2 and the name begins at 34.
        // The state takes 200 to 300, which moves the right edge to 192 and gives the name 158;
        // without a state the name gets 266.
        FrameSetRect(FrameGetChild(m_frameId, GUILD_MEMBER_CHILD_MENU), {0, (h - MENU_HEIGHT) / 2}, {MENU_WIDTH, MENU_HEIGHT});
        left += MENU_WIDTH + MENU_GAP;
        if (const FrameId state = FrameGetChild(m_frameId, GUILD_MEMBER_CHILD_STATE)) {
            FrameSetRect(state, {right - STATE_WIDTH, 0}, {STATE_WIDTH, h});
            right -= STATE_WIDTH + NAME_GAP;
        }
        FrameSetRect(FrameGetChild(m_frameId, GUILD_MEMBER_CHILD_NAME), {left, 0}, {std::max(1.f, right - left), h});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        const FrameVec2 name = FrameMeasure(FrameGetChild(m_frameId, GUILD_MEMBER_CHILD_NAME), {m.innerWidth, 0});
        *m.result = {m.innerWidth, std::max(name.y, MENU_HEIGHT)};
    }

    void Set(const GuildCliMember& member) {
        // The id must be stored first: the two updates at the end find the member through it, and
        // Member asserts if the roster does not hold it.
        m_memberId = member.memberId;
        CtlTextSetCodedText(FrameGetChild(m_frameId, GUILD_MEMBER_CHILD_NAME), TextEncodeLiteral(member.displayName));
        // This colour lasts only for an invitee; for the other ranks the forced UpdateState below
        // replaces it with the online or offline one.
        const uint32_t colour = member.rank == GUILD_RANK_INVITEE ? UI_TEXT_NORMAL : GUILD_TEXT_NAME;
        FrameSendMsg(FrameGetChild(m_frameId, GUILD_MEMBER_CHILD_NAME), CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
        UpdateMenuButton();
        UpdateState(TimeGetMs(), true);
    }
    // Set forces a refresh, ticks do not. Unforced, the texts are touched when the status differs
    // from the shown one, or when an offline member's time splits into another unit or count. A
    // new duration alone changes nothing for an online member.
    void UpdateState(uint32_t nowMs, bool forced) {
        const FrameId state = FrameGetChild(m_frameId, GUILD_MEMBER_CHILD_STATE);
        if (!state)
            return;
        const GuildCliMember& member = Member();
        // The comparison has to come before the next line overwrites the shown status.
        bool changed = forced || member.status != m_shownStatus;
        m_shownStatus = member.status;
        TimeDuration d = {TIME_UNIT_MINUTES, 0};
        // Zero minutes means that no offline time is known; the duration then stays at 0 minutes.
        if (member.minutesOffline)
            TimeSplitDuration(GuildCliMemberSecondsOffline(member, nowMs), &d);
        if (forced || d.unit != m_shownUnit || d.count != m_shownCount) {
            m_shownUnit = d.unit;
            m_shownCount = d.count;
            changed = changed || !m_shownStatus;
        }
        if (!changed)
            return;
        const uint32_t colour = m_shownStatus ? GUILD_TEXT_NAME : GUILD_TEXT_OFFLINE;
        // The elapsed time's wording is not among the texts yet: offline reads as offline.
        CtlTextSetCodedText(state, TextEncodeId(GuildMemberStatusText(m_shownStatus)));
        FrameSendMsg(state, CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
        // An invitee can get here only in an entry that was created for another rank and so has a
        // state child; the name then keeps the colour given by Set.
        if (Member().rank != GUILD_RANK_INVITEE)
            FrameSendMsg(FrameGetChild(m_frameId, GUILD_MEMBER_CHILD_NAME), CTLTEXT_MSG_SET_COLOR, (void*)&colour,
                         nullptr);
    }
    void UpdateMenuButton() {
        const GuildCliMember& member = Member();
        const unsigned rank = GuildCliGetPlayerRank();
        // The button is enabled if the menu could hold something: a whisper to anyone online, rank
        // actions on a lower rank, or the player's own leave or disband. An officer can open the
        // menu of an offline guest, a plain member cannot.
        const bool enabled = member.status != 0 || (rank > GUILD_RANK_MEMBER && member.rank < rank) || IsOwn(member);
        FrameEnable(FrameGetChild(m_frameId, GUILD_MEMBER_CHILD_MENU), enabled);
    }
    uint32_t ShownStatus() const { return m_shownStatus; }

private:
    const GuildCliMember& Member() const {
        const GuildCliMember* member = GuildCliFindMember(m_memberId);
        ASSERT_TEXT(member, "member");
        return *member;
    }
    void Whisper() {
        const GuildCliMember& member = Member();
        // The size is in bytes and includes the terminator: a name of 4 characters sends (4 + 1) *
        // 2 = 10 bytes.
        FrameBroadcast(UI_MSG_WHISPER, (void*)member.displayName,
                       (StrLen(member.displayName) + 1) * (unsigned)sizeof(wchar_t));
    }
    // Only a change from the previous item's group adds a frame, so callers must add items of one
    // group in a row. The frame is not counted in m_items.
    void Add(FrameId menu, uint32_t value, bool enabled, const wchar_t* coded) {
        const Action& action = *ActionOf(value);
        if (action.group != m_menuGroup) {
            if (m_menuGroup != GROUP_NONE)
                FrameSendMsg(menu, UI_DROPMENU_MSG_ADD_FRAME, nullptr, nullptr);
            m_menuGroup = action.group;
        }
        const UiDropMenuItem item = {value, UiCtlDropMenuLineEntryProc, nullptr, 0, coded};
        ++m_items;
        FrameSendMsg(menu, enabled ? UI_DROPMENU_MSG_ADD : UI_DROPMENU_MSG_ADD_DISABLED, (void*)&item, nullptr);
    }
    const wchar_t* Named(unsigned text, const wchar_t* name) {
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, name}, {}};
        return TextEncodeParams(text, params);
    }
    void AddNamed(FrameId menu, uint32_t value) {
        Add(menu, value, true, Named(ActionOf(value)->item, Member().displayName));
    }
    // FillItems returns from several places, so the count is reset and logged around it here.
    void FillMenu(FrameId menu) {
        m_items = 0;
        FillItems(menu);
        LogPrintf(LOG_INFO, "GuildMember: the menu of member %u, %u items", m_memberId, m_items);
    }
    void FillItems(FrameId menu) {
        m_menuGroup = GROUP_NONE;
        const unsigned r = GuildCliGetPlayerRank();
        const GuildCliMember& member = Member();
        // The player's own entry offers only leaving or disbanding. A leader whose guild has more
        // than one in the rank count sees disbanding disabled, with a text that names the guild.
        if (IsOwn(member)) {
            if (r == GUILD_RANK_MEMBER || r == GUILD_RANK_OFFICER) {
                Add(menu, 15, true, TextEncodeId(ActionOf(15)->item));
            } else if (r == GUILD_RANK_LEADER) {
                const wchar_t* guild = GuildCliGetName(0) ? GuildCliGetName(0) : L"";
                if (LeadsAlliedGuilds())
                    Add(menu, 3, false, Named(TEXT_DISBAND_ALLIED, guild));
                else if (GuildCliGetRankCount() > 1)
                    Add(menu, 3, false, Named(TEXT_DISBAND_MEMBERS, guild));
                else
                    Add(menu, 3, true, TextEncodeId(ActionOf(3)->item));
            }
            return;
        }
        // Whispering depends on the member being online and not on rank, so it precedes the rank
        // test that ends the menu for plain members and below.
        if (member.status)
            AddNamed(menu, VALUE_WHISPER);
        if (r <= GUILD_RANK_MEMBER)
            return;
        if (member.rank == GUILD_RANK_INVITEE)
            return AddNamed(menu, 18);
        if (member.rank == GUILD_RANK_MEMBER)
            AddNamed(menu, 16);
        // Strictly lower, so officers cannot kick each other. A leader opening the menu of an
        // online officer gets whisper, a frame, then 13, 2 and 1: four items counted.
        if (member.rank < r) {
            if (member.rank == GUILD_RANK_GUEST)
                AddNamed(menu, 11);
            else if (member.rank == GUILD_RANK_MEMBER || member.rank == GUILD_RANK_OFFICER)
                AddNamed(menu, 13);
        }
        if (r == GUILD_RANK_LEADER && member.rank > GUILD_RANK_GUEST) {
            AddNamed(menu, 2);
            if (member.rank == GUILD_RANK_OFFICER)
                AddNamed(menu, 1);
        }
    }
    void Chosen(uint32_t value) {
        const Action* action = ActionOf(value);
        if (!action)
            return;
        if (value == VALUE_WHISPER) {
            // The member may have gone offline while the menu was open, so the status is tested
            // again.
            if (Member().status)
                Whisper();
            return;
        }
        // Whisper, the only row without a confirmation text, was handled above, so every other
        // present action goes on to ask.
        if (!action->confirm)
            return Start(value);
        m_pending = value;
        // The question uses a fixed child code, so an older one has to go before the next is
        // created.
        if (const FrameId old = FrameGetChild(m_frameId, GUILD_MEMBER_CHILD_CONFIRM))
            FrameDestroy(old);
        // The texts for 3 and 15 take no parameter; the others name the member.
        const wchar_t* text = value == 3 || value == 15 ? TextEncodeId(action->confirm)
                                                        : Named(action->confirm, Member().displayName);
        const FrameId confirm =
            FrameCreate(m_frameId, 0x294030, GUILD_MEMBER_CHILD_CONFIRM, UiMsgDlgProc, (uintptr_t)text, L"Confirm");
        FramePushClass(confirm, UiCtlDlgProc, 0);
        FrameSendMsg(confirm, DLG_MSG_MSG_SET_YES, (void*)TextEncodeId(TEXT_YES), nullptr);
        FrameSendMsg(confirm, DLG_MSG_MSG_SET_NO, (void*)TextEncodeId(TEXT_NO), nullptr);
        LogPrintf(LOG_INFO, "GuildMember: asking about action %u on member %u", value, m_memberId);
    }
    void Start(uint32_t value) {
        const Action* action = ActionOf(value);
        if (!action || !action->transaction)
            return;
        const GuildCliMember& member = Member();
        // These two concern the player's own guild and take no operand; the guild's name is passed
        // along instead. The other actions identify the member by name, whereas the question
        // showed displayName.
        if (value == 3 || value == 15) {
            GuildTransactionCreate(action->transaction, nullptr, GuildCliGetName(0));
            return;
        }
        const GuildTransactionOperand operand = {member.name, 0};
        GuildTransactionCreate(action->transaction, &operand, member.name);
    }

    unsigned m_shownUnit = 0, m_shownCount = 0;
    uint32_t m_memberId = 0;
    // The group of the item added last; meaningful only during a fill, and reset by FillItems.
    unsigned m_menuGroup = GROUP_NONE;
    uint32_t m_shownStatus = 0;
    uint32_t m_pending = 0;
    unsigned m_items = 0;
};

}  // namespace

unsigned GuildMemberStatusText(uint32_t status) {
    // Status 3 is the last with a text of its own; 4 and above give TEXT_NONE.
    return status < std::size(STATUS_TEXTS) ? STATUS_TEXTS[status] : TEXT_NONE;
}

int GuildMemberProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    default: break;
    }
    // Before the instance exists and after it is gone there is no object to call, so these
    // messages then fall through to the general handler.
    if (hdr->param && *hdr->param) {
        CGuildMember* entry = UiCtlInstance::Ptr<CGuildMember>(*hdr);
        switch (hdr->msgId) {
        // Answers with the status on display and not the one in the roster, which lets the
        // category compare old with new.
        case GUILD_MEMBER_MSG_STATUS:
            ASSERT_TEXT(p2, "guildStatus");
            *(uint32_t*)p2 = entry->ShownStatus();
            return 0;
        case GUILD_MEMBER_MSG_SET:
            entry->Set(*(const GuildCliMember*)p1);
            return 0;
        // The time in milliseconds travels in the pointer parameter itself; p1 is not an address
        // here.
        case GUILD_MEMBER_MSG_TICK: entry->UpdateState((uint32_t)(uintptr_t)p1, false); return 0;
        case UI_MSG_GUILD_RANK: entry->UpdateMenuButton(); return 0;
        default: break;
        }
    }
    return UiCtlInstanceProc<CGuildMember>(hdr, p1, p2);
}
