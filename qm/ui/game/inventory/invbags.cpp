// The bags bar: the five basic bag slots and the trash slot. A bag or an
// item dropped on a bag slot becomes the request that fits what it is.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/frame/frmdraw.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/inventory/inventory.h"

namespace {

// Shows the basic bag slots in a row with the trash beside them, and maps drops to requests. A bag
// slot's child code is its bag slot number, which OnChildNotify, Select and Refresh rely on.
// Clicks and hovers are passed up to the parent with that number, while a placement goes to Drop,
// which picks the request from what the item is and whether the slot holds a bag. The trash is a
// separate procedure without state: TrashEffect judges the drag while it hovers, and the drop acts
// on that verdict.
const unsigned KINDS[ITEM_BASIC_BAG_SLOTS] = {10, 12, 11, 11, 12};
const uint32_t SLOT_FLAGS = INV_SLOT_EMPTY_BAGS | INV_SLOT_FULL_BAGS | INV_SLOT_ITEMS;
const float SLOT_W = 39, SLOT_H = 48, STEP_X = 41, LEFT = 4, TRASH = 32;
const unsigned ART_TRASH = 122676;
const int TEXOP = 7;

class CInvBags : public CUiCtl {
public:
    void OnCreate(void*) override {
        for (unsigned i = 0; i < ITEM_BASIC_BAG_SLOTS; ++i) {
            const FrameId slot = FrameCreate(m_frameId, 0, i, InvSlotProc, 0);
            FrameSendMsg(slot, INV_SLOT_MSG_SET_FLAGS, (void*)(uintptr_t)SLOT_FLAGS, nullptr);
            Refresh(i);
        }
        // The trash takes the code after the bag slots, so the range test in OnChildNotify keeps
        // its notifications out.
        FrameCreate(m_frameId, 0, INV_BAGS_CHILD_TRASH, InvTrashProc, 0);
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_BAG_SET);
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_BAG_REMOVED);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        for (unsigned i = 0; i < ITEM_BASIC_BAG_SLOTS; ++i)
            FrameSetRect(FrameGetChild(m_frameId, i), {LEFT + STEP_X * (float)i, m.clientHeight - SLOT_H},
                         {SLOT_W, SLOT_H});
        // Centred on the slots' height: (48 - 32) / 2 = 8 above their lower edge, and 4 right of
        // the last step, at x = 4 + 205 + 4 = 213.
        FrameSetRect(FrameGetChild(m_frameId, INV_BAGS_CHILD_TRASH),
                     {LEFT + STEP_X * ITEM_BASIC_BAG_SLOTS + 4, m.clientHeight - SLOT_H + (SLOT_H - TRASH) / 2},
                     {TRASH, TRASH});
    }
    void OnMeasure(void* p1) override {
        *((FrameMsgMeasure*)p1)->result = {LEFT + STEP_X * ITEM_BASIC_BAG_SLOTS + 4 + TRASH + 4, SLOT_H + 2};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        const unsigned bag = n->childId;
        if (bag >= ITEM_BASIC_BAG_SLOTS)
            return;
        switch (n->notifyId) {
        case INV_SLOT_NOTIFY_CLICK: FrameNotify(m_frameId, INV_BAGS_NOTIFY_CLICK, bag, nullptr); break;
        case INV_SLOT_NOTIFY_HOVER: FrameNotify(m_frameId, INV_BAGS_NOTIFY_HOVER, bag, nullptr); break;
        case INV_SLOT_NOTIFY_PLACE: Drop(*(const InvSlotPlace*)n->notifyData, bag); break;
        default: break;
        }
    }
    // Exactly one slot is marked when open is a basic bag slot. A number past them matches none,
    // so every slot goes back to its usual kind.
    void Select(unsigned open) const {
        for (unsigned i = 0; i < ITEM_BASIC_BAG_SLOTS; ++i)
            FrameSendMsg(FrameGetChild(m_frameId, i), INV_SLOT_MSG_SET_KIND,
                         (void*)(uintptr_t)(i == open ? INV_SLOT_KIND_SELECTED : KINDS[i]), nullptr);
    }
    void OnBagNote(const uint32_t* record, unsigned bytes) const {
        // Word 1 of the record is the bag slot. Other bags are announced by the same broadcasts
        // and have no child here.
        if (bytes >= 8 && record[1] < ITEM_BASIC_BAG_SLOTS)
            Refresh(record[1]);
    }

private:
    void Refresh(unsigned bag) const {
        const FrameId slot = FrameGetChild(m_frameId, bag);
        FrameSendMsg(slot, INV_SLOT_MSG_SET_ITEM, (void*)(uintptr_t)ItemCliGetBagSlotItem(bag), nullptr);
        FrameSendMsg(slot, INV_SLOT_MSG_SET_KIND, (void*)(uintptr_t)KINDS[bag], nullptr);
    }
    // What a drop on bag slot s asks for.
    static void Drop(const InvSlotPlace& place, unsigned s) {
        const ItemId item = place.item;
        if (!ItemCliValidate(item))
            return;
        unsigned filled = 0;
        // For a bag sitting in a bag slot this gives that slot, and whether it holds items through
        // filled; a result of ITEM_BAG_SLOTS or more means it sits in none.
        const unsigned occupied = ItemCliGetBagInfo(item, &filled);
        const bool empty = !ItemCliGetBagSlotId(s);
        if (ItemCliGetData(item).type == ITEM_TYPE_BAG && occupied < ITEM_BAG_SLOTS) {
            // A bag in use is moved as a bag if it holds items or the target slot is free. An
            // empty one dropped on an occupied slot is instead put away inside the bag there.
            if (filled || empty)
                return ItemCliRequestBagSlot(occupied, s);
            return ItemCliRequestMoveBag(item, s, ITEM_SLOT_ANY);
        }
        // A loose bag is opened into a free slot. On an occupied slot it falls through and is
        // stored like any other item.
        if (ItemCliGetData(item).type == ITEM_TYPE_BAG && empty)
            return ItemCliRequestOpenBag(item, (int)s);
        // From here on the item has to go into the bag of slot s, so there must be one.
        if (empty)
            return;
        const unsigned equip = ItemCliGetEquippedSlot(item);
        // Something being worn is taken off into the bag rather than moved. If its owner has no
        // inventory agent nothing is sent, and it does not fall back to a move.
        if (equip < ITEM_EQUIP_SLOTS) {
            if (const uint32_t agent = GmItemGetInventoryAgent(ItemCliGetOwnerAgentId(item)))
                GmItemRequestUnequip(agent, equip, s, ITEM_SLOT_ANY);
            return;
        }
        // The same rule as in the bag panel: a split needs at least 2, and the position in the bag
        // is left open.
        const bool split = place.split && ItemCliGetQuantity(item) >= 2;
        uint32_t words[] = {item, s, ITEM_SLOT_ANY, split ? 1u : 0u};
        FrameBroadcast(UI_MSG_MOVE_REQUEST, words, sizeof(words));
    }
};

int TrashEffect(const FrameMsgDrag& m) {
    const ItemId item = (ItemId)(uintptr_t)m.data;
    if (!ItemCliValidate(item))
        return 0;
    if (m.code == INV_DRAG_ITEM)
        return INV_EFFECT_TRASH;
    if (m.code != INV_DRAG_BAG_ITEM)
        return 0;
    // A bag dragged from its slot can be refused, so its contents and slot are looked up. A bag in
    // slot 3 with nothing in it gets the trash effect; one item in it, or slot 0, gives 0.
    unsigned filled = 0;
    const unsigned bag = ItemCliGetBagInfo(item, &filled);
    return filled || bag == 0 ? 0 : INV_EFFECT_TRASH;
}

}  // namespace

int InvBagsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, FrameDefProc, 0);
    case INV_BAGS_MSG_SELECT: UiCtlInstance::Ptr<CInvBags>(*hdr)->Select((unsigned)(uintptr_t)p1); return 0;
    case UI_MSG_ITEM_BAG_SET:
    case UI_MSG_ITEM_BAG_REMOVED:
        UiCtlInstance::Ptr<CInvBags>(*hdr)->OnBagNote((const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CInvBags>(hdr, p1, p2);
}

// The trash destroys what is dropped on it: a bag that still holds items,
// and the first bag, it refuses.
int InvTrashProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, FrameDefProc, 0);
    // Breaks out rather than returning, so that the base procedure handles the creation too.
    case FRAME_MSG_CREATE: FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_DROP, 0); break;
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
        // Above the frame's own fill on layer 0.
        if (build.invalidLayers & 2) {
            wchar_t path[FILE_PSEUDO_PATH_CHARS];
            ArchiveFileIdToPath(ART_TRASH, path, FILE_PSEUDO_PATH_CHARS);
            FrameAddArtFile(hdr->frameId, build.frame, path, {32, 32}, {{0, 0}, {32, 32}, TEXOP, 0}, 1);
        }
        break;
    }
    case FRAME_MSG_DRAG_OVER: {
        const FrameMsgDrag& m = *(const FrameMsgDrag*)p1;
        // The verdict is left in the drag's own word, which the drop reads back; 0 shows the drag
        // that nothing would happen here.
        if (m.accepted.word)
            *m.accepted.word = TrashEffect(m);
        return 0;
    }
    case FRAME_MSG_DROP: {
        const FrameMsgDrag& m = *(const FrameMsgDrag*)p1;
        // No second check of the item is made: the destroy request goes out on the effect written
        // by the last drag-over.
        if (m.accepted.word && *m.accepted.word == INV_EFFECT_TRASH) {
            LogPrintf(LOG_INFO, "Inventory: item %u to the trash", (unsigned)(uintptr_t)m.data);
            ItemCliRequestDestroy((ItemId)(uintptr_t)m.data);
        }
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
