// The party battles the server offers the leader in a battle outpost, some
// of them a tournament's, and the request that joins one.
#pragma once

#include <cstdint>

const unsigned PARTY_BATTLE_NAME_CHARS = 32;
struct PartyCliBattle {
    uint32_t battleId;  // never 0
    uint32_t type;      // 0..10
    uint32_t number;    // shown with type 4
    uint32_t tournamentKey;  // types 6 to 10: the mission client's tournament id
    wchar_t name[PARTY_BATTLE_NAME_CHARS];  // literal text
};
const uint32_t PARTY_BATTLE_TYPES = 11;
const unsigned PARTY_BATTLES_MAX = 64;
// The list changed (no payload).
const unsigned UI_MSG_PARTY_BATTLES_CHANGED = 0x10000114;
// The server asks the leader to choose a battle (no payload).
const unsigned UI_MSG_PARTY_BATTLE_CHOOSE = 0x100001a3;

// The battles in turn from a zero cursor, skipping those whose tournament the
// mission client does not know, type 6 with a tournament of a nonzero type,
// and types 7 and 8 with a tournament of type 0; null at the end.
const PartyCliBattle* PartyCliFindBattle(unsigned* cursor);
const PartyCliBattle* PartyCliGetBattleAt(uint32_t battleId);
// Joins the battle with a name (cut to PARTY_BATTLE_TEXT_CHARS characters).
const unsigned PARTY_BATTLE_TEXT_CHARS = 64;
const uint32_t PARTY_C_JOIN_BATTLE = 0xab;
void PartyCliRequestJoinBattle(uint32_t battleId, const wchar_t name[]);

// What the channel stores: a battle with id 0, a type past the types or past
// PARTY_BATTLES_MAX held is refused with a log line; the same id replaces.
bool PartyCliOnBattle(const PartyCliBattle& battle);
void PartyCliClearBattles();
// The battles' messages (this project's own, shared with the stand-in).
enum : uint32_t {
    PARTY_S_BATTLE = 0x317,        // id, type, number, tournament key, name (PARTY_BATTLE_NAME_CHARS)
    PARTY_S_BATTLES_CLEAR = 0x318,
    PARTY_S_BATTLE_CHOOSE = 0x319,  // the list is complete: the leader chooses
};
void PartyCliBattleChannelRegister();
