// The items by id in the item slot of each context.
#include "qm/item/cli/itemcliint.h"

#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/array.h"
#include "base/rtl/hash.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "engine/text/text.h"
#include "qm/item/cli/itemclipvp.h"

namespace {

// One known item. Its address stays the same from the first ItemCliSetItem until removal, so
// pointers into it hold until then, or until the field they point at is set again.
struct Item {
    THashKeyVal<uint32_t> key;  // first: the table reads the key there
    ItemCliData data;
    TArray<wchar_t> name, fullName;  // coded text; empty: none
    TArray<ItemCliModifier> modifiers;
    TArray<wchar_t> ownerName;  // plain text; empty: none
    // ItemCliData carries no quantity, so a newly named item counts as a stack of one.
    uint32_t quantity = 1;
    // Separate from data.value: this is the word ItemCliSetValue writes, while data.value is the
    // merchant's price.
    uint32_t value = ITEM_VALUE_NONE;
    ConstItemFormula formula = {};
    uint32_t multiplier = 0;  // 0: no formula
    THashLink link;
};

// Stores the terminator too, so Text can hand out the array as a C string. The text must not point
// into kept, which is cleared before the copy.
void Keep(TArray<wchar_t>* kept, const wchar_t text[]) {
    kept->Clear();
    if (text)
        kept->Append(text, StrLen(text) + 1);
}

const wchar_t* Text(const TArray<wchar_t>& kept) {
    return kept.Count() ? kept.Ptr() : nullptr;
}

class ItemCliContext {
public:
    ItemCliContext() { m_items.Init(&Item::link); }
    ~ItemCliContext() { Clear(); }
    // A copy would share the items and free them twice.
    ItemCliContext(const ItemCliContext&) = delete;
    ItemCliContext& operator=(const ItemCliContext&) = delete;

    Item* Find(ItemId id) const { return m_items.Find(THashKeyVal<uint32_t>(id)); }
    // For a known id only the shared data is replaced; names, modifiers, owner name, quantity,
    // value word and formula stay. The merchant's price is part of the data and is overwritten
    // with it.
    void Set(ItemId id, const ItemCliData& data) {
        Item* item = Find(id);
        if (!item) {
            item = new (ALLOC(sizeof(Item))) Item();
            item->key.SetValue(id);
            m_items.Insert(item);
        }
        item->data = data;
    }
    void Remove(Item* item) {
        // Unlink comes first because the link lies inside the item. The item was built by
        // placement new on ALLOC memory, hence the explicit destructor and ExeHeapFree instead of
        // delete.
        m_items.Unlink(item);
        item->~Item();
        ExeHeapFree(item);
    }
    void Clear() {
        // The head is fetched anew each round, since Remove has just freed the previous one.
        while (Item* item = m_items.Head())
            Remove(item);
    }

private:
    THashTable<Item, THashKeyVal<uint32_t>> m_items;
};

void* Create() {
    return new ItemCliContext;
}

void Destroy(void* value) {
    // The cast matters: deleting a void pointer would not run the destructor that frees the items.
    delete (ItemCliContext*)value;
}

[[maybe_unused]] const unsigned s_slotCreate = PropRegisterCreate(PROP_SLOT_ITEM, Create);
[[maybe_unused]] const unsigned s_slotDestroy = PropRegisterDestroy(PROP_SLOT_ITEM, Destroy);

ItemCliContext* Context() {
    return (ItemCliContext*)PropGetOrCreate(PROP_SLOT_ITEM, Create);
}

}  // namespace

bool ItemCliValidate(ItemId item) {
    return item && Context()->Find(item);
}

// The reference points into the stored item: naming the item again changes what it reads, and
// removing the item ends it.
const ItemCliData& ItemCliGetData(ItemId item) {
    const Item* found = item ? Context()->Find(item) : nullptr;
    ASSERT_TEXT(found, "ItemCliValidate(itemId)");
    return found->data;
}

void ItemCliSetItem(ItemId item, const ItemCliData& data) {
    ASSERT_TEXT(item, "itemId");
    Context()->Set(item, data);
}

bool ItemCliSetMerchantValue(ItemId item, uint32_t value) {
    Item* found = item ? Context()->Find(item) : nullptr;
    if (!found) {
        LogPrintf(LOG_ERROR, "ItemCli: refused the merchant's value of item %u", item);
        return false;
    }
    // Lasts until the next ItemCliSetItem for this item, which replaces the whole data.
    found->data.value = value;
    return true;
}

bool ItemCliSetOwnerName(ItemId item, const wchar_t name[]) {
    Item* found = item ? Context()->Find(item) : nullptr;
    if (!found) {
        LogPrintf(LOG_ERROR, "ItemCli: owner name of unknown item %u refused", item);
        return false;
    }
    // A name holds 20 characters.
    wchar_t kept[ITEM_OWNER_NAME_CHARS - 1] = {};
    // The room is 22 - 1 = 21, which is 20 characters and the terminator. A null name leaves the
    // zeroed buffer, and so counts as empty.
    if (name)
        StrCopy(kept, name, ITEM_OWNER_NAME_CHARS - 1);
    // An empty name is stored as none, so the getter returns null and ItemCliHasOwnerName is
    // false.
    Keep(&found->ownerName, kept[0] ? kept : nullptr);
    return true;
}

const wchar_t* ItemCliGetOwnerName(ItemId item) {
    const Item* found = item ? Context()->Find(item) : nullptr;
    return found ? Text(found->ownerName) : nullptr;
}

bool ItemCliSetNames(ItemId item, const wchar_t name[], const wchar_t fullName[]) {
    Item* found = item ? Context()->Find(item) : nullptr;
    // Both names are checked before either is stored, so one bad name leaves both old ones in
    // place.
    if (!found || (name && !TextValidateCoded(name)) || (fullName && !TextValidateCoded(fullName))) {
        LogPrintf(LOG_ERROR, "ItemCli: refused the names of item %u", item);
        return false;
    }
    Keep(&found->name, name);
    Keep(&found->fullName, fullName);
    return true;
}

const wchar_t* ItemCliGetName(ItemId item) {
    const Item* found = item ? Context()->Find(item) : nullptr;
    return found ? Text(found->name) : nullptr;
}

const wchar_t* ItemCliGetNameEx(ItemId item) {
    const Item* found = item ? Context()->Find(item) : nullptr;
    return found ? Text(found->fullName) : nullptr;
}

bool ItemCliSetModifiers(ItemId item, const ItemCliModifier modifiers[], unsigned count) {
    Item* found = item ? Context()->Find(item) : nullptr;
    // A count of 0 is accepted even with a null array and clears the modifiers; 64 is still
    // accepted, 65 is refused.
    if (!found || count > ITEM_MODIFIERS_MAX || (count && !modifiers)) {
        LogPrintf(LOG_ERROR, "ItemCli: refused %u modifiers of item %u", count, item);
        return false;
    }
    found->modifiers.Clear();
    found->modifiers.Append(modifiers, count);
    return true;
}

// A modifier whose value is 0 reads the same as a missing one; ItemCliFindModifier tells them
// apart.
uint32_t ItemCliGetModifier(ItemId item, uint32_t id) {
    uint32_t value = 0;
    ItemCliFindModifier(item, id, &value);
    return value;
}

// The first match in stored order wins. Without one, value is left untouched, which
// ItemCliGetModifier relies on for its 0.
bool ItemCliFindModifier(ItemId item, uint32_t id, uint32_t* value) {
    const Item* found = item ? Context()->Find(item) : nullptr;
    if (found)
        for (const ItemCliModifier& m : found->modifiers)
            if (m.id == id) {
                *value = m.value;
                return true;
            }
    return false;
}

uint32_t ItemCliGetValue(ItemId item) {
    const Item* found = item ? Context()->Find(item) : nullptr;
    return found ? found->value : ITEM_VALUE_NONE;
}

bool ItemCliSetValue(ItemId item, uint32_t value) {
    Item* found = item ? Context()->Find(item) : nullptr;
    if (!found) {
        LogPrintf(LOG_ERROR, "ItemCli: value of unknown item %u refused", item);
        return false;
    }
    found->value = value;
    return true;
}

bool ItemCliSetFormula(ItemId item, const ConstItemFormula& formula, uint32_t multiplier) {
    Item* found = item ? Context()->Find(item) : nullptr;
    bool good = found && multiplier && formula.elementCount >= 1 && formula.elementCount <= ITEM_FORMULA_ELEMENTS;
    // Testing good first keeps the loop from running with an element count beyond the array.
    // Element 40 passes, 41 is refused, and a refusal keeps the earlier formula.
    for (unsigned i = 0; good && i < formula.elementCount; ++i)
        good = formula.elements[i].element < ITEM_ELEMENTS && formula.elements[i].count;
    if (!good) {
        LogPrintf(LOG_ERROR, "ItemCli: refused the crafting formula of item %u", item);
        return false;
    }
    found->formula = formula;
    found->multiplier = multiplier;
    return true;
}

bool ItemCliGetFormula(ItemId item, ConstItemFormula* formula, uint32_t* multiplier) {
    const Item* found = item ? Context()->Find(item) : nullptr;
    // A multiplier of 0 can mark "no formula" because ItemCliSetFormula refuses it.
    if (!found || !found->multiplier)
        return false;
    *formula = found->formula;
    *multiplier = found->multiplier;
    return true;
}

// Searches by itself because the 0 ItemCliGetModifier gives for a missing modifier is also a valid
// element.
uint32_t ItemCliGetMod592(ItemId item) {
    const Item* found = item ? Context()->Find(item) : nullptr;
    if (found)
        for (const ItemCliModifier& m : found->modifiers)
            if (m.id == 592)
                return m.value;
    return ITEM_ELEMENT_NONE;
}

// Item 0 or an unknown item is ignored without a log line. Only the item table changes here; no
// equipment slot, bag or weapon set is touched.
void ItemCliRemoveItem(ItemId item) {
    ItemCliContext* context = Context();
    if (Item* found = item ? context->Find(item) : nullptr)
        context->Remove(found);
}

unsigned ItemCliGetQuantity(ItemId item) {
    const Item* found = item ? Context()->Find(item) : nullptr;
    return found ? found->quantity : 0;
}

// Writes the quantity as given, with no range check and no notification; an unknown item is an
// assertion, not a logged refusal.
void IItemCliSetQuantity(ItemId item, uint32_t quantity) {
    Item* found = item ? Context()->Find(item) : nullptr;
    ASSERT_TEXT(found, "ItemCliValidate(itemId)");
    found->quantity = quantity;
}

void ItemCliClear() {
    // This empties the item table alone; equipment, bags, weapon sets and PvP equipment are each
    // cleared by their own call below. The items go first, so ids met during those calls no longer
    // validate.
    Context()->Clear();
    ItemCliClearEquipment();
    IItemCliBagsClear();
    IItemCliSetsClear();
    ItemCliClearPvpEquipment();
}
