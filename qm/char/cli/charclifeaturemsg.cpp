// The account features' message on the game connection: each count and
// spent use the server tells goes to the account client, which refuses
// what is out of range.
#include <iterator>

#include "net/msg/msgchannel.h"
#include "qm/account/cli/accountcli.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;

int OnFeature(const void* msg, uintptr_t) {
    const uint32_t* w = (const uint32_t*)msg + 1;
    AccountCliFeatureSet(w[0], w[1], w[2]);
    return 1;
}
// The PvP unlock bits: a word count and the words (the account client
// refuses a count past its table).
int OnPvpUnlocks(const void* msg, uintptr_t) {
    const uint32_t* w = (const uint32_t*)msg + 1;
    AccountCliSetPvpUnlocks(w[0], w + 1);
    return 1;
}
const uint32_t sFeature[] = {CHAR_S_ACCOUNT_FEATURE, V, V, V};
const uint32_t sPvpUnlocks[] = {CHAR_S_ACCOUNT_PVP_UNLOCKS, V, V, V, V, V, V, V, V, V, V, V, V, V, V};
static_assert(std::size(sPvpUnlocks) == 2 + ACCOUNT_PVP_UNLOCK_WORDS);
const MsgRecvDef s_featureRecvs[] = {{sFeature, (unsigned)std::size(sFeature), OnFeature},
                              {sPvpUnlocks, (unsigned)std::size(sPvpUnlocks), OnPvpUnlocks}};

}  // namespace

void CharCliFeatureChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, nullptr, 0, s_featureRecvs, (unsigned)std::size(s_featureRecvs));
}
