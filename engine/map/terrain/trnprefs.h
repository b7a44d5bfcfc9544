// The terrain's user preferences, shared by every terrain: the texture
// quality (which picks the texturing's resolution and whether the nearest
// chunks get the high-detail form) and the reflection setting, which the
// terrain only keeps.
#pragma once

struct Terrain;

enum ETrnPref {
    TRN_PREF_REFLECTIONS = 1,
    TRN_PREF_TEX_QUALITY = 2,
};

const unsigned MAP_PREF_REFLECTIONS_TERM = 4;
const unsigned MAP_PREF_TEX_QUALITY_TERM = 5;

unsigned TrnPrefsGet(unsigned id);
// Stores a preference; a value past its range is refused (false, with a log
// line) and the old one kept. Unknown ids are ignored.
bool TrnPrefsSet(unsigned id, unsigned value);
// Hands a changed texture quality to the terrain and rebuilds its resident
// chunks at once; nothing when the quality is the terrain's already.
void TrnPrefsApply(Terrain* terrain);
