// The service offers: the record every vendor page is made from, and the
// offers dropped where they enter.
#include <gtest/gtest.h>

#include <vector>

#include "engine/frame/frame.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/const/constskill.h"
#include "qm/item/cli/itemcli.h"

namespace {

const uint32_t STOCK[] = {0x7001, 0x7002};
const uint32_t MERCHANT = 2, TRADER = 3;
const uint32_t HALF = 0x3F000000;  // 0.5f

std::vector<VendorServiceParam>& VendorHeard() {
    static std::vector<VendorServiceParam> s_heard;
    return s_heard;
}
int VendorListener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_VENDOR_SERVICE && FrameGetBroadcastBytes() == sizeof(VendorServiceParam))
        VendorHeard().push_back(*(const VendorServiceParam*)p1);
    return FrameDefProc(hdr, p1, p2);
}

class CharCliVendor : public testing::Test {
protected:
    void SetUp() override {
        FrameCoreStart(800, 600);
        const FrameId f = FrameCreate(0, 0, 1, VendorListener, 0);
        ASSERT_TRUE(f);
        FrameRegisterBroadcast(f, UI_MSG_VENDOR_SERVICE);
        for (uint32_t item : STOCK)
            ItemCliSetItem(item, ItemCliData{});
        VendorHeard().clear();
    }
    void TearDown() override {
        FrameCoreStop();
        ItemCliClear();
    }
};

}  // namespace

TEST_F(CharCliVendor, OffersBecomeTheirRecords) {
    // A merchant's two offers, then a trader's: the trader's opens a conversation of its own.
    ASSERT_TRUE(CharCliOnVendorOffer({CHAR_TRANSACTION_BUY, MERCHANT, 0, 1, {0, 0}, 2, STOCK}));
    ASSERT_TRUE(CharCliOnVendorOffer({CHAR_TRANSACTION_BUY, MERCHANT, 0, 0, {HALF, 0}, 0, nullptr}));
    ASSERT_TRUE(CharCliOnVendorOffer({CHAR_TRANSACTION_TRADE_BUY, TRADER, 5, 0, {257, 10}, 1, STOCK}));
    ASSERT_EQ(VendorHeard().size(), 3u);
    const VendorServiceParam& buy = VendorHeard()[0];
    EXPECT_EQ(buy.service, CHAR_TRANSACTION_BUY);
    EXPECT_EQ(buy.vendorAgent, MERCHANT);
    EXPECT_EQ(buy.newInteraction, 1u);
    EXPECT_EQ(VendorServiceGetFactor(buy), 1.0f);  // none given
    EXPECT_EQ(buy.count, 2u);
    EXPECT_EQ(VendorHeard()[1].newInteraction, 0u);
    EXPECT_EQ(VendorServiceGetFactor(VendorHeard()[1]), 0.5f);
    EXPECT_EQ(VendorHeard()[2].newInteraction, 1u);
    EXPECT_EQ(VendorHeard()[2].value, 5u);
    EXPECT_EQ(VendorHeard()[2].data[VENDOR_DATA_TRADER_KIND], 257u);
    EXPECT_EQ(VendorHeard()[2].data[VENDOR_DATA_BATCH], 10u);
}

TEST_F(CharCliVendor, BadOffersAreDropped) {
    const uint32_t unknown[] = {0x9999};
    const uint32_t nan = 0x7FC00000, negative = 0xBF800000;
    const uint32_t noSkill[] = {0}, pastSkills[] = {4, SKILLS};
    const CharCliVendorOffer bad[] = {
        {CHAR_TRANSACTION_NONE, MERCHANT, 0, 1, {0, 0}, 0, nullptr},
        {CHAR_TRANSACTIONS, MERCHANT, 0, 1, {0, 0}, 0, nullptr},
        {0xFFFFFFFF, MERCHANT, 0, 1, {0, 0}, 0, nullptr},
        {CHAR_TRANSACTION_BUY, 0, 0, 1, {0, 0}, 2, STOCK},
        {CHAR_TRANSACTION_BUY, MERCHANT, 0, 1, {0, 0}, CHAR_MAX_TRANSACT_ITEM_COUNT + 1, STOCK},
        {CHAR_TRANSACTION_BUY, MERCHANT, 0, 1, {0, 0}, 2, nullptr},
        {CHAR_TRANSACTION_BUY, MERCHANT, 0, 1, {nan, 0}, 2, STOCK},
        {CHAR_TRANSACTION_BUY, MERCHANT, 0, 1, {negative, 0}, 2, STOCK},
        {CHAR_TRANSACTION_BUY, MERCHANT, 0, 1, {0, 0}, 1, unknown},
        {CHAR_TRANSACTION_TRADE_BUY, TRADER, 0, 1, {12, 10}, 1, STOCK},   // no trader's kind
        {CHAR_TRANSACTION_TRADE_SELL, TRADER, 0, 1, {257, 0}, 1, STOCK},  // no batch
        {CHAR_TRANSACTION_LEARN_SKILL, TRADER, 0, 1, {0, 0}, 1, noSkill},
        {CHAR_TRANSACTION_LEARN_SKILL, TRADER, 0, 1, {0, 0}, 2, pastSkills},
        {CHAR_TRANSACTION_COLLECT, TRADER, 0, 1, {0x9999, 0}, 2, STOCK},  // an unknown trophy
        {CHAR_TRANSACTION_GUILD_ADJUST_FACTION, TRADER, 0, 1, {2, 0}, 0, nullptr},           // no faction 2
        {CHAR_TRANSACTION_GUILD_ADJUST_FACTION, TRADER, 0, 1, {0xFFFFFFFF, 0}, 0, nullptr},  // nor any beyond
    };
    for (const CharCliVendorOffer& offer : bad)
        EXPECT_FALSE(CharCliOnVendorOffer(offer)) << offer.service << " " << offer.count;
    EXPECT_TRUE(VendorHeard().empty());
    // A skill service's ids are no items.
    const uint32_t skills[] = {SKILLS - 1};
    EXPECT_TRUE(CharCliOnVendorOffer({CHAR_TRANSACTION_LEARN_SKILL, MERCHANT, 0, 1, {0, 0}, 1, skills}));
    // A collector's trophy is a known item, or none.
    EXPECT_TRUE(CharCliOnVendorOffer({CHAR_TRANSACTION_COLLECT, TRADER, 0, 1, {STOCK[0], 0}, 1, STOCK + 1}));
    EXPECT_TRUE(CharCliOnVendorOffer({CHAR_TRANSACTION_COLLECT, TRADER, 0, 1, {0, 0}, 1, STOCK + 1}));
    // Both factions are adjusted.
    for (uint32_t faction : {0u, 1u})
        EXPECT_TRUE(CharCliOnVendorOffer({CHAR_TRANSACTION_GUILD_ADJUST_FACTION, TRADER, 0, 1, {faction, 0}, 0, nullptr}));
}

// The price of the next skill by the points already spent, its top from 20
// on (and where the available points exceed the total, as the server may report them).
TEST(CharCliSkillPrice, ByThePointsSpent) {
    const struct {
        uint32_t n, price;
    } cases[] = {{0, 50}, {1, 60}, {5, 100}, {6, 125}, {14, 475}, {19, 900}, {20, 1000}, {21, 1000}, {0xFFFFFFFF, 1000}};
    for (const auto& c : cases)
        EXPECT_EQ(CharCliSkillPriceGet(c.n), c.price) << c.n;
}
