// Fonts live above the graphics layer; the device reaches their per-frame
// housekeeping through these hooks, which the font module installs with its
// first font or colour ramp.
#pragma once

struct GrFontHooks {
    void (*endFrame)();     // font statistics and the font clock
    void (*rampAge)();      // unused glyph colour ramps age out of their cache
    void (*rampFreeAll)();  // every glyph colour ramp is freed
};
void IGrFontSetHooks(const GrFontHooks* hooks);

// End of a frame: font statistics.
void IGrFontEndFrame();
// End of a frame: unused glyph colour ramps age out of their cache.
void IGrGlyphRampAge();
// The last device is gone: every glyph colour ramp is freed.
void IGrGlyphRampFreeAll();
