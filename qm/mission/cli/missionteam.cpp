// The map's team parties.
#include "base/rtl/log.h"
#include "qm/mission/cli/missioncliint.h"

namespace {

// Keeps the map's team parties in the shared mission context, found by a linear search on party
// id. A party has to be set before its cape can be; colour and cape are then read back by party
// id, and a team token can be turned into its party id. Id 0 is never stored and serves as the
// answer for no party.
MissionCliTeamParty* Find(unsigned partyId) {
    for (MissionCliTeamParty& party : IMissionCliContext()->teamParties)
        if (party.id == partyId)
            return &party;
    return nullptr;
}

}  // namespace

bool MissionCliSetTeamParty(unsigned partyId, uint32_t team, unsigned teamColor) {
    if (!partyId) {
        LogPrintf(LOG_ERROR, "MissionCli: refused team party 0");
        return false;
    }
    // Setting a party that is already held rewrites the whole record, which also drops its cape,
    // so the cape has to be set again afterwards.
    MissionCliTeamParty* party = Find(partyId);
    if (!party)
        party = IMissionCliContext()->teamParties.Add();
    *party = {partyId, team, teamColor, false, {}};
    return true;
}

void MissionCliClearTeamParties() {
    IMissionCliContext()->teamParties.Clear();
}

// If several parties carry the same team token, the first one held is returned.
unsigned MissionCliFindTeamParty(uint32_t team) {
    for (const MissionCliTeamParty& party : IMissionCliContext()->teamParties)
        if (party.team == team)
            return party.id;
    return 0;
}

unsigned MissionCliGetTeamColor(unsigned partyId) {
    const MissionCliTeamParty* party = partyId ? Find(partyId) : nullptr;
    return party ? party->color : 0;
}

// A null cape takes the party's cape away and still counts as success; only an unknown party
// fails.
bool MissionCliSetTeamCape(unsigned partyId, const MissionCliCape* cape) {
    MissionCliTeamParty* party = partyId ? Find(partyId) : nullptr;
    if (!party) {
        LogPrintf(LOG_ERROR, "MissionCli: refused the cape of team party %u", partyId);
        return false;
    }
    party->hasCape = cape != nullptr;
    party->cape = cape ? *cape : MissionCliCape{};
    return true;
}

// Null stands both for an unknown party and for one without a cape.
const MissionCliCape* MissionCliGetTeamCape(unsigned partyId) {
    const MissionCliTeamParty* party = partyId ? Find(partyId) : nullptr;
    return party && party->hasCape ? &party->cape : nullptr;
}
