// Glyph colour ramps: every coverage, alone and over every shadow strength,
// turned once into a finished pixel of the destination format.
#pragma once

#include <cstdint>

#include "engine/gr/img/imgfmt.h"

const unsigned FONT_RAMP_NORMAL = 0;
const unsigned FONT_RAMP_BLENDED_BLACK = 1;
const unsigned FONT_RAMP_ROWS = 17;
// A ramp not looked up for this many frames is freed.
const unsigned FONT_RAMP_MAX_AGE = 6001;

// Packs an 0xAARRGGBB colour for the destination format.
using FFontPixelPacker = unsigned (*)(EGrFormat format, unsigned argb);
void FontRampSetPacker(FFontPixelPacker packer);

// The table of 17 rows of 256 entries (row x 256 + coverage) for the colour
// and the levels (black, opaque, colour, highlight); built on first use.
const uint32_t* FontRampLookup(EGrFormat format, uint32_t argb, const uint8_t levels[4]);
// Ages every ramp by a frame and frees the old ones, or frees all.
void FontRampPurge(bool all);
unsigned FontRampCount();
