// The marketplace's dialogs. The removal confirmation
// (MarpConfirmRemovalProc) asks the player to confirm an action that would
// take an item off the marketplace: it names the item, says why, and tells
// its owner whether the player confirmed (notification 6) or declined (7),
// each with the target item as parameter, then destroys itself. Closing it
// by its frame declines. Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

const unsigned MARKETPLACE_CONFIRM_REMOVAL_REASONS = 10;
// The owners' reasons.
const uint32_t MARP_REASON_DYE = 6, MARP_REASON_TRADE_CART = 9;
struct MarpConfirmRemovalCreate {
    uint32_t targetItem;  // not 0
    uint32_t namedItem;   // 0: the target
    uint32_t reason;      // below MARKETPLACE_CONFIRM_REMOVAL_REASONS; 1 has no text
};
enum : unsigned {
    MARP_CONFIRM_MSG_TARGET = 70,         // returns the target item
    MARP_CONFIRM_MSG_GET_AGENT = 71,      // p2: uint32_t*; asserted stored
    MARP_CONFIRM_MSG_GET_SLOT = 72,       // p2: uint32_t[2]; asserted stored
    MARP_CONFIRM_MSG_SET_AGENT = 73,      // p1: agent
    MARP_CONFIRM_MSG_SET_SLOT = 74,       // p1: const uint32_t[2]
};
const unsigned MARP_CONFIRM_NOTIFY_CONFIRMED = 6, MARP_CONFIRM_NOTIFY_DECLINED = 7;
enum : unsigned { MARP_CONFIRM_CHILD_CONFIRM = 0, MARP_CONFIRM_CHILD_DECLINE = 1, MARP_CONFIRM_CHILD_MESSAGE = 2 };
int MarpConfirmRemovalProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The reason's text (asserted below the reasons and not 1).
unsigned MarpRemovalReasonText(uint32_t reason);
// Whether an item is listed on the marketplace: how a listing is known is
// outside this client, so no item is, and the windows that would ask go
// straight on with their action.
bool MarpIsItemListed(uint32_t item);
