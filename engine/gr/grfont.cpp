#include "engine/gr/grfont.h"

// Nothing is counted or cached until fonts and their ramps exist.
void IGrFontEndFrame() {}

void IGrGlyphRampAge() {}

void IGrGlyphRampFreeAll() {}
