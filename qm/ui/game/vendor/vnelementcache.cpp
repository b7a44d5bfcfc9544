// The crafter's element cache: while a crafter page lives, the player's
// material stacks by element, each element's stacks in ascending quantity
// (equal ones in the order they came), so a craft can show what the player
// holds and give the smallest stacks first.
#include <iterator>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/game/vendor/vendor.h"

namespace {

// Keeps, for each element, a linked list of material stacks in ascending quantity and their
// running total, in one table that lives from VnElementCacheCreate to VnElementCacheDestroy. Nodes
// share one vector and link by index, so the links survive its growth, and index 0 is a blank node
// that ends every list. Adding, removing and updating go through Insert and Unlink, which keep
// order and totals in step; VnElementCacheNextItem and VnElementCacheGather only read. Table
// asserts that the table exists, so the create call must come first.
struct Node {
    uint32_t item, quantity, next;  // next 0: the end
};
struct ElementEntry {
    uint32_t total, first;  // first 0: no stacks
};
struct ElementTable {
    ElementEntry elements[ITEM_ELEMENTS];
    std::vector<Node> nodes;  // node 0 stands for none
    // Indices of nodes that are in no list; the one freed last is reused first.
    std::vector<uint32_t> freeNodes;
};
ElementTable* s_elementTable;

ElementTable& Table() {
    ASSERT_TEXT(s_elementTable, "s_elementTable");
    return *s_elementTable;
}

// The element of a material, ITEM_ELEMENT_NONE for any other item. An
// element past the table is the server's mistake: not a material here.
uint32_t MaterialElement(ItemId item) {
    if (!ItemCliValidate(item) || ItemCliGetData(item).type != ITEM_TYPE_MATERIAL)
        return ITEM_ELEMENT_NONE;
    const uint32_t element = ItemCliGetMod592(item);
    // A value equal to ITEM_ELEMENT_NONE is an ordinary material without an element and passes
    // without a log line; only values above it are reported.
    if (element > ITEM_ELEMENT_NONE)
        LogPrintf(LOG_WARNING, "Vendor: material %u of element %u left out", item, element);
    return element < ITEM_ELEMENTS ? element : ITEM_ELEMENT_NONE;
}

// Expects a node that is in no list and already has its quantity, since both the place and the
// total depend on it.
void Insert(ElementTable& t, uint32_t element, uint32_t index) {
    Node& node = t.nodes[index];
    uint32_t* link = &t.elements[element].first;
    // link addresses the index to be rewritten, so the head and the middle of a list are one case.
    // The <= steps past equal stacks: in 3, 5, 5 a new 5 goes last and a new 4 goes after the 3.
    // link points into the vector, so nothing may be pushed during the walk.
    while (*link && t.nodes[*link].quantity <= node.quantity)
        link = &t.nodes[*link].next;
    node.next = *link;
    *link = index;
    t.elements[element].total += node.quantity;
}

// Unlinks the item's node; 0 when the element holds none.
uint32_t Unlink(ElementTable& t, uint32_t element, ItemId item) {
    for (uint32_t* link = &t.elements[element].first; *link; link = &t.nodes[*link].next) {
        const uint32_t index = *link;
        if (t.nodes[index].item == item) {
            *link = t.nodes[index].next;
            t.nodes[index].next = 0;
            // Takes off the quantity stored in the node, not the item's present one, because that
            // is what Insert added. The node keeps its item and quantity so that an update can put
            // it back.
            t.elements[element].total -= t.nodes[index].quantity;
            return index;
        }
    }
    return 0;
}

}  // namespace

void VnElementCacheCreate() {
    ASSERT_TEXT(!s_elementTable, "!s_elementTable");
    s_elementTable = new ElementTable;
    // Also makes the blank node 0, without which the first add would get index 0, the value for no
    // node.
    VnElementCacheClear();
    for (unsigned bagSlot = 0; bagSlot < ITEM_BAG_SLOTS; ++bagSlot) {
        if (!ItemCliIsBasicBagSlot(bagSlot) || !ItemCliGetBagItems(bagSlot))
            continue;
        const ItemId* items = ItemCliGetBagItems(bagSlot);
        for (unsigned i = 0; i < ItemCliGetBagSize(bagSlot); ++i)
            if (items[i])
                VnElementCacheAddItem(items[i]);
    }
}

void VnElementCacheDestroy() {
    delete &Table();
    s_elementTable = nullptr;
}

void VnElementCacheClear() {
    ElementTable& t = Table();
    for (ElementEntry& e : t.elements)
        e = {};
    // Must be emptied along with the nodes, or a later add would take an index past the end of the
    // shortened vector.
    t.freeNodes.clear();
    t.nodes.assign(1, Node{});
}

uint32_t VnElementCacheGetCount(uint32_t element) {
    ASSERT_TEXT(element < std::size(Table().elements), "element < arrsize(m_elementCache)");
    return Table().elements[element].total;
}

// Does not look for an existing node, so the caller must add an item once; a second add would
// count its quantity twice. False means the item is not a material with an element.
bool VnElementCacheAddItem(ItemId item) {
    ElementTable& t = Table();
    const uint32_t element = MaterialElement(item);
    if (element == ITEM_ELEMENT_NONE)
        return false;
    uint32_t index;
    if (!t.freeNodes.empty()) {
        index = t.freeNodes.back();
        t.freeNodes.pop_back();
    } else {
        index = (uint32_t)t.nodes.size();
        t.nodes.push_back({});
    }
    t.nodes[index] = {item, ItemCliGetQuantity(item), 0};
    Insert(t, element, index);
    return true;
}

// The list to search comes from the item's element as it reads now, so call this while the item
// still validates; otherwise nothing is unlinked and the result is false.
bool VnElementCacheRemoveItem(ItemId item) {
    ElementTable& t = Table();
    const uint32_t element = MaterialElement(item);
    const uint32_t index = element == ITEM_ELEMENT_NONE ? 0 : Unlink(t, element, item);
    if (!index)
        return false;
    t.nodes[index] = {};
    t.freeNodes.push_back(index);
    return true;
}

// True only when a cached stack changed its quantity. An item that has no owner, is not cached or
// has the same quantity gives false, and a missing one is not added.
bool VnElementCacheUpdateItem(ItemId item) {
    ElementTable& t = Table();
    const uint32_t element = ItemCliGetOwnerAgentId(item) ? MaterialElement(item) : ITEM_ELEMENT_NONE;
    if (element == ITEM_ELEMENT_NONE)
        return false;
    const uint32_t quantity = ItemCliGetQuantity(item);
    for (uint32_t index = t.elements[element].first; index; index = t.nodes[index].next) {
        if (t.nodes[index].item != item)
            continue;
        if (t.nodes[index].quantity == quantity)
            return false;
        // Unlink before the new quantity is written, so the total loses the old amount: with a
        // total of 12 and a stack going from 5 to 8, it goes to 7 and then 15.
        Unlink(t, element, item);
        t.nodes[index].quantity = quantity;
        Insert(t, element, index);
        return true;
    }
    return false;
}

ItemId VnElementCacheNextItem(uint32_t element, uint32_t* iterator) {
    ElementTable& t = Table();
    ASSERT_TEXT(element < std::size(t.elements), "element < arrsize(m_elementCache)");
    // The iterator is 0 to start, a node index while walking and ~0u at the end. The end value
    // reads node 0, whose item 0 tells the caller to stop, and it stays ~0u on further calls. An
    // empty element ends on the first call. The lists must not change during a walk.
    const uint32_t index = *iterator == 0 ? t.elements[element].first : *iterator == ~0u ? 0 : *iterator;
    const Node& node = t.nodes[index];
    *iterator = node.next ? node.next : ~0u;
    return node.item;
}

// Appends to give without clearing it and returns how many were added. Smallest stacks go first:
// for a need of 10 and stacks of 3, 4 and 6 it gives all three, 13 in total. If the stacks fall
// short it gives them all, so the caller cannot take the count as proof that the need is met.
unsigned VnElementCacheGather(uint32_t element, uint32_t need, std::vector<ItemId>* give) {
    unsigned added = 0;
    uint32_t sum = 0, iterator = 0;
    while (sum < need) {
        const ItemId item = VnElementCacheNextItem(element, &iterator);
        if (!item)
            break;
        give->push_back(item);
        sum += ItemCliGetQuantity(item);
        ++added;
    }
    return added;
}
