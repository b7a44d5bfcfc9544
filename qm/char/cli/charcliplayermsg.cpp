// The players' message of this client's own number, in a table of its own
// on the game connection: a player's name and party size (the player
// record's second word), which the tags over other players show. Checked
// where it enters: a bad one is dropped with a log line.
#include <cwchar>
#include <iterator>

#include "base/rtl/log.h"
#include "net/msg/msgchannel.h"
#include "qm/char/cli/charcli.h"
#include "qm/net/cli/netcli.h"

namespace {

const uint32_t CHAR_S_PLAYER = 0x1db;
using msgfield::V;
constexpr uint32_t NAME = MsgField(MSG_FIELD_WSTRING, 1, CHAR_NAME_CHARS);

int OnPlayer(const void* msg, uintptr_t) {
    const uint32_t* words = (const uint32_t*)msg;
    const wchar_t* name = (const wchar_t*)(words + 3);
    CharCliPlayerSetNameAndSize(words[1], name, words[2]);
    return 1;
}

const uint32_t sPlayer[] = {CHAR_S_PLAYER, V, V, NAME};
const MsgRecvDef s_playerRecvs[] = {{sPlayer, (unsigned)std::size(sPlayer), OnPlayer}};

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

void CharCliPlayerChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, nullptr, 0, s_playerRecvs, (unsigned)std::size(s_playerRecvs));
}
