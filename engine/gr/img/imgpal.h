// Palettes: the inverse palette that maps any colour to a near palette index,
// and the translucency test.
#pragma once

#include <cstdint>

#include "engine/gr/img/imgmem.h"

// Entries 0..65535 map an RGB 565 code to a palette index; the last entry is
// the index of the most transparent palette entry.
const unsigned IMG_INVERSE_TRANSPARENT = 65536;
const unsigned IMG_INVERSE_BYTES = IMG_INVERSE_TRANSPARENT + 1;

// Only opaque entries (alpha 128 and above) are chosen for colours: the nearest
// among those close to the colour's cell. A palette without any opaque entry
// maps every colour to the most transparent entry. The caller owns the result.
uint8_t* ImgPalCreateInverse(const unsigned palette[IMG_PALETTE_ENTRIES]);
void ImgPalFreeInverse(uint8_t* inverse);

// Whether any entry has alpha other than 255.
bool ImgPalHasAlpha(const unsigned palette[IMG_PALETTE_ENTRIES]);
