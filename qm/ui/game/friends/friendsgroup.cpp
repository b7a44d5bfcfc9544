// A group of the friends list: its collapsible header, the add fields the
// group has, and its entries sorted by alias. The group shows only while it
// has entries or an enabled field; whether it is open outlives the dialog.
#include <algorithm>
#include <cwctype>
#include <tuple>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlgroupheader.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/game/friends/friendsint.h"

namespace {

// Bits 0 to 4 are set at the start, so the five groups begin open. The value belongs to no
// instance: a newly created group reads its bit through Open().
uint32_t s_groupsOpen = 0x1f;  // bit = group

// Indexed by group, so the row order must match what FriendsGroupFor returns. The low six bits of
// flags are the allowed actions, and 0x40 and 0x80 ask for an add field. For group 0, 0x6d is 0x40
// plus 0x2d: a friend field and actions 0, 2, 3 and 5.
const FriendsGroupRow GROUPS[FRIENDS_GROUPS] = {
    {486, 0x6d, 0xffffeab8}, {487, 0x2c, 0xffa0a0a0}, {488, 0xb2, 0xfff0f0f0},
    {59771, 0x0b, 0xfff0f0f0}, {59772, 0x0b, 0xfff0f0f0},
};
enum : unsigned { ITEM_ADD_FRIEND = 1, ITEM_ADD_IGNORED = 2, ITEM_ENTRIES = 3, ITEM_HEADER = 4 };
// Shares the code space of the items above because it is a child of the same frame, so its value
// must differ from theirs.
const unsigned CHILD_RENAME = 5;  // the rename dialog of one of the group's entries
// The order used both to measure and to place the children. CHILD_RENAME is not in it, so the
// group gives the rename dialog no room and no rectangle.
const unsigned ITEMS_TOP_DOWN[] = {ITEM_HEADER, ITEM_ADD_FRIEND, ITEM_ADD_IGNORED, ITEM_ENTRIES};
const unsigned TEXT_HINT_FRIEND = 497, TEXT_HINT_IGNORED = 498;
const float INDENT = 12, GAP = 2, HEADER_HEIGHT = 21, FIELD_HEIGHT = 20;

// A frame's child code in the entries list is its entry id, which leads back to the entry. If
// either entry can no longer be found the result is 0, "not after".
unsigned CompareEntries(FrameId a, FrameId b) {
    const FriendEntry* lhs = FriendGet(FrameGetChildCode(a));
    const FriendEntry* rhs = FriendGet(FrameGetChildCode(b));
    return lhs && rhs && FriendsGoesAfter(*lhs, *rhs);
}

// The page drives a group by messages that end in Handle, while input travels the other way. An
// entry's action is checked and carried out here, but a typed name is passed up to the page, and
// the field stays locked until the page sends RESET. Three things decide what shows: the open bit,
// m_fieldsEnabled and whether the entries list is empty.
class CFriendsGroup : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        // The create parameter holds the address of the page's loop counter, so the number is
        // copied here and the pointer is not kept.
        m_group = *(const unsigned*)*(const uintptr_t*)createParam;
        ASSERT_TEXT(m_group < FRIENDS_GROUPS, "group < FRIENDS_GROUPS");
        const FrameId header = FrameCreate(m_frameId, 0x300, ITEM_HEADER, UiCtlGroupHeaderProc,
                                           (uintptr_t)TextEncodeId(FriendsGroupOf(m_group).title), L"Header");
        FrameSendMsg(header, UI_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)Open(), nullptr);
        const uint32_t flags = FriendsGroupOf(m_group).flags;
        for (const auto& [bit, item, hint] : {std::tuple{FRIENDS_GROUP_ADD_FRIEND, ITEM_ADD_FRIEND, TEXT_HINT_FRIEND},
                                              std::tuple{FRIENDS_GROUP_ADD_IGNORED, ITEM_ADD_IGNORED, TEXT_HINT_IGNORED}}) {
            if (!(flags & bit))
                continue;
            const FrameId field = FrameCreate(m_frameId, 0x92e000 | 0x300, item, UiCtlEditProc, 0,
                                              item == ITEM_ADD_FRIEND ? L"AddFriend" : L"AddIgnored");
            CtlEditSetMaxChars(field, FRIEND_NAME_CHARS);
            FrameSendMsg(field, CTL_EDIT_MSG_SET_CUE, (void*)TextEncodeId(hint), nullptr);
            // Fields start disabled, and ApplyOpen keeps them hidden as well, because
            // m_fieldsEnabled is false until the page sends ENABLE.
            FrameEnable(field, false);
        }
        const FrameId entries = FrameCreate(m_frameId, 0x300, ITEM_ENTRIES, CtlFrameListProc, 0, L"Entries");
        // Set while the list is still empty, before the page sends the first entry.
        CtlFrameListSetSortHandler(entries, CompareEntries);
        ApplyOpen();
        Visibility();
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // Rectangles are given by their lower edge, so the layout starts at the full height and
        // works down. With a height of 107, a 21 high header goes to 86, a 20 high field to 64 and
        // 60 of entries to 2.
        float top = l.clientHeight;
        for (unsigned item : ITEMS_TOP_DOWN) {
            const FrameId child = FrameGetChild(m_frameId, item);
            if (!child || !FrameIsShown(child))
                continue;
            const float indent = item == ITEM_HEADER ? 0 : INDENT;
            // The width is kept at 1 or more, even when the client area is narrower than the
            // indent.
            const float width = std::max(1.f, l.clientWidth - indent);
            const float h = Height(child, item, width);
            FrameSetRect(child, {indent, top - h}, {width, h});
            top -= h + GAP;
        }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        // Must add up the same children, widths and gaps as OnLayout, or the entries would be cut
        // off or leave a hole. The gap after the last child counts too: 21 + 2 + 20 + 2 + 60 + 2 =
        // 107.
        float height = 0;
        for (unsigned item : ITEMS_TOP_DOWN) {
            const FrameId child = FrameGetChild(m_frameId, item);
            if (child && FrameIsShown(child))
                height += Height(child, item, std::max(1.f, m.innerWidth - (item == ITEM_HEADER ? 0 : INDENT))) + GAP;
        }
        *m.result = {m.innerWidth, height};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == ITEM_HEADER && n->notifyId == UI_GROUP_HEADER_NOTIFY_TOGGLED) {
            // Changes this group's bit and leaves the others alone. Closing group 2 turns 0x1f
            // into 0x1b.
            s_groupsOpen = n->notifyParam ? s_groupsOpen | 1u << m_group : s_groupsOpen & ~(1u << m_group);
            ApplyOpen();
        } else if (n->childId == ITEM_ADD_FRIEND || n->childId == ITEM_ADD_IGNORED) {
            FieldNotify(n->frameId, n->notifyId);
        } else if (n->childId == ITEM_ENTRIES && n->notifyId == FRAME_NOTIFY_EX && n->notifyParam) {
            // The entries list wraps what its items send: the outer notification comes from the
            // list, the inner one carries the entry id as childId and the action as its parameter.
            const FrameMsgNotify& e = *(const FrameMsgNotify*)n->notifyParam;
            if (e.notifyId == FRIENDS_NOTIFY_ACTION)
                OnEntryAction(e.childId, (unsigned)e.notifyParam);
        }
    }
    void OnEntryAction(uint32_t entryId, unsigned action) {
        const FriendEntry* entry = FriendGet(entryId);
        // The action is tested against 6 before it is used as a shift count. An action the group's
        // flags do not allow is dropped, such as 1 (to friends) in group 0.
        if (!entry || action >= 6 || !(FriendsGroupActions(m_group) & 1u << action))
            return;
        LogPrintf(LOG_INFO, "Friends: action %u on an entry of group %u", action, m_group);
        switch (action) {
        // The size is in bytes and includes the ending zero.
        case 0: FrameBroadcast(0x10000090, (void*)entry->characterName, (StrLen(entry->characterName) + 1) * sizeof(wchar_t)); break;
        case 1: FriendMove(entryId, FRIEND_CATEGORY_FRIEND); break;
        case 3: FriendMove(entryId, FRIEND_CATEGORY_IGNORED); break;
        case 2:
        case 4: FriendRemove(entryId); break;
        case 5:
            // One rename dialog per group at a time; a second request is ignored while the first
            // is open.
            if (!FrameGetChild(m_frameId, CHILD_RENAME))
                FrameCreate(m_frameId, 0x30, CHILD_RENAME, GmFriendsRenameProc, (uintptr_t)entry, L"Rename");
            break;
        default: break;
        }
    }

    int Handle(unsigned msg, void* p1) {
        switch (msg) {
        case FRIENDS_GROUP_MSG_ADD: {
            ASSERT_TEXT(p1, "entry");
            const FriendEntry& entry = *(const FriendEntry*)p1;
            // An id already listed is skipped and its frame stays as it was, which is why the page
            // removes a changed entry before adding it again.
            if (!CtlFrameListGetItemFrameId(Entries(), entry.id))
                CtlFrameListAddItem(Entries(), {0, entry.id, GmFriendsEntryProc, (uintptr_t)&entry});
            break;
        }
        case FRIENDS_GROUP_MSG_ENABLE:
            // The flag travels as a pointer: anything but null means enabled. A field that still
            // waits for an answer stays locked here and is freed by RESET.
            m_fieldsEnabled = p1 != nullptr;
            for (unsigned item : {ITEM_ADD_FRIEND, ITEM_ADD_IGNORED})
                if (const FrameId field = Field(item))
                    FrameEnable(field, m_fieldsEnabled && !m_waiting);
            ApplyOpen();
            break;
        case FRIENDS_GROUP_MSG_REMOVE: {
            const unsigned id = (unsigned)(uintptr_t)p1;
            if (CtlFrameListGetItemFrameId(Entries(), id))
                FrameSendMsg(Entries(), CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)id, nullptr);
            break;
        }
        case FRIENDS_GROUP_MSG_RESET:
            // The answer has come. The fields return to what the last ENABLE said, so a field
            // whose category is full stays disabled. The clear flag also empties them and gives up
            // the focus; without it the typed text remains.
            m_waiting = false;
            for (unsigned item : {ITEM_ADD_FRIEND, ITEM_ADD_IGNORED})
                if (const FrameId field = Field(item)) {
                    FrameEnable(field, m_fieldsEnabled);
                    if (p1) {
                        CtlEditSetText(field, L"");
                        if (FrameHasFocus(field))
                            FrameSetFocus(0);
                    }
                }
            ApplyOpen();
            break;
        default: return 0;
        }
        // Reached by the four known messages, since each of them can change whether the group has
        // entries or an enabled field.
        Visibility();
        return 0;
    }

private:
    FrameId Entries() const { return FrameGetChild(m_frameId, ITEM_ENTRIES); }
    FrameId Field(unsigned item) const { return FrameGetChild(m_frameId, item); }
    static float Height(FrameId child, unsigned item, float width) {
        const float h = FrameMeasure(child, {width, 0}).y;
        // The header and the fields have a least height; the entries take just what they measure,
        // which may be less.
        return item == ITEM_HEADER ? std::max(h, HEADER_HEIGHT) : item == ITEM_ENTRIES ? h : std::max(h, FIELD_HEIGHT);
    }
    bool Open() const { return (s_groupsOpen >> m_group) & 1; }
    // Must run after each change of the open bit or of m_fieldsEnabled. The header is left out, so
    // a closed group can be opened again.
    void ApplyOpen() {
        for (unsigned item : {ITEM_ADD_FRIEND, ITEM_ADD_IGNORED, ITEM_ENTRIES})
            if (const FrameId frame = FrameGetChild(m_frameId, item))
                FrameShow(frame, Open() && (item == ITEM_ENTRIES || m_fieldsEnabled));
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
    }
    void Visibility() {
        // The group is an item of the list's frame list, which shows it.
        CtlFrameListShowItem(FrameGetParent(m_frameId), FrameGetChildCode(m_frameId),
                             !CtlFrameListIsEmpty(Entries()) || m_fieldsEnabled);
        FrameContentSizeChanged(m_frameId);
    }
    void FieldNotify(FrameId field, unsigned notifyId) {
        if (notifyId == CTL_EDIT_NOTIFY_ENTER) {
            // Both buffers live on the stack, so the name passed to the parent below is valid only
            // during that call.
            wchar_t typed[FRIEND_NAME_CHARS] = {}, name[FRIEND_NAME_CHARS];
            CtlEditGetText(field, FRIEND_NAME_CHARS, typed);
            FriendsNormalizeName(typed, name);
            // Nothing but white space was typed: no request is made and the field stays usable.
            if (!name[0])
                return;
            CtlEditSetText(field, name);
            // The lock and m_waiting are set before the parent is told. Were the answer to arrive
            // inside FrameNotify, setting them afterwards would undo its RESET and leave the field
            // locked.
            FrameEnable(field, false);
            m_waiting = true;
            FrameNotify(m_frameId, FRIENDS_NOTIFY_NAME, (uintptr_t)name, nullptr);
        } else if (notifyId == CTL_EDIT_NOTIFY_ESCAPE) {
            CtlEditSetText(field, L"");
            FrameSetFocus(0);
        } else if (notifyId == CTL_EDIT_NOTIFY_TAB) {
            FrameSetFocus(0);
        }
    }
    unsigned m_group = 0;
    bool m_fieldsEnabled = false;
    bool m_waiting = false;  // a name asked for: the fields wait for the answer
};

}  // namespace

const FriendsGroupRow& FriendsGroupOf(unsigned group) {
    ASSERT_TEXT(group < FRIENDS_GROUPS, "group < FRIENDS_GROUPS");
    return GROUPS[group];
}

// Friends are split by status into group 0 (online) and group 1; the other categories ignore the
// status. An unknown category gives FRIENDS_GROUPS, which is no valid index, so callers must test
// for it before using the table.
unsigned FriendsGroupFor(unsigned category, unsigned status) {
    switch (category) {
    case 1: return FriendIsOnline(status) ? 0 : 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 4;
    default: return FRIENDS_GROUPS;
    }
}

uint32_t FriendsGroupActions(unsigned group) {
    // The mask drops the add field bits: 0x6d becomes 0x2d.
    return FriendsGroupOf(group).flags & 0x3f;
}

bool FriendsGoesAfter(const FriendEntry& a, const FriendEntry& b) {
    // Equal aliases give false both ways round, so neither goes after the other.
    return StrCmpI(a.alias, b.alias) > 0;
}

// White space is only remembered, and its single blank is written when a further character
// follows. "  anna   LEE " becomes "Anna Lee": at the start n is 0, so no blank is pending, and
// the one pending at the end is not written.
void FriendsNormalizeName(const wchar_t in[], wchar_t out[FRIEND_NAME_CHARS]) {
    unsigned n = 0;
    bool wordStart = true, pendingBlank = false;
    for (const wchar_t* c = in; *c && n < FRIEND_NAME_CHARS - 1; ++c) {
        if (iswspace(*c)) {
            pendingBlank = n != 0;
            wordStart = true;
            continue;
        }
        if (pendingBlank) {
            out[n++] = L' ';
            pendingBlank = false;
            if (n == FRIEND_NAME_CHARS - 1)
                break;
        }
        // Only white space starts a new word, so "o'NEIL" becomes "O'neil".
        out[n++] = wordStart ? (wchar_t)towupper(*c) : (wchar_t)towlower(*c);
        wordStart = false;
    }
    out[n] = 0;
}

int GmFriendsGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    default: break;
    }
    // The range test relies on the four message values being consecutive. Without an instance in
    // hdr->param there is no group to act, and the message is dropped.
    if (hdr->msgId >= FRIENDS_GROUP_MSG_ADD && hdr->msgId <= FRIENDS_GROUP_MSG_RESET) {
        if (hdr->param && *hdr->param)
            return UiCtlInstance::Ptr<CFriendsGroup>(*hdr)->Handle(hdr->msgId, p1);
        return 0;
    }
    return UiCtlInstanceProc<CFriendsGroup>(hdr, p1, p2);
}
