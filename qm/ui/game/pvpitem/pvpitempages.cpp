/*
 * Answers the window's questions about pages, slots and item types from fixed tables. The page
 * functions read PAGES, while default types and upgrade fits have their own lists, which must be
 * kept in agreement with it by hand.
 */
#include "qm/ui/game/pvpitem/pvpitempages.h"

#include <algorithm>
#include <iterator>

#include "base/os/win32/core/ederror.h"

namespace {

struct Page {
    uint32_t text;
    unsigned slot;
    unsigned types[5];
    unsigned typeCount;
};
const Page PAGES[PVP_ITEM_PAGES] = {
    {54107, 0, {5, 15, 26, 32, 35}, 5}, {54108, 0, {2, 22, 27, 28, 36}, 5}, {50509, 1, {12, 24, 39}, 3},
    {54109, 4, {16}, 1},                {54110, 2, {7}, 1},                 {54111, 6, {13}, 1},
    {54112, 3, {19}, 1},                {54113, 5, {4}, 1},
};

template <size_t N>
bool In(const unsigned (&set)[N], unsigned value) {
    // The array is taken by reference, so its real length bounds the search.
    return std::find(std::begin(set), std::end(set), value) != std::end(set);
}

}  // namespace

uint32_t GmPvpItemPageText(unsigned page) {
    ASSERT_TEXT(page < PVP_ITEM_PAGES, "page < PVP_ITEM_PAGES");
    return PAGES[page].text;
}

unsigned GmPvpItemPageSlot(unsigned page) {
    ASSERT_TEXT(page < PVP_ITEM_PAGES, "page < PVP_ITEM_PAGES");
    return PAGES[page].slot;
}

bool GmPvpItemPageHasType(unsigned page, unsigned itemType) {
    if (page >= PVP_ITEM_PAGES)
        return false;
    const Page& p = PAGES[page];
    // The search stops at typeCount because unused places in types are zero, and type 0 would
    // otherwise match every page with fewer than five types.
    return std::find(p.types, p.types + p.typeCount, itemType) != p.types + p.typeCount;
}

unsigned GmPvpItemSlotDefaultType(unsigned slot) {
    // These pairs repeat the single-type rows of PAGES, so both must change together. Slots 0 and
    // 1 have several types and therefore no default.
    switch (slot) {
    case 2: return 7;
    case 3: return 19;
    case 4: return 16;
    case 5: return 4;
    case 6: return 13;
    default: return PVP_ITEM_TYPE_NONE;
    }
}

unsigned GmPvpItemWeaponPage(unsigned itemType) {
    // Type 24 gives page 2; type 16 is on none of the three and gives 3.
    for (unsigned page = 0; page < 3; ++page)
        if (GmPvpItemPageHasType(page, itemType))
            return page;
    return 3;
}

bool GmPvpItemUpgradeFits(unsigned itemType, unsigned upgradeType) {
    static const unsigned martial[] = {2, 5, 15, 27, 32, 35, 36}, martialUps[] = {37, 38, 40};
    static const unsigned plain[] = {4, 7, 13, 16, 19}, plainUps[] = {0};
    static const unsigned focus[] = {12, 24, 39}, focusUps[] = {39, 40};
    static const unsigned staff[] = {22, 26}, staffUps[] = {37, 40, 41};
    if (itemType == PVP_ITEM_TYPE_NONE || upgradeType == itemType)
        return true;
    // Item type and upgrade type must match within the same pair of sets: item type 2 takes
    // upgrade type 37 but not 39, which goes with 12, 24 and 39.
    return (In(martial, itemType) && In(martialUps, upgradeType)) || (In(plain, itemType) && In(plainUps, upgradeType)) ||
           (In(focus, itemType) && In(focusUps, upgradeType)) || (In(staff, itemType) && In(staffUps, upgradeType));
}
