// The mission client, so far only the game server's configuration values
// that the rest of the client reads by name.
#pragma once

// An integer setting of the game server's configuration, or the default when
// the server sent none by that name ("MsgQueueFlushMs", default 16, paces the
// send queue).
int MissionCliGetConfigValue(const wchar_t name[], int defaultValue);
// What the mission channel stores when the server's configuration arrives.
void MissionCliSetConfigValue(const wchar_t name[], int value);
void MissionCliClearConfig();
