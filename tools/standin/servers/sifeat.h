// The stand-in game server's feat boards: the request for a board's category
// (0x93) is answered with its ranked entries (0x2f0 each, then 0x2f1 with
// their count); a board is shown to the player with 0x2f2 {agent, board}.
// See qm/mission/cli/missionfeatmsg.h for the client's side.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

// The board the stand-in shows, and the entries of its categories 0 and 1
// (category 2 has none).
const uint32_t FEAT_BOARD = 3;
constexpr unsigned FEAT_ENTRIES[3] = {5, 2, 0};

void FeatClientDefs(Defs* defs);
void FeatServerDefs(Defs* defs);

// Answers a feat request of the client; false when it is not one.
bool FeatAnswer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);
// Shows the board to the player as the agent's.
void FeatShow(Conn* conn, uint32_t agent);

}  // namespace standin
