// Process-wide font bookkeeping: the font clock, the frame statistics of text
// model building and the pool of glyph sheets.
#pragma once

// Milliseconds, set at the end of every frame.
unsigned IGrFontClock();
// One more text model built this frame.
void IFontCountBuild();
// Whether the last frame end raised the warning about frequent building.
bool IFontTestWarned();

// The glyph page pool lives while any font does.
void IFontPagePoolAddRef();
void IFontPagePoolRelease();
unsigned IFontPagePoolSheets();
