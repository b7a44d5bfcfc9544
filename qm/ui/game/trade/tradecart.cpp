// The trade cart: one side's offer, seven item slots filled from the first
// with a line of the items' names under them. The player fills the own cart
// by dropping items from the bags; a double click takes one out again.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/inventory/inventory.h"
#include "qm/ui/game/trade/trade.h"

namespace {

// Slot frames turn drops, double clicks and finished drags into one notification,
// SLOT_NOTIFY_DROP, whose parameter is the dropped item, or 0 to take the slot's own item out. The
// cart owns the offer and answers the slots' questions by message. Filled slots stay at the front,
// so m_count is both the fill level and the next free index, and a removal in the middle moves the
// later items down. The player's own changes are reported to the parent, which may undo an
// addition at once. Each slot keeps a copy of its item, so the cart writes its array and the slot
// together through Set.
enum : unsigned { CART_CHILD_NAMES = 0, CART_CHILD_SLOT_FIRST = 0x10 };
const unsigned SLOT_CHILD_ICON = 0;
const unsigned SLOT_NOTIFY_DROP = 8;
// What a slot asks its cart.
const unsigned CART_MSG_IS_DISABLED = 90, CART_MSG_HOLDS = 91;  // notifyParam: the dropped item, 0 to take the slot's out
const unsigned CART_FLAG_PENDING = 0x1, CART_FLAG_LOCKED = 0x2;
const unsigned TEXT_EMPTY = 1, TEXT_JOIN = 8, TEXT_SPLIT_OK = 1097, TEXT_SPLIT_PROMPT = 1098, TEXT_SINGLE = 75295;
const int EFFECT_PLACE = 3, EFFECT_TAKEN_OUT = 5;
const unsigned DRAG_CART_ITEM = 7;
const float SLOT_W = 39, SLOT_H = 48, SLOT_GAP = 2;
// Compared with the squared distance, so no root is needed: a move of 2 by 2 gives 8 and is no
// drag yet, 3 by 0 gives 9 and starts one.
const float DRAG_THRESHOLD_SQUARED = 9;
// The grab point is half of 39 by 48, so the mouse holds the picture at its centre.
const FrameVec2 DRAG_SIZE = {SLOT_W, SLOT_H}, DRAG_GRAB = {19.5f, 24};
const uint32_t NO_ITEM_FLAGS = 0x100;  // items that may not be traded

// One place in the cart. It knows its item and the state of the mouse, but asks the cart whether
// it is disabled or already holds an item, and leaves the change of the offer to it.
class CTradeSlot : public CUiCtl {
public:
    void OnCreate(void*) override {
        const GmItemImageCreate create = {GM_CTL_ITEM_IMAGE_FLAG_COUNT, 0, 0, 0};
        const GmItemImageCreate* param = &create;
        m_icon = FrameCreate(m_frameId, FRAME_STYLE_FILL, SLOT_CHILD_ICON, GmCtlItemImageProc, (uintptr_t)param);
        // The picture keeps its hover flag and loses the others; presses and drops are handled by
        // the slot itself, which gets the drop flag below.
        FrameSetMouseFlags(m_icon, FRAME_MOUSE_HOVER, ~0u & ~FRAME_MOUSE_HOVER);
        FrameSetMouseFlags(m_frameId, FRAME_MOUSE_DROP, 0);
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        if (m.button != 0 || Disabled())
            return;
        if (m.doubleClick) {
            // Parameter 0 asks the cart to take this slot's item out. The return keeps a double
            // click from arming a drag as well.
            if (m_item.item)
                FrameNotify(m_frameId, SLOT_NOTIFY_DROP, 0, nullptr);
            return;
        }
        m_press = {m.x, m.y};
        m_mouse = MOUSE_ARMED;
    }
    // Dragged out far enough, the item goes with the mouse; dropped where
    // the world takes it, it leaves the offer.
    void OnMouse(void* p1) override {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        // The test is for exactly ARMED: once DRAGGING is added the value is 3, so further moves
        // do not start a second drag.
        if (m_mouse != MOUSE_ARMED || !m_item.item)
            return;
        const float dx = m.x - m_press.x, dy = m.y - m_press.y;
        if (dx * dx + dy * dy < DRAG_THRESHOLD_SQUARED)
            return;
        m_mouse = MOUSE_ARMED | MOUSE_DRAGGING;
        FrameDragStart(m_frameId, 0, 0, DRAG_CART_ITEM, (void*)(uintptr_t)m_item.item, 0);
        const GmItemImageCreate create = {GM_CTL_ITEM_IMAGE_FLAG_COUNT, 0, m_item.item, 0};
        const GmItemImageCreate* param = &create;
        if (const FrameId picture = FrameDragBegin(0, GmCtlItemImageProc, (uintptr_t)param, DRAG_SIZE, DRAG_GRAB)) {
            FrameSetMouseFlags(picture, 0, ~0u);
            // The picture is a fresh control that knows just the item, so the offered quantity has
            // to be handed to it separately.
            FrameSendMsg(picture, GM_CTL_ITEM_IMAGE_MSG_SET_COUNT_OVERRIDE, (void*)(uintptr_t)m_item.quantity, nullptr);
        }
        Icon(true);
        LogPrintf(LOG_INFO, "Trade: drag of item %u out of the cart", m_item.item);
    }
    void OnMouseUp(void* p1) override {
        // While a drag runs the state is left for DragEnd to reset, whatever the order of the two
        // messages.
        if (((const FrameMsgMouse*)p1)->button == 0 && !(m_mouse & MOUSE_DRAGGING))
            m_mouse = 0;
    }
    // Here accepted holds the final effect by value, while DragOver and Drop get a pointer to it.
    // An effect other than EFFECT_TAKEN_OUT leaves the offer as it was; the picture is undimmed in
    // both cases.
    void DragEnd(const FrameMsgDrag& m) {
        m_mouse = 0;
        Icon(false);
        if (m.accepted.value == EFFECT_TAKEN_OUT && m_item.item)
            FrameNotify(m_frameId, SLOT_NOTIFY_DROP, 0, nullptr);
    }
    void Set(const GmTradeCartItem& item) {
        m_item = item;
        const GmItemImageSet set = {0, item.item, 0};
        FrameSendMsg(m_icon, GM_CTL_ITEM_IMAGE_MSG_SET_ITEM, (void*)&set, nullptr);
        // The count shown is the offered quantity, not what the item client has for the item; an
        // empty slot removes the override again.
        FrameSendMsg(m_icon, GM_CTL_ITEM_IMAGE_MSG_SET_COUNT_OVERRIDE,
                     (void*)(uintptr_t)(item.item ? item.quantity : GM_ITEM_COUNT_OVERRIDE_NONE), nullptr);
    }
    void DragOver(const FrameMsgDrag& m) {
        const uint32_t item = (uint32_t)(uintptr_t)m.data;
        // A refusal leaves the effect word untouched. An item dragged out of this cart is refused
        // too, because the cart still holds it.
        if (GmTradeCartAccepts(m.code, item, Disabled(), InCart(item)))
            *m.accepted.word = EFFECT_PLACE;
    }
    void Drop(const FrameMsgDrag& m) {
        const uint32_t item = (uint32_t)(uintptr_t)m.data;
        // The effect must still be the one DragOver wrote. The slot passes on the item alone: the
        // cart appends it at the first free place, whichever slot was hit.
        if (*m.accepted.word == EFFECT_PLACE && item != m_item.item)
            FrameNotify(m_frameId, SLOT_NOTIFY_DROP, item, nullptr);
    }

private:
    FrameId Cart() const { return FrameGetParent(m_frameId); }
    // The slot's own picture is dimmed while its item goes with the mouse.
    void Icon(bool dragged) {
        const uint32_t flags = GM_CTL_ITEM_IMAGE_FLAG_COUNT | (dragged ? GM_CTL_ITEM_IMAGE_FLAG_DRAGGED : 0);
        FrameSendMsg(m_icon, GM_CTL_ITEM_IMAGE_MSG_SET_FLAGS, (void*)(uintptr_t)flags, nullptr);
    }
    // Asked of the cart each time instead of being stored, so a slot cannot lag behind
    // GM_TRADE_CART_MSG_DISABLE.
    bool Disabled() const { return FrameSendMsg(Cart(), CART_MSG_IS_DISABLED, nullptr, nullptr) != 0; }
    bool InCart(uint32_t item) const {
        return FrameSendMsg(Cart(), CART_MSG_HOLDS, (void*)(uintptr_t)item, nullptr) != 0;
    }

    static const unsigned MOUSE_ARMED = 1, MOUSE_DRAGGING = 2;
    FrameId m_icon = 0;
    GmTradeCartItem m_item = {};
    FrameVec2 m_press = {};
    unsigned m_mouse = 0;
};

int TradeSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, FrameDefProc, 0);
    case FRAME_MSG_DRAG_OVER:
        if (((FrameMsgDrag*)p1)->accepted.word)
            UiCtlInstance::Ptr<CTradeSlot>(*hdr)->DragOver(*(const FrameMsgDrag*)p1);
        return 0;
    case FRAME_MSG_DROP:
        if (((FrameMsgDrag*)p1)->accepted.word)
            UiCtlInstance::Ptr<CTradeSlot>(*hdr)->Drop(*(const FrameMsgDrag*)p1);
        return 0;
    case FRAME_MSG_DRAG_END: UiCtlInstance::Ptr<CTradeSlot>(*hdr)->DragEnd(*(const FrameMsgDrag*)p1); return 0;
    // The cart's ADD message is reused between cart and slot: here it replaces the slot's item,
    // and a null p1 empties the slot.
    case GM_TRADE_CART_MSG_ADD:
        UiCtlInstance::Ptr<CTradeSlot>(*hdr)->Set(p1 ? *(const GmTradeCartItem*)p1 : GmTradeCartItem{});
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CTradeSlot>(hdr, p1, p2);
}

// Holds one side's items. The entries 0 to m_count - 1 are the filled ones; Clear alone can open a
// gap among them, which RemoveClosingGap closes.
class CTradeCart : public CUiCtl {
public:
    void OnCreate(void*) override {
        m_disabled = FrameTestStyles(m_frameId, GM_TRADE_CART_STYLE_DISABLED) != 0;
        FrameCreate(m_frameId, 0x300, CART_CHILD_NAMES, CtlTextProc, 0, L"Names");
        for (unsigned i = 0; i < GM_TRADE_CART_SLOTS; ++i)
            FrameCreate(m_frameId, 0, CART_CHILD_SLOT_FIRST + i, TradeSlotProc, 0);
        // These broadcasts reach ItemNote, which keeps the offer in step when an offered item goes
        // away or changes.
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_LEFT);
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_CHANGED);
        Names();
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        const FrameRect& c = m.client;
        const float h = Half();
        // The y axis grows upwards, so the slots hang from y1 and the names fill the rest. With h
        // 8 and y from 0 to 100 the slots span 44 to 92 and the names 8 to 36. Slot i starts at 8
        // + i * 41, the last one at 254.
        for (unsigned i = 0; i < GM_TRADE_CART_SLOTS; ++i)
            FrameSetRect(Slot(i), {c.x0 + h + i * (SLOT_W + SLOT_GAP), c.y1 - h - SLOT_H}, {SLOT_W, SLOT_H});
        const float namesTop = c.y1 - 2 * h - SLOT_H;
        FrameSetRect(FrameGetChild(m_frameId, CART_CHILD_NAMES), {c.x0 + h, c.y0 + h},
                     {std::max(0.0f, c.x1 - c.x0 - 2 * h), std::max(0.0f, namesTop - c.y0 - h)});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        const float h = Half();
        // Seven steps of 41 less the last gap give 285, with h 8 on both sides 301. The height is
        // 48 for the slots, at least one font height for the names and three margins of h: 88 for
        // a single line.
        const float width = GM_TRADE_CART_SLOTS * (SLOT_W + SLOT_GAP) - SLOT_GAP;
        const FrameVec2 names = FrameMeasure(FrameGetChild(m_frameId, CART_CHILD_NAMES), {width, 0});
        (void)m;
        *m.result = {width + 2 * h, SLOT_H + std::max(names.y, 2 * h) + 3 * h};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Slot codes start at 0x10, so the lower codes of the names and the split dialog are
        // turned away before the subtraction below could wrap around.
        if (n->childId < CART_CHILD_SLOT_FIRST || n->notifyId != SLOT_NOTIFY_DROP)
            return;
        const unsigned slot = n->childId - CART_CHILD_SLOT_FIRST;
        // Quantity 0 lets Add look up the amount.
        if (n->notifyParam) {
            if (!m_disabled)
                Add({(uint32_t)n->notifyParam, 0}, true);
        } else {
            RemoveClosingGap(slot);
        }
    }
    int Message(const FrameMsgHdr& hdr, void* p1) {
        switch (hdr.msgId) {
        // Not the player's addition, so it sends no notification and works on a disabled cart too;
        // the partner's read-only cart is filled this way.
        case GM_TRADE_CART_MSG_ADD: Add(*(const GmTradeCartItem*)p1, false); return 0;
        case GM_TRADE_CART_MSG_CONFIRM:
            if (m_count)
                m_flags &= ~CART_FLAG_PENDING;
            return 0;
        case GM_TRADE_CART_MSG_CLEAR:
            // Runs from the last slot down, since Clear refuses an index at or above m_count.
            // Upwards, three items would leave one behind: after two clears the count is 1 and
            // index 2 is refused.
            for (unsigned i = m_count; i-- > 0;)
                Clear(i, true);
            return 0;
        case GM_TRADE_CART_MSG_UNDO:
            if (m_count)
                Clear(m_count - 1, false);
            m_flags &= ~CART_FLAG_PENDING;
            return 0;
        case GM_TRADE_CART_MSG_DISABLE: {
            const bool disabled = p1 != nullptr;
            if (disabled != m_disabled) {
                m_disabled = disabled;
                FrameInvalidateContent(m_frameId);
            }
            return 0;
        }
        case GM_TRADE_CART_MSG_LOCK:
            m_flags = p1 ? (m_flags | CART_FLAG_LOCKED) : (m_flags & ~CART_FLAG_LOCKED);
            return 0;
        case GM_TRADE_CART_MSG_COUNT: return (int)m_count;
        case CART_MSG_IS_DISABLED: return m_disabled ? 1 : 0;
        case CART_MSG_HOLDS: return Find((uint32_t)(uintptr_t)p1) >= 0 ? 1 : 0;
        default: return 0;
        }
    }
    // The two broadcasts put the item in different places: record[1] when it left, record[0] when
    // it changed. Hence the minimum of 8 or 4 bytes, and a shorter record is ignored.
    void ItemNote(unsigned msg, const uint32_t* record, unsigned bytes) {
        const bool left = msg == UI_MSG_ITEM_LEFT;
        if (bytes < (left ? 8u : 4u))
            return;
        const int at = Find(left ? record[1] : record[0]);
        if (at < 0)
            return;
        // A bag info below ITEM_BAG_SLOTS marks a bag in use, which GmTradeCartAccepts would
        // refuse as well, so an item that became one leaves the offer. Otherwise the slot is just
        // redrawn. m_scratch merely takes the call's second result.
        if (left || ItemCliGetBagInfo(SlotItem((unsigned)at).item, &m_scratch) < ITEM_BAG_SLOTS)
            RemoveClosingGap((unsigned)at);
        else
            FrameInvalidateContent(Slot((unsigned)at));
    }

private:
    FrameId Slot(unsigned i) const { return FrameGetChild(m_frameId, CART_CHILD_SLOT_FIRST + i); }
    const GmTradeCartItem& SlotItem(unsigned i) const { return m_items[i]; }
    float Half() const {
        const float h = FrameGetFontHeight(m_frameId);
        return (h > 0 ? h : 16) / 2;
    }
    int Find(uint32_t item) const {
        for (unsigned i = 0; i < m_count; ++i)
            if (SlotItem(i).item == item)
                return (int)i;
        return -1;
    }
    // The one place that writes an entry and its slot frame together; null empties both. It does
    // not touch m_count, which the callers keep.
    void Set(unsigned i, const GmTradeCartItem* item) {
        m_items[i] = item ? *item : GmTradeCartItem{};
        FrameSendMsg(Slot(i), GM_TRADE_CART_MSG_ADD, (void*)item, nullptr);
    }
    void Add(GmTradeCartItem item, bool own) {
        ASSERT_TEXT(!own || !m_disabled, "!m_isDisabled");
        // A full cart or item 0 is ignored without a notification.
        if (m_count >= GM_TRADE_CART_SLOTS || !item.item)
            return;
        if (!item.quantity)
            item.quantity = ItemCliGetQuantity(item.item);
        if (own && item.quantity > 1) {
            const GmItemSplitCreate create = {item.item, TextEncodeId(TEXT_SPLIT_OK), TextEncodeId(TEXT_SPLIT_PROMPT)};
            const GmItemSplitCreate* param = &create;
            FrameCreate(m_frameId, 0, CHILD_SPLIT, GmItemSplitProc, (uintptr_t)param, L"Split");
            return;
        }
        if (own)
            m_flags |= CART_FLAG_PENDING;
        // The item is in place and counted before the parent hears of it, because the parent may
        // answer with UNDO inside the notification, and that clears slot m_count - 1. The names
        // are written last and so show the outcome.
        Set(m_count++, &item);
        if (own)
            FrameNotify(m_frameId, GM_TRADE_CART_NOTIFY_ADDED, 0, &item);
        Names();
    }
    // Empties slot i and lowers the count but moves nothing, so by itself it suits the last slot;
    // for others use RemoveClosingGap. A locked cart or an index past the end changes nothing.
    void Clear(unsigned i, bool notify) {
        if ((m_flags & CART_FLAG_LOCKED) || i >= m_count)
            return;
        // Copied before Set wipes the entry, since the notification still has to name the removed
        // item.
        GmTradeCartItem item = SlotItem(i);
        Set(i, nullptr);
        --m_count;
        if (notify)
            FrameNotify(m_frameId, GM_TRADE_CART_NOTIFY_REMOVED, 0, &item);
        Names();
    }
    void RemoveClosingGap(unsigned i) {
        if ((m_flags & CART_FLAG_LOCKED) || i >= m_count)
            return;
        // Clear lowers m_count, so the old count is kept for the move. With A, B, C and i 0: A is
        // cleared, B goes to 0, C to 1, and slot 2 is emptied as it would show C twice. If i was
        // the last slot, Clear has done it all.
        const unsigned last = m_count;
        Clear(i, true);
        for (unsigned k = i + 1; k < last; ++k) {
            GmTradeCartItem moved = SlotItem(k);
            Set(k - 1, &moved);
        }
        if (last > i + 1)
            Set(last - 1, nullptr);
        // Clear wrote the names while the gap was still open, so they are written again.
        Names();
    }
    void Names() {
        m_names.Clear();
        // Starts from a valid coded text, so an empty cart also has something to show.
        TextBufferEncodeId(&m_names, TEXT_EMPTY);
        for (unsigned i = 0; i < m_count; ++i) {
            const GmTradeCartItem& it = SlotItem(i);
            // An item the client no longer knows, or one without a name, is left out of the line.
            const wchar_t* name = ItemCliValidate(it.item) ? ItemCliGetName(it.item) : nullptr;
            if (!name)
                continue;
            if (i) {
                const TextParam join[] = {{TEXT_PARAM_STR1, 0, L". "}, {}};
                TextBufferAppendParams(&m_names, TEXT_JOIN, join);
            }
            if (it.quantity == 1) {
                const TextParam single[] = {{TEXT_PARAM_SEGMENT1, 0, name}, {}};
                TextBufferAppendParams(&m_names, TEXT_SINGLE, single);
            } else {
                TextBufferAppendCoded(&m_names, name);
            }
        }
        CtlTextSetCodedText(FrameGetChild(m_frameId, CART_CHILD_NAMES), m_names.Ptr());
    }

    static const unsigned CHILD_SPLIT = 2;
    unsigned m_count = 0, m_flags = 0, m_scratch = 0;
    bool m_disabled = false;
    TArray<wchar_t> m_names;
    GmTradeCartItem m_items[GM_TRADE_CART_SLOTS] = {};

public:
    void Split(const GmItemSplitChosen& chosen) {
        if (!m_disabled)
            Add({chosen.item, chosen.count}, true);
    }
};

}  // namespace

// The item is validated before its location and data are read. The bag check applies to bags
// dragged as bags: one whose info is below ITEM_BAG_SLOTS is in use and is refused.
bool GmTradeCartAccepts(unsigned dragCode, uint32_t item, bool disabled, bool inCart) {
    if ((dragCode != INV_DRAG_ITEM && dragCode != INV_DRAG_BAG_ITEM) || disabled || inCart || !ItemCliValidate(item))
        return false;
    if (!ItemCliIsBasicBagSlot(ItemCliGetLocationKind(item)) || (ItemCliGetData(item).flags & NO_ITEM_FLAGS))
        return false;
    unsigned filled = 0;
    return dragCode != INV_DRAG_BAG_ITEM || ItemCliGetBagInfo(item, &filled) >= ITEM_BAG_SLOTS;
}

int GmTradeCartProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        // The 2 must stay equal to CHILD_SPLIT, the code under which Add creates the split dialog.
        // Other notifications go on to OnChildNotify through the instance proc.
        if (n->childId == 2 && n->notifyId == GM_ITEM_SPLIT_NOTIFY_CHOSEN && n->notifyData) {
            UiCtlInstance::Ptr<CTradeCart>(*hdr)->Split(*(const GmItemSplitChosen*)n->notifyData);
            return 0;
        }
        break;
    }
    case UI_MSG_ITEM_LEFT:
    case UI_MSG_ITEM_CHANGED:
        UiCtlInstance::Ptr<CTradeCart>(*hdr)->ItemNote(hdr->msgId, (const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default:
        // Relies on the public cart messages having consecutive ids from ADD to COUNT; one added
        // outside that range would not reach Message.
        if ((hdr->msgId >= GM_TRADE_CART_MSG_ADD && hdr->msgId <= GM_TRADE_CART_MSG_COUNT) ||
            hdr->msgId == CART_MSG_IS_DISABLED || hdr->msgId == CART_MSG_HOLDS)
            return UiCtlInstance::Ptr<CTradeCart>(*hdr)->Message(*hdr, p1);
        break;
    }
    return UiCtlInstanceProc<CTradeCart>(hdr, p1, p2);
}
