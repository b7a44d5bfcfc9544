#include "qm/char/cli/charcliobserve.h"

#include <iterator>

#include "base/rtl/log.h"
#include "net/msg/msgchannel.h"
#include "qm/char/cli/charcliint.h"
#include "qm/net/cli/netcli.h"

namespace {

constexpr uint32_t V = MsgField(MSG_FIELD_INT, 0, 4);
const uint32_t cCamera[] = {CHAR_C_OBSERVE_CAMERA, V};
const MsgSendDef s_sends[] = {{cCamera, (unsigned)std::size(cCamera)}};

}  // namespace

void CharCliRequestObserve(bool follow) {
    LogPrintf(LOG_INFO, "CharCli: observer camera %s", follow ? "follows" : "free");
    const uint32_t words[] = {CHAR_C_OBSERVE_CAMERA, follow};
    ICharCliSend(words, (unsigned)std::size(words));
}

void CharCliObserveChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_sends, (unsigned)std::size(s_sends), nullptr, 0);
}
