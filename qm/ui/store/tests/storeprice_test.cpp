// Item codes, the price tables as item lists fill them, regular prices and
// the amounts' text, and the catalogue's columns.
#include <gtest/gtest.h>

#include <cstring>

#include "qm/const/conststore.h"
#include "qm/ui/store/storecart.h"
#include "qm/ui/store/storeprice.h"
#include "qm/ui/store/tests/storetest.h"

namespace {

// Follows prices from a received item list into the tables and out as numbers and text, then
// checks the catalogue's columns, categories and editions. List builds the input so that a price
// tells where it came from: card prices are base plus the currency, the first phone prices 10 more
// and the second 20 more. The tables are shared by the whole program and not held by a cart, so
// the test that fills them resets them before and after.
StoreItemList List(std::initializer_list<uint32_t> codes, float base) {
    StoreItemList list;
    memset(&list, 0, sizeof(list));
    list.currency = 2;
    list.discount = 1;
    for (uint32_t code : codes) {
        const unsigned i = list.itemCount++;
        list.productId[i] = code;
        for (unsigned c = 0; c < STORE_CURRENCIES; ++c) {
            list.cardPrice[c][i] = base + c;
            list.phonePriceFirst[c][i] = base + 10 + c;
            list.phonePriceSecond[c][i] = base + 20 + c;
        }
    }
    return list;
}

TEST(StorePrice, CodesOfTheCatalogue) {
    // Several ids can share a code: 0 and 5 are both 1, and 7 and 12 both 2. An id outside the
    // catalogue is no error and answers 31, as ~0u shows.
    const struct {
        unsigned id, code;
    } cases[] = {{0, 1}, {5, 1}, {6, 15}, {7, 2}, {12, 2}, {18, 32}, {19, 3}, {30, 22}, {31, 18}, {43, 20},
                 {58, 38}, {60, 36}, {80, 59}, {84, 58}, {96, 75}, {97, 74}, {99, 77}, {100, 31}, {~0u, 31}};
    for (const auto& c : cases)
        EXPECT_EQ(StoreItemGetCode(c.id), c.code) << c.id;
}

TEST(StorePrice, AListFillsEveryEntryOfACodeAndKeepsOlderPhonePrices) {
    StoreTestAccount account;
    StorePricesReset();
    CStoreShopCart cart;
    StorePricesUpdate(&cart, List({2, 3, 999}, 5));
    EXPECT_EQ(cart.GetCurrency(), 2);
    EXPECT_EQ(cart.GetDiscount(), 1);
    float price[4];
    // One listed code prices a whole run of items: code 2 covers 7 to 12, with base 5 giving 5 for
    // currency 0 and 8 for currency 3.
    for (unsigned id = 7; id <= 12; ++id) {
        StoreGetPrice(id, price);
        EXPECT_EQ(price[0], 5);
        EXPECT_EQ(price[3], 8);
    }
    StoreGetPrice(13, price);  // code 16: not listed
    EXPECT_EQ(price[0], 0);
    StoreGetHalfPrice(19, price);
    // Item 19 has code 3, listed at 5 + 1 = 6 for currency 1, and half of that is 3.
    EXPECT_EQ(price[1], 3);

    StorePricesUpdate(&cart, List({3}, 1));
    StoreGetPrice(7, price);
    EXPECT_EQ(price[0], 0);  // the store price goes with the list
    // The numbers in the names run against the list's order: StoreGetAltPrice2 reads the first
    // phone prices, 5 + 10 = 15, and StoreGetAltPrice1 the second, 5 + 20 + 2 = 27 for currency 2.
    StoreGetAltPrice2(7, price);
    EXPECT_EQ(price[0], 15);  // the phone prices stay from the first list
    StoreGetAltPrice1(7, price);
    EXPECT_EQ(price[2], 27);
    StoreGetAltPrice2(19, price);
    // Item 19 is in the new list, so its phone price is replaced: 1 + 10 = 11.
    EXPECT_EQ(price[0], 11);
    StorePricesReset();
}

TEST(StorePrice, ListsBeyondTheirTablesAreRefused) {
    StoreItemList list = List({1}, 1);
    EXPECT_TRUE(StoreItemListCheck(list));
    list.currency = 4;
    EXPECT_FALSE(StoreItemListCheck(list));
    // Currency goes back into range before the discount leaves it, so each refusal has a single
    // cause. Both run from 0 to 3, and a list may fill its table exactly.
    list.currency = 3;
    list.discount = 4;
    EXPECT_FALSE(StoreItemListCheck(list));
    list.discount = 3;
    list.itemCount = STORE_LIST_ITEMS;
    EXPECT_TRUE(StoreItemListCheck(list));
    list.itemCount = STORE_LIST_ITEMS + 1;
    EXPECT_FALSE(StoreItemListCheck(list));
    // Read as a signed number this count would be -1 and pass a plain upper limit.
    list.itemCount = 0xFFFFFFFF;
    EXPECT_FALSE(StoreItemListCheck(list));
}

TEST(StorePrice, RegularPricesByCurrency) {
    // The regular price hangs on the currency as well as the price: 4.49 gives 8.99 in currency 2,
    // 5.99 in currency 3 and nothing in currency 1. Zero means that no regular price is known,
    // which is also the answer for a currency past the last.
    const struct {
        int currency;
        float price, regular;
    } cases[] = {
        {0, 4.95f, 9.95f}, {1, 4.99f, 9.99f}, {1, 7.49f, 9.99f}, {2, 4.49f, 8.99f}, {3, 4.49f, 5.99f},
        {2, 6.74f, 8.99f}, {3, 2.99f, 5.99f}, {2, 4.95f, 0},     {1, 4.49f, 0},     {4, 4.49f, 0},
        {1, 4.9500003f, 0},  // exact single-precision equality only
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoreRegularPriceOf(c.currency, c.price), c.regular) << c.currency << " " << c.price;
}

TEST(StorePrice, AmountsWithTwoDecimalsAndACommaForCurrencyTwo) {
    // Amounts are rounded and not cut, so 9.999 becomes 10.00, and thousands get no separator.
    const struct {
        int currency;
        float amount;
        const wchar_t* text;
    } cases[] = {{1, 4.49f, L"4.49"}, {2, 4.49f, L"4,49"}, {3, 1234.5f, L"1234.50"}, {2, 0, L"0,00"},
                 {0, 9.999f, L"10.00"}};
    for (const auto& c : cases) {
        wchar_t text[128];
        StorePriceAmount(c.currency, c.amount, text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(StoreCatalogue, ColumnsFollowTheirRules) {
    unsigned inFirst = 0;
    for (unsigned id = 0; id < CONST_STORE_ITEMS; ++id) {
        const ConstStoreItem& item = *ConstStoreGetItem(id);
        EXPECT_EQ(item.id, id);
        EXPECT_EQ(item.files[2], 350602u);
        inFirst += item.category == 0;
    }
    // The first category is not one run of ids: 33, 48 and 63 belong to it as well, so a test on
    // the id alone cannot replace the column.
    EXPECT_EQ(inFirst, 19u + 6 + 6 + 5);
    // Edition 0 marks an item that has no editions, such as 6 or 19. The limits of 19, 58 and 89
    // are the 26, 250 and 8 that the cart counts down from.
    const struct {
        unsigned id, category, max, edition, layout;
    } cases[] = {
        {0, 0, 1, 1, 1},  {5, 0, 1, 6, 1},  {6, 0, 1, 0, 1},   {12, 0, 1, 6, 1},  {19, 1, 26, 0, 0},
        {20, 1, 1, 0, 2}, {27, 1, 1, 0, 3}, {30, 1, 1, 0, 1},  {33, 0, 1, 3, 1},  {37, 1, 1, 1, 0},
        {48, 0, 1, 6, 1}, {53, 1, 1, 0, 3}, {56, 1, 1, 0, 1},  {58, 1, 250, 0, 0}, {61, 1, 4, 0, 0},
        {63, 0, 1, 0, 1}, {68, 1, 1, 0, 0}, {89, 1, 8, 0, 0},  {99, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        const ConstStoreItem& item = *ConstStoreGetItem(c.id);
        EXPECT_EQ(item.category, c.category) << c.id;
        EXPECT_EQ(item.maxQuantity, c.max) << c.id;
        EXPECT_EQ(item.edition, c.edition) << c.id;
        EXPECT_EQ(item.layout, c.layout) << c.id;
    }
    EXPECT_EQ(ConstStoreGetItem(0)->nameText, 32949u);
    EXPECT_EQ(ConstStoreGetItem(3)->files[0], 201695u);
}

TEST(StoreCatalogue, CategoriesHoldEveryEntryOnce) {
    bool seen[CONST_STORE_ITEMS] = {};
    for (unsigned category = 0; category < CONST_STORE_CATEGORIES; ++category) {
        const ConstStoreCategory run = ConstStoreGetCategory(category);
        // The last pointer is part of the run, so the loop needs <= and would miss an item with <.
        for (const ConstStoreItem* const* at = run.first; at <= run.last; ++at) {
            EXPECT_EQ((*at)->category, category);
            EXPECT_FALSE(seen[(*at)->id]);
            seen[(*at)->id] = true;
        }
    }
    // The loop above rules out duplicates and this one gaps; both are needed for exactly once.
    for (bool s : seen)
        EXPECT_TRUE(s);
}

TEST(StoreCatalogue, EditionByTerritoryAndLanguage) {
    // Territories 0 and -2 give edition 1 whatever the language here, while in territory 2 the
    // language decides. The order is not straight, as 3 gives 5 and 4 gives 4, and the unlisted
    // language 9 falls back to 2.
    const struct {
        int territory;
        unsigned language, edition;
    } cases[] = {{0, 2, 1}, {-2, 3, 1}, {2, 0, 2}, {2, 1, 2}, {2, 2, 3}, {2, 3, 5}, {2, 4, 4}, {2, 5, 6}, {2, 9, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(ConstStoreGetEdition(c.territory, c.language), c.edition) << c.territory << " " << c.language;
}

}  // namespace
