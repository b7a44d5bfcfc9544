// The account features' message on the game connection: each count and
// spent use the server tells goes to the account client, which refuses
// what is out of range.
#include <iterator>

#include "net/msg/msgchannel.h"
#include "qm/account/cli/accountcli.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/net/cli/netcli.h"

namespace {

constexpr uint32_t V = MsgField(MSG_FIELD_INT, 0, 4);

int OnFeature(const void* msg, uintptr_t) {
    const uint32_t* w = (const uint32_t*)msg + 1;
    AccountCliFeatureSet(w[0], w[1], w[2]);
    return 1;
}
const uint32_t sFeature[] = {CHAR_S_ACCOUNT_FEATURE, V, V, V};
const MsgRecvDef s_recvs[] = {{sFeature, (unsigned)std::size(sFeature), OnFeature}};

}  // namespace

void CharCliFeatureChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, nullptr, 0, s_recvs, (unsigned)std::size(s_recvs));
}
