// The store's result records read from the network client's: the item
// list's entries into price columns (their names skipped), and records
// beyond their tables or too short refused.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "qm/ui/store/storeservice.h"

namespace {

// Hands network records to the store's event readers and checks both what they copy out and what
// they turn down. Table numbers its contents so that a price shows its origin: 10 for each entry,
// 1 for each currency, and a fraction of 0, 0.25 or 0.5 for the block. Event only points at the
// record, which has to live until the reader returns. What a reader's return value means differs:
// the item list answers false for a failed result, the purchase reader true.
void PutFloats(uint8_t to[16], float base) {
    for (unsigned c = 0; c < 4; ++c) {
        const float value = base + c;
        // The target is a plain byte array, so the float is copied in and not stored through a
        // cast pointer. Four floats fill the 16 bytes exactly.
        memcpy(to + 4 * c, &value, 4);
    }
}

std::unique_ptr<NetCliStoreTableResult> Table(unsigned count) {
    auto table = std::make_unique<NetCliStoreTableResult>();
    memset(table.get(), 0, sizeof(*table));
    table->value1 = 1;
    table->value2 = 3;
    table->count = count;
    // Fills all entries whatever the count, so a reader that runs past the count picks up visible
    // values and not zeros.
    for (unsigned i = 0; i < NETCLI_STORE_ENTRIES; ++i) {
        NetCliStoreEntry& entry = table->entries[i];
        entry.value = 100 + i;
        PutFloats(entry.data1, 10.0f * i);
        PutFloats(entry.data2, 10.0f * i + 0.25f);
        PutFloats(entry.data3, 10.0f * i + 0.5f);
        memset(entry.name, 0x7F, sizeof(entry.name));  // read as prices, these would be huge
    }
    return table;
}

FrameMsgEvent Event(unsigned code, const void* data, unsigned bytes) {
    return FrameMsgEvent{code, 0, bytes, data};
}

TEST(StoreService, TheItemListsEntriesBecomePriceColumns) {
    const auto table = Table(2);
    auto list = std::make_unique<StoreItemList>();
    ASSERT_TRUE(StoreEventItemList(Event(STORE_EVENT_ITEMS, table.get(), sizeof(*table)), list.get()));
    EXPECT_EQ(list->currency, 1u);
    EXPECT_EQ(list->discount, 3u);
    EXPECT_EQ(list->itemCount, 2u);
    EXPECT_EQ(list->productId[1], 101u);
    EXPECT_EQ(list->cardPrice[0][1], 10.0f);
    // The record goes entry by entry, the list column by column: currency first, then entry. Entry
    // 1 in currency 3 is 10 + 3 = 13, and the second phone price of entry 1 in currency 1 is 10 +
    // 1 + 0.5 = 11.5.
    EXPECT_EQ(list->cardPrice[3][1], 13.0f);
    EXPECT_EQ(list->phonePriceFirst[2][0], 2.25f);
    EXPECT_EQ(list->phonePriceSecond[1][1], 11.5f);
    EXPECT_EQ(list->productId[2], 0u);  // past the count nothing is taken
    EXPECT_EQ(list->cardPrice[0][2], 0.0f);
}

TEST(StoreService, ItemListsBeyondTheirTablesOrShortAreRefused) {
    auto list = std::make_unique<StoreItemList>();
    const auto most = Table(STORE_LIST_ITEMS);
    EXPECT_TRUE(StoreEventItemList(Event(STORE_EVENT_ITEMS, most.get(), sizeof(*most)), list.get()));
    const auto many = Table(STORE_LIST_ITEMS + 1);
    EXPECT_FALSE(StoreEventItemList(Event(STORE_EVENT_ITEMS, many.get(), sizeof(*many)), list.get()));
    const auto full = Table(NETCLI_STORE_ENTRIES);
    full->error = NETCLI_ERROR_STORE_TABLE_FULL;
    EXPECT_FALSE(StoreEventItemList(Event(STORE_EVENT_ITEMS, full.get(), sizeof(*full)), list.get()));
    // The error code reaches the list although the reader answers false, so a caller can still
    // tell why it failed.
    EXPECT_EQ(list->result, NETCLI_ERROR_STORE_TABLE_FULL);
    const auto currency = Table(1);
    currency->value1 = 4;
    EXPECT_FALSE(StoreEventItemList(Event(STORE_EVENT_ITEMS, currency.get(), sizeof(*currency)), list.get()));
    const auto discount = Table(1);
    discount->value2 = 9;
    EXPECT_FALSE(StoreEventItemList(Event(STORE_EVENT_ITEMS, discount.get(), sizeof(*discount)), list.get()));
    // A failure may arrive as its four-byte result alone. That is too short for a list but enough
    // for the result to be read.
    const uint32_t failed = 7;
    EXPECT_FALSE(StoreEventItemList(Event(STORE_EVENT_ITEMS, &failed, sizeof(failed)), list.get()));
    EXPECT_EQ(list->result, 7u);
    EXPECT_FALSE(StoreEventItemList(Event(STORE_EVENT_ITEMS, nullptr, 0), list.get()));
}

TEST(StoreService, PurchaseAndSubtotalRecords) {
    NetCliPriceResult price = {0, 77, 2, 4711, {1, 2, 3, 4, 5}};
    StorePurchaseRecord record;
    ASSERT_TRUE(StoreEventPurchase(Event(STORE_EVENT_PURCHASE, &price, sizeof(price)), &record));
    EXPECT_EQ(record.currency, 2u);
    EXPECT_EQ(record.orderNumber, 4711u);
    EXPECT_EQ(record.amounts[4], 5.0f);
    // One past the last currency, refused while the record reports success.
    price.value1 = 4;
    EXPECT_FALSE(StoreEventPurchase(Event(STORE_EVENT_PURCHASE, &price, sizeof(price)), &record));
    price.error = 12;  // a failure's fields are not read
    // True means that the record could be read, not that the purchase went through; the caller has
    // to look at result. The currency is still 4 here and no longer matters.
    EXPECT_TRUE(StoreEventPurchase(Event(STORE_EVENT_PURCHASE, &price, sizeof(price)), &record));
    EXPECT_EQ(record.result, 12u);
    // The length is checked for failures too: the error is still 12, but 20 bytes do not make a
    // whole record.
    EXPECT_FALSE(StoreEventPurchase(Event(STORE_EVENT_PURCHASE, &price, 20), &record));

    NetCliQuoteResult quote = {};
    quote.price.value1 = 1;
    // 13 options fill the table, so index 12 is its last place, and 14 is refused below. The value
    // there is signed and must arrive as -1.
    quote.count = 13;
    quote.productIds[12] = 5;
    quote.counts[12] = -1;
    StoreSubtotalRecord subtotal;
    ASSERT_TRUE(StoreEventSubtotal(Event(STORE_EVENT_SUBTOTAL, &quote, sizeof(quote)), &subtotal));
    EXPECT_EQ(subtotal.optionCount, 13u);
    EXPECT_EQ(subtotal.cardType[12], 5u);
    EXPECT_EQ(subtotal.cardValue[12], -1);
    quote.count = 14;
    EXPECT_FALSE(StoreEventSubtotal(Event(STORE_EVENT_SUBTOTAL, &quote, sizeof(quote)), &subtotal));
}

}  // namespace
