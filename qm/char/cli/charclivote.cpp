// The report of another player, in a table of its own on the game connection.
#include <cstring>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/agent/agent.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/net/cli/netcli.h"

namespace {

// The same constant sizes the name field declared to the channel and the buffer in
// CharCliRequestVote, so the two stay in step.
const unsigned VOTE_NAME_ROOM = 22;  // even: the name and its terminator fit
constexpr uint32_t VoteV = MsgField(MSG_FIELD_INT, 0, 4);
const uint32_t cVote[] = {CHAR_C_VOTE, VoteV, MsgField(MSG_FIELD_WSTRING, 1, VOTE_NAME_ROOM)};
const MsgSendDef s_voteSends[] = {{cVote, (unsigned)std::size(cVote)}};

}  // namespace

void CharCliVoteChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_voteSends, (unsigned)std::size(s_voteSends), nullptr, 0);
}

// A reason out of range is the caller's misuse and asserts, while a null, empty or overlong name
// and an absent connection are logged and return false. True means only that the message was
// handed to the connection.
bool CharCliRequestVote(const wchar_t name[], unsigned reason) {
    ASSERT_TEXT(reason < CHAR_VOTES, "reason < CHAR_VOTES");
    const unsigned chars = name ? StrLen(name) : 0;
    if (!chars || chars > CHAR_VOTE_NAME_CHARS) {
        LogPrintf(LOG_INFO, "CharCli: no report sent for a name of %u characters", chars);
        return false;
    }
    // The whole buffer is sent whatever the name's length: 8 + 22 * 2 = 52 bytes. The zero fill
    // ends the name, since only its characters are copied.
    uint8_t msg[8 + VOTE_NAME_ROOM * 2] = {};
    const uint32_t words[] = {CHAR_C_VOTE, reason};
    memcpy(msg, words, sizeof(words));
    memcpy(msg + 8, name, chars * 2);
    MsgConn* conn = AgentGetConnection();
    if (!conn) {
        LogPrintf(LOG_INFO, "CharCli: report not sent: no game connection");
        return false;
    }
    MsgConnSend(conn, (unsigned)sizeof(msg), msg);
    return true;
}
