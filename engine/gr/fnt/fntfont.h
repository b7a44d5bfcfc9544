// Fonts: character ranges of run-length coded glyphs, kerned automatically
// from their own ink. Text is measured here and drawn as text models.
#pragma once

#include <cstdint>

#include "base/rtl/handle.h"

HANDLE_DECLARE(HGrFont);
HANDLE_DECLARE(HGrModel);

struct GrFontDesc {
    unsigned cellWidth;
    unsigned cellHeight;
};

// Text flags, for measuring and building alike.
const unsigned GR_FONT_BOLD = 0x1;
const unsigned GR_FONT_MNEMONIC = 0x2;  // '_' underlines the next character; "__" is one '_'
const unsigned GR_FONT_INVERSE = 0x4;
const unsigned GR_FONT_HALO3 = 0x8;
const unsigned GR_FONT_SHADOW_DOWN = 0x10;
const unsigned GR_FONT_SHADOW_UP = 0x20;
const unsigned GR_FONT_HALO5 = 0x40;
const unsigned GR_FONT_STRIKE = 0x80;
const unsigned GR_FONT_UNDERLINE = 0x100;

// Automatic: the levels follow the glyphs' coverage; else fixed (0, 255, 255, 255).
HGrFont GrFontCreate(bool automatic, const GrFontDesc& desc);
HGrFont GrFontCreateBuiltin();
// Characters first .. termChar - 1 from the range file at path (a disk path or
// an archive pseudo path), read on first use.
void GrFontAddRange(HGrFont font, unsigned first, unsigned termChar, const wchar_t path[]);
void GrFontGetCellSize(HGrFont font, unsigned* cellWidth, unsigned* cellHeight);
// How many of chars characters fit in maxWidth at the given height, and their width.
void GrFontMeasureText(HGrFont font, const wchar_t text[], unsigned chars, float maxWidth, float height,
                       unsigned flags, unsigned* outChars, float* outWidth);
// A model of one quad per band of the line, textured from shared glyph
// sheets: height world units high, its cell's lower-left corner at origin,
// clipped to clip (x0, y0, x1, y1); colour 0xAARRGGBB.
HGrModel GrFontBuildModel(HGrFont font, const wchar_t text[], unsigned chars, float height, const float origin[3],
                          const float clip[4], uint32_t argb, unsigned flags);
// Releases the glyph memory of ranges unused for five minutes.
void GrFontPurgeRanges();

// End of a frame: statistics and the font clock.
void IGrFontFrameStats();
