// Text rendered into glyph pages: the bands of a line drawn from the font's
// glyphs, coloured through a ramp into ARGB 4444 page images, and their quads.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/fnt/fntband.h"
#include "engine/gr/fnt/fntfont.h"
#include "engine/gr/fnt/fntgeo.h"

class CGrFont;

struct FontTextPage {
    Coord2u size;
    unsigned rectHeight;  // the rows a sheet must give this page
    TArray<uint16_t> pixels;  // ARGB 4444, size.x x size.y
};

struct FontText {
    TArray<FontTextPage> pages;
    TArray<FontVertex> vertices;
    TArray<uint16_t> indices;
    TArray<uint32_t> pageOffsets;
};

// Renders band i of the line into the band set's buffer; false when there is
// no band i. The text position and pen column carry from band to band.
bool FontRenderBand(CGrFont* font, CFontBandSet* bands, unsigned i, const wchar_t* textEnd, const wchar_t** textPos,
                    uint32_t* penColumn, unsigned flags, uint32_t* smallestTop, uint32_t* largestBottom);

// The pages and quads of a line: everything a text model needs but its sheets.
// Texture coordinates are the pages' own until mapped into their sheets.
void FontRenderText(HGrFont font, const wchar_t text[], unsigned chars, float height, const float origin[3],
                    const float clip[4], uint32_t argb, unsigned flags, FontText* out);

// Moves each page's texture coordinates into its rectangle at origins[page]
// of a 256 x 256 sheet, half a texel inside the rectangle's edges.
void FontTextMapToSheets(FontText* text, const Coord2u origins[]);
