// The roster page: the guild's members in one category per rank, officers
// with the invitable categories kept even while empty; every minute the
// entries hear the time for their offline display.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/guild/guildint.h"

namespace {

// Shows the guild's members grouped into one category frame per rank. CGuildRoster fills the list
// from the client's member data, then turns broadcasts and a timer into GUILD_LIST_MSG_* messages.
// CGuildMemberList, the page inside its view, passes those on to the category of the right rank,
// making and dropping categories as needed. The categories hold the entries; the list itself keeps
// just the selected member's id and one flag. Both child codes below can be 0 because they belong
// to different parents.
const unsigned CHILD_MEMBERS = 0, CHILD_CATEGORIES = 0;
const float TICK_SECONDS = 60;
// This table drives both the registration in OnCreate and the routing in GuildRosterProc. A
// message added here also needs a case in Notified, or it is consumed there without effect.
const unsigned ROSTER_NOTIFICATIONS[] = {UI_MSG_GUILD_MEMBER_ADD, UI_MSG_GUILD_MEMBER_REMOVE,
                                         UI_MSG_GUILD_MEMBER_UPDATE, UI_MSG_GUILD_RANK, UI_MSG_GUILD_INFO};

bool Invitable() {
    return !MissionCliIsObserver() && GuildCliGetPlayerRank() >= GUILD_RANK_OFFICER;
}

// Make adds each category under its rank as child code, so the order can be looked up from the
// frame alone. The result is 1 when a's order value is the greater, and 0 otherwise, equal values
// included.
unsigned CompareCategories(FrameId a, FrameId b) {
    return GuildCategoryOrder(FrameGetChildCode(a)) > GuildCategoryOrder(FrameGetChildCode(b));
}

// Rank is the key throughout: it is the category's child code and the index used to find it. A
// member is expected in one category at a time, and Remove stops at the first category that had
// it.
class CGuildMemberList : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId list = FrameCreate(m_frameId, 0x300, CHILD_CATEGORIES, CtlFrameListProc, 0, L"Categories");
        CtlFrameListSetSortHandler(list, CompareCategories);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // A category's notification arrives wrapped: the outer one comes from the frame list, and
        // its parameter points at the inner one, whose childId is the category's rank.
        if (n->childId != CHILD_CATEGORIES || n->notifyId != FRAME_NOTIFY_EX || !n->notifyParam)
            return;
        const FrameMsgNotify& c = *(const FrameMsgNotify*)n->notifyParam;
        if (c.notifyId == GUILD_CATEGORY_NOTIFY_SELECTED) {
            m_selected = (uint32_t)c.notifyParam;
            // One selection in the roster: the other categories let theirs go.
            for (unsigned rank = 1; rank < GUILD_RANKS; ++rank)
                if (rank != c.childId)
                    if (const FrameId category = Category(rank))
                        FrameSendMsg(category, GUILD_CATEGORY_MSG_CLEAR_SELECTION, nullptr, nullptr);
        } else if (c.notifyId == GUILD_CATEGORY_NOTIFY_CLEARED) {
            m_selected = 0;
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
        case GUILD_LIST_MSG_ADD:
        case GUILD_LIST_MSG_ADD_BATCH: {
            ASSERT_TEXT(p1, "msg.data");
            const GuildCliMember& member = *(const GuildCliMember*)p1;
            // Make finds or creates the category, so the first member of a rank brings its
            // category into being. The batch form uses the quiet add and leaves the titles to
            // GUILD_LIST_MSG_END_BATCH.
            FrameSendMsg(Make(member.rank), msg == GUILD_LIST_MSG_ADD ? GUILD_CATEGORY_MSG_ADD : GUILD_CATEGORY_MSG_ADD_QUIET,
                         p1, nullptr);
            break;
        }
        case GUILD_LIST_MSG_END_BATCH:
            for (unsigned rank = 0; rank < GUILD_RANKS; ++rank)
                if (const FrameId category = Category(rank))
                    FrameSendMsg(category, GUILD_CATEGORY_MSG_TITLE, nullptr, nullptr);
            break;
        // The id itself travels in the pointer argument; p1 is not an address here.
        case GUILD_LIST_MSG_REMOVE: Remove((uint32_t)(uintptr_t)p1); break;
        case GUILD_LIST_MSG_CHANGE: {
            ASSERT_TEXT(p1, "msg.data");
            const GuildCliMember& member = *(const GuildCliMember*)p1;
            // Stays 0 when the rank has no category yet or the category does not report the member
            // as its own. That is how a rank change shows: a member going from rank 2 to 3 is not
            // found under 3, so it is removed from 2 and added to 3.
            uint32_t success = 0;
            if (const FrameId category = Category(member.rank))
                FrameSendMsg(category, GUILD_CATEGORY_MSG_UPDATE, p1, &success);
            if (!success) {
                // Removal comes first, so the member is not listed under two ranks. It also drops
                // the selection if this member held it.
                Remove(member.memberId);
                FrameSendMsg(Make(member.rank), GUILD_CATEGORY_MSG_ADD, p1, nullptr);
            }
            break;
        }
        case GUILD_LIST_MSG_CLEAR:
            m_selected = 0;
            FrameSendMsg(List(), CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
            break;
        case GUILD_LIST_MSG_INVITABLE: SetInvitable(p1 != nullptr); break;
        // Selects nothing: it reports the id of the member selected now, or 0 when there is none,
        // through p2.
        case GUILD_LIST_MSG_SELECT_FIRST:
            if (p2)
                *(uint32_t*)p2 = m_selected;
            break;
        case GUILD_LIST_MSG_TICK: {
            // Read once, so that all categories work out their offline times from the same moment.
            const uint32_t now = TimeGetMs();
            for (unsigned rank = 0; rank < GUILD_RANKS; ++rank)
                if (const FrameId category = Category(rank))
                    FrameSendMsg(category, GUILD_CATEGORY_MSG_TICK, (void*)(uintptr_t)now, nullptr);
            break;
        }
        default: break;
        }
    }

private:
    FrameId List() const { return FrameGetChild(m_frameId, CHILD_CATEGORIES); }
    FrameId Category(unsigned rank) const { return CtlFrameListGetItemFrameId(List(), rank); }
    FrameId Make(unsigned rank) {
        if (const FrameId category = Category(rank))
            return category;
        // The create parameter is the address of this call's own rank variable, so it must not be
        // kept beyond the call.
        const FrameId category = CtlFrameListAddItem(List(), {0, rank, GuildMemberCategoryProc, (uintptr_t)&rank});
        // The new item is put in its place by the handler set in OnCreate, whatever order the
        // ranks first appear in.
        FrameSendMsg(List(), CTL_FRAMELIST_MSG_RESORT_ITEM, (void*)(uintptr_t)rank, nullptr);
        return category;
    }
    // Bit 0 of m_flags is set while the player may invite. It protects the invitee and guest
    // categories from DropIfEmpty; the other ranks go with their last member.
    bool KeptEmpty(unsigned rank) const {
        return (m_flags & 1) && (rank == GUILD_RANK_INVITEE || rank == GUILD_RANK_GUEST);
    }
    void DropIfEmpty(unsigned rank) {
        const FrameId category = Category(rank);
        if (!category || KeptEmpty(rank))
            return;
        // Starts at 0, so a category that gives no answer is kept rather than removed.
        uint32_t empty = 0;
        FrameSendMsg(category, GUILD_CATEGORY_MSG_IS_EMPTY, nullptr, &empty);
        if (empty)
            FrameSendMsg(List(), CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)rank, nullptr);
    }
    void Remove(uint32_t memberId) {
        // The caller knows the id but not the rank, so each existing category is asked in turn
        // until one reports that it had the member. An unknown id changes nothing.
        for (unsigned rank = 0; rank < GUILD_RANKS; ++rank) {
            const FrameId category = Category(rank);
            if (!category)
                continue;
            uint32_t was = 0;
            FrameSendMsg(category, GUILD_CATEGORY_MSG_REMOVE, (void*)(uintptr_t)memberId, &was);
            if (!was)
                continue;
            if (memberId == m_selected)
                m_selected = 0;
            DropIfEmpty(rank);
            return;
        }
    }
    void SetInvitable(bool invitable) {
        // The flag must change before the loop, because DropIfEmpty reads it through KeptEmpty.
        // With the old value still set, losing the right to invite would leave the empty
        // categories standing.
        m_flags = invitable ? m_flags | 1 : m_flags & ~1u;
        for (unsigned rank : {(unsigned)GUILD_RANK_INVITEE, (unsigned)GUILD_RANK_GUEST}) {
            if (invitable)
                Make(rank);
            else
                DropIfEmpty(rank);
        }
    }
    // The selected member's id, with 0 for no selection.
    uint32_t m_selected = 0;
    uint32_t m_flags = 0;
};

class CGuildRoster : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId members = FrameCreate(m_frameId, 0x20100, CHILD_MEMBERS, UiCtlViewProc, 0, L"Members");
        // The page has to exist before List() is used, since List() asks the view for its page.
        CtlViewCreatePage(members, {0, GuildMemberListProc, 0});
        const FrameId list = List();
        unsigned cursor = 0, count = 0;
        // The cursor is advanced by GuildCliEnumMember, and a null member ends the walk. A guild
        // without members still gets the end of batch and the invitable state below.
        while (const GuildCliMember* member = GuildCliEnumMember(&cursor)) {
            FrameSendMsg(list, GUILD_LIST_MSG_ADD_BATCH, (void*)member, nullptr);
            ++count;
        }
        FrameSendMsg(list, GUILD_LIST_MSG_END_BATCH, nullptr, nullptr);
        // The flag travels as a pointer that is null or not, which is how the list's handler reads
        // it. The invitable categories are made here even if no member needed them.
        FrameSendMsg(list, GUILD_LIST_MSG_INVITABLE, (void*)(uintptr_t)Invitable(), nullptr);
        for (unsigned msg : ROSTER_NOTIFICATIONS)
            FrameRegisterBroadcast(m_frameId, msg);
        FrameSetTimer(m_frameId, 0, TICK_SECONDS);
        LogPrintf(LOG_INFO, "GuildRoster: %u members", count);
    }
    void OnTimer(const FrameMsgTimer*) override {
        FrameSendMsg(List(), GUILD_LIST_MSG_TICK, nullptr, nullptr);
        // Set again on each call, so that the next tick follows a minute after this one.
        FrameSetTimer(m_frameId, 0, TICK_SECONDS);
    }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_MEMBERS), {c.x0, c.y0}, {c.x1 - c.x0, c.y1 - c.y0});
    }
    void Notified(unsigned msg, const void* p1) {
        const FrameId list = List();
        switch (msg) {
        // The payload is not used: a rank change has the right to invite worked out afresh from
        // the client's state.
        case UI_MSG_GUILD_RANK:
            FrameSendMsg(list, GUILD_LIST_MSG_INVITABLE, (void*)(uintptr_t)Invitable(), nullptr);
            break;
        case UI_MSG_GUILD_MEMBER_ADD:
            ASSERT_TEXT(p1, "msg.data");
            FrameSendMsg(list, GUILD_LIST_MSG_ADD, (void*)p1, nullptr);
            break;
        case UI_MSG_GUILD_MEMBER_REMOVE: FrameSendMsg(list, GUILD_LIST_MSG_REMOVE, (void*)p1, nullptr); break;
        case UI_MSG_GUILD_MEMBER_UPDATE:
            // The update's payload wraps the member, so both pointers are checked before the
            // member alone is handed on.
            ASSERT_TEXT(p1 && ((const GuildCliMemberUpdate*)p1)->member, "msg.data");
            FrameSendMsg(list, GUILD_LIST_MSG_CHANGE, (void*)((const GuildCliMemberUpdate*)p1)->member, nullptr);
            break;
        default: break;  // the cape is not drawn here yet
        }
    }

private:
    FrameId List() const { return CtlViewGetPage(FrameGetChild(m_frameId, CHILD_MEMBERS)); }
};

}  // namespace

int GuildMemberListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    default: break;
    }
    // The range test relies on GUILD_LIST_MSG_ADD being the first and GUILD_LIST_MSG_TICK the last
    // of the list's messages. One numbered outside them would go to UiCtlInstanceProc and not
    // reach Handle.
    if (hdr->msgId >= GUILD_LIST_MSG_ADD && hdr->msgId <= GUILD_LIST_MSG_TICK) {
        // Without an instance behind the frame the message is dropped, yet still counts as
        // handled.
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CGuildMemberList>(*hdr)->Handle(hdr->msgId, p1, p2);
        return 0;
    }
    return UiCtlInstanceProc<CGuildMemberList>(hdr, p1, p2);
}

int GuildRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    default: break;
    }
    // Notifications are caught before UiCtlInstanceProc, because Notified is not one of the
    // control's virtual handlers.
    for (unsigned msg : ROSTER_NOTIFICATIONS)
        if (hdr->msgId == msg) {
            if (hdr->param && *hdr->param)
                UiCtlInstance::Ptr<CGuildRoster>(*hdr)->Notified(msg, p1);
            return 0;
        }
    return UiCtlInstanceProc<CGuildRoster>(hdr, p1, p2);
}
