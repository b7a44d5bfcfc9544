// The flag points the services confirm after an order: a hero's and the
// party-wide one, kept by the character client and raised to the UI.
#include <cmath>
#include <cstring>
#include <iterator>

#include "base/rtl/log.h"
#include "net/msg/msgchannel.h"
#include "qm/char/cli/charclihero.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;

// Two receive handlers read a confirmed flag point from the message words, turn the coordinate
// bits back into floats and let CharCliFlagPointIsValid judge them. A point that passes goes to
// CharCliHeroSetFlag or CharCliSetMarkedPoint, any other ends in a log line. The handlers are
// reached through the table that CharCliFlagChannelRegister hands to the game protocol.
float Float(uint32_t bits) {
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

int OnHeroFlag(const void* msg, uintptr_t) {
    const uint32_t* w = (const uint32_t*)msg + 1;
    const float x = Float(w[1]), y = Float(w[2]);
    if (!CharCliFlagPointIsValid(x, y)) {
        LogPrintf(LOG_ERROR, "CharCli: a flag of agent %u at a point not finite is dropped", w[0]);
        return 1;
    }
    // The message has no word for the point's last member, so it is filled with 0.
    CharCliHeroSetFlag(w[0], {x, y, w[3], 0});
    return 1;
}

int OnHeroesFlag(const void* msg, uintptr_t) {
    const uint32_t* w = (const uint32_t*)msg + 1;
    const float x = Float(w[0]), y = Float(w[1]);
    if (!CharCliFlagPointIsValid(x, y)) {
        LogPrintf(LOG_ERROR, "CharCli: the heroes' flag at a point not finite is dropped");
        return 1;
    }
    CharCliSetMarkedPoint({x, y, w[2], 0});
    return 1;
}

const uint32_t sHero[] = {CHAR_S_HERO_FLAG, V, V, V, V};
const uint32_t sHeroes[] = {CHAR_S_HEROES_FLAG, V, V, V};

const MsgRecvDef s_flagRecvs[] = {{sHero, (unsigned)std::size(sHero), OnHeroFlag},
                              {sHeroes, (unsigned)std::size(sHeroes), OnHeroesFlag}};

}  // namespace

bool CharCliFlagPointIsValid(float x, float y) {
    // Withdrawal needs both coordinates at +inf: (+inf, 5) and (-inf, -inf) fail here and fail
    // isfinite too.
    const bool withdrawn = x == INFINITY && y == INFINITY;
    return withdrawn || (std::isfinite(x) && std::isfinite(y));
}

void CharCliFlagChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, nullptr, 0, s_flagRecvs, (unsigned)std::size(s_flagRecvs));
}
