// The trade in the trade slot of each context: the two offers, the flags of
// the player's submission and acceptance, and the request awaiting its answer.
#include "qm/trade/cli/tradecli.h"

#include <cwchar>

#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/frame/frame.h"
#include "qm/item/cli/itemcli.h"
#include "qm/trade/cli/tradecliint.h"

namespace {

// The terminator counts too, so a stored name has at most 19 characters.
const unsigned NAME_CHARS = 20;
const uint32_t NONE = ~0u;  // no request pending

// Entries below count are valid, kept in the order they were offered, and each item appears once.
struct Offer {
    uint32_t gold = 0;
    unsigned count = 0;
    TradeCliItem items[TRADE_ITEMS_MAX] = {};
};

// The default values are the idle state, which Reset relies on: a new field needs a default that
// means no trade.
struct TradeCliContext {
    bool active = false;
    uint32_t partner = 0;
    Offer own, partnerOffer;
    // Both flags are set when the request goes out, not when it is answered, so a refusal has to
    // clear them again.
    bool goldOffered = false, accepted = false;
    uint32_t pending = NONE;         // the request's message id
    // Read only while an item request is pending; the offer itself changes once the server agrees.
    TradeCliItem pendingItem = {};   // an item offered or removed
    uint32_t pendingGold = 0;
    wchar_t partnerName[NAME_CHARS] = {};
    bool hasName = false;
};

void* Create() {
    return new TradeCliContext;
}
void Destroy(void* value) {
    delete (TradeCliContext*)value;
}
// These constants exist for their initializers, which register the slot's two functions during
// static initialization.
[[maybe_unused]] const unsigned s_slotCreate = PropRegisterCreate(PROP_SLOT_TRADE, Create);
[[maybe_unused]] const unsigned s_slotDestroy = PropRegisterDestroy(PROP_SLOT_TRADE, Destroy);

TradeCliContext* Context() {
    return (TradeCliContext*)PropGetOrCreate(PROP_SLOT_TRADE, Create);
}

// Returns the index, or -1 when the offer lacks the item; both offers use it to keep out
// duplicates.
int Find(const Offer& offer, uint32_t item) {
    for (unsigned i = 0; i < offer.count; ++i)
        if (offer.items[i].item == item)
            return (int)i;
    return -1;
}

void Raise(unsigned msg, uint32_t word) {
    FrameBroadcast(msg, &word, sizeof(word));
}

void RaiseEmpty(unsigned msg) {
    FrameBroadcast(msg, nullptr, 0);
}

// Sends a request when it may go out: a trade runs and nothing is pending.
bool Start(uint32_t id, const uint32_t words[], unsigned count) {
    TradeCliContext* c = Context();
    if (!c->active || c->pending != NONE) {
        LogPrintf(LOG_INFO, "TradeCli: request %u not sent: %s", id, c->active ? "another awaits its answer" : "no trade");
        return false;
    }
    // Stays set until TradeCliOnAnswer or a reset clears it, which limits the trade to one request
    // at a time.
    c->pending = id;
    ITradeCliSend(words, count);
    return true;
}

bool StartId(uint32_t id) {
    return Start(id, &id, 1);
}

// Returns false so that a report handler can log and refuse in one statement. Server reports log
// as warnings, refused local calls as information.
bool Drop(const char what[], const char why[]) {
    LogPrintf(LOG_WARNING, "TradeCli: %s dropped: %s", what, why);
    return false;
}

// The own offered items leave the offer one by one, then everything resets.
void WithdrawOwnItems(TradeCliContext* c) {
    // Runs from the last item to the first. The count drops before the broadcast, so a listener
    // that reads the offer finds the item gone already.
    while (c->own.count) {
        const uint32_t item = c->own.items[--c->own.count].item;
        Raise(TRADE_MSG_ITEM_WITHDRAWN, item);
    }
}

// Overwrites the object in place, so pointers from Context() stay valid; the partner's name and a
// pending request are lost too.
void Reset(TradeCliContext* c) {
    *c = TradeCliContext();
}

}  // namespace

bool TradeCliCancel() {
    TradeCliContext* c = Context();
    if (!c->active)
        return true;
    return StartId(TRADE_C_CANCEL);
}

bool TradeCliSendAccept() {
    if (!StartId(TRADE_C_ACCEPT))
        return false;
    Context()->accepted = true;
    return true;
}

bool TradeCliSendUnaccept() {
    // The flag is already set while the accept awaits its answer; an unaccept in that time passes
    // here and is stopped by Start.
    if (!Context()->accepted) {
        LogPrintf(LOG_INFO, "TradeCli: unaccept not sent: not accepted");
        return false;
    }
    return StartId(TRADE_C_UNACCEPT);
}

bool TradeCliOfferItem(uint32_t item, unsigned quantity) {
    TradeCliContext* c = Context();
    // With a stack of 20, quantities 0 and 21 are refused. The count test here is what lets
    // TradeCliOnAnswer append without a bounds check, since no other offer can go out in between.
    if (!ItemCliValidate(item) || !quantity || quantity > ItemCliGetQuantity(item) || Find(c->own, item) >= 0 ||
        c->own.count >= TRADE_ITEMS_MAX) {
        LogPrintf(LOG_INFO, "TradeCli: item 0x%x (%u) not offered", item, quantity);
        return false;
    }
    const uint32_t words[] = {TRADE_C_OFFER_ITEM, item, quantity};
    if (!Start(TRADE_C_OFFER_ITEM, words, 3))
        return false;
    // Stored only after Start agreed; earlier, a refused call would overwrite the item of the
    // request still pending.
    c->pendingItem = {item, quantity};
    return true;
}

bool TradeCliRemoveItem(uint32_t item) {
    TradeCliContext* c = Context();
    const int at = Find(c->own, item);
    if (at < 0) {
        LogPrintf(LOG_INFO, "TradeCli: item 0x%x not removed: not offered", item);
        return false;
    }
    // An item is withdrawn with its whole offered quantity: 5 offered from a stack of 20 sends 5.
    const uint32_t words[] = {TRADE_C_REMOVE_ITEM, item, c->own.items[at].quantity};
    if (!Start(TRADE_C_REMOVE_ITEM, words, 3))
        return false;
    c->pendingItem = c->own.items[at];
    return true;
}

bool TradeCliOfferGold(uint32_t amount) {
    TradeCliContext* c = Context();
    if (c->goldOffered || amount > ItemCliGetGold()) {
        LogPrintf(LOG_INFO, "TradeCli: gold not offered: %s", c->goldOffered ? "offered already" : "more than carried");
        return false;
    }
    const uint32_t words[] = {TRADE_C_OFFER_GOLD, amount};
    if (!Start(TRADE_C_OFFER_GOLD, words, 2))
        return false;
    c->goldOffered = true;
    c->pendingGold = amount;
    return true;
}

bool TradeCliRemoveGold() {
    // The flag decides, not the amount: after an unaccept own.gold may still read 300, yet there
    // is nothing to remove.
    if (!Context()->goldOffered) {
        LogPrintf(LOG_INFO, "TradeCli: gold not removed: none offered");
        return false;
    }
    return StartId(TRADE_C_REMOVE_GOLD);
}

bool TradeCliIsBusy() {
    return Context()->pending != NONE;
}

bool TradeCliIsActive() {
    return Context()->active;
}

uint32_t TradeCliGetPartner() {
    return Context()->partner;
}

// The items pointer leads into the context's own array, not a copy, so later answers and resets
// change what it shows.
void TradeCliGetPlayerItems(uint32_t* gold, unsigned* count, const TradeCliItem** items) {
    const TradeCliContext* c = Context();
    *gold = c->own.gold;
    *count = c->own.count;
    *items = c->own.items;
}

void TradeCliGetPartnerItems(uint32_t* gold, unsigned* count, const TradeCliItem** items) {
    const TradeCliContext* c = Context();
    *gold = c->partnerOffer.gold;
    *count = c->partnerOffer.count;
    *items = c->partnerOffer.items;
}

// Null means no name, while an empty string counts as one. wcsncpy leaves a cut name unterminated,
// hence the final zero: of 25 characters the first 19 remain.
void TradeCliSetPartnerName(const wchar_t name[]) {
    TradeCliContext* c = Context();
    c->hasName = name != nullptr;
    c->partnerName[0] = 0;
    if (name)
        wcsncpy(c->partnerName, name, NAME_CHARS - 1);
    c->partnerName[NAME_CHARS - 1] = 0;
}

const wchar_t* TradeCliGetPartnerName() {
    const TradeCliContext* c = Context();
    return c->hasName ? c->partnerName : nullptr;
}

bool TradeCliOnBegin(uint32_t invited, uint32_t partner) {
    TradeCliContext* c = Context();
    if (c->active)
        return Drop("trade begin", "a trade runs already");
    if (!partner || invited > 1)
        return Drop("trade begin", "no partner");
    // Also drops a name set before the trade began, so TradeCliSetPartnerName has to come after
    // this report.
    Reset(c);
    c->active = true;
    c->partner = partner;
    // Sent directly rather than through Start: the acknowledgement never becomes pending, and the
    // player's first request can follow at once.
    if (invited) {
        const uint32_t words[] = {TRADE_C_ACKNOWLEDGE, partner};
        ITradeCliSend(words, 2);
    }
    TradeCliBegin begin = {invited, partner};
    FrameBroadcast(TRADE_MSG_BEGIN, &begin, sizeof(begin));
    return true;
}

bool TradeCliOnNotice() {
    if (!Context()->active)
        return Drop("trade notice", "no trade");
    RaiseEmpty(TRADE_MSG_NOTICE);
    return true;
}

bool TradeCliOnPartnerOffer(uint32_t gold, unsigned count, const TradeCliItem items[]) {
    TradeCliContext* c = Context();
    if (!c->active)
        return Drop("partner offer", "no trade");
    if (count > TRADE_ITEMS_MAX || gold > ITEM_GOLD_CARRIED_MAX)
        return Drop("partner offer", "more than an offer holds");
    // Built aside so that a bad entry, even the last, leaves the previous partner offer untouched.
    // A count of zero is accepted and never reads items.
    Offer offer;
    for (unsigned i = 0; i < count; ++i) {
        if (!ItemCliValidate(items[i].item) || !items[i].quantity || items[i].quantity > ITEM_STACK_SIZE_MAX)
            return Drop("partner offer", "an unknown item or a bad quantity");
        if (Find(offer, items[i].item) >= 0)
            return Drop("partner offer", "an item twice");
        offer.items[offer.count++] = items[i];
    }
    offer.gold = gold;
    c->partnerOffer = offer;
    RaiseEmpty(TRADE_MSG_PARTNER_OFFER);
    return true;
}

bool TradeCliOnPartnerWithdrew() {
    TradeCliContext* c = Context();
    if (!c->active)
        return Drop("partner withdrawal", "no trade");
    c->partnerOffer = Offer();
    // With the acceptance gone, a later TradeCliSendUnaccept is refused without sending.
    c->accepted = false;
    RaiseEmpty(TRADE_MSG_PARTNER_WITHDREW);
    return true;
}

// Changes no state; the trade stays active until a completion, an end or a granted cancel.
bool TradeCliOnExecute() {
    if (!Context()->active)
        return Drop("trade execution", "no trade");
    RaiseEmpty(TRADE_MSG_EXECUTING);
    return true;
}

bool TradeCliOnOfferCount(uint32_t count) {
    if (!Context()->active)
        return Drop("offer count", "no trade");
    Raise(TRADE_MSG_OFFER_COUNT, count);
    return true;
}

bool TradeCliOnAnswer(bool success) {
    TradeCliContext* c = Context();
    if (!c->active || c->pending == NONE)
        return Drop("trade answer", "no request awaits one");
    // The answer names no request, so the pending id identifies it. It is cleared before the
    // broadcasts, which lets a listener start the next request.
    const uint32_t request = c->pending;
    c->pending = NONE;
    uint32_t raised = 0;
    switch (request) {
    case TRADE_C_OFFER_ITEM:
        if (success) {
            c->own.items[c->own.count++] = c->pendingItem;
            raised = TRADE_MSG_ITEM_OFFERED;
        }
        break;
    case TRADE_C_REMOVE_ITEM:
        if (success) {
            // Found without a check because own items cannot change while the request is pending.
            // Removing B from A, B, C moves C to index 1 and leaves a count of 2.
            const int at = Find(c->own, c->pendingItem.item);
            for (unsigned i = (unsigned)at; i + 1 < c->own.count; ++i)
                c->own.items[i] = c->own.items[i + 1];
            --c->own.count;
            raised = TRADE_MSG_ITEM_WITHDRAWN;
        }
        break;
    case TRADE_C_OFFER_GOLD:
        if (success)
            c->own.gold = c->pendingGold;
        else
            c->goldOffered = false;
        break;
    case TRADE_C_REMOVE_GOLD:
        if (success) {
            c->goldOffered = false;
            c->own.gold = 0;
        }
        break;
    case TRADE_C_ACCEPT:
        if (!success)
            c->accepted = false;
        break;
    case TRADE_C_UNACCEPT:
        // Takes back the gold submission but leaves own.gold and the items: 300 still shows, and
        // TradeCliOfferGold works again.
        if (success)
            c->goldOffered = c->accepted = false;
        break;
    default: break;
    }
    // The item's message precedes the general outcome; zero means that no item moved.
    if (raised)
        Raise(raised, c->pendingItem.item);
    RaiseEmpty(success ? TRADE_MSG_SUCCEEDED : TRADE_MSG_REFUSED);
    // A cancel the server took ends the trade here; its window has closed.
    if (request == TRADE_C_CANCEL && success) {
        // On this path listeners hear the success first, then the withdrawals, and no
        // TRADE_MSG_ENDED.
        WithdrawOwnItems(Context());
        Reset(Context());
    }
    return true;
}

bool TradeCliOnCompleted() {
    TradeCliContext* c = Context();
    if (!c->active)
        return Drop("trade completion", "no trade");
    // Goes from first to last and leaves the offer filled until the reset, unlike
    // WithdrawOwnItems.
    for (unsigned i = 0; i < c->own.count; ++i)
        Raise(TRADE_MSG_ITEM_WITHDRAWN, c->own.items[i].item);
    RaiseEmpty(TRADE_MSG_COMPLETED);
    Reset(Context());
    return true;
}

bool TradeCliOnEnded() {
    TradeCliContext* c = Context();
    if (!c->active)
        return Drop("trade end", "no trade");
    WithdrawOwnItems(c);
    RaiseEmpty(TRADE_MSG_ENDED);
    // The reset follows the broadcast, so listeners can still read the partner while they handle
    // the end.
    Reset(Context());
    return true;
}

// Silent: nothing is sent or broadcast, even if a trade was running.
void TradeCliClear() {
    Reset(Context());
}
