// Drags over the world and drops on it: what the view accepts of each kind
// of drag (the effect it writes back), and what a drop does: gold and items
// dropped to the ground (a stack through the split dialog, a single item
// after a trade only once the player confirms), a dragged skill handed to
// the compass, an item given to the gadget under the cursor. The requests
// and dialogs whose modules are not in the program yet log that they did
// nothing.
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "qm/agentview/agentview.h"
#include "qm/item/cli/itemcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/gmviewdlg.h"
#include "qm/ui/game/gmviewinputint.h"
#include "qm/ui/uiwindow.h"
#include "engine/text/text.h"

namespace {

// The code also decides how a drag's data pointer is read: gold, item and bag item drags carry a
// plain number in it, while a record drag carries a real pointer to 32-bit words.
enum : unsigned {
    DRAG_SKILL = 0,
    DRAG_GOLD = 3,
    DRAG_ITEM = 5,
    DRAG_BAG_ITEM = 6,
    DRAG_7 = 7,
    DRAG_RECORD = 8,
    DRAG_9 = 9,
    DRAG_10 = 10,
    DRAG_ON_AGENT = 15,
};
// Accept writes these into the drag's accepted word and Drop compares that word with them, so a
// value changed on one side alone would make drops do nothing.
const int EFFECT_NONE = 0, EFFECT_ACCEPT = 1, EFFECT_DROP = 5, EFFECT_ON_AGENT = 15;
const uint32_t ITEM_FLAG_NO_DROP = 0x100;
const uint32_t GADGET_KIND_TAKES_ITEMS = 0x4;
// The kind is an index in 32-bit words, so it is read 8 bytes into the record.
const unsigned RECORD_WORD_KIND = 2, RECORD_KIND_NO_DROP = 8;
const unsigned CHILD_COMPASS = 13;
const unsigned CHILD_SPLIT_MOVE = 107;
const unsigned TEXT_SPLIT_OK = 32942, TEXT_SPLIT_PROMPT = 32945;
const unsigned TRADE_QUIET_MS = 59999;
const unsigned MSG_TRADE_RUNNING = 71;

bool OnGameMapPlaying() {
    return MissionCliGetMap() == MISSION_MAP_GAME && !AvIsCinematic();
}

// The gadget under the cursor that takes items, if any.
AgentId GadgetUnderCursor() {
    // The agent is validated before its type and kind are read, and the kind is asked only of a
    // gadget; 0 stands for no fitting target, which callers test as false.
    const AgentId agent = AvSelectGetCursorAgent();
    return AvValidate(agent) && AvGetType(agent) == AV_TYPE_GADGET &&
                   (AvGadgetGetKind(agent) & GADGET_KIND_TAKES_ITEMS)
               ? agent
               : 0;
}

// Returns the new effect for a drag over the view. The effect passed in is the word as it stands,
// and codes not listed here hand it back unchanged.
int Accept(const FrameMsgDrag& m, int effect) {
    switch (m.code) {
    case DRAG_SKILL: return EFFECT_ACCEPT;
    case DRAG_GOLD: return OnGameMapPlaying() ? EFFECT_DROP : EFFECT_NONE;
    case DRAG_ITEM: {
        const ItemId item = (ItemId)(uintptr_t)m.data;
        // The order matters: the item's data is read only after the id has proved valid.
        return OnGameMapPlaying() && ItemCliValidate(item) && !(ItemCliGetData(item).flags & ITEM_FLAG_NO_DROP)
                   ? EFFECT_DROP
                   : EFFECT_NONE;
    }
    case DRAG_BAG_ITEM: return EFFECT_NONE;  // the bags' module answers what may leave them
    case DRAG_7: return EFFECT_DROP;
    case DRAG_RECORD: {
        const uint32_t* record = (const uint32_t*)m.data;
        // Unlike the gold and item cases, a record that does not qualify keeps the incoming effect
        // instead of being refused with EFFECT_NONE.
        return MissionCliGetMap() == MISSION_MAP_OUTPOST && record && record[RECORD_WORD_KIND] != RECORD_KIND_NO_DROP
                   ? EFFECT_DROP
                   : effect;
    }
    case DRAG_9:
    // These two codes are their own effects: a drag of code 9 answers 9.
    case DRAG_10: return (int)m.code;
    case DRAG_ON_AGENT: {
        GmViewState& v = IGmView();
        // The comparison must precede the two assignments below, otherwise the old position is
        // lost and no movement would ever be flagged.
        if (v.cursor[0] != m.x || v.cursor[1] != m.y)
            v.flags |= GMVIEW_FLAG_CURSOR_MOVED;
        v.cursor[0] = m.x;
        v.cursor[1] = m.y;
        v.flags |= GMVIEW_FLAG_OVER_VIEW | GMVIEW_FLAG_DRAG_HOVER;
        return GadgetUnderCursor() ? EFFECT_ON_AGENT : EFFECT_NONE;
    }
    default: return effect;
    }
}

unsigned Quantity(ItemId item) {
    return ItemCliGetQuantity(item);
}

void NotHere(const char what[]) {
    LogPrintf(LOG_INFO, "GmView: drop: %s is not in the program", what);
}

// Acts on the effect found in the accepted word when the drop arrives. A skill goes to the compass
// whatever that word says; gold, items and agent drops need their matching effect.
void Drop(FrameId view, const FrameMsgDrag& m, int effect) {
    switch (m.code) {
    case DRAG_SKILL:
        if (const FrameId compass = FrameGetChild(view, CHILD_COMPASS))
            FrameSendMsg(compass, 70, (void*)&m, nullptr);
        break;
    case DRAG_GOLD:
        // The data is the number itself: 0 or 1 takes the direct request, 2 and above the split
        // dialog.
        if (effect == EFFECT_DROP)
            NotHere((uintptr_t)m.data < 2 ? "the gold's drop request" : "the gold split dialog");
        break;
    case DRAG_ITEM:
    case DRAG_BAG_ITEM:
        if (effect == EFFECT_DROP)
            GmViewDropItem(view, (ItemId)(uintptr_t)m.data, Quantity((ItemId)(uintptr_t)m.data));
        break;
    case DRAG_ON_AGENT:
        // The gadget is looked up again because the cursor's agent may have changed since the last
        // drag message set the effect.
        if (effect == EFFECT_ON_AGENT && GadgetUnderCursor())
            NotHere("the drop on an agent");
        break;
    default: break;
    }
}

}  // namespace

// The tests run in a fixed order and the first that matches decides the result. A stack of 5
// dropped during a trade returns GMVIEW_DROP_SPLIT, and the trade is not looked at; only a
// quantity of 0 or 1 reaches the trade checks.
GmViewItemDrop GmViewDropItem(FrameId view, uint32_t item, unsigned quantity) {
    if (!ItemCliValidate(item)) {
        LogPrintf(LOG_WARNING, "GmView: drop of unknown item %u ignored", item);
        return GMVIEW_DROP_NONE;
    }
    if (quantity > 1) {
        NotHere("the item split dialog");
        return GMVIEW_DROP_SPLIT;
    }
    const FrameId trade = DialogGetFrame(view, DLG_TRADE);
    if (trade && FrameAsk<int>(trade, MSG_TRADE_RUNNING)) {
        NotHere("the confirmation dialog");
        return GMVIEW_DROP_CONFIRM_TRADING;
    }
    // The limit is inclusive: with a trade time of 100000, a drop at 159999 gives 59999 and still
    // asks for confirmation, while one at 160000 gives 60000 and goes on.
    if (TimeGetMs() - IGmView().tradeTime <= TRADE_QUIET_MS) {
        NotHere("the confirmation dialog");
        return GMVIEW_DROP_CONFIRM_TRADED;
    }
    NotHere("the item's drop request");
    return GMVIEW_DROP_AT_ONCE;
}

// False means the request was refused for an unknown item or a bag slot out of range. True means
// it was handled, either by asking the player for an amount or by requesting the move of the whole
// stack.
bool GmViewMoveItem(FrameId view, const GmViewItemMove& move) {
    if (!ItemCliValidate(move.item)) {
        LogPrintf(LOG_WARNING, "GmView: move of unknown item %u ignored", move.item);
        return false;
    }
    if (move.slotKind >= ITEM_BAG_SLOTS) {
        LogPrintf(LOG_WARNING, "GmView: move of item %u to bag slot %u ignored", move.item, move.slotKind);
        return false;
    }
    const unsigned quantity = ItemCliGetQuantity(move.item);
    LogPrintf(LOG_INFO, "GmView: item %u to bag slot %u, slot %u%s", move.item, move.slotKind, move.slot,
              move.split ? ", split" : "");
    // A split needs at least two pieces, so a split request for a single item falls through to the
    // plain move.
    if (move.split && quantity >= 2) {
        // The new dialog takes the same child code, so one still open from an earlier move goes
        // first.
        if (const FrameId old = FrameGetChild(view, CHILD_SPLIT_MOVE))
            FrameDestroy(old);
        // This lives on the stack and only its address is passed on, so the dialog has to read it
        // while it is being created.
        const GmItemSplitCreate create = {move.item, TextEncodeId(TEXT_SPLIT_OK), TextEncodeId(TEXT_SPLIT_PROMPT)};
        const UiWindowDef def = {GmItemSplitProc, L"GmItemSplit", 1, 0x20, UI_TEXT_NONE, UI_KEY_NONE,
                                 UI_WINDOW_NO_PREF, nullptr};
        if (const FrameId dialog = UiWindowCreate(view, CHILD_SPLIT_MOVE, def, (uintptr_t)&create)) {
            // The destination is kept by the dialog, not by the view; GmViewSplitChosen reads it
            // back in this order, bag slot first and then the slot in it.
            const uint32_t slot[2] = {move.slotKind, move.slot};
            FrameSendMsg(dialog, GM_ITEM_SPLIT_MSG_SET_SLOT, (void*)slot, nullptr);
            LogPrintf(LOG_INFO, "GmView: split dialog for item %u", move.item);
        }
        return true;
    }
    GmItemRequestMove(move.item, quantity, move.slotKind, move.slot);
    return true;
}

// False leaves the notification to other handlers. Once it is recognised as the split dialog's
// choice the result is true, even if the move is then dropped.
bool GmViewSplitChosen(FrameId view, const FrameMsgNotify& notify) {
    if (notify.childId != CHILD_SPLIT_MOVE || notify.notifyId != GM_ITEM_SPLIT_NOTIFY_CHOSEN || !notify.notifyData)
        return false;
    const GmItemSplitChosen& chosen = *(const GmItemSplitChosen*)notify.notifyData;
    uint32_t slot[2] = {};
    FrameSendMsg(FrameGetChild(view, CHILD_SPLIT_MOVE), GM_ITEM_SPLIT_MSG_GET_SLOT, slot, nullptr);
    // The stack may have changed while the player chose.
    if (!ItemCliValidate(chosen.item) || !chosen.count || chosen.count > ItemCliGetQuantity(chosen.item) ||
        slot[0] >= ITEM_BAG_SLOTS)
        return true;
    // Reached only if the choice still fits: 5 chosen from a stack that has since shrunk to 3
    // requests nothing.
    GmItemRequestMove(chosen.item, chosen.count, slot[0], slot[1]);
    return true;
}

// Returns whether the message was a drag or drop with data. One without an accepted word counts as
// handled but has no effect, since there is nowhere to read or write the answer.
bool GmViewDragMessage(FrameId view, unsigned msgId, void* data) {
    if ((msgId != FRAME_MSG_DRAG_OVER && msgId != FRAME_MSG_DROP) || !data)
        return false;
    const FrameMsgDrag& m = *(const FrameMsgDrag*)data;
    if (!m.accepted.word)
        return true;
    // Hovering rewrites the accepted word in place, so each answer is the input of the next step;
    // a drop only reads it.
    if (msgId == FRAME_MSG_DRAG_OVER)
        *m.accepted.word = Accept(m, *m.accepted.word);
    else
        Drop(view, m, *m.accepted.word);
    return true;
}
