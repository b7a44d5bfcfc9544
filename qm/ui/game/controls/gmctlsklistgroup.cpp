// One collapsible group of a skill list: a header with the group's title
// and entry count, and a selecting list of its entries, a centred grid of
// icons or a column of detail rows. Copies of a skill are entries of their own.
#include <algorithm>
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/text/coded.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlgroupheader.h"
#include "qm/ui/game/controls/gmctlsklistint.h"

namespace {

// Takes the entry count as its number and the coded title as its segment; see RefreshHeader.
const unsigned TEXT_HEADER = 59833;
const float INDENT = 10;

// Fills rows from the left and from the top down, and centres the grid as a whole, so a short last
// row starts at the left column. The first item's size is used for all, which works because the
// items share one view.
void GridPlace(const TArray<FrameId>& items, const FrameMsgLayout& msg) {
    if (!items.Count())
        return;
    const FrameVec2 cell = FrameMeasure(items[0], {0, 0});
    const float width = msg.client.x1 - msg.client.x0;
    const GmSkillListGrid grid = GmSkillListGetGrid(width, cell.x);
    // With a width of 300 and cells of 84 there are 3 columns and a left margin of 24. Item 4
    // falls in row 1, column 1: its x is 24 + 84 = 108 from the left, and its lower edge is 168
    // below the top.
    for (unsigned i = 0; i < items.Count(); ++i) {
        const unsigned row = i / grid.columns, column = i % grid.columns;
        FrameSetRect(items[i], {msg.client.x0 + grid.left + column * cell.x, msg.client.y1 - (row + 1) * cell.y},
                     cell);
    }
}

// Uses the same grid calculation as GridPlace, so that the height asked for is the height then
// filled.
void GridMeasure(const TArray<FrameId>& items, const FrameMsgMeasure& msg) {
    if (!items.Count()) {
        *msg.result = {0, 0};
        return;
    }
    const FrameVec2 cell = FrameMeasure(items[0], {0, 0});
    const GmSkillListGrid grid = GmSkillListGetGrid(msg.innerWidth, cell.x);
    // Rounds up to whole rows: 7 items in 3 columns give (7 + 2) / 3 = 3 rows. The column count is
    // at least one, so the division is defined.
    const unsigned rows = (items.Count() + grid.columns - 1) / grid.columns;
    *msg.result = {cell.x * grid.columns, cell.y * rows};
}

// A group sits between the skill list and the entries. Orders come in as messages and are passed
// down to the items; what the items and the header report goes up as notifications, and the group
// leaves opening and selecting across groups to its parent. Agent and view are remembered here so
// that an entry added later gets the same ones as those already present.
class CGroup final : public CUiCtl {
public:
    AgentId m_agent = 0;
    // Coded text with its terminator, used as a segment of the header's text. An empty title means
    // a group without a header.
    TArray<wchar_t> m_title;
    // Counts every entry, copies of one skill included, and is the number shown in the header. Add
    // and Remove keep it in step with the list.
    uint32_t m_entryCount = 0;
    // Has to agree with whether the entry list is shown: SetOpen does nothing when the value is
    // unchanged.
    bool m_open = false;
    uint32_t m_sortCode = 0;
    unsigned m_view = GM_SKLIST_VIEW_NONE;

    FrameId Header() const { return FrameGetChild(m_frameId, GM_SKLIST_GROUP_CHILD_HEADER); }
    FrameId Entries() const { return FrameGetChild(m_frameId, GM_SKLIST_GROUP_CHILD_ENTRIES); }

    // As with an entry, the argument holds the address of a pointer. Sort code and title are
    // copied out; a null title is taken as an empty one.
    void OnCreate(void* createParam) override {
        const GmSkillListGroupCreate* param = (const GmSkillListGroupCreate*)*(const uintptr_t*)createParam;
        ASSERT_TEXT(param, "msg.createParam");
        const GmSkillListGroupCreate& create = *param;
        m_sortCode = create.sortCode;
        const wchar_t* title = create.title ? create.title : L"";
        const unsigned n = (unsigned)wcslen(title);
        m_title.SetCount(n + 1);
        std::copy(title, title + n + 1, m_title.Ptr());
        // The style bit is handed to the entry list here and to each item in Add, where the
        // entry's own message handler tests it.
        const unsigned own = FrameTestStyles(m_frameId, GM_SKLIST_STYLE_NO_CARD);
        // An untitled group has no header, so the other methods test Header() before using it, and
        // the entries are then not indented.
        if (n)
            FrameCreate(m_frameId, 0x300, GM_SKLIST_GROUP_CHILD_HEADER, UiCtlGroupHeaderProc, 0);
        const FrameId entries =
            FrameCreate(m_frameId, 0x8300 | own, GM_SKLIST_GROUP_CHILD_ENTRIES, CtlFrameListSelectProc, 0);
        // Set before the first Add, so every item is placed by the caller's order.
        CtlFrameListSetSortHandler(entries, create.compare);
        // Matches the initial m_open of false; the first SetOpen(true) shows the list.
        FrameShow(entries, false);
        RefreshHeader();
    }
    void RefreshHeader() {
        const FrameId header = Header();
        if (!header)
            return;
        TArray<wchar_t> coded;
        const TextParam p[] = {{TEXT_PARAM_NUM1, m_entryCount, nullptr}, {TEXT_PARAM_SEGMENT1, 0, m_title.Ptr()}, {}};
        FrameSendMsg(header, UI_GROUP_HEADER_MSG_SET_NAME, (void*)TextBufferEncodeParams(&coded, TEXT_HEADER, p),
                     nullptr);
    }
    // Copies of a skill have the indices 0, 1, 2 and so on without gaps, so the first missing
    // index is the count: with codes for 0 and 1 present, the answer is 2. Add and Remove keep
    // that sequence unbroken.
    unsigned CopyCount(SkillId skill) const {
        unsigned c = 0;
        while (c < 0x10000 && CtlFrameListGetItemFrameId(Entries(), GmSkillListEntryCode(skill, c)))
            ++c;
        return c;
    }
    // Skill id and copy index have 16 bits each in the item code, hence the two checks. The new
    // copy takes the first free index, which CopyCount returns.
    void Add(const GmSkillListEntry& entry) {
        ASSERT_TEXT(entry.skillId < (1u << 16), "skillId < (1 << 16)");
        const unsigned copy = CopyCount(entry.skillId);
        ASSERT_TEXT(copy < (1u << 16), "copyIndex < (1 << 16)");
        const unsigned style = FrameTestStyles(m_frameId, GM_SKLIST_STYLE_NO_CARD);
        const FrameId item = CtlFrameListAddItem(Entries(), {style, GmSkillListEntryCode(entry.skillId, copy),
                                                             GmCtlSkillListEntryProc, (uintptr_t)&entry});
        ASSERT_TEXT(item, "itemFrameId");
        // The view comes last, since that is what gives the entry its children. Its name may still
        // be on the way; the item is sorted again when the name is reported.
        FrameSendMsg(item, GM_SKLIST_ENTRY_MSG_SET_AGENT, (void*)(uintptr_t)m_agent, nullptr);
        FrameSendMsg(item, GM_SKLIST_ENTRY_MSG_SET_VIEW, (void*)(uintptr_t)m_view, nullptr);
        ++m_entryCount;
        RefreshHeader();
    }
    // Takes away the copy with the highest index. Of copies 0, 1 and 2 it removes 2, leaving 0 and
    // 1; removing a lower one would leave a gap at which CopyCount would stop too early.
    void Remove(SkillId skill) {
        const unsigned copies = CopyCount(skill);
        ASSERT_TEXT(copies, "skillCopyCount");
        ASSERT_TEXT(m_entryCount, "m_entryCount");
        FrameSendMsg(Entries(), CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)GmSkillListEntryCode(skill, copies - 1),
                     nullptr);
        --m_entryCount;
        RefreshHeader();
    }
    GmSkillListEntry EntryOf(FrameId item) const {
        GmSkillListEntry e = {};
        FrameSendMsg(item, GM_SKLIST_ENTRY_MSG_GET_ENTRY, nullptr, &e);
        return e;
    }
    // Returns a zeroed entry when nothing is selected. Since an entry is created with a nonzero
    // skill id, a skillId of 0 tells the two cases apart.
    GmSkillListEntry Selection() const {
        unsigned code = 0;
        if (!CtlFrameListGetSelection(Entries(), &code))
            return {};
        const FrameId item = CtlFrameListGetItemFrameId(Entries(), code);
        return item ? EntryOf(item) : GmSkillListEntry{};
    }
    // Steps on from the code of the item just visited, so fn must not remove that item from the
    // list.
    void ForEntries(void (*fn)(FrameId item, uintptr_t arg), uintptr_t arg) const {
        unsigned code = 0;
        FrameId item = CtlFrameListGetItem(Entries(), CTL_FRAMELIST_RELATION_FIRST, 0, &code);
        while (item) {
            fn(item, arg);
            item = CtlFrameListGetItem(Entries(), CTL_FRAMELIST_RELATION_NEXT, code, &code);
        }
    }
    void SetAgent(AgentId agent) {
        if (agent == m_agent)
            return;
        m_agent = agent;
        ForEntries([](FrameId item, uintptr_t a) { FrameSendMsg(item, GM_SKLIST_ENTRY_MSG_SET_AGENT, (void*)a, nullptr); },
                   agent);
    }
    // The entries change first, so that the list measures them at their new size when the layout
    // functions are replaced.
    void SetView(unsigned view) {
        if (view == m_view)
            return;
        m_view = view;
        ForEntries([](FrameId item, uintptr_t v) { FrameSendMsg(item, GM_SKLIST_ENTRY_MSG_SET_VIEW, (void*)v, nullptr); },
                   view);
        // Views 0 and 1 are the icon sizes and use the grid; the detail view clears both
        // functions. The two are switched together because GridPlace relies on the height
        // GridMeasure asked for.
        const bool grid = view < 2;
        FrameSendMsg(Entries(), CTL_FRAMELIST_MSG_SET_LAYOUT, (void*)(grid ? GridPlace : nullptr), nullptr);
        FrameSendMsg(Entries(), CTL_FRAMELIST_MSG_SET_MEASURE, (void*)(grid ? GridMeasure : nullptr), nullptr);
    }
    // Reached through the SET_OPEN message. A click on the header is only reported upwards by
    // OnChildNotify, so the parent decides whether the group opens. The header is told too, to
    // keep its display in step.
    void SetOpen(bool open) {
        if (open == m_open)
            return;
        m_open = open;
        if (const FrameId header = Header())
            FrameSendMsg(header, UI_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)open, nullptr);
        FrameShow(Entries(), open);
        FrameContentSizeChanged(m_frameId);
        FrameInvalidateLayout(m_frameId);
    }
    // Keeps an existing selection, and does nothing in an empty group.
    void SelectFirstIfNone() {
        unsigned code = 0;
        if (CtlFrameListGetSelection(Entries(), &code))
            return;
        if (CtlFrameListGetItem(Entries(), CTL_FRAMELIST_RELATION_FIRST, 0, &code))
            CtlFrameListSelectItem(Entries(), code);
    }
    // First asks to become the selected group, then reports the entry. The parent may destroy this
    // group in answer to the first notification, hence the local id and the test.
    void ReportSelected(unsigned code) {
        const FrameId self = m_frameId;
        FrameNotify(self, GM_SKLIST_GROUP_NOTIFY_SELECT_ME, 0, nullptr);
        if (!FrameIsValid(self))
            return;
        const FrameId item = CtlFrameListGetItemFrameId(Entries(), code);
        if (!item)
            return;
        // Lives on the stack and is passed by address, so it is valid only during the
        // notification; a receiver that wants to keep it has to copy it.
        GmSkillListEntry entry = EntryOf(item);
        FrameNotify(self, GM_SKLIST_GROUP_NOTIFY_SELECTED, (uintptr_t)&entry, nullptr);
    }
    // Notifications from single items arrive wrapped: the list sends FRAME_NOTIFY_EX, whose
    // parameter points to the item's own notification. The drag questions are passed on with their
    // data pointer unchanged, so the answer is written straight into the variable in
    // CEntry::OnMouseButton. Other item notifications, such as SELECT_ME, are not passed on from
    // here.
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == GM_SKLIST_GROUP_CHILD_HEADER) {
            if (n->notifyId == UI_GROUP_HEADER_NOTIFY_TOGGLED)
                FrameNotify(m_frameId, GM_SKLIST_GROUP_NOTIFY_TOGGLED, n->notifyParam, nullptr);
            else if (n->notifyId == UI_GROUP_HEADER_NOTIFY_READY && n->notifyParam == 0)
                FrameNotify(m_frameId, GM_SKLIST_GROUP_NOTIFY_TEXT, 0, nullptr);
            return;
        }
        if (n->childId != GM_SKLIST_GROUP_CHILD_ENTRIES)
            return;
        switch (n->notifyId) {
        case CTL_FRAMELIST_NOTIFY_DESELECTED: FrameNotify(m_frameId, GM_SKLIST_GROUP_NOTIFY_CLEARED, 0, nullptr); break;
        case CTL_FRAMELIST_NOTIFY_SELECTED: ReportSelected((unsigned)n->notifyParam); break;
        case FRAME_NOTIFY_EX: {
            const FrameMsgNotify* item = (const FrameMsgNotify*)n->notifyParam;
            if (!item)
                break;
            if (item->notifyId == GM_SKLIST_ENTRY_NOTIFY_DRAG_SIZE)
                FrameNotify(m_frameId, GM_SKLIST_GROUP_NOTIFY_DRAG_SIZE, item->notifyParam, item->notifyData);
            else if (item->notifyId == GM_SKLIST_ENTRY_NOTIFY_DRAG_ALLOWED)
                FrameNotify(m_frameId, GM_SKLIST_GROUP_NOTIFY_DRAG_ALLOWED, item->notifyParam, item->notifyData);
            else if (item->notifyId == GM_SKLIST_ENTRY_NOTIFY_NAME)
                FrameSendMsg(Entries(), CTL_FRAMELIST_MSG_RESORT_ITEM, (void*)(uintptr_t)item->childId, nullptr);
            break;
        }
        default: break;
        }
    }
    // The header's height: its measure, else its form's size.
    float HeaderHeight(FrameId header, float width) const {
        return std::max(FrameMeasure(header, {width, 0}).y, FrameGetDefSize(header).y);
    }
    // The header takes the full width at the top, and the entries get the rest below it. In a
    // client area of 300 by 200 with a header 24 high, the header sits at 0, 176 and the entries
    // at 10, 0 with a size of 290 by 176.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& msg = *(const FrameMsgLayout*)p1;
        FrameRect r = msg.client;
        if (r.x1 - r.x0 <= 0 || r.y1 - r.y0 <= 0)
            return;
        if (const FrameId header = Header()) {
            const float h = HeaderHeight(header, r.x1 - r.x0);
            FrameSetRect(header, {r.x0, r.y1 - h}, {r.x1 - r.x0, h});
            r.y1 -= h;
            r.x0 += INDENT;
        }
        if (FrameIsShown(Entries()))
            FrameSetRect(Entries(), {r.x0, r.y0}, {std::max(0.0f, r.x1 - r.x0), std::max(0.0f, r.y1 - r.y0)});
    }
    // Has to take off the same indent as OnLayout, or the grid could be measured with a different
    // number of columns than it is placed with. A closed group measures as its header alone.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& msg = *(const FrameMsgMeasure*)p1;
        float height = 0, width = msg.innerWidth;
        if (const FrameId header = Header()) {
            height += HeaderHeight(header, width);
            width -= INDENT;
        }
        if (FrameIsShown(Entries()))
            height += FrameMeasure(Entries(), {std::max(width, 1.0f), 0}).y;
        *msg.result = {msg.innerWidth, height};
    }
};

}  // namespace

// At least one column is given, even when the width is smaller than a cell; the left margin is
// then negative and the cell sticks out equally on both sides. For 300 and 84 the result is 3
// columns and (300 - 252) / 2 = 24. A cell width of zero is caught before the division.
GmSkillListGrid GmSkillListGetGrid(float width, float cellWidth) {
    unsigned columns = cellWidth > 0 ? (unsigned)std::max(0.0f, std::floor(width / cellWidth)) : 1;
    columns = std::max(columns, 1u);
    return {columns, (width - columns * cellWidth) / 2};
}

// Messages for the group are handled only when its object exists, as in the entry's procedure, and
// the range test again ties new messages to the span from DESELECTED to SET_OPEN.
int GmCtlSkillListGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId >= GM_SKLIST_GROUP_MSG_DESELECTED && hdr->msgId <= GM_SKLIST_GROUP_MSG_SET_OPEN && hdr->param &&
        *hdr->param) {
        CGroup* g = UiCtlInstance::Ptr<CGroup>(*hdr);
        const uintptr_t value = (uintptr_t)p1;
        switch (hdr->msgId) {
        case GM_SKLIST_GROUP_MSG_DESELECTED: CtlFrameListClearSelection(g->Entries()); return 0;
        // Becoming the selected group picks the first entry unless one is already selected.
        case GM_SKLIST_GROUP_MSG_SELECTED: g->SelectFirstIfNone(); return 0;
        case GM_SKLIST_GROUP_MSG_ADD:
            ASSERT_TEXT(p1, "entry");
            g->Add(*(const GmSkillListEntry*)p1);
            return 0;
        case GM_SKLIST_GROUP_MSG_REMOVE: g->Remove((SkillId)value); return 0;
        case GM_SKLIST_GROUP_MSG_IS_EMPTY:
            ASSERT_TEXT(p2, "isEmpty");
            *(uint32_t*)p2 = CtlFrameListIsEmpty(g->Entries());
            return 0;
        case GM_SKLIST_GROUP_MSG_GET_TEXT:
            ASSERT_TEXT(p2, "decodedText");
            // Without a header the caller still gets a valid string: one element holding the
            // terminator.
            if (const FrameId header = g->Header())
                FrameSendMsg(header, UI_GROUP_HEADER_MSG_GET_NAME, nullptr, p2);
            else {
                ((TArray<wchar_t>*)p2)->SetCount(1);
                (*(TArray<wchar_t>*)p2)[0] = 0;
            }
            return 0;
        case GM_SKLIST_GROUP_MSG_GET_SELECTION:
            ASSERT_TEXT(p2, "selection");
            *(GmSkillListEntry*)p2 = g->Selection();
            return 0;
        case GM_SKLIST_GROUP_MSG_GET_COPIES:
            ASSERT_TEXT(p2, "copyCount");
            *(uint32_t*)p2 = g->CopyCount((SkillId)value);
            return 0;
        // Appends to the caller's array in list order without clearing it, so one array can
        // collect the entries of several groups.
        case GM_SKLIST_GROUP_MSG_GET_ENTRIES:
            ASSERT_TEXT(p2, "skillEntries");
            g->ForEntries(
                [](FrameId item, uintptr_t out) {
                    GmSkillListEntry e = {};
                    FrameSendMsg(item, GM_SKLIST_ENTRY_MSG_GET_ENTRY, nullptr, &e);
                    ((TArray<GmSkillListEntry>*)out)->Add(e);
                },
                (uintptr_t)p2);
            return 0;
        case GM_SKLIST_GROUP_MSG_GET_SORT_CODE:
            ASSERT_TEXT(p2, "sortCode");
            *(uint32_t*)p2 = g->m_sortCode;
            return 0;
        case GM_SKLIST_GROUP_MSG_SELECT_SKILL: {
            // Looks for copy 0, which exists whenever the group has the skill at all. If it is
            // absent, nothing is selected and the parent hears nothing.
            const unsigned code = GmSkillListEntryCode((SkillId)value, 0);
            if (CtlFrameListGetItemFrameId(g->Entries(), code)) {
                CtlFrameListSelectItem(g->Entries(), code);
                FrameNotify(hdr->frameId, GM_SKLIST_GROUP_NOTIFY_SELECT_ME, 0, nullptr);
            }
            return 0;
        }
        case GM_SKLIST_GROUP_MSG_SET_AGENT: g->SetAgent((AgentId)value); return 0;
        case GM_SKLIST_GROUP_MSG_SET_VIEW: g->SetView((unsigned)value); return 0;
        case GM_SKLIST_GROUP_MSG_SET_OPEN: g->SetOpen(value != 0); return 0;
        }
    }
    return UiCtlInstanceProc<CGroup>(hdr, p1, p2);
}
