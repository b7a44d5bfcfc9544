// The trade requests as they go on the connection, the offers as the answers
// change them, and the server's reports: what each raises, and the reports
// and calls that are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/frame/frame.h"
#include "qm/item/cli/itemcli.h"
#include "qm/trade/cli/tradecli.h"

namespace {

using Words = std::vector<uint32_t>;
const uint32_t SWORD = 0x7001, STACK = 0x7003, PARTNER_ITEM = 0x7300, PARTNER = 8;

std::vector<Words>& Sent() {
    static std::vector<Words> s_sent;
    return s_sent;
}
void Capture(const void* msg, unsigned bytes) {
    Words words(bytes / 4);
    memcpy(words.data(), msg, bytes);
    Sent().push_back(words);
}

// Heard: the id, then the record's first word (or the value).
std::vector<Words>& Heard() {
    static std::vector<Words> s_heard;
    return s_heard;
}
int Listener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId >= FRAME_MSG_EX) {
        const unsigned bytes = FrameGetBroadcastBytes();
        Heard().push_back({hdr->msgId, bytes ? *(const uint32_t*)p1 : (uint32_t)(uintptr_t)p1});
    }
    return FrameDefProc(hdr, p1, p2);
}

class TradeCliTest : public testing::Test {
protected:
    void SetUp() override {
        TradeCliSetSendHook(Capture);
        FrameCoreStart(800, 600);
        const FrameId f = FrameCreate(0, 0, 1, Listener, 0);
        ASSERT_TRUE(f);
        for (unsigned m = TRADE_MSG_ENDED; m <= TRADE_MSG_SUCCEEDED; ++m)
            FrameRegisterBroadcast(f, m);
        FrameRegisterBroadcast(f, TRADE_MSG_ITEM_OFFERED);
        FrameRegisterBroadcast(f, TRADE_MSG_ITEM_WITHDRAWN);
        ItemCliData data = {};
        data.type = 2;
        for (uint32_t item : {SWORD, STACK, PARTNER_ITEM})
            ItemCliSetItem(item, data);
        ASSERT_TRUE(ItemCliSetInventory(1, 500, 0));
        ASSERT_TRUE(ItemCliSetBag(0, 101, 0, 20));
        ASSERT_TRUE(ItemCliPlace(STACK, 0, 0));
        ASSERT_TRUE(ItemCliSetQuantity(STACK, 20));
        Sent().clear();
        Heard().clear();
    }
    void TearDown() override {
        FrameCoreStop();
        TradeCliSetSendHook(nullptr);
        TradeCliClear();
        ItemCliClear();
    }
    static void Begin(uint32_t invited) {
        ASSERT_TRUE(TradeCliOnBegin(invited, PARTNER));
        Sent().clear();
        Heard().clear();
    }
};

}  // namespace

TEST_F(TradeCliTest, AnInvitationIsAcknowledgedAtOnce) {
    EXPECT_TRUE(TradeCliOnBegin(1, PARTNER));
    EXPECT_EQ(Sent(), (std::vector<Words>{{0, PARTNER}}));
    EXPECT_EQ(Heard(), (std::vector<Words>{{TRADE_MSG_BEGIN, 1}}));
    EXPECT_FALSE(TradeCliOnBegin(0, 9));  // one trade at a time
    EXPECT_EQ(TradeCliGetPartner(), PARTNER);
}

// Each request as it goes out, and what its answer does to the offer.
TEST_F(TradeCliTest, RequestsAndTheirAnswers) {
    Begin(0);
    ASSERT_TRUE(TradeCliOfferItem(STACK, 5));
    EXPECT_TRUE(TradeCliIsBusy());
    EXPECT_FALSE(TradeCliOfferItem(SWORD, 1));  // one request at a time
    EXPECT_FALSE(TradeCliCancel());
    ASSERT_TRUE(TradeCliOnAnswer(true));
    EXPECT_FALSE(TradeCliIsBusy());
    ASSERT_TRUE(TradeCliOfferGold(300));
    ASSERT_TRUE(TradeCliOnAnswer(true));
    EXPECT_FALSE(TradeCliOfferGold(10));  // gold offered already: refused, nothing sent
    ASSERT_TRUE(TradeCliSendAccept());
    ASSERT_TRUE(TradeCliOnAnswer(true));
    ASSERT_TRUE(TradeCliSendUnaccept());
    ASSERT_TRUE(TradeCliOnAnswer(true));
    EXPECT_FALSE(TradeCliSendUnaccept());  // not accepted any more
    EXPECT_FALSE(TradeCliRemoveGold());    // the unacceptance took the submission back
    ASSERT_TRUE(TradeCliRemoveItem(STACK));
    ASSERT_TRUE(TradeCliOnAnswer(true));
    EXPECT_EQ(Sent(), (std::vector<Words>{{2, STACK, 5}, {3, 300}, {7}, {4}, {5, STACK, 5}}));
    EXPECT_EQ(Heard(), (std::vector<Words>{{TRADE_MSG_ITEM_OFFERED, STACK},
                                           {TRADE_MSG_SUCCEEDED, 0},
                                           {TRADE_MSG_SUCCEEDED, 0},
                                           {TRADE_MSG_SUCCEEDED, 0},
                                           {TRADE_MSG_SUCCEEDED, 0},
                                           {TRADE_MSG_ITEM_WITHDRAWN, STACK},
                                           {TRADE_MSG_SUCCEEDED, 0}}));
    uint32_t gold = 1;
    unsigned count = 1;
    const TradeCliItem* items = nullptr;
    TradeCliGetPlayerItems(&gold, &count, &items);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(gold, 300u);  // the amount stays with the offer until the gold is removed
}

// A refused request leaves the offer as it was and clears the flag it set.
TEST_F(TradeCliTest, RefusalsUndoTheirFlags) {
    Begin(0);
    ASSERT_TRUE(TradeCliOfferGold(300));
    ASSERT_TRUE(TradeCliOnAnswer(false));
    ASSERT_TRUE(TradeCliOfferGold(200));  // the flag was cleared
    ASSERT_TRUE(TradeCliOnAnswer(true));
    ASSERT_TRUE(TradeCliSendAccept());
    ASSERT_TRUE(TradeCliOnAnswer(false));
    EXPECT_FALSE(TradeCliSendUnaccept());
    ASSERT_TRUE(TradeCliOfferItem(SWORD, 1));
    ASSERT_TRUE(TradeCliOnAnswer(false));
    uint32_t gold = 0;
    unsigned count = 9;
    const TradeCliItem* items = nullptr;
    TradeCliGetPlayerItems(&gold, &count, &items);
    EXPECT_EQ(gold, 200u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(Heard().back(), (Words{TRADE_MSG_REFUSED, 0}));
}

TEST_F(TradeCliTest, CallsThatSendNothing) {
    EXPECT_TRUE(TradeCliCancel());  // no trade: nothing to cancel
    EXPECT_FALSE(TradeCliSendAccept());
    Begin(0);
    EXPECT_FALSE(TradeCliOfferItem(0x9999, 1));  // unknown
    EXPECT_FALSE(TradeCliOfferItem(STACK, 21));  // more than the stack
    EXPECT_FALSE(TradeCliOfferItem(STACK, 0));
    EXPECT_FALSE(TradeCliOfferGold(501));        // more than carried
    EXPECT_FALSE(TradeCliRemoveItem(SWORD));     // not offered
    EXPECT_FALSE(TradeCliRemoveGold());
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(TradeCliIsBusy());
}

// The partner's offer: stored whole, or dropped whole.
TEST_F(TradeCliTest, ThePartnersOfferIsChecked) {
    EXPECT_FALSE(TradeCliOnPartnerOffer(0, 0, nullptr));  // no trade
    Begin(0);
    TradeCliItem items[TRADE_ITEMS_MAX + 1] = {{PARTNER_ITEM, 3}, {SWORD, 1}};
    const struct {
        uint32_t gold;
        unsigned count;
        TradeCliItem first;
    } bad[] = {
        {0, TRADE_ITEMS_MAX + 1, {PARTNER_ITEM, 3}},
        {ITEM_GOLD_CARRIED_MAX + 1, 1, {PARTNER_ITEM, 3}},
        {0, 1, {0x9999, 1}},
        {0, 1, {PARTNER_ITEM, 0}},
        {0, 2, {SWORD, 1}},  // an item twice
    };
    for (const auto& b : bad) {
        items[0] = b.first;
        EXPECT_FALSE(TradeCliOnPartnerOffer(b.gold, b.count, items)) << b.count;
    }
    items[0] = {PARTNER_ITEM, 3};
    EXPECT_TRUE(TradeCliOnPartnerOffer(250, 2, items));
    uint32_t gold = 0;
    unsigned count = 0;
    const TradeCliItem* got = nullptr;
    TradeCliGetPartnerItems(&gold, &count, &got);
    EXPECT_EQ(gold, 250u);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(got[0].item, PARTNER_ITEM);
    EXPECT_EQ(got[0].quantity, 3u);
    EXPECT_EQ(Heard(), (std::vector<Words>{{TRADE_MSG_PARTNER_OFFER, 0}}));
    // A withdrawal empties it and clears the own acceptance.
    ASSERT_TRUE(TradeCliSendAccept());
    ASSERT_TRUE(TradeCliOnAnswer(true));
    EXPECT_TRUE(TradeCliOnPartnerWithdrew());
    TradeCliGetPartnerItems(&gold, &count, &got);
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(TradeCliSendUnaccept());
    EXPECT_FALSE(TradeCliOnAnswer(true));  // nothing awaits an answer
}

// The end: the own items leave the offer first, then the trade is gone.
TEST_F(TradeCliTest, EndsRaiseTheOwnItemsThenTheEnd) {
    for (bool completed : {true, false}) {
        Begin(0);
        ASSERT_TRUE(TradeCliOfferItem(SWORD, 1));
        ASSERT_TRUE(TradeCliOnAnswer(true));
        Heard().clear();
        EXPECT_TRUE(completed ? TradeCliOnCompleted() : TradeCliOnEnded());
        EXPECT_EQ(Heard(), (std::vector<Words>{{TRADE_MSG_ITEM_WITHDRAWN, SWORD},
                                               {completed ? TRADE_MSG_COMPLETED : TRADE_MSG_ENDED, 0}}));
        EXPECT_FALSE(TradeCliIsActive());
        EXPECT_FALSE(TradeCliOnEnded());
        EXPECT_FALSE(TradeCliOnExecute());
    }
    Begin(0);
    ASSERT_TRUE(TradeCliCancel());
    ASSERT_TRUE(TradeCliOnAnswer(true));
    EXPECT_FALSE(TradeCliIsActive());
}
