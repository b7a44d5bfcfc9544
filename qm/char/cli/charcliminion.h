// The minions' display records: how the game server asks the party window to
// show an allied agent of the player's side (this client's own message).
// Agents whose flags carry CHAR_MINION_LISTED or CHAR_MINION_SECOND are left
// out of the party roster and listed by the minion roster instead.
#pragma once

#include <cstdint>

const uint32_t CHAR_MINION_LISTED = 0x100;   // listed by the minion roster
const uint32_t CHAR_MINION_SECOND = 0x4000;  // listed under its second header
const uint32_t CHAR_MINION_EXTRA = 0x400;    // what a roster of style 0x1000 asks for too
const unsigned CHAR_MINION_RECORDS = 64;

struct CharCliMinionDisplay {
    uint32_t agent;
    uint32_t flags;
};
// The agent's record, or null when the server sent none.
const CharCliMinionDisplay* CharCliMinionGetDisplay(uint32_t agent);
// A record as it arrives: agent 0 or past the agents' limit, or one record
// too many, is refused with a log line; an agent named again takes the new flags.
bool CharCliMinionArrived(const CharCliMinionDisplay& display);
void CharCliMinionClear();

enum : uint32_t {
    CHAR_S_MINION_DISPLAY = 0x3a5,  // the project's own: agent, flags
};
void CharCliMinionChannelRegister();
