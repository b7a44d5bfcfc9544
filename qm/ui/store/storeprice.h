// The store's prices: the item codes by which the store service names the
// catalogue's entries, the three price tables the item list fills, and the
// texts a price control shows.
#pragma once

#include <cstdint>

const unsigned STORE_CURRENCIES = 4;   // NET_SHOP_CURS
const unsigned STORE_DISCOUNTS = 4;    // NET_SHOP_DISCOUNTS
const unsigned STORE_LIST_ITEMS = 78;  // NET_SHOP_ITEMS: most items one list may hold
const unsigned STORE_LIST_ROOM = 128;  // the record's room for items
const unsigned STORE_CARD_OPTIONS = 14;  // NET_SHOP_CARDS: below this many payment options
const unsigned STORE_NO_CODE = 31;     // the code of an id beyond the catalogue

// The item list as the store reads it: prices by currency, then by item.
struct StoreItemList {
    uint32_t result;
    uint32_t currency;
    uint32_t discount;
    uint32_t itemCount;
    uint32_t productId[STORE_LIST_ROOM];
    float cardPrice[STORE_CURRENCIES][STORE_LIST_ROOM];
    float phonePriceFirst[STORE_CURRENCIES][STORE_LIST_ROOM];
    float phonePriceSecond[STORE_CURRENCIES][STORE_LIST_ROOM];
};

struct StorePriceView {
    float price[STORE_CURRENCIES];
    int32_t currency;
    float regularPrice;  // 0: no discount shown
};

class CStoreShopCart;

unsigned StoreItemGetCode(unsigned id);
// The list's currency and discount go to the cart; the store prices are
// replaced, the phone prices of items the list lacks are kept. The list must
// have passed StoreItemListCheck.
void StorePricesUpdate(CStoreShopCart* cart, const StoreItemList& list);
// Whether a list's currency, discount and item count lie in their tables; a
// list that does not is refused whole, with a log line.
bool StoreItemListCheck(const StoreItemList& list);
void StoreGetPrice(unsigned id, float out[STORE_CURRENCIES]);
void StoreGetHalfPrice(unsigned id, float out[STORE_CURRENCIES]);
void StoreGetAltPrice1(unsigned id, float out[STORE_CURRENCIES]);
void StoreGetAltPrice2(unsigned id, float out[STORE_CURRENCIES]);
// The undiscounted price of a discounted one in the cart's currency; 0 none.
float StoreGetRegularPrice(const CStoreShopCart& cart, float price);
float StoreRegularPriceOf(int currency, float price);
// "%.2f" of the amount, with a decimal comma for currency 2.
void StorePriceAmount(int currency, float amount, wchar_t text[128]);
// Coded texts (scratch).
const wchar_t* StorePriceFormat(int currency, float amount);
const wchar_t* StorePriceText(const StorePriceView& view);
// Every price back to 0 (the tables start so).
void StorePricesReset();
