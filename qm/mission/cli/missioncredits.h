// The server's word that a chapter's credits are due: raised to the UI as
// UI_MSG_MISSION_CREDITS {chapter}. Game thread only.
#pragma once

#include <cstdint>

const unsigned UI_MSG_MISSION_CREDITS = 0x10000097;
// The message (this client's own number until the servers' is known): {u32 chapter}.
const uint32_t MISSION_S_CREDITS = 0x2d3;
const unsigned MISSION_CREDITS_CHAPTERS = 6;  // chapters below
struct MsgRecvDef;
// The table the game connection registers (its owner, above this module).
const MsgRecvDef* MissionCliCreditsChannelGetRecvDefs(unsigned* count);
