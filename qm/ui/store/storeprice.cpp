/*
 * Keeps the prices of catalogue entries in three static tables, indexed by catalogue id and then
 * currency, and turns amounts into display text. A price list is first tested by
 * StoreItemListCheck, then StorePricesUpdate spreads its entries over the tables by item code. The
 * getters copy a row out, so callers hold no pointer into the tables. The formatting functions
 * read no table: the caller fills the price view beforehand.
 */
#include "qm/ui/store/storeprice.h"

#include <cstring>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/text/text.h"
#include "qm/const/conststore.h"
#include "qm/ui/store/storecart.h"

namespace {

// Indexed by catalogue id. Several ids may share a code: ids 0 to 5 have 1, ids 31 to 36 have 18.
// STORE_NO_CODE, 31, does not occur here, so it cannot be taken for an entry's code.
const uint8_t CODES[CONST_STORE_ITEMS] = {
    1,  1,  1,  1,  1,  1,  15, 2,  2,  2,  2,  2,  2,  16, 13, 17, 23, 21, 32, 3,  4,  5,  6,  7,  8,
    9,  10, 11, 12, 14, 22, 18, 18, 18, 18, 18, 18, 19, 19, 19, 19, 19, 19, 20, 20, 20, 20, 20, 20, 24,
    25, 26, 27, 28, 29, 30, 33, 35, 38, 39, 36, 37, 41, 40, 42, 43, 44, 45, 46, 47, 48, 50, 49, 51, 52,
    53, 54, 55, 56, 57, 59, 61, 62, 64, 58, 60, 63, 65, 66, 67, 68, 69, 70, 71, 72, 73, 75, 74, 76, 77,
};

float s_storePrice[CONST_STORE_ITEMS][STORE_CURRENCIES];
float s_storePriceAlt2[CONST_STORE_ITEMS][STORE_CURRENCIES];  // the first phone method's
float s_storePriceAlt1[CONST_STORE_ITEMS][STORE_CURRENCIES];  // the second phone method's

void Copy(const float from[STORE_CURRENCIES], float out[STORE_CURRENCIES]) {
    memcpy(out, from, STORE_CURRENCIES * sizeof(float));
}

const float* Row(const float (&table)[CONST_STORE_ITEMS][STORE_CURRENCIES], unsigned id) {
    ASSERT_TEXT(id < CONST_STORE_ITEMS, "id < arrsize(s_storePrice)");
    return table[id];
}

unsigned PriceTextOf(int currency) {
    return currency == 2 ? 34889 : currency == 3 ? 34891 : 33142;
}

const unsigned TEXT_NEW_LINE = 2, TEXT_REGULAR_AND_NOW = 78936;

}  // namespace

unsigned StoreItemGetCode(unsigned id) {
    return id < CONST_STORE_ITEMS ? CODES[id] : STORE_NO_CODE;
}

bool StoreItemListCheck(const StoreItemList& list) {
    // The fields are unsigned, so upper bounds suffice. 78 items pass and 79 are refused, although
    // the arrays have room for 128.
    if (list.currency >= STORE_CURRENCIES || list.discount >= STORE_DISCOUNTS || list.itemCount > STORE_LIST_ITEMS) {
        LogPrintf(LOG_ERROR, "Store: item list refused: currency %u, discount %u, %u items", list.currency,
                  list.discount, list.itemCount);
        return false;
    }
    return true;
}

void StorePricesUpdate(CStoreShopCart* cart, const StoreItemList& list) {
    ASSERT(list.currency < STORE_CURRENCIES && list.discount < STORE_DISCOUNTS && list.itemCount <= STORE_LIST_ITEMS);
    cart->SetPriceList((int)list.currency, (int)list.discount);
    memset(s_storePrice, 0, sizeof(s_storePrice));
    // One list entry can fill several rows, so the scan goes on after a match: code 1 sets ids 0
    // to 5. If a code occurs twice in the list, the later entry wins. The list is laid out by
    // currency and then item, the tables by id and then currency, so the indices swap.
    for (unsigned i = 0; i < list.itemCount; ++i)
        for (unsigned id = 0; id < CONST_STORE_ITEMS; ++id) {
            if (CODES[id] != list.productId[i])
                continue;
            for (unsigned c = 0; c < STORE_CURRENCIES; ++c) {
                s_storePrice[id][c] = list.cardPrice[c][i];
                s_storePriceAlt2[id][c] = list.phonePriceFirst[c][i];
                s_storePriceAlt1[id][c] = list.phonePriceSecond[c][i];
            }
        }
}

void StorePricesReset() {
    // Unlike StorePricesUpdate, this clears both phone tables as well.
    memset(s_storePrice, 0, sizeof(s_storePrice));
    memset(s_storePriceAlt1, 0, sizeof(s_storePriceAlt1));
    memset(s_storePriceAlt2, 0, sizeof(s_storePriceAlt2));
}

void StoreGetPrice(unsigned id, float out[STORE_CURRENCIES]) {
    Copy(Row(s_storePrice, id), out);
}

void StoreGetHalfPrice(unsigned id, float out[STORE_CURRENCIES]) {
    Copy(Row(s_storePrice, id), out);
    // Halves the caller's copy, not the table, and does not round: 9.99 becomes about 4.995.
    for (unsigned c = 0; c < STORE_CURRENCIES; ++c)
        out[c] *= 0.5f;
}

// The numbering runs against the list's: this price comes from phonePriceSecond, that of
// StoreGetAltPrice2 from phonePriceFirst.
void StoreGetAltPrice1(unsigned id, float out[STORE_CURRENCIES]) {
    Copy(Row(s_storePriceAlt1, id), out);
}

void StoreGetAltPrice2(unsigned id, float out[STORE_CURRENCIES]) {
    Copy(Row(s_storePriceAlt2, id), out);
}

// The comparisons are exact, so a price matches only if it is the same float as the literal; a
// computed one may miss. The currency decides too: 4.49 gives 8.99 in currency 2 but 5.99 in
// currency 3.
float StoreRegularPriceOf(int currency, float price) {
    switch (currency) {
    case 0:
    case 1:
        if (price == 4.95f)
            return 9.95f;
        if (price == 4.99f || price == 7.49f)
            return 9.99f;
        return 0;
    case 2: return price == 4.49f || price == 6.74f ? 8.99f : 0;
    case 3: return price == 2.99f || price == 4.49f ? 5.99f : 0;
    default: return 0;
    }
}

float StoreGetRegularPrice(const CStoreShopCart& cart, float price) {
    return StoreRegularPriceOf(cart.GetCurrency(), price);
}

void StorePriceAmount(int currency, float amount, wchar_t text[128]) {
    StrPrintf(text, 128, L"%.2f", (double)amount);
    if (currency == 2)
        for (wchar_t* c = text; *c; ++c)
            if (*c == L'.')
                *c = L',';
}

const wchar_t* StorePriceFormat(int currency, float amount) {
    wchar_t text[128];
    StorePriceAmount(currency, amount, text);
    const TextParam params[] = {{TEXT_PARAM_STR1, 0, text}, {}};
    return TextEncodeParams(PriceTextOf(currency), params);
}

const wchar_t* StorePriceText(const StorePriceView& view) {
    if (view.currency == 0) {
        // Both the currency-2 and currency-3 amounts, never a regular price.
        const wchar_t* text = TextConcatId(StorePriceFormat(2, view.price[2]), TEXT_NEW_LINE);
        wchar_t amount[128];
        StrPrintf(amount, std::size(amount), L"%.2f", (double)view.price[3]);
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, amount}, {}};
        return TextConcatParams(text, PriceTextOf(3), params);
    }
    ASSERT(view.currency > 0 && view.currency < (int)STORE_CURRENCIES);
    const wchar_t* now = StorePriceFormat(view.currency, view.price[view.currency]);
    // The negated comparison makes NaN, like 0 and negative values, show the current price alone.
    if (!(view.regularPrice > 0))
        return now;
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, StorePriceFormat(view.currency, view.regularPrice)},
                                {TEXT_PARAM_SEGMENT1 + 1, 0, now},
                                {}};
    return TextEncodeParams(TEXT_REGULAR_AND_NOW, params);
}
