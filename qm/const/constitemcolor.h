// The dye colours of items: each colour's adjustment of an item's texture,
// game content from the constant tables' file (every colour leaves a texture
// as it is until the file names it).
#pragma once

#include <cstdint>

#include "qm/const/constcolor.h"

const unsigned CONST_ITEM_COLORS = 14;  // dye ids below; 0 is no dye

// Whether the dye leaves an item as it is: no dye, a dye past the colours, or
// one the file does not name.
bool ConstItemColorIsIdentity(unsigned dye);
// The adjustment of a dye; the identity where ConstItemColorIsIdentity holds.
const ConstColorTeam& ConstItemColorGet(unsigned dye);
