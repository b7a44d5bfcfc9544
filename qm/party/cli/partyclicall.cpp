// The targets the own party's players call: each player's latest call, and
// who called last.
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/party/cli/partycliint.h"

namespace {

PartyCliPlayer* CallerEntry(uint32_t playerId) {
    PartyCliContext* c = IPartyCliContext();
    for (PartyCliPlayer& p : c->players)
        if (p.player == playerId)
            return &p;
    return nullptr;
}

// Takes the player out of the order, and those who left the party with it
// (the order stays within the party's size).
void ForgetCaller(uint32_t playerId) {
    TArray<uint32_t>& callers = IPartyCliContext()->callers;
    for (unsigned i = callers.Count(); i-- > 0;)
        if (callers[i] == playerId || !CallerEntry(callers[i]))
            callers.RemoveAt(i);
}

}  // namespace

bool PartyCliOnCalledTarget(uint32_t playerId, uint32_t target) {
    PartyCliPlayer* entry = CallerEntry(playerId);
    if (!entry) {
        LogPrintf(LOG_WARNING, "PartyCli: dropped a called target of player %u, not in the party", playerId);
        return false;
    }
    LogPrintf(LOG_INFO, "PartyCli: player %u called target %u", playerId, target);
    entry->calledTarget = target;
    ForgetCaller(playerId);
    PartyCliCalledTarget note = {playerId, target, 0};
    if (target) {
        IPartyCliContext()->callers.Insert(0, playerId);
    } else {
        const PartyCliPlayer* latest = PartyCliGetTargetCaller(0);
        note = {latest ? latest->player : 0, latest ? latest->calledTarget : 0, playerId};
    }
    FrameBroadcast(PARTY_MSG_CALLED_TARGET, &note, sizeof(note));
    return true;
}

const PartyCliPlayer* PartyCliGetTargetCaller(unsigned n) {
    for (uint32_t playerId : IPartyCliContext()->callers) {
        const PartyCliPlayer* entry = CallerEntry(playerId);
        if (entry && entry->calledTarget && n-- == 0)
            return entry;
    }
    return nullptr;
}
