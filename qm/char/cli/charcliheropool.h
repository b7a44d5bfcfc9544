// The account's heroes, the pool the player adds heroes to the party from:
// each hero's record as the game server reports it (this client's own
// message, one record each, a second report of a hero replacing the first),
// kept in the character client and raised to the UI on every change.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"

const unsigned CHAR_HERO_IDS = 38;  // hero ids are below it (38 names all the player's heroes): they bound the pool
const unsigned CHAR_HERO_NAME_CHARS = 20;
const unsigned CHAR_HERO_NAME_ROOM = 22;  // the wire's room, even
const unsigned CHAR_HERO_PROFESSIONS = 11;  // professions 0 (none) to 10
struct CharCliHeroData {
    uint32_t hero;
    AgentId agent;  // non-zero while the hero is in the party
    uint32_t level;
    uint32_t primary, secondary;
    uint32_t enabled;
    wchar_t name[CHAR_HERO_NAME_CHARS + 1];  // the account's name for it (literal text); empty: none
};
// A record with hero id 0 or one not below CHAR_HERO_IDS, a profession of
// CHAR_HERO_PROFESSIONS or more, or a name past CHAR_HERO_NAME_CHARS is
// refused with a log line. Raises UI_MSG_HERO_DATA without payload.
bool CharCliHeroDataArrived(const CharCliHeroData& record);
void CharCliHeroDataClear();
const unsigned UI_MSG_HERO_DATA = 0x10000039;

// The records in their order of arrival: *cursor starts at 0; null at the end.
const CharCliHeroData* CharCliHeroDataEnum(unsigned* cursor);
unsigned CharCliHeroGetDataCount();
const CharCliHeroData* CharCliHeroFindData(uint32_t hero);
bool CharCliHeroIsEnabled(uint32_t hero);

// The row on the game protocol: hero id, agent, level, primary, secondary,
// enabled, name (CHAR_HERO_NAME_ROOM).
const uint32_t CHAR_S_HERO_DATA = 0x371;
int CharCliOnHeroDataMsg(const void* msg, uintptr_t);
