// A group of the list: a collapsible header over a selecting list of
// entries, guides first and then by name. Whether a header's group is open
// is remembered for the rest of the run.
#include <algorithm>
#include <string>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlgroupheader.h"
#include "qm/ui/game/quest/questint.h"

namespace {

// Runs one group of the list and links its entries' selection to the log around it. Requests come
// in through QuestEntryGroupProc; news from the header and the entry list comes up through
// OnChildNotify, which turns it into the group's own notifications with an entry's tag. The open
// state lives outside the groups in one static list, keyed by header, so a group made again later
// finds it. OnCreate looks the header up, which also enters it, and a later toggle depends on
// that.
const unsigned HEADER_STYLES = 0x300, ENTRIES_STYLES = 0x300;
const unsigned NAME_CHARS = 100;
const float HEADER_HEIGHT = 21;  // the header's own form

// The groups' open state by coded header text, for the whole run.
struct OpenState {
    std::wstring header;
    bool open;
};
std::vector<OpenState>& OpenStates() {
    static std::vector<OpenState> s_states;
    return s_states;
}
// The pointer leads into the vector, so it holds good until the next new header is added. Null
// means the header has not been seen yet.
OpenState* FindState(const wchar_t* header) {
    for (OpenState& s : OpenStates())
        if (s.header == header)
            return &s;
    return nullptr;
}

// A frame id of zero, as for an item that is not in the list, gives QUEST_TAG_NONE.
QuestTag EntryTag(FrameId entry) {
    QuestTag tag = QUEST_TAG_NONE;
    if (entry)
        FrameSendMsg(entry, QUEST_ENTRY_MSG_GET_TAG, nullptr, &tag);
    return tag;
}

// Text of an entry's or group's name by its message, for the orders.
std::wstring NameOf(FrameId frame, unsigned msg) {
    TArray<wchar_t> text;
    text.Reserve(NAME_CHARS, 0);
    FrameSendMsg(frame, msg, nullptr, &text);
    // A name without text becomes an empty string, which sorts before all other names.
    return text.Count() ? std::wstring(text.Ptr()) : std::wstring();
}

// Nonzero means that a belongs after b. A guide against a plain quest gives 0 and the reverse
// gives 1, so guides lead. Equal names give 0 both ways. Names compare by character value, so "Z"
// comes before "a".
unsigned CompareEntries(FrameId a, FrameId b) {
    uint32_t guideA = 0, guideB = 0;
    FrameSendMsg(a, QUEST_ENTRY_MSG_IS_GUIDE, nullptr, &guideA);
    FrameSendMsg(b, QUEST_ENTRY_MSG_IS_GUIDE, nullptr, &guideB);
    if (guideA != guideB)
        return !guideA;
    return NameOf(a, QUEST_ENTRY_MSG_GET_NAME).compare(NameOf(b, QUEST_ENTRY_MSG_GET_NAME)) > 0;
}

class CQuestEntryGroup : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        const QuestGroupCreate& create = *(const QuestGroupCreate*)*(const uintptr_t*)createParam;
        // Copied before the header child is made, because that child is given a pointer to this
        // copy.
        m_header = create.header;
        m_sortCode = create.sortCode;
        FrameCreate(m_frameId, HEADER_STYLES, QUEST_GROUP_CHILD_HEADER, UiCtlGroupHeaderProc,
                    (uintptr_t)m_header.c_str(), L"Header");
        const FrameId entries =
            FrameCreate(m_frameId, ENTRIES_STYLES, QUEST_GROUP_CHILD_ENTRIES, CtlFrameListSelectProc, 0, L"Entries");
        // Set while the list is still empty, so the order applies from the first entry on.
        CtlFrameListSetSortHandler(entries, CompareEntries);
        const bool open = QuestGroupIsOpen(m_header.c_str());
        FrameSendMsg(Header(), UI_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)open, nullptr);
        FrameShow(entries, open);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == QUEST_GROUP_CHILD_HEADER) {
            if (n->notifyId == UI_GROUP_HEADER_NOTIFY_TOGGLED)
                Open(n->notifyParam != 0);
            else if (n->notifyId == UI_GROUP_HEADER_NOTIFY_READY)
                FrameNotify(m_frameId, QUEST_GROUP_NOTIFY_RESORT, 0, nullptr);
            return;
        }
        if (n->childId != QUEST_GROUP_CHILD_ENTRIES)
            return;
        switch (n->notifyId) {
        case CTL_FRAMELIST_NOTIFY_SELECTED: {
            if (m_selectingFirst)
                return;  // the group raises the selection itself
            // The group asks to be selected before it reports the tag. Should the parent answer
            // with QUEST_GROUP_MSG_SELECTED, Selected finds the entry already chosen and does
            // nothing.
            FrameNotify(m_frameId, QUEST_GROUP_NOTIFY_SELECT_ME, 0, nullptr);
            // The parent may destroy the group while it handles that notification, and then no tag
            // is reported.
            if (!FrameIsValid(m_frameId) || FrameIsDestroying(m_frameId))
                return;
            const QuestTag tag = EntryTag(CtlFrameListGetItemFrameId(Entries(), (unsigned)n->notifyParam));
            // The tag is a local variable, so a receiver has to copy it before returning.
            FrameNotify(m_frameId, QUEST_GROUP_NOTIFY_SELECTED, (uintptr_t)&tag, nullptr);
            break;
        }
        case CTL_FRAMELIST_NOTIFY_DESELECTED: {
            const QuestTag tag = EntryTag(CtlFrameListGetItemFrameId(Entries(), (unsigned)n->notifyParam));
            FrameNotify(m_frameId, QUEST_GROUP_NOTIFY_DESELECTED, (uintptr_t)&tag, nullptr);
            break;
        }
        case FRAME_NOTIFY_EX: {
            // The entry's own notification comes wrapped in the list's: the parameter points to
            // the original, whose childId is the item code that the new sort needs.
            const FrameMsgNotify* item = (const FrameMsgNotify*)n->notifyParam;
            if (item && item->notifyId == QUEST_ENTRY_NOTIFY_NAME_READY)
                FrameSendMsg(Entries(), CTL_FRAMELIST_MSG_RESORT_ITEM, (void*)(uintptr_t)item->childId, nullptr);
            break;
        }
        default: break;
        }
    }
    // The header takes the upper edge and the entries the rest below it. In a client area from 0
    // to 100 with a header of 21, the header sits at 79 and the entries fill 0 to 79.
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float width = c.x1 - c.x0;
        const float header = HeaderHeight(width);
        FrameSetRect(Header(), {c.x0, c.y1 - header}, {width, header});
        if (FrameIsShown(Entries()))
            FrameSetRect(Entries(), {c.x0, c.y0}, {width, c.y1 - c.y0 - header});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        float height = HeaderHeight(m.innerWidth);
        // A closed group is as tall as its header alone.
        if (FrameIsShown(Entries()))
            height += FrameMeasure(Entries(), {m.innerWidth, 0}).y;
        *m.result = {m.innerWidth, height};
    }

    // The group list's selection comes to this group: its first entry when none is.
    void Selected() {
        unsigned selected = 0;
        // An entry that is already selected stays so, and nothing is notified.
        if (CtlFrameListGetSelection(Entries(), &selected))
            return;
        unsigned code = 0;
        // An empty group has nothing to select and stays silent.
        if (!CtlFrameListGetItem(Entries(), CTL_FRAMELIST_RELATION_FIRST, 0, &code))
            return;
        m_selectingFirst = true;
        CtlFrameListSelectItem(Entries(), code);
        m_selectingFirst = false;
        // Reports the tag here, since OnChildNotify kept quiet while the flag was set.
        const QuestTag tag = EntryTag(CtlFrameListGetItemFrameId(Entries(), code));
        FrameNotify(m_frameId, QUEST_GROUP_NOTIFY_SELECTED, (uintptr_t)&tag, nullptr);
    }
    // A tag that is already in the list is passed over, so adding it twice leaves one entry.
    void Add(const QuestTag& tag) {
        const unsigned code = QuestEntryCode(tag);
        if (CtlFrameListGetItemFrameId(Entries(), code))
            return;
        const FrameProc proc = tag.questType == QUEST_TYPE_MISSION ? QuestMissionEntryProc : QuestChallengeEntryProc;
        // The tag's address is just lent for the creation; a quest's entry copies the id out of
        // it.
        CtlFrameListAddItem(Entries(), {0, code, proc, (uintptr_t)&tag});
    }
    QuestTag SelectedTag() {
        unsigned code = 0;
        if (!CtlFrameListGetSelection(Entries(), &code))
            return QUEST_TAG_NONE;
        return EntryTag(CtlFrameListGetItemFrameId(Entries(), code));
    }
    // A tag that is not in this group is passed over, but it must still be one that QuestEntryCode
    // accepts.
    void Remove(const QuestTag& tag) {
        const unsigned code = QuestEntryCode(tag);
        if (CtlFrameListGetItemFrameId(Entries(), code))
            FrameSendMsg(Entries(), CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)code, nullptr);
    }
    void Select(const QuestTag& tag) {
        CtlFrameListSelectItem(Entries(), QuestEntryCode(tag));
        // Sent whatever the list did, so the group also asks for selection when the entry was
        // already the selected one.
        FrameNotify(m_frameId, QUEST_GROUP_NOTIFY_SELECT_ME, 0, nullptr);
    }
    FrameId Header() const { return FrameGetChild(m_frameId, QUEST_GROUP_CHILD_HEADER); }
    // Layout and measure both take the height from here and so agree. A measured 18 becomes 21,
    // while 30 stays 30.
    float HeaderHeight(float width) const { return std::max(HEADER_HEIGHT, FrameMeasure(Header(), {width, 0}).y); }
    FrameId Entries() const { return FrameGetChild(m_frameId, QUEST_GROUP_CHILD_ENTRIES); }

    std::wstring m_header;
    unsigned m_sortCode = 0;

private:
    void Open(bool open) {
        // Visibility changes first, because layout and measure decide by FrameIsShown whether the
        // entries take up room.
        FrameShow(Entries(), open);
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
        QuestGroupRememberOpen(m_header.c_str(), open);
    }
    // True while Selected picks the first entry. Without it the list's notification would send
    // QUEST_GROUP_NOTIFY_SELECT_ME from a group that is just being selected, and the tag would be
    // reported twice.
    bool m_selectingFirst = false;
};

}  // namespace

// More than a query: an unknown header is entered as open, so new groups start unfolded.
bool QuestGroupIsOpen(const wchar_t* header) {
    if (const OpenState* s = FindState(header))
        return s->open;
    OpenStates().push_back({header, true});
    return true;
}

void QuestGroupRememberOpen(const wchar_t* header, bool open) {
    OpenState* s = FindState(header);
    // The header must have gone through QuestGroupIsOpen before; an unknown one is not added here.
    ASSERT_TEXT(s, "staticData");
    s->open = open;
}

int QuestEntryGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    default: break;
    }
    // Tests the messages as a number range, so one numbered outside DESELECT to SELECT does not
    // reach the switch. Without an instance they go on to the general procedure.
    if (hdr->msgId >= QUEST_GROUP_MSG_DESELECT && hdr->msgId <= QUEST_GROUP_MSG_SELECT && hdr->param && *hdr->param) {
        CQuestEntryGroup* group = UiCtlInstance::Ptr<CQuestEntryGroup>(*hdr);
        switch (hdr->msgId) {
        case QUEST_GROUP_MSG_DESELECT: CtlFrameListClearSelection(group->Entries()); return 0;
        case QUEST_GROUP_MSG_SELECTED: group->Selected(); return 0;
        case QUEST_GROUP_MSG_ADD: group->Add(*(const QuestTag*)p1); return 0;
        case QUEST_GROUP_MSG_IS_EMPTY:
            ASSERT_TEXT(p2, "isEmpty");
            *(uint32_t*)p2 = CtlFrameListIsEmpty(group->Entries());
            return 0;
        case QUEST_GROUP_MSG_GET_NAME:
            ASSERT_TEXT(p2, "decodedNameText");
            // Passes the caller's array on, so the header fills it directly.
            FrameSendMsg(group->Header(), UI_GROUP_HEADER_MSG_GET_NAME, nullptr, p2);
            return 0;
        case QUEST_GROUP_MSG_GET_TAG:
            ASSERT_TEXT(p2, "questTag");
            *(QuestTag*)p2 = group->SelectedTag();
            return 0;
        case QUEST_GROUP_MSG_SORT_CODE:
            ASSERT_TEXT(p2, "sortCode");
            *(uint32_t*)p2 = group->m_sortCode;
            return 0;
        case QUEST_GROUP_MSG_REMOVE: group->Remove(*(const QuestTag*)p1); return 0;
        case QUEST_GROUP_MSG_SELECT: group->Select(*(const QuestTag*)p1); return 0;
        default: break;
        }
    }
    return UiCtlInstanceProc<CQuestEntryGroup>(hdr, p1, p2);
}

// Group order: by sort code, then by the displayed header.
unsigned QuestCompareGroups(FrameId a, FrameId b) {
    uint32_t codeA = 0, codeB = 0;
    FrameSendMsg(a, QUEST_GROUP_MSG_SORT_CODE, nullptr, &codeA);
    FrameSendMsg(b, QUEST_GROUP_MSG_SORT_CODE, nullptr, &codeB);
    // Nonzero puts a behind b: codes 2 and 1 give 1, so the group with code 1 comes first. Groups
    // with equal codes go by displayed text, which is why a header that becomes ready makes its
    // group ask to be sorted again.
    if (codeA != codeB)
        return codeA > codeB;
    return NameOf(a, QUEST_GROUP_MSG_GET_NAME).compare(NameOf(b, QUEST_GROUP_MSG_GET_NAME)) > 0;
}
