// The mission client, so far the game server's configuration values that
// the rest of the client reads by name, the player's id and region on the map
// and the server's clock.
#pragma once

#include <cstdint>

// An integer setting of the game server's configuration, or the default when
// the server sent none by that name ("MsgQueueFlushMs", default 16, paces the
// send queue).
int MissionCliGetConfigValue(const wchar_t name[], int defaultValue);
// What the mission channel stores when the server's configuration arrives:
// a name of MISSION_CONFIG_NAME_CHARS characters or more is refused with a
// log line (names are exact: a cut one would answer for another).
const unsigned MISSION_CONFIG_NAME_CHARS = 64;  // with the terminator
bool MissionCliSetConfigValue(const wchar_t name[], int value);
void MissionCliClearConfig();

// The id the game server gave this client's player on the current map; 0
// while there is none.
uint32_t MissionCliGetPlayerId();
// What the mission channel stores when the map's state arrives (0 when the
// map is left).
void MissionCliSetPlayerId(uint32_t playerId);

// The kind of map the client is on, the mission it plays and the number of
// teams in it; what the mission channel stores when the map's state arrives.
enum : unsigned {
    MISSION_MAP_OUTPOST = 0,
    MISSION_MAP_GAME = 1,
    MISSION_MAP_NONE = 2,
};
const unsigned MISSION_NONE = 877;  // no mission (the missions' count)
unsigned MissionCliGetMap();
void MissionCliSetMap(unsigned map);
unsigned MissionCliGetMission();
void MissionCliSetMission(unsigned mission);
// The district of the map (-1 while none) and its language (18 none); what the
// mission channel stores when the map's state arrives.
const unsigned MISSION_LANGUAGES = 18;
int MissionCliGetDistrict();
unsigned MissionCliGetDistrictLanguage();
void MissionCliSetDistrict(int district, unsigned language);
unsigned MissionCliGetTeamCount();
void MissionCliSetTeamCount(unsigned teams);

// The map's team parties: each by its party id, with the team value its
// agents and gadgets carry and the team's colour id; what the mission channel
// stores when the map's teams arrive (party id 0 is refused with a log line).
bool MissionCliSetTeamParty(unsigned partyId, uint32_t team, unsigned teamColor);
void MissionCliClearTeamParties();
// The party of a team value; 0 when the map has none.
unsigned MissionCliFindTeamParty(uint32_t team);
// The colour id of a party; 0 for a party the map does not have.
unsigned MissionCliGetTeamColor(unsigned partyId);
// The cape a party's side shows, or none: what the mission channel stores
// with the party (null clears it; naming the party again clears it too). A
// party the map does not have is refused with a log line, and has none. The
// record is a guild's tabard, seven words as the guild client keeps them.
const unsigned MISSION_CAPE_WORDS = 7;
struct MissionCliCape {
    uint32_t words[MISSION_CAPE_WORDS];
};
bool MissionCliSetTeamCape(unsigned partyId, const MissionCliCape* cape);
const MissionCliCape* MissionCliGetTeamCape(unsigned partyId);

// Whether this client watches a game as an observer; what the mission
// channel stores when the server says so.
bool MissionCliIsObserver();
void MissionCliSetObserver(bool observer);

// The player's flags on this map, as the server sends them: bit 1 and bit 2
// what their callers make of them (bit 2 lets the world map's Ctrl+Shift
// click walk the character there), bit 3 a game master. Cleared when the
// map is left.
const uint32_t MISSION_PLAYER_FLAG_1 = 0x2, MISSION_PLAYER_FLAG_2 = 0x4, MISSION_PLAYER_GAME_MASTER = 0x8;
void MissionCliSetPlayerFlags(uint32_t flags);
bool MissionCliIsFlag1();
bool MissionCliIsFlag2();
bool MissionCliIsGameMaster();

// Whether the map's region shows the alternate art (skill icons, effect
// files); what the mission channel stores when the map's state arrives.
bool MissionCliIsAltRegion();
void MissionCliSetAltRegion(bool altRegion);

// The local file time (100-ns units since 1601, UTC) corrected by the game
// server's offset: the server's clock.
uint64_t MissionCliGetServerTime();
// What the mission channel stores when the server's time arrives: the
// server's time less the local one.
void MissionCliSetServerTimeOffset(int64_t offset);

// Requests of the mission channel go out on the game connection the agent
// world holds (their layouts are in the character channel's send table);
// while there is none they are dropped. A name goes as
// MISSION_CREATE_NAME_CHARS characters, two to a word.
// Character creation's create request: the new character's name (cut to
// MISSION_CREATE_NAME_CHARS - 1 characters) and its 8-byte value, the packed
// appearance and 0.
const uint32_t MISSION_C_CREATE_CHARACTER = 0x91;
const unsigned MISSION_CREATE_NAME_CHARS = 20;
void MissionCliRequestCreateCharacter(const wchar_t name[], const uint32_t value[2]);
