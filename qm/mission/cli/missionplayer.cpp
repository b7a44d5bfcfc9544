// Who this client is on the current map, and where.
#include "qm/mission/cli/missioncliint.h"

// Plain access to the player's identity, observer state, region and flags in the shared mission
// context. The setters store what they are given unchecked, and the flag queries each test one bit
// of the same word.
uint32_t MissionCliGetPlayerId() {
    return IMissionCliContext()->playerId;
}

void MissionCliSetPlayerId(uint32_t playerId) {
    IMissionCliContext()->playerId = playerId;
}

bool MissionCliIsObserver() {
    return IMissionCliContext()->observer;
}

void MissionCliSetObserver(bool observer) {
    IMissionCliContext()->observer = observer;
}

bool MissionCliIsAltRegion() {
    return IMissionCliContext()->altRegion;
}

void MissionCliSetAltRegion(bool altRegion) {
    IMissionCliContext()->altRegion = altRegion;
}

// Replaces the whole word, so a flag missing from the new value is cleared.
void MissionCliSetPlayerFlags(uint32_t flags) {
    IMissionCliContext()->playerFlags = flags;
}

bool MissionCliIsFlag1() {
    return IMissionCliContext()->playerFlags & MISSION_PLAYER_FLAG_1;
}

bool MissionCliIsFlag2() {
    return IMissionCliContext()->playerFlags & MISSION_PLAYER_FLAG_2;
}

bool MissionCliIsGameMaster() {
    return IMissionCliContext()->playerFlags & MISSION_PLAYER_GAME_MASTER;
}
