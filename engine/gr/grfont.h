// Fonts and their glyph colour ramps: the housekeeping the device calls.
#pragma once

// End of a frame: font statistics.
void IGrFontEndFrame();
// End of a frame: unused glyph colour ramps age out of their cache.
void IGrGlyphRampAge();
// The last device is gone: every glyph colour ramp is freed.
void IGrGlyphRampFreeAll();
