// The stand-in authentication server's store service: the store's ten
// requests answered from a test catalogue. The store opens with a linked
// store account (0) unless asked otherwise; the item list names the products
// below in currency 1 without a discount; log-in and account creation are
// answered 0; the subtotal is the sum of the cart's prices with two payment
// options; a card purchase is answered only when its card block opens with the
// stand-in's test key, with order number STORE_ORDER_NUMBER.
// A test asks for one failure of a request at a time (StoreFail): the next
// such request is answered with the result, or not at all (STORE_NO_ANSWER).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "tools/standin/siserver.h"

namespace standin {

enum : uint32_t {
    STORE_C_OPEN = 0x1D,
    STORE_C_CREATE = 0x1F,
    STORE_C_LOGIN = 0x24,
    STORE_C_ITEMS = 0x27,
    STORE_C_QUOTE = 0x2B,  // the subtotal
    STORE_C_CLOSE = 0x2D,
    STORE_C_ITEMS_NO_ACCOUNT = 0x30,
    STORE_C_PHONE_PURCHASE = 0x33,
    STORE_C_PHONE_QUOTE = 0x34,
    STORE_C_PURCHASE = 0x36,
};
const uint32_t STORE_NO_ANSWER = 0xFFFFFFFF;
const uint32_t STORE_ORDER_NUMBER = 4711;
const uint32_t STORE_CURRENCY = 1;

struct StoreProduct {
    uint32_t code;
    float prices[4];  // by currency
};
// The test catalogue, in the order the item list sends it.
const StoreProduct* StoreProducts(unsigned* count);

class RoadStore {
public:
    // Answers a store request; false when the message is none.
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);
    // The next request of this message id gets this result (or none).
    void Fail(uint32_t msgId, uint32_t result) { m_faults[msgId] = result; }
    // The store open's result when not failed: 0 a linked store account, 176 none.
    void SetOpenResult(uint32_t result) { m_openResult = result; }

private:
    bool Fault(uint32_t msgId, uint32_t* result);
    std::map<uint32_t, uint32_t> m_faults;
    uint32_t m_openResult = 0;
};

}  // namespace standin
