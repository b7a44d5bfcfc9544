// The players' messages of this client's own numbers, in a table of their
// own on the game connection: a player's name and party size (the player
// record's second word), which the tags over other players show, and a
// player's flags (whether it is a PvP character). Checked where they enter:
// a bad one is dropped with a log line.
#include <cwchar>
#include <iterator>

#include "base/rtl/log.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgfields.h"
#include "qm/char/cli/charcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/net/cli/netcli.h"

namespace {

const uint32_t CHAR_S_PLAYER = 0x1db;
const uint32_t CHAR_S_PLAYER_RECORD_FLAGS = 0x3b0;
using msgfield::V;
constexpr uint32_t NAME = MsgField(MSG_FIELD_WSTRING, 1, CHAR_NAME_CHARS);

int OnPlayer(const void* msg, uintptr_t) {
    const uint32_t* words = (const uint32_t*)msg;
    const wchar_t* name = (const wchar_t*)(words + 3);
    CharCliPlayerSetNameAndSize(words[1], name, words[2]);
    return 1;
}

int OnPlayerRecordFlags(const void* msg, uintptr_t) {
    CharCliPlayerSetFlags(MsgWord(msg, 1), MsgWord(msg, 2));
    return 1;
}

const uint32_t sPlayer[] = {CHAR_S_PLAYER, V, V, NAME};
const uint32_t sFlags[] = {CHAR_S_PLAYER_RECORD_FLAGS, V, V};
const MsgRecvDef s_playerRecvs[] = {{sPlayer, (unsigned)std::size(sPlayer), OnPlayer},
                                    {sFlags, (unsigned)std::size(sFlags), OnPlayerRecordFlags}};

}  // namespace

bool CharCliPlayerSetNameAndSize(uint32_t player, const wchar_t name[], uint32_t partySize) {
    const size_t length = wcsnlen(name, CHAR_NAME_CHARS);
    if (!player || !length || length >= CHAR_NAME_CHARS) {
        LogPrintf(LOG_ERROR, "CharCli: player %u's name dropped: no player, or no name within %u characters",
                  (unsigned)player, CHAR_NAME_CHARS - 1);
        return false;
    }
    CharCliPlayerSetName(player, name);
    CharCliPlayerRecord record = CharCliPlayerGetRecord(player);
    record.words[CHAR_PLAYER_WORD_RANK] = partySize;
    CharCliPlayerSetRecord(player, record);
    return true;
}

bool CharCliPlayerSetFlags(uint32_t player, uint32_t flags) {
    if (!player) {
        LogPrintf(LOG_ERROR, "CharCli: flags 0x%x of player 0 dropped", (unsigned)flags);
        return false;
    }
    CharCliPlayerRecord record = CharCliPlayerGetRecord(player);
    record.words[CHAR_PLAYER_WORD_FLAGS] = flags;
    CharCliPlayerSetRecord(player, record);
    LogPrintf(LOG_INFO, "CharCli: player %u's flags 0x%x", (unsigned)player, (unsigned)flags);
    return true;
}

bool CharCliControlledIsPvp() {
    const uint32_t player = MissionCliGetPlayerId();
    return player && (CharCliPlayerGetRecord(player).words[CHAR_PLAYER_WORD_FLAGS] & CHAR_PLAYER_FLAG_PVP) != 0;
}

void CharCliPlayerChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, nullptr, 0, s_playerRecvs, (unsigned)std::size(s_playerRecvs));
}
