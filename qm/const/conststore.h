// The store's catalogue: the 100 products the in-game store shows and sells,
// fixed data of the program. Each entry is a product in one edition; the six
// editions of a product share its item code (qm/ui/store).
#pragma once

#include <cstdint>

const unsigned CONST_STORE_ITEMS = 100;
const unsigned CONST_STORE_FILES = 4;
const unsigned CONST_STORE_CATEGORIES = 2;
const unsigned CONST_STORE_EDITIONS = 6;

struct ConstStoreItem {
    uint32_t id;  // 0..99, the index every store structure uses
    uint8_t category;  // 0 or 1: the store section it is listed in
    uint8_t maxQuantity;  // most units one purchase may hold
    uint32_t edition;  // 0 every edition, else 1..6
    uint32_t nameText;
    uint32_t titleText;
    uint32_t layout;  // the details page's presentation kind 0..3
    uint32_t descText;
    uint32_t files[CONST_STORE_FILES];  // archive file ids, 0 none; [0] the tile image
};

const ConstStoreItem* ConstStoreGetItem(unsigned index);

// The entries of one category, first to last inclusive, in the order the
// sorted catalogue holds them.
struct ConstStoreCategory {
    const ConstStoreItem* const* first;
    const ConstStoreItem* const* last;
};
ConstStoreCategory ConstStoreGetCategory(unsigned category);

// The edition the store sells for an account territory and a text language.
unsigned ConstStoreGetEdition(int territory, unsigned language);
// Whether an entry belongs to an edition: its own or every edition.
inline bool ConstStoreInEdition(const ConstStoreItem& item, unsigned edition) {
    return item.edition == 0 || item.edition == edition;
}
