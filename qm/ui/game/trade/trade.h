// The trade window (GmTradeProc): the player's and the partner's offers in a
// trade between two players, a face on the trade client; and the trade cart
// (GmTradeCartProc) that shows one side's offer. Game thread only.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"

// Window messages.
enum : unsigned {
    GM_TRADE_MSG_VIEW = 70,     // accepts a shown invitation
    GM_TRADE_MSG_RUNNING = 71,  // answers whether a trade is active
    GM_TRADE_MSG_PARTNER = 72,  // answers the partner's player id
};
// Window notifications to its parent.
const unsigned GM_TRADE_NOTIFY_ENDED = 6, GM_TRADE_NOTIFY_VIEWED = 7;
// Children by code.
enum : unsigned {
    GM_TRADE_CHILD_MODIFY = 0,
    GM_TRADE_CHILD_CANCEL = 1,
    GM_TRADE_CHILD_ACCEPT = 2,
    GM_TRADE_CHILD_PARTNER_OFFER = 3,
    GM_TRADE_CHILD_PARTNER_MODIFYING = 4,
    GM_TRADE_CHILD_WARN_MODIFIED = 5,
    GM_TRADE_CHILD_PLAYER_OFFER = 6,
    GM_TRADE_CHILD_CART_PARTNER = 7,
    GM_TRADE_CHILD_CART_PLAYER = 8,
    GM_TRADE_CHILD_GOLD_PARTNER = 9,
    GM_TRADE_CHILD_GOLD_PLAYER = 10,
    GM_TRADE_CHILD_CONFIRM = 11,
    GM_TRADE_CHILD_PROMPT = 12,
    GM_TRADE_CHILD_DECLINE = 13,
    GM_TRADE_CHILD_VIEW = 14,
};
// The window's states.
enum GmTradeState : unsigned {
    TRADE_STATE_NONE,
    TRADE_STATE_OFFER,
    TRADE_STATE_OFFERED,
    TRADE_STATE_ACCEPTED,
    TRADE_STATE_EXECUTING,
    TRADE_STATE_CLOSING,
};
int GmTradeProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// --- the trade cart: seven item slots in a row over a line of the items' names.
const unsigned GM_TRADE_CART_SLOTS = 7;
const unsigned GM_TRADE_CART_STYLE_DISABLED = 0x1000;  // the partner's: read only
struct GmTradeCartItem {
    uint32_t item, quantity;
};
enum : unsigned {
    GM_TRADE_CART_MSG_ADD = 70,      // p1: const GmTradeCartItem* (not the player's own addition)
    GM_TRADE_CART_MSG_CONFIRM = 71,  // the pending addition stays
    GM_TRADE_CART_MSG_CLEAR = 72,
    GM_TRADE_CART_MSG_UNDO = 73,     // the last slot empties without a notification
    GM_TRADE_CART_MSG_DISABLE = 74,  // p1: flag
    GM_TRADE_CART_MSG_LOCK = 75,     // p1: flag; a locked cart clears no slot
    GM_TRADE_CART_MSG_COUNT = 76,    // answers the filled slots' count
};
// Notifications to the parent, notifyData a GmTradeCartItem.
const unsigned GM_TRADE_CART_NOTIFY_ADDED = 6, GM_TRADE_CART_NOTIFY_REMOVED = 7;
int GmTradeCartProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Whether an item dragged with the drag code may join a cart (it lies in a
// basic bag, is no open bag and is not in the cart yet).
bool GmTradeCartAccepts(unsigned dragCode, uint32_t item, bool disabled, bool inCart);

// The window's rules, worked out from its state.
struct GmTradeButtons {
    unsigned modifyText;  // text id
    bool cartEnabled, goldEnabled, acceptEnabled;
};
GmTradeButtons GmTradeButtonRule(GmTradeState state, bool partnerSubmitted);

// --- the game view's part in trades.
// Another player's character (the trade button is offered for it).
bool GmViewIsTradeTarget(AgentId agent);
void GmViewTradeButtonCreated(FrameId view);
// The selection changed: the button shows while no trade runs and the target may trade.
void GmViewTradeButtonUpdate(FrameId view, AgentId target);
void GmViewTradeButtonHide(FrameId view);
// The trade button's click and the trade window's notifications; true when it was one.
bool GmViewTradeChildNotify(FrameId view, const FrameMsgNotify& notify);
