// The starter items from their chunk: rows {u32 index, item id, second
// value}, the index (chapter x CHAR_PROFESSIONS + profession) x
// CONST_STARTER_TYPES + starter type.
#include "qm/const/constitem.h"

#include "qm/const/constchar.h"
#include "qm/const/constint.h"

namespace {

// Answers two lookups: a dye colour from a fixed list, and a starter item from a flat table filled
// by a chunk. The chunk's row index and the one ConstItemGetStarter computes must combine chapter,
// profession and starter type in the same way.
const unsigned STARTERS = CONST_CHAPTERS * CHAR_PROFESSIONS * CONST_STARTER_TYPES;

const unsigned char s_dyes[CONST_DYES] = {9, 2, 3, 4, 5, 6, 7, 8};

struct Starter {
    uint32_t item;
    uint32_t second;
};
Starter s_starters[STARTERS];

}  // namespace

unsigned ConstDyeGetColor(unsigned index) {
    return index < CONST_DYES ? s_dyes[index] : 0;
}

uint32_t ConstItemGetStarter(unsigned chapter, unsigned profession, unsigned starterType, uint32_t* second) {
    ASSERT(second);
    ASSERT(starterType < CONST_STARTER_TYPES);
    // Stays zero for a chapter or profession out of range, so such input reads as no starter item;
    // the starter type, in contrast, is asserted.
    Starter starter = {};
    if (chapter < CONST_CHAPTERS && profession < CHAR_PROFESSIONS)
        starter = s_starters[(chapter * CHAR_PROFESSIONS + profession) * CONST_STARTER_TYPES + starterType];
    *second = starter.item ? starter.second : 0;
    return starter.item;
}

bool IConstStarterLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!rows.Check(data, bytes, STARTERS, 2, "starter item"))
        return false;
    // Rows the chunk omits end as zeros, hence as no item.
    IConstStarterReset();
    for (unsigned r = 0; r < rows.Count(); ++r)
        s_starters[rows.Index(r)] = {rows.Word(r, 0), rows.Word(r, 1)};
    return true;
}

void IConstStarterReset() {
    for (Starter& starter : s_starters)
        starter = {};
}
