// The crafter's sums: how many of an item the player can pay for, and the
// material stacks that pay for a quantity, the smallest first.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "qm/char/cli/charclistat.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/game/vendor/vendor.h"

namespace {

// Works out crafting costs from a formula and the shared element cache. VnCraftGetMax divides each
// holding by its cost and keeps the smallest result, while VnCraftGatherStacks collects the stacks
// to hand over. Both scale element counts by the multiplier, so they must agree.
const uint32_t FLAG_SINGLE = 0x2, FLAG_STACKS = 0x80000;
const uint32_t MAX_SINGLE = 1, MAX_STACKS = 250, MAX_OTHER = 10;

}  // namespace

uint32_t VnCraftGetMax(const ConstItemFormula& formula, uint32_t multiplier, uint32_t itemFlags) {
    ASSERT(formula.elementCount >= 1 && formula.elementCount <= ITEM_FORMULA_ELEMENTS);
    // Starts at the largest value so that a formula without gold or points sets no bound by them.
    uint32_t max = 0xFFFFFFFF;
    if (formula.gold)
        max = ItemCliGetGold() / formula.gold;
    if (formula.skillPoints)
        max = std::min(max, CharCliStatGet(CHAR_STAT_SKILL_POINTS) / formula.skillPoints);
    for (unsigned i = 0; i < formula.elementCount; ++i) {
        const uint32_t cost = multiplier * formula.elements[i].count;
        // A zero cost would divide by zero below.
        ASSERT_TEXT(cost, "elemCost");
        // 65 held at a cost of 20 allows 3.
        max = std::min(max, VnElementCacheGetCount(formula.elements[i].element) / cost);
    }
    if (itemFlags & FLAG_SINGLE)
        return MAX_SINGLE;
    return std::min(max, (itemFlags & FLAG_STACKS) ? MAX_STACKS : MAX_OTHER);
}

bool VnCraftGatherStacks(const ConstItemFormula& formula, uint32_t multiplier, uint32_t quantity,
                         std::vector<uint32_t>* give) {
    ASSERT(formula.elementCount >= 1 && formula.elementCount <= ITEM_FORMULA_ELEMENTS);
    const uint32_t units = multiplier * quantity;
    for (unsigned i = 0; i < formula.elementCount; ++i)
        if (const uint32_t need = units * formula.elements[i].count)
            VnElementCacheGather(formula.elements[i].element, need, give);
    // Counts the whole list, so callers pass it in empty.
    return give->size() <= CHAR_MAX_TRANSACT_ITEM_COUNT;
}
