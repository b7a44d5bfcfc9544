// The skill list control: the owner's entries sorted into groups by the
// account's sort method and shown in its view, one selection, the groups'
// remembered open states, and the drags of its entries passed to the owner.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/game/controls/gmctlsklistint.h"

namespace {

// Shows the owner's entries as a frame list of groups, where each group frame holds its own
// entries and this control keeps only the agent, options, kind, sort method and view. Messages
// enter through GmCtlSkillListProc, which finds the CList and calls it; an entry's group is always
// computed from the current sort method and agent, so a change that alters the grouping has to
// rebuild through Regroup. Notifications from the groups go up to the owner, except toggles, which
// go to the skill list context and return as a broadcast. Preference broadcasts keep the sort
// method and view in step with the account.
const unsigned SORT_NONE = SKILL_LIST_SORT_METHODS, OPTIONS_ALL = 0xFFFFFFFF;
const int SCROLL_STEP = 64;
const float CAPTION_TOP = 4, BELOW_BUTTONS = 2;
const unsigned PREF_FLAG_SKILL_FILTER = 53;
const unsigned UI_MSG_AGENT_ATTRIBUTES = 0x10000030, UI_MSG_AGENT_PROFESSIONS = 0x1000004e;
const unsigned BROADCASTS[] = {UI_MSG_AGENT_ATTRIBUTES, UI_MSG_AGENT_PROFESSIONS, PREF_MSG_FLAG_CHANGED,
                               PREF_MSG_VALUE_SET, UI_MSG_SKILL_LIST_GROUP_STATE};

// Groups in order: by sort code, then by the decoded header.
unsigned GroupAfter(FrameId a, FrameId b) {
    uint32_t sortA = 0, sortB = 0;
    FrameSendMsg(a, GM_SKLIST_GROUP_MSG_GET_SORT_CODE, nullptr, &sortA);
    FrameSendMsg(b, GM_SKLIST_GROUP_MSG_GET_SORT_CODE, nullptr, &sortB);
    TArray<wchar_t> textA, textB;
    FrameSendMsg(a, GM_SKLIST_GROUP_MSG_GET_TEXT, nullptr, &textA);
    FrameSendMsg(b, GM_SKLIST_GROUP_MSG_GET_TEXT, nullptr, &textB);
    const wchar_t* nameOrTextA = textA.Count() ? textA.Ptr() : L"";
    const wchar_t* nameOrTextB = textB.Count() ? textB.Ptr() : L"";
    if (sortA == sortB && !StrCmp(nameOrTextA, nameOrTextB))
        return FrameGetChildCode(a) > FrameGetChildCode(b);  // alike: in the order of their codes
    return GmCtlSkillListGroupAfter(sortA, nameOrTextA, sortB, nameOrTextB);
}

// Entries in order of their decoded names.
unsigned EntryAfter(FrameId a, FrameId b) {
    TArray<wchar_t> nameA, nameB;
    FrameSendMsg(a, GM_SKLIST_ENTRY_MSG_GET_NAME, nullptr, &nameA);
    FrameSendMsg(b, GM_SKLIST_ENTRY_MSG_GET_NAME, nullptr, &nameB);
    const wchar_t* nameOrTextA = nameA.Count() ? nameA.Ptr() : L"";
    const wchar_t* nameOrTextB = nameB.Count() ? nameB.Ptr() : L"";
    if (!StrCmp(nameOrTextA, nameOrTextB))
        return FrameGetChildCode(a) > FrameGetChildCode(b);  // copies in the order they were added
    return GmCtlSkillListEntryAfter(nameOrTextA, nameOrTextB);
}

class CList final : public CUiCtl {
public:
    AgentId m_agent = 0;
    // With every bit set, both option bits that OnBroadcast tests count as on until the owner
    // sends its own options.
    unsigned m_options = OPTIONS_ALL;
    unsigned m_prefType = GM_CTL_SKILL_LIST_PREF_NONE;
    // Lies outside the valid methods, so the first SetSortMethod in OnCreate is not mistaken for
    // no change. Add and Remove assert that it has been replaced.
    unsigned m_sortMethod = SORT_NONE;
    unsigned m_view = GM_SKLIST_VIEW_NONE;

    FrameId View() const { return FrameGetChild(m_frameId, GM_CTL_SKILL_LIST_CHILD_GROUPS); }
    // The groups are items of the page inside the scrolling view, not direct children of this
    // control, and each item's child code is its group code.
    FrameId Groups() const { return CtlViewGetPage(View()); }
    FrameId Group(uint32_t code) const { return CtlFrameListGetItemFrameId(Groups(), code); }
    unsigned Styles() const { return FrameTestStyles(m_frameId, GM_CTL_SKILL_LIST_STYLE_NO_CARD); }

    void OnCreate(void*) override {
        const FrameId view = FrameCreate(m_frameId, 0x20000, GM_CTL_SKILL_LIST_CHILD_GROUPS, UiCtlViewProc, 0);
        FramePushClass(view, UiCtlBorderProc, 0);
        CtlViewCreatePage(view, {0x8000, CtlFrameListSelectProc, 0});
        CtlViewSetScrollStep(view, SCROLL_STEP);
        FrameCreate(m_frameId, 0x80100, GM_CTL_SKILL_LIST_CHILD_CAPTION, CtlTextProc, 0);
        // The page must exist by now: the sort handler is set on it, and the setters below already
        // walk its groups.
        CtlFrameListSetSortHandler(Groups(), GroupAfter);
        // The stored value is clamped because SetSortMethod asserts its range; a stored 12 becomes
        // 7.
        SetSortMethod(std::min(PrefGetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD), SKILL_LIST_SORT_METHODS - 1));
        SetView(std::min(PrefGetValue(PREF_VALUE_SKILL_LIST_VIEW_MODE), SKILL_LIST_VIEW_MODES - 1));
        for (unsigned id : BROADCASTS)
            FrameRegisterBroadcast(m_frameId, id);
    }

    // The step to the next group starts from the current group's code, so fn must not remove the
    // group it is given.
    template <class F>
    void ForGroups(F fn) const {
        unsigned code = 0;
        FrameId group = CtlFrameListGetItem(Groups(), CTL_FRAMELIST_RELATION_FIRST, 0, &code);
        while (group) {
            fn(group, code);
            group = CtlFrameListGetItem(Groups(), CTL_FRAMELIST_RELATION_NEXT, code, &code);
        }
    }
    // One array is passed to every group in turn, so this relies on each group appending its
    // entries. The result follows the order of the groups, not the order in which the owner added
    // them.
    TArray<GmSkillListEntry> Collect() const {
        TArray<GmSkillListEntry> entries;
        entries.ReserveExtra(100);
        ForGroups([&](FrameId group, unsigned) {
            FrameSendMsg(group, GM_SKLIST_GROUP_MSG_GET_ENTRIES, nullptr, &entries);
        });
        return entries;
    }

    void Add(const GmSkillListEntry& entry) {
        ASSERT_TEXT(entry.skillId, "entry.skillId");
        ASSERT_TEXT(m_sortMethod < SKILL_LIST_SORT_METHODS, "m_groupingStrategy");
        const GmSkillListGroupKey key = GmCtlSkillListGroupOf(m_sortMethod, entry.skillId, m_agent);
        // Has to be read before a group is added, since the list counts as non-empty from then on.
        const bool wasEmpty = CtlFrameListIsEmpty(Groups());
        FrameId group = Group(key.code);
        if (!group) {
            TArray<wchar_t> title;
            GmCtlSkillListGroupTitle(m_sortMethod, entry.skillId, m_agent, &title);
            // The record and the title it points to live only until the end of this block, so the
            // group must take what it needs from them before then.
            const GmSkillListGroupCreate create = {key.sortCode, title.Ptr(), EntryAfter};
            const bool open = SkillListContextGetState(m_agent, m_prefType, m_sortMethod, key.code);
            group = CtlFrameListAddItem(Groups(), {Styles(), key.code, GmCtlSkillListGroupProc, (uintptr_t)&create});
            ASSERT_TEXT(group, "groupFrameId");
            // A new group learns its agent, view and open state before its first entry arrives.
            // Later changes reach it through SetAgent, SetView and ReapplyStates.
            FrameSendMsg(group, GM_SKLIST_GROUP_MSG_SET_AGENT, (void*)(uintptr_t)m_agent, nullptr);
            FrameSendMsg(group, GM_SKLIST_GROUP_MSG_SET_VIEW, (void*)(uintptr_t)m_view, nullptr);
            FrameSendMsg(group, GM_SKLIST_GROUP_MSG_SET_OPEN, (void*)(uintptr_t)open, nullptr);
        }
        FrameSendMsg(group, GM_SKLIST_GROUP_MSG_ADD, (void*)&entry, nullptr);
        // The first group of an empty list becomes the selected one. Selection asks only that
        // group for its entry.
        if (wasEmpty)
            CtlFrameListSelectItem(Groups(), key.code);
    }
    // Finds the group by computing the key again, which works only while sort method and agent
    // give the same key as when the entry was added. A skill whose group does not exist asserts
    // here, whereas CopyCount answers 0 and SelectSkill does nothing.
    void Remove(SkillId skill) {
        ASSERT_TEXT(m_sortMethod < SKILL_LIST_SORT_METHODS, "m_groupingStrategy");
        const uint32_t code = GmCtlSkillListGroupOf(m_sortMethod, skill, m_agent).code;
        const FrameId group = Group(code);
        ASSERT_TEXT(group, "groupFrameId");
        FrameSendMsg(group, GM_SKLIST_GROUP_MSG_REMOVE, (void*)(uintptr_t)skill, nullptr);
        uint32_t empty = 0;
        FrameSendMsg(group, GM_SKLIST_GROUP_MSG_IS_EMPTY, nullptr, &empty);
        // Empty groups must not stay behind: the list's own emptiness, which Add and the IS_EMPTY
        // message rely on, counts groups and not entries.
        if (empty)
            FrameSendMsg(Groups(), CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)code, nullptr);
    }
    // Looking in one group is enough, because the key depends on the skill and not on the entry's
    // flags, so all copies share a group.
    uint32_t CopyCount(SkillId skill) const {
        const FrameId group = Group(GmCtlSkillListGroupOf(m_sortMethod, skill, m_agent).code);
        uint32_t count = 0;
        if (group)
            FrameSendMsg(group, GM_SKLIST_GROUP_MSG_GET_COPIES, (void*)(uintptr_t)skill, &count);
        return count;
    }
    GmSkillListEntry Selection() const {
        unsigned code = 0;
        // Starts as zero, which is also the answer when no group is selected or the selected group
        // is gone.
        GmSkillListEntry e = {};
        if (CtlFrameListGetSelection(Groups(), &code))
            if (const FrameId group = Group(code))
                FrameSendMsg(group, GM_SKLIST_GROUP_MSG_GET_SELECTION, nullptr, &e);
        return e;
    }
    void SelectSkill(SkillId skill) {
        const FrameId group = Group(GmCtlSkillListGroupOf(m_sortMethod, skill, m_agent).code);
        if (group)
            FrameSendMsg(group, GM_SKLIST_GROUP_MSG_SELECT_SKILL, (void*)(uintptr_t)skill, nullptr);
    }
    // The selection and the entries are copied out first, because clearing the list removes the
    // frames that hold them. Each entry is then added under the current method and agent. The
    // selection is restored by skill, so if the second of two copies was selected, the first one
    // is afterwards.
    void Regroup() {
        const GmSkillListEntry selected = Selection();
        const TArray<GmSkillListEntry> entries = Collect();
        FrameSendMsg(Groups(), CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
        for (const GmSkillListEntry& e : entries)
            Add(e);
        if (selected.skillId)
            SelectSkill(selected.skillId);
    }
    void Reread() {
        for (const GmSkillListEntry& e : Collect())
            ASSERT_TEXT(e.skillId, "entry.skillId");
    }
    // Reads the remembered states without changing them. It is needed whenever the agent or the
    // kind changes, since both are part of what a state is remembered under.
    void ReapplyStates() {
        ForGroups([&](FrameId group, unsigned code) {
            const bool open = SkillListContextGetState(m_agent, m_prefType, m_sortMethod, code);
            FrameSendMsg(group, GM_SKLIST_GROUP_MSG_SET_OPEN, (void*)(uintptr_t)open, nullptr);
        });
    }
    void SetSortMethod(unsigned method) {
        ASSERT_TEXT(method < SKILL_LIST_SORT_METHODS, "sortMethod < SKILL_LIST_SORT_METHODS");
        if (method == m_sortMethod)
            return;
        // Must be set before Regroup, whose calls to Add compute their keys from it. Reading the
        // old groups first still works, because Selection and Collect use the codes the list holds
        // and not the method.
        m_sortMethod = method;
        Regroup();
    }
    void SetView(unsigned view) {
        ASSERT_TEXT(view < SKILL_LIST_VIEW_MODES, "viewMode < SKILL_LIST_VIEW_MODES");
        if (view == m_view)
            return;
        // Kept for groups that Add creates later. The view does not affect the grouping, so
        // existing groups are told and nothing is rebuilt.
        m_view = view;
        ForGroups([&](FrameId group, unsigned) {
            FrameSendMsg(group, GM_SKLIST_GROUP_MSG_SET_VIEW, (void*)(uintptr_t)view, nullptr);
        });
    }
    void SetAgent(AgentId agent) {
        if (agent == m_agent)
            return;
        m_agent = agent;
        Reread();
        ForGroups([&](FrameId group, unsigned) {
            FrameSendMsg(group, GM_SKLIST_GROUP_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
        });
        // Only grouping by profession depends on the user; with the other methods the groups stay
        // and just take the new agent.
        if (m_sortMethod == SKILL_LIST_SORT_PROFESSION)
            Regroup();
        // Open states are remembered per agent, so the groups that stayed still show those of the
        // previous one until this call.
        ReapplyStates();
    }
    // The owner gets the address of a local copy, which is valid only during the notification; it
    // must copy what it wants to keep. A zero entry reports that the selection was cleared.
    void Report(const GmSkillListEntry& entry) {
        GmSkillListEntry copy = entry;
        FrameNotify(m_frameId, GM_CTL_SKILL_LIST_NOTIFY_SELECTION, (uintptr_t)&copy, nullptr);
    }

    void OnChildNotify(const FrameMsgNotify* n) override {
        // Group notifications arrive wrapped: the view's notification carries the group's own one
        // as its parameter, and the childId in that inner record is the group code.
        if (n->childId != GM_CTL_SKILL_LIST_CHILD_GROUPS || n->notifyId != FRAME_NOTIFY_EX || !n->notifyParam)
            return;
        const FrameMsgNotify& g = *(const FrameMsgNotify*)n->notifyParam;
        switch (g.notifyId) {
        case GM_SKLIST_GROUP_NOTIFY_CLEARED: Report({}); break;
        case GM_SKLIST_GROUP_NOTIFY_DRAG_SIZE:
            // The data pointer is passed on unchanged, so what the owner writes lands directly in
            // the place the group supplied. The drag permission below works the same way.
            FrameNotify(m_frameId, GM_CTL_SKILL_LIST_NOTIFY_DRAG_SIZE, g.notifyParam, g.notifyData);
            break;
        case GM_SKLIST_GROUP_NOTIFY_DRAG_ALLOWED:
            FrameNotify(m_frameId, GM_CTL_SKILL_LIST_NOTIFY_DRAG_ALLOWED, g.notifyParam, g.notifyData);
            break;
        case GM_SKLIST_GROUP_NOTIFY_TOGGLED:
            // The group is not opened here. The context flips the state and broadcasts it, and the
            // handler in OnBroadcast then sets the group, so other lists showing the same agent,
            // kind and method follow too. A refused toggle sends no broadcast.
            SkillListContextToggleState(m_agent, m_prefType, m_sortMethod, g.childId);
            break;
        case GM_SKLIST_GROUP_NOTIFY_TEXT:
            // The header is part of the sort key, so a group whose text changes may have to move;
            // only that one item is sorted again.
            FrameSendMsg(Groups(), CTL_FRAMELIST_MSG_RESORT_ITEM, (void*)(uintptr_t)g.childId, nullptr);
            break;
        case GM_SKLIST_GROUP_NOTIFY_SELECTED: {
            const GmSkillListEntry* e = (const GmSkillListEntry*)g.notifyParam;
            ASSERT_TEXT(e && e->skillId, "selection.skillId");
            Report(*e);
            break;
        }
        default: break;
        }
    }
    void OnBroadcast(unsigned id, const void* data) {
        if (!data)
            return;
        // Each message handled below begins with a 32-bit value, an agent or a preference number,
        // so it can be read before the message is known.
        const uint32_t first = *(const uint32_t*)data;
        switch (id) {
        case UI_MSG_AGENT_ATTRIBUTES:
            if (first == m_agent && PrefGetFlag(PREF_FLAG_SKILL_FILTER))
                Reread();
            break;
        case UI_MSG_AGENT_PROFESSIONS:
            if (first == m_agent && m_sortMethod == SKILL_LIST_SORT_PROFESSION)
                Regroup();
            break;
        case PREF_MSG_FLAG_CHANGED:
            if (first == PREF_FLAG_SKILL_FILTER && (m_options & 1))
                Reread();
            break;
        case PREF_MSG_VALUE_SET: {
            const PrefMsg& pref = *(const PrefMsg*)data;
            if (pref.pref == PREF_VALUE_SKILL_LIST_FILTER_RARITY && (m_options & 2))
                Reread();
            else if (pref.pref == PREF_VALUE_SKILL_LIST_SORT_METHOD && pref.datum < SKILL_LIST_SORT_METHODS)
                SetSortMethod((unsigned)pref.datum);
            else if (pref.pref == PREF_VALUE_SKILL_LIST_VIEW_MODE && pref.datum < SKILL_LIST_VIEW_MODES)
                SetView((unsigned)pref.datum);
            break;
        }
        case UI_MSG_SKILL_LIST_GROUP_STATE: {
            const SkillListGroupState& s = *(const SkillListGroupState*)data;
            // All three must match, since the same group code means another group under a
            // different method. A group not shown here needs nothing: Add asks the context for its
            // state when it is created.
            if (s.agent == m_agent && s.prefType == m_prefType && s.sortMethod == m_sortMethod)
                if (const FrameId group = Group(s.groupCode))
                    FrameSendMsg(group, GM_SKLIST_GROUP_MSG_SET_OPEN, (void*)(uintptr_t)(s.open != 0), nullptr);
            break;
        }
        default: break;
        }
    }
    // The y axis points up, so y1 is the top edge. With a client from 0 to 300 and a caption 20
    // high, the caption sits at 276, the row takes 24, and the view gets 0 to 274 after the gap of
    // 2.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& msg = *(const FrameMsgLayout*)p1;
        FrameRect r = msg.client;
        if (r.x1 - r.x0 <= 0 || r.y1 - r.y0 <= 0)
            return;
        float row = 0;
        if (const FrameId caption = FrameGetChild(m_frameId, GM_CTL_SKILL_LIST_CHILD_CAPTION)) {
            const FrameVec2 size = FrameMeasure(caption, {r.x1 - r.x0, 0});
            FrameSetRect(caption, {r.x0, r.y1 - CAPTION_TOP - size.y}, size);
            row = std::max(row, size.y + CAPTION_TOP);
        }
        r.y1 -= row + BELOW_BUTTONS;
        // A client lower than the caption row would give a negative height: 20 high with a 20 high
        // caption leaves -6, which becomes 0.
        FrameSetRect(View(), {r.x0, r.y0}, {r.x1 - r.x0, std::max(0.0f, r.y1 - r.y0)});
    }
    void OnMeasure(void* p1) override {
        // Takes all the room offered; the view scrolls whatever does not fit.
        const FrameMsgMeasure& msg = *(const FrameMsgMeasure*)p1;
        *msg.result = {msg.innerWidth, msg.innerHeight};
    }
};

}  // namespace

int GmCtlSkillListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The list's own messages need the instance, so while the frame has none everything goes to
    // UiCtlInstanceProc, which also gets whatever the switch does not handle.
    if (hdr->param && *hdr->param) {
        CList* list = UiCtlInstance::Ptr<CList>(*hdr);
        const uintptr_t value = (uintptr_t)p1;
        switch (hdr->msgId) {
        case GM_CTL_SKILL_LIST_MSG_CLEAR: FrameSendMsg(list->Groups(), CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr); return 0;
        case GM_CTL_SKILL_LIST_MSG_ADD_ENTRY:
            ASSERT_TEXT(p1, "entry");
            list->Add(*(const GmSkillListEntry*)p1);
            return 0;
        case GM_CTL_SKILL_LIST_MSG_REMOVE_ENTRY: list->Remove((SkillId)value); return 0;
        case GM_CTL_SKILL_LIST_MSG_IS_EMPTY:
            ASSERT_TEXT(p2, "isEmpty");
            *(uint32_t*)p2 = CtlFrameListIsEmpty(list->Groups());
            return 0;
        case GM_CTL_SKILL_LIST_MSG_GET_SELECTION:
            ASSERT_TEXT(p2, "selection");
            *(GmSkillListEntry*)p2 = list->Selection();
            return 0;
        case GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT:
            ASSERT_TEXT(p2, "copyCount");
            *(uint32_t*)p2 = list->CopyCount((SkillId)value);
            return 0;
        case GM_CTL_SKILL_LIST_MSG_SELECT_SKILL: list->SelectSkill((SkillId)value); return 0;
        case GM_CTL_SKILL_LIST_MSG_SET_AGENT: list->SetAgent((AgentId)value); return 0;
        case GM_CTL_SKILL_LIST_MSG_SET_OPTIONS:
            if ((unsigned)value != list->m_options) {
                list->m_options = (unsigned)value;
                list->Reread();
            }
            return 0;
        case GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE:
            // The upper bound is included, because 5 is the valid value for a list of no kind.
            ASSERT(value <= GM_CTL_SKILL_LIST_PREF_NONE);
            if ((unsigned)value != list->m_prefType) {
                list->m_prefType = (unsigned)value;
                // The kind does not enter the group key, so the groups stay and only their open
                // states are read again.
                list->ReapplyStates();
            }
            return 0;
        case GM_CTL_SKILL_LIST_MSG_SET_CAPTION:
            // A null caption is shown as empty text. The layout is invalidated afterwards because
            // the caption's height decides how much is left for the view.
            CtlTextSetCodedText(FrameGetChild(hdr->frameId, GM_CTL_SKILL_LIST_CHILD_CAPTION),
                                p1 ? (const wchar_t*)p1 : L"");
            FrameInvalidateLayout(hdr->frameId);
            return 0;
        default:
            // Registered broadcasts arrive as ordinary messages from this number up. They end here
            // even when OnBroadcast has no case for them.
            if (hdr->msgId >= FRAME_MSG_UI_NOTIFY_FIRST) {
                list->OnBroadcast(hdr->msgId, p1);
                return 0;
            }
            break;
        }
    }
    return UiCtlInstanceProc<CList>(hdr, p1, p2);
}
