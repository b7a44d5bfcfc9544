// Text geometry: one textured quad per band, grouped by glyph page.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/fnt/fntband.h"

// Position and one texture-coordinate pair (vertex format 257).
struct FontVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(FontVertex) == 20);

// Indices restart at 0 on each page; pageOffsets holds pages + 1 vertex offsets.
void FontGeoBuild(float height, const float origin[3], const float clip[4], unsigned cellHeight,
                  const CFontBandSet& bands, unsigned bandCount, TArray<FontVertex>* vertices,
                  TArray<uint16_t>* indices, TArray<uint32_t>* pageOffsets);
