// The store's model: the cart's lines, the item chosen for buying at once,
// the price list's currency and discount, the store's offer flags and the
// campaign whose discount applies; and the purchase rules, which decide from
// the account's flag words and item counts and from the cart itself how
// many units of an item may be bought, and why none may. It draws nothing:
// every change is told to the store's windows by a broadcast.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "qm/const/conststore.h"

// The store's broadcasts (frame broadcast ids). A value payload travels as
// the broadcast's data pointer, a record as a pointer to it.
enum : unsigned {
    STORE_MSG_ITEM_ADDED = 0x20000000,  // item id
    STORE_MSG_CATEGORY = 0x20000001,  // category
    STORE_MSG_PURCHASE_DONE = 0x20000002,  // 1 when the purchase went through
    STORE_MSG_NO_SECTION = 0x20000003,
    STORE_MSG_GET_CART = 0x20000004,  // out: CStoreShopCart*
    STORE_MSG_GET_SECTION = 0x20000005,  // out: unsigned
    STORE_MSG_FILE_READY = 0x20000006,  // file id
    STORE_MSG_SHOW_ITEM = 0x20000007,  // item id
    STORE_MSG_BUY_NOW = 0x20000008,  // item id
    STORE_MSG_PHONE_SUBMIT = 0x20000009,
    STORE_MSG_ITEM_REMOVED = 0x2000000a,  // item id, or -1 after Clear
    STORE_MSG_QUANTITY = 0x2000000b,  // StoreQuantityMsg
    STORE_MSG_GO_SECTION = 0x2000000c,  // store section
    STORE_MSG_SHOW_PROMO = 0x2000000d,
    STORE_MSG_EDITION_SWAP = 0x2000000e,  // StoreEditionSwapMsg
    STORE_MSG_EDITIONS_DONE = 0x2000000f,
    STORE_MSG_LINK_REFRESH = 0x20000010,
};
struct StoreQuantityMsg {
    uint32_t item;
    int32_t quantity;
};
struct StoreEditionSwapMsg {
    uint32_t oldItem;
    uint32_t newItem;
};

const int STORE_NO_CAMPAIGN = 100;

// Why an item may not be added (CanAdd).
enum StoreAddReason : unsigned {
    STORE_ADD_OK = 0,
    STORE_ADD_NOT_AVAILABLE = 1,
    STORE_ADD_NEEDS_CAMPAIGN = 2,  // a campaign owned or a campaign product in the cart
    STORE_ADD_NEEDS_CAMPAIGN_BIT = 3,  // the account's first campaign
    STORE_ADD_NEEDS_PRODUCT = 4,  // the qualifying product owned or in the cart
    STORE_ADD_CART_FULL = 5,
};

// What the rules read of the account, fresh at every test: the network
// client's words, or a test's.
struct StoreAccount {
    uint64_t (*flags)();   // first account flag word
    uint64_t (*flags2)();  // second
    unsigned (*itemCount)(unsigned type);
};
// Null: the network client's account.
void StoreCartSetAccount(const StoreAccount* account);
// Where the cart's broadcasts go: FrameBroadcast, or a test's.
using StoreBroadcastFunc = void (*)(unsigned msg, void* data, unsigned bytes);
void StoreCartSetBroadcast(StoreBroadcastFunc func);

struct StoreCartLine {
    const ConstStoreItem* item;
    int32_t quantity;  // may be 0 while the player edits it
};

class CStoreShopCart {
public:
    CStoreShopCart();

    void AddItem(unsigned id);
    void SetQuantity(unsigned id, int quantity);
    void RemoveItem(unsigned id);
    void Clear();
    void SetBuyNow(unsigned id);
    unsigned GetBuyNowItem() const { return (unsigned)m_buyNowItem; }
    unsigned GetBuyNowCode() const;
    void GetBuyNowAltPrice1(float out[4]) const;
    void GetBuyNowAltPrice2(float out[4]) const;
    void SetOfferFlags(uint32_t flags) { m_offerFlags = flags; }
    uint32_t HasOfferFlag(uint32_t mask) const { return m_offerFlags & mask; }
    // A purchase reply's third amount: above 0 marks the cart as having bought.
    void SetPurchased(float amount);
    bool IsOffered(unsigned) const { return false; }
    void SetPriceList(int currency, int discount) {
        m_currency = currency;
        m_discount = discount;
    }
    int GetCurrency() const { return m_currency; }
    int GetDiscount() const { return m_discount; }
    int GetSelectedCampaign() const { return m_selectedCampaign; }
    bool GetPurchased() const { return m_purchased != 0; }

    // How many units may be bought; 0 none. countCart counts what the cart holds.
    unsigned GetMaxQuantity(unsigned id, bool countCart) const;
    StoreAddReason CanAdd(unsigned id) const;
    bool ShowsDiscount(unsigned id, bool checkSelection) const;
    void UpdateEditions(unsigned edition);

    unsigned LineCount() const { return m_lines.Count(); }
    const StoreCartLine& Line(unsigned index) const { return m_lines[index]; }
    // The line of an item, or -1.
    unsigned LineOf(unsigned id) const;
    int QuantityOf(unsigned id) const;  // 0 when absent
    // Whether checkout is blocked: no lines, or a line of quantity 0.
    bool IsBlocked() const;

private:
    bool HasGroupInCart(uint32_t mask) const;
    int FirstCampaignWithLine(int other) const;
    bool OwnsOrHolds(unsigned id) const;

    TArray<StoreCartLine> m_lines{32};
    int32_t m_buyNowItem = 0;
    int32_t m_currency = 0;
    int32_t m_discount = 0;
    uint32_t m_offerFlags = 0;
    int32_t m_selectedCampaign = STORE_NO_CAMPAIGN;
    int32_t m_purchased = 0;
};
