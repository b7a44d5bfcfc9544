/*
 * Answers the store's requests from a fixed product table. Answer lets only store ids through,
 * reads the transId that the replies carry, and applies a pending fault before any normal
 * handling. Values and prices go out before the closing result, while an item list ends with
 * S_TABLE_END instead. Between requests only the pending faults and the open result are kept.
 */
#include "tools/standin/servers/sistoreshop.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/simsgsend.h"
#include "tools/standin/sistore.h"

namespace standin {
namespace {

enum : uint32_t {
    S_VALUE = 0x1C,
    S_TABLE_END = 0x1D,
    S_PRICE = 0x1E,
    S_QUOTE = 0x1F,
    S_ENTRY = 0x23,
    S_PHONE_QUOTE = 0x24,
};

// Products are found by code, so the row order matters only to the item list. With STORE_CURRENCY
// 1 the second price of a row is the one charged.
const StoreProduct PRODUCTS[] = {
    {1, {39.99f, 39.99f, 34.99f, 29.99f}},  // the first product, editions 0-5
    {2, {39.99f, 39.99f, 34.99f, 29.99f}},  // the second
    {18, {49.99f, 49.99f, 44.99f, 34.99f}},
    {3, {9.99f, 9.99f, 8.99f, 5.99f}},   // character slots
    {24, {4.99f, 4.99f, 4.49f, 2.99f}},
    {30, {14.99f, 14.99f, 12.99f, 9.99f}},
    {17, {19.99f, 19.99f, 17.99f, 12.99f}},
    {36, {1.99f, 1.99f, 1.79f, 1.29f}},
};

uint32_t Get32(const uint8_t* p) {
    // Reads little-endian whatever the host's byte order: 01 02 00 00 gives 0x201. The top byte is
    // cast first, as 0x80 or more would otherwise be shifted into the sign bit of an int.
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

// Keeps the float's representation instead of converting its value: 1.0f becomes 0x3F800000, not
// 1.
uint32_t Bits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return bits;
}

std::vector<uint8_t> Floats(const float values[4], float scale) {
    std::vector<uint8_t> bytes;
    for (unsigned c = 0; c < 4; ++c)
        Put32(&bytes, Bits(values[c] * scale));
    return bytes;
}

float PriceOf(uint32_t code) {
    for (const StoreProduct& p : PRODUCTS)
        if (p.code == code)
            return p.prices[STORE_CURRENCY];
    // An unknown code is priced 0, so it leaves a subtotal unchanged and does not fail the
    // request.
    return 0;
}

// The five amounts: subtotal, a second and a deduction of none, tax, total.
void SendPrice(Conn* conn, uint32_t transId, uint32_t currency, uint32_t order, float subtotal) {
    // The tax is a flat tenth: a subtotal of 1 goes out with tax 0.1 and total 1.1.
    const float tax = subtotal * 0.1f;
    Send(conn, MsgBuilder(S_PRICE).V(transId).V(currency).V(order).V(0).V(Bits(subtotal)).V(Bits(0)).V(Bits(0))
                   .V(Bits(tax)).V(Bits(subtotal + tax)));
}

}  // namespace

const StoreProduct* StoreProducts(unsigned* count) {
    *count = (unsigned)std::size(PRODUCTS);
    return PRODUCTS;
}

bool RoadStore::Fault(uint32_t msgId, uint32_t* result) {
    const auto at = m_faults.find(msgId);
    if (at == m_faults.end())
        return false;
    *result = at->second;
    // Erasing makes the fault hit one request only. The map keeps one fault per id, so a second
    // Fail before that request replaces the first.
    m_faults.erase(at);
    return true;
}

bool RoadStore::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    // Other messages leave before anything is read or logged. The default of the second switch can
    // therefore only be the close; a new request must be added here, there, and at the same index
    // in both NAMES and IDS.
    switch (msg.id) {
    case STORE_C_OPEN: case STORE_C_CREATE: case STORE_C_LOGIN: case STORE_C_ITEMS: case STORE_C_QUOTE:
    case STORE_C_CLOSE: case STORE_C_ITEMS_NO_ACCOUNT: case STORE_C_PHONE_PURCHASE: case STORE_C_PHONE_QUOTE:
    case STORE_C_PURCHASE: break;
    default: return false;
    }
    MsgReader request(msg.memory);
    const uint32_t transId = request.V();
    static const char* const NAMES[] = {"open", "create", "login", "items", "subtotal", "close", "items without account",
                                        "phone purchase", "phone quote", "purchase"};
    static const uint32_t IDS[] = {STORE_C_OPEN, STORE_C_CREATE, STORE_C_LOGIN, STORE_C_ITEMS, STORE_C_QUOTE,
                                   STORE_C_CLOSE, STORE_C_ITEMS_NO_ACCOUNT, STORE_C_PHONE_PURCHASE,
                                   STORE_C_PHONE_QUOTE, STORE_C_PURCHASE};
    std::string name;
    for (unsigned i = 0; i < std::size(IDS); ++i)
        if (IDS[i] == msg.id)
            name = NAMES[i];
    uint32_t fault = 0;
    // A fault replaces the whole normal answer. A held request is logged and counts as handled,
    // but the client gets no reply.
    if (Fault(msg.id, &fault)) {
        step("store " + name + (fault == STORE_NO_ANSWER ? " held" : " failed " + std::to_string(fault)));
        if (fault != STORE_NO_ANSWER)
            SendResult(conn, transId, fault);
        return true;
    }
    switch (msg.id) {
    case STORE_C_OPEN:
        step("store open " + std::to_string(request.V()));
        SendResult(conn, transId, m_openResult);
        return true;
    case STORE_C_ITEMS:
    case STORE_C_ITEMS_NO_ACCOUNT:
        step("store " + name);
        for (const StoreProduct& p : PRODUCTS) {
            // Three rows of four floats, 16 bytes each, at 1, 1.5 and 2 times the price: 39.99
            // gives 59.985 and 79.98.
            const std::vector<uint8_t> card = Floats(p.prices, 1), first = Floats(p.prices, 1.5f),
                                       second = Floats(p.prices, 2);
            Send(conn, MsgBuilder(S_ENTRY).V(transId).V(p.code).B(card.data(), 16).B(first.data(), 16)
                           .B(second.data(), 16).S(L"Stand-in", 16));
        }
        Send(conn, MsgBuilder(S_TABLE_END).V(transId).V(STORE_CURRENCY).V(0));
        return true;
    case STORE_C_LOGIN:
        step("store login " + Narrow(request.S(64)));
        Send(conn, MsgBuilder(S_VALUE).V(transId).V(0));
        SendResult(conn, transId, 0);
        return true;
    case STORE_C_CREATE:
        step("store create account");
        Send(conn, MsgBuilder(S_VALUE).V(transId).V(0));
        SendResult(conn, transId, 0);
        return true;
    case STORE_C_QUOTE: {
        const std::vector<uint8_t> codes = request.Data(512, 4), counts = request.Data(512, 4);
        float subtotal = 0;
        // The shorter array ends the sum, so a code without a count adds nothing. Two of code 1
        // and one of code 3 give 2 * 39.99 + 9.99 = 89.97.
        for (size_t i = 0; i + 4 <= codes.size() && i + 4 <= counts.size(); i += 4)
            subtotal += PriceOf(Get32(codes.data() + i)) * (float)Get32(counts.data() + i);
        step("store subtotal of " + std::to_string(codes.size() / 4) + " lines");
        const uint32_t types[2] = {1, 2};
        const int32_t values[2] = {-1, -1};
        Send(conn, MsgBuilder(S_QUOTE).V(transId).Data(types, 2, 64, 4).Data(values, 2, 64, 4));
        SendPrice(conn, transId, STORE_CURRENCY, 0, subtotal);
        SendResult(conn, transId, 0);
        return true;
    }
    case STORE_C_PURCHASE: {
        // These five words are unused but must be read to reach the card block behind them.
        for (unsigned i = 0; i < 5; ++i)
            request.V();
        const std::vector<uint8_t> block = request.B(256);
        std::vector<uint8_t> text;
        // Only whether the block opens matters; its text is not used. On failure result 1 goes out
        // alone, without a value or price.
        if (!StoreDecrypt(block.data(), block.size(), &text)) {
            step("store purchase: the card block does not open");
            SendResult(conn, transId, 1);
            return true;
        }
        step("store purchase");
        Send(conn, MsgBuilder(S_VALUE).V(transId).V(0));
        // The subtotal is a fixed 1, not the cart's sum.
        SendPrice(conn, transId, STORE_CURRENCY, STORE_ORDER_NUMBER, 1);
        SendResult(conn, transId, 0);
        return true;
    }
    case STORE_C_PHONE_QUOTE: {
        const uint32_t product = request.V();
        step("store phone quote " + std::to_string(product));
        // Quotes the bare catalogue price, without the tax that SendPrice adds.
        Send(conn, MsgBuilder(S_PHONE_QUOTE).V(transId).V(STORE_CURRENCY).V(Bits(PriceOf(product))).S(L"GB", 4)
                       .S(L"Text SHOP", 20).S(L"Call", 16));
        SendResult(conn, transId, 0);
        return true;
    }
    case STORE_C_PHONE_PURCHASE:
        step("store phone purchase " + std::to_string(request.V()));
        SendPrice(conn, transId, STORE_CURRENCY, STORE_ORDER_NUMBER, 1);
        SendResult(conn, transId, 0);
        return true;
    default:  // the close
        step("store close");
        SendResult(conn, transId, 0);
        return true;
    }
}

}  // namespace standin
