// The missions the server offers the party's leader to choose from, held
// until the leader travels, and the leader's choice.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycliint.h"

namespace {

const char* ChoiceFault(const PartyCliMissionChoice& c) {
    if (c.missionCount == 0 || c.missionCount > PARTY_CHOICE_MISSIONS_MAX)
        return "its mission count";
    if (c.foeCount == 0 || c.foeCount > PARTY_CHOICE_FOES_MAX)
        return "its option count";
    for (unsigned i = 0; i < c.missionCount; ++i) {
        if (c.missions[i] >= MISSION_NONE)
            return "a mission past the table";
        // Mission 0 is the selection's random pick; each mission has one row.
        if (c.missions[i] == 0)
            return "mission 0";
        for (unsigned j = 0; j < i; ++j)
            if (c.missions[j] == c.missions[i])
                return "a mission named twice";
    }
    return nullptr;
}

void RaiseChoice(const PartyCliMissionChoice& choice) {
    FrameBroadcast(PARTY_MSG_MISSION_SELECT, (void*)&choice, sizeof(choice));
}

}  // namespace

bool PartyCliOnMissionChoice(const PartyCliMissionChoice& choice) {
    if (const char* fault = ChoiceFault(choice)) {
        LogPrintf(LOG_WARNING, "PartyCli: dropped a mission choice: %s", fault);
        return false;
    }
    PartyCliContext* c = IPartyCliContext();
    c->choice = choice;
    c->choiceHeld = true;
    RaiseChoice(c->choice);
    return true;
}

const PartyCliMissionChoice* PartyCliGetMissionChoice() {
    const PartyCliContext* c = IPartyCliContext();
    return c->choiceHeld ? &c->choice : nullptr;
}

void PartyCliRequestA1() {
    // The server already named the missions: choose among them again.
    if (const PartyCliMissionChoice* held = PartyCliGetMissionChoice()) {
        RaiseChoice(*held);
        return;
    }
    const uint32_t id = PARTY_C_START_SELECT;
    IPartyCliSend(&id, sizeof(id));
}

void PartyCliRequestTravel(uint32_t mission, uint32_t value, bool flag) {
    ASSERT_TEXT(mission < MISSION_NONE, "msg.mission < MISSIONS");
    IPartyCliContext()->choiceHeld = false;
    const uint32_t msg[] = {PARTY_C_MISSION_TRAVEL, mission, value, flag ? 1u : 0u};
    IPartyCliSend(msg, sizeof(msg));
}
