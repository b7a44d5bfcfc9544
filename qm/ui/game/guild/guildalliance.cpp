// The alliance page: the alliance's guilds by their standing in it (leader,
// members, invited guilds) over the leading guild's cape, the buttons that
// remove a guild, take the own guild out, withdraw an invitation, leave the
// guild hall or travel to a guild's hall, and while the guild has pending
// alliance invitations, those with their accept and decline buttons.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlview.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uimsgdlg.h"
#include "qm/ui/game/guild/guildint.h"
#include "qm/ui/uitabard.h"

namespace {

// The page and its list are two frames that talk through messages: the page passes guild entries
// down, and the list files them by kind into category frames and reports the selected guild back.
// The page keeps its own copy of the selection and the id of the one transaction it may have
// running, and UpdateButtons derives the buttons from both. A button that changes the alliance
// first opens a confirm box; its Yes starts the transaction, and the matching result broadcast
// frees the buttons again. Broadcasts from the guild service keep list, cape and invitations
// current.
const unsigned UI_MSG_GUILD_HALL_TRAVEL = 0x10000177, UI_MSG_GUILD_HALL_LEAVE = 0x10000179;
const unsigned TEXT_REMOVE = 507, TEXT_LEAVE = 565, TEXT_LEAVE_HALL = 512, TEXT_WITHDRAW = 509, TEXT_TRAVEL = 508;
const unsigned TEXT_CONFIRM_REMOVE = 612, TEXT_CONFIRM_WITHDRAW = 1850, TEXT_CONFIRM_LEAVE = 597, TEXT_YES = 25,
               TEXT_NO = 26;
enum : unsigned {
    A_LIST,
    A_CAPE,
    A_INVITES,
    A_REMOVE,
    A_LEAVE,
    A_LEAVE_HALL,
    A_WITHDRAW,
    A_TRAVEL,
    A_CONFIRM,
};
// OnCreate registers these messages and GuildAllianceProc routes by the same table, so a message
// added here reaches Notified and needs a case there.
const unsigned PAGE_NOTIFICATIONS[] = {UI_MSG_GUILD_ALLIANCE_ENTRY, UI_MSG_GUILD_ALLIANCE_REMOVE,
                                       UI_MSG_GUILD_ALLIANCE_CLEAR, UI_MSG_GUILD_RANK,
                                       UI_MSG_GUILD_INFO,           UI_MSG_GUILD_INFO_BRIEF,
                                       UI_MSG_GUILD_INVITE_ADD,     UI_MSG_GUILD_INVITE_REMOVE,
                                       UI_MSG_GUILD_TRANSACTION};
const float BUTTON_WIDTH = 150, GAP = 4, SIDE = 6, INVITES_HEIGHT = 130;
const unsigned CATEGORY_KINDS[] = {GUILD_ALLIANCE_LEADER, GUILD_ALLIANCE_MEMBER, GUILD_ALLIANCE_INVITED};

bool Invitable() {
    return !MissionCliIsObserver() && GuildCliIsAllianceLeader();
}

// Categories sort by the complement of their kind: the leader first.
unsigned CompareCategories(FrameId a, FrameId b) {
    // Complementing reverses the unsigned order, so this is true when a has the smaller code: 1
    // against 2 compares 0xFFFFFFFE > 0xFFFFFFFD.
    return ~FrameGetChildCode(a) > ~FrameGetChildCode(b);
}

// Holds one category frame per kind, made on demand and used with the kind as its item code. A
// guild is kept in one category at a time, and one selection is shared by them all, although each
// category handles its own rows.
class CGuildAllianceList : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId list = FrameCreate(m_frameId, 0x300, 0, CtlFrameListProc, 0, L"Categories");
        CtlFrameListSetSortHandler(list, CompareCategories);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // A category's notice arrives wrapped: the outer one comes from the list frame, and its
        // parameter points to the original, whose childId is the category's kind.
        if (n->notifyId != FRAME_NOTIFY_EX || !n->notifyParam)
            return;
        const FrameMsgNotify& c = *(const FrameMsgNotify*)n->notifyParam;
        if (c.notifyId == GUILD_CATEGORY_NOTIFY_SELECTED) {
            // The other categories are cleared before the new guild is recorded. In the reverse
            // order, a cleared notice from one of them would set the selection back to 0.
            for (unsigned kind : CATEGORY_KINDS)
                if (kind != c.childId)
                    if (const FrameId category = Category(kind))
                        FrameSendMsg(category, GUILD_ALLIANCE_CATEGORY_MSG_CLEAR_SELECTION, nullptr, nullptr);
            Select((uint32_t)c.notifyParam);
        } else if (c.notifyId == GUILD_CATEGORY_NOTIFY_CLEARED) {
            Select(0);
        } else if (c.notifyId == GUILD_CATEGORY_NOTIFY_ACTIVATED) {
            FrameNotify(m_frameId, GUILD_ALLIANCE_LIST_NOTIFY_ACTIVATED, c.notifyParam, nullptr);
        }
    }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        FrameSetRect(List(), {c.x0, c.y0}, {c.x1 - c.x0, c.y1 - c.y0});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = FrameMeasure(List(), {m.innerWidth, 0});
    }

    void Handle(unsigned msg, void* p1, void* p2) {
        switch (msg) {
        case GUILD_ALLIANCE_LIST_MSG_ADD:
            ASSERT_TEXT(p1, "msg.data");
            FrameSendMsg(Make(((const GuildCliAllianceEntry*)p1)->kind), GUILD_ALLIANCE_CATEGORY_MSG_ADD, p1, nullptr);
            break;
        case GUILD_ALLIANCE_LIST_MSG_REMOVE: Remove((unsigned)(uintptr_t)p1); break;
        case GUILD_ALLIANCE_LIST_MSG_CHANGE: {
            ASSERT_TEXT(p1, "msg.data");
            const GuildCliAllianceEntry& entry = *(const GuildCliAllianceEntry*)p1;
            // This stays 0 both when the category does not exist and when it does not hold the
            // guild, and either way the guild is filed anew. An invited guild that has become a
            // member is not found among the members, so Remove takes it from the invited ones and
            // Make supplies the category it now belongs in. If it was selected, Remove drops that
            // selection.
            uint32_t success = 0;
            if (const FrameId category = Category(entry.kind))
                FrameSendMsg(category, GUILD_ALLIANCE_CATEGORY_MSG_UPDATE, p1, &success);
            if (!success) {
                Remove(entry.guildId);
                FrameSendMsg(Make(entry.kind), GUILD_ALLIANCE_CATEGORY_MSG_ADD, p1, nullptr);
            }
            break;
        }
        case GUILD_ALLIANCE_LIST_MSG_CLEAR:
            // No notice goes out here; the page resets its own selection when it sends this
            // message.
            m_selected = 0;
            FrameSendMsg(List(), CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
            break;
        case GUILD_ALLIANCE_LIST_MSG_INVITABLE:
            // The flag is set before DropIfEmpty runs, since that keeps the invited category as
            // long as the flag is true. An alliance leader thus sees the category even with no
            // guild in it.
            m_invitable = p1 != nullptr;
            if (m_invitable)
                Make(GUILD_ALLIANCE_INVITED);
            else
                DropIfEmpty(GUILD_ALLIANCE_INVITED);
            break;
        case GUILD_ALLIANCE_LIST_MSG_SELECT_FIRST: {
            uint32_t code = 0;
            // The walk follows the shown order and stops at the first category that reports a
            // guild, so empty ones are passed over. If none has a guild, the caller gets 0.
            for (FrameId category = CtlFrameListGetShownItem(List(), CTL_FRAMELIST_RELATION_FIRST, 0); category && !code;
                 category = CtlFrameListGetShownItem(List(), CTL_FRAMELIST_RELATION_NEXT, FrameGetChildCode(category)))
                FrameSendMsg(category, GUILD_ALLIANCE_CATEGORY_MSG_SELECT_FIRST, nullptr, &code);
            if (p2)
                *(uint32_t*)p2 = code;
            break;
        }
        default: break;
        }
    }

private:
    FrameId List() const { return FrameGetChild(m_frameId, 0); }
    FrameId Category(unsigned kind) const { return CtlFrameListGetItemFrameId(List(), kind); }
    FrameId Make(unsigned kind) {
        if (const FrameId category = Category(kind))
            return category;
        // The create parameter is the address of this function's own argument, so it is valid only
        // until Make returns.
        const FrameId category = CtlFrameListAddItem(List(), {0, kind, GuildAllianceCategoryProc, (uintptr_t)&kind});
        // The sort handler looks at the child code, so the new category is moved to its place once
        // it has been added.
        FrameSendMsg(List(), CTL_FRAMELIST_MSG_RESORT_ITEM, (void*)(uintptr_t)kind, nullptr);
        return category;
    }
    void DropIfEmpty(unsigned kind) {
        const FrameId category = Category(kind);
        if (!category || (kind == GUILD_ALLIANCE_INVITED && m_invitable))
            return;
        uint32_t empty = 0;
        FrameSendMsg(category, GUILD_ALLIANCE_CATEGORY_MSG_IS_EMPTY, nullptr, &empty);
        if (empty)
            FrameSendMsg(List(), CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)kind, nullptr);
    }
    // Asks one category after the other, since the caller knows the guild's id but not its kind,
    // and stops at the one that held it. An unknown guild changes nothing.
    void Remove(unsigned guildId) {
        for (unsigned kind : CATEGORY_KINDS) {
            const FrameId category = Category(kind);
            if (!category)
                continue;
            uint32_t was = 0;
            FrameSendMsg(category, GUILD_ALLIANCE_CATEGORY_MSG_REMOVE, (void*)(uintptr_t)guildId, &was);
            if (!was)
                continue;
            // A guild that is gone must not stay selected. The notice makes the page forget it too
            // and update its buttons, which is why the page's own remove case does not do so.
            if (guildId == m_selected)
                Select(0);
            DropIfEmpty(kind);
            return;
        }
    }
    void Select(uint32_t guildId) {
        m_selected = guildId;
        FrameNotify(m_frameId, GUILD_ALLIANCE_LIST_NOTIFY_SELECTED, guildId, nullptr);
    }

    uint32_t m_selected = 0;
    bool m_invitable = false;
};

// Owns the selection, the running transaction and the child frames. The invitation list, the
// confirm box and the two hall buttons may be absent, so code that reaches for them checks for a
// null child first.
class CGuildAlliance : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId view = FrameCreate(m_frameId, 0x20100, A_LIST, UiCtlViewProc, 0, L"Alliance");
        CtlViewCreatePage(view, {0, GuildAllianceListProc, 0});
        FrameCreate(m_frameId, 0x6100, A_CAPE, UiTabardProc, 0, L"Cape");
        // The cape fills the whole page, so it goes a layer below the list and the buttons.
        FrameSetDepthLayer(Child(A_CAPE), -1);
        Button(A_WITHDRAW, TEXT_WITHDRAW, L"BtnWithdraw");
        Button(A_REMOVE, TEXT_REMOVE, L"BtnRemove");
        Button(A_LEAVE, TEXT_LEAVE, L"BtnLeave");
        if (GuildCanLeaveHall())
            Button(A_LEAVE_HALL, TEXT_LEAVE_HALL, L"BtnLeaveHall");
        if (GuildCanTravelToHall())
            Button(A_TRAVEL, TEXT_TRAVEL, L"BtnTravel");
        unsigned cursor = 0, count = 0;
        while (const unsigned id = GuildCliEnumAlliance(&cursor)) {
            // An id that has no entry is skipped and not counted; an id of 0 ends the enumeration.
            GuildCliAllianceEntry entry;
            if (GuildCliFindAllianceEntry(id, &entry))
                FrameSendMsg(List(), GUILD_ALLIANCE_LIST_MSG_ADD, &entry, nullptr), ++count;
        }
        // Sent after the guilds are in, when the list decides whether an empty invited category
        // stays.
        FrameSendMsg(List(), GUILD_ALLIANCE_LIST_MSG_INVITABLE, (void*)(uintptr_t)Invitable(), nullptr);
        UpdateButtons();
        UpdateInvites();
        uint32_t first = 0;
        FrameSendMsg(List(), GUILD_ALLIANCE_LIST_MSG_SELECT_FIRST, nullptr, &first);
        // If the list already reported this selection through OnChildNotify, the two are equal and
        // the buttons are up to date.
        if (first != m_selected) {
            m_selected = first;
            UpdateButtons();
        }
        UpdateCape();
        for (unsigned msg : PAGE_NOTIFICATIONS)
            FrameRegisterBroadcast(m_frameId, msg);
        LogPrintf(LOG_INFO, "GuildAlliance: %u guilds, guild %u selected", count, m_selected);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        switch (n->childId) {
        case A_LIST:
            if (n->notifyId == GUILD_ALLIANCE_LIST_NOTIFY_ACTIVATED) {
                // Activating a guild clicks the first shown button of the two, so leaving the hall
                // comes before travelling. The click comes back through this method as that
                // button's own notice.
                for (unsigned code : {A_LEAVE_HALL, A_TRAVEL})
                    if (const FrameId button = Child(code); button && FrameIsShown(button)) {
                        FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);
                        break;
                    }
            } else if (n->notifyId == GUILD_ALLIANCE_LIST_NOTIFY_SELECTED && n->notifyParam != m_selected) {
                m_selected = (uint32_t)n->notifyParam;
                LogPrintf(LOG_INFO, "GuildAlliance: guild %u selected", m_selected);
                UpdateButtons();
            }
            return;
        case A_REMOVE:
        case A_LEAVE:
        case A_WITHDRAW:
            // Nothing is sent yet: Confirm stores the transaction type with its box, and the
            // A_CONFIRM case starts it on Yes.
            if (n->notifyId == 6)
                Confirm(n->childId == A_REMOVE  ? TRANSACTION_KICK_ALLY
                        : n->childId == A_LEAVE ? TRANSACTION_LEAVE_ALLIANCE
                                                : TRANSACTION_CANCEL_ALLIANCE_INVITE);
            return;
        case A_LEAVE_HALL:
            if (n->notifyId == 6)
                FrameBroadcast(UI_MSG_GUILD_HALL_LEAVE, nullptr, 0);
            return;
        case A_TRAVEL:
            if (n->notifyId == 6) {
                ASSERT_TEXT(m_selected, "m_selectedGuildId");
                GuildCliAllianceEntry entry;
                const bool found = GuildCliFindAllianceEntry(m_selected, &entry);
                ASSERT_TEXT(found, "guildGuid");
                // The entry is a local variable, so the key is valid only while the broadcast
                // runs.
                FrameBroadcast(UI_MSG_GUILD_HALL_TRAVEL, entry.key, GUILD_KEY_BYTES);
            }
            return;
        case A_CONFIRM:
            if (n->notifyId == DLG_MSG_NOTIFY_YES)
                Start(FrameGetUserData(Child(A_CONFIRM)));
            return;
        default: return;
        }
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameSetRect(Child(A_CAPE), {0, 0}, {l.clientWidth, l.clientHeight});
        // The buttons are stacked downwards from the top of a column at the right, and a hidden
        // one takes no room. At a client width of 500, right is 494, the buttons start at 344 and
        // the list ends at 340, so it is 334 wide. With no button shown it is 488 wide.
        float top = l.clientHeight - GAP, bottom = 0;
        const float right = l.clientWidth - SIDE;
        bool any = false;
        for (unsigned code : {A_TRAVEL, A_LEAVE_HALL, A_LEAVE, A_REMOVE, A_WITHDRAW}) {
            const FrameId button = Child(code);
            if (!button || !FrameIsShown(button))
                continue;
            const FrameVec2 s = FrameMeasure(button, {BUTTON_WIDTH, 0});
            FrameSetRect(button, {right - BUTTON_WIDTH, top - s.y}, {BUTTON_WIDTH, s.y});
            top -= s.y + GAP;
            any = true;
        }
        if (const FrameId invites = Child(A_INVITES)) {
            // The invitations take a strip along the bottom and lift the list to 134. In a page
            // 400 high the list then keeps 400 - 4 - 134 = 262.
            FrameSetRect(invites, {0, 0}, {l.clientWidth, INVITES_HEIGHT});
            bottom = INVITES_HEIGHT + GAP;
        }
        const float listRight = any ? right - BUTTON_WIDTH - GAP : right;
        // The limits keep the size from going negative in a small window: at a width of 100 with a
        // button shown, listRight is -60 and the list gets width 1.
        FrameSetRect(Child(A_LIST), {SIDE, bottom},
                     {std::max(1.f, listRight - SIDE), std::max(0.f, l.clientHeight - GAP - bottom)});
    }

    void Notified(unsigned msg, const void* p1) {
        switch (msg) {
        case UI_MSG_GUILD_ALLIANCE_ENTRY: {
            ASSERT_TEXT(p1, "msg.data");
            const GuildCliAllianceEntry& entry = *(const GuildCliAllianceEntry*)p1;
            FrameSendMsg(List(), GUILD_ALLIANCE_LIST_MSG_CHANGE, (void*)p1, nullptr);
            // The own guild's entry can change whether it leads the alliance, and both the invited
            // category and the buttons depend on that.
            if (entry.guildId == GuildCliGetPlayerGuildId()) {
                FrameSendMsg(List(), GUILD_ALLIANCE_LIST_MSG_INVITABLE, (void*)(uintptr_t)Invitable(), nullptr);
                UpdateButtons();
            }
            if (entry.kind == GUILD_ALLIANCE_LEADER)
                UpdateCape();
            return;
        }
        case UI_MSG_GUILD_ALLIANCE_REMOVE:
            // The payload must hold at least the guild's id. If that guild was selected, the list
            // answers with a selection of 0, and OnChildNotify updates the buttons.
            if (p1 && FrameGetBroadcastBytes() >= sizeof(uint32_t))
                FrameSendMsg(List(), GUILD_ALLIANCE_LIST_MSG_REMOVE, (void*)(uintptr_t)*(const uint32_t*)p1, nullptr);
            return;
        case UI_MSG_GUILD_ALLIANCE_CLEAR:
            // The list clears itself without a notice, so the selection and the buttons are reset
            // here.
            m_selected = 0;
            FrameSendMsg(List(), GUILD_ALLIANCE_LIST_MSG_CLEAR, nullptr, nullptr);
            UpdateButtons();
            return;
        case UI_MSG_GUILD_RANK:
            FrameSendMsg(List(), GUILD_ALLIANCE_LIST_MSG_INVITABLE, (void*)(uintptr_t)Invitable(), nullptr);
            UpdateButtons();
            return;
        case UI_MSG_GUILD_INFO:
        case UI_MSG_GUILD_INFO_BRIEF:
            // The payload starts with a guild id; only the leading guild's cape is shown, so news
            // of other guilds is ignored.
            if (p1 && FrameGetBroadcastBytes() >= sizeof(uint32_t) && *(const uint32_t*)p1 == GuildCliGetAllianceLeaderId())
                UpdateCape();
            return;
        case UI_MSG_GUILD_INVITE_ADD:
            // Only the first invitation changes the page's make-up, by bringing in the list; with
            // a second one, the count is 2 and the page stays as it is.
            if (p1 && ((const GuildCliInvitation*)p1)->kind == GUILD_INVITE_ALLIANCE &&
                GuildCliGetInvitationCount(GUILD_INVITE_ALLIANCE) == 1)
                UpdateInvites();
            return;
        case UI_MSG_GUILD_INVITE_REMOVE:
            if (!GuildCliGetInvitationCount(GUILD_INVITE_ALLIANCE))
                UpdateInvites();
            return;
        case UI_MSG_GUILD_TRANSACTION:
            // Other transactions report through the same broadcast, so the id decides. Clearing it
            // makes the buttons available again.
            if (p1 && ((const GuildCliTransactionResult*)p1)->transactionId == m_transaction) {
                m_transaction = 0;
                UpdateButtons();
            }
            return;
        default: return;
        }
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    FrameId List() const { return CtlViewGetPage(Child(A_LIST)); }
    void Button(unsigned code, unsigned text, const wchar_t* name) {
        FrameCreate(m_frameId, 0x20100, code, UiCtlBtnProc, (uintptr_t)TextEncodeId(text), name);
    }
    void UpdateCape() {
        const FrameId cape = Child(A_CAPE);
        const unsigned leader = GuildCliGetAllianceLeaderId();
        // Without an alliance leader, or with no cape on record for it, the record is null and the
        // cape is hidden.
        const GuildCliCape* record = leader ? GuildCliGetCape(leader) : nullptr;
        if (record) {
            const UiTabardRecord tabard = {0, (const uint8_t*)record->words};
            FrameSendMsg(cape, UI_TABARD_MSG_SET, (void*)&tabard, nullptr);
        }
        FrameShow(cape, record != nullptr);
    }
    void UpdateInvites() {
        const bool pending = GuildCliGetInvitationCount(GUILD_INVITE_ALLIANCE) != 0;
        const FrameId invites = Child(A_INVITES);
        // The list is made or destroyed only when its presence and the count disagree, so repeated
        // calls do no harm.
        if (pending && !invites)
            FrameCreate(m_frameId, 0x300, A_INVITES, GuildInvitationListProc, 0, L"InviteList");
        else if (!pending && invites)
            FrameDestroy(invites);
        FrameInvalidateLayout(m_frameId);
    }
    void UpdateButtons() {
        // The first test matters when both ids are 0: with nothing selected and no guild, the
        // comparison alone would be true.
        const bool isOwn = m_selected && m_selected == GuildCliGetPlayerGuildId();
        // The fourth value allows actions at all: it needs a selected guild and no running
        // transaction. The lookups by guild are skipped when nothing is selected.
        const GuildAllianceState state = {isOwn,
                                          GuildCliIsAllianceLeader(),
                                          GuildCliGetPlayerRank() == GUILD_RANK_LEADER,
                                          !m_transaction && m_selected,
                                          Child(A_LEAVE_HALL) != 0,
                                          m_selected ? GuildCliGetAllianceEntryKind(m_selected) : GUILD_ALLIANCE_NONE,
                                          m_selected ? GuildCliGetStatus(m_selected) : 0};
        GuildAllianceButton buttons[GUILD_ALLIANCE_BUTTONS];
        GuildAllianceButtons(state, buttons);
        // The order must match the GUILD_ALLIANCE_BUTTON_ indices by which GuildAllianceButtons
        // fills the array; otherwise a button would get another one's state.
        const unsigned codes[GUILD_ALLIANCE_BUTTONS] = {A_REMOVE, A_LEAVE, A_LEAVE_HALL, A_WITHDRAW, A_TRAVEL};
        for (unsigned b = 0; b < GUILD_ALLIANCE_BUTTONS; ++b)
            Set(codes[b], buttons[b].shown, buttons[b].enabled);
        FrameInvalidateLayout(m_frameId);
    }
    void Set(unsigned code, bool shown, bool enabled) {
        // The hall buttons are created only under their conditions, so a missing one is passed
        // over.
        if (const FrameId button = Child(code)) {
            FrameShow(button, shown);
            FrameEnable(button, enabled);
        }
    }
    const wchar_t* SelectedName() const { return GuildCliGetName(m_selected); }
    void Confirm(uint32_t type) {
        // Both conditions are what UpdateButtons requires before it enables a button, so a click
        // on an enabled one meets them.
        ASSERT_TEXT(m_selected, "m_selectedGuildId");
        ASSERT_TEXT(!m_transaction, "!m_transaction");
        const wchar_t* text;
        if (type == TRANSACTION_LEAVE_ALLIANCE) {
            text = TextEncodeId(TEXT_CONFIRM_LEAVE);
        } else {
            const unsigned id = type == TRANSACTION_KICK_ALLY ? TEXT_CONFIRM_REMOVE : TEXT_CONFIRM_WITHDRAW;
            const wchar_t* name = SelectedName();
            // The empty second element ends the parameter list. Without a name, the text is used
            // with no parameter.
            const TextParam params[] = {{TEXT_PARAM_STR1, 0, name}, {}};
            text = name ? TextEncodeParams(id, params) : TextEncodeId(id);
        }
        // The box has a fixed child code, so an earlier one goes first; A_CONFIRM then always
        // names the latest question.
        if (const FrameId old = Child(A_CONFIRM))
            FrameDestroy(old);
        const FrameId confirm = FrameCreate(m_frameId, 0x254030, A_CONFIRM, UiMsgDlgProc, (uintptr_t)text, L"Confirm");
        FramePushClass(confirm, UiCtlDlgProc, 0);
        FrameSendMsg(confirm, DLG_MSG_MSG_SET_YES, (void*)TextEncodeId(TEXT_YES), nullptr);
        FrameSendMsg(confirm, DLG_MSG_MSG_SET_NO, (void*)TextEncodeId(TEXT_NO), nullptr);
        // The type travels with the box, and OnChildNotify reads it back when the answer is Yes.
        FrameSetUserData(confirm, type);
        LogPrintf(LOG_INFO, "GuildAlliance: asking about transaction %u on guild %u", type, m_selected);
    }
    void Start(uint32_t type) {
        ASSERT_TEXT(!m_transaction, "!m_transaction");
        // The guild can leave the list while the box is open, which sets the selection to 0. Yes
        // then does nothing.
        if (!m_selected)
            return;
        switch (type) {
        case TRANSACTION_KICK_ALLY: {
            const GuildTransactionOperand operand = {SelectedName(), m_selected};
            m_transaction = GuildTransactionCreate(type, &operand, SelectedName());
            break;
        }
        case TRANSACTION_LEAVE_ALLIANCE:
            // Leaving needs no operand; the name handed over is that of the alliance's leading
            // guild.
            m_transaction = GuildTransactionCreate(type, nullptr, GuildCliGetName(GuildCliGetAllianceLeaderId()));
            break;
        case TRANSACTION_CANCEL_ALLIANCE_INVITE: {
            const GuildTransactionOperand operand = {SelectedName(), 0};
            m_transaction = GuildTransactionCreate(type, &operand, SelectedName());
            break;
        }
        default: ASSERT_TEXT(false, "No valid case for switch variable 'transaction'");
        }
        // The returned id keeps the buttons disabled until its result arrives. If the transaction
        // ended during the call the id is 0, and they are available at once.
        UpdateButtons();
    }

    uint32_t m_selected = 0, m_transaction = 0;
};

}  // namespace

// Works out the buttons from the state alone, without touching a frame. If the player's guild
// leads and another member guild with a hall is selected, with no transaction running, remove and
// travel are shown and enabled, and the other three are hidden.
void GuildAllianceButtons(const GuildAllianceState& s, GuildAllianceButton out[GUILD_ALLIANCE_BUTTONS]) {
    const bool invited = s.kind == GUILD_ALLIANCE_INVITED;
    out[GUILD_ALLIANCE_BUTTON_REMOVE] = {s.leads && !s.own && !invited, s.free};
    // The button is shown to the leader of the own guild, but stays disabled while that guild
    // leads the alliance.
    out[GUILD_ALLIANCE_BUTTON_LEAVE] = {s.own && s.rankLeader, s.free && s.kind != GUILD_ALLIANCE_LEADER};
    out[GUILD_ALLIANCE_BUTTON_LEAVE_HALL] = {s.own, s.free};
    out[GUILD_ALLIANCE_BUTTON_WITHDRAW] = {s.leads && invited, s.free};
    // For the own guild, travel gives way to the leave hall button if the page has one; for other
    // guilds it is always shown.
    const bool travel = !(s.own && s.hallButton);
    out[GUILD_ALLIANCE_BUTTON_TRAVEL] = {travel, s.free && s.status >= GUILD_STATUS_HALL && !invited};
    // A hidden button is never enabled.
    for (unsigned b = 0; b < GUILD_ALLIANCE_BUTTONS; ++b)
        out[b].enabled = out[b].enabled && out[b].shown;
}

int GuildAllianceListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    default: break;
    }
    // The range test relies on the list's messages being numbered without a gap from ADD to
    // SELECT_FIRST, with no foreign message between them.
    if (hdr->msgId >= GUILD_ALLIANCE_LIST_MSG_ADD && hdr->msgId <= GUILD_ALLIANCE_LIST_MSG_SELECT_FIRST) {
        // Without an instance behind the header there is no object to call, so the message is
        // answered with 0.
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CGuildAllianceList>(*hdr)->Handle(hdr->msgId, p1, p2);
        return 0;
    }
    return UiCtlInstanceProc<CGuildAllianceList>(hdr, p1, p2);
}

int GuildAllianceProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    default: break;
    }
    for (unsigned msg : PAGE_NOTIFICATIONS)
        if (hdr->msgId == msg) {
            // A broadcast that finds no instance is dropped, but still counts as handled.
            if (hdr->param && *hdr->param)
                UiCtlInstance::Ptr<CGuildAlliance>(*hdr)->Notified(msg, p1);
            return 0;
        }
    return UiCtlInstanceProc<CGuildAlliance>(hdr, p1, p2);
}
