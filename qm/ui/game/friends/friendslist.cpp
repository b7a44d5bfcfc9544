// The friends dialog and its list: the dialog holds the list while the
// client is logged in to the login service (the re-authentication panel
// otherwise); the list holds the status header and the five groups, follows
// the friend module's notifications and carries out the groups' requests.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/friends/friends.h"
#include "qm/ui/game/friends/friendsint.h"
#include "qm/ui/uihooks.h"

namespace {

// The dialog expects to be the only one of its kind: the count is checked against zero at creation
// and again at its end.
unsigned s_instanceCount = 0;
// Codes are unique among the children of one frame only, so the dialog's list, the list's view and
// the page's items can all use 0.
const unsigned CHILD_LIST = 0, CHILD_REAUTH = 1, CHILD_VIEW = 0, CHILD_ITEMS = 0;
const FrameVec2 DEFAULT_SIZE = {300, 420};
// Used twice: the page registers for these broadcasts, and FriendsPageProc passes the same ones to
// Notified. A message added here also needs a case there.
const unsigned LIST_NOTIFICATIONS[] = {UI_MSG_FRIEND_ADDED, UI_MSG_FRIEND_FAILED, UI_MSG_FRIEND_REMOVED,
                                       UI_MSG_FRIEND_CHANGED};

// Declared early because CFriendsList names it as the procedure of the view's page, above its
// definition.
int FriendsPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The view's page: the frame list of the header and the groups.
class CFriendsPage : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId list = FrameCreate(m_frameId, 0x300, CHILD_ITEMS, CtlFrameListProc, 0, L"Items");
        CtlFrameListAddItem(list, {0, FRIENDS_CODE_STATUS, GmFriendsStatusProc, 0});
        // Each group gets the address of the loop counter and copies the number in its OnCreate.
        // The code is the group plus FRIENDS_CODE_GROUP0, so group 2 is item 4.
        for (unsigned group = 0; group < FRIENDS_GROUPS; ++group)
            CtlFrameListAddItem(list, {0, FRIENDS_CODE_GROUP0 + group, GmFriendsGroupProc, (uintptr_t)&group});
        unsigned cursor = 0, count = 0;
        // The cursor starts at 0 and is moved on by each call; a null entry ends the walk. The
        // groups must exist by now, since Add sends straight to their frames.
        while (const FriendEntry* entry = FriendFindByKey(&cursor)) {
            Add(*entry);
            ++count;
        }
        // The groups were created with their fields off, so this first call is what brings the add
        // fields up, even where there are no entries.
        UpdateFields();
        for (unsigned msg : LIST_NOTIFICATIONS)
            FrameRegisterBroadcast(m_frameId, msg);
        LogPrintf(LOG_INFO, "Friends: %u entries", count);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // The frame list fills the whole page, and OnMeasure passes its wish on, so the page is as
        // high as its groups need.
        FrameSetRect(Page(), {0, 0}, {l.clientWidth, l.clientHeight});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = FrameMeasure(Page(), {m.innerWidth, 0});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Group notifications come wrapped by the frame list, as entry notifications do inside a
        // group. The status header's are filtered out below by their code.
        if (n->childId != CHILD_ITEMS || n->notifyId != FRAME_NOTIFY_EX || !n->notifyParam)
            return;
        const FrameMsgNotify& relayed = *(const FrameMsgNotify*)n->notifyParam;
        if (relayed.childId < FRIENDS_CODE_GROUP0 || relayed.childId >= FRIENDS_CODE_GROUP0 + FRIENDS_GROUPS ||
            relayed.notifyId != FRIENDS_NOTIFY_NAME || !relayed.notifyParam)
            return;
        // Points into the sending group's buffer, so it must be used before this call returns.
        const wchar_t* name = (const wchar_t*)relayed.notifyParam;
        const unsigned code = relayed.childId;
        // Codes 2 and 3, the two friend groups, mean friends. Beyond them the group number equals
        // the category: code 4 gives 2, which FriendsGroupFor maps back to group 2.
        const unsigned category = code <= FRIENDS_CODE_GROUP0 + 1 ? FRIEND_CATEGORY_FRIEND : code - FRIENDS_CODE_GROUP0;
        // A name already in the list is moved and not added a second time, so an ignored player
        // typed into the friend field changes category.
        if (const FriendEntry* entry = FriendFindByName(name)) {
            LogPrintf(LOG_INFO, "Friends: moving an entry to category %u", category);
            FriendMove(entry->id, category);
        } else {
            LogPrintf(LOG_INFO, "Friends: adding a name to category %u", category);
            FriendAdd(name, name, category);
        }
    }
    // What the friend module reports changes the groups; the requests made above do not touch them
    // directly. In each case that alters the entries, the order is entries, then limits, then
    // reset, so that the reset frees the fields by the new limits.
    void Notified(unsigned msg, const void* p1) {
        switch (msg) {
        case UI_MSG_FRIEND_ADDED:
            ASSERT_TEXT(p1, "msg.data");
            Add(*(const FriendEntry*)p1);
            UpdateFields();
            ResetFields(true);
            break;
        // Frees the fields but keeps the typed name, so that it can be corrected and sent again.
        case UI_MSG_FRIEND_FAILED: ResetFields(false); break;
        case UI_MSG_FRIEND_REMOVED:
            // For this message the parameter is the entry id itself, carried in the pointer.
            Remove((uint32_t)(uintptr_t)p1);
            UpdateFields();
            ResetFields(true);
            break;
        case UI_MSG_FRIEND_CHANGED: {
            ASSERT_TEXT(p1 && ((const FriendChangeNote*)p1)->entry, "msg.data");
            const FriendEntry& entry = *((const FriendChangeNote*)p1)->entry;
            // Removed and added again because a change of category or status can put the entry in
            // another group, and a new alias can change its place in the order. Add alone would
            // skip an id the group already lists.
            Remove(entry.id);
            Add(entry);
            UpdateFields();
            ResetFields(true);
            break;
        }
        default: break;
        }
    }

private:
    FrameId Page() const { return FrameGetChild(m_frameId, CHILD_ITEMS); }
    FrameId Group(unsigned group) const { return CtlFrameListGetItemFrameId(Page(), FRIENDS_CODE_GROUP0 + group); }
    void Add(const FriendEntry& entry) {
        // An entry of a category no group shows is left out without a message.
        const unsigned group = FriendsGroupFor(entry.category, entry.status);
        if (group < FRIENDS_GROUPS)
            FrameSendMsg(Group(group), FRIENDS_GROUP_MSG_ADD, (void*)&entry, nullptr);
    }
    // Sent to every group, as the one that holds the entry may no longer follow from its present
    // category and status. Groups that do not list the id ignore it.
    void Remove(uint32_t id) {
        for (unsigned group = 0; group < FRIENDS_GROUPS; ++group)
            FrameSendMsg(Group(group), FRIENDS_GROUP_MSG_REMOVE, (void*)(uintptr_t)id, nullptr);
    }
    // A field is offered only while its category is below its limit; at the limit the comparison
    // is false, the group receives null and hides the field. Groups without a field get no ENABLE
    // and so show only while they have entries.
    void UpdateFields() {
        for (unsigned group = 0; group < FRIENDS_GROUPS; ++group) {
            const uint32_t flags = FriendsGroupOf(group).flags;
            if (flags & FRIENDS_GROUP_ADD_FRIEND)
                FrameSendMsg(Group(group), FRIENDS_GROUP_MSG_ENABLE,
                             (void*)(uintptr_t)(FriendGetCategoryCount(FRIEND_CATEGORY_FRIEND) < FRIEND_MAX_FRIENDS),
                             nullptr);
            else if (flags & FRIENDS_GROUP_ADD_IGNORED)
                FrameSendMsg(Group(group), FRIENDS_GROUP_MSG_ENABLE,
                             (void*)(uintptr_t)(FriendGetCategoryCount(FRIEND_CATEGORY_IGNORED) < FRIEND_MAX_IGNORED),
                             nullptr);
        }
    }
    // Goes to each group that has a field, since the answer does not say which field asked.
    void ResetFields(bool clear) {
        for (unsigned group = 0; group < FRIENDS_GROUPS; ++group)
            if (FriendsGroupOf(group).flags & (FRIENDS_GROUP_ADD_FRIEND | FRIENDS_GROUP_ADD_IGNORED))
                FrameSendMsg(Group(group), FRIENDS_GROUP_MSG_RESET, (void*)(uintptr_t)clear, nullptr);
    }
};

class CFriendsList : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId view = FrameCreate(m_frameId, 0x20080, CHILD_VIEW, UiCtlViewProc, 0, L"View");
        // The view makes the page from FriendsPageProc, so the groups are children of the page and
        // not of this frame.
        CtlViewCreatePage(view, {0, FriendsPageProc, 0});
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_VIEW), {0, 0}, {l.clientWidth, l.clientHeight});
    }
};

class CFriends : public CUiCtl {
public:
    void OnCreate(void*) override {
        ASSERT_TEXT(!s_instanceCount++, "!s_instanceCount++");
        FrameVec2 position, size, parentSize;
        FrameGetGeometry(FrameGetParent(m_frameId), &position, &size, &parentSize, nullptr);
        // Centres the dialog in its parent: a parent of 1000 by 700 gives (350, 140). In a parent
        // smaller than the dialog the offset stops at 0 and does not turn negative.
        FrameSetAnchoredRect(m_frameId,
                             {std::max(0.0f, (size.x - DEFAULT_SIZE.x) / 2), std::max(0.0f, (size.y - DEFAULT_SIZE.y) / 2)},
                             DEFAULT_SIZE, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
        // The login state is read as the dialog opens: reopening it after a
        // new login brings the list back.
        if (NetCliIsLoggedIn()) {
            FrameCreate(m_frameId, 0x80, CHILD_LIST, GmFriendsListProc, 0, L"List");
        } else if (const FrameProc reauth = UiGetHooks().reauthProc) {
            // The panel comes from a hook. If none is set, the dialog stays without a body.
            FrameCreate(m_frameId, 0x80, CHILD_REAUTH, reauth, 0, L"Reauth");
            LogPrintf(LOG_INFO, "Friends: not logged in, the re-authentication panel");
        }
    }
    void OnDestroy() override { ASSERT_TEXT(!--s_instanceCount, "!--s_instanceCount"); }
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = DEFAULT_SIZE; }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // OnCreate makes at most one of the two, and whichever is there fills the dialog.
        for (unsigned code : {CHILD_LIST, CHILD_REAUTH})
            if (const FrameId body = FrameGetChild(m_frameId, code))
                FrameSetRect(body, {0, 0}, {l.clientWidth, l.clientHeight});
    }
};

}  // namespace

namespace {

int FriendsPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    default: break;
    }
    // Taken out before the shared instance handling. A broadcast that finds no page instance is
    // dropped, but still counts as handled.
    for (unsigned msg : LIST_NOTIFICATIONS)
        if (hdr->msgId == msg) {
            if (hdr->param && *hdr->param)
                UiCtlInstance::Ptr<CFriendsPage>(*hdr)->Notified(msg, p1);
            return 0;
        }
    return UiCtlInstanceProc<CFriendsPage>(hdr, p1, p2);
}

}  // namespace

int GmFriendsListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CFriendsList>(hdr, p1, p2);
}

int GmFriendsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CFriends>(hdr, p1, p2);
}
