// Moving, equipping and taking off the player's items, and the agents of
// inventories.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclihero.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/game/gmitem.h"

namespace {

// Turns item moves, equips and take-offs into client requests, choosing the player's or the hero's
// form by comparing the agent with the controlled one. Arguments are checked by assertion first,
// and an agent that is not the controlled one must be a hero. A move of an equipped item ends in
// GmItemRequestUnequip, while other moves go straight to the item client. Agents and inventories
// are mapped both ways for the player alone, with 0 as the answer for others.
void AssertMask(uint32_t equipMask) {
    ASSERT_TEXT(equipMask == (equipMask & EQUIP_MASK_ALL), "equipMask == (equipMask & EQUIP_MASK_ALL)");
}

bool IsHero(uint32_t agent) {
    unsigned cursor = 0;
    while (const CharCliHero* hero = CharCliHeroEnum(&cursor))
        if (hero->agent == agent)
            return true;
    return false;
}

}  // namespace

bool GmItemEquipMaskTest(uint32_t equipMask) {
    AssertMask(equipMask);
    // Tests bits 2 to 8, while GmItemEquipMaskHasHands tests bits 0 and 1. A mask can pass both:
    // 0x5 has bit 0 and bit 2.
    return (equipMask & 0x1fc) != 0;
}

bool GmItemEquipMaskHasHands(uint32_t equipMask) {
    AssertMask(equipMask);
    return (equipMask & 0x3) != 0;
}

uint32_t GmItemGetInventoryAgent(uint32_t inventory) {
    ASSERT(inventory);
    // Only the player's inventory is kept; a hero's has none of its own yet.
    return inventory == ItemCliGetPlayerAgentId() ? CharCliAgentGetControlled() : 0;
}

uint32_t GmItemGetAgentInventory(uint32_t agent) {
    ASSERT(agent);
    return agent == CharCliAgentGetControlled() ? ItemCliGetPlayerAgentId() : 0;
}

void GmItemApplyToAgent(uint32_t item, uint32_t agent) {
    ASSERT_TEXT(item, "sourceItemId");
    ASSERT_TEXT(agent, "targetAgentId");
    if (agent == CharCliAgentGetControlled())
        return CharCliRequestEquipItem(item);
    ASSERT_TEXT(IsHero(agent), "CharCliHeroFindByAgent(targetAgentId)");
    CharCliRequestEquipItemHero(agent, item);
}

void GmItemRequestMove(uint32_t item, unsigned quantity, unsigned targetBag, unsigned targetSlot) {
    ASSERT_TEXT(item, "sourceItemId");
    ASSERT_TEXT(ItemCliValidate(item), "ItemCliValidate(sourceItemId)");
    ASSERT_TEXT(quantity, "quantity");
    ASSERT_TEXT(targetBag < ITEM_BAG_SLOTS, "targetBag < ITEM_BAG_SLOTS");
    unsigned filled = 0;
    // A result below ITEM_BAG_SLOTS marks the item as a bag. One with a nonzero filled count is
    // left where it is, with no request sent.
    const unsigned openBag = ItemCliGetBagInfo(item, &filled);
    if (openBag < ITEM_BAG_SLOTS && filled)
        return;
    const unsigned equipSlot = ItemCliGetEquippedSlot(item);
    const unsigned total = ItemCliGetQuantity(item);
    if (equipSlot >= ITEM_EQUIP_SLOTS) {
        if (openBag < ITEM_BAG_SLOTS)
            return ItemCliRequestMoveBag(item, targetBag, targetSlot);
        // Asking for the whole stack or more moves it whole: of 20, a quantity of 25 takes this
        // path and 5 takes the partial one below.
        if (quantity >= total)
            return ItemCliRequestMove(item, targetBag, targetSlot);
        return ItemCliRequestMoveQuantity(item, quantity, targetBag, targetSlot);
    }
    // An equipped item cannot be split, so the caller must name its full quantity.
    ASSERT_TEXT(quantity == total, "quantity == sourceQuantityTotal");
    const uint32_t inventory = ItemCliGetOwnerAgentId(item);
    ASSERT_TEXT(inventory, "inventoryId");
    const uint32_t agent = GmItemGetInventoryAgent(inventory);
    ASSERT_TEXT(agent, "sourceAgentId");
    GmItemRequestUnequip(agent, equipSlot, targetBag, targetSlot);
}

void GmItemRequestUnequip(uint32_t agent, unsigned equipSlot, unsigned targetBag, unsigned targetSlot) {
    ASSERT_TEXT(agent, "sourceAgentId");
    ASSERT_TEXT(equipSlot < ITEM_EQUIP_SLOTS, "equipSlot < ITEM_EQUIP_SLOTS");
    // A bag index out of range becomes bag id 0 instead of failing an assertion, so direct callers
    // may pass one.
    const uint32_t bagId = targetBag < ITEM_BAG_SLOTS ? ItemCliGetBagSlotId(targetBag) : 0;
    if (agent == CharCliAgentGetControlled())
        return CharCliRequestUnequipItem(equipSlot, bagId, targetSlot);
    ASSERT_TEXT(IsHero(agent), "CharCliHeroFindByAgent(sourceAgentId)");
    CharCliRequestUnequipItemHero(agent, equipSlot, bagId, targetSlot);
}
