// The quest channel's message ids and text rooms, shared with the stand-in
// game server (the server's ids are this project's own, 0x260 up).
#pragma once

#include <cstdint>

enum : uint32_t {
    CHAR_C_QUEST_ABANDON = 0x12,       // challenge
    CHAR_C_QUEST_DESC = 0x13,          // challenge
    CHAR_C_QUEST_CLEAR_ACTIVE = 0x14,  // -
    CHAR_C_QUEST_SELECT = 0x16,        // challenge, 0 with a location, else 1

    CHAR_S_QUEST = 0x260,           // challenge, flags, mission, x (f32), y (f32), group text, name text
    CHAR_S_QUEST_REMOVE = 0x261,    // challenge
    CHAR_S_QUEST_DESC = 0x262,      // challenge, mission, description, objective text, place text
    CHAR_S_QUEST_ACTIVE = 0x263,    // challenge
    CHAR_S_QUEST_NOTE = 0x264,      // challenge
    CHAR_S_OBJECTIVE = 0x265,       // objective, flags, text
    CHAR_S_OBJECTIVE_DONE = 0x266,  // objective
    // The project's own: a quest or mission completed, raised as
    // UI_MSG_QUEST_COMPLETED + completion (charcliquest.h).
    CHAR_S_QUEST_COMPLETED = 0x3a0,  // completion, notes text, reward count, a, b, c, word 3, word 4
};
// Rooms of the coded texts, terminator included.
const unsigned CHAR_QUEST_NAME_CHARS = 128;
const unsigned CHAR_QUEST_DESC_CHARS = 1024;
const unsigned CHAR_QUEST_OBJECTIVES_CHARS = 512;
const unsigned CHAR_QUEST_OBJECTIVE_CHARS = 256;
const unsigned CHAR_QUEST_NOTES_CHARS = 256;
