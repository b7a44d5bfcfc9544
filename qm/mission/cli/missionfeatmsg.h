// The feat boards' messages of the game protocol, shared with the stand-in
// game server; ids of this project's own (provisional). The request is the
// game's own (MISSION_C_FEAT_UPDATE, on the character channel).
#pragma once

#include <cstdint>

enum : uint32_t {
    // board, category, has-details flag, rank, score, coded name, member
    // count, eight member names: one entry of an answer
    MISSION_S_FEAT_ENTRY = 0x2f0,
    MISSION_S_FEAT_END = 0x2f1,   // board, category, entry count: the answer is whole
    MISSION_S_FEAT_SHOW = 0x2f2,  // agent, board: the player asked to see a board
};
// Rooms of the texts, with the terminator.
const unsigned MISSION_S_FEAT_NAME_ROOM = 64, MISSION_S_FEAT_MEMBER_ROOM = 20;
// What the show broadcasts: {agent, board}; the game view opens the board.
const unsigned UI_MSG_FEAT_BOARD_SHOW = 0x10000042;

void MissionCliFeatChannelRegister();
