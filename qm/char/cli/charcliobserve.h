// The observer's camera request: whether the observer camera follows the
// game's action (character message 0x25), and the teams whose members the
// observer sees, as the game server names them (this client's own 0x3a6
// {count, 8 team tokens}; a count past 8 refused with a log line), in a
// table of their own.
#pragma once

#include <cstdint>

const uint32_t CHAR_C_OBSERVE_CAMERA = 0x25;  // follow flag
void CharCliRequestObserve(bool follow);
const unsigned CHAR_OBSERVED_TEAMS = 8;
// What UI_MSG_OBSERVED_TEAMS carries: {count, pointer to the tokens}.
struct CharCliObservedTeams {
    uint32_t count;
    const uint32_t* tokens;
};
const unsigned UI_MSG_OBSERVED_TEAMS = 0x1000010c;
bool CharCliObservedTeamsArrived(const uint32_t* tokens, uint32_t count);
// Reports the teams in view now (UI_MSG_OBSERVED_TEAMS), none until the
// server named some.
void CharCliReportObservedTeams();
void CharCliObservedTeamsClear();
enum : uint32_t { CHAR_S_OBSERVED_TEAMS = 0x3a6 };

void CharCliObserveChannelRegister();
