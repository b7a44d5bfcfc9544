// The selection reports (which agent or player of the own side the player
// selected) and the world actions on a target, for the game server.
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliint.h"
#include "qm/char/cli/charclimsg.h"

// Builds small word messages, the id first, and sends them through ICharCliSend once the target
// has passed a check. Agent ids must lie from 1 to below AGENT_ID_LIMIT, while a player number
// just has to be non-zero. A refused id is logged and nothing is sent; the functions return
// nothing, so the caller does not learn of it.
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

void CharCliRequestWorldAction(unsigned action, uint32_t target, bool report) {
    // The 0 at index 4 marks an action without a message; the check below refuses it like one out
    // of range.
    static const uint32_t IDS[CHAR_WORLD_ACTIONS] = {CHAR_C_WORLD_ACTION_0, CHAR_C_WORLD_ACTION_1, CHAR_C_WORLD_ACTION_2,
                                                     CHAR_C_WORLD_ACTION_3, 0, CHAR_C_WORLD_ACTION_5};
    // The range test has to come first, since it guards the index into IDS.
    if (action >= CHAR_WORLD_ACTIONS || !IDS[action] || !target || target >= AGENT_ID_LIMIT) {
        LogPrintf(LOG_ERROR, "CharCli: world action %u on agent %u not sent", action, target);
        return;
    }
    const uint32_t words[] = {IDS[action], target, report ? 1u : 0u};
    // Action 1 goes out as id and target alone, without the report word.
    ICharCliSend(words, action == 1 ? 2 : 3);
}

void CharCliRequestCallTarget(unsigned type, uint32_t target) {
    if (!target || target >= AGENT_ID_LIMIT) {
        LogPrintf(LOG_ERROR, "CharCli: call of agent %u not sent", target);
        return;
    }
    const uint32_t words[] = {CHAR_C_CALL_TARGET, type, target};
    ICharCliSend(words, 3);
}

void CharCliRequestTrade(uint32_t agent) {
    // Without a living controlled agent the request ends silently, unlike a bad id, which is
    // logged.
    if (!CharCliAgentGetControlled() || CharCliControlledIsDead())
        return;
    if (!agent || agent >= AGENT_ID_LIMIT) {
        LogPrintf(LOG_ERROR, "CharCli: trade with agent %u not asked", agent);
        return;
    }
    const uint32_t words[] = {CHAR_C_REQUEST_TRADE, agent};
    ICharCliSend(words, 2);
    LogPrintf(LOG_INFO, "CharCli: trade with agent %u asked", agent);
}
