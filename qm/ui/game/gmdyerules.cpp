// The dye window's rules.
#include "base/os/win32/core/ederror.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/game/gmdye.h"
#include "qm/ui/game/gmitem.h"

namespace {

// Counts up to the first 0 nibble, so 0x203 has one component. The bound of 8 stops the shift
// before it reaches 32 bits, which C++ leaves undefined.
unsigned Components(uint32_t colours) {
    unsigned n = 0;
    while (n < 8 && (colours >> (4 * n) & 15))
        ++n;
    return n;
}

}  // namespace

// Slots holding 0x21 and 0x3 build 0x1, 0x12 and then 0x123.
uint32_t GmDyeMix(const uint32_t dyeColours[GM_DYE_SLOTS]) {
    uint32_t mix = 0;
    for (unsigned s = 0; s < GM_DYE_SLOTS; ++s)
        for (unsigned i = 0, n = Components(dyeColours[s]); i < n; ++i)
            mix = mix << 4 | (dyeColours[s] >> (4 * i) & 15);
    // A fifth colour pushes the oldest one above bit 15, where this mask drops it.
    return mix & 0xFFFF;
}

uint32_t GmDyeMixSignature(uint32_t packed) {
    uint32_t signature = 0;
    for (unsigned i = 0, n = Components(packed); i < n; ++i) {
        const unsigned colour = packed >> (4 * i) & 15;
        // A count stays at 3 because a fourth step would carry into the next colour's bits: 0x1111
        // gives 0xC.
        if ((signature >> (2 * colour) & 3) != 3)
            signature += 1u << (2 * colour);
    }
    return signature;
}

unsigned GmDyeWarning(bool hasItem, uint32_t mix, const uint32_t dyeColours[GM_DYE_SLOTS], bool itemDyed,
                      uint32_t itemColours) {
    if (!hasItem)
        return GM_DYE_WARNING_NO_ITEM;
    if (!mix)
        return GM_DYE_WARNING_NO_DYE;
    bool single = false, several = false;
    for (unsigned s = 0; s < GM_DYE_SLOTS; ++s)
        if (dyeColours[s])
            (dyeColours[s] < 16 ? single : several) = true;
    if (single && several)
        return GM_DYE_WARNING_MIXED_COUNTS;
    const unsigned n = Components(mix);
    // A mix of one component is allowed; two or more equal ones are not.
    bool allEqual = n > 1;
    for (unsigned i = 1; i < n; ++i)
        allEqual = allEqual && (mix >> (4 * i) & 15) == (mix & 15);
    if (allEqual)
        return GM_DYE_WARNING_ONE_COLOUR;
    if (itemDyed && GmDyeMixSignature(itemColours) == GmDyeMixSignature(mix))
        return GM_DYE_WARNING_SAME_COLOURS;
    return GM_DYE_WARNING_NONE;
}

void GmDyePlace(uint32_t dyes[GM_DYE_SLOTS], unsigned slot, uint32_t dye, unsigned quantity) {
    ASSERT(slot < GM_DYE_SLOTS);
    // The placement itself is use 1, and lower slots are served first. With a stack of 2 and the
    // dye in slots 0 and 1, placing it into slot 2 keeps slot 0 (use 2) and empties slot 1 (use
    // 3).
    unsigned use = 1;
    for (unsigned s = 0; dye && s < GM_DYE_SLOTS; ++s)
        if (s != slot && dyes[s] == dye && ++use > quantity)
            dyes[s] = 0;
    dyes[slot] = dye;
}

bool GmDyeCanDyeItem(uint32_t item) {
    if (!item || !ItemCliValidate(item))
        return false;
    const ItemCliData& data = ItemCliGetData(item);
    if ((data.flags & GM_DYE_ITEM_UNDYEABLE) || data.type == GM_DYE_ITEM_TYPE_DYE)
        return false;
    const uint32_t inventory = ItemCliGetOwnerAgentId(item);
    const uint32_t controlled = CharCliAgentGetControlled();
    return inventory && controlled && GmItemGetInventoryAgent(inventory) == controlled;
}
