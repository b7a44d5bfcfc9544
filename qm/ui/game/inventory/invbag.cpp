// The bag panel: a grid of item slots showing one bag of the player's
// inventory, kept in step with the item client's notifications; where a
// drop or a double click on a slot becomes a request.
#include <algorithm>
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "engine/frame/frmdraw.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/item/cli/itemcli.h"
#include "qm/item/cli/itemclibook.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/inventory/inventory.h"

namespace {

// Lays one bag out as a grid of item slots and turns what happens on them into requests. OnCreate
// fixes the bag slot and styles, then MakeSlots builds one child per position; item broadcasts
// reach OnItemNote, which refreshes single slots or rebuilds them all. Contents are read again
// from the item client at each refresh, and the panel keeps just the slot count. Place and
// DoubleClick change nothing here themselves: they send requests, and the display follows when the
// notifications come back. The free functions at the end hold the grid arithmetic that layout and
// measuring share.
const unsigned CHILD_FIRST_SLOT = 2;
const float SLOT_W = 39, SLOT_H = 48, STEP_X = 41, STEP_Y = 50, LEFT = 4, EDGE = 6;
const uint32_t SLOT_FLAGS = INV_SLOT_EMPTY_BAGS | INV_SLOT_ITEMS | INV_SLOT_NOT_EQUIPPED | INV_SLOT_COUNT;
const uint32_t BORDER_COLOUR = 0xff687890;
const unsigned BROADCASTS[] = {UI_MSG_ITEM_BAG_RESIZED, UI_MSG_ITEM_PLACED, UI_MSG_ITEM_LEFT, UI_MSG_ITEM_CHANGED,
                               UI_MSG_ITEM_BAG_REMOVED};

class CInvBag : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // The parameter is a pointer to the word holding the bag slot, not the slot number itself.
        m_bag = (unsigned)*(const uintptr_t*)createParam;
        ASSERT(m_bag < ITEM_BAG_SLOTS);
        m_styles = FrameTestStyles(m_frameId, INV_BAG_STYLE_WIDE | INV_BAG_STYLE_CONTINUOUS);
        for (unsigned msg : BROADCASTS)
            FrameRegisterBroadcast(m_frameId, msg);
        // MakeSlots asks for the size of m_bag, so the bag slot must be set by now.
        MakeSlots();
    }
    void OnBuildContent(void* p1) override {
        const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
        // The border is drawn on layer 5 when that layer is being rebuilt. A continuous panel gets
        // none, since it has to join the bag before it without a line between them.
        if ((build.invalidLayers & (1u << 5)) && !(m_styles & INV_BAG_STYLE_CONTINUOUS))
            FrameAddColorRect(m_frameId, build.frame, BORDER_COLOUR, 0xffffffff, 5);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        // The grid is worked out afresh each time, because it depends on the width and, when
        // continuous, on the sizes of the bags before this one.
        const InvBagGrid grid = Grid(m.clientWidth);
        for (unsigned i = 0; i < m_count; ++i) {
            const FrameRect r = InvBagSlotRect(grid, i, m.clientHeight);
            FrameSetRect(FrameGetChild(m_frameId, CHILD_FIRST_SLOT + i), {r.x0, r.y0}, {r.x1 - r.x0, r.y1 - r.y0});
        }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = InvBagMeasure(Grid(m.innerWidth), m_count, (m_styles & INV_BAG_STYLE_CONTINUOUS) != 0);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        const unsigned code = n->childId;
        // Codes outside the current slots are dropped here, so the index below stays within the
        // bag's m_count positions.
        if (code < CHILD_FIRST_SLOT || code >= CHILD_FIRST_SLOT + m_count)
            return;
        const unsigned index = code - CHILD_FIRST_SLOT;
        const ItemId* items = ItemCliGetBagItems(m_bag);
        // Without an item array the slot counts as empty, item 0, which DoubleClick then turns
        // away through ItemCliValidate.
        const ItemId item = items ? items[index] : 0;
        switch (n->notifyId) {
        case INV_SLOT_NOTIFY_RECORD: break;
        case INV_SLOT_NOTIFY_DOUBLE_CLICK: DoubleClick(item); break;
        case INV_SLOT_NOTIFY_PLACE: Place(*(const InvSlotPlace*)n->notifyData, index); break;
        case INV_SLOT_NOTIFY_DRAG_END: FrameNotify(m_frameId, INV_BAG_NOTIFY_DRAG_END, m_bag, nullptr); break;
        default: break;
        }
    }

    void Place(const InvSlotPlace& place, unsigned slot) const {
        if (!ItemCliValidate(place.item))
            return;
        // Splitting needs a stack of at least 2; a split asked for a single item goes out as a
        // plain move.
        const bool split = place.split && ItemCliGetQuantity(place.item) >= 2;
        uint32_t words[] = {place.item, m_bag, slot, split ? 1u : 0u};
        FrameBroadcast(UI_MSG_MOVE_REQUEST, words, sizeof(words));
    }
    void OnItemNote(unsigned msg, const uint32_t* record, unsigned bytes) {
        switch (msg) {
        case UI_MSG_ITEM_BAG_RESIZED:
        case UI_MSG_ITEM_BAG_REMOVED:
            // The slots are rebuilt first, because OnMeasure uses m_count and would otherwise
            // answer with the old number of rows. The parent is told last, when the panel is
            // already consistent.
            if (bytes >= 8 && record[1] == m_bag) {
                MakeSlots();
                FrameContentSizeChanged(m_frameId);
                FrameNotify(m_frameId, INV_BAG_NOTIFY_RESIZED, m_bag, nullptr);
            }
            break;
        case UI_MSG_ITEM_PLACED:
        case UI_MSG_ITEM_LEFT:
            // Both notes end in the same refresh, as RefreshSlot reads what the position holds
            // now. The range test comes first because RefreshSlot asserts on it.
            if (bytes >= 16 && record[2] == m_bag && record[3] < m_count)
                RefreshSlot(record[3]);
            break;
        case UI_MSG_ITEM_CHANGED:
            if (bytes >= 4)
                for (unsigned i = 0; i < m_count; ++i)
                    if (ItemCliGetBagItems(m_bag)[i] == record[0])
                        RefreshSlot(i);
            break;
        default: break;
        }
    }

private:
    // Counts the slots of the bags in lower bag slots, which decides where a continuous panel's
    // first row begins. With bags of 20 and 5 before it, the third bag gets 25.
    InvBagGrid Grid(float width) const {
        unsigned before = 0;
        for (unsigned b = 0; b < m_bag; ++b)
            before += ItemCliGetBagSize(b);
        return InvBagGetGrid(m_styles, width, before);
    }
    void MakeSlots() {
        // The old children go while m_count still holds the old number; with the new one, a
        // shrunken bag would leave slots behind.
        for (unsigned i = 0; i < m_count; ++i)
            FrameDestroy(FrameGetChild(m_frameId, CHILD_FIRST_SLOT + i));
        // Set before the loop, since RefreshSlot checks its index against it.
        m_count = ItemCliGetBagSize(m_bag);
        for (unsigned i = 0; i < m_count; ++i) {
            FrameCreate(m_frameId, 0, CHILD_FIRST_SLOT + i, InvSlotProc, 0);
            RefreshSlot(i);
        }
        FrameInvalidateLayout(m_frameId);
    }
    void RefreshSlot(unsigned i) const {
        ASSERT_TEXT(i < m_count, "index < m_count");
        const FrameId slot = FrameGetChild(m_frameId, CHILD_FIRST_SLOT + i);
        const ItemId* items = ItemCliGetBagItems(m_bag);
        const ItemId item = items ? items[i] : 0;
        FrameSendMsg(slot, INV_SLOT_MSG_SET_ITEM, (void*)(uintptr_t)item, nullptr);
        FrameSendMsg(slot, INV_SLOT_MSG_SET_FLAGS, (void*)(uintptr_t)SLOT_FLAGS, nullptr);
    }
    // The order of the tests decides: an item with the activated flag is never equipped or opened
    // from here, and a plain use is what remains when nothing else fits.
    void DoubleClick(ItemId item) const {
        if (!ItemCliValidate(item))
            return;
        const ItemCliData& data = ItemCliGetData(item);
        if (data.flags & INV_ITEM_FLAG_ACTIVATED) {
            Activate(item, data.type);
            return;
        }
        if (ItemCliIsEquippable(item)) {
            // The query is answered in place. The word starts as the controlled agent, and an
            // equipment panel showing an agent overwrites it with that one, so without an answer
            // the controlled agent is equipped.
            uint32_t agent[] = {CharCliAgentGetControlled()};
            FrameBroadcast(UI_MSG_EQUIP_TARGET_QUERY, agent, sizeof(agent));
            if (!agent[0])
                return;
            uint32_t words[] = {item, agent[0]};
            FrameBroadcast(UI_MSG_EQUIP_REQUEST, words, sizeof(words));
        } else if (ItemCliGetData(item).type == ITEM_TYPE_BAG) {
            // -1 names no particular bag slot, unlike a drop on the bags bar, which passes the
            // slot it landed on.
            ItemCliRequestOpenBag(item, -1);
        } else {
            ItemCliRequestUse(item);
        }
    }

    // An activated item: some are used at once, the others taken up by the
    // slot holding them (the last such) to be dropped on what they act on.
    void Activate(ItemId item, uint8_t type) const {
        switch (type) {
        case 9: case 31: case 33: case 34: case 43: ItemCliRequestActivate(item); return;
        default: break;
        }
        // A type that starts no use-drag gives code 0, and the double click then has no effect.
        const InvSlotUseDrag use = {InvItemUseDragCode(type)};
        if (!use.code)
            return;
        // Runs from m_count - 1 down to 0; testing before the decrement keeps the unsigned index
        // from wrapping, also for a bag without slots.
        for (unsigned i = m_count; i-- > 0;) {
            const FrameId slot = FrameGetChild(m_frameId, CHILD_FIRST_SLOT + i);
            // The slot is found by the item it displays, as DoubleClick passes on the item and not
            // its position.
            if (slot && (ItemId)FrameSendMsg(slot, GM_CTL_ITEM_IMAGE_MSG_GET_ITEM, nullptr, nullptr) == item) {
                FrameSendMsg(slot, INV_SLOT_MSG_USE_DRAG, (void*)&use, nullptr);
                return;
            }
        }
    }

    unsigned m_bag = 0;
    unsigned m_styles = 0;
    unsigned m_count = 0;
};

}  // namespace

InvBagGrid InvBagGetGrid(unsigned styles, float width, unsigned slotsBefore) {
    // Five columns, no offset and a gap of 4 hold unless a style changes them.
    InvBagGrid grid = {5, 0, 4};
    // As many whole steps as fit, but at least five: a width of 300 gives 7 columns, a width of
    // 100 would give 2 and is raised to 5.
    if (styles & INV_BAG_STYLE_WIDE)
        grid.columns = std::max(5u, (unsigned)std::floor(width / STEP_X));
    if (styles & INV_BAG_STYLE_CONTINUOUS) {
        // The offset is how many cells of the shared row earlier bags have taken: 20 slots before
        // in 7 columns leave 6 taken, so this bag starts in the last column.
        grid.offset = slotsBefore % grid.columns;
        grid.topGap = grid.offset ? 0 : 2;
    }
    return grid;
}

FrameRect InvBagSlotRect(const InvBagGrid& grid, unsigned i, float height) {
    const unsigned cell = grid.offset + i;
    const unsigned row = cell / grid.columns, column = cell % grid.columns;
    // With an offset, row 0 is the previous bag's last row and lies above this panel's top edge,
    // so its y equals height. Row 1 is then the first inside, at height - 50, which is also where
    // row 0 of a continuous panel without offset stands (height - 2 - 48).
    const float top = height - grid.topGap - (grid.offset ? 0 : SLOT_H);
    const float y = top - STEP_Y * (float)row;
    const float x = LEFT + STEP_X * (float)column;
    return {x, y, x + SLOT_W, y + SLOT_H};
}

FrameVec2 InvBagMeasure(const InvBagGrid& grid, unsigned count, bool continuous) {
    // Slots that fit in the row begun by the previous bag take no height here. With 7 columns and
    // offset 6, one of 10 slots goes there and the other 9 need 2 rows, so the panel is 293 wide
    // and 106 high.
    const unsigned first = grid.offset ? grid.columns - grid.offset : 0;
    const unsigned rest = count > first ? count - first : 0;
    const unsigned rows = (rest + grid.columns - 1) / grid.columns;
    (void)continuous;
    // A bag that fits wholly in the previous row, or has no slots, still measures 1 high and not
    // 0.
    return {STEP_X * (float)grid.columns + EDGE, rows ? STEP_Y * (float)rows + EDGE : 1};
}

int InvBagProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, FrameDefProc, 0);
    // A placement sent to the panel as a whole names no position, so it goes through Place with
    // ITEM_SLOT_ANY.
    case INV_BAG_MSG_PLACE: UiCtlInstance::Ptr<CInvBag>(*hdr)->Place(*(const InvSlotPlace*)p1, ITEM_SLOT_ANY); return 0;
    case UI_MSG_ITEM_BAG_RESIZED:
    case UI_MSG_ITEM_PLACED:
    case UI_MSG_ITEM_LEFT:
    case UI_MSG_ITEM_CHANGED:
    case UI_MSG_ITEM_BAG_REMOVED:
        UiCtlInstance::Ptr<CInvBag>(*hdr)->OnItemNote(hdr->msgId, (const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CInvBag>(hdr, p1, p2);
}
