// The agent views' own archive files, one row per purpose and every id in
// one row only: the health bar and selection art, the forms and sheaths of
// weapons, the map flags, the dropped items' marker, effect and sounds, and
// the effects the character views link and show. Project-local: the game's
// own numbers are not known (the content generator's av.dat writes the same
// rows). A file the archive lacks shows nothing.
#pragma once

#include <cstdint>
#include <iterator>

#include "base/os/win32/core/ederror.h"

enum AvFile : unsigned {
    AV_FILE_BAR,               // the health bar's atlas
    AV_FILE_POINTER,           // the manual target's pointer
    AV_FILE_SELECT,            // the selection ring, plain
    AV_FILE_SELECT_DASHED,     // and dashed
    AV_FILE_GROUND_MARKER,     // the ground marker's model
    AV_FILE_FORMS,             // weapon forms 1 and 2, the common one, the second models of forms 2 and 4, classes 1 and 2
    AV_FILE_SHEATHS,           // sheathed weapons, by the main hand's kind
    AV_FILE_FLAGS,             // map flag 0, the one flags 1 and 4-7 share, flags 2 and 3
    AV_FILE_ITEM_MARKER,       // beside a dropped item
    AV_FILE_ITEM_DROP_EFFECT,  // carries an item down
    AV_FILE_ITEM_SOUNDS,       // an item's default drop, then pick-up sound
    AV_FILE_ITEM_SOUND_PAIRS,  // pair n (1..7) of item types: drop, then pick-up
    AV_FILE_RELEASE_EFFECT,    // an attack's release, in link group 0
    AV_FILE_GAIN,
    AV_FILE_HURT,
    AV_FILE_LEVEL_UP,
    AV_FILE_GESTURE_TIERS,     // tiers 1 and 2 of class gestures
    AV_FILE_DANCERS,           // professions 7 and 8, each by appearance slot 6
    AV_FILE_DANCE_EFFECTS,     // professions 9 and 10
    AV_FILE_EMOTES,            // the default, then professions 1..10 (3 takes the default)
    AV_FILE_RANKS,             // the ghosts of ranked sequences, five steps of rank
    AV_FILE_TIERS,             // of tiered sequences, tiers 1..12
    AV_FILE_INTERRUPT,         // an interrupted skill
    AV_FILE_LINK_GROUPS,       // link groups 2 and 6, whose callers name no file
    AV_FILE_SURFACES,          // the focus character's steps on surfaces 4, 44, 24 and 48
    AV_FILE_IMPACTS,           // blows of impact kinds 0..2
    AV_FILE_SPLASHES,          // entering water of kinds 1 and 2
    AV_FILE_WAKES,             // wading in water of kinds 1..3
    AV_FILES,
};

struct AvFileRow {
    unsigned first, count;
};

// In the order of AvFile.
inline constexpr AvFileRow AV_FILE_ROWS[] = {
    {0x00FFFE01, 1},  // AV_FILE_BAR
    {0x00FFFE02, 1},  // AV_FILE_POINTER
    {0x00FFFE03, 1},  // AV_FILE_SELECT
    {0x00FFFE04, 1},  // AV_FILE_SELECT_DASHED
    {0x00FFFE05, 1},  // AV_FILE_GROUND_MARKER
    {0x00FFFE10, 7},  // AV_FILE_FORMS
    {0x00FFFE20, 37}, // AV_FILE_SHEATHS
    {0x00FFFD01, 4},  // AV_FILE_FLAGS
    {0x00FFFC01, 1},  // AV_FILE_ITEM_MARKER
    {0x00FFFC02, 1},  // AV_FILE_ITEM_DROP_EFFECT
    {0x00FFFC03, 2},  // AV_FILE_ITEM_SOUNDS
    {0x00FFFC10, 14}, // AV_FILE_ITEM_SOUND_PAIRS
    {0x00FFFB01, 1},  // AV_FILE_RELEASE_EFFECT
    {0x00FFFB02, 1},  // AV_FILE_GAIN
    {0x00FFFB03, 1},  // AV_FILE_HURT
    {0x00FFFB04, 1},  // AV_FILE_LEVEL_UP
    {0x00FFFB05, 2},  // AV_FILE_GESTURE_TIERS
    {0x00FFFB08, 4},  // AV_FILE_DANCERS
    {0x00FFFB0C, 2},  // AV_FILE_DANCE_EFFECTS
    {0x00FFFB10, 11}, // AV_FILE_EMOTES
    {0x00FFFB20, 5},  // AV_FILE_RANKS
    {0x00FFFB28, 12}, // AV_FILE_TIERS
    {0x00FFFB38, 1},  // AV_FILE_INTERRUPT
    {0x00FFFC20, 2},  // AV_FILE_LINK_GROUPS
    {0x00FFFC30, 4},  // AV_FILE_SURFACES
    {0x00FFFC38, 3},  // AV_FILE_IMPACTS
    {0x00FFFB40, 2},  // AV_FILE_SPLASHES
    {0x00FFFB48, 3},  // AV_FILE_WAKES
};
static_assert(std::size(AV_FILE_ROWS) == AV_FILES);

constexpr bool AvFileRowsDisjoint() {
    for (unsigned a = 0; a < AV_FILES; ++a)
        for (unsigned b = a + 1; b < AV_FILES; ++b)
            if (AV_FILE_ROWS[a].first < AV_FILE_ROWS[b].first + AV_FILE_ROWS[b].count &&
                AV_FILE_ROWS[b].first < AV_FILE_ROWS[a].first + AV_FILE_ROWS[a].count)
                return false;
    return true;
}
static_assert(AvFileRowsDisjoint(), "an archive file of the agent views serves one purpose");

// The row's index-th file.
inline unsigned AvFileId(AvFile file, unsigned index = 0) {
    ASSERT(file < AV_FILES && index < AV_FILE_ROWS[file].count);
    return AV_FILE_ROWS[file].first + index;
}

// Effect records the skills show.
const unsigned AV_EFFECT_SKILL_ATTACK = 620;  // a skill of type 14
const unsigned AV_EFFECT_CHANT_SHORT = 1587;  // a skill of type 27, below 1.5 s
const unsigned AV_EFFECT_CHANT_LONG = 1588;
