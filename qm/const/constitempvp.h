// The PvP items and the upgrades they can unlock: game content from the
// constant tables' file, all zeros until it names them.
#pragma once

#include <cstdint>

const unsigned ITEM_PVP_ITEM_COUNT = 340;
const unsigned ITEM_PVP_UNLOCK_COUNT = 390;
const unsigned CONST_PVP_ITEM_WORDS = 9;
const unsigned CONST_PVP_UNLOCK_WORDS = 10;

// Words of the records whose place is fixed; the others are not placed yet.
enum : unsigned {
    CONST_PVP_ITEM_WORD_GEOMETRY = 0,  // archive file id of its model
    CONST_PVP_ITEM_WORD_TINT = 3,      // how its colour tints the picture
    CONST_PVP_ITEM_WORD_FLAGS = 6,     // item flags
};
enum : unsigned {
    CONST_PVP_UNLOCK_WORD_GEOMETRY = 0,
    CONST_PVP_UNLOCK_WORD_FLAGS = 4,
};

struct ConstItemPvpItem {
    uint32_t words[CONST_PVP_ITEM_WORDS];
};
struct ConstItemPvpUnlock {
    uint32_t words[CONST_PVP_UNLOCK_WORDS];
};

// The records of an index below the counts (asserted).
const ConstItemPvpItem& ConstItemPvpGetItem(unsigned index);
const ConstItemPvpUnlock& ConstItemPvpGetUnlock(unsigned index);
