// The characters of the map as the server describes them, by agent id.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliint.h"
#include "qm/mission/cli/missioncli.h"

namespace {

// The agent id is the index into the array. Null means either an id past its end or a slot without
// a record, so callers need one test for both.
CharCliAgentData* Find(AgentId agent) {
    const TArray<CharCliAgentData*>& agents = ICharCliContext()->agents;
    return agent < agents.Count() ? agents[agent] : nullptr;
}

}  // namespace

// The arrays hold plain pointers that the context owns. Forgotten agents leave null entries
// behind, which delete accepts.
CharCliContext::~CharCliContext() {
    for (CharCliAgentData* data : agents)
        delete data;
    for (CharCliEventRecord* record : eventRecords)
        delete record;
}

// Replaces the whole record, so fields left zero in the argument wipe what was held. Nothing
// changes when the id or name is refused.
bool CharCliAgentSet(AgentId agent, const CharCliAgentRecord& record) {
    if (!agent || agent >= AGENT_ID_LIMIT || (record.name && !TextValidateCoded(record.name))) {
        LogPrintf(LOG_ERROR, "CharCli: refused the character of agent %u", agent);
        return false;
    }
    TArray<CharCliAgentData*>& agents = ICharCliContext()->agents;
    // Grows the array just far enough: with 3 entries and agent 7 it gets 8, and slots 3 to 7 are
    // set to null. Find and the deleting loops rely on unused slots being null.
    if (agents.Count() <= agent) {
        const unsigned old = agents.Count();
        agents.SetCount(agent + 1);
        for (unsigned i = old; i <= agent; ++i)
            agents[i] = nullptr;
    }
    CharCliAgentData*& data = agents[agent];
    // An existing record is refilled in place, so its address stays the same until the agent is
    // forgotten or all are cleared.
    if (!data)
        data = new CharCliAgentData;
    data->name.Clear();
    if (record.name)
        data->name.Append(record.name, StrLen(record.name) + 1);
    data->hasAppearance = record.hasAppearance;
    data->appearance = record.appearance;
    for (unsigned i = 0; i < CHAR_EQUIP_SLOTS; ++i) {
        data->equipModel[i] = record.equipModel[i];
        data->equipColor[i] = record.equipColor[i];
    }
    for (unsigned i = 0; i < CHAR_PROPS; ++i)
        data->props[i] = record.props[i];
    data->ownList = record.ownList;
    return true;
}

bool CharCliAgentSetName(AgentId agent, const wchar_t codedName[]) {
    if (!agent || agent >= AGENT_ID_LIMIT || !codedName || !TextValidateCoded(codedName)) {
        LogPrintf(LOG_ERROR, "CharCli: refused the name of agent %u", agent);
        return false;
    }
    // A name may arrive before its character. An empty record is then made to hold it, and a later
    // CharCliAgentSet replaces that name too.
    if (!Find(agent)) {
        CharCliAgentRecord record = {};
        if (!CharCliAgentSet(agent, record))
            return false;
    }
    // Looked up again because the record may only just have been made.
    TArray<wchar_t>& name = Find(agent)->name;
    name.Clear();
    name.Append(codedName, StrLen(codedName) + 1);
    // Sent after the name is stored, so a listener that asks for it gets the new one.
    uint32_t named[1] = {agent};
    FrameBroadcast(UI_MSG_AGENT_NAME_CHANGED, named, sizeof(named));
    return true;
}

// Makes no record: an unknown agent or a slot out of range is ignored without a log line.
void CharCliAgentSetHeld(AgentId agent, unsigned slot, uint32_t item) {
    if (CharCliAgentData* data = Find(agent); data && slot < CHAR_PROPS)
        data->props[slot] = item;
}

void CharCliAgentForget(AgentId agent) {
    TArray<CharCliAgentData*>& agents = ICharCliContext()->agents;
    if (agent < agents.Count()) {
        delete agents[agent];
        // The slot is emptied but the array keeps its length, since the other agents are found by
        // their index.
        agents[agent] = nullptr;
    }
}

void CharCliAgentClearAll() {
    TArray<CharCliAgentData*>& agents = ICharCliContext()->agents;
    for (CharCliAgentData* data : agents)
        delete data;
    agents.Clear();
}

// Prefers the coded name held for the agent, then the plain name of the player it belongs to,
// encoded as a literal, and last an empty literal.
const wchar_t* CharCliAgentGetName(AgentId agent) {
    if (const CharCliAgentData* data = Find(agent); data && data->name.Count())
        return data->name.Ptr();
    if (const wchar_t* name = CharCliPlayerGetName(CharCliAgentGetPlayer(agent)))
        return TextEncodeLiteral(name);
    return TextEncodeLiteral(L"");  // no string names an unknown character yet
}

// The pointer leads into the held record and dies with it, on a forget or a clearing.
const CharCliAppearanceSummary* CharCliAgentGetAppearance(AgentId agent) {
    const CharCliAgentData* data = Find(agent);
    return data && data->hasAppearance ? &data->appearance : nullptr;
}

uint32_t CharCliAgentGetEquipModel(AgentId agent, unsigned slot) {
    const CharCliAgentData* data = Find(agent);
    return data && slot < CHAR_EQUIP_SLOTS ? data->equipModel[slot] : 0;
}

uint32_t CharCliAgentGetEquipColor(AgentId agent, unsigned slot) {
    const CharCliAgentData* data = Find(agent);
    return data && slot < CHAR_EQUIP_SLOTS ? data->equipColor[slot] : 0;
}

uint32_t CharCliAgentGetProp(AgentId agent, unsigned prop) {
    const CharCliAgentData* data = Find(agent);
    return data && prop < CHAR_PROPS ? data->props[prop] : 0;
}

bool CharCliIsInOwnList(AgentId agent) {
    const CharCliAgentData* data = Find(agent);
    return data && data->ownList;
}

uint32_t CharCliAgentGetPlayer(AgentId agent) {
    // Players whose agent is not yet named hold 0, so without this test agent 0 would match one of
    // them.
    if (!agent)
        return 0;
    for (const CharCliPlayer& player : ICharCliContext()->players)
        if (player.agent == agent)
            return player.id;
    return 0;
}

unsigned CharCliAgentGetRelation(AgentId agent) {
    const uint32_t team = AgentGetTeamToken(agent);
    // Settles every agent outside the player's team: animals by their team token, those without a
    // team as neutral, the rest as hostile. An agent without a team stays neutral even when the
    // player has none either.
    const AgentId own = CharCliPlayerGetAgent(MissionCliGetPlayerId());
    // A character without team belongs to no one's team, the player's neither.
    if (team == AGENT_TEAM_NONE || team != AgentGetTeamToken(own))
        return team == CHAR_TEAM_ANIMALS ? CHAR_RELATION_ANIMAL
               : team == AGENT_TEAM_NONE ? CHAR_RELATION_NEUTRAL
                                          : CHAR_RELATION_HOSTILE;
    const uint32_t flags = CharCliAgentGetClassData(agent).flags;
    // From here on the agent shares the player's team. The order decides when several marks apply:
    // players, heroes and henchmen first, then special idles, then spirits, with minion for what
    // remains.
    if (CharCliAgentGetPlayer(agent) || (flags & (CHAR_CLASS_HERO | CHAR_CLASS_HENCHMAN)))
        return CHAR_RELATION_ALLY;
    if (flags & CHAR_CLASS_SPECIAL_IDLES)
        return CHAR_RELATION_NEUTRAL;
    return flags & CHAR_CLASS_MINION_SPIRIT ? CHAR_RELATION_SPIRIT : CHAR_RELATION_MINION;
}

const wchar_t* CharCliControlledGetName() {
    return CharCliPlayerGetName(MissionCliGetPlayerId());
}
