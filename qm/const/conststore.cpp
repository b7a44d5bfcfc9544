/*
 * Derives the store's entries from their ids by range rules and serves them by id or by category.
 * The first lookup constructs the one Catalogue, which fills the items, sorts pointers to them by
 * category and notes where each category's run begins and ends. Lookups return pointers into that
 * object, which stays unchanged afterwards. Choosing an edition for an account is separate and
 * uses no catalogue data.
 */
#include "qm/const/conststore.h"

#include <algorithm>

#include "base/os/win32/core/ederror.h"

namespace {

// Names: the first product's own text, every other entry a text of its own.
const uint32_t NAME_TEXT_BASE = 97100;
const uint32_t FIRST_NAME_TEXT = 32949, FIRST_TITLE_TEXT = 34442, FIRST_DESC_TEXT = 34443;
const uint32_t SHARED_ART = 350602;  // files[2] of every entry

bool In(unsigned id, unsigned first, unsigned last) {
    return id >= first && id <= last;
}

uint8_t CategoryOf(unsigned id) {
    return In(id, 0, 18) || In(id, 31, 36) || In(id, 43, 48) || In(id, 63, 67) ? 0 : 1;
}

uint8_t MaxQuantityOf(unsigned id) {
    if (id == 19)
        return 26;
    if (In(id, 58, 60))
        return 250;
    if (id == 61)
        return 4;
    if (In(id, 87, 89))
        return 8;
    return 1;
}

// The runs of six editions of one product.
uint32_t EditionOf(unsigned id) {
    // Each number is the first id of a run of six. Id 9 lies in the run from 7, so it is edition 9
    // - 7 + 1 = 3; ids outside the runs get 0, which matches every edition.
    for (unsigned first : {0u, 7u, 31u, 37u, 43u})
        if (In(id, first, first + 5))
            return id - first + 1;
    return 0;
}

// Not derivable from the category: ids 30 and 56 have layout 1 but are in category 1.
uint32_t LayoutOf(unsigned id) {
    if (In(id, 0, 18) || id == 30 || In(id, 31, 36) || In(id, 43, 48) || id == 56 || In(id, 63, 67))
        return 1;
    if (In(id, 20, 26))
        return 2;
    if (In(id, 27, 29) || In(id, 49, 53))
        return 3;
    return 0;
}

// sorted points into items, and categories points into sorted, so a copied Catalogue would still
// refer to the one it was copied from.
struct Catalogue {
    ConstStoreItem items[CONST_STORE_ITEMS];
    const ConstStoreItem* sorted[CONST_STORE_ITEMS];
    ConstStoreCategory categories[CONST_STORE_CATEGORIES];
    unsigned categoryCount = 0;

    Catalogue() {
        for (unsigned id = 0; id < CONST_STORE_ITEMS; ++id) {
            ConstStoreItem& item = items[id];
            // Filled by position, so the values follow the field order of ConstStoreItem. Name and
            // title share one text id, 97106 for id 6, and the description is 0.
            item = ConstStoreItem{id, CategoryOf(id), MaxQuantityOf(id), EditionOf(id), NAME_TEXT_BASE + id,
                                  NAME_TEXT_BASE + id, LayoutOf(id), 0, {0, 0, SHARED_ART, 0}};
            // Ids 0 to 5 are the six editions of one product and share its texts; only the tile
            // image of id 0 differs.
            if (id <= 5) {
                item.nameText = FIRST_NAME_TEXT;
                item.titleText = FIRST_TITLE_TEXT;
                item.descText = FIRST_DESC_TEXT;
                item.files[0] = id == 0 ? 200964 : 201695;
                item.files[3] = 200969;
            }
            sorted[id] = &item;
        }
        // Compares the category alone, so the order of ids within a category is not fixed by this
        // sort.
        std::sort(sorted, sorted + CONST_STORE_ITEMS,
                  [](const ConstStoreItem* a, const ConstStoreItem* b) { return a->category < b->category; });
        // A change of category opens a new run, and each further entry moves that run's inclusive
        // end. Category 0 has 36 entries, so its run is sorted[0] to sorted[35] and category 1
        // takes sorted[36] to sorted[99]. Both occur, so a run's position equals its category
        // number.
        for (unsigned i = 0; i < CONST_STORE_ITEMS; ++i) {
            if (i && sorted[i]->category == sorted[i - 1]->category) {
                categories[categoryCount - 1].last = &sorted[i];
                continue;
            }
            ASSERT(categoryCount < CONST_STORE_CATEGORIES);
            categories[categoryCount++] = {&sorted[i], &sorted[i]};
        }
    }
};

const Catalogue& TheCatalogue() {
    static const Catalogue s_catalogue;
    return s_catalogue;
}

}  // namespace

const ConstStoreItem* ConstStoreGetItem(unsigned index) {
    ASSERT_TEXT(index < CONST_STORE_ITEMS, "index < arrsize(s_store)");
    return &TheCatalogue().items[index];
}

ConstStoreCategory ConstStoreGetCategory(unsigned category) {
    const Catalogue& catalogue = TheCatalogue();
    ASSERT_TEXT(category < catalogue.categoryCount, "category < s_categories");
    return catalogue.categories[category];
}

// Territory 2 alone looks at the language; languages outside 2 to 5 get edition 2 there.
unsigned ConstStoreGetEdition(int territory, unsigned language) {
    if (territory != 2)
        return 1;
    switch (language) {
    case 2: return 3;
    case 3: return 5;
    case 4: return 4;
    case 5: return 6;
    default: return 2;
    }
}
