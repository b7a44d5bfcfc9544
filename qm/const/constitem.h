// Items at character creation: the dye colours offered (the program's own)
// and the starter equipment of each chapter and profession (game content
// from the constant tables' file; none until it names some).
#pragma once

#include <cstdint>

const unsigned CONST_DYES = 8;
const unsigned CONST_STARTER_TYPES = 4;

// The index-th dye colour offered at creation (9, 2, 3, 4, 5, 6, 7, 8); 0 past the end.
unsigned ConstDyeGetColor(unsigned index);
// The starter item of a chapter, profession and starter type with its second
// value, or 0 (second value 0) when there is none; chapters and professions
// come from summaries, so any value is answered.
uint32_t ConstItemGetStarter(unsigned chapter, unsigned profession, unsigned starterType, uint32_t* second);

// A crafting formula: per unit, the gold and skill points it costs and the
// materials of one to four elements (count per unit, times the item's
// multiplier). The constant tables' file is to name them; ITEM_FORMULAS
// means none.
const unsigned ITEM_FORMULAS = 1498, ITEM_FORMULA_ELEMENTS = 4;
struct ConstItemFormulaElement {
    uint32_t element, count;
};
struct ConstItemFormula {
    uint32_t gold, skillPoints;
    uint32_t elementCount;  // 1..ITEM_FORMULA_ELEMENTS
    ConstItemFormulaElement elements[ITEM_FORMULA_ELEMENTS];
};
