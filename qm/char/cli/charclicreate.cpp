// Character creation's session: what the game server says of the character
// being made, checked where it enters and raised to the creation screens.
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcliint.h"
#include "qm/mission/cli/missioncli.h"

bool CharCliCreateReady(uint32_t playerId, uint32_t agent) {
    if (!playerId || playerId >= AGENT_ID_LIMIT || agent >= AGENT_ID_LIMIT) {
        LogPrintf(LOG_ERROR, "CharCli: creation session of player %u, agent %u dropped", playerId, agent);
        return false;
    }
    MissionCliSetPlayerId(playerId);
    CharCliPlayerSetAgent(playerId, agent);
    LogPrintf(LOG_INFO, "CharCli: creation session ready");
    FrameBroadcast(CHAR_MSG_CREATE_READY, nullptr, 0);
    return true;
}

void CharCliCreateProfession(uint32_t agent, uint32_t profession) {
    const uint32_t words[2] = {agent, profession};
    FrameBroadcast(CHAR_MSG_CREATE_PROFESSION, (void*)words, sizeof(words));
}

void CharCliCreated(const CharCliCreatedRecord& created) {
    LogPrintf(LOG_INFO, "CharCli: character created");
    FrameBroadcast(CHAR_MSG_CREATED, (void*)&created, sizeof(created));
}

void CharCliCreateFailed(uint32_t error) {
    LogPrintf(LOG_INFO, "CharCli: creation refused (%u)", error);
    FrameBroadcast(CHAR_MSG_CREATE_FAILED, &error, sizeof(error));
}
