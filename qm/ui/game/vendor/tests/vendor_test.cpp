// The vendor window's rules: the page table by kind, the refusal texts and
// the merchant's unit price.
#include <gtest/gtest.h>

#include "qm/char/cli/charclivendor.h"
#include "qm/ui/game/trade/trade.h"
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
