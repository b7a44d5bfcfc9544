// Process-wide font bookkeeping: the font clock, the frame statistics of text
// model building and the pool of glyph sheets.
#pragma once

#include <cstdint>

#include "engine/gr/img/imgcalc.h"

class CIGrTextureRef;

// Milliseconds, set at the end of every frame.
unsigned IGrFontClock();
// One more text model built this frame.
void IFontCountBuild();

// The glyph page pool lives while any font does.
void IFontPagePoolAddRef();
void IFontPagePoolRelease();
unsigned IFontPagePoolSheets();
// A rectangle of rectDims from the first glyph sheet that has room (a new
// sheet when none has), holding the top of an ARGB 4444 image of dims; the
// reference is the caller's.
CIGrTextureRef* IFontPagePoolAlloc(Coord2u rectDims, const void* pixels, Coord2u dims, uint32_t rect[4]);
