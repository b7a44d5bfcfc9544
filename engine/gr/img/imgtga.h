// Truevision TGA helpers beside the handler triple of imgfile.h.
#pragma once

#include <cstdint>

#include "engine/gr/img/imgfile.h"

// Run-length packets of a level's pixels, bottom row first, packets running
// on across rows; stops at outputEnd. Returns the bytes written.
unsigned ImgTgaEncodeRle(uint8_t* output, const uint8_t* outputEnd, const uint8_t* level, unsigned bytesPerPixel,
                         Coord2u dims);
// Fills a 256-entry ARGB palette from colour-map entries of entryBits bits
// (15, 16, 24 or 32) that start at index first; other entries become opaque
// black. The map holds count entries (first + count <= 256).
void ImgTgaReadPalette(unsigned palette[], const uint8_t* map, unsigned first, unsigned count, unsigned entryBits);
