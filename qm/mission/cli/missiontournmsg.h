// The tournament messages of the game protocol, shared with the stand-in game
// server; ids of this project's own (provisional).
#pragma once

#include <cstdint>

enum : uint32_t {
    // id, type, name text, description text, start, end, next, stage count,
    // current stage, instance count, A, B, extra count, ticket count, ticket type, state
    MISSION_S_TOURN = 0x310,
    MISSION_S_TOURN_REMOVE = 0x311,      // id
    MISSION_S_TOURN_OWN = 0x312,         // id, instance (0 none)
    MISSION_S_TOURN_PARTIES = 0x313,     // id, instance, count
    // id, instance, index, opponent, stats (12), extra count, standing, number, state, name, tag
    MISSION_S_TOURN_PARTY = 0x314,
    MISSION_S_TOURN_PARTIES_END = 0x315,  // id, instance
    MISSION_S_TOURN_OFFER = 0x316,        // agent that offers the tournaments (0 none)
    MISSION_C_TOURN_REFRESH = 0x31f,      // id, instance, full (1) or changes (0)
};
const unsigned MISSION_S_TOURN_NAME_ROOM = 32, MISSION_S_TOURN_TAG_ROOM = 8;  // with the terminator
// What the offer broadcasts: the game view opens the tournament window with the agent.
const unsigned UI_MSG_TOURN_OFFERED = 0x10000041;
