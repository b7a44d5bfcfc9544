// The stand-in game server's minions, when a test asks for them: three more
// team agents stand by the player in its own party, with the project's own
// minion display records (0x3a5 {agent, flags}) sent before the party: the
// Bone Servant (flags 0x100), the Ash Golem (0x4000) and the Wisp (flags 0,
// no minion, so the party roster keeps it with the allies), and one record
// the client refuses (agent 0).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const uint32_t MINION_AGENT_SERVANT = 18, MINION_AGENT_GOLEM = 19, MINION_AGENT_WISP = 20;
const uint32_t MINION_LISTED = 0x100, MINION_SECOND = 0x4000, MINION_EXTRA = 0x400;

void MinionServerDefs(Defs* defs);
MsgBuilder MinionDisplay(uint32_t agent, uint32_t flags);  // 0x3a5
// The agents with their names and display records; what the party lists of them.
void MinionsSend(Conn* conn);
std::vector<uint32_t> MinionAgents();

}  // namespace standin
