// The PvP item pages and the upgrades' fit, by known answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "qm/ui/game/pvpitem/pvpitempages.h"

// Checks the page functions against hand-written tables: what a page shows and holds, which type a
// slot or weapon starts from, and which upgrades fit which item. The tests share no state and need
// no frame core.
TEST(GmPvpItemPages, EachPageItsSlotTextAndTypes) {
    const struct {
        uint32_t text;
        unsigned slot;
        std::vector<unsigned> types;
    } pages[PVP_ITEM_PAGES] = {
        {54107, 0, {5, 15, 26, 32, 35}}, {54108, 0, {2, 22, 27, 28, 36}}, {50509, 1, {12, 24, 39}},
        {54109, 4, {16}}, {54110, 2, {7}}, {54111, 6, {13}}, {54112, 3, {19}}, {54113, 5, {4}},
    };
    for (unsigned page = 0; page < PVP_ITEM_PAGES; ++page) {
        EXPECT_EQ(GmPvpItemPageText(page), pages[page].text) << page;
        EXPECT_EQ(GmPvpItemPageSlot(page), pages[page].slot) << page;
        // Runs through the unlisted types as well, so a page that accepts one type too many fails
        // just like a page that lacks one.
        for (unsigned type = 0; type <= PVP_ITEM_TYPE_NONE; ++type) {
            const bool listed =
                std::find(pages[page].types.begin(), pages[page].types.end(), type) != pages[page].types.end();
            EXPECT_EQ(GmPvpItemPageHasType(page, type), listed) << page << " " << type;
        }
    }
    EXPECT_FALSE(GmPvpItemPageHasType(PVP_ITEM_PAGE_NONE, 5));
    EXPECT_DEATH(GmPvpItemPageSlot(PVP_ITEM_PAGES), "page < PVP_ITEM_PAGES");
}

TEST(GmPvpItemPages, DefaultTypesAndTheWeaponPage) {
    // Slots 2 to 6 give the single type of their page, such as 7 for slot 2; slots 0 and 1, whose
    // pages list several types, give 46.
    const unsigned defaults[] = {46, 46, 7, 19, 16, 4, 13, 46, 46, 46};
    for (unsigned slot = 0; slot < std::size(defaults); ++slot)
        EXPECT_EQ(GmPvpItemSlotDefaultType(slot), defaults[slot]) << slot;
    // Type 0 is on no page's list and still gives page 3, as does the none type.
    const struct {
        unsigned type, page;
    } weapons[] = {{5, 0}, {35, 0}, {2, 1}, {28, 1}, {12, 2}, {39, 2}, {16, 3}, {0, 3}, {PVP_ITEM_TYPE_NONE, 3}};
    for (const auto& w : weapons)
        EXPECT_EQ(GmPvpItemWeaponPage(w.type), w.page) << w.type;
}

TEST(GmPvpItemPages, UpgradesFitTheirOwnTypeAndTheRulesOthers) {
    // The order within a pair matters: item 46 takes upgrade 0, but item 0 does not take upgrade
    // 46.
    const struct {
        unsigned item, upgrade;
        bool fits;
    } cases[] = {
        {5, 5, true},   {5, 37, true},  {5, 38, true},   {5, 40, true},  {5, 41, false}, {5, 0, false},
        {36, 38, true}, {28, 37, false},  // type 28 has only its own
        {28, 28, true}, {7, 0, true},   {19, 0, true},   {7, 37, false}, {12, 39, true}, {24, 40, true},
        {39, 39, true}, {12, 37, false}, {22, 41, true}, {26, 37, true}, {26, 38, false}, {46, 0, true},
        {46, 41, true}, {0, 46, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GmPvpItemUpgradeFits(c.item, c.upgrade), c.fits) << c.item << " " << c.upgrade;
}
