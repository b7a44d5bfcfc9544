// The selection reports: which agent or player of the own side the player
// selected, for the game server.
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "qm/char/cli/charcliint.h"
#include "qm/char/cli/charclimsg.h"

void CharCliSendSelectAgent(uint32_t agent) {
    if (!agent || agent >= AGENT_ID_LIMIT) {
        LogPrintf(LOG_ERROR, "CharCli: selection of agent %u not sent", agent);
        return;
    }
    const uint32_t words[] = {CHAR_C_SELECT_AGENT, agent};
    ICharCliSend(words, 2);
}

void CharCliSendSelectPlayer(uint32_t player) {
    if (!player) {
        LogPrintf(LOG_ERROR, "CharCli: selection of player 0 not sent");
        return;
    }
    const uint32_t words[] = {CHAR_C_SELECT_PLAYER, player};
    ICharCliSend(words, 2);
}
