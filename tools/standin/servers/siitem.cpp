/*
 * Keeps the player's items, bags, gold, weapon sets and equipment visibility, and answers the
 * client's item requests from them. The constructor fills the tables and SendAll sends them whole;
 * after that Answer reads each request, has it checked against the tables, and sends only what
 * changed. Checks come before changes, so a refused request leaves the tables alone, sends nothing
 * and is noted with " refused". A number of requests are merely noted as steps.
 */
#include "tools/standin/servers/siitem.h"

#include "tools/standin/servers/sitexts.h"
#include "tools/standin/servers/siworld.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_EQUIP_WEAPON_SET = 0x2b,  // agent, first item, second item
    C_DROP_BUNDLE = 0x34,
    C_SELECT_WEAPON_SET = 0x38,  // set
    C_OPEN_AUXILIARY = 0x79,     // bag id
    C_SALVAGE_CANCEL = 0x7e,
    C_SALVAGE_MATERIALS = 0x80,
    C_SALVAGE_CHOOSE = 0x81,     // option
    C_UPGRADE_CANCEL = 0x87,
    C_UPGRADE_APPLY = 0x88,
    C_EQUIP = 0x36,          // item
    C_EQUIP_HERO = 0x37,     // hero agent, item
    C_UNEQUIP = 0x55,        // equipment slot, bag id, slot
    C_UNEQUIP_HERO = 0x56,   // hero agent, equipment slot, bag id, slot
    C_DESTROY = 0x6f,        // item
    C_DYE = 0x70,            // item, count, 4 dyes
    C_OPEN_BAG = 0x71,       // item, bag slot
    C_MOVE = 0x78,           // item, bag id, slot
    C_BAG_SLOT = 0x7a,       // bag slot, target bag slot
    C_MOVE_QUANTITY = 0x7b,  // item, quantity, bag id, slot
    C_GOLD = 0x82,           // carried, stored
    C_MOVE_BAG = 0x83,       // item, bag id, slot
    C_ACTIVATE = 0x84,       // item
    C_APPEARANCE_CHANGE = 0x5b,  // the stylist's packed appearance
    C_SET_VISIBILITY = 0x5d,     // bits, mask: the equipment the figure shows
    S_VISIBILITY = 0x430,        // the project's own: the whole equipment visibility word
    S_OPEN_STYLIST = 0x220,      // the project's own: a stylist serves the player
    S_INVENTORY = 0x230,     // owner agent, carried, stored
    S_ITEM = 0x231,          // item, model file, type, dye, flags, quantity
    S_ITEM_NAME = 0x232,     // item, coded name
    S_BAG = 0x233,           // bag slot, bag id, bag item, size
    S_PLACE = 0x234,         // item, bag slot, slot
    S_QUANTITY = 0x235,      // item, quantity
    S_REMOVE = 0x236,        // item
    S_GOLD = 0x237,          // carried, stored
    S_EQUIP = 0x238,         // item, equipment slot
    S_OPEN_STORAGE = 0x239,  // material storage, extra tab
    S_EQUIP_SET = 0x23a,     // set, first item, second item
    S_ACTIVE_SET = 0x23b,    // set
};
const uint32_t WEAPON_SETS = 4;
const uint32_t v = MSG_FIELD_U32;
const uint32_t text = MsgFieldText(TEXT_CHARS);
// The bag index of worn items and of the bags' own items, which lie in no bag. It must never be
// used to index m_bags.
const unsigned NOWHERE = ~0u;
// A request with this slot asks for the first free one. It can stand for that only while bags have
// at most 255 slots.
const uint32_t ANY_SLOT = 255;
const uint32_t CARRIED_MAX = 100000, STORED_MAX = 1000000;
const uint32_t TYPE_BAG = 3;
// The items' names, by icon.
const wchar_t* const ITEM_NAMES[ITEM_ICONS] = {L"Iron Sword", L"Leather Helm",  L"Wool",           L"Timber",
                                               L"Red Dye",    L"Chain Hauberk", L"Traveller's Pack", L"Belt Pouch"};

// The stand-in's own reading of where an item type is worn: the weapons,
// the off hands, chest, legs, helm, boots, gloves.
uint32_t EquipSlotOf(uint32_t type) {
    // Worn slots run from 0 to 6; 9 marks a type that cannot be worn, and Equip refuses it. The
    // sword's type 2 gives 0, the helm's 16 gives 4, and the wool's 11 gives 9.
    switch (type) {
    case 2: case 5: case 15: case 22: case 26: case 27: case 28: case 32: case 35: case 36: return 0;
    case 12: case 24: case 39: return 1;
    case 7: return 2;
    case 19: return 3;
    case 16: return 4;
    case 4: return 5;
    case 13: return 6;
    default: return 9;
    }
}

}  // namespace

void ItemClientDefs(Defs* defs) {
    // Short rows are padded with zeros to seven entries, so a row does not tell its own length;
    // counts does.
    const uint32_t rows[][7] = {
        {C_EQUIP, v},          {C_EQUIP_HERO, v, v},          {C_UNEQUIP, v, v, v}, {C_UNEQUIP_HERO, v, v, v, v},
        {C_DESTROY, v},        {C_DYE, v, v, v, v, v, v},     {C_OPEN_BAG, v, v},   {C_MOVE, v, v, v},
        {C_BAG_SLOT, v, v},    {C_MOVE_QUANTITY, v, v, v, v}, {C_GOLD, v, v},       {C_MOVE_BAG, v, v, v},
        {C_ACTIVATE, v},       {C_EQUIP_WEAPON_SET, v, v, v}, {C_DROP_BUNDLE},       {C_SELECT_WEAPON_SET, v},
        {C_OPEN_AUXILIARY, v}, {C_SALVAGE_CANCEL},            {C_SALVAGE_MATERIALS}, {C_SALVAGE_CHOOSE, v},
        {C_UPGRADE_CANCEL},    {C_UPGRADE_APPLY},             {C_APPEARANCE_CHANGE, v}, {C_SET_VISIBILITY, v, v},
    };
    // One count for each row, in the same order, with the message number included: 2 for C_EQUIP,
    // 7 for C_DYE. The loop runs over the counts, so a new row without its count is not
    // registered, and one put in the wrong place shifts the lengths after it.
    const unsigned counts[] = {2, 3, 4, 5, 2, 7, 3, 4, 3, 5, 3, 4, 2, 4, 1, 2, 2, 1, 1, 2, 1, 1, 2, 3};
    for (unsigned i = 0; i < sizeof(counts) / sizeof(counts[0]); ++i)
        defs->Add(rows[i], counts[i]);
}

void ItemServerDefs(Defs* defs) {
    const uint32_t rows[][7] = {
        {S_INVENTORY, v, v, v}, {S_ITEM, v, v, v, v, v, v}, {S_BAG, v, v, v, v}, {S_PLACE, v, v, v},
        {S_QUANTITY, v, v},     {S_REMOVE, v},              {S_GOLD, v, v},      {S_EQUIP, v, v},
        {S_ITEM_NAME, v, text}, {S_OPEN_STORAGE, v, v},     {S_EQUIP_SET, v, v, v}, {S_ACTIVE_SET, v},
        {S_OPEN_STYLIST},       {S_VISIBILITY, v},
    };
    // Paired with the rows by position, as in ItemClientDefs.
    const unsigned counts[] = {4, 7, 5, 4, 3, 2, 3, 3, 3, 3, 4, 2, 1, 2};
    for (unsigned i = 0; i < sizeof(counts) / sizeof(counts[0]); ++i)
        defs->Add(rows[i], counts[i]);
}

ItemInventory::ItemInventory() {
    // Each row is bag id, bag item, size and the client's bag slot; the storage bags have no bag
    // item. Items refer to a bag by its position in this list, not by its id or slot, so the order
    // must not change without changing the items' rows.
    m_bags = {{ITEM_BAG_ID_FIRST, ITEM_BACKPACK, ITEM_BACKPACK_SIZE, 0},
              {ITEM_BAG_ID_FIRST + 1, ITEM_POUCH, ITEM_POUCH_SIZE, 1},
              {ITEM_STORAGE_BAG_ID, 0, ITEM_STORAGE_SIZE, 7},
              {ITEM_STORAGE_BAG_ID + 1, 0, ITEM_STORAGE_SIZE, 8}};
    // id, type, quantity, icon, bag, slot, equipped; the bag items lie nowhere.
    const uint32_t icon = ITEM_ICON_FILE_FIRST;
    // For a worn item the slot field holds the equipment slot: the chest's 2 is what EquipSlotOf
    // gives for its type 7. The stored stack's bag 2 is the first storage bag, which the client
    // knows as slot 7.
    m_items = {
        {ITEM_SWORD, 2, 1, icon, 0, 0, false},          {ITEM_HELM, 16, 1, icon + 1, 0, 1, false},
        {ITEM_STACK, 11, 20, icon + 2, 0, 2, false},    {ITEM_MATERIAL, 11, 250, icon + 3, 0, 3, false},
        {ITEM_DYE, 10, 1, icon + 4, 0, 5, false},       {ITEM_CHEST, 7, 1, icon + 5, NOWHERE, 2, true},
        {ITEM_BACKPACK, TYPE_BAG, 1, icon + 6, NOWHERE, 0, false},
        {ITEM_POUCH, TYPE_BAG, 1, icon + 7, NOWHERE, 0, false},
        {ITEM_STORED, 11, 40, icon + 2, 2, 0, false},
    };
}

// The pointer leads into m_items, so adding or erasing an item may leave it dangling. An unknown
// id gives null.
ItemInventory::Item* ItemInventory::Find(uint32_t id) {
    for (Item& item : m_items)
        if (item.id == id)
            return &item;
    return nullptr;
}

// Turns the id in a request into a position in m_bags, or -1 when no bag has it.
int ItemInventory::BagById(uint32_t id) const {
    for (size_t i = 0; i < m_bags.size(); ++i)
        if (m_bags[i].id == id)
            return (int)i;
    return -1;
}

// Returns 0 for an empty slot, so no item may have the id 0. Worn items are passed over because
// their slot number means something else.
uint32_t ItemInventory::At(unsigned bag, unsigned slot) const {
    for (const Item& item : m_items)
        if (!item.equipped && item.bag == bag && item.slot == slot)
            return item.id;
    return 0;
}

// Replaces ANY_SLOT by the first free slot and checks the result against the bag's size. With the
// starting backpack, where slots 0 to 3 and 5 are taken, 255 becomes 4; in a full bag the search
// ends at the size and the result is false. A slot given outright is not tested for being free, so
// callers do that themselves. The bag must be a valid position.
bool ItemInventory::SlotIn(unsigned bag, uint32_t* slot) const {
    if (*slot == ANY_SLOT) {
        *slot = 0;
        while (*slot < m_bags[bag].size && At(bag, *slot))
            ++*slot;
    }
    return *slot < m_bags[bag].size;
}

void ItemSendKnown(Conn* conn, uint32_t id, uint32_t type, uint32_t quantity, uint32_t icon, uint32_t flags,
                   uint32_t dye, const wchar_t* name) {
    // The item goes before its name, since the name message refers to it by id.
    Send(conn, MsgBuilder(S_ITEM).V(id).V(icon).V(type).V(dye).V(flags).V(quantity));
    // An icon below the first wraps round to a huge index, so the single test against ITEM_ICONS
    // covers both ends. Such an item gets a name only if the caller gives one; the first icon plus
    // 1 is named "Leather Helm".
    const unsigned index = icon - ITEM_ICON_FILE_FIRST;
    if (name)
        Send(conn, MsgBuilder(S_ITEM_NAME).V(id).S(CodedLiteral(name), TEXT_CHARS));
    else if (index < ITEM_ICONS)
        Send(conn, MsgBuilder(S_ITEM_NAME).V(id).S(CodedLiteral(ITEM_NAMES[index]), TEXT_CHARS));
}

void ItemInventory::SendItem(Conn* conn, const Item& item) const {
    // A dye is an item the player activates: taken up, it is dropped on what
    // it dyes; its colour is one colour id (3).
    const uint32_t DYE_TYPE = 10, ACTIVATED = 0x1000000, DYE_COLOUR = 3;
    const bool dye = item.type == DYE_TYPE;
    ItemSendKnown(conn, item.id, item.type, item.quantity, item.icon, dye ? ACTIVATED : 0, dye ? DYE_COLOUR : 0);
}

// Sends one of two messages, or none: a worn item goes with its equipment slot, an item in a bag
// with the client's bag slot looked up from m_bags, and a bag's own item has no place to send.
void ItemInventory::SendPlace(Conn* conn, const Item& item) const {
    if (item.equipped)
        Send(conn, MsgBuilder(S_EQUIP).V(item.id).V(item.slot));
    else if (item.bag != NOWHERE)
        Send(conn, MsgBuilder(S_PLACE).V(item.id).V(m_bags[item.bag].slot).V(item.slot));
}

// The order follows the references: items first, then the bags that name their bag items, then the
// places that name both, and last the weapon sets.
void ItemInventory::SendAll(Conn* conn) const {
    Send(conn, MsgBuilder(S_INVENTORY).V(WORLD_AGENT_PLAYER).V(m_carried).V(m_stored));
    for (const Item& item : m_items)
        SendItem(conn, item);
    for (size_t i = 0; i < m_bags.size(); ++i)
        Send(conn, MsgBuilder(S_BAG).V(m_bags[i].slot).V(m_bags[i].id).V(m_bags[i].item).V(m_bags[i].size));
    for (const Item& item : m_items)
        SendPlace(conn, item);
    for (uint32_t set = 0; set < WEAPON_SETS; ++set)
        Send(conn, MsgBuilder(S_EQUIP_SET).V(set).V(m_sets[set][0]).V(m_sets[set][1]));
    Send(conn, MsgBuilder(S_ACTIVE_SET).V(m_activeSet));
    Send(conn, MsgBuilder(S_VISIBILITY).V(m_visibility));
}

// Puts the stack in the first hand of set 1 and sends that set alone; the active set stays as it
// was.
void ItemInventory::ChangeWeaponSet(Conn* conn) {
    m_sets[1][0] = ITEM_STACK;
    Send(conn, MsgBuilder(S_EQUIP_SET).V(1).V(m_sets[1][0]).V(m_sets[1][1]));
}

void ItemInventory::OpenStorage(Conn* conn) const {
    Send(conn, MsgBuilder(S_OPEN_STORAGE).V(0).V(0));
}

void ItemInventory::OpenStylist(Conn* conn) const {
    Send(conn, MsgBuilder(S_OPEN_STYLIST));
}

// Moves an item between bag slots, changing places with whatever lies there. Worn items and the
// bags' own items have no bag and are refused, so taking equipment off is left to Unequip.
bool ItemInventory::Move(Conn* conn, uint32_t id, uint32_t bagId, uint32_t slot) {
    Item* item = Find(id);
    const int bag = BagById(bagId);
    if (!item || bag < 0 || item->bag == NOWHERE)
        return false;
    if (!SlotIn((unsigned)bag, &slot))
        return false;
    // The item in the way takes the moved item's place.
    Item* other = Find(At((unsigned)bag, slot));
    // An item dropped on its own slot counts as moved, with nothing to send.
    if (other == item)
        return true;
    if (other) {
        if (item->equipped)
            return false;
        // The other item must take the old place before the moved item's fields are overwritten.
        // Moving the sword from slot 0 to slot 1 puts the helm in slot 0.
        other->bag = item->bag;
        other->slot = item->slot;
    }
    item->bag = (unsigned)bag;
    item->slot = slot;
    item->equipped = false;
    SendPlace(conn, *item);
    if (other)
        SendPlace(conn, *other);
    return true;
}

// Takes part of a stack into an empty slot as a new item. The quantity must be at least 1 and less
// than the whole, as a full stack is a matter for Move; the 20 wool split by 5 leave 15 and a new
// item of 5. Stacks are not merged, so a taken slot refuses the request.
bool ItemInventory::Split(Conn* conn, uint32_t id, uint32_t quantity, uint32_t bagId, uint32_t slot) {
    Item* item = Find(id);
    const int bag = BagById(bagId);
    if (!item || item->equipped || item->bag == NOWHERE || bag < 0 || !quantity || quantity >= item->quantity)
        return false;
    if (!SlotIn((unsigned)bag, &slot) || At((unsigned)bag, slot))
        return false;
    item->quantity -= quantity;
    Send(conn, MsgBuilder(S_QUANTITY).V(item->id).V(item->quantity));
    // The new row is built before push_back, which may reallocate m_items and leave the item
    // pointer dangling. From there on only this copy is used.
    const Item part = {m_nextId++, item->type, quantity, item->icon, (unsigned)bag, slot, false};
    m_items.push_back(part);
    SendItem(conn, part);
    SendPlace(conn, part);
    return true;
}

// Puts on an item from a bag; the item worn in that equipment slot, if there is one, goes into the
// bag slot this leaves free. No spare slot is therefore needed, even with full bags.
bool ItemInventory::Equip(Conn* conn, uint32_t id) {
    Item* item = Find(id);
    if (!item || item->equipped || item->bag == NOWHERE)
        return false;
    const uint32_t equipSlot = EquipSlotOf(item->type);
    if (equipSlot >= 9)
        return false;
    Item* old = nullptr;
    for (Item& worn : m_items)
        if (worn.equipped && worn.slot == equipSlot)
            old = &worn;
    // The old place is saved here because the next lines overwrite it, and the item taken off
    // still needs it.
    const unsigned bag = item->bag, slot = item->slot;
    item->equipped = true;
    item->bag = NOWHERE;
    item->slot = equipSlot;
    // The new item is announced first, so its bag slot is given up before the old item is placed
    // there.
    SendPlace(conn, *item);
    if (old) {
        old->equipped = false;
        old->bag = bag;
        old->slot = slot;
        SendPlace(conn, *old);
    }
    return true;
}

// Unlike Move, this never swaps: the target slot has to be free, or be ANY_SLOT in a bag with
// room.
bool ItemInventory::Unequip(Conn* conn, uint32_t equipSlot, uint32_t bagId, uint32_t slot) {
    Item* item = nullptr;
    for (Item& worn : m_items)
        if (worn.equipped && worn.slot == equipSlot)
            item = &worn;
    const int bag = BagById(bagId);
    if (!item || bag < 0)
        return false;
    if (!SlotIn((unsigned)bag, &slot) || At((unsigned)bag, slot))
        return false;
    item->equipped = false;
    item->bag = (unsigned)bag;
    item->slot = slot;
    SendPlace(conn, *item);
    return true;
}

bool ItemInventory::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    MsgReader r(msg.memory);
    // Makes the step's text from the outcome, such as "item move" or "item move refused".
    auto done = [&](const char* what, bool answered) { step(std::string(what) + (answered ? "" : " refused")); };
    switch (msg.id) {
    case C_MOVE:
    case C_MOVE_BAG: {
        // Separate declarators are evaluated from left to right, so the reads follow the message's
        // order. Written as arguments of the call, their order would not be fixed.
        const uint32_t id = r.V(), bagId = r.V(), slot = r.V();
        done("item move", Move(conn, id, bagId, slot));
        return true;
    }
    case C_MOVE_QUANTITY: {
        const uint32_t id = r.V(), quantity = r.V(), bagId = r.V(), slot = r.V();
        done("item split", Split(conn, id, quantity, bagId, slot));
        return true;
    }
    case C_EQUIP: done("item equip", Equip(conn, r.V())); return true;
    case C_UNEQUIP: {
        const uint32_t equipSlot = r.V(), bagId = r.V(), slot = r.V();
        done("item unequip", Unequip(conn, equipSlot, bagId, slot));
        return true;
    }
    case C_DESTROY: {
        const uint32_t id = r.V();
        Item* item = Find(id);
        // A bag's own item cannot be destroyed, as m_bags still refers to it.
        if (item && item->type != TYPE_BAG) {
            // The position comes from the distance to the start of the vector's storage. After the
            // erase the pointer may serve only as a sign that the item was found, which is all the
            // result below needs.
            m_items.erase(m_items.begin() + (item - m_items.data()));
            Send(conn, MsgBuilder(S_REMOVE).V(id));
        }
        done("item destroy", item && Find(id) == nullptr);
        return true;
    }
    case C_GOLD: {
        const uint32_t carried = r.V(), stored = r.V();
        // Gold may move between purse and storage, but the total must stay the same and each side
        // within its limit. The sums are taken in 64 bits, so two large values cannot wrap round
        // to the right total.
        const bool ok = (uint64_t)carried + stored == (uint64_t)m_carried + m_stored && carried <= CARRIED_MAX &&
                        stored <= STORED_MAX;
        if (ok) {
            m_carried = carried;
            m_stored = stored;
            Send(conn, MsgBuilder(S_GOLD).V(m_carried).V(m_stored));
        }
        done("gold", ok);
        return true;
    }
    case C_SELECT_WEAPON_SET: {
        const uint32_t set = r.V();
        // The number is unsigned, so this one comparison admits just sets 0 to 3.
        const bool ok = set < WEAPON_SETS;
        if (ok) {
            m_activeSet = set;
            Send(conn, MsgBuilder(S_ACTIVE_SET).V(set));
        }
        // The temporary string lives until the call ends, and done copies the text at once.
        done(("weapon set " + std::to_string(set)).c_str(), ok);
        return true;
    }
    // From here to the appearance change, requests are only noted: no table changes and the client
    // gets no reply.
    case C_DROP_BUNDLE: step("drop bundle"); return true;
    case C_OPEN_AUXILIARY: step("auxiliary bag taken"); return true;
    case C_SALVAGE_CANCEL: step("salvage cancelled"); return true;
    case C_SALVAGE_MATERIALS: step("salvage materials"); return true;
    case C_SALVAGE_CHOOSE: step("salvage option " + std::to_string(r.V())); return true;
    case C_UPGRADE_CANCEL: step("upgrade cancelled"); return true;
    case C_UPGRADE_APPLY: step("upgrade applied"); return true;
    case C_APPEARANCE_CHANGE: step("appearance change " + std::to_string(r.V())); return true;
    case C_SET_VISIBILITY: {
        const uint32_t bits = r.V(), mask = r.V();
        // Only the low eight bits can be changed, and a bit set outside the mask refuses the
        // request.
        const bool ok = mask <= 0xff && !(bits & ~mask);
        if (ok) {
            // Bits outside the mask keep their value: with 1100 shown, mask 0110 and bits 0010
            // give 1010. The client gets the whole word back, not just the change.
            m_visibility = (m_visibility & ~mask) | bits;
            Send(conn, MsgBuilder(S_VISIBILITY).V(m_visibility));
        }
        done(("equip visibility " + std::to_string(bits) + " " + std::to_string(mask)).c_str(), ok);
        return true;
    }
    // These requests are noted by name alone, their values left unread. Wearing, dyeing or opening
    // through them does not touch the tables.
    case C_EQUIP_WEAPON_SET: step("weapon set equip"); return true;
    case C_EQUIP_HERO: step("hero equip"); return true;
    case C_UNEQUIP_HERO: step("hero unequip"); return true;
    case C_DYE: step("item dye"); return true;
    case C_OPEN_BAG: step("bag open"); return true;
    case C_BAG_SLOT: step("bag slot"); return true;
    case C_ACTIVATE: step("item use"); return true;
    // False tells the caller that the message is not an item request, whereas a refused one still
    // returns true.
    default: return false;
    }
}

}  // namespace standin
