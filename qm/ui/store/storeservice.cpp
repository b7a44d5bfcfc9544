/*
 * Passes the store's requests on to the network client and converts the raw bytes of completion
 * events into the store's own records. The converters zero their record, check size and ranges,
 * and only then copy the contents. When they refuse, they return false but still save the result
 * word if the event has one. Callers must go by the return value, since a refused record can carry
 * result 0.
 */
#include "qm/ui/store/storeservice.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"

namespace {

const unsigned FLOATS_BYTES = 16;  // four currencies

// Longer data is accepted and the surplus ignored. On refusal *out is left untouched.
template <class T>
bool Record(const FrameMsgEvent& event, T* out) {
    if (!event.data || event.bytes < sizeof(T)) {
        LogPrintf(LOG_ERROR, "Store: result %u refused: %u bytes, %u due", event.code, event.bytes, (unsigned)sizeof(T));
        return false;
    }
    memcpy(out, event.data, sizeof(T));
    return true;
}

// Spreads one entry's block over the currency rows: bytes 0 to 3 go to columns[0][item], bytes 12
// to 15 to columns[3][item]. memcpy is used because a byte array need not be aligned for float.
void TakeFloats(const uint8_t bytes[FLOATS_BYTES], float (*columns)[STORE_LIST_ROOM], unsigned item) {
    for (unsigned c = 0; c < STORE_CURRENCIES; ++c)
        memcpy(&columns[c][item], bytes + c * 4, 4);
}

// The currency is checked only on success. A result with an error passes with whatever currency it
// holds, so the currency may serve as an index only when the result is 0.
bool PriceOk(const NetCliPriceResult& price) {
    if (price.error == 0 && price.value1 >= STORE_CURRENCIES) {
        LogPrintf(LOG_ERROR, "Store: price refused: currency %u", price.value1);
        return false;
    }
    return true;
}

void TakePrice(const NetCliPriceResult& price, bool order, StorePurchaseRecord* out) {
    out->result = price.error;
    out->value = price.value;
    out->currency = price.value1;
    out->orderNumber = order ? price.value2 : 0;
    memcpy(out->amounts, price.amounts, sizeof(out->amounts));
}

}  // namespace

void StoreServiceOpen(uint32_t openArg) {
    NetCliStoreRequest1D(openArg);
}

void StoreServiceGetItems(bool linkedAccount) {
    if (linkedAccount)
        NetCliStoreRequest27();
    else
        NetCliStoreRequest30();
}

void StoreServiceLogin(const wchar_t name[], const wchar_t password[]) {
    NetCliStoreRequest24(name, password);
}

void StoreServiceCreateAccount(const NetCliStoreForm& form) {
    NetCliStoreRequest1F(form);
}

void StoreServiceGetSubtotal(unsigned count, const uint32_t codes[], const uint32_t quantities[]) {
    ASSERT_TEXT(count >= 1 && count <= NETCLI_STORE_ITEMS, "itemCount <= arrsize(trans->m_productIds)");
    NetCliStoreRequest2B(count, codes, quantities);
}

void StoreServicePurchaseCard(const NetCliPurchase& purchase) {
    NetCliStorePurchase(purchase);
}

void StoreServicePhoneQuote(unsigned product, bool firstMethod) {
    // The bound is the list limit, 78. The item codes in storeprice.cpp go up to 77, so they all
    // fit.
    ASSERT(product < STORE_LIST_ITEMS);
    NetCliStoreRequest34(product, firstMethod ? 1 : 0);
}

void StoreServicePurchasePhone(unsigned product, bool firstMethod, unsigned quantity, const wchar_t code[]) {
    ASSERT(product < STORE_LIST_ITEMS);
    NetCliStoreRequest33(product, firstMethod ? 1 : 0, quantity, code);
}

void StoreServiceClose() {
    NetCliStoreRequest2D();
}

// Relies on the result word being the first four bytes of the record. On false *result keeps its
// old value, which is why the converters below zero their record first.
bool StoreEventResult(const FrameMsgEvent& event, uint32_t* result) {
    if (!event.data || event.bytes < sizeof(uint32_t))
        return false;
    memcpy(result, event.data, sizeof(uint32_t));
    return true;
}

bool StoreItemListFromTable(const NetCliStoreTableResult& table, StoreItemList* out) {
    memset(out, 0, sizeof(*out));
    out->result = table.error;
    out->currency = table.value1;
    out->discount = table.value2;
    out->itemCount = table.count;
    // Has to come before the loop, since itemCount bounds the indexing of table.entries and of the
    // arrays in out. A refused list keeps its four leading words but gets no items.
    if (!StoreItemListCheck(*out))
        return false;
    for (unsigned i = 0; i < out->itemCount; ++i) {
        const NetCliStoreEntry& entry = table.entries[i];
        out->productId[i] = entry.value;
        TakeFloats(entry.data1, out->cardPrice, i);
        TakeFloats(entry.data2, out->phonePriceFirst, i);
        TakeFloats(entry.data3, out->phonePriceSecond, i);
    }
    return true;
}

bool StoreEventItemList(const FrameMsgEvent& event, StoreItemList* out) {
    // The network client's record is its own size: read where it lies.
    if (!event.data || event.bytes < sizeof(NetCliStoreTableResult)) {
        LogPrintf(LOG_ERROR, "Store: item list refused: %u bytes", event.bytes);
        memset(out, 0, sizeof(*out));
        StoreEventResult(event, &out->result);
        return false;
    }
    return StoreItemListFromTable(*(const NetCliStoreTableResult*)event.data, out);
}

bool StoreEventPurchase(const FrameMsgEvent& event, StorePurchaseRecord* out) {
    NetCliPriceResult price;
    memset(out, 0, sizeof(*out));
    if (!Record(event, &price) || !PriceOk(price)) {
        StoreEventResult(event, &out->result);
        return false;
    }
    TakePrice(price, true, out);
    return true;
}

bool StoreEventSubtotal(const FrameMsgEvent& event, StoreSubtotalRecord* out) {
    NetCliQuoteResult quote;
    memset(out, 0, sizeof(*out));
    if (!Record(event, &quote) || !PriceOk(quote.price)) {
        StoreEventResult(event, &out->price.result);
        return false;
    }
    // A successful quote may have at most 13 options; 14 is refused. With an error set, the same
    // count is not refused but stored as 0 below.
    if (quote.price.error == 0 && quote.count >= STORE_CARD_OPTIONS) {
        LogPrintf(LOG_ERROR, "Store: subtotal refused: %u payment options", quote.count);
        out->price.result = quote.price.error;
        return false;
    }
    TakePrice(quote.price, false, &out->price);
    out->optionCount = quote.count < STORE_CARD_OPTIONS ? quote.count : 0;
    // Both copies are sized by the destination arrays, 16 slots each, not by optionCount.
    memcpy(out->cardType, quote.productIds, sizeof(out->cardType));
    memcpy(out->cardValue, quote.counts, sizeof(out->cardValue));
    return true;
}
