// The account storage window's rules: the pages the account may use, the tabs'
// look with and without the extra tab, and when gold may move.
#include <gtest/gtest.h>

#include "qm/item/cli/itemcli.h"
#include "qm/ui/game/inventory/inventory.h"

TEST(InvAccount, AvailablePages) {
    struct Case {
        uint32_t chapters;
        unsigned feature;
        bool extra;
        unsigned pages;
    };
    const Case cases[] = {
        {0x1, 0, false, 1},   // bit 0 alone counts nothing
        {0x0, 0, false, 1},   {0x3, 0, false, 2},  {0xf, 0, false, 4},
        {0xff, 0, false, 4},  // four base pages at most
        {0x1, 9, false, 10},  {0x1, 20, false, 10},  // the feature adds nine at most
        {0xff, 20, true, 14}, {0x1, 0, true, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InvAccountAvailablePages(c.chapters, c.feature, c.extra), c.pages) << std::hex << c.chapters;
}

TEST(InvAccount, TabsWithAndWithoutTheExtraTab) {
    // Without it each page has its own column; past the available count dimmed.
    for (unsigned page = 0; page < INV_ACCOUNT_PAGES; ++page) {
        const InvAccountTab tab = InvAccountGetTab(page, 1, false);
        EXPECT_EQ(tab.dimmed, page >= 1 && page != INV_ACCOUNT_MATERIAL_PAGE) << page;
    }
    EXPECT_EQ(InvAccountGetTab(0, 1, false).tip, 47760u);
    EXPECT_EQ(InvAccountGetTab(4, 5, false).icon, 8u);
    EXPECT_EQ(InvAccountGetTab(14, 1, false).tip, 18435u);
    // With it, of three pages the last takes the extra look, those above it
    // their neighbour's, the material storage its own.
    EXPECT_EQ(InvAccountGetTab(1, 3, true).tip, 47761u);
    EXPECT_EQ(InvAccountGetTab(2, 3, true).tip, 100279u);
    EXPECT_EQ(InvAccountGetTab(2, 3, true).icon, 16u);
    EXPECT_EQ(InvAccountGetTab(3, 3, true).tip, 47762u);
    EXPECT_EQ(InvAccountGetTab(3, 3, true).icon, 2u);
    EXPECT_TRUE(InvAccountGetTab(3, 3, true).dimmed);
    EXPECT_EQ(InvAccountGetTab(14, 3, true).tip, 18435u);
    EXPECT_EQ(InvAccountGetTab(14, 3, true).icon, 17u);
}

TEST(InvAccount, GoldButtons) {
    struct Case {
        uint32_t carried, stored;
        bool deposit, withdraw;
    };
    const Case cases[] = {
        {0, 0, false, false},
        {1, 0, true, false},
        {0, 1, false, true},
        {ITEM_GOLD_CARRIED_MAX, 5, true, false},   // a full purse takes nothing
        {5, ITEM_GOLD_STORED_MAX, false, true},    // a full storage takes nothing
        {ITEM_GOLD_CARRIED_MAX - 1, ITEM_GOLD_STORED_MAX - 1, true, true},
    };
    for (const Case& c : cases) {
        const InvAccountButtons b = InvAccountButtonRule(c.carried, c.stored);
        EXPECT_EQ(b.deposit, c.deposit) << c.carried << " " << c.stored;
        EXPECT_EQ(b.withdraw, c.withdraw) << c.carried << " " << c.stored;
    }
}

TEST(InvSalvage, PromptsAndShares) {
    EXPECT_EQ(InvSalvagePrompt(true, true), 50580u);
    EXPECT_EQ(InvSalvagePrompt(false, true), 38527u);
    EXPECT_EQ(InvSalvagePrompt(false, false), 51162u);
    EXPECT_EQ(InvSalvageOptionPercent(true, 0, 0), 0u);  // tool kind 6
    EXPECT_EQ(InvSalvageOptionPercent(false, 0, 0), 50u);
    EXPECT_EQ(InvSalvageOptionPercent(false, 3, 2), 35u);
    EXPECT_EQ(InvSalvageOptionPercent(false, 10, 10), 0u);  // past 0: none, not a huge number
}

TEST(InvSalvage, TheButtonAsksSendsAndWaitsForTheStack) {
    // No options: materials at once; a stack keeps the window, disabled until it changes.
    InvSalvageState stack = {INV_SALVAGE_MATERIALS, false, true, true};
    EXPECT_EQ(InvSalvagePress(&stack), INV_SALVAGE_MATERIALS_AND_WAIT);
    EXPECT_FALSE(stack.enabled);
    EXPECT_EQ(InvSalvagePress(&stack), INV_SALVAGE_NOTHING);
    InvSalvageStackChanged(&stack);
    EXPECT_TRUE(stack.enabled);
    InvSalvageState single = {INV_SALVAGE_MATERIALS, false, false, true};
    EXPECT_EQ(InvSalvagePress(&single), INV_SALVAGE_MATERIALS_AND_CLOSE);
    // With options the materials are confirmed first; no enables the window again.
    InvSalvageState options = {INV_SALVAGE_MATERIALS, true, false, true};
    EXPECT_EQ(InvSalvagePress(&options), INV_SALVAGE_CONFIRM);
    EXPECT_EQ(InvSalvageConfirmed(&options, false), INV_SALVAGE_NOTHING);
    EXPECT_TRUE(options.enabled);
    EXPECT_EQ(InvSalvagePress(&options), INV_SALVAGE_CONFIRM);
    EXPECT_EQ(InvSalvageConfirmed(&options, true), INV_SALVAGE_MATERIALS_AND_CLOSE);
    InvSalvageState chosen = {1, true, false, true};
    EXPECT_EQ(InvSalvagePress(&chosen), INV_SALVAGE_CHOOSE_AND_CLOSE);
}
