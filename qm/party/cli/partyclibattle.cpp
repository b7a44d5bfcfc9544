// The party battles as the server lists them, and the join request.
#include "qm/party/cli/partyclibattle.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "qm/mission/cli/missiontourn.h"
#include "qm/party/cli/partycliint.h"

namespace {

// Keeps the party battles the server reports in one list and sends the request to join one.
// Incoming messages reach the handlers through the receive table; a battle goes on to
// PartyCliOnBattle, which checks it, then replaces the entry with the same id or adds a new one,
// and a broadcast tells the UI that the list changed. The lookups return pointers into the vector
// itself, so a pointer must not be kept across a later add or clear.
const unsigned BATTLE_PROTOCOL_GAME = 0;
constexpr uint32_t BATTLE_V = MsgField(MSG_FIELD_INT, 0, 4);
constexpr uint32_t BATTLE_NAME = MsgField(MSG_FIELD_WSTRING, 1, PARTY_BATTLE_NAME_CHARS);
constexpr uint32_t BATTLE_TEXT = MsgField(MSG_FIELD_WSTRING, 1, PARTY_BATTLE_TEXT_CHARS);

std::vector<PartyCliBattle> s_battles;

// Decided at each read and not on arrival, so a stored battle starts to show once the mission
// client finds its tournament. Types outside 6 to 8 pass without a tournament lookup.
bool Listed(const PartyCliBattle& b) {
    if (b.type < 6 || b.type > 8)
        return true;
    const MissionCliTournament* t = MissionCliFindTournament(b.tournamentKey);
    if (!t)
        return false;
    return b.type == 6 ? t->type == 0 : t->type != 0;
}

uint32_t BattleWordAt(const void* msg, unsigned index) {
    uint32_t word;
    memcpy(&word, (const uint8_t*)msg + 4 * index, sizeof(word));
    return word;
}

int OnBattle(const void* msg, uintptr_t) {
    PartyCliBattle b = {};
    b.battleId = BattleWordAt(msg, 1);
    b.type = BattleWordAt(msg, 2);
    b.number = BattleWordAt(msg, 3);
    b.tournamentKey = BattleWordAt(msg, 4);
    // The id and four numbers fill five words, so the name starts at byte 20.
    StrCopy(b.name, (const wchar_t*)((const uint8_t*)msg + 20), PARTY_BATTLE_NAME_CHARS);
    PartyCliOnBattle(b);
    return 1;
}
int OnClear(const void*, uintptr_t) {
    PartyCliClearBattles();
    return 1;
}
int OnChoose(const void*, uintptr_t) {
    LogPrintf(LOG_INFO, "PartyCli: %u party battles to choose from", (unsigned)s_battles.size());
    FrameBroadcast(UI_MSG_PARTY_BATTLE_CHOOSE, nullptr, 0);
    return 1;
}

const uint32_t cJoin[] = {PARTY_C_JOIN_BATTLE, BATTLE_V, BATTLE_TEXT};
const uint32_t sBattle[] = {PARTY_S_BATTLE, BATTLE_V, BATTLE_V, BATTLE_V, BATTLE_V, BATTLE_NAME};
const uint32_t sClear[] = {PARTY_S_BATTLES_CLEAR};
const uint32_t sChoose[] = {PARTY_S_BATTLE_CHOOSE};
const MsgSendDef s_battleSends[] = {{cJoin, (unsigned)std::size(cJoin)}};
const MsgRecvDef s_battleRecvs[] = {{sBattle, (unsigned)std::size(sBattle), OnBattle},
                              {sClear, (unsigned)std::size(sClear), OnClear},
                              {sChoose, (unsigned)std::size(sChoose), OnChoose}};

}  // namespace

const PartyCliBattle* PartyCliFindBattle(unsigned* cursor) {
    ASSERT(cursor);
    // The cursor also moves past skipped battles: with three held and the second hidden, the calls
    // return the first (cursor 1), the third (cursor 3), then null.
    while (*cursor < s_battles.size()) {
        const PartyCliBattle& b = s_battles[(*cursor)++];
        if (Listed(b))
            return &b;
    }
    return nullptr;
}

// Searches without the Listed test, so it also finds battles that PartyCliFindBattle skips.
const PartyCliBattle* PartyCliGetBattleAt(uint32_t battleId) {
    for (const PartyCliBattle& b : s_battles)
        if (b.battleId == battleId)
            return &b;
    return nullptr;
}

void PartyCliRequestJoinBattle(uint32_t battleId, const wchar_t name[]) {
    // Two header words, then the text's whole room, as cJoin lays it out; a short name leaves
    // zeros behind it.
    uint8_t msg[8 + PARTY_BATTLE_TEXT_CHARS * 2] = {};
    const uint32_t head[] = {PARTY_C_JOIN_BATTLE, battleId};
    memcpy(msg, head, sizeof(head));
    StrCopy((wchar_t*)(msg + 8), name ? name : L"", PARTY_BATTLE_TEXT_CHARS);
    LogPrintf(LOG_INFO, "PartyCli: joining party battle %u", battleId);
    IPartyCliSend(msg, sizeof(msg));
}

bool PartyCliOnBattle(const PartyCliBattle& battle) {
    if (!battle.battleId || battle.type >= PARTY_BATTLE_TYPES) {
        LogPrintf(LOG_ERROR, "PartyCli: party battle %u of type %u dropped", battle.battleId, battle.type);
        return false;
    }
    // The id is looked up before the limit is tested, so a full list of 64 still takes updates to
    // the battles it holds.
    for (PartyCliBattle& b : s_battles)
        if (b.battleId == battle.battleId) {
            b = battle;
            FrameBroadcast(UI_MSG_PARTY_BATTLES_CHANGED, nullptr, 0);
            return true;
        }
    if (s_battles.size() >= PARTY_BATTLES_MAX) {
        LogPrintf(LOG_ERROR, "PartyCli: party battle %u dropped: %u held", battle.battleId, PARTY_BATTLES_MAX);
        return false;
    }
    s_battles.push_back(battle);
    FrameBroadcast(UI_MSG_PARTY_BATTLES_CHANGED, nullptr, 0);
    return true;
}

void PartyCliClearBattles() {
    s_battles.clear();
    FrameBroadcast(UI_MSG_PARTY_BATTLES_CHANGED, nullptr, 0);
}

void PartyCliBattleChannelRegister() {
    MsgChannelRegister(BATTLE_PROTOCOL_GAME, 0, s_battleSends, (unsigned)std::size(s_battleSends), s_battleRecvs,
                       (unsigned)std::size(s_battleRecvs));
}
