// The player's inventory: bags in their bag slots, where each item lies,
// quantities and gold; every change the channel stores is checked where it
// enters and raised to the UI.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/item/cli/itemcliint.h"

namespace {

// The player's inventory lives in one static record: bags hold item ids in cells, and equipped
// items sit in a separate table reached through ItemCliSetEquippedItem. Setters check their input
// before writing, then broadcast what changed, so a refused call returns false with a log line.
// Placing and equipping both go through TakeOut first, which keeps an item in at most one cell or
// equipment slot. Cell value 0 means empty, and cells at or past size are kept at 0.
struct Bag {
    uint32_t id;
    ItemId item;
    unsigned size;
    ItemId items[ITEM_BAG_SIZE_MAX];
};

struct Inventory {
    // Goes out as the first word of the bag, gold and equipment notifications, so it has to be set
    // before they are raised.
    uint32_t owner;
    uint32_t carried, stored;
    Bag bags[ITEM_BAG_SLOTS];
};

Inventory s_inventory;

void Raise(unsigned msg, const uint32_t words[], unsigned count) {
    FrameBroadcast(msg, (void*)words, count * (unsigned)sizeof(uint32_t));
}

// Returns false so that a setter can log and fail in one return statement.
bool Refuse(const char what[], uint32_t a, uint32_t b = 0) {
    LogPrintf(LOG_ERROR, "ItemCli: refused %s (%u, %u)", what, a, b);
    return false;
}

// Takes the item out of its bag slot or its equipment slot, with the notification.
void TakeOut(ItemId item) {
    unsigned slot = 0;
    const unsigned bag = ItemCliGetLocationKind(item, &slot);
    if (bag < ITEM_BAG_SLOTS) {
        // The cell is emptied before the broadcast, so a listener that reads the bag back already
        // finds it gone.
        s_inventory.bags[bag].items[slot] = 0;
        const uint32_t words[] = {s_inventory.owner, item, bag, slot};
        Raise(UI_MSG_ITEM_LEFT, words, 4);
    }
    // Looked up separately rather than as an else branch, so the item leaves both places should it
    // be in both.
    const unsigned equip = ItemCliGetEquipSlot(item);
    if (equip < ITEM_EQUIP_SLOTS) {
        ItemCliSetEquippedItem(equip, 0);
        const uint32_t words[] = {s_inventory.owner, item, equip};
        Raise(UI_MSG_ITEM_UNEQUIPPED, words, 3);
    }
}

// Where a type goes when equipped: the weapons, the off hands, the armour
// and the two costume pieces.
const uint8_t TYPE_SLOTS[ITEM_TYPES] = {
    //  0  1  2  3  4  5  6  7  8  9
    9, 9, 0, 9, 5, 0, 9, 2, 9, 9,  // 0
    9, 9, 1, 6, 9, 0, 4, 9, 9, 3,  // 10
    9, 9, 0, 9, 1, 9, 0, 0, 0, 9,  // 20
    9, 9, 0, 9, 9, 0, 0, 9, 9, 1,  // 30
    9, 9, 9, 9, 7, 8,              // 40
};

const Bag& BagAt(unsigned bagSlot) {
    ASSERT_TEXT(bagSlot < ITEM_BAG_SLOTS, "bagSlot < ITEM_BAG_SLOTS");
    return s_inventory.bags[bagSlot];
}

}  // namespace

void IItemCliBagsClear() {
    // Resets the owner and the gold along with the bags, and raises nothing. Equipment is kept
    // elsewhere and has its own ItemCliClearEquipment.
    s_inventory = {};
}

uint32_t ItemCliGetPlayerAgentId() {
    return s_inventory.owner;
}

uint32_t ItemCliGetOwnerAgentId(ItemId item) {
    // An item counts as the player's when it lies in a bag cell or is equipped. Known items found
    // in neither place, and id 0, give 0.
    return item && (ItemCliGetLocationKind(item) < ITEM_BAG_SLOTS || ItemCliGetEquipSlot(item) < ITEM_EQUIP_SLOTS)
               ? s_inventory.owner
               : 0;
}

bool ItemCliIsBasicBagSlot(unsigned bagSlot) {
    return bagSlot < ITEM_BASIC_BAG_SLOTS;
}


uint32_t ItemCliGetBagSlotId(unsigned bagSlot) {
    return BagAt(bagSlot).id;
}

ItemId ItemCliGetBagSlotItem(unsigned bagSlot) {
    return BagAt(bagSlot).item;
}

unsigned ItemCliGetBagSize(unsigned bagSlot) {
    return BagAt(bagSlot).size;
}

const ItemId* ItemCliGetBagItems(unsigned bagSlot) {
    const Bag& bag = BagAt(bagSlot);
    // Null for a bag without cells. Otherwise this points into the live store, with
    // ItemCliGetBagSize as its length, so later changes show through it.
    return bag.size ? bag.items : nullptr;
}

unsigned ItemCliGetBagItemCount(unsigned bagSlot) {
    const Bag& bag = BagAt(bagSlot);
    unsigned count = 0;
    for (unsigned i = 0; i < bag.size; ++i)
        count += bag.items[i] != 0;
    return count;
}

unsigned ItemCliGetLocationKind(ItemId item, unsigned* slot) {
    // Id 0 must not be searched for: it would match the first empty cell.
    for (unsigned b = 0; item && b < ITEM_BAG_SLOTS; ++b)
        for (unsigned i = 0; i < s_inventory.bags[b].size; ++i)
            if (s_inventory.bags[b].items[i] == item) {
                if (slot)
                    *slot = i;
                return b;
            }
    // ITEM_BAG_SLOTS stands for "in no bag"; the caller's slot is then left unwritten.
    return ITEM_BAG_SLOTS;
}

unsigned ItemCliGetBagInfo(ItemId item, unsigned* filled) {
    *filled = 0;
    // Searches for the bag by the item it was made from, not by its contents. Id 0 is skipped
    // because a bag slot without such an item also stores 0.
    for (unsigned b = 0; item && b < ITEM_BAG_SLOTS; ++b)
        if (s_inventory.bags[b].item == item) {
            *filled = ItemCliGetBagItemCount(b);
            return b;
        }
    return ITEM_BAG_SLOTS;
}

unsigned ItemCliTypeGetEquipSlot(unsigned type) {
    // Types past the table get the same "no slot" answer that callers test for with slot <
    // ITEM_EQUIP_SLOTS.
    return type < ITEM_TYPES ? TYPE_SLOTS[type] : ITEM_EQUIP_SLOTS;
}

bool ItemCliIsEquippable(ItemId item) {
    return ItemCliValidate(item) && ItemCliTypeGetEquipSlot(ItemCliGetData(item).type) < ITEM_EQUIP_SLOTS;
}

uint32_t ItemCliGetEquipSlotMask(ItemId item) {
    if (!ItemCliValidate(item))
        return 0;
    const unsigned slot = ItemCliTypeGetEquipSlot(ItemCliGetData(item).type);
    // One bit per slot: a type that goes to slot 5 gives 1 << 5 = 32. An item that cannot be
    // equipped gives 0.
    return slot < ITEM_EQUIP_SLOTS ? 1u << slot : 0;
}

uint32_t ItemCliGetGold() {
    return s_inventory.carried;
}

uint32_t ItemCliGetGoldStorage() {
    return s_inventory.stored;
}

bool ItemCliSetInventory(uint32_t owner, uint32_t carried, uint32_t stored) {
    if (!owner)
        return Refuse("an inventory without an owner", owner);
    // Stored before ItemCliSetGold, whose notifications carry the owner.
    s_inventory.owner = owner;
    return ItemCliSetGold(carried, stored);
}

bool ItemCliSetGold(uint32_t carried, uint32_t stored) {
    // Both amounts are checked before either is stored, so a refusal leaves the old pair intact.
    if (carried > ITEM_GOLD_CARRIED_MAX || stored > ITEM_GOLD_STORED_MAX)
        return Refuse("gold past its limits", carried, stored);
    s_inventory.carried = carried;
    s_inventory.stored = stored;
    const uint32_t c[] = {s_inventory.owner, carried}, s[] = {s_inventory.owner, stored};
    Raise(UI_MSG_ITEM_GOLD, c, 2);
    Raise(UI_MSG_ITEM_GOLD_STORED, s, 2);
    return true;
}

bool ItemCliSetQuantity(ItemId item, uint32_t quantity) {
    // Zero is no quantity here; an item goes away through ItemCliDiscard.
    if (!ItemCliValidate(item) || !quantity)
        return Refuse("a quantity", item, quantity);
    IItemCliSetQuantity(item, quantity);
    const uint32_t words[] = {item};
    Raise(UI_MSG_ITEM_CHANGED, words, 1);
    return true;
}

bool ItemCliSetBag(unsigned bagSlot, uint32_t bagId, ItemId bagItem, unsigned size) {
    // A bag with cells needs a nonzero id, while its item may be 0. The size limit keeps the loops
    // below inside items.
    if (bagSlot >= ITEM_BAG_SLOTS || size > ITEM_BAG_SIZE_MAX || (size && !bagId) ||
        (bagItem && !ItemCliValidate(bagItem)))
        return Refuse("a bag", bagSlot, size);
    Bag& bag = s_inventory.bags[bagSlot];
    const uint32_t owner = s_inventory.owner;
    // Size 0 removes the bag, whatever id and item came with it.
    if (!size) {
        // Its items go with it.
        for (unsigned i = 0; i < bag.size; ++i)
            if (const ItemId item = bag.items[i]) {
                bag.items[i] = 0;
                const uint32_t words[] = {owner, item, bagSlot, i};
                Raise(UI_MSG_ITEM_LEFT, words, 4);
            }
        // Reset only after the loop, which still needs the old size and cells.
        bag = {};
        const uint32_t words[] = {owner, bagSlot};
        Raise(UI_MSG_ITEM_BAG_REMOVED, words, 2);
        return true;
    }
    // A smaller bag drops the items past its end.
    for (unsigned i = size; i < bag.size; ++i)
        if (const ItemId item = bag.items[i]) {
            bag.items[i] = 0;
            const uint32_t words[] = {owner, item, bagSlot, i};
            Raise(UI_MSG_ITEM_LEFT, words, 4);
        }
    // Clears the cells that growth brings into use: going from 5 to 10 cells clears 5 to 9, while
    // going from 10 to 5 does nothing here, as the loop above has emptied 5 to 9.
    for (unsigned i = bag.size; i < size; ++i)
        bag.items[i] = 0;
    bag.id = bagId;
    bag.size = size;
    const bool itemChanged = bag.item != bagItem;
    bag.item = bagItem;
    const uint32_t resized[] = {owner, bagSlot, size};
    Raise(UI_MSG_ITEM_BAG_RESIZED, resized, 3);
    if (itemChanged) {
        const uint32_t set[] = {owner, bagSlot, bagItem};
        Raise(UI_MSG_ITEM_BAG_SET, set, 3);
    }
    return true;
}

bool ItemCliPlace(ItemId item, unsigned bagSlot, unsigned slot) {
    // The bag slot is tested before it indexes the bags. The log packs bag and cell into one
    // number: bag 2, cell 5 reads 131077.
    if (!ItemCliValidate(item) || bagSlot >= ITEM_BAG_SLOTS || slot >= s_inventory.bags[bagSlot].size)
        return Refuse("a place", item, bagSlot << 16 | (slot & 0xffff));
    Bag& bag = s_inventory.bags[bagSlot];
    // Repeating a placement succeeds without any notification.
    if (bag.items[slot] == item)
        return true;
    // Listeners see the item leave its old place, then the previous occupant leave this cell, then
    // the placement. The occupant is not swapped into the freed cell; it lies nowhere until it is
    // placed again.
    TakeOut(item);
    if (const ItemId old = bag.items[slot])
        TakeOut(old);
    bag.items[slot] = item;
    const uint32_t words[] = {s_inventory.owner, item, bagSlot, slot};
    Raise(UI_MSG_ITEM_PLACED, words, 4);
    return true;
}

bool ItemCliEquip(ItemId item, unsigned equipSlot) {
    // Item 0 is accepted and empties the slot.
    if (equipSlot >= ITEM_EQUIP_SLOTS || (item && !ItemCliValidate(item)))
        return Refuse("an equipment slot", item, equipSlot);
    const ItemId old = ItemCliGetEquippedItem(equipSlot);
    if (old == item)
        return true;
    if (old)
        TakeOut(old);
    if (!item)
        return true;
    // Takes the item out of its bag, or out of another equipment slot, before it is written here.
    TakeOut(item);
    ItemCliSetEquippedItem(equipSlot, item);
    const uint32_t words[] = {s_inventory.owner, item, equipSlot, 1};
    Raise(UI_MSG_ITEM_EQUIPPED, words, 4);
    return true;
}

bool ItemCliDiscard(ItemId item) {
    if (!ItemCliValidate(item))
        return Refuse("the removal of an unknown item", item);
    // Comes before the removal, so the departure is announced while the item is still in the item
    // table.
    TakeOut(item);
    ItemCliRemoveItem(item);
    return true;
}
