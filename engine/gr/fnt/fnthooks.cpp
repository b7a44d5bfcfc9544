/*
 * Connects fonts to the graphics layer's hooks; the table is static because its address is handed
 * over.
 */
#include "engine/gr/fnt/fnthooks.h"

#include "engine/gr/fnt/fntcolor.h"
#include "engine/gr/fnt/fntfont.h"
#include "engine/gr/grfont.h"

static void AgeRamps() {
    FontRampPurge(false);
}

static void FreeRamps() {
    FontRampPurge(true);
}

static const GrFontHooks s_hooks = {IGrFontFrameStats, AgeRamps, FreeRamps};

void IFontInstallHooks() {
    IGrFontSetHooks(&s_hooks);
}
