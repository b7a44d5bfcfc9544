#include "engine/gr/grfont.h"

// Null until the font module has something to count or cache.
static const GrFontHooks* s_hooks;

void IGrFontSetHooks(const GrFontHooks* hooks) {
    s_hooks = hooks;
}

void IGrFontEndFrame() {
    if (s_hooks)
        s_hooks->endFrame();
}

void IGrGlyphRampAge() {
    if (s_hooks)
        s_hooks->rampAge();
}

void IGrGlyphRampFreeAll() {
    if (s_hooks)
        s_hooks->rampFreeAll();
}
