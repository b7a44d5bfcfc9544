// The cart's purchase rules, reasons, campaign choice, removal cascade,
// discounts and edition swap, against accounts of the tests' own.
#include <gtest/gtest.h>

#include "qm/ui/store/storecart.h"
#include "qm/ui/store/tests/storetest.h"

namespace {

// Asks carts what may be added, how many and why not, and checks the messages they send while
// lines change. The account member supplies what the player owns: flags and flags2 as bit masks,
// counts as a map from an id to a number. It also collects the carts' messages in seen. Carts are
// not handed the account, yet those made inside a test answer from it too and report to the same
// list. So a test sets the account before it asks, and clears seen before the step whose messages
// it counts.
class StoreCart : public testing::Test {
protected:
    void Fill(std::initializer_list<unsigned> items) {
        for (unsigned id : items)
            cart.AddItem(id);
        // Drops the messages of the adds, so a test that calls Fill counts from its own first
        // step.
        account.seen.clear();
    }
    // Declared before the cart, so it is built first and destroyed last, and is there for the
    // cart's whole life.
    StoreTestAccount account;
    CStoreShopCart cart;
};

TEST_F(StoreCart, ItemsWithoutARuleAreNeverPurchasable) {
    // Sets the six low flags and the whole second mask, so the refusals below do not come from an
    // account that owns too little.
    account.flags = 0x3f;
    account.flags2 = ~0ull;
    for (unsigned id : {20u, 21u, 22u, 23u, 24u, 25u, 26u, 30u, 84u, 85u, 86u}) {
        EXPECT_EQ(cart.GetMaxQuantity(id, true), 0u) << id;
        EXPECT_EQ(cart.CanAdd(id), STORE_ADD_NOT_AVAILABLE) << id;
    }
}

TEST_F(StoreCart, ReasonsOfAFreshAccountAndOfOneWithTheFirstCampaign) {
    // The cart stays empty through the loop, so the flags alone decide. Bit 0 is the first
    // campaign, bit 1 the second and bit 2 the third. Item 63 is on offer with nothing owned and
    // refused with flags 3, and 67 goes from allowed with 4 to refused with 5. Item 37 has a
    // reason of its own for the missing campaign, so it must not be folded into the common one.
    const struct {
        unsigned item;
        uint64_t flags;
        StoreAddReason reason;
    } cases[] = {
        {0, 0, STORE_ADD_OK},        {0, 1, STORE_ADD_NOT_AVAILABLE},  // the campaign is owned already
        {17, 0, STORE_ADD_NEEDS_CAMPAIGN},   {17, 1, STORE_ADD_OK},
        {56, 0, STORE_ADD_NEEDS_CAMPAIGN},   {56, 1, STORE_ADD_OK},
        {19, 0, STORE_ADD_NEEDS_CAMPAIGN},   {19, 1, STORE_ADD_OK},
        {58, 0, STORE_ADD_NEEDS_CAMPAIGN},   {60, 1, STORE_ADD_OK},
        {37, 0, STORE_ADD_NEEDS_CAMPAIGN_BIT}, {37, 1, STORE_ADD_OK},
        {49, 0, STORE_ADD_NEEDS_PRODUCT},    {49, 1, STORE_ADD_OK},
        {50, 0, STORE_ADD_NEEDS_PRODUCT},    {50, 0x8, STORE_ADD_OK},
        {52, 0x10, STORE_ADD_NEEDS_PRODUCT}, {52, 0x20, STORE_ADD_OK},
        {53, 0, STORE_ADD_NEEDS_PRODUCT},    {55, 0, STORE_ADD_NEEDS_PRODUCT},
        {57, 0, STORE_ADD_NEEDS_CAMPAIGN},   {57, 1, STORE_ADD_OK},
        {54, 0, STORE_ADD_OK},               {27, 0, STORE_ADD_OK},
        {68, 0, STORE_ADD_NEEDS_CAMPAIGN},   {68, 2, STORE_ADD_OK},
        {63, 0, STORE_ADD_OK},               {63, 3, STORE_ADD_NOT_AVAILABLE},  // two campaigns owned
        {67, 4, STORE_ADD_OK},               {67, 5, STORE_ADD_NOT_AVAILABLE},
    };
    for (const auto& c : cases) {
        account.flags = c.flags;
        EXPECT_EQ(cart.CanAdd(c.item), c.reason) << "item " << c.item << " flags " << c.flags;
    }
}

TEST_F(StoreCart, AFullCartAnswersFiveForEveryItem) {
    // AddItem checks no rule, so item 19 goes in although this account does not qualify for it.
    // The limit counts units and not lines: one line of 128 fills the cart.
    for (unsigned i = 0; i < 127; ++i)
        cart.AddItem(19);
    EXPECT_EQ(cart.CanAdd(54), STORE_ADD_OK);  // 127 units: not full yet
    cart.AddItem(19);
    // A full cart is reported ahead of the other reasons. Even item 20, which is otherwise never
    // available, answers STORE_ADD_CART_FULL here.
    for (unsigned id = 0; id < CONST_STORE_ITEMS; ++id)
        EXPECT_EQ(cart.CanAdd(id), STORE_ADD_CART_FULL) << id;
    EXPECT_EQ(cart.LineCount(), 1u);
    EXPECT_EQ(cart.QuantityOf(19), 128);
}

TEST_F(StoreCart, MoreUnitsInTheCartThanTheLimitLeaveNone) {
    // AddItem sets no limit: two units of a one-unit item leave none to add,
    // not a count below zero.
    cart.AddItem(0);
    cart.AddItem(0);
    EXPECT_EQ(cart.GetMaxQuantity(0, true), 0u);
    EXPECT_EQ(cart.CanAdd(0), STORE_ADD_NOT_AVAILABLE);
    // Without an owned campaign the limit of item 19 is 0 anyway, and the checks below would pass
    // for the wrong reason.
    account.flags = 1;
    for (unsigned i = 0; i < 30; ++i)
        cart.AddItem(19);
    // 26 allowed less 30 held must stop at 0, since an unsigned difference would wrap to a huge
    // count. With false the units of item 19 in the cart are left out and the full 26 comes back.
    EXPECT_EQ(cart.GetMaxQuantity(19, true), 0u);
    EXPECT_EQ(cart.GetMaxQuantity(19, false), 26u);
}

TEST_F(StoreCart, AProductInTheCartQualifiesItsFollowUps) {
    // Item 31 stands for the first campaign, 7 for the second and 14 for the third. The reason can
    // change as well as the verdict: 57 answers STORE_ADD_NEEDS_CAMPAIGN for an empty cart and
    // account, but STORE_ADD_NOT_AVAILABLE once 31 is in the cart. A product may also shut others
    // out: 63 can be bought with an empty cart, but not beside 31.
    const struct {
        std::initializer_list<unsigned> cart;
        unsigned item;
        StoreAddReason reason;
    } cases[] = {
        {{31}, 19, STORE_ADD_OK},  {{31}, 17, STORE_ADD_OK},  {{31}, 57, STORE_ADD_NOT_AVAILABLE},  // needs a campaign owned
        {{54}, 49, STORE_ADD_OK},  {{54}, 55, STORE_ADD_OK},  {{54}, 53, STORE_ADD_OK},
        {{7}, 51, STORE_ADD_OK},   {{31}, 51, STORE_ADD_NEEDS_PRODUCT},  // the second campaign's
        {{17}, 53, STORE_ADD_OK},  {{31}, 7, STORE_ADD_OK},  {{14}, 15, STORE_ADD_NOT_AVAILABLE},  // the third's pair
        {{31}, 63, STORE_ADD_NOT_AVAILABLE}, {{14}, 66, STORE_ADD_NOT_AVAILABLE},
        {{17}, 64, STORE_ADD_NOT_AVAILABLE}, {{7}, 64, STORE_ADD_OK},
        {{31}, 18, STORE_ADD_NOT_AVAILABLE},  // the first campaign's pair is in the cart
    };
    for (const auto& c : cases) {
        CStoreShopCart fresh;
        for (unsigned id : c.cart)
            fresh.AddItem(id);
        EXPECT_EQ(fresh.CanAdd(c.item), c.reason) << "item " << c.item << " after " << *c.cart.begin();
    }
}

TEST_F(StoreCart, CampaignChoiceFollowsThePriorityOrder) {
    // The choice depends on rank and not on the order of adding: 7 ranks before 31, and 31 before
    // 33. Adding 33 after 31 changes nothing, while each removal of the chosen product falls back
    // to the next one still in the cart. Item 54 is still there at the end, and the answer is
    // STORE_NO_CAMPAIGN all the same.
    cart.AddItem(31);
    EXPECT_EQ(cart.GetSelectedCampaign(), 31);
    cart.AddItem(33);
    EXPECT_EQ(cart.GetSelectedCampaign(), 31);
    cart.AddItem(7);
    EXPECT_EQ(cart.GetSelectedCampaign(), 7);  // 7 comes before 31
    cart.AddItem(54);  // not a campaign product
    EXPECT_EQ(cart.GetSelectedCampaign(), 7);
    cart.RemoveItem(7);
    EXPECT_EQ(cart.GetSelectedCampaign(), 31);
    cart.RemoveItem(31);
    EXPECT_EQ(cart.GetSelectedCampaign(), 33);
    cart.RemoveItem(33);
    EXPECT_EQ(cart.GetSelectedCampaign(), STORE_NO_CAMPAIGN);
}

TEST_F(StoreCart, RemovingACampaignRemovesWhatItQualifiedInTurn) {
    Fill({31, 17, 53, 54, 55});
    // 55 stays: the product 54 still qualifies it; 17 needed the campaign,
    // and 53 needed 17 (54 keeps 53 too).
    cart.RemoveItem(31);
    std::vector<unsigned> removed;
    for (const StoreSeen& s : account.seen)
        if (s.msg == STORE_MSG_ITEM_REMOVED)
            removed.push_back((unsigned)s.a);
    EXPECT_EQ(removed, (std::vector<unsigned>{31, 17}));
    EXPECT_EQ(cart.LineCount(), 3u);

    // The same chain without 54: nothing else qualifies 53 now, so losing 17 takes it out too and
    // the removal goes two steps deep.
    CStoreShopCart other;
    other.AddItem(31);
    other.AddItem(17);
    other.AddItem(53);
    account.seen.clear();
    other.RemoveItem(31);
    removed.clear();
    for (const StoreSeen& s : account.seen)
        if (s.msg == STORE_MSG_ITEM_REMOVED)
            removed.push_back((unsigned)s.a);
    EXPECT_EQ(removed, (std::vector<unsigned>{31, 17, 53}));
    EXPECT_EQ(other.LineCount(), 0u);
}

TEST_F(StoreCart, WeighedItemsCountTheirUnits) {
    account.flags = 1;  // qualified by an owned campaign
    // The expected values follow from a budget of 8 units. Count 118 and each held 87 use 1 unit,
    // count 119 and each held 88 use 3, and one of count 120 uses all 8. The rest is the limit for
    // 87, and a third of it, rounded down, the limit for 88. With count 118 at 3, 5 units are
    // left: five of 87 or one of 88. A count of 9 overshoots the budget and still gives 0. Units
    // in the cart are taken off here even though the argument is false.
    const struct {
        unsigned count118, count119, held87, held88, owned89;
        unsigned max87, max88;
    } cases[] = {
        {0, 0, 0, 0, 0, 8, 2}, {0, 0, 2, 0, 0, 6, 2}, {3, 0, 0, 0, 0, 5, 1}, {5, 0, 0, 0, 0, 3, 1},
        {0, 2, 0, 0, 0, 2, 0}, {8, 0, 0, 0, 0, 0, 0}, {9, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 5, 1},
        {0, 0, 0, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        account.counts = {{118, c.count118}, {119, c.count119}, {120, c.owned89}};
        CStoreShopCart fresh;
        for (unsigned i = 0; i < c.held87; ++i)
            fresh.AddItem(87);
        for (unsigned i = 0; i < c.held88; ++i)
            fresh.AddItem(88);
        EXPECT_EQ(fresh.GetMaxQuantity(87, false), c.max87) << c.count118 << " " << c.count119 << " " << c.held87;
        EXPECT_EQ(fresh.GetMaxQuantity(88, false), c.max88) << c.count118 << " " << c.count119 << " " << c.held88;
    }
}

TEST_F(StoreCart, CharacterSlotsCountWhatTheCampaignsGive) {
    // The limit is 26 less the slots owned beyond the free ones, and each campaign after the first
    // gives 2 free. Flags 3 with 5 owned leaves 26 - (5 - 2) = 23. With three extra campaigns the
    // 6 free slots cover all 5, and the result stays at 26 and does not rise to 27.
    const struct {
        uint64_t flags, flags2;
        unsigned owned, held;
        unsigned max;
    } cases[] = {
        {1, 0, 0, 0, 26},  {1, 0, 5, 0, 21},  {3, 0, 5, 0, 23},   {7, 0x20000, 5, 0, 26},  // 3 extra campaigns: 6 free
        {1, 0, 26, 0, 0},  {1, 0, 25, 0, 1},  {0, 0, 0, 0, 0},    // not qualified
    };
    for (const auto& c : cases) {
        account.flags = c.flags;
        account.flags2 = c.flags2;
        account.counts = {{1, c.owned}};
        EXPECT_EQ(cart.GetMaxQuantity(19, false), c.max) << c.flags << " " << c.owned;
    }
}

TEST_F(StoreCart, QuantitiesAreHeldAtTheLimit) {
    account.flags = 1;
    cart.AddItem(19);
    account.seen.clear();
    cart.SetQuantity(19, 40);
    EXPECT_EQ(cart.QuantityOf(19), 26);
    // As an unsigned number -1 is larger than any limit, so it ends at 26 like 40 did, and neither
    // removes nor blocks the line.
    cart.SetQuantity(19, -1);  // compared unsigned
    EXPECT_EQ(cart.QuantityOf(19), 26);
    cart.SetQuantity(19, 3);
    // Each call sends one message, even the second, which leaves the quantity at 26. The message
    // carries the item in a and the quantity after the limit in b, not the one asked for.
    ASSERT_EQ(account.seen.size(), 3u);
    EXPECT_EQ(account.seen[0].msg, STORE_MSG_QUANTITY);
    EXPECT_EQ(account.seen[0].a, 19);
    EXPECT_EQ(account.seen[0].b, 26);
    EXPECT_EQ(account.seen[2].b, 3);
}

TEST_F(StoreCart, ALineOfQuantityZeroCountsAsAbsentButIsNotAddedTwice) {
    cart.AddItem(31);
    cart.AddItem(19);
    cart.SetQuantity(31, 0);
    EXPECT_TRUE(cart.IsBlocked());
    EXPECT_EQ(cart.CanAdd(31), STORE_ADD_OK);  // as if it were not there
    EXPECT_EQ(cart.CanAdd(7), STORE_ADD_OK);   // no campaign in the cart any more
    EXPECT_EQ(cart.CanAdd(19), STORE_ADD_NEEDS_CAMPAIGN);
    account.seen.clear();
    // Adding revives the line that is there: its quantity goes from 0 to 1, the line count stays
    // at 2, and the only message is a change of quantity. That also lifts the block.
    cart.AddItem(31);
    EXPECT_EQ(cart.LineCount(), 2u);
    EXPECT_EQ(cart.QuantityOf(31), 1);
    ASSERT_EQ(account.seen.size(), 1u);
    EXPECT_EQ(account.seen[0].msg, STORE_MSG_QUANTITY);
    EXPECT_FALSE(cart.IsBlocked());
}

TEST_F(StoreCart, TheLastOfAChainNeedsWhatNoneOfItsPartsHolds) {
    account.flags = 1;
    // Item 70 can be bought while 68 alone is held, and no longer once 68 and 69 both are. It
    // works the other way too: with 70 in the cart no 68 can be added. What the account owns
    // counts like what the cart holds, so count 132 rules out 68. The last two rows are plain
    // subtraction from a limit of 250: 5 owned leave 245, and 250 leave 0.
    const struct {
        std::initializer_list<unsigned> held;
        std::map<unsigned, unsigned> counts;
        unsigned item, max;
    } cases[] = {
        {{}, {}, 70, 1},     {{68}, {}, 70, 1},  {{68, 69}, {}, 70, 0},  {{70}, {}, 68, 0},
        {{}, {{132, 1}}, 68, 0}, {{99}, {}, 77, 0}, {{71}, {}, 73, 0},   {{}, {{102, 1}}, 73, 0},
        {{73}, {}, 71, 0},   {{80}, {}, 83, 1},  {{80, 81}, {}, 83, 0},  {{83}, {}, 82, 0},
        {{}, {{98, 1}, {99, 1}, {108, 1}, {101, 1}}, 99, 1}, {{}, {{98, 1}, {99, 1}, {101, 1}, {110, 1}}, 99, 0},
        {{70}, {}, 99, 0},   {{}, {{91, 5}}, 58, 245}, {{}, {{91, 250}}, 58, 0},
    };
    for (const auto& c : cases) {
        account.counts = c.counts;
        CStoreShopCart fresh;
        for (unsigned id : c.held)
            fresh.AddItem(id);
        EXPECT_EQ(fresh.GetMaxQuantity(c.item, false), c.max) << "item " << c.item;
    }
}

TEST_F(StoreCart, DiscountsFollowTheOfferAndTheChosenCampaign) {
    EXPECT_FALSE(cart.ShowsDiscount(7, true));
    cart.SetOfferFlags(0x10);
    EXPECT_TRUE(cart.ShowsDiscount(7, true));
    EXPECT_TRUE(cart.ShowsDiscount(17, true));
    EXPECT_FALSE(cart.ShowsDiscount(0, true));
    // Under this flag the second argument matters: with false the offer is judged without the
    // cart, with true it depends on the campaign chosen there.
    cart.SetOfferFlags(0x4);
    EXPECT_TRUE(cart.ShowsDiscount(7, false));
    EXPECT_FALSE(cart.ShowsDiscount(7, true));  // nothing chosen, nothing in the cart
    cart.AddItem(31);
    cart.AddItem(7);  // chosen: 7
    EXPECT_FALSE(cart.ShowsDiscount(7, true));
    EXPECT_TRUE(cart.ShowsDiscount(31, true));
    EXPECT_FALSE(cart.ShowsDiscount(14, true));
    // The list's discount of 2 turns the answer round: the chosen product 7 now shows the discount
    // and 31, the other one in the cart, loses it.
    cart.SetPriceList(1, 2);
    EXPECT_TRUE(cart.ShowsDiscount(7, true));
    EXPECT_FALSE(cart.ShowsDiscount(31, true));
    cart.SetOfferFlags(0x8);
    EXPECT_TRUE(cart.ShowsDiscount(61, true));
    EXPECT_FALSE(cart.ShowsDiscount(70, true));
}

TEST_F(StoreCart, ClearTellsEveryLineAndDropsTheCampaign) {
    Fill({31, 54});
    cart.SetPriceList(1, 1);
    cart.Clear();
    // One message for each line in cart order, then one with -1 for the campaign that is no longer
    // chosen.
    ASSERT_EQ(account.seen.size(), 3u);
    EXPECT_EQ(account.seen[0].a, 31);
    EXPECT_EQ(account.seen[1].a, 54);
    EXPECT_EQ(account.seen[2].a, -1);
    EXPECT_EQ(cart.GetSelectedCampaign(), STORE_NO_CAMPAIGN);
    // Clearing without a purchase moves the discount from the list's 1 to 2.
    EXPECT_EQ(cart.GetDiscount(), 2);

    CStoreShopCart bought;
    bought.AddItem(7);
    bought.SetPriceList(1, 1);
    // An amount of zero does not count as a purchase.
    bought.SetPurchased(0);
    EXPECT_FALSE(bought.GetPurchased());
    bought.SetPurchased(12.5f);
    bought.Clear();
    EXPECT_EQ(bought.GetDiscount(), 1);  // a purchase keeps the list's discount
}

TEST_F(StoreCart, EditionsSwapToTheCurrentOne) {
    Fill({0, 7, 19});
    cart.UpdateEditions(3);
    // Ids of one product run in edition order from edition 1, so edition 3 is two further on: 0
    // becomes 2 and 7 becomes 9. Item 19 belongs to no edition and stays. The chosen campaign has
    // to move with its line, from 7 to 9.
    EXPECT_EQ(cart.Line(0).item->id, 2u);
    EXPECT_EQ(cart.Line(1).item->id, 9u);
    EXPECT_EQ(cart.Line(2).item->id, 19u);
    EXPECT_EQ(cart.GetSelectedCampaign(), 9);
    ASSERT_EQ(account.seen.size(), 4u);
    EXPECT_EQ(account.seen[0].msg, STORE_MSG_EDITION_SWAP);
    EXPECT_EQ(account.seen[0].a, 0);
    EXPECT_EQ(account.seen[0].b, 2);
    EXPECT_EQ(account.seen[3].msg, STORE_MSG_EDITIONS_DONE);
    account.seen.clear();
    cart.UpdateEditions(3);  // the first line is of the edition already
    EXPECT_TRUE(account.seen.empty());
}

}  // namespace
