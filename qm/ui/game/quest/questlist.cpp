// The list page: the groups in order, each made by the first tag of its
// header and removed with its last entry; the groups' selections become the
// page's two notifications to the log.
#include <string>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliquest.h"
#include "qm/const/constmission.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/quest/questint.h"

namespace {

// Sorts quest tags into groups and keeps one frame list item per group header. A tag comes in
// through QuestListProc, QuestGroupOf turns it into a header and a sort code, CodeOf turns the
// header into a child code, and the tag is then sent to the group frame with that code. In the
// other direction, a group's notification arrives wrapped in one from the frame list and is passed
// up in the page's own terms. A tag has to be added before it is selected, because Select asserts
// that its group exists.
const unsigned GROUPS_STYLES = 0x380;
const unsigned CHILD_GROUPS = 0;
const unsigned TEXT_MISSION_GROUP = 1123, TEXT_MISSION_ENTRY = 1122, TEXT_PRIMARY = 1124, TEXT_GROUP = 1125,
               TEXT_CHAPTER = 71288;

const wchar_t* WithGroupText(unsigned id, const wchar_t* groupText) {
    // An empty group text is replaced by a coded literal, so the segment is given coded text in
    // both cases. The text is read at [0] and must not be null; the empty element ends the
    // parameter list.
    const TextParam p[] = {{TEXT_PARAM_SEGMENT1, 0, groupText[0] ? groupText : TextEncodeLiteral(L"")}, {}};
    return TextEncodeParams(id, p);
}

// The current mission's name; between maps the mission entry's own name.
const wchar_t* MissionHeader() {
    const unsigned mission = MissionCliGetMission();
    // Also keeps an out-of-range mission number from reaching ConstMissionGetClientData below.
    if (mission >= MISSIONS)
        return TextEncodeId(TEXT_MISSION_ENTRY);
    const TextParam p[] = {
        {TEXT_PARAM_SEGMENT1, 0, TextEncodeId(ConstMissionGetClientData(mission).words[CONST_MISSION_WORD_NAME])}, {}};
    return TextEncodeParams(TEXT_MISSION_GROUP, p);
}

class CQuestList : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId groups = FrameCreate(m_frameId, GROUPS_STYLES, CHILD_GROUPS, CtlFrameListSelectProc, 0, L"Groups");
        // Set while the list is still empty, so the first group added is already placed by this
        // order.
        CtlFrameListSetSortHandler(groups, QuestCompareGroups);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Group notifications come nested: the outer one is from the frame list, and its parameter
        // points to the group's own. Anything else is ignored.
        if (n->childId != CHILD_GROUPS || n->notifyId != FRAME_NOTIFY_EX || !n->notifyParam)
            return;
        const FrameMsgNotify& g = *(const FrameMsgNotify*)n->notifyParam;
        switch (g.notifyId) {
        case QUEST_GROUP_NOTIFY_DESELECTED:
            FrameNotify(m_frameId, QUEST_LIST_NOTIFY_DESELECTED, g.notifyParam, nullptr);
            break;
        case QUEST_GROUP_NOTIFY_SELECTED: FrameNotify(m_frameId, QUEST_LIST_NOTIFY_SELECTED, g.notifyParam, nullptr); break;
        case QUEST_GROUP_NOTIFY_RESORT:
            // Here g.childId is the code the group was added under, so just that item is placed
            // anew.
            FrameSendMsg(Groups(), CTL_FRAMELIST_MSG_RESORT_ITEM, (void*)(uintptr_t)g.childId, nullptr);
            break;
        default: break;
        }
    }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        FrameSetRect(Groups(), {c.x0, c.y0}, {c.x1 - c.x0, c.y1 - c.y0});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = FrameMeasure(Groups(), {m.innerWidth, 0});
    }

    void Add(const QuestTag& tag) {
        QuestGroupKey key;
        // A challenge whose name the client can't supply has no group, and its tag is dropped
        // without a message.
        if (!QuestGroupOf(tag, &key))
            return;
        const unsigned code = CodeOf(key);
        FrameId group = CtlFrameListGetItemFrameId(Groups(), code);
        if (!group) {
            // Both the struct and the header it points to live on this stack frame, so a group has
            // to take what it needs from them while it is being created.
            const QuestGroupCreate create = {key.header.c_str(), key.sortCode};
            group = CtlFrameListAddItem(Groups(), {0, code, QuestEntryGroupProc, (uintptr_t)&create});
        }
        FrameSendMsg(group, QUEST_GROUP_MSG_ADD, (void*)&tag, nullptr);
    }
    QuestTag Selected() {
        // Stays the answer when no group is selected.
        QuestTag tag = QUEST_TAG_NONE;
        unsigned code = 0;
        if (CtlFrameListGetSelection(Groups(), &code))
            FrameSendMsg(CtlFrameListGetItemFrameId(Groups(), code), QUEST_GROUP_MSG_GET_TAG, nullptr, &tag);
        return tag;
    }
    void Remove(const QuestTag& tag) {
        unsigned code = 0;
        // The tag goes to each group in turn instead of through QuestGroupOf, which needs the
        // challenge's name and fails once the client no longer has it.
        FrameId group = CtlFrameListGetItem(Groups(), CTL_FRAMELIST_RELATION_FIRST, 0, &code);
        while (group) {
            unsigned next = 0;
            // Fetched before the removal below, because the step to the next item starts from this
            // group's code, which is gone once the item is removed. After the last group it is 0
            // and ends the loop.
            const FrameId following = CtlFrameListGetItem(Groups(), CTL_FRAMELIST_RELATION_NEXT, code, &next);
            FrameSendMsg(group, QUEST_GROUP_MSG_REMOVE, (void*)&tag, nullptr);
            uint32_t empty = 0;
            FrameSendMsg(group, QUEST_GROUP_MSG_IS_EMPTY, nullptr, &empty);
            if (empty)
                FrameSendMsg(Groups(), CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)code, nullptr);
            group = following;
            code = next;
        }
    }
    void Select(const QuestTag& tag) {
        QuestAssertType(tag);
        // QUEST_TYPES is the type of the none tag, so selecting "none" clears the selection.
        if (tag.questType == QUEST_TYPES) {
            CtlFrameListClearSelection(Groups());
            return;
        }
        QuestGroupKey key;
        const FrameId group = QuestGroupOf(tag, &key) ? CtlFrameListGetItemFrameId(Groups(), CodeOf(key)) : 0;
        ASSERT_TEXT(group, "groupFrame");
        FrameSendMsg(group, QUEST_GROUP_MSG_SELECT, (void*)&tag, nullptr);
    }

private:
    FrameId Groups() const { return FrameGetChild(m_frameId, CHILD_GROUPS); }
    // Each header its own child code, for the page's life.
    unsigned CodeOf(const QuestGroupKey& key) {
        // The code is the header's index: the first header seen gets 0, the second 1. Headers are
        // not erased when their group goes, so a group made again gets its old code back and no
        // two headers share one.
        for (unsigned i = 0; i < m_headers.size(); ++i)
            if (m_headers[i] == key.header)
                return i;
        m_headers.push_back(key.header);
        return (unsigned)m_headers.size() - 1;
    }
    std::vector<std::wstring> m_headers;
};

}  // namespace

// Works out the group from the tag's type or the challenge's flags. The none tag is a caller's
// error here; false means the challenge has no name to read, and *out is then untouched.
bool QuestGroupOf(const QuestTag& tag, QuestGroupKey* out) {
    QuestAssertType(tag);
    if (tag.questType == QUEST_TYPE_MISSION) {
        *out = {0, MissionHeader()};
        return true;
    }
    ASSERT(tag.questType == QUEST_TYPE_CHALLENGE);
    CharCliChallengeName name;
    if (!CharCliChallengeGetName(tag.id, &name))
        return false;
    // The first flag that matches wins, so a challenge with both the mission flag and GROUP_1 gets
    // sort code 0, not 1. It then has the same header as the mission's own tag and shares its
    // group.
    if (name.flags & CHAR_CHALLENGE_FLAG_MISSION)
        *out = {0, MissionHeader()};
    else if (name.flags & CHAR_CHALLENGE_FLAG_GROUP_1)
        *out = {1, TextEncodeId(TEXT_PRIMARY)};
    else if (name.flags & CHAR_CHALLENGE_FLAG_GROUP_2)
        *out = {2, WithGroupText(TEXT_CHAPTER, name.groupText)};
    else
        *out = {3, WithGroupText(TEXT_GROUP, name.groupText)};
    return true;
}

int QuestListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    default: break;
    }
    // The range test relies on ADD being the lowest and SELECT the highest of the list's messages.
    // Without an instance, before creation or after destruction, they go on to UiCtlInstanceProc
    // instead of being used on a null object.
    if (hdr->msgId >= QUEST_LIST_MSG_ADD && hdr->msgId <= QUEST_LIST_MSG_SELECT && hdr->param && *hdr->param) {
        CQuestList* list = UiCtlInstance::Ptr<CQuestList>(*hdr);
        switch (hdr->msgId) {
        case QUEST_LIST_MSG_ADD: list->Add(*(const QuestTag*)p1); return 0;
        case QUEST_LIST_MSG_SELECTED:
            ASSERT_TEXT(p2, "questTag");
            *(QuestTag*)p2 = list->Selected();
            return 0;
        case QUEST_LIST_MSG_REMOVE: list->Remove(*(const QuestTag*)p1); return 0;
        case QUEST_LIST_MSG_SELECT: list->Select(*(const QuestTag*)p1); return 0;
        default: break;
        }
    }
    return UiCtlInstanceProc<CQuestList>(hdr, p1, p2);
}
