// The mission client, so far the game server's configuration values that
// the rest of the client reads by name, and the player's id on the map.
#pragma once

#include <cstdint>

// An integer setting of the game server's configuration, or the default when
// the server sent none by that name ("MsgQueueFlushMs", default 16, paces the
// send queue).
int MissionCliGetConfigValue(const wchar_t name[], int defaultValue);
// What the mission channel stores when the server's configuration arrives.
void MissionCliSetConfigValue(const wchar_t name[], int value);
void MissionCliClearConfig();

// The id the game server gave this client's player on the current map; 0
// while there is none.
uint32_t MissionCliGetPlayerId();
// What the mission channel stores when the map's state arrives (0 when the
// map is left).
void MissionCliSetPlayerId(uint32_t playerId);
