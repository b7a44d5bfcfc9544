// The music states other modules select by index: game content from the
// constant tables' file. Rows 0 to 21 play zone 4 with a music key, which the
// file names (0 until it does); row 22 is zone 0.
#pragma once

#include <cstdint>

const unsigned CONST_MUSIC_STATES = 23;
const unsigned CONST_MUSIC_ZONE_KEYED = 4;
const unsigned CONST_MUSIC_ZONE_NONE = 0;

struct ConstMusicState {
    unsigned zone;
    uint32_t value;
};

// A row below CONST_MUSIC_STATES (asserted).
ConstMusicState ConstMusicStateGet(unsigned index);
