// The stand-in game server's side of the items, in a table of its own: the
// player's character's bags, equipment and gold, sent when the player enters
// the map, and the answers to the item requests (a move 0x78 or 0x83, a
// split 0x7b, equip 0x36 and unequip 0x55, trash 0x6f, gold to or from
// storage 0x82, a weapon set 0x38; the others noted), each as the inventory's new state in the
// item channel's messages (see qm/item/cli/itemcli.h for the client's side).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

// The inventory a player starts with: two bags (ids 101 and 102), a sword,
// a helm, a stack of 20 and one of 250 in the first, a chest armour on.
const uint32_t ITEM_SWORD = 0x7001, ITEM_HELM = 0x7002, ITEM_STACK = 0x7003, ITEM_MATERIAL = 0x7004;
const uint32_t ITEM_CHEST = 0x7005, ITEM_DYE = 0x7006, ITEM_BACKPACK = 0x7100, ITEM_POUCH = 0x7101;
const uint32_t ITEM_BAG_ID_FIRST = 101;
// The account's storage: two bags (bag slots 7 and 8), a stack of wool in the first.
const uint32_t ITEM_STORED = 0x7007, ITEM_STORAGE_BAG_ID = 110, ITEM_STORAGE_SIZE = 20;
const uint32_t ITEM_BACKPACK_SIZE = 20, ITEM_POUCH_SIZE = 5;
const uint32_t ITEM_GOLD_CARRIED = 1234, ITEM_GOLD_STORED = 50000;
// The items' icons: model files whose picture stream the content generator writes.
const uint32_t ITEM_ICON_FILE_FIRST = 480001;
const unsigned ITEM_ICONS = 8;

void ItemClientDefs(Defs* defs);
// Names an item to the client (its data and its name by its icon), as for an
// item another player shows.
// A dye (or, for a component, its profession) and a name of its own (in place of its icon's) go with it when given.
void ItemSendKnown(Conn* conn, uint32_t id, uint32_t type, uint32_t quantity, uint32_t icon, uint32_t flags = 0,
                   uint32_t dye = 0, const wchar_t* name = nullptr);
void ItemServerDefs(Defs* defs);

class ItemInventory {
public:
    ItemInventory();
    // The whole inventory, as on entering the map.
    void SendAll(Conn* conn) const;
    // The server puts the stack into weapon set 1 (0x23a).
    void ChangeWeaponSet(Conn* conn);
    // The account storage window opened, as at a storage keeper (0x239).
    void OpenStorage(Conn* conn) const;
    void OpenStylist(Conn* conn) const;
    // The server puts an item of the bags on, as the player's equip request
    // does (the stylist's player wears the helm the window can hide).
    void Wear(Conn* conn, uint32_t id) { Equip(conn, id); }
    // Answers an item request of the client; false when it is not one.
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

private:
    struct Item {
        uint32_t id, type, quantity, icon;
        unsigned bag, slot;  // bag index (ITEM_NOWHERE none) and slot, or the equipment slot when equipped
        bool equipped;
    };
    struct Bag {
        uint32_t id, item, size, slot;  // slot: the client's bag slot
    };
    Item* Find(uint32_t id);
    int BagById(uint32_t id) const;
    uint32_t At(unsigned bag, unsigned slot) const;
    // The slot a request names in a bag (the first free one for any slot):
    // false when there is none, or the slot is past the bag.
    bool SlotIn(unsigned bag, uint32_t* slot) const;
    void SendItem(Conn* conn, const Item& item) const;
    void SendPlace(Conn* conn, const Item& item) const;
    bool Move(Conn* conn, uint32_t id, uint32_t bagId, uint32_t slot);
    bool Split(Conn* conn, uint32_t id, uint32_t quantity, uint32_t bagId, uint32_t slot);
    bool Equip(Conn* conn, uint32_t id);
    bool Unequip(Conn* conn, uint32_t equipSlot, uint32_t bagId, uint32_t slot);

    std::vector<Item> m_items;
    std::vector<Bag> m_bags;
    uint32_t m_carried = ITEM_GOLD_CARRIED, m_stored = ITEM_GOLD_STORED;
    uint32_t m_nextId = 0x7200;
    // The weapon sets' items: the sword in the first, the helm and the dye in the third.
    uint32_t m_sets[4][2] = {{ITEM_SWORD, 0}, {0, 0}, {ITEM_HELM, ITEM_DYE}, {0, 0}};
    uint32_t m_activeSet = 0;
    uint32_t m_visibility = 0xff;  // every piece shown
};

}  // namespace standin
