// The store service's requests as the store calls them, and the result
// records of the posted events that complete them, checked where they enter:
// a record too short, or one whose currency, discount or item count lies
// beyond its table, is refused whole with a log line.
#pragma once

#include <cstdint>

#include "engine/frame/frmdraw.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/store/storeprice.h"

// The completion codes of the posted events.
enum : unsigned {
    STORE_EVENT_ACCOUNT = NETCLI_RESULT_STORE,         // 55: open, log-in, account creation
    STORE_EVENT_ITEMS = NETCLI_RESULT_STORE_TABLE,     // 56
    STORE_EVENT_PURCHASE = NETCLI_RESULT_PURCHASE,     // 59
    STORE_EVENT_SUBTOTAL = NETCLI_RESULT_STORE_QUOTE,  // 60
    STORE_EVENT_CLOSE = NETCLI_RESULT_STORE_2D,        // 62
    STORE_EVENT_PHONE_QUOTE = NETCLI_RESULT_STORE_34,  // 190
    STORE_EVENT_PHONE_PURCHASE = NETCLI_RESULT_STORE_33,  // 201
};
// The service's results the store tells apart.
const uint32_t STORE_RESULT_BUSY = 11;
const uint32_t STORE_RESULT_NOT_READY = 34;  // a subtotal not worked out yet
const uint32_t STORE_RESULT_NO_ACCOUNT = 176;  // no store account linked

void StoreServiceOpen(uint32_t openArg);
void StoreServiceGetItems(bool linkedAccount);
void StoreServiceLogin(const wchar_t name[], const wchar_t password[]);
void StoreServiceCreateAccount(const NetCliStoreForm& form);
void StoreServiceGetSubtotal(unsigned count, const uint32_t codes[], const uint32_t quantities[]);
void StoreServicePurchaseCard(const NetCliPurchase& purchase);
void StoreServicePhoneQuote(unsigned product, bool firstMethod);
void StoreServicePurchasePhone(unsigned product, bool firstMethod, unsigned quantity, const wchar_t code[]);
void StoreServiceClose();

// A purchase's (and a subtotal's) result as the store reads it.
struct StorePurchaseRecord {
    uint32_t result;
    uint32_t value;  // the service's, not read
    uint32_t currency;
    uint32_t orderNumber;
    float amounts[5];  // the third already negated
};
struct StoreSubtotalRecord {
    StorePurchaseRecord price;  // without an order number
    uint32_t optionCount;
    uint32_t cardType[16];
    int32_t cardValue[16];
};

// The result word of any store record; false when the event carries none.
bool StoreEventResult(const FrameMsgEvent& event, uint32_t* result);
// The item list of event 56: the network client's entries (a product code,
// three price blocks of four currencies, and a name the store has no use for,
// skipped) into the store's record. False, with a log line, when the record is
// too short or beyond its tables (the result word then still tells a failure).
bool StoreEventItemList(const FrameMsgEvent& event, StoreItemList* out);
bool StoreItemListFromTable(const NetCliStoreTableResult& table, StoreItemList* out);
// Events 59 and 201, and 60.
bool StoreEventPurchase(const FrameMsgEvent& event, StorePurchaseRecord* out);
bool StoreEventSubtotal(const FrameMsgEvent& event, StoreSubtotalRecord* out);
