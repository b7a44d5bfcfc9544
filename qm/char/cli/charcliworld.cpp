// The map's entry and its agents as the character channel delivers them.
#include <cstdio>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "qm/char/cli/charclibuff.h"
#include "qm/char/cli/charclibundle.h"
#include "qm/char/cli/charcliint.h"
#include "qm/char/cli/charclimission.h"
#include "qm/char/cli/charcliminion.h"
#include "qm/char/cli/charcliobserve.h"
#include "qm/mission/cli/missioncli.h"

namespace {

// Null when no hooks are installed, so each caller tests the result before it uses it.
const CharCliWorldHooks* Hooks() {
    return ICharCliContext()->worldHooks;
}

// The result is false in every case, so a handler can log and refuse in one return statement.
bool Drop(const char what[], uint32_t value) {
    LogPrintf(LOG_WARNING, "CharCli: %s %u: message dropped", what, value);
    return false;
}

// The map a server names: false (dropped) when the client knows no such one.
bool CheckMap(const char what[], const CharCliMapEntry& entry) {
    char text[64];
    if (entry.mission >= MISSION_NONE) {
        snprintf(text, sizeof(text), "%s of mission", what);
        return Drop(text, entry.mission);
    }
    if (entry.mapKind >= MISSION_MAP_NONE) {
        snprintf(text, sizeof(text), "%s of map kind", what);
        return Drop(text, entry.mapKind);
    }
    // MISSION_LANGUAGES itself passes, unlike the two bounds above: it is also the language
    // CharCliWorldLeave sets along with district -1.
    if (entry.districtLanguage > MISSION_LANGUAGES) {
        snprintf(text, sizeof(text), "%s of district language", what);
        return Drop(text, entry.districtLanguage);
    }
    return true;
}

}  // namespace

// The context keeps the pointer and not a copy, so the table must live for as long as it is
// installed.
void CharCliSetWorldHooks(const CharCliWorldHooks* hooks) {
    ASSERT(!hooks ||
           (hooks->mapEnter && hooks->agentCreate && hooks->agentRemove && hooks->agentInit && hooks->mapTransfer));
    ICharCliContext()->worldHooks = hooks;
}

bool CharCliWorldOnMapEnter(const CharCliMapEntry& entry) {
    CharCliContext* c = ICharCliContext();
    // A second entry is taken only after CharCliWorldLeave has cleared this flag, so one map's
    // state is not laid over another's.
    if (c->worldEntered)
        return Drop("map entry while in a map, mission", entry.mission);
    if (!CheckMap("map entry", entry))
        return false;
    // Player ids run from 1 to AGENT_ID_LIMIT - 1; zero stands for no player in the agent
    // messages.
    if (!entry.playerId || entry.playerId >= AGENT_ID_LIMIT)
        return Drop("map entry of player", entry.playerId);
    // All checks are behind us, so a dropped entry leaves the state as it was. Clearing agentReady
    // lets CharCliWorldOnAgentInit take one ready report for this map.
    c->worldEntered = true;
    c->agentReady = false;
    MissionCliSetMission(entry.mission);
    MissionCliSetMap(entry.mapKind);
    MissionCliSetDistrict(entry.district, entry.districtLanguage);
    MissionCliSetPlayerId(entry.playerId);
    LogPrintf(LOG_INFO, "CharCli: map entered (mission %u, kind %u, district %d, player %u)", entry.mission,
              entry.mapKind, entry.district, entry.playerId);
    // The hook runs last, so it can already read the new mission, map, district and player id.
    if (const CharCliWorldHooks* hooks = Hooks())
        hooks->mapEnter(entry.mission, entry.mapKind);
    return true;
}

bool CharCliWorldOnPlayerFlags(uint32_t flags) {
    if (!ICharCliContext()->worldEntered)
        return Drop("player flags outside a map,", flags);
    MissionCliSetPlayerFlags(flags);
    LogPrintf(LOG_INFO, "CharCli: player flags 0x%x", flags);
    return true;
}

bool CharCliWorldOnMapTransfer(const CharCliMapEntry& entry) {
    const CharCliContext* c = ICharCliContext();
    // While the map loads, or once a transfer has left it, there is no map to leave.
    if (!c->worldEntered)
        return Drop("map transfer outside a map, mission", entry.mission);
    if (!c->agentReady)
        return Drop("map transfer while the map loads, mission", entry.mission);
    if (!CheckMap("map transfer", entry))
        return false;
    LogPrintf(LOG_INFO, "CharCli: map transfer (mission %u, kind %u, district %d)", entry.mission, entry.mapKind,
              entry.district);
    // The transfer itself changes no state here: worldEntered stays set until CharCliWorldLeave is
    // called, and until then the next map's entry would be dropped.
    if (const CharCliWorldHooks* hooks = Hooks())
        hooks->mapTransfer(entry.mission, entry.mapKind);
    return true;
}

bool CharCliWorldOnAgent(const AgentState& state, uint32_t playerId) {
    if (!ICharCliContext()->worldEntered)
        return Drop("agent outside a map", state.id);
    if (playerId >= AGENT_ID_LIMIT)
        return Drop("agent of player", playerId);
    // Taken before AgentSync, because afterwards the agent is in the world either way and a new
    // one could not be told from a moved one.
    const bool known = AgentIsValid(state.id);
    uint32_t def = QM_AGENTDEF_NONE, object = 0;
    // A known agent keeps the def and defObject it was created with, since agentCreate passed them
    // on and is not called again for an update.
    if (known && (!AgentGetDef(state.id, &def, &object) || def != state.def || object != state.defObject))
        return Drop("agent changing its kind", state.id);
    // Its views were made knowing whose it is.
    if (known && playerId && CharCliAgentGetPlayer(state.id) != playerId)
        return Drop("agent changing its player", state.id);
    // The world checks the id, the kind and the numbers.
    if (!AgentSync(state))
        return false;
    // A playerId of 0 leaves an earlier link alone, so an update that names no player does not
    // take the agent from its player.
    if (playerId)
        CharCliPlayerSetAgent(playerId, state.id);
    if (!known)
        if (const CharCliWorldHooks* hooks = Hooks())
            hooks->agentCreate(state.id, state.def, state.defObject);
    return true;
}

bool CharCliWorldOnPlayerAgent(uint32_t playerId, AgentId agent) {
    if (!playerId || playerId >= AGENT_ID_LIMIT)
        return Drop("agent of player", playerId);
    if (!AgentIsValid(agent))
        return Drop("player's agent unknown:", agent);
    CharCliPlayerSetAgent(playerId, agent);
    return true;
}

// The player's agent must be known before this report: an agent other than the one
// CharCliAgentGetControlled returns is dropped, and the ready state stays false.
bool CharCliWorldOnAgentInit(AgentId agent) {
    CharCliContext* c = ICharCliContext();
    if (!AgentIsValid(agent) || agent != CharCliAgentGetControlled())
        return Drop("ready report of an agent not the player's:", agent);
    if (c->agentReady)
        return Drop("second ready report of agent", agent);
    // Set before the hook runs, so that CharCliWorldIsAgentReady already answers true inside it.
    c->agentReady = true;
    if (const CharCliWorldHooks* hooks = Hooks())
        hooks->agentInit(agent);
    return true;
}

bool CharCliWorldOnAgentRemove(AgentId agent) {
    if (!AgentIsValid(agent))
        return Drop("removal of unknown agent", agent);
    AgentRemove(agent);
    if (const CharCliWorldHooks* hooks = Hooks())
        hooks->agentRemove(agent);
    return true;
}

bool CharCliWorldIsEntered() {
    return ICharCliContext()->worldEntered;
}

bool CharCliWorldIsAgentReady() {
    return ICharCliContext()->agentReady;
}

// Calls none of the hooks, so whoever leaves the map must take down its own views. With both flags
// cleared, a transfer is dropped and a new map entry is accepted again.
void CharCliWorldLeave() {
    CharCliContext* c = ICharCliContext();
    c->worldEntered = false;
    c->agentReady = false;
    CharCliPlayerClearAll();
    CharCliSkillBarClearAll();
    CharCliBuffClearAll();
    CharCliMissionCounterClear();
    CharCliBundlesClear();
    CharCliMinionClear();
    CharCliObservedTeamsClear();
    CharCliEventReset();
    AgentDestroyAll(1);
    MissionCliSetPlayerId(0);
    MissionCliSetPlayerFlags(0);
    // These two values are the bounds CheckMap refuses, so no accepted server message can set them
    // and they mark the state of being in no map.
    MissionCliSetMap(MISSION_MAP_NONE);
    MissionCliSetMission(MISSION_NONE);
    MissionCliSetDistrict(-1, MISSION_LANGUAGES);
}
