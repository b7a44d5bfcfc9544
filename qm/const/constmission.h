// The missions' client records: one per mission, game content from the
// constant tables' file. A mission the file does not name has a record of
// zeros with no texts.
#pragma once

#include <cstdint>

const unsigned MISSIONS = 877;             // mission ids below; MISSIONS means none
const unsigned CONST_MISSION_WORDS = 64;   // words of a record
const unsigned CONST_TEXT_NONE = 100298;   // a text id that names no text

// Words of the record whose place is fixed.
enum : unsigned {
    CONST_MISSION_WORD_KIND = 1,            // also the mission's world
    CONST_MISSION_WORD_LOADING_REGION = 2,  // the loading screen's art, 0-26
    CONST_MISSION_WORD_TYPE = 3,            // also the default map icon kind
    CONST_MISSION_WORD_FLAGS = 4,
    CONST_MISSION_WORD_PICTURE = 5,         // archive file id
    CONST_MISSION_WORD_FULL_PARTY = 7,      // the party size the mission is made for
    CONST_MISSION_WORD_PARTY_LIMIT = 8,     // the most members a party may have
    CONST_MISSION_WORD_PLAYER_LIMIT = 9,    // the most players among them
    CONST_MISSION_WORD_NAME = 29,           // text id
    CONST_MISSION_WORD_DESCRIPTION = 30,    // text id
    CONST_MISSION_WORD_MAP_FILE = 31,       // archive file id of the map; 0 none (the default map)
    CONST_MISSION_WORD_MAP_IMAGE = 32,      // archive file id of the mission's own minimap image; 0 none
    // Four words each (x0, y0, x1, y1): where the map lies in its world's
    // map, in world-map texels, in an outpost and otherwise; x0 == x1 none.
    CONST_MISSION_WORD_OUTPOST_RECT = 33,
    CONST_MISSION_WORD_EXPLORABLE_RECT = 37,
};
// Bits of the flags word.
const uint32_t CONST_MISSION_FLAG_NO_RETURN = 0x400;  // a character's summary does not remember it
const uint32_t CONST_MISSION_FLAG_FULL_PARTY_ASKED = 0x100;  // a short party confirms before starting
const uint32_t CONST_MISSION_FLAG_FULL_MAP = 0x40000;
const uint32_t CONST_MISSION_FLAG_NO_FULL_PARTY = 0x80000;    // overrides the one above
const uint32_t CONST_MISSION_FLAG_SELECT_START = 0x100000;   // the start picks a mission

struct ConstMissionClientData {
    uint32_t words[CONST_MISSION_WORDS];
};

// The record of a mission below MISSIONS (asserted).
const ConstMissionClientData& ConstMissionGetClientData(unsigned mission);
