// The PvP items and the upgrades they can unlock: game content from the
// constant tables' file, all zeros until it names them.
#pragma once

#include <cstdint>

const unsigned ITEM_PVP_ITEM_COUNT = 340;
const unsigned ITEM_PVP_UNLOCK_COUNT = 390;
const unsigned CONST_PVP_ITEM_WORDS = 9;
const unsigned CONST_PVP_UNLOCK_WORDS = 10;

// The records' words. The kind word packs the present flag (bit 0), for
// unlocks the hidden flag (bit 1), the item type (bits 8-15), the profession
// (bits 16-23, 11 any) and the chapter (bits 24-31).
enum : unsigned {
    CONST_PVP_ITEM_WORD_GEOMETRY = 0,     // archive file id of its model
    CONST_PVP_ITEM_WORD_KIND = 1,
    CONST_PVP_ITEM_WORD_CATEGORY = 2,     // category mask the lists' masks meet
    CONST_PVP_ITEM_WORD_TINT = 3,         // how its colour tints the picture
    CONST_PVP_ITEM_WORD_NAME = 4,         // text ids of its name and description
    CONST_PVP_ITEM_WORD_DESCRIPTION = 5,
    CONST_PVP_ITEM_WORD_FLAGS = 6,        // item flags
    CONST_PVP_ITEM_WORD_REQUIREMENT = 7,  // attribute | rank << 8; attribute 51 none
};
enum : unsigned {
    CONST_PVP_UNLOCK_WORD_GEOMETRY = 0,
    CONST_PVP_UNLOCK_WORD_KIND = 1,
    CONST_PVP_UNLOCK_WORD_CATEGORY = 2,  // one of the upgrade categories
    CONST_PVP_UNLOCK_WORD_SORT = 3,      // the upgrade lists' order
    CONST_PVP_UNLOCK_WORD_FLAGS = 4,
    CONST_PVP_UNLOCK_WORD_NAME = 5,
    CONST_PVP_UNLOCK_WORD_DESCRIPTION = 6,
};
const uint32_t CONST_PVP_KIND_PRESENT = 0x1, CONST_PVP_KIND_HIDDEN = 0x2;
const unsigned CONST_PVP_PROFESSION_ANY = 11;
const unsigned CONST_PVP_ATTRIBUTE_NONE = 51;
struct ConstPvpKind {
    bool present, hidden;
    unsigned itemType, profession, chapter;
};
ConstPvpKind ConstItemPvpDecodeKind(uint32_t kindWord);

struct ConstItemPvpItem {
    uint32_t words[CONST_PVP_ITEM_WORDS];
};
struct ConstItemPvpUnlock {
    uint32_t words[CONST_PVP_UNLOCK_WORDS];
};

// The records of an index below the counts (asserted).
const ConstItemPvpItem& ConstItemPvpGetItem(unsigned index);
const ConstItemPvpUnlock& ConstItemPvpGetUnlock(unsigned index);
