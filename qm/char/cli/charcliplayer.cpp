// The players on the map by id, with their character names and agents.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "qm/char/cli/charcliint.h"

namespace {

CharCliPlayer* FindPlayer(uint32_t playerId) {
    for (CharCliPlayer& player : ICharCliContext()->players)
        if (player.id == playerId)
            return &player;
    return nullptr;
}

// Gives null when the player is new and the table is full; the setters then leave everything
// unchanged. A new entry starts zeroed, so it has no name and agent 0 until those are set.
CharCliPlayer* FindOrAdd(uint32_t playerId) {
    if (CharCliPlayer* player = FindPlayer(playerId))
        return player;
    if (ICharCliContext()->players.Count() >= CHAR_PLAYERS_MAX) {
        LogPrintf(LOG_ERROR, "CharCli: player %u not kept: %u players held", (unsigned)playerId, CHAR_PLAYERS_MAX);
        return nullptr;
    }
    CharCliPlayer* player = ICharCliContext()->players.Add();
    *player = {};
    player->id = playerId;
    return player;
}

}  // namespace

const wchar_t* CharCliPlayerGetName(uint32_t playerId) {
    const CharCliPlayer* player = FindPlayer(playerId);
    // An entry may exist without a name, because setting an agent or a record creates one too.
    // Such a player is answered with null, like an unknown one.
    return player && player->name[0] ? player->name : nullptr;
}

const wchar_t* CharCliPlayerGetListName2(uint32_t playerId) {
    return CharCliPlayerGetName(playerId);
}

void CharCliPlayerSetName(uint32_t playerId, const wchar_t name[]) {
    TArray<CharCliPlayer>& players = ICharCliContext()->players;
    CharCliPlayer* player = FindPlayer(playerId);
    // A null name removes the whole entry, with its agent and record. The pointer difference is
    // its index, 2 for the third player. Removal does not keep the order, so hold no index or
    // pointer across it.
    if (!name) {
        if (player)
            players.RemoveUnordered((unsigned)(player - players.Ptr()));
        return;
    }
    if (CharCliPlayer* held = FindOrAdd(playerId))
        StrCopy(held->name, name, CHAR_NAME_CHARS);
}

void CharCliPlayerClearAll() {
    ICharCliContext()->players.Clear();
}

uint32_t CharCliPlayerGetAgent(uint32_t playerId) {
    const CharCliPlayer* player = FindPlayer(playerId);
    return player ? player->agent : 0;
}

void CharCliPlayerSetAgent(uint32_t playerId, uint32_t agent) {
    if (CharCliPlayer* held = FindOrAdd(playerId))
        held->agent = agent;
}

// For a known player the reference goes into the players array; copy the record before changing
// the table. An unknown player reads as all zeros.
const CharCliPlayerRecord& CharCliPlayerGetRecord(uint32_t playerId) {
    static const CharCliPlayerRecord NONE = {};
    const CharCliPlayer* player = FindPlayer(playerId);
    return player ? player->record : NONE;
}

uint32_t CharCliPlayerGetValue48(uint32_t playerId) {
    return CharCliPlayerGetRecord(playerId).words[CHAR_PLAYER_WORD_TITLE_TIER];
}

// Replaces the record whole. To change one word, read the record, alter the copy and store it, as
// CharCliPlayerSetFlags does.
void CharCliPlayerSetRecord(uint32_t playerId, const CharCliPlayerRecord& record) {
    if (CharCliPlayer* held = FindOrAdd(playerId))
        held->record = record;
}
