// The stylist's messages, in a table of their own on the game connection:
// the server opening the window, and the character's new packed appearance.
#include <iterator>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;
const uint32_t cAppearanceChange[] = {CHAR_C_APPEARANCE_CHANGE, V};
const MsgSendDef s_styleSends[] = {{cAppearanceChange, (unsigned)std::size(cAppearanceChange)}};

int OnOpenStylist(const void*, uintptr_t) {
    FrameBroadcast(UI_MSG_OPEN_STYLIST, nullptr, 0);
    return 1;
}
const uint32_t sOpenStylist[] = {CHAR_S_OPEN_STYLIST};
const MsgRecvDef s_styleRecvs[] = {{sOpenStylist, (unsigned)std::size(sOpenStylist), OnOpenStylist}};

}  // namespace

void CharCliStyleChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_styleSends, (unsigned)std::size(s_styleSends), s_styleRecvs,
                       (unsigned)std::size(s_styleRecvs));
}

void CharCliRequestAppearanceChange(uint32_t appearance) {
    const uint32_t words[] = {CHAR_C_APPEARANCE_CHANGE, appearance};
    if (MsgConn* conn = AgentGetConnection())
        MsgConnSend(conn, (unsigned)sizeof(words), words);
}
