/*
 * Holds one module-wide pair of settings that TrnPrefsSet range-checks and stores; a new texture
 * quality reaches a terrain only once TrnPrefsApply runs for it.
 */
#include "engine/map/terrain/trnprefs.h"

#include "base/rtl/log.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnupdate.h"

namespace {

struct Prefs {
    unsigned reflections;
    unsigned texQuality;
};

// Initialisers bypass the range check in Store, so they must stay below their terms by hand.
Prefs s_prefs = {1, 2};

bool Store(unsigned* member, unsigned value, unsigned term, const char* name) {
    // The term is exclusive and must be above 0: with 5, a value of 4 is stored and 5 is refused
    // as "at most 4".
    if (value >= term) {
        LogPrintf(LOG_ERROR, "Terrain: %s %u refused (at most %u)", name, value, term - 1);
        return false;
    }
    *member = value;
    return true;
}

}  // namespace

unsigned TrnPrefsGet(unsigned id) {
    switch (id) {
        case TRN_PREF_REFLECTIONS:
            return s_prefs.reflections;
        case TRN_PREF_TEX_QUALITY:
            return s_prefs.texQuality;
        default:
            ASSERT_SWITCH_UNREACHED("Invalid pref");
            return 0;
    }
}

bool TrnPrefsSet(unsigned id, unsigned value) {
    switch (id) {
        case TRN_PREF_REFLECTIONS:
            return Store(&s_prefs.reflections, value, MAP_PREF_REFLECTIONS_TERM, "reflection setting");
        case TRN_PREF_TEX_QUALITY:
            return Store(&s_prefs.texQuality, value, MAP_PREF_TEX_QUALITY_TERM, "texture quality");
        default:
            // True here means not refused, though nothing was stored.
            return true;
    }
}

void TrnPrefsApply(Terrain* terrain) {
    ASSERT_TEXT(terrain, "terrainPtr");
    TRN_ASSERT_CLIENT(terrain);
    if (terrain->textures.quality == s_prefs.texQuality)
        return;
    // The quality goes in before the rebuild because it decides the form the nearest chunks take.
    ITerrain::TexSetQuality(terrain, s_prefs.texQuality);
    ITerrain::Rebuild(terrain);
    terrain->update.flags |= ITerrain::UPDATE_WINDOW_DIRTY;
    ITerrain::Flush(terrain);
}
