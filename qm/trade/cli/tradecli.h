// The trade client: a trade between the player and one other player, the
// two offers (gold and up to TRADE_ITEMS_MAX items each) and the player's
// requests, at most one awaiting the server's answer, kept in the trade slot
// of each context. The requests' ids are the protocol's; the server's
// reports have no settled number, so they come in this client's own
// messages (TRADE_S_*). Game thread only.
#pragma once

#include <cstdint>

#include "net/msg/msgchannel.h"

const unsigned TRADE_ITEMS_MAX = 7;  // items of one offer

struct TradeCliItem {
    uint32_t item, quantity;
};

// What the trade client raises to the UI (FrameBroadcast).
enum : unsigned {
    TRADE_MSG_ENDED = 0x1000015d,           // the trade ended without completing
    TRADE_MSG_PARTNER_OFFER = 0x1000015e,   // the partner submitted an offer
    TRADE_MSG_COMPLETED = 0x1000015f,       // both offers still readable
    TRADE_MSG_BEGIN = 0x10000160,           // TradeCliBegin
    TRADE_MSG_NOTICE = 0x10000161,          // a notice about the partner
    TRADE_MSG_PARTNER_WITHDREW = 0x10000162,
    TRADE_MSG_EXECUTING = 0x10000163,
    TRADE_MSG_OFFER_COUNT = 0x10000164,     // {count}
    TRADE_MSG_REFUSED = 0x10000165,         // the pending request was refused
    TRADE_MSG_SUCCEEDED = 0x10000166,       // it succeeded
    TRADE_MSG_ITEM_OFFERED = 0x10000102,    // {item} joined the player's offer
    TRADE_MSG_ITEM_WITHDRAWN = 0x10000103,  // {item} left it
};
struct TradeCliBegin {
    uint32_t invited;  // 1: an invitation
    uint32_t partner;  // player id
};

// The requests. Each returns whether it went out (or, for a cancel without
// a trade, needed not to); a false one changed nothing. None goes out while
// another awaits its answer (TradeCliIsBusy) or while no trade runs.
bool TradeCliCancel();
bool TradeCliSendAccept();
bool TradeCliSendUnaccept();         // only while accepted
bool TradeCliOfferItem(uint32_t item, unsigned quantity);  // a known item not yet offered, quantity 1..its stack
bool TradeCliRemoveItem(uint32_t item);                    // an offered item
bool TradeCliOfferGold(uint32_t amount);                   // submits the offer; not while gold is offered
bool TradeCliRemoveGold();                                 // takes the submission back
bool TradeCliIsBusy();
bool TradeCliIsActive();
uint32_t TradeCliGetPartner();  // player id; 0 without a trade

// The offers: the gold, the count and the items (good until the next change).
void TradeCliGetPlayerItems(uint32_t* gold, unsigned* count, const TradeCliItem** items);
void TradeCliGetPartnerItems(uint32_t* gold, unsigned* count, const TradeCliItem** items);
// The partner's name as the window shows it (a copy; null forgets it).
void TradeCliSetPartnerName(const wchar_t name[]);
const wchar_t* TradeCliGetPartnerName();

// What the channel stores when the server reports (each checked: a report
// that does not fit the trade's state, an unknown item, a zero quantity or a
// count past TRADE_ITEMS_MAX is dropped with a log line, returning false).
bool TradeCliOnBegin(uint32_t invited, uint32_t partner);
bool TradeCliOnNotice();
bool TradeCliOnPartnerOffer(uint32_t gold, unsigned count, const TradeCliItem items[]);
bool TradeCliOnPartnerWithdrew();
bool TradeCliOnExecute();
bool TradeCliOnOfferCount(uint32_t count);
bool TradeCliOnAnswer(bool success);
bool TradeCliOnCompleted();
bool TradeCliOnEnded();
// Forgets the trade without raising anything (the map was left).
void TradeCliClear();

// The trade channel's table on the game protocol.
enum : uint32_t {
    TRADE_C_ACKNOWLEDGE = 0x00,    // partner
    TRADE_C_CANCEL = 0x01,
    TRADE_C_OFFER_ITEM = 0x02,     // item, quantity
    TRADE_C_OFFER_GOLD = 0x03,     // amount
    TRADE_C_UNACCEPT = 0x04,
    TRADE_C_REMOVE_ITEM = 0x05,    // item, offered quantity
    TRADE_C_REMOVE_GOLD = 0x06,
    TRADE_C_ACCEPT = 0x07,
    TRADE_S_BEGIN = 0x290,          // invited, partner
    TRADE_S_NOTICE = 0x291,
    TRADE_S_PARTNER_OFFER = 0x292,  // gold, count, TRADE_ITEMS_MAX pairs {item, quantity}
    TRADE_S_PARTNER_WITHDREW = 0x293,
    TRADE_S_EXECUTE = 0x294,
    TRADE_S_OFFER_COUNT = 0x295,    // count
    TRADE_S_ANSWER = 0x296,         // success
    TRADE_S_COMPLETED = 0x297,
    TRADE_S_ENDED = 0x298,
};
void TradeCliChannelRegister();
// Tests take what would be sent; null gives the requests back to the connection.
using FTradeCliSend = void (*)(const void* msg, unsigned bytes);
void TradeCliSetSendHook(FTradeCliSend hook);
