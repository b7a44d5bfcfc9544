// Glyph profiles: how far left and how wide the ink of a glyph reaches in each
// quarter of the cell height.
#pragma once

#include <cstdint>

#include "engine/gr/fnt/fnthash.h"

// Rows at or below the cell's bottom count to the lowest band.
void FontProfileMeasure(const uint8_t* record, const uint8_t* term, unsigned cellHeight, unsigned threshold,
                        FontProfile* profile);
void FontProfilePlain(const uint8_t* record, const uint8_t* term, FontProfile* profile);
