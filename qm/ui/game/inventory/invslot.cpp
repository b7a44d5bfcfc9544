// The item slot: one item through the item icon control, the empty slot's
// silhouette, and the inventory's drag-and-drop rules.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/frame/frmdraw.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/gmdye.h"
#include "qm/ui/game/inventory/inventory.h"

namespace {

// Shows one item and decides what a drag from it or onto it does. InvSlotProc hands drag messages
// and the slot's own messages directly to CInvSlot and leaves the others to the shared instance
// procedure. Changes to the item, kind, flags or marks end in Refresh, which recomputes the icon's
// flags and redraws the background. During a drag, DragOver writes an effect into the message's
// word and Drop acts on the word it finds there. Apart from dye, a drop is only reported by
// notification, so the slot does not change m_item itself.
const unsigned CHILD_ICON = 0;
const unsigned ART_BACKGROUNDS = 157728;
const Coord2u BACKGROUND_SHEET = {512, 256}, BACKGROUND_CELL = {52, 64};
const unsigned BACKGROUND_COLUMNS = 5;
const int TEXOP = 7;
const unsigned LAYER_BACKGROUND = 1;
// The distance is compared squared, which saves a root: a move of (2, 2) gives 8 and is still a
// click, while (3, 0) gives 9 and starts a drag.
const float DRAG_THRESHOLD_SQUARED = 9, HOVER_SECONDS = 0.5f;
const unsigned TIMER_HOVER = 0;
// The grab point is half the size, so the picture is centred on the pointer.
const FrameVec2 DRAG_SIZE = {39, 48}, DRAG_GRAB = {19.5f, 24};
const uint32_t DRAG_ICON_FLAGS = GM_CTL_ITEM_IMAGE_FLAG_COUNT | GM_CTL_ITEM_IMAGE_FLAG_DIMMED | 0x2;
const unsigned BAG_SLOT_AUXILIARY_CHECK = 4;

bool IsOpenBag(uint32_t item) {
    unsigned filled = 0;
    // The call's result decides, and the filled count is only there to satisfy its signature. Item
    // 0 is answered before the call.
    return item && ItemCliGetBagInfo(item, &filled) < ITEM_BAG_SLOTS;
}

bool HoldsBagOfSlot4(uint32_t item) {
    // Item 0 is ruled out first, since an empty slot must not match a bag query that also yields
    // 0.
    return item && item == ItemCliGetBagSlotItem(BAG_SLOT_AUXILIARY_CHECK);
}

// Most of m_flags belongs to whoever sends INV_SLOT_MSG_SET_FLAGS. The INV_SLOT_DRAGGED bit is the
// slot's own: it is set when a drag starts and cleared by DragEnd or ItemLeft.
class CInvSlot : public CUiCtl {
public:
    void OnCreate(void*) override {
        const GmItemImageCreate create = {0, 0, 0, 0};
        const GmItemImageCreate* param = &create;
        m_icon = FrameCreate(m_frameId, FRAME_STYLE_FILL, CHILD_ICON, GmCtlItemImageProc, (uintptr_t)param);
        // The icon takes the hover alone, for its tip; presses and drops are the slot's.
        FrameSetMouseFlags(m_icon, FRAME_MOUSE_HOVER, ~0u & ~FRAME_MOUSE_HOVER);
        FrameSetMouseFlags(m_frameId, FRAME_MOUSE_DROP, 0);
        // Needed so that a drag can be called off when its item goes away; see ItemLeft.
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_LEFT);
        Refresh();
    }
    void OnBuildContent(void* p1) override {
        const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
        // No art is drawn while the slot is dragged, disabled or offered, whatever its kind.
        if (!(build.invalidLayers & (1u << LAYER_BACKGROUND)) || (m_flags & (INV_SLOT_DRAGGED | INV_SLOT_DISABLED)) || m_offered)
            return;
        // Selected and equipped kinds keep their art behind an item. Other kinds show it only
        // while empty, and the plain kind has none.
        if (m_kind == INV_SLOT_KIND_SELECTED || m_kind == INV_SLOT_KIND_EQUIPPED || (!m_item && m_kind != INV_SLOT_KIND_PLAIN)) {
            wchar_t path[FILE_PSEUDO_PATH_CHARS];
            ArchiveFileIdToPath(ART_BACKGROUNDS, path, FILE_PSEUDO_PATH_CHARS);
            // The kind is also the cell's index, counted row by row: kind 7 is column 2, row 1, at
            // (104, 64).
            const FrameArtRegion region = {
                {BACKGROUND_CELL.x * (m_kind % BACKGROUND_COLUMNS), BACKGROUND_CELL.y * (m_kind / BACKGROUND_COLUMNS)},
                BACKGROUND_CELL, TEXOP, 0};
            FrameAddArtFile(m_frameId, build.frame, path, BACKGROUND_SHEET, region, LAYER_BACKGROUND);
        }
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        if (m.button != 0)
            return;
        // A double click does not set the press bit, so the release that follows it sends no
        // further click.
        if (m.doubleClick) {
            if (m_item)
                FrameNotify(m_frameId, INV_SLOT_NOTIFY_DOUBLE_CLICK, 0, nullptr);
            return;
        }
        m_press = {m.x, m.y};
        m_mouse |= 1;
    }
    void OnMouse(void* p1) override {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        // Passes only for a press that has not yet become a drag. Once bit 2 is set below, further
        // moves cannot start a second one.
        if ((m_mouse & 3) != 1 || !m_item || (m_flags & INV_SLOT_FIXED))
            return;
        const float dx = m.x - m_press.x, dy = m.y - m_press.y;
        if (dx * dx + dy * dy < DRAG_THRESHOLD_SQUARED)
            return;
        m_mouse |= 2;
        // The item is validated before its data is read. The code chosen here selects the branch
        // of InvSlotDragEffect that a target slot will use.
        const unsigned code = ItemCliValidate(m_item) && ItemCliGetData(m_item).type == ITEM_TYPE_BAG ? INV_DRAG_BAG_ITEM
                                                                                                     : INV_DRAG_ITEM;
        // The item id itself travels in the data pointer; it is a number and must not be
        // dereferenced.
        FrameDragStart(m_frameId, 0, 0, code, (void*)(uintptr_t)m_item, 0);
        const GmItemImageCreate create = {DRAG_ICON_FLAGS, 0, m_item, 0};
        const GmItemImageCreate* param = &create;
        // The picture that follows the mouse takes none of its input: the slots under it are the targets.
        if (const FrameId picture = FrameDragBegin(0, GmCtlItemImageProc, (uintptr_t)param, DRAG_SIZE, DRAG_GRAB))
            FrameSetMouseFlags(picture, 0, ~0u);
        LogPrintf(LOG_INFO, "Inventory: drag of item %u", m_item);
        m_flags |= INV_SLOT_DRAGGED;
        Refresh();
    }
    // A sticky drag: the item follows the pointer with the button up, and the
    // next click drops it where it is.
    void UseDrag(const InvSlotUseDrag& use) {
        // Requires an item and no drag already running from this slot. m_mouse is left alone
        // because no button is held, and the drag code comes from the sender, unlike in OnMouse.
        ASSERT_TEXT(m_item && !(m_flags & INV_SLOT_DRAGGED), "!m_dragOverlayTexture");
        FrameDragStart(m_frameId, 0, FRAME_DRAG_DROP_ON_PRESS, use.code, (void*)(uintptr_t)m_item, 0);
        const GmItemImageCreate create = {DRAG_ICON_FLAGS, 0, m_item, 0};
        const GmItemImageCreate* param = &create;
        if (const FrameId picture = FrameDragBegin(0, GmCtlItemImageProc, (uintptr_t)param, DRAG_SIZE, DRAG_GRAB))
            FrameSetMouseFlags(picture, 0, ~0u);
        LogPrintf(LOG_INFO, "Inventory: item %u taken up to use, drag code %u", m_item, use.code);
        m_flags |= INV_SLOT_DRAGGED;
        Refresh();
    }
    void OnMouseUp(void* p1) override {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        // A click is a press and release inside the slot with no drag between them. This has to
        // come before m_mouse is reset below.
        if (m.button == 0 && m.inside && (m_mouse & 3) == 1)
            FrameNotify(m_frameId, INV_SLOT_NOTIFY_CLICK, 0, nullptr);
        if (m.button == 0)
            m_mouse = 0;
    }
    void OnTimer(const FrameMsgTimer* timer) override {
        if (timer->code != TIMER_HOVER)
            return;
        // Over the bag of slot 4 the hover is reported only if the candidate left by the last
        // DragOver is equippable, the same condition that InvSlotDragEffect puts on placing.
        if (HoldsBagOfSlot4(m_item) && !ItemCliIsEquippable(m_candidate))
            return;
        FrameNotify(m_frameId, INV_SLOT_NOTIFY_HOVER, m_item, nullptr);
    }

    int Message(const FrameMsgHdr& hdr, void* p1) {
        switch (hdr.msgId) {
        case INV_SLOT_MSG_SET_KIND: m_kind = (unsigned)(uintptr_t)p1; Refresh(); return 0;
        case INV_SLOT_MSG_SET_EQUIP_MASK: m_equipMask = (uint32_t)(uintptr_t)p1; return 0;
        case INV_SLOT_MSG_SET_FLAGS:
            // Takes the new flags but keeps the current drag bit, so a sender can neither start
            // nor end the dragged look by changing flags.
            m_flags = ((uint32_t)(uintptr_t)p1 & ~INV_SLOT_DRAGGED) | (m_flags & INV_SLOT_DRAGGED);
            Refresh();
            return 0;
        case INV_SLOT_MSG_SET_HOTKEY:
            FrameSendMsg(m_icon, GM_CTL_ITEM_IMAGE_MSG_SET_HOTKEY, p1, nullptr);
            return 0;
        case INV_SLOT_MSG_SET_ITEM: SetItem((uint32_t)(uintptr_t)p1); return 0;
        case INV_SLOT_MSG_SET_OFFERED:
            // The parameter counts only as null or not null, and an unchanged value costs no
            // redraw.
            if (m_offered != (p1 != nullptr)) {
                m_offered = p1 != nullptr;
                Refresh();
            }
            return 0;
        case GM_CTL_ITEM_IMAGE_MSG_GET_ITEM: return (int)m_item;
        case INV_SLOT_MSG_USE_DRAG: UseDrag(*(const InvSlotUseDrag*)p1); return 0;
        default: return 0;
        }
    }
    void DragOver(const FrameMsgDrag& m) {
        m_candidate = 0;
        // Works out the effect afresh for each message. A non-zero effect lights the slot, and
        // m_candidate is kept for the hover timer.
        const int effect =
            InvSlotDragEffect(m.code, (uint32_t)(uintptr_t)m.data, m_item, m_flags, m_equipMask, &m_candidate);
        *m.accepted.word = effect;
        SetHighlight(effect != 0);
    }
    void Drop(const FrameMsgDrag& m) {
        // Uses the effect already in the message and does not compute it again.
        const int effect = *m.accepted.word;
        SetHighlight(false);
        LogPrintf(LOG_INFO, "Inventory: item %u dropped, effect %d", (unsigned)(uintptr_t)m.data, effect);
        // This effect only makes the bag a target for hovering, so a drop on it does nothing.
        if (effect == INV_EFFECT_OPEN_BAG)
            return;
        const uint32_t item = (uint32_t)(uintptr_t)m.data;
        switch (m.code) {
        case INV_DRAG_ITEM:
            // Equipping carries the item as the notification's code, while placing passes a record
            // that also holds the Shift state.
            if (effect == INV_EFFECT_EQUIP) {
                FrameNotify(m_frameId, INV_SLOT_NOTIFY_EQUIP, item, nullptr);
                return;
            }
            if (!(m_flags & INV_SLOT_ITEMS))
                return;
            [[fallthrough]];
        case INV_DRAG_BAG_ITEM: {
            // This record lives on the stack, so a receiver must copy what it wants to keep after
            // the call returns.
            InvSlotPlace place = {item, (m.modifiers & EVENT_MOD_SHIFT) ? 1u : 0u};
            FrameNotify(m_frameId, INV_SLOT_NOTIFY_PLACE, 0, &place);
            return;
        }
        case INV_DRAG_DYE:
            // Nothing is dyed if the slot is empty, the dye was dropped on itself, or the dye no
            // longer validates.
            if (!m_item || m_item == item || !ItemCliValidate(item))
                return;
            // An item worn nowhere takes the dye at once; equipment goes to the dye window.
            if (!ItemCliGetEquipSlotMask(m_item)) {
                const uint32_t dyes[] = {item};
                ItemCliRequestDye(m_item, 1, dyes);
            } else {
                // The order is dye first, then the item to be dyed.
                uint32_t words[] = {item, m_item};
                FrameBroadcast(UI_MSG_DYE_ITEM, words, sizeof(words));
            }
            return;
        default: return;
        }
    }
    void DragHover(bool entered) {
        // Entering starts the half-second wait. Leaving stops it, as otherwise a hover would be
        // reported after the pointer had gone.
        if (entered)
            return FrameSetTimer(m_frameId, TIMER_HOVER, HOVER_SECONDS);
        FrameKillTimer(m_frameId, TIMER_HOVER);
        SetHighlight(false);
    }
    void DragEnd() {
        // The bit is cleared before Refresh so that the icon returns to its normal look, and the
        // notification goes out last, when the slot's state is settled.
        m_flags &= ~INV_SLOT_DRAGGED;
        m_mouse = 0;
        Refresh();
        FrameNotify(m_frameId, INV_SLOT_NOTIFY_DRAG_END, 0, nullptr);
    }
    void ItemLeft(const uint32_t* record) {
        // Matters only while this slot's own item is being dragged. The id is in record[1];
        // InvSlotProc has already checked the length.
        if (record[1] != m_item || !(m_flags & INV_SLOT_DRAGGED))
            return;
        m_flags &= ~INV_SLOT_DRAGGED;
        Refresh();
        FrameDragCancel();
    }

private:
    void SetItem(uint32_t item) {
        // Setting the same item again leaves the offered mark as it is; a different item clears
        // it.
        if (item == m_item)
            return;
        m_item = item;
        m_offered = false;
        const GmItemImageSet set = {0, item, 0};
        FrameSendMsg(m_icon, GM_CTL_ITEM_IMAGE_MSG_SET_ITEM, (void*)&set, nullptr);
        Refresh();
    }
    void SetHighlight(bool on) {
        // DragOver calls this for each message, so an unchanged state returns before any redraw.
        if (m_highlight == on)
            return;
        m_highlight = on;
        Refresh();
    }
    void Refresh() {
        // The flags are derived from the whole state each time instead of being patched, so no
        // caller has to undo an earlier bit.
        const uint32_t iconFlags = InvSlotIconFlags(m_flags, m_kind, m_item != 0, m_highlight, m_offered);
        FrameSendMsg(m_icon, GM_CTL_ITEM_IMAGE_MSG_SET_FLAGS, (void*)(uintptr_t)iconFlags, nullptr);
        FrameInvalidateContent(m_frameId);
    }

    FrameId m_icon = 0;
    unsigned m_kind = INV_SLOT_KIND_PLAIN;
    FrameVec2 m_press = {};
    uint32_t m_equipMask = 0;
    uint32_t m_item = 0;
    uint32_t m_flags = 0;
    // Bit 1 means the left button went down here, bit 2 that the press became a drag: 0 is idle, 1
    // pressed, 3 dragging.
    unsigned m_mouse = 0;
    bool m_highlight = false;
    bool m_offered = false;
    // The dragged item if the last DragOver got as far as the placing rule, otherwise 0.
    uint32_t m_candidate = 0;
};

}  // namespace

// Tries the specific effects first and falls back to opening the bag in the slot, or to 0. The
// candidate is set only where placing is considered, even if it is then refused.
int InvSlotDragEffect(unsigned code, uint32_t dragged, uint32_t slotItem, uint32_t flags, uint32_t equipMask,
                      uint32_t* candidate) {
    *candidate = 0;
    // Returns before the dragged value is looked up as an item.
    if (code == INV_DRAG_RECORD)
        return slotItem ? 0 : INV_EFFECT_PLACE;
    int effect = IsOpenBag(slotItem) ? INV_EFFECT_OPEN_BAG : 0;
    if (!ItemCliValidate(dragged))
        return effect;
    const auto place = [&]() {
        *candidate = dragged;
        // The candidate is set before this test, so OnTimer can apply the same rule to a refused
        // item.
        return HoldsBagOfSlot4(slotItem) && !ItemCliIsEquippable(dragged) ? 0 : INV_EFFECT_PLACE;
    };
    switch (code) {
    case INV_DRAG_ITEM:
        // Equipping wins over placing. The masks need one common bit: 0x4 against 0x6 is enough. A
        // fixed slot skips this step but may still accept the item below.
        if (ItemCliIsEquippable(dragged) && (ItemCliGetEquipSlotMask(dragged) & equipMask) && !(flags & INV_SLOT_FIXED))
            return INV_EFFECT_EQUIP;
        // An item cannot be placed on itself. With INV_SLOT_NOT_EQUIPPED, a worn item may go into
        // an empty slot but not onto an occupied one.
        if ((flags & INV_SLOT_ITEMS) && dragged != slotItem &&
            !(slotItem && (flags & INV_SLOT_NOT_EQUIPPED) && ItemCliGetEquippedSlot(dragged) < ITEM_EQUIP_SLOTS))
            return place();
        return effect;
    case INV_DRAG_BAG_ITEM: {
        unsigned filled = 0;
        ItemCliGetBagInfo(dragged, &filled);
        // Here the filled count decides: a bag holding 0 items needs INV_SLOT_EMPTY_BAGS, and one
        // holding 3 needs INV_SLOT_FULL_BAGS, which therefore covers partly filled bags too.
        if (dragged != slotItem && (((flags & INV_SLOT_EMPTY_BAGS) && !filled) || ((flags & INV_SLOT_FULL_BAGS) && filled)))
            return place();
        return effect;
    }
    case INV_DRAG_DYE: return slotItem && GmDyeCanDyeItem(slotItem) ? INV_EFFECT_DYE : effect;
    default: return effect;
    }
}

// Returns 0 for a type that has no drag code here.
unsigned InvItemUseDragCode(uint8_t type) {
    switch (type) {
    case 8: return INV_DRAG_UPGRADE;
    case GM_DYE_ITEM_TYPE_DYE: return INV_DRAG_DYE;
    case 21: return INV_DRAG_OTHER;
    case 29: return INV_DRAG_TOOL;
    default: return 0;
    }
}

uint32_t InvSlotIconFlags(uint32_t flags, unsigned kind, bool occupied, bool highlight, bool offered) {
    uint32_t icon = 0;
    if (flags & INV_SLOT_COUNT)
        icon |= GM_CTL_ITEM_IMAGE_FLAG_COUNT;
    if (flags & INV_SLOT_MARK_A)
        icon |= GM_CTL_ITEM_IMAGE_FLAG_MARK_A;
    if (flags & INV_SLOT_MARK_B)
        icon |= GM_CTL_ITEM_IMAGE_FLAG_MARK_B;
    if (highlight || (flags & INV_SLOT_HIGHLIGHT))
        icon |= GM_CTL_ITEM_IMAGE_FLAG_HIGHLIGHT;
    if ((flags & INV_SLOT_DRAGGED) || offered)
        icon |= GM_CTL_ITEM_IMAGE_FLAG_DRAGGED;
    if (flags & INV_SLOT_TIP_ALT)
        icon |= GM_CTL_ITEM_IMAGE_FLAG_TIP_ALT;
    // Tests the icon's bit and not the slot's flag, so an offered item is covered as well as a
    // dragged one. Disabled then takes precedence over the kind, and the last case marks an empty
    // slot of any other kind but plain.
    if (!(icon & GM_CTL_ITEM_IMAGE_FLAG_DRAGGED)) {
        if (flags & INV_SLOT_DISABLED)
            icon |= 0x6;
        else if (kind == INV_SLOT_KIND_SELECTED || kind == INV_SLOT_KIND_EQUIPPED)
            icon |= 0x3;
        else if (!occupied && kind != INV_SLOT_KIND_PLAIN)
            icon |= 0x1;
    }
    return icon;
}

int InvSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, FrameDefProc, 0);
    case FRAME_MSG_DRAG_OVER:
        // Without a word to write the effect to, the message is ignored.
        if (((FrameMsgDrag*)p1)->accepted.word)
            UiCtlInstance::Ptr<CInvSlot>(*hdr)->DragOver(*(const FrameMsgDrag*)p1);
        return 0;
    case FRAME_MSG_DROP:
        if (((FrameMsgDrag*)p1)->accepted.word)
            UiCtlInstance::Ptr<CInvSlot>(*hdr)->Drop(*(const FrameMsgDrag*)p1);
        return 0;
    case FRAME_MSG_DRAG_HOVER: UiCtlInstance::Ptr<CInvSlot>(*hdr)->DragHover(p1 != nullptr); return 0;
    case FRAME_MSG_DRAG_END: UiCtlInstance::Ptr<CInvSlot>(*hdr)->DragEnd(); return 0;
    case UI_MSG_ITEM_LEFT:
        if (FrameGetBroadcastBytes() >= 4 * sizeof(uint32_t))
            UiCtlInstance::Ptr<CInvSlot>(*hdr)->ItemLeft((const uint32_t*)p1);
        return 0;
    default:
        // Relies on the slot's message ids lying between these two, both included. An id inside
        // the range that Message does not know is answered with 0.
        if (hdr->msgId >= GM_CTL_ITEM_IMAGE_MSG_GET_ITEM && hdr->msgId <= INV_SLOT_MSG_SET_OFFERED)
            return UiCtlInstance::Ptr<CInvSlot>(*hdr)->Message(*hdr, p1);
        break;
    }
    return UiCtlInstanceProc<CInvSlot>(hdr, p1, p2);
}
