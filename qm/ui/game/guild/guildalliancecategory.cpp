// An alliance category: the kind's collapsible header over its guilds by
// name; the invited guilds' category carries a hint and, for the alliance's
// leader, the editor that invites a guild. Whether a kind's category is
// closed lives in the guild UI context.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlgroupheader.h"
#include "qm/ui/game/guild/guildint.h"

namespace {

// TEXT_NONE also serves as the header for a kind that HEADER_TEXTS has no entry for; TEXT_COUNT is
// the frame that joins a header's name with the number of guilds under it.
const unsigned TEXT_NONE = 100298, TEXT_COUNT = 33692;
const unsigned TEXT_HINT = 33164, TEXT_HINT_LEADER = 33165, TEXT_HINT_NO_SIDE = 33162, TEXT_HINT_INVITE = 514;
// Indexed by the alliance kind, so the order must follow the kinds' values: kind 1 reads 506 and
// kind 3 reads 504.
const unsigned HEADER_TEXTS[] = {TEXT_NONE, 506, 505, 504};
const unsigned HINT_STYLE = 16;
// Used twice: OnCreate registers these broadcasts for the invited category, and
// GuildAllianceCategoryProc routes the same ids to Notified. A message added here gets both.
const unsigned CATEGORY_NOTIFICATIONS[] = {UI_MSG_GUILD_ALLIANCE_ENTRY, UI_MSG_GUILD_RANK, UI_MSG_GUILD_FACTION,
                                           UI_MSG_GUILD_STATUS};

// The list hands over item frames. Their child codes are guild ids, because the add message uses
// entry.guildId as the item's code, so the names can be looked up from them. A result of 1 puts a
// after b.
unsigned CompareGuilds(FrameId a, FrameId b) {
    return GuildAllianceGoesAfter(GuildCliGetName(FrameGetChildCode(a)), GuildCliGetName(FrameGetChildCode(b)));
}

bool Leads() {
    return !MissionCliIsObserver() && GuildCliIsAllianceLeader();
}

// Messages come in through GuildAllianceCategoryProc: the list operations go to Handle, the
// broadcasts to Notified. m_count and the header text move together, so code that adds or removes
// a guild must change the count and then call Title().
class CGuildAllianceCategory : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // The create parameter is a pointer to a word that itself holds the address of the kind,
        // hence the two dereferences. The kind is copied, so that address isn't needed after
        // creation.
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        m_kind = *(const unsigned*)*(const uintptr_t*)createParam;
        FrameCreate(m_frameId, 0x300, GUILD_CATEGORY_CHILD_HEADER, UiCtlGroupHeaderProc,
                    (uintptr_t)TextEncodeId(GuildAllianceHeaderText(m_kind)), L"Header");
        FrameSendMsg(Header(), UI_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)1, nullptr);
        const FrameId guilds =
            FrameCreate(m_frameId, 0x200, GUILD_CATEGORY_CHILD_MEMBERS, CtlFrameListSelectProc, 0, L"Guilds");
        // Set before the first guild can be added, so that the list has its order from the start.
        CtlFrameListSetSortHandler(guilds, CompareGuilds);
        Title();
        Invitable();
        FrameSetMouseFlags(m_frameId, 0, ~0u);
        if (m_kind == GUILD_ALLIANCE_INVITED)
            for (unsigned msg : CATEGORY_NOTIFICATIONS)
                FrameRegisterBroadcast(m_frameId, msg);
        // Folding comes last, once the header, the list and what Invitable() made all exist. The
        // context holds the folded state of the kinds in one value, and m_kind picks this one out
        // of it.
        GuildCategoryFold(m_frameId, GuildContextGet()->collapsedAlliance, m_kind);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Passes the address of the stored state, so that a fold made here can be kept in the
        // context; a true result means the notification is dealt with.
        if (GuildCategoryNotify(m_frameId, n, &GuildContextGet()->collapsedAlliance, m_kind))
            return;
        // A double click on a guild arrives wrapped: the list sends FRAME_NOTIFY_EX, whose
        // parameter is the guild item's own notification. The inner childId is the guild id, and
        // it is passed up as the notifying code so that the parent learns which guild was meant.
        if (n->childId == GUILD_CATEGORY_CHILD_MEMBERS && n->notifyId == FRAME_NOTIFY_EX && n->notifyParam &&
                   ((const FrameMsgNotify*)n->notifyParam)->notifyId == GUILD_CATEGORY_NOTIFY_ACTIVATED) {
            FrameNotify(m_frameId, GUILD_CATEGORY_NOTIFY_ACTIVATED, ((const FrameMsgNotify*)n->notifyParam)->childId,
                        nullptr);
        }
    }
    void OnLayout(void* p1) override { GuildCategoryLayout(m_frameId, ((const FrameMsgLayout*)p1)->client); }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = GuildCategoryMeasure(m_frameId, m.innerWidth);
    }

    int Handle(unsigned msg, void* p1, void* p2) {
        switch (msg) {
        case GUILD_ALLIANCE_CATEGORY_MSG_CLEAR_SELECTION: CtlFrameListClearSelection(Guilds()); return 0;
        case GUILD_ALLIANCE_CATEGORY_MSG_ADD: {
            ASSERT_TEXT(p1, "msg.data");
            const GuildCliAllianceEntry& entry = *(const GuildCliAllianceEntry*)p1;
            // The entry's address is the item's create parameter; the item's OnCreate reads the
            // entry through it.
            CtlFrameListAddItem(Guilds(), {0, entry.guildId, GuildAllianceMemberProc, (uintptr_t)&entry});
            ++m_count;
            Title();
            return 0;
        }
        // Asks the list itself rather than m_count.
        case GUILD_ALLIANCE_CATEGORY_MSG_IS_EMPTY:
            ASSERT_TEXT(p2, "isEmpty");
            *(uint32_t*)p2 = CtlFrameListIsEmpty(Guilds());
            return 0;
        case GUILD_ALLIANCE_CATEGORY_MSG_REMOVE: {
            const unsigned id = (unsigned)(uintptr_t)p1;
            ASSERT_TEXT(p2, "wasRemoved");
            // Looked up before the removal, since afterwards a guild that was taken out and one
            // that was never here would look the same. An id not in the list leaves the count and
            // title alone and reports 0 through p2.
            const bool was = CtlFrameListGetItemFrameId(Guilds(), id) != 0;
            *(uint32_t*)p2 = was;
            if (was) {
                FrameSendMsg(Guilds(), CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)id, nullptr);
                ASSERT_TEXT(m_count, "m_count");
                --m_count;
                Title();
            }
            return 0;
        }
        case GUILD_ALLIANCE_CATEGORY_MSG_SELECT_FIRST: {
            // An empty list selects nothing and reports code 0. Unlike in the other queries here,
            // p2 may be null when the caller doesn't need the code.
            unsigned code = 0;
            if (CtlFrameListGetItem(Guilds(), CTL_FRAMELIST_RELATION_FIRST, 0, &code))
                CtlFrameListSelectItem(Guilds(), code);
            if (p2)
                *(uint32_t*)p2 = code;
            return 0;
        }
        case GUILD_ALLIANCE_CATEGORY_MSG_UPDATE: {
            ASSERT_TEXT(p1 && p2, "success");
            const GuildCliAllianceEntry& entry = *(const GuildCliAllianceEntry*)p1;
            // Never adds: a guild not listed here reports 0 and nothing changes. The count and
            // title stay as they are either way.
            const FrameId item = CtlFrameListGetItemFrameId(Guilds(), entry.guildId);
            *(uint32_t*)p2 = item != 0;
            if (item) {
                FrameSendMsg(item, GUILD_ALLIANCE_MEMBER_MSG_SET, p1, nullptr);
                // The sort handler reads the name afresh, so a guild whose name has become known
                // since it was added moves to its proper place.
                FrameSendMsg(Guilds(), CTL_FRAMELIST_MSG_RESORT_ITEM, (void*)(uintptr_t)entry.guildId, nullptr);
            }
            return 0;
        }
        default: return 0;
        }
    }
    void Notified(unsigned msg, const void* p1) {
        // An alliance entry matters here only if it is the player's own guild's, since that can
        // change who leads. The other registered messages refresh without a check.
        if (msg == UI_MSG_GUILD_ALLIANCE_ENTRY) {
            ASSERT_TEXT(p1, "msg.data");
            if (((const GuildCliAllianceEntry*)p1)->guildId != GuildCliGetPlayerGuildId())
                return;
        }
        Invitable();
    }

private:
    FrameId Header() const { return FrameGetChild(m_frameId, GUILD_CATEGORY_CHILD_HEADER); }
    FrameId Guilds() const { return FrameGetChild(m_frameId, GUILD_CATEGORY_CHILD_MEMBERS); }
    // With no guild or one guild the header is the plain name; from two on it is wrapped in
    // TEXT_COUNT. Three guilds give the name as the segment and 3 as the number.
    void Title() {
        const unsigned header = GuildAllianceHeaderText(m_kind);
        const wchar_t* coded = TextEncodeId(header);
        if (m_count > 1) {
            TArray<wchar_t> name;
            TextBufferEncodeId(&name, header);
            const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, name.Ptr()}, {TEXT_PARAM_NUM1, m_count}, {}};
            coded = TextEncodeParams(TEXT_COUNT, params);
        }
        FrameSendMsg(Header(), UI_GROUP_HEADER_MSG_SET_NAME, (void*)coded, nullptr);
    }
    // The invited guilds' hint and invite editor follow the player's standing.
    void Invitable() {
        if (m_kind != GUILD_ALLIANCE_INVITED)
            return;
        // Cases by example: an observer gets no hint; a member who doesn't lead gets TEXT_HINT; a
        // leader below GUILD_STATUS_CAPE gets TEXT_HINT_LEADER; with that status but no side,
        // TEXT_HINT_NO_SIDE; with a side as well, TEXT_HINT_INVITE and the editor.
        unsigned side = GUILD_FACTION_NONE, points = 0;
        GuildCliGetFaction(0, &side, &points);
        const bool observing = MissionCliIsObserver(), leads = Leads();
        const bool hall = GuildCliGetStatus(0) >= GUILD_STATUS_CAPE;
        unsigned text = 0;
        if (!observing) {
            text = TEXT_HINT;
            if (leads && hall)
                text = side == GUILD_FACTION_NONE ? TEXT_HINT_NO_SIDE : TEXT_HINT_INVITE;
            else if (leads)
                text = TEXT_HINT_LEADER;
        }
        FrameId hint = FrameGetChild(m_frameId, GUILD_CATEGORY_CHILD_HINT);
        if (!text && hint) {
            FrameDestroy(hint);
        } else if (text) {
            // The hint is created once and then only given new text, so repeated broadcasts don't
            // pile up children.
            if (!hint) {
                hint = FrameCreate(m_frameId, 0x300, GUILD_CATEGORY_CHILD_HINT, CtlTextProc, 0, L"Hint");
                FrameSetTextStyle(hint, HINT_STYLE);
                const uint32_t colour = GUILD_TEXT_OFFLINE;  // the style's own colour is too dark on the panel
                FrameSendMsg(hint, CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
                // A hint made while the category is folded must stay hidden; the guild list's
                // visibility tells which state it is in.
                FrameShow(hint, FrameIsShown(Guilds()));
            }
            CtlTextSetCodedText(hint, TextEncodeId(text));
        }
        // True in just the case that chose TEXT_HINT_INVITE above; keep the two conditions in
        // step.
        const bool editor = !observing && leads && hall && side != GUILD_FACTION_NONE;
        const FrameId invite = FrameGetChild(m_frameId, GUILD_CATEGORY_CHILD_INVITE);
        if (editor && !invite) {
            // Static because its address is handed to the editor, and it stays valid after this
            // call returns.
            static const unsigned type = GUILD_INVITE_TYPE_GUILD;
            const FrameId made =
                FrameCreate(m_frameId, 0x300, GUILD_CATEGORY_CHILD_INVITE, GuildInviteEditProc, (uintptr_t)&type, L"Invite");
            FrameShow(made, FrameIsShown(Guilds()));
        } else if (!editor && invite) {
            FrameDestroy(invite);
        }
        // Adding or removing the hint or editor moves the other children and changes the
        // category's height, so both its own layout and whoever sizes it must be told.
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
    }

    unsigned m_count = 0, m_kind = 0;
};

}  // namespace

unsigned GuildAllianceHeaderText(unsigned kind) {
    // Kind 4 is past the four entries and gives TEXT_NONE instead of reading beyond the table.
    return kind < std::size(HEADER_TEXTS) ? HEADER_TEXTS[kind] : TEXT_NONE;
}

int GuildAllianceCategoryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    default: break;
    }
    // Without an instance there is no object to call, so the message falls through to
    // UiCtlInstanceProc.
    if (hdr->param && *hdr->param) {
        for (unsigned msg : CATEGORY_NOTIFICATIONS)
            if (hdr->msgId == msg) {
                UiCtlInstance::Ptr<CGuildAllianceCategory>(*hdr)->Notified(msg, p1);
                return 0;
            }
        // Relies on the category messages being numbered without foreign ids in between; a new one
        // must lie inside this range and get a case in Handle.
        if (hdr->msgId >= GUILD_ALLIANCE_CATEGORY_MSG_CLEAR_SELECTION && hdr->msgId <= GUILD_ALLIANCE_CATEGORY_MSG_UPDATE)
            return UiCtlInstance::Ptr<CGuildAllianceCategory>(*hdr)->Handle(hdr->msgId, p1, p2);
    }
    return UiCtlInstanceProc<CGuildAllianceCategory>(hdr, p1, p2);
}
