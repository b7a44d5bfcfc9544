// The account features' message on the game connection: each count and
// spent use the server tells goes to the account client, which refuses
// what is out of range.
#include <iterator>

#include "net/msg/msgchannel.h"
#include "qm/account/cli/accountcli.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/const/constskill.h"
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
// The skill unlock bits: a word count and the words (the account client
// refuses a count past its table).
int OnSkillUnlocks(const void* msg, uintptr_t) {
    const uint32_t* w = (const uint32_t*)msg + 1;
    AccountCliSetSkillUnlocks(w[0], w + 1);
    return 1;
}
struct SkillUnlockFields {
    uint32_t words[2 + ACCOUNT_SKILL_UNLOCK_WORDS];
    constexpr SkillUnlockFields() : words{CHAR_S_ACCOUNT_SKILL_UNLOCKS} {
        for (unsigned i = 1; i < std::size(words); ++i)
            words[i] = V;
    }
};
constexpr SkillUnlockFields sSkillUnlocks;
static_assert(ACCOUNT_SKILL_UNLOCK_WORDS * 32 >= SKILLS, "a bit for every skill");
const uint32_t sFeature[] = {CHAR_S_ACCOUNT_FEATURE, V, V, V};
const uint32_t sPvpUnlocks[] = {CHAR_S_ACCOUNT_PVP_UNLOCKS, V, V, V, V, V, V, V, V, V, V, V, V, V, V};
static_assert(std::size(sPvpUnlocks) == 2 + ACCOUNT_PVP_UNLOCK_WORDS);
const MsgRecvDef s_featureRecvs[] = {{sFeature, (unsigned)std::size(sFeature), OnFeature},
                                     {sPvpUnlocks, (unsigned)std::size(sPvpUnlocks), OnPvpUnlocks},
                                     {sSkillUnlocks.words, (unsigned)std::size(sSkillUnlocks.words), OnSkillUnlocks}};

}  // namespace

void CharCliFeatureChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, nullptr, 0, s_featureRecvs, (unsigned)std::size(s_featureRecvs));
}
