// The vendor channel's table on the game connection: the offers, the items'
// values and the transactions' outcomes, and the transaction requests.
#include <cstring>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgfields.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/item/cli/itemcli.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;
// Carries the vendor traffic of the game connection in both directions. Received messages go
// through s_vendorRecvs to handlers that pass offers to CharCliOnVendorOffer, item data to the
// item client, and prices, quotes and outcomes to the UI as broadcasts. Requests are laid out by
// the CharCliRequest functions and leave through VendorSend, which drops them when there is no
// connection. The layout tables, the word positions in the handlers and the request builders
// describe the same messages, so they must change together; CharCliVendorChannelRegister puts the
// tables in place.
constexpr uint32_t Q = MsgField(MSG_FIELD_BYTES, 0, CHAR_MAX_TRANSACT_ITEM_COUNT);
// The fixed width of an id list on the wire: a shorter list still takes 16 words, so the fields
// after it keep their positions.
const unsigned N = CHAR_MAX_TRANSACT_ITEM_COUNT;

// All 16 id words are copied whatever the count in word 7 says. The count is passed on untested,
// since CharCliOnVendorOffer refuses one above 16 before it reads an id. ids is on the stack and
// good for that call.
int OnOffer(const void* msg, uintptr_t) {
    uint32_t ids[N];
    for (unsigned i = 0; i < N; ++i)
        ids[i] = MsgWord(msg, 8 + i);
    CharCliOnVendorOffer({MsgWord(msg, 1), MsgWord(msg, 2), MsgWord(msg, 3), MsgWord(msg, 4), {MsgWord(msg, 5), MsgWord(msg, 6)},
                          MsgWord(msg, 7), ids});
    return 1;
}
int OnItemValue(const void* msg, uintptr_t) {
    ItemCliSetMerchantValue(MsgWord(msg, 1), MsgWord(msg, 2));
    return 1;
}
// A crafter's formula of an item and a material's element (its modifier 592).
int OnItemFormula(const void* msg, uintptr_t) {
    // The record starts at word 3; word 2 is the multiplier and goes to ItemCliSetFormula as its
    // own argument.
    ConstItemFormula formula = {MsgWord(msg, 3), MsgWord(msg, 4), MsgWord(msg, 5), {}};
    // The pairs start at word 6: i = 0 reads words 6 and 7, i = 1 reads words 8 and 9.
    for (unsigned i = 0; i < ITEM_FORMULA_ELEMENTS; ++i)
        formula.elements[i] = {MsgWord(msg, 6 + 2 * i), MsgWord(msg, 7 + 2 * i)};
    ItemCliSetFormula(MsgWord(msg, 1), formula, MsgWord(msg, 2));
    return 1;
}
int OnItemElement(const void* msg, uintptr_t) {
    const ItemCliModifier element = {592, MsgWord(msg, 2)};
    // An element past the range is logged and never reaches the item's modifiers.
    if (element.value >= ITEM_ELEMENTS)
        LogPrintf(LOG_WARNING, "CharCli: element %u of item %u dropped", element.value, MsgWord(msg, 1));
    else
        ItemCliSetModifiers(MsgWord(msg, 1), &element, 1);
    return 1;
}
int OnItemKind(const void* msg, uintptr_t) {
    ItemCliSetValue(MsgWord(msg, 1), MsgWord(msg, 2));
    return 1;
}
int OnPrices(const void* msg, uintptr_t) {
    CharCliVendorPrices prices = {MsgWord(msg, 1), MsgWord(msg, 2), {}, {}};
    // Must come before the loop, as count bounds the writes into two arrays of 16.
    if (prices.count > N) {
        LogPrintf(LOG_WARNING, "CharCli: price list of %u items dropped", prices.count);
        return 1;
    }
    for (unsigned i = 0; i < prices.count; ++i) {
        prices.items[i] = MsgWord(msg, 3 + i);
        // The prices follow the full item list, so the first is at word 19 even when the list
        // names one item.
        prices.prices[i] = MsgWord(msg, 3 + N + i);
        // One unknown item drops the whole list. The broadcast comes after the loop, so the UI
        // never sees a part of it.
        if (!ItemCliValidate(prices.items[i])) {
            LogPrintf(LOG_WARNING, "CharCli: price list dropped: unknown item %u", prices.items[i]);
            return 1;
        }
    }
    FrameBroadcast(UI_MSG_VENDOR_PRICES, &prices, sizeof(prices));
    return 1;
}
int OnQuote(const void* msg, uintptr_t) {
    // The record lives on the stack, so a listener must copy what it keeps. The cast below just
    // removes const for FrameBroadcast.
    const uint32_t record[] = {MsgWord(msg, 1), MsgWord(msg, 2)};
    FrameBroadcast(UI_MSG_VENDOR_QUOTE, (void*)record, sizeof(record));
    return 1;
}
int OnRefused(const void* msg, uintptr_t) {
    const uint32_t record[] = {MsgWord(msg, 1), MsgWord(msg, 2)};
    FrameBroadcast(UI_MSG_VENDOR_REFUSED, (void*)record, sizeof(record));
    return 1;
}
int OnDone(const void* msg, uintptr_t) {
    const uint32_t kind = MsgWord(msg, 1);
    FrameBroadcast(UI_MSG_VENDOR_DONE, (void*)&kind, sizeof(kind));
    return 1;
}

#define V16 V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V
// 38 words, 152 bytes: id, kind, then gold, count and 16 ids for each side. The form with
// quantities adds 16 bytes per side, 184 in all.
const uint32_t cTransact[] = {CHAR_C_TRANSACT, V, V, V, V16, V, V, V16};
const uint32_t cTransactQ[] = {CHAR_C_TRANSACT_QUANTITIES, V, V, V, V16, Q, V, V, V16, Q};
const uint32_t sOffer[] = {CHAR_S_VENDOR_OFFER, V, V, V, V, V, V, V, V16};
const uint32_t cCancel[] = {CHAR_C_TRANSACT_CANCEL, V};
const uint32_t cQuote[] = {CHAR_C_TRANSACT_QUOTE, V, V, V, V, V16, V, V, V16};
const uint32_t sPrices[] = {CHAR_S_PRICE_LIST, V, V, V16, V16};
const uint32_t sQuote[] = {CHAR_S_QUOTE, V, V};
#undef V16
const uint32_t sValue[] = {CHAR_S_ITEM_VALUE, V, V};
// Thirteen fields after the id: five single words, then four pairs in words 6 to 13.
const uint32_t sFormula[] = {CHAR_S_ITEM_FORMULA, V, V, V, V, V, V, V, V, V, V, V, V, V};
const uint32_t sElement[] = {CHAR_S_ITEM_ELEMENT, V, V};
const uint32_t sKind[] = {CHAR_S_ITEM_KIND, V, V};
const uint32_t sRefused[] = {CHAR_S_TRANSACT_REFUSED, V, V};
const uint32_t sDone[] = {CHAR_S_TRANSACT_DONE, V};
const MsgSendDef s_vendorSends[] = {{cTransact, (unsigned)std::size(cTransact)},
                              {cTransactQ, (unsigned)std::size(cTransactQ)},
                              {cCancel, (unsigned)std::size(cCancel)},
                              {cQuote, (unsigned)std::size(cQuote)}};
const MsgRecvDef s_vendorRecvs[] = {
    {sOffer, (unsigned)std::size(sOffer), OnOffer},
    {sValue, (unsigned)std::size(sValue), OnItemValue},
    {sRefused, (unsigned)std::size(sRefused), OnRefused},
    {sDone, (unsigned)std::size(sDone), OnDone},
    {sPrices, (unsigned)std::size(sPrices), OnPrices},
    {sQuote, (unsigned)std::size(sQuote), OnQuote},
    {sFormula, (unsigned)std::size(sFormula), OnItemFormula},
    {sElement, (unsigned)std::size(sElement), OnItemElement},
    {sKind, (unsigned)std::size(sKind), OnItemKind},
};

// One side of a transaction in the message: gold, count, ids, then (with quantities) their bytes.
uint8_t* PutSide(uint8_t* at, uint32_t gold, unsigned count, const uint32_t ids[], const uint32_t quantities[],
                 bool withQuantities) {
    // Returns the position after the side, so the caller can chain the two. It writes 72 bytes, or
    // 88 with quantities, and needs count to be at most 16, which CharCliRequestTransact asserts.
    const uint32_t head[] = {gold, count};
    memcpy(at, head, sizeof(head));
    at += sizeof(head);
    // Ids go through a zeroed array so that the unused places are sent as 0 and the side keeps its
    // width.
    uint32_t room[N] = {};
    for (unsigned i = 0; i < count; ++i)
        room[i] = ids[i];
    memcpy(at, room, sizeof(room));
    at += sizeof(room);
    if (withQuantities) {
        // A quantity has one byte: with a count of 2, quantities 300 and 5 become 255 and 5, then
        // fourteen zeros. Null quantities give 1 for each listed id.
        for (unsigned i = 0; i < N; ++i)
            at[i] = (uint8_t)(i >= count ? 0 : quantities ? (quantities[i] > 255 ? 255 : quantities[i]) : 1);
        at += N;
    }
    return at;
}

}  // namespace

void CharCliVendorChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_vendorSends, (unsigned)std::size(s_vendorSends), s_vendorRecvs,
                       (unsigned)std::size(s_vendorRecvs));
}

// The request is not queued: without a connection it is logged and lost, and the caller is not
// told. kind serves the log line alone.
static void VendorSend(const void* msg, unsigned bytes, uint32_t kind) {
    MsgConn* conn = AgentGetConnection();
    if (!conn) {
        LogPrintf(LOG_INFO, "CharCli: vendor request %u not sent: no game connection", kind);
        return;
    }
    MsgConnSend(conn, bytes, msg);
}

void CharCliRequestTransactCancel(uint32_t kind) {
    const uint32_t words[] = {CHAR_C_TRANSACT_CANCEL, kind};
    VendorSend(words, sizeof(words), kind);
}

void CharCliRequestTransactQuote(uint32_t kind, uint32_t a, uint32_t b, unsigned givenCount, const uint32_t given[],
                                 uint32_t c, unsigned receivedCount, const uint32_t received[]) {
    ASSERT_TEXT(givenCount <= N && receivedCount <= N, "count <= CHAR_MAX_TRANSACT_ITEM_COUNT");
    // 39 words, zeroed past the initialisers. Given ids take words 5 to 20, c is word 21, the
    // received count word 22 and the received ids words 23 to 38. The full array is sent whatever
    // the counts.
    uint32_t words[1 + 4 + N + 2 + N] = {CHAR_C_TRANSACT_QUOTE, kind, a, b, givenCount};
    for (unsigned i = 0; i < givenCount; ++i)
        words[5 + i] = given[i];
    words[5 + N] = c;
    words[6 + N] = receivedCount;
    for (unsigned i = 0; i < receivedCount; ++i)
        words[7 + N + i] = received[i];
    VendorSend(words, sizeof(words), kind);
}

void CharCliRequestTransact(uint32_t kind, uint32_t gold, unsigned givenCount, const uint32_t given[],
                            const uint32_t givenQuantities[], uint32_t goldReceived, unsigned receivedCount,
                            const uint32_t received[], const uint32_t receivedQuantities[]) {
    ASSERT_TEXT(givenCount <= N && receivedCount <= N, "count <= CHAR_MAX_TRANSACT_ITEM_COUNT");
    // Given stacks of 20 and 5 with quantities 20 and 5 count as whole, and the quantities are
    // dropped; with 20 and 3 both are kept. Received quantities are not compared with anything.
    bool givenWhole = true;
    for (unsigned i = 0; givenQuantities && i < givenCount; ++i)
        givenWhole = givenWhole && givenQuantities[i] == ItemCliGetQuantity(given[i]);
    if (givenWhole)
        givenQuantities = nullptr;
    // Quantities on one side are enough to choose the longer form, which then has bytes for both
    // sides.
    const bool withQuantities = givenQuantities || receivedQuantities;
    // Sized for the longer form, 184 bytes. It is a byte buffer because the quantity bytes sit
    // between words, and memcpy fills it without relying on alignment.
    uint8_t msg[4 + 2 * (8 + 4 * N + N) + 4] = {};
    const uint32_t id = withQuantities ? CHAR_C_TRANSACT_QUANTITIES : CHAR_C_TRANSACT;
    memcpy(msg, &id, 4);
    const uint32_t kindWord = kind;
    memcpy(msg + 4, &kindWord, 4);
    uint8_t* at = PutSide(msg + 8, gold, givenCount, given, givenQuantities, withQuantities);
    at = PutSide(at, goldReceived, receivedCount, received, receivedQuantities, withQuantities);
    // The length comes from where PutSide stopped, so it matches the chosen form: 152 or 184
    // bytes.
    VendorSend(msg, (unsigned)(at - msg), kind);
}
