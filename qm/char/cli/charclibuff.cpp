// The buff store: per agent the buffs on it, the buffs it maintains, its
// counter and its morale, each change raised to the UI.
#include "qm/char/cli/charclibuff.h"

#include <cmath>

#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcliint.h"

namespace {

TArray<CharCliBuffAgent>& Agents() {
    return ICharCliContext()->buffs.agents;
}

// Null for an agent nothing has been stored for; the readers turn that into an empty list, counter
// 0 or neutral morale.
CharCliBuffAgent* Find(AgentId agent) {
    for (CharCliBuffAgent& a : Agents())
        if (a.agent == agent)
            return &a;
    return nullptr;
}

// The setters come here only after their id checks, so a message with bad ids leaves no entry. A
// new one starts at the values the getters give for an unknown agent.
CharCliBuffAgent* FindOrAdd(AgentId agent) {
    if (CharCliBuffAgent* a = Find(agent))
        return a;
    CharCliBuffAgent* a = Agents().Add();
    a->agent = agent;
    a->counter = 0;
    a->morale = CHAR_MORALE_NEUTRAL;
    return a;
}

bool AgentOk(AgentId agent, const char* what) {
    if (agent && agent < AGENT_ID_LIMIT)
        return true;
    LogPrintf(LOG_ERROR, "CharCli: %s of agent %u refused", what, agent);
    return false;
}

// The skill must stay below both the table's size and CHAR_BUFF_ID_LIMIT, the buff id below the
// latter; 0 is refused for both.
bool IdsOk(AgentId agent, SkillId skill, uint32_t buffId, const char* what) {
    if (!AgentOk(agent, what))
        return false;
    if (skill && skill < SKILLS && skill < CHAR_BUFF_ID_LIMIT && buffId && buffId < CHAR_BUFF_ID_LIMIT)
        return true;
    LogPrintf(LOG_ERROR, "CharCli: %s of skill %u, buff %u on agent %u refused", what, skill, buffId, agent);
    return false;
}

bool DurationOk(float duration, uint32_t buffId) {
    // Positive infinity would pass the second test and needs the first; 0 passes both, as it means
    // untimed.
    if (std::isfinite(duration) && duration >= 0)
        return true;
    LogPrintf(LOG_ERROR, "CharCli: buff %u with a duration that is not a time refused", buffId);
    return false;
}

// Count() stands for not found, which callers must test before they index.
template <typename T>
unsigned IndexOf(const TArray<T>& buffs, uint32_t buffId) {
    for (unsigned i = 0; i < buffs.Count(); ++i)
        if (buffs[i].buffId == buffId)
            return i;
    return buffs.Count();
}

// The cursor is a plain index, so a removal between two calls can make the walk miss a buff. At
// the end neither cursor nor out is changed.
template <typename T>
bool Enum(const TArray<T>* buffs, unsigned* cursor, T* out) {
    ASSERT(cursor && out);
    if (!buffs || *cursor >= buffs->Count())
        return false;
    *out = (*buffs)[(*cursor)++];
    return true;
}

}  // namespace

bool CharCliBuffEnumTarget(AgentId agent, unsigned* cursor, CharCliTargetBuff* out) {
    const CharCliBuffAgent* a = Find(agent);
    return Enum(a ? &a->targets : nullptr, cursor, out);
}

bool CharCliBuffEnumSource(AgentId agent, unsigned* cursor, CharCliSourceBuff* out) {
    const CharCliBuffAgent* a = Find(agent);
    return Enum(a ? &a->sources : nullptr, cursor, out);
}

uint32_t CharCliAgentGetCounter(AgentId agent) {
    const CharCliBuffAgent* a = Find(agent);
    return a ? a->counter : 0;
}

int32_t CharCliAgentGetMorale(AgentId agent) {
    const CharCliBuffAgent* a = Find(agent);
    return a ? a->morale : CHAR_MORALE_NEUTRAL;
}

bool CharCliBuffAddTarget(AgentId agent, const CharCliTargetBuff& buff) {
    if (!IdsOk(agent, buff.skill, buff.buffId, "buff") || !DurationOk(buff.duration, buff.buffId))
        return false;
    CharCliBuffAgent* a = FindOrAdd(agent);
    if (IndexOf(a->targets, buff.buffId) < a->targets.Count()) {
        LogPrintf(LOG_ERROR, "CharCli: buff %u on agent %u came twice; the second refused", buff.buffId, agent);
        return false;
    }
    // The copy takes the time of arrival when the message gave none, and the note points at it, so
    // receivers see the start as stored. It is a local, so the pointer must not be kept.
    CharCliTargetBuff kept = buff;
    if (!kept.startMs)
        kept.startMs = TimeGetMs();
    a->targets.Add(kept);
    CharCliBuffAddedNote note = {agent, &kept};
    FrameBroadcast(UI_MSG_BUFF_ADDED, &note, sizeof(note));
    return true;
}

bool CharCliBuffExtend(uint32_t buffId, int32_t value, float duration) {
    if (!DurationOk(duration, buffId))
        return false;
    // The call names no agent, so the lists are searched in turn and the first holder is the one
    // changed.
    for (CharCliBuffAgent& a : Agents()) {
        const unsigned i = IndexOf(a.targets, buffId);
        if (i == a.targets.Count())
            continue;
        a.targets[i].value = value;
        a.targets[i].duration = duration;
        // The new duration counts from now: a 10 s buff begun at 1000 ms and given a duration of 5
        // s at 8000 ms runs to 13000 ms.
        a.targets[i].startMs = TimeGetMs();
        CharCliBuffExtended note = {buffId, value, duration};
        FrameBroadcast(UI_MSG_BUFF_EXTENDED, &note, sizeof(note));
        return true;
    }
    LogPrintf(LOG_ERROR, "CharCli: extension of buff %u, which no agent holds, refused", buffId);
    return false;
}

bool CharCliBuffRemoveTarget(AgentId agent, uint32_t buffId) {
    CharCliBuffAgent* a = Find(agent);
    // Without an entry for the agent i is only a filler; the test below looks at a first and so
    // never reaches its list.
    const unsigned i = a ? IndexOf(a->targets, buffId) : 0;
    if (!a || i == a->targets.Count()) {
        LogPrintf(LOG_ERROR, "CharCli: removal of buff %u, which agent %u does not hold, refused", buffId, agent);
        return false;
    }
    a->targets.RemoveAt(i);
    // The id itself travels in the pointer with size 0; receivers must not dereference it.
    FrameBroadcast(UI_MSG_BUFF_REMOVED, (void*)(uintptr_t)buffId, 0);
    return true;
}

bool CharCliBuffAddSource(AgentId agent, const CharCliSourceBuff& buff) {
    if (!IdsOk(agent, buff.skill, buff.buffId, "maintained buff") || !AgentOk(buff.target, "maintained buff's target"))
        return false;
    CharCliBuffAgent* a = FindOrAdd(agent);
    if (IndexOf(a->sources, buff.buffId) < a->sources.Count()) {
        LogPrintf(LOG_ERROR, "CharCli: maintained buff %u of agent %u came twice; the second refused", buff.buffId,
                  agent);
        return false;
    }
    a->sources.Add(buff);
    // Nothing was filled in as in CharCliBuffAddTarget, so the note points at the stored entry,
    // the last one.
    CharCliUpkeepAddedNote note = {agent, &a->sources[a->sources.Count() - 1]};
    FrameBroadcast(UI_MSG_UPKEEP_ADDED, &note, sizeof(note));
    return true;
}

// Ends the maintainer's side only; the buff on the target stays until CharCliBuffRemoveTarget is
// called for it.
bool CharCliBuffRemoveSource(AgentId agent, uint32_t buffId) {
    CharCliBuffAgent* a = Find(agent);
    const unsigned i = a ? IndexOf(a->sources, buffId) : 0;
    if (!a || i == a->sources.Count()) {
        LogPrintf(LOG_ERROR, "CharCli: end of maintained buff %u, which agent %u does not hold, refused", buffId,
                  agent);
        return false;
    }
    a->sources.RemoveAt(i);
    uint32_t note[2] = {agent, buffId};
    FrameBroadcast(UI_MSG_UPKEEP_REMOVED, note, sizeof(note));
    return true;
}

bool CharCliAgentSetCounter(AgentId agent, uint32_t counter) {
    if (!AgentOk(agent, "counter"))
        return false;
    FindOrAdd(agent)->counter = counter;
    uint32_t note[2] = {agent, counter};
    FrameBroadcast(UI_MSG_AGENT_COUNTER, note, sizeof(note));
    return true;
}

bool CharCliAgentSetMorale(AgentId agent, int32_t morale) {
    if (!AgentOk(agent, "morale"))
        return false;
    FindOrAdd(agent)->morale = morale;
    // The cast keeps the bits: -1 travels as 0xFFFFFFFF and has to be read back as signed.
    uint32_t note[2] = {agent, (uint32_t)morale};
    FrameBroadcast(UI_MSG_AGENT_MORALE, note, sizeof(note));
    return true;
}

// Drops counters and morale with the buffs and raises no note; the getters fall back to 0 and
// CHAR_MORALE_NEUTRAL.
void CharCliBuffClearAll() {
    Agents().Clear();
}
