// The vendor window's rules: the page table by kind, the refusal texts and
// the merchant's unit price and buy limit, the quantity control and the gold edit.
#include <gtest/gtest.h>

#include "qm/char/cli/charclivendor.h"
#include "qm/ui/game/trade/trade.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/vendor/vendor.h"

TEST(Vendor, KindsWithoutAPageAddNothing) {
    EXPECT_EQ(VnGetPage(CHAR_TRANSACTION_BUY).proc, &VnBuyProc);
    EXPECT_EQ(VnGetPage(CHAR_TRANSACTION_BUY).title, 964u);
    EXPECT_EQ(VnGetPage(CHAR_TRANSACTION_UNLOCK_SKILL).title, 1077u);
    for (uint32_t kind : {(uint32_t)CHAR_TRANSACTION_NONE, (uint32_t)CHAR_TRANSACTIONS, 0x80000000u, 0xFFFFFFFFu})
        EXPECT_EQ(VnGetPage(kind).proc, nullptr) << kind;
}

TEST(Vendor, RefusalTexts) {
    const struct {
        uint32_t kind, code;
        unsigned text;
    } cases[] = {
        {CHAR_TRANSACTION_ACCOUNT_NAME, 2, 58770}, {CHAR_TRANSACTION_GUILD_REGISTER, 2, 1033},
        {CHAR_TRANSACTION_BUY, 2, 1084},           {CHAR_TRANSACTION_BUY, 0, 1084},
        {CHAR_TRANSACTION_BUY, 1, 58771},          {CHAR_TRANSACTION_SELL, 10, 1055},
        {CHAR_TRANSACTION_BUY, 19, 1093},          {CHAR_TRANSACTION_BUY, 20, 1084},
        {CHAR_TRANSACTION_BUY, 0xFFFFFFFF, 1084},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VnGetTransactErrorText(c.kind, c.code), c.text) << c.kind << " " << c.code;
}

TEST(Vendor, TheMerchantsUnitPrice) {
    EXPECT_EQ(VnBuyUnitPrice(7, 1.0f), 14u);
    EXPECT_EQ(VnBuyUnitPrice(0, 1.0f), 0u);
    EXPECT_EQ(VnBuyUnitPrice(5, 0.25f), 2u);   // 2.5 to the even 2
    EXPECT_EQ(VnBuyUnitPrice(7, 0.25f), 4u);   // 3.5 to the even 4
    EXPECT_EQ(VnBuyUnitPrice(3, 1.5f), 9u);
}

// The trade window's buttons by state.
TEST(Trade, ButtonsByState) {
    const struct {
        GmTradeState state;
        bool partner;
        GmTradeButtons rule;
    } cases[] = {
        {TRADE_STATE_OFFER, true, {1107, true, true, false}},
        {TRADE_STATE_OFFERED, true, {1102, false, false, true}},
        {TRADE_STATE_OFFERED, false, {1102, false, false, false}},
        {TRADE_STATE_ACCEPTED, true, {1102, false, false, false}},
        {TRADE_STATE_EXECUTING, true, {100298, false, false, false}},
    };
    for (const auto& c : cases) {
        const GmTradeButtons got = GmTradeButtonRule(c.state, c.partner);
        EXPECT_EQ(got.modifyText, c.rule.modifyText) << c.state;
        EXPECT_EQ(got.cartEnabled, c.rule.cartEnabled) << c.state;
        EXPECT_EQ(got.goldEnabled, c.rule.goldEnabled) << c.state;
        EXPECT_EQ(got.acceptEnabled, c.rule.acceptEnabled) << c.state;
    }
}

// The quantity control's clamp and spins, step 5 and maximum 23: typed 17
// gives 15, 2 gives 5, 40 gives 23; up from 20 gives 23 (the maximum need not
// be a multiple), down from 5 stays 5; up near the 32-bit end takes the maximum.
TEST(Vendor, TheQuantityControlKeepsItsValueInSteps) {
    EXPECT_EQ(VnQuantityClamp(17, 5, 23), 15u);
    EXPECT_EQ(VnQuantityClamp(2, 5, 23), 5u);
    EXPECT_EQ(VnQuantityClamp(40, 5, 23), 23u);
    EXPECT_EQ(VnQuantityClamp(0, 1, 10), 1u);
    EXPECT_EQ(VnQuantitySpin(20, 5, 23, true), 23u);
    EXPECT_EQ(VnQuantitySpin(5, 5, 23, false), 5u);
    EXPECT_EQ(VnQuantitySpin(15, 5, 23, false), 10u);
    EXPECT_EQ(VnQuantitySpin(0xFFFFFFFEu, 5, 0xFFFFFFFFu, true), 0xFFFFFFFFu);
    EXPECT_EQ(VnQuantitySpin(3, 1, 3, true), 3u);
}

// How many of an item the gold buys at its unit price: at least 1, at most
// 10, or 250 for items sold by the stack (data flag 0x80000).
TEST(Vendor, TheBuyQuantityLimit) {
    const uint32_t STACKED = 0x80000;
    EXPECT_EQ(VnBuyQuantityLimit(100, 14, 0), 7u);
    EXPECT_EQ(VnBuyQuantityLimit(1000, 14, 0), 10u);
    EXPECT_EQ(VnBuyQuantityLimit(1000, 14, STACKED), 71u);
    EXPECT_EQ(VnBuyQuantityLimit(1000, 0, 0), 10u);
    EXPECT_EQ(VnBuyQuantityLimit(1000, 0, STACKED), 250u);
    EXPECT_EQ(VnBuyQuantityLimit(5, 14, 0), 1u);
}

// The gold edit's typing and spinning: a number typed into either box makes
// the value with the other box's part, refused outside the range; a spin up
// past the 32-bit end gives the maximum, one down below 0 does nothing.
TEST(Vendor, TheGoldEditKeepsItsRange) {
    uint32_t out = 0;
    EXPECT_TRUE(GmGoldEditTyped(1234, 25, false, 0, 5000, &out));
    EXPECT_EQ(out, 1025u);
    EXPECT_TRUE(GmGoldEditTyped(1234, 3, true, 0, 5000, &out));
    EXPECT_EQ(out, 3234u);
    out = 7;
    EXPECT_FALSE(GmGoldEditTyped(1234, 9, true, 0, 5000, &out));
    EXPECT_FALSE(GmGoldEditTyped(0, 5, false, 10, 5000, &out));
    EXPECT_FALSE(GmGoldEditTyped(0, 0xFFFFFFFFu, true, 0, 0xFFFFFFFFu, &out));  // no wrap past 32 bits
    EXPECT_EQ(out, 7u);
    EXPECT_EQ(GmGoldEditStep(0xFFFFFFF0u, 1000, 0, 1234), 1234u);
    EXPECT_EQ(GmGoldEditStep(500, -1000, 0, 5000), 500u);
    EXPECT_EQ(GmGoldEditStep(1500, -1000, 0, 5000), 500u);
    EXPECT_EQ(GmGoldEditStep(4500, 1000, 0, 5000), 5000u);
    EXPECT_EQ(GmGoldEditStep(5, -1, 10, 5000), 10u);
}
