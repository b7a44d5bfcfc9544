/*
 * Plays two sides of trading: a partner character who trades with the player, and a figure that
 * sells and buys as merchant or trader. Both work alike: a Tick sends the opening messages once,
 * when asked for and the map is entered, and Answer turns each client message into a step and a
 * reply. The partner's course hangs on a count of acceptances, while the merchant keeps no record
 * of stock or gold and answers each transaction on its own. Messages have fixed widths, so unused
 * slots are filled with zeros when sending and read past when receiving.
 */
#include "tools/standin/servers/sitrade.h"

#include <vector>

#include "tools/standin/servers/siitem.h"
#include "tools/standin/servers/sitags.h"
#include "tools/standin/servers/siworld.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

// The trade requests fill 0x00 to 0x07 without a gap, and TradePartner::Answer relies on C_ACCEPT
// being the highest of them.
enum : uint32_t {
    C_ACKNOWLEDGE = 0x00,
    C_CANCEL = 0x01,
    C_OFFER_ITEM = 0x02,
    C_OFFER_GOLD = 0x03,
    C_UNACCEPT = 0x04,
    C_REMOVE_ITEM = 0x05,
    C_REMOVE_GOLD = 0x06,
    C_ACCEPT = 0x07,
    C_REQUEST_TRADE = 0x4f,
    S_BEGIN = 0x290,
    S_PARTNER_OFFER = 0x292,
    S_PARTNER_WITHDREW = 0x293,
    S_EXECUTE = 0x294,
    S_OFFER_COUNT = 0x295,
    S_ANSWER = 0x296,
    S_COMPLETED = 0x297,
    C_TRANSACT = 0x50,
    C_TRANSACT_QUANTITIES = 0x53,
    S_TRANSACT_DONE = 0xcd,
    S_TRANSACT_REFUSED = 0xc7,
    S_VENDOR_OFFER = 0x299,
    S_ITEM_VALUE = 0x29a,
    C_TRANSACT_CANCEL = 0x51,
    C_TRANSACT_QUOTE = 0x52,
    S_PRICE_LIST = 0x86,
    S_QUOTE = 0xf8,
};
// The second byte holds the length, 16, one byte for each of the TRANSACT_ITEMS slots; the two
// have to change together.
const uint32_t BYTES16 = 5 | 16 << 8;
const unsigned TRANSACT_ITEMS = 16;
const uint32_t SERVICE_BUY = 1, SERVICE_SELL = 11, SERVICE_TRADE_BUY = 12, SERVICE_TRADE_SELL = 13;
const uint32_t TRADER_KIND = 10, TRADER_BATCH = 10;
const uint32_t v = MSG_FIELD_U32;
const unsigned OFFER_ITEMS = 7;
const uint32_t TYPE_MATERIAL = 11, WOOL_COUNT = 3, TIMBER_COUNT = 10;
const uint32_t ICON_WOOL = ITEM_ICON_FILE_FIRST + 2, ICON_TIMBER = ITEM_ICON_FILE_FIRST + 3;
const uint32_t PARTNER_PARTY_SIZE = 1;
const uint32_t DEF_CHAR = 1, TEAM_NONE = 0x6E6F6E63;

}  // namespace

// The rows are padded with zeros to three entries, so the parallel counts tell how much of each is
// real. A new row needs its count at the same index and a higher loop bound.
void TradeClientDefs(Defs* defs) {
    const uint32_t rows[][3] = {
        {C_ACKNOWLEDGE, v}, {C_CANCEL},     {C_OFFER_ITEM, v, v}, {C_OFFER_GOLD, v},
        {C_UNACCEPT},       {C_REMOVE_ITEM, v, v}, {C_REMOVE_GOLD}, {C_ACCEPT},
    };
    const unsigned counts[] = {2, 1, 3, 2, 1, 3, 1, 1};
    for (unsigned i = 0; i < 8; ++i)
        defs->Add(rows[i], counts[i]);
    const uint32_t request[] = {C_REQUEST_TRADE, v};
    defs->Add(request, 2);
    // A transaction: kind, then each side's gold, count and ids (with the quantities' bytes).
    for (bool quantities : {false, true}) {
        // Each side adds 2 + 16 fields, which gives 38 entries with the id and kind, or 40 when
        // both sides carry their quantities.
        std::vector<uint32_t> row = {quantities ? C_TRANSACT_QUANTITIES : C_TRANSACT, v};
        for (unsigned side = 0; side < 2; ++side) {
            row.insert(row.end(), 2 + TRANSACT_ITEMS, v);
            if (quantities)
                row.push_back(BYTES16);
        }
        defs->Add(row.data(), (unsigned)row.size());
    }
    const uint32_t cancel[] = {C_TRANSACT_CANCEL, v};
    defs->Add(cancel, 2);
    // The layout has 39 entries: the id, four values, 16 given ids, two more values and 16
    // received ids. Merchant::Answer reads them in this order.
    std::vector<uint32_t> quote = {C_TRANSACT_QUOTE, v, v, v, v};
    quote.insert(quote.end(), TRANSACT_ITEMS, v);
    quote.insert(quote.end(), 2 + TRANSACT_ITEMS, v);
    defs->Add(quote.data(), (unsigned)quote.size());
}

void TradeServerDefs(Defs* defs) {
    // Gold and the offer's number come first, then seven pairs of item and count: 3 + 14 = 17
    // entries with the id.
    std::vector<uint32_t> offer = {S_PARTNER_OFFER, v, v};
    offer.resize(3 + 2 * OFFER_ITEMS, v);
    defs->Add(offer.data(), (unsigned)offer.size());
    const uint32_t rows[][3] = {{S_BEGIN, v, v}, {0x291}, {S_PARTNER_WITHDREW}, {S_EXECUTE},
                                {S_OFFER_COUNT, v}, {S_ANSWER, v}, {S_COMPLETED}, {0x298}};
    const unsigned counts[] = {3, 1, 1, 1, 2, 2, 1, 1};
    for (unsigned i = 0; i < 8; ++i)
        defs->Add(rows[i], counts[i]);
    std::vector<uint32_t> vendorOffer = {S_VENDOR_OFFER, v, v, v, v, v, v, v};
    vendorOffer.insert(vendorOffer.end(), TRANSACT_ITEMS, v);
    defs->Add(vendorOffer.data(), (unsigned)vendorOffer.size());
    const uint32_t vendorRows[][3] = {{S_ITEM_VALUE, v, v}, {S_TRANSACT_DONE, v}, {S_TRANSACT_REFUSED, v, v}, {S_QUOTE, v, v}};
    const unsigned vendorCounts[] = {3, 2, 3, 3};
    for (unsigned i = 0; i < 4; ++i)
        defs->Add(vendorRows[i], vendorCounts[i]);
    // All 16 ids come before all 16 prices, so an item and its price are 16 fields apart.
    std::vector<uint32_t> prices = {S_PRICE_LIST, v, v};
    prices.insert(prices.end(), 2 * TRANSACT_ITEMS, v);
    defs->Add(prices.data(), (unsigned)prices.size());
}

// The first offer is number 1 with wool alone, the revised one number 2 with timber added. The
// number goes out by itself first and again inside the offer. Five empty pairs bring the two
// written ones up to OFFER_ITEMS.
void TradePartner::Offer(Conn* conn, uint32_t gold, bool revised) {
    Send(conn, MsgBuilder(S_OFFER_COUNT).V(revised ? 2 : 1));
    MsgBuilder b(S_PARTNER_OFFER);
    b.V(gold).V(revised ? 2 : 1).V(TRADE_ITEM_WOOL).V(WOOL_COUNT);
    b.V(revised ? TRADE_ITEM_TIMBER : 0).V(revised ? TIMBER_COUNT : 0);
    for (unsigned i = 2; i < OFFER_ITEMS; ++i)
        b.V(0).V(0);
    Send(conn, b);
}

// Runs its body once. Both items are described here, the timber too, though only the revised offer
// names it, because the offers themselves carry just ids and counts.
void TradePartner::Tick(Conn* conn, bool entered, const std::function<void(const std::string&)>& step) {
    if (!m_asked || m_arrived || !entered)
        return;
    m_arrived = true;
    Send(conn, TagsPlayer(TRADE_PARTNER, PARTNER_PARTY_SIZE, TRADE_PARTNER_NAME));
    ItemSendKnown(conn, TRADE_ITEM_WOOL, TYPE_MATERIAL, WOOL_COUNT, ICON_WOOL);
    ItemSendKnown(conn, TRADE_ITEM_TIMBER, TYPE_MATERIAL, TIMBER_COUNT, ICON_TIMBER, TRADE_ITEM_FLAG_NOT_TRADABLE_AGAIN);
    Send(conn, WorldAgent(TRADE_PARTNER_AGENT, TRADE_PARTNER_X, TRADE_PARTNER_Y, 0, 0, 0, 0, 1, DEF_CHAR,
                          WORLD_CLASS_PLAYER, TEAM_NONE, TRADE_PARTNER));
    step("trade partner arrived");
}

// The player asked the partner's character to trade: the trade opens with its offer.
bool TradePartner::Request(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    if (msg.id != C_REQUEST_TRADE)
        return false;
    MsgReader r(msg.memory);
    const uint32_t agent = r.V();
    step("trade request " + std::to_string(agent));
    // A request to another agent, or a second one once the trade is open, is still taken as
    // handled: it leaves its step but sends nothing.
    if (agent != TRADE_PARTNER_AGENT || m_opened)
        return true;
    m_opened = true;
    Send(conn, MsgBuilder(S_BEGIN).V(0).V(TRADE_PARTNER));
    Offer(conn, TRADE_GOLD_FIRST, false);
    step("trade opened");
    return true;
}

// Splits on the id: above C_ACCEPT only a request to trade can still match, and at or below it the
// message is a request within the trade.
bool TradePartner::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    if (msg.id > C_ACCEPT)
        return Request(conn, msg, step);
    MsgReader r(msg.memory);
    switch (msg.id) {
    // An acknowledgement returns at once; the other cases break out of the switch to reach the
    // common answer.
    case C_ACKNOWLEDGE: step("trade acknowledged " + std::to_string(r.V())); return true;
    case C_CANCEL: step("trade cancel"); break;
    case C_OFFER_ITEM: {
        // Read into a variable first because two reads within one concatenation would have no
        // fixed order, and item and count could swap.
        const uint32_t item = r.V();
        step("trade offer item " + std::to_string(item) + " x" + std::to_string(r.V()));
        break;
    }
    case C_OFFER_GOLD: step("trade offer gold " + std::to_string(r.V())); break;
    case C_UNACCEPT: step("trade unaccept"); break;
    case C_REMOVE_ITEM: step("trade remove item " + std::to_string(r.V())); break;
    case C_REMOVE_GOLD: step("trade remove gold"); break;
    case C_ACCEPT: step("trade accept"); break;
    default: break;
    }
    // The client's request is confirmed before the partner reacts to it.
    Send(conn, MsgBuilder(S_ANSWER).V(1));
    // The count rises only for an acceptance, since the id is tested first. The first makes it 1
    // and brings the revised offer; from 2 on the trade completes. It is never set back.
    if (msg.id == C_ACCEPT && ++m_accepts == 1) {
        // The partner thinks again: its offer goes back, a richer one comes.
        Send(conn, MsgBuilder(S_PARTNER_WITHDREW));
        Offer(conn, TRADE_GOLD_REVISED, true);
        step("trade revised");
    } else if (msg.id == C_ACCEPT) {
        Send(conn, MsgBuilder(S_EXECUTE));
        Send(conn, MsgBuilder(S_COMPLETED));
        step("trade completed");
        // The first value is 1 here, for an invitation, where Request sends 0 for the trade the
        // player asked for.
        Send(conn, MsgBuilder(S_BEGIN).V(1).V(TRADE_PARTNER));
    }
    return true;
}

// The trader and the merchant have separate flags, so each is offered once. If both are due on the
// same tick, the trader goes first.
void Merchant::Tick(Conn* conn, bool entered, uint32_t agent, const std::function<void(const std::string&)>& step) {
    if (m_traderAsked && !m_traderOffered && entered) {
        m_traderOffered = true;
        ItemSendKnown(conn, TRADER_ITEM_WOOL, TYPE_MATERIAL, 1, ICON_WOOL);
        ItemSendKnown(conn, TRADER_ITEM_DYE, TYPE_MATERIAL, 1, ITEM_ICON_FILE_FIRST + 4);
        MsgBuilder offer(S_VENDOR_OFFER);
        // The item count is 0 and the slots stay empty, as the trader's goods follow in the price
        // list. The fourth value is 1 on the buying offer that comes first and 0 on the selling
        // offer after it.
        offer.V(SERVICE_TRADE_BUY).V(agent).V(0).V(1).V(TRADER_KIND).V(TRADER_BATCH).V(0);
        for (unsigned i = 0; i < TRANSACT_ITEMS; ++i)
            offer.V(0);
        Send(conn, offer);
        MsgBuilder list(S_PRICE_LIST);
        // Slot 0 of the ids matches slot 0 of the prices: wool at 120, then dye at 300. Each half
        // is padded to 16 separately, or the prices would land among the ids.
        list.V(SERVICE_TRADE_BUY).V(2).V(TRADER_ITEM_WOOL).V(TRADER_ITEM_DYE);
        for (unsigned i = 2; i < TRANSACT_ITEMS; ++i)
            list.V(0);
        list.V(TRADER_WOOL_PRICE).V(TRADER_DYE_PRICE);
        for (unsigned i = 2; i < TRANSACT_ITEMS; ++i)
            list.V(0);
        Send(conn, list);
        MsgBuilder sell(S_VENDOR_OFFER);
        sell.V(SERVICE_TRADE_SELL).V(agent).V(0).V(0).V(TRADER_KIND).V(TRADER_BATCH).V(0);
        for (unsigned i = 0; i < TRANSACT_ITEMS; ++i)
            sell.V(0);
        Send(conn, sell);
        step("trader offered");
    }
    if (!m_asked || m_offered || !entered)
        return;
    m_offered = true;
    ItemSendKnown(conn, MERCHANT_ITEM_HELM, 16, 1, ITEM_ICON_FILE_FIRST + 1);
    ItemSendKnown(conn, MERCHANT_ITEM_TIMBER, TYPE_MATERIAL, 1, ICON_TIMBER);
    Send(conn, MsgBuilder(S_ITEM_VALUE).V(MERCHANT_ITEM_HELM).V(MERCHANT_HELM_VALUE));
    Send(conn, MsgBuilder(S_ITEM_VALUE).V(MERCHANT_ITEM_TIMBER).V(MERCHANT_TIMBER_VALUE));
    MsgBuilder offer(S_VENDOR_OFFER);
    // Two slots are used and the loop fills the other 14; the count of 2 has to match the ids
    // written.
    offer.V(SERVICE_BUY).V(agent).V(0).V(1).V(0).V(0).V(2).V(MERCHANT_ITEM_HELM).V(MERCHANT_ITEM_TIMBER);
    for (unsigned i = 2; i < TRANSACT_ITEMS; ++i)
        offer.V(0);
    Send(conn, offer);
    // The player's own items it would take: the sword and the stack of wool.
    Send(conn, MsgBuilder(S_ITEM_VALUE).V(ITEM_SWORD).V(MERCHANT_SWORD_VALUE));
    Send(conn, MsgBuilder(S_ITEM_VALUE).V(ITEM_STACK).V(MERCHANT_WOOL_VALUE));
    MsgBuilder sell(S_VENDOR_OFFER);
    sell.V(SERVICE_SELL).V(agent).V(0).V(0).V(0).V(0).V(0);
    for (unsigned i = 0; i < TRANSACT_ITEMS; ++i)
        sell.V(0);
    Send(conn, sell);
    step("merchant offered");
}

// Handles cancels, quote requests and transactions, and returns false for the rest.
bool Merchant::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    MsgReader r(msg.memory);
    if (msg.id == C_TRANSACT_CANCEL) {
        step("vendor cancel " + std::to_string(r.V()));
        return true;
    }
    if (msg.id == C_TRANSACT_QUOTE) {
        const uint32_t kind = r.V(), list = r.V();
        // Unused values are still read, because the reader only moves forward and the later fields
        // depend on its position.
        r.V();
        const uint32_t givenCount = r.V();
        std::vector<uint32_t> given;
        for (unsigned i = 0; i < TRANSACT_ITEMS; ++i)
            given.push_back(r.V());
        r.V();
        const uint32_t receivedCount = r.V(), item = r.V();
        // Three shapes get a reply: a request for the selling list, a quote for one item sold and
        // a quote for one item bought. Other shapes are taken as handled in silence.
        if (kind == SERVICE_TRADE_SELL && list) {
            // Of the player's items it takes the wool only.
            bool wool = false;
            // The count comes from the client, so the loop also stops at the 16 ids that were
            // read.
            for (unsigned i = 0; i < givenCount && i < TRANSACT_ITEMS; ++i)
                wool = wool || given[i] == ITEM_STACK;
            MsgBuilder prices(S_PRICE_LIST);
            // Without the wool the list still goes out, with a count of 0 and empty slots.
            prices.V(SERVICE_TRADE_SELL).V(wool ? 1 : 0).V(wool ? ITEM_STACK : 0);
            for (unsigned i = 1; i < TRANSACT_ITEMS; ++i)
                prices.V(0);
            prices.V(wool ? TRADER_WOOL_BUYS : 0);
            for (unsigned i = 1; i < TRANSACT_ITEMS; ++i)
                prices.V(0);
            Send(conn, prices);
            step("vendor price list " + std::to_string(givenCount));
        } else if (kind == SERVICE_TRADE_SELL && givenCount == 1) {
            step("vendor quote " + std::to_string(given[0]));
            // The price is 75 whichever item is named; likewise the buying quote below is 125 for
            // wool and dye alike.
            Send(conn, MsgBuilder(S_QUOTE).V(given[0]).V(TRADER_WOOL_QUOTE));
        } else if (!givenCount && receivedCount == 1) {
            step("vendor quote " + std::to_string(item));
            Send(conn, MsgBuilder(S_QUOTE).V(item).V(TRADER_QUOTE));
        }
        return true;
    }
    if (msg.id != C_TRANSACT && msg.id != C_TRANSACT_QUANTITIES)
        return false;
    const uint32_t kind = r.V(), gold = r.V(), given = r.V(), givenItem = r.V();
    for (unsigned i = 1; i < TRANSACT_ITEMS; ++i)
        r.V();
    // Only the message with quantities has these bytes between the two sides; skipping them keeps
    // the received side aligned.
    if (msg.id == C_TRANSACT_QUANTITIES)
        r.B(TRANSACT_ITEMS);
    const uint32_t goldReceived = r.V(), received = r.V(), item = r.V();
    for (unsigned i = 1; i < TRANSACT_ITEMS; ++i)
        r.V();
    // Stays 1 for the plain message or when no bytes could be read; otherwise the first received
    // slot's byte counts.
    uint32_t quantity = 1;
    if (msg.id == C_TRANSACT_QUANTITIES)
        if (const std::vector<uint8_t> bytes = r.B(TRANSACT_ITEMS); !bytes.empty())
            quantity = bytes[0];
    // Kind and shape must both fit: buying gives no item and receives one, selling the reverse.
    // Anything else gets the general step with its kind.
    if (kind == SERVICE_BUY && !given && received == 1)
        step("vendor buy " + std::to_string(item) + " x" + std::to_string(quantity) + " for " + std::to_string(gold));
    else if (kind == SERVICE_TRADE_BUY && !given && received == 1)
        step("vendor trader buy " + std::to_string(item) + " for " + std::to_string(gold));
    else if (kind == SERVICE_TRADE_SELL && given == 1 && !received)
        step("vendor trader sell " + std::to_string(givenItem) + " for " + std::to_string(goldReceived));
    else if (kind == SERVICE_SELL && given == 1 && !received)
        step("vendor sell " + std::to_string(givenItem) + " for " + std::to_string(goldReceived));
    else
        step("vendor transaction " + std::to_string(kind));
    // Reached for every kind, the Unlocker's item service 15 included, so a caller that uses both
    // has to try Unlocker::Answer first.
    Send(conn, MsgBuilder(S_TRANSACT_DONE).V(kind));
    return true;
}

}  // namespace standin
