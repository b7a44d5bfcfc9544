// The PvP item list: the rows one equipment slot can be made from, either
// the PvP items of a page (its special row, child code 0, the item worn in
// the slot) or the upgrades of one category that fit an item type (its
// special row the no-upgrade row). Rows the account cannot use are greyed;
// a locked upgrade cannot be picked. One row stays selected; a pick is told
// to the parent.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/const/constitempvp.h"
#include "qm/item/cli/itemcli.h"
#include "qm/item/cli/itemclipvp.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/controls/gmctlskwidget.h"
#include "qm/ui/game/gmapi.h"
#include "qm/ui/game/pvpitem/pvpitem.h"
#include "qm/ui/game/pvpitem/pvpitemint.h"
#include "qm/ui/game/pvpitem/pvpitempages.h"

namespace {

enum : unsigned { L_HEADER = 0, L_VIEW = 1 };
enum : unsigned { E_SELECT = 0, E_NAME = 1, E_DESCRIPTION = 2 };
const unsigned TEXT_ITEMS = 394, TEXT_UPGRADES = 54505, TEXT_NONE = 410, TEXT_NO_NAME = 100298;
const uint32_t NAME_COLOUR = 0xFFFFEAB8, DESCRIPTION_COLOUR = 0xFFF0F0F0, GREY_NAME = 0xFFB4B4B4,
               GREY_DESCRIPTION = 0xFFA0A0A0;
const float SIDE = 6, GAP = 2;

const unsigned ENTRY_MSG_LOCKED = 73;  // p1: unsigned*, whether the row cannot be picked
// Add fills this on its own stack, so the row copies both fields in OnCreate and must not keep the
// pointer.
struct EntryParam {
    unsigned mode, index;
};

// A row: its name over its description, the selection art behind them.
class CPvpItemEntry : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // The create message carries the address of a word that itself holds the parameter's
        // address, hence the two dereferences.
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        const EntryParam& p = *(const EntryParam*)*(const uintptr_t*)createParam;
        m_mode = p.mode;
        m_index = p.index;
        FrameCreate(m_frameId, 0x300, E_SELECT, GmCtlSelectionProc, 0, L"Select");
        FrameCreate(m_frameId, 0x20300, E_NAME, CtlTextProc, 0, L"TxtName");
        const FrameId description = FrameCreate(m_frameId, 0x40300, E_DESCRIPTION, CtlTextProc, 0, L"TxtDescription");
        FrameSetTextStyle(description, 2);
        // Only upgrade rows can be locked. Index 0, the no-upgrade row, is never looked up and so
        // can always be picked.
        m_locked = m_mode == PVP_ITEM_LIST_UPGRADES && m_index && PvpItemUnlockIsLocked(m_index);
        unsigned name = TEXT_NONE, text = 0;
        if (m_index && m_mode == PVP_ITEM_LIST_ITEMS)
            GmPvpItemGetTexts(m_index, &name, &text);
        else if (m_index)
            GmPvpItemUnlockGetTexts(m_index, &name, &text);
        const uint32_t nameColour = m_locked ? GREY_NAME : NAME_COLOUR;
        const uint32_t textColour = m_locked ? GREY_DESCRIPTION : DESCRIPTION_COLOUR;
        // A record whose name text is zero shows the TEXT_NO_NAME text; row 0 keeps TEXT_NONE and
        // has no description.
        SetText(E_NAME, name ? name : TEXT_NO_NAME, nameColour);
        if (text)
            SetText(E_DESCRIPTION, text, textColour);
        FrameEnable(m_frameId, !m_locked);
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& mouse = *(const FrameMsgMouse*)p1;
        // The row does not mark itself. It asks the frame list to select it, and its art changes
        // when EntryProc gets the select message.
        if (mouse.button == 0 && !m_locked)
            FrameNotify(m_frameId, CTL_FRAMELIST_ITEM_NOTIFY_SELECT_ME, 0, nullptr);
    }
    void OnMouseOver(void* p1) override {
        if (const FrameId selection = FrameGetChild(m_frameId, E_SELECT))
            FrameSendMsg(selection, GM_CTL_SELECTION_MSG_HIGHLIGHT, p1, nullptr);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(m_frameId, E_SELECT), {0, 0}, {l.clientWidth, l.clientHeight});
        // The floor of 1 keeps the measuring width positive when the row is narrower than its two
        // side margins, 12 units together.
        const float width = std::max(1.f, l.clientWidth - 2 * SIDE);
        // Heights count up from the bottom edge, so the texts are stacked by lowering top. In a
        // row 34 high with a name 14 high, top starts at 32, the name sits at 18 and the
        // description hangs from 16.
        float top = l.clientHeight - GAP;
        for (unsigned code : {E_NAME, E_DESCRIPTION}) {
            const FrameId child = FrameGetChild(m_frameId, code);
            const FrameVec2 s = FrameMeasure(child, {width, 0});
            FrameSetRect(child, {SIDE, top - s.y}, {width, s.y});
            top -= s.y + GAP;
        }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        // This must add up the same parts that OnLayout spends, at the same text width, or the
        // description is cut off. A name of 14 and a description of 12 give 4 + 16 + 14 = 34.
        float height = 2 * GAP;
        for (unsigned code : {E_NAME, E_DESCRIPTION})
            height += FrameMeasure(FrameGetChild(m_frameId, code), {std::max(1.f, m.innerWidth - 2 * SIDE), 0}).y + GAP;
        *m.result = {m.innerWidth, height};
    }
    void Selected(bool selected) {
        FrameSendMsg(FrameGetChild(m_frameId, E_SELECT), GM_CTL_SELECTION_MSG_SELECT, (void*)(uintptr_t)selected, nullptr);
    }
    bool Locked() const { return m_locked; }

private:
    void SetText(unsigned code, unsigned text, uint32_t colour) {
        const FrameId child = FrameGetChild(m_frameId, code);
        FrameSendMsg(child, CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
        CtlTextSetCodedText(child, TextEncodeId(text));
    }

    unsigned m_mode = PVP_ITEM_LIST_ITEMS, m_index = 0;
    bool m_locked = false;
};

int EntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case CTL_FRAMELIST_ITEM_MSG_DESELECT:
    case CTL_FRAMELIST_ITEM_MSG_SELECT:
        // Selection changes are ignored while the frame holds no row object, since there is no art
        // to update then.
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CPvpItemEntry>(*hdr)->Selected(hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECT);
        return 0;
    // The answer goes back through p1 as 0 or 1; Selectable reads it to decide whether a row may
    // be picked.
    case ENTRY_MSG_LOCKED: *(unsigned*)p1 = UiCtlInstance::Ptr<CPvpItemEntry>(*hdr)->Locked(); return 0;
    default: break;
    }
    return UiCtlInstanceProc<CPvpItemEntry>(hdr, p1, p2);
}

// Items by index, the special row first.
unsigned SortItems(FrameId a, FrameId b) {
    // Nonzero means a goes after b. The child code is the index given to Add, so 7 against 3
    // returns 1.
    return FrameGetChildCode(a) > FrameGetChildCode(b);
}
// Upgrades: unlocked before locked, then by their sort key; the no-upgrade row first.
unsigned SortUpgrades(FrameId a, FrameId b) {
    const unsigned ia = FrameGetChildCode(a), ib = FrameGetChildCode(b);
    // Index 0 has to be settled before the record lookups below. It returns 1 only when b alone is
    // the no-upgrade row, which puts a after it.
    if (!ia || !ib)
        return ib == 0 && ia != 0;
    const bool la = PvpItemUnlockIsLocked(ia), lb = PvpItemUnlockIsLocked(ib);
    // When just one of the two is locked, that one goes after the other whatever their sort keys
    // are.
    if (la != lb)
        return la;
    const uint32_t ka = ConstItemPvpGetUnlock(ia).words[CONST_PVP_UNLOCK_WORD_SORT];
    const uint32_t kb = ConstItemPvpGetUnlock(ib).words[CONST_PVP_UNLOCK_WORD_SORT];
    // Equal sort keys fall back to the index, so the order of two different upgrades is always
    // decided.
    return ka != kb ? ka > kb : ia > ib;
}

// The list frame: a header over a scrolling frame list. It has no rows until SetDescriptor fills
// it, and nothing is selected after a refill until Select is called or a row is clicked.
// m_selected is the list's own copy of the selection and has to be kept in step with the frame
// list at each change.
class CPvpItemList : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        const GmPvpItemListParam& p = *(const GmPvpItemListParam*)*(const uintptr_t*)createParam;
        m_agent = p.agent;
        m_mask = p.mask;
        m_mode = p.mode;
        ASSERT_TEXT(m_mode <= PVP_ITEM_LIST_UPGRADES, "mode");
        const FrameId header = FrameCreate(m_frameId, 0x80300, L_HEADER, CtlTextProc, 0, L"TxtHeader");
        FrameSetTextStyle(header, 8);
        const FrameId view = FrameCreate(m_frameId, 0x20300, L_VIEW, UiCtlViewProc, 0, L"ListRows");
        CtlViewCreatePage(view, {0x8000, CtlFrameListSelectProc, 0});
        // The handler is chosen once, which is enough because m_mode does not change after
        // creation.
        CtlFrameListSetSortHandler(List(), m_mode == PVP_ITEM_LIST_ITEMS ? SortItems : SortUpgrades);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // While m_quiet is set the selection is being changed by this class, not by a click, so
        // the notice must not be passed on as a pick.
        if (n->childId != L_VIEW || n->notifyId != CTL_FRAMELIST_NOTIFY_SELECTED || m_quiet)
            return;
        m_selected = (unsigned)n->notifyParam;
        FrameNotify(m_frameId, PVP_ITEM_LIST_NOTIFY_SELECTED, m_selected, nullptr);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float width = std::max(1.f, l.clientWidth - 2 * SIDE);
        const FrameId header = FrameGetChild(m_frameId, L_HEADER);
        // A header hidden by SetDescriptor takes no height, and the rows get its room.
        const float h = FrameIsShown(header) ? FrameMeasure(header, {width, 0}).y : 0;
        FrameSetRect(header, {SIDE, l.clientHeight - h}, {width, h});
        FrameSetRect(FrameGetChild(m_frameId, L_VIEW), {SIDE, 0}, {width, std::max(0.f, l.clientHeight - h - GAP)});
    }
    void Get(unsigned msg, void* p1) {
        if (msg == PVP_ITEM_LIST_MSG_GET_SELECTION)
            *(unsigned*)p1 = m_selected;
        else
            *(unsigned*)p1 = !CtlFrameListIsEmpty(List());
    }
    // Sets the selection for the parent. A row that can be picked, or PVP_ITEM_NONE_SELECTED, is
    // applied silently, since the parent already knows what it asked for. The parent is notified
    // only when another row had to be chosen.
    void Select(unsigned code) {
        m_quiet = true;
        // A locked row is refused here just like a missing one, so a locked upgrade cannot be
        // selected by message either.
        if (code != PVP_ITEM_NONE_SELECTED && Selectable(code)) {
            CtlFrameListSelectItem(List(), code);
            m_selected = code;
        } else if (code != PVP_ITEM_NONE_SELECTED) {
            // A row that is not there: the first that can be picked, told to the parent.
            m_selected = FirstSelectable();
            if (m_selected != PVP_ITEM_NONE_SELECTED)
                CtlFrameListSelectItem(List(), m_selected);
            // Quiet mode ends before the parent is told, so that a pick made while it handles the
            // notice is not swallowed. The notice is sent even when no row can be picked, with
            // PVP_ITEM_NONE_SELECTED as its value.
            m_quiet = false;
            FrameNotify(m_frameId, PVP_ITEM_LIST_NOTIFY_SELECTED, m_selected, nullptr);
        } else {
            CtlFrameListClearSelection(List());
            m_selected = code;
        }
        m_quiet = false;
    }
    void SetDescriptor(const GmPvpItemDescriptor& d) {
        // Both checks let the NONE value itself through: an agent without a known profession and a
        // descriptor without a slot are valid input.
        ASSERT_TEXT(d.profession < PVP_ITEM_PROFESSION_NONE + 1, "msg.profession < CHAR_PROFESSIONS");
        ASSERT_TEXT(d.slot <= ITEM_PVP_SLOT_NONE, "msg.slot < ITEM_EQUIP_SLOTS");
        // An unchanged descriptor returns early, which keeps the rows and the current selection.
        // The item type counts only for upgrades, because item rows do not depend on it. m_filled
        // is needed because the zeroed m_d could equal the first real descriptor.
        if (m_filled && d.agent == m_agent && d.slot == m_d.slot && d.profession == m_d.profession && d.page == m_d.page &&
            (m_mode == PVP_ITEM_LIST_ITEMS || d.itemType == m_d.itemType))
            return;
        m_d = d;
        m_agent = d.agent;
        m_filled = true;
        const FrameId header = FrameGetChild(m_frameId, L_HEADER);
        if (m_mode == PVP_ITEM_LIST_ITEMS) {
            CtlTextSetCodedText(header, TextEncodeId(TEXT_ITEMS));
        } else {
            // A type of PVP_ITEM_TYPE_NONE or above is looked up as type 0. If the lookup yields
            // the TEXT_NO_NAME text, the header is hidden instead of showing it.
            const unsigned typeText = GmItemTypeGetUnlockTextId(d.itemType < PVP_ITEM_TYPE_NONE ? d.itemType : 0, m_mask);
            FrameShow(header, typeText != TEXT_NO_NAME);
            TArray<wchar_t> name;
            TextBufferEncodeId(&name, typeText);
            // The parameter holds only a pointer into name, so name must stay alive and unchanged
            // until the text has been encoded.
            const TextParam params[] = {{TEXT_PARAM_STR1, 0, name.Ptr()}, {}};
            CtlTextSetCodedText(header, TextEncodeParams(TEXT_UPGRADES, params));
        }
        // Emptying the list must not reach the parent as a pick, so the notices are held back
        // until m_selected has been reset as well.
        m_quiet = true;
        CtlFrameListClearSelection(List());
        FrameSendMsg(List(), CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
        m_selected = PVP_ITEM_NONE_SELECTED;
        m_quiet = false;
        Fill();
        // The header may have been shown, hidden or given a text of another height, which changes
        // the room left for the rows.
        FrameInvalidateLayout(m_frameId);
    }

private:
    // The rows are children of the view's page, not of the view, so every frame list call has to
    // go through this frame.
    FrameId List() const { return CtlViewGetPage(FrameGetChild(m_frameId, L_VIEW)); }
    bool Selectable(unsigned code) const {
        const FrameId row = CtlFrameListGetItemFrameId(List(), code);
        // Starts as locked, so a row that leaves the value untouched is not taken as one that can
        // be picked.
        unsigned locked = 1;
        if (row)
            FrameSendMsg(row, ENTRY_MSG_LOCKED, &locked, nullptr);
        return row && !locked;
    }
    // Walks the rows in shown order, with code carrying the position from one step to the next. In
    // a filled upgrade list the no-upgrade row is sorted first and never locked, so the answer is
    // 0.
    unsigned FirstSelectable() const {
        unsigned code = 0;
        for (FrameId row = CtlFrameListGetShownItem(List(), CTL_FRAMELIST_RELATION_FIRST, 0, &code); row;
             row = CtlFrameListGetShownItem(List(), CTL_FRAMELIST_RELATION_NEXT, code, &code))
            if (Selectable(code))
                return code;
        return PVP_ITEM_NONE_SELECTED;
    }
    // The index doubles as the row's child code. Sorting, Select and the selection notices all
    // rely on that.
    void Add(unsigned index) {
        const EntryParam param = {m_mode, index};
        CtlFrameListAddItem(List(), {0, index, EntryProc, (uintptr_t)&param});
    }
    void Fill() {
        unsigned rows = 0;
        if (m_mode == PVP_ITEM_LIST_ITEMS) {
            // A hero is given weapons only; the armour pages stay empty.
            if (m_d.page > 2 && m_d.agent != CharCliAgentGetControlled())
                return;
            // Index 0 is skipped because it stands for no record; GmPvpItemOffersItem refuses it
            // too.
            for (unsigned index = 1; index < ITEM_PVP_ITEM_COUNT; ++index)
                if (GmPvpItemOffersItem(index, m_d.page, m_d.profession, m_d.slot))
                    Add(index), ++rows;
        } else {
            for (unsigned index = 1; index < ITEM_PVP_UNLOCK_COUNT; ++index)
                if (GmPvpItemOffersUpgrade(index, m_mask, m_d.itemType, m_d.profession))
                    Add(index), ++rows;
            // The no-upgrade row is added only beside real upgrades. With none on offer the list
            // stays empty and PVP_ITEM_LIST_MSG_HAS_ROWS answers 0. The row is not counted in the
            // logged total.
            if (rows)
                Add(0);
        }
        // Rows were added in index order with the no-upgrade row last, so the sort has to run
        // after the final Add.
        CtlFrameListSort(List());
        LogPrintf(LOG_INFO, "PvpItemList: %s of page %u, type %u: %u rows", m_mode == PVP_ITEM_LIST_ITEMS ? "items" : "upgrades",
                  m_d.page, m_d.itemType, rows);
    }

    AgentId m_agent = 0;
    // Category bits; an upgrade is listed when it shares at least one of them.
    uint32_t m_mask = PVP_ITEM_LIST_MASK_ALL;
    unsigned m_mode = PVP_ITEM_LIST_ITEMS, m_selected = PVP_ITEM_NONE_SELECTED;
    GmPvpItemDescriptor m_d = {};
    // m_filled is set by the first SetDescriptor and stays set. m_quiet is true only while this
    // class itself changes the frame list's selection.
    bool m_filled = false, m_quiet = false;
};

}  // namespace

int GmPvpItemListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case PVP_ITEM_LIST_MSG_GET_SELECTION:
    case PVP_ITEM_LIST_MSG_HAS_ROWS:
        UiCtlInstance::Ptr<CPvpItemList>(*hdr)->Get(hdr->msgId, p1);
        return 0;
    // The row code travels in the pointer value itself, while the descriptor below is passed by
    // address and copied.
    case PVP_ITEM_LIST_MSG_SELECT: UiCtlInstance::Ptr<CPvpItemList>(*hdr)->Select((unsigned)(uintptr_t)p1); return 0;
    case PVP_ITEM_LIST_MSG_DESCRIPTOR:
        UiCtlInstance::Ptr<CPvpItemList>(*hdr)->SetDescriptor(*(const GmPvpItemDescriptor*)p1);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CPvpItemList>(hdr, p1, p2);
}
