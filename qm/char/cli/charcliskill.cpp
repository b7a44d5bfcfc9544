// The skill bars: what the server says of them, checked where it enters, the
// UI told of each change, and the requests that use and arrange the skills.
#include "qm/char/cli/charcliskill.h"

#include <cmath>
#include <iterator>

#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcliint.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/mission/cli/missioncli.h"

namespace {

// Keeps one skill bar per agent in the character context, updates it from the server's reports and
// broadcasts the changes to the UI. Reports are checked before they touch a bar, and a bar has to
// be set with CharCliSkillBarSetAll before other reports for its agent are accepted. A skill is
// named by its id and copy number together, as the same skill can fill several slots. Use requests
// mark a slot as pending until a recharge report clears it; the arranging requests change the
// local bar at once, without waiting for an answer.
const uint32_t SKILL_TYPE_INSTANT = 14, SKILL_TYPE_NONE = 0, SKILL_TYPE_PASSIVE = 17;

// The result points into the array itself, so don't keep it across an Add or a Clear.
CharCliSkillBar* Find(AgentId agent) {
    for (CharCliSkillBar& bar : ICharCliContext()->skillBars)
        if (bar.agent == agent)
            return &bar;
    return nullptr;
}

// Null for a hot key past the bar as well as for an agent without one, so callers can index and
// shift by hotKey once this is not null.
CharCliSkillBar* Slot(AgentId agent, unsigned hotKey) {
    return hotKey < CHAR_SKILL_HOTKEYS ? Find(agent) : nullptr;
}

void Broadcast(unsigned msg, const void* payload, unsigned bytes) {
    FrameBroadcast(msg, const_cast<void*>(payload), bytes);
}

void BarChanged(AgentId agent) {
    Broadcast(UI_MSG_SKILL_BAR, &agent, sizeof(agent));
}

// The copy numbers: each skill counts the equal ones before it.
void Recount(CharCliSkillBar* bar) {
    // Skills 5, 9, 5, 5 get the copies 0, 0, 1, 2. Empty slots stay at 0 and are not counted as
    // equal to each other.
    for (unsigned i = 0; i < CHAR_SKILL_HOTKEYS; ++i) {
        bar->copies[i] = 0;
        for (unsigned j = 0; j < i; ++j)
            bar->copies[i] += bar->skills[i] && bar->skills[j] == bar->skills[i];
    }
}

uint32_t Left(const CharCliSkillBar& bar, unsigned hotKey) {
    const uint32_t end = bar.rechargeEnd[hotKey];
    // 0 means no recharge and the endless value is no clock time, so both are returned before the
    // subtraction.
    if (!end || end == CHAR_SKILL_RECHARGE_ENDLESS)
        return end;
    // The signed difference survives the wrap of the millisecond clock: an end of 0x10 seen at
    // 0xfffffff0 gives 32 ms left. A time already past comes out negative and reads as 0.
    const int32_t left = (int32_t)(end - TimeGetMs());
    return left > 0 ? (uint32_t)left : 0;
}

void SetPending(CharCliSkillBar* bar, unsigned hotKey, bool pending) {
    const uint32_t bit = 1u << hotKey;
    // Raises a notice just for a real change; the bit is then known to differ, so the XOR below
    // sets it to the wanted state.
    if (((bar->pending & bit) != 0) == pending)
        return;
    bar->pending ^= bit;
    const CharCliSkillNotice notice = {bar->agent, bar->skills[hotKey], bar->copies[hotKey], pending};
    Broadcast(UI_MSG_SKILL_PENDING, &notice, sizeof(notice));
}

void Send(const uint32_t words[], unsigned count) {
    ICharCliSend(words, count);
}

}  // namespace

bool CharCliSkillBarHas(AgentId agent) {
    return Find(agent) != nullptr;
}

// Both outs are written in each case and must not be null. An empty slot on an existing bar gives
// skill 0 and true; false means no bar or no such hot key.
bool CharCliSkillBarGet(AgentId agent, unsigned hotKey, SkillId* skill, uint32_t* copy) {
    const CharCliSkillBar* bar = Slot(agent, hotKey);
    *skill = bar ? bar->skills[hotKey] : 0;
    *copy = bar ? bar->copies[hotKey] : 0;
    return bar != nullptr;
}

// An endless recharge comes back as CHAR_SKILL_RECHARGE_ENDLESS, which is not a duration to count
// down.
uint32_t CharCliSkillBarGetRechargeLeft(AgentId agent, unsigned hotKey) {
    const CharCliSkillBar* bar = Slot(agent, hotKey);
    return bar ? Left(*bar, hotKey) : 0;
}

uint32_t CharCliSkillBarGetShownAdrenaline(AgentId agent, unsigned hotKey) {
    const CharCliSkillBar* bar = Slot(agent, hotKey);
    return bar ? bar->adrenaline[hotKey] : 0;
}

bool CharCliSkillBarIsToggledOff(AgentId agent, unsigned hotKey) {
    const CharCliSkillBar* bar = Slot(agent, hotKey);
    return bar && (bar->toggledOff >> hotKey & 1);
}

bool CharCliSkillBarIsPending(AgentId agent, unsigned hotKey) {
    const CharCliSkillBar* bar = Slot(agent, hotKey);
    return bar && (bar->pending >> hotKey & 1);
}

bool CharCliSkillBarIsActiveHotkey(AgentId agent, unsigned hotKey) {
    const CharCliSkillBar* bar = Slot(agent, hotKey);
    return bar && bar->activeHotKey == hotKey;
}

bool CharCliSkillBarSetAll(AgentId agent, const SkillId skills[CHAR_SKILL_HOTKEYS]) {
    // The whole input is checked before anything is stored, so a refused bar leaves the agent's
    // old one as it was.
    for (unsigned i = 0; i < CHAR_SKILL_HOTKEYS; ++i)
        if (skills[i] >= SKILLS) {
            LogPrintf(LOG_WARNING, "CharCli: skill bar of agent %u with skill %u past the table dropped", agent,
                      skills[i]);
            return false;
        }
    if (!agent || agent >= AGENT_ID_LIMIT) {
        LogPrintf(LOG_WARNING, "CharCli: skill bar of agent %u dropped", agent);
        return false;
    }
    TArray<CharCliSkillBar>& bars = ICharCliContext()->skillBars;
    CharCliSkillBar* bar = Find(agent);
    if (!bar) {
        // The limit holds for new agents; a bar already listed is replaced even when the list is
        // full.
        if (bars.Count() >= CHAR_SKILL_BARS_MAX) {
            LogPrintf(LOG_WARNING, "CharCli: skill bar of agent %u past the bars' limit dropped", agent);
            return false;
        }
        bar = bars.Add();
    }
    *bar = {};
    // The reset above wiped the agent too, along with adrenaline, recharges and pending marks, so
    // it has to be set again.
    bar->agent = agent;
    // Zero would mean that the first hot key is active.
    bar->activeHotKey = CHAR_SKILL_HOTKEY_NONE;
    for (unsigned i = 0; i < CHAR_SKILL_HOTKEYS; ++i)
        bar->skills[i] = skills[i];
    // Counted before the broadcast, so that a listener reading the bar gets the new copy numbers.
    Recount(bar);
    BarChanged(agent);
    return true;
}

bool CharCliSkillBarOnRecharge(AgentId agent, SkillId skill, uint32_t copy, uint32_t ms) {
    if (ms > CHAR_SKILL_RECHARGE_ENDLESS) {
        // Past the endless value the time would run backwards on the clock.
        LogPrintf(LOG_WARNING, "CharCli: recharge of %u ms for skill %u dropped", ms, skill);
        return false;
    }
    CharCliSkillBar* bar = Find(agent);
    unsigned hotKey = 0;
    // Stops at the slot whose skill and copy both match, or runs to the end. Skill 0 never
    // matches, otherwise a report for it would land on an empty slot.
    while (bar && hotKey < CHAR_SKILL_HOTKEYS && !(skill && bar->skills[hotKey] == skill && bar->copies[hotKey] == copy))
        ++hotKey;
    if (!bar || hotKey == CHAR_SKILL_HOTKEYS) {
        LogPrintf(LOG_WARNING, "CharCli: recharge of skill %u copy %u, not on agent %u's bar, dropped", skill, copy,
                  agent);
        return false;
    }
    // The recharge report answers the use request, even when it brings 0 ms.
    SetPending(bar, hotKey, false);
    const float seconds = ms == CHAR_SKILL_RECHARGE_ENDLESS ? INFINITY : (float)ms / 1000;
    // The low bit is forced on because a stored 0 means no recharge, and the sum could wrap to
    // exactly that. It costs at most 1 ms: 5000 ms at clock 1000 ends at 6001. A report of 0 ms
    // stores 0 and ends a running recharge.
    bar->rechargeEnd[hotKey] = ms == CHAR_SKILL_RECHARGE_ENDLESS ? ms : ms ? (TimeGetMs() + ms) | 1 : 0;
    const CharCliSkillRecharge recharge = {agent, skill, copy, seconds, seconds};
    Broadcast(UI_MSG_SKILL_RECHARGE, &recharge, sizeof(recharge));
    return true;
}

bool CharCliSkillBarOnAdrenaline(AgentId agent, unsigned hotKey, uint32_t adrenaline) {
    CharCliSkillBar* bar = Slot(agent, hotKey);
    if (!bar || !bar->skills[hotKey]) {
        LogPrintf(LOG_WARNING, "CharCli: adrenaline of hot key %u, empty or not on agent %u's bar, dropped", hotKey,
                  agent);
        return false;
    }
    // Compared before the new value is stored; a fall or an equal value raises the general notice
    // but not the gain.
    const bool gained = adrenaline > bar->adrenaline[hotKey];
    bar->adrenaline[hotKey] = adrenaline;
    Broadcast(UI_MSG_SKILL_ADRENALINE, &agent, sizeof(agent));
    if (gained) {
        const struct {
            AgentId agent;
            float seconds;
        } gain = {agent, CHAR_SKILL_ADRENALINE_DECAY_SECONDS};
        Broadcast(UI_MSG_SKILL_ADRENALINE_GAINED, &gain, sizeof(gain));
    }
    return true;
}

bool CharCliSkillBarOnActive(AgentId agent, unsigned hotKey) {
    CharCliSkillBar* bar = Find(agent);
    // CHAR_SKILL_HOTKEY_NONE is let through and means that no skill is active any more; an empty
    // slot can't become active.
    if (!bar || hotKey > CHAR_SKILL_HOTKEY_NONE || (hotKey < CHAR_SKILL_HOTKEYS && !bar->skills[hotKey])) {
        LogPrintf(LOG_WARNING, "CharCli: active hot key %u of agent %u dropped", hotKey, agent);
        return false;
    }
    const unsigned old = bar->activeHotKey;
    if (old == hotKey)
        return true;
    // Stored before the notices, so a listener that asks back sees the new state. Going from hot
    // key 2 to 5 raises 2 with 0 first, then 5 with 1.
    bar->activeHotKey = hotKey;
    if (old < CHAR_SKILL_HOTKEYS) {
        const CharCliSkillNotice notice = {agent, bar->skills[old], bar->copies[old], 0};
        Broadcast(UI_MSG_SKILL_ACTIVE, &notice, sizeof(notice));
    }
    if (hotKey < CHAR_SKILL_HOTKEYS) {
        const CharCliSkillNotice notice = {agent, bar->skills[hotKey], bar->copies[hotKey], 1};
        Broadcast(UI_MSG_SKILL_ACTIVE, &notice, sizeof(notice));
    }
    return true;
}

// Drops the bars without a broadcast.
void CharCliSkillBarClearAll() {
    ICharCliContext()->skillBars.Clear();
}

// The tests run in a fixed order and the first that fails gives the result; nothing is changed or
// sent before all have passed.
unsigned CharCliSkillUse(AgentId agent, unsigned hotKey, AgentId target, bool report) {
    if (MissionCliGetMap() != MISSION_MAP_GAME)
        return CHAR_SKILL_USE_NOT_GAME_MAP;
    if (!agent || agent != CharCliAgentGetControlled() || CharCliControlledIsDead())
        return CHAR_SKILL_USE_NOT_CONTROLLED;
    CharCliSkillBar* bar = Slot(agent, hotKey);
    if (!bar || !bar->skills[hotKey])
        return CHAR_SKILL_USE_EMPTY;
    // Any non-zero value refuses the use, the endless one included.
    if (Left(*bar, hotKey))
        return CHAR_SKILL_USE_RECHARGING;
    const ConstSkill& record = ConstSkillGetData(bar->skills[hotKey]);
    if (record.type == SKILL_TYPE_NONE || record.type == SKILL_TYPE_PASSIVE)
        return CHAR_SKILL_USE_NOT_USABLE;
    // A slot already pending does not block another use: the request is sent again, just without a
    // second notice.
    SetPending(bar, hotKey, true);
    const uint32_t words[] = {record.type == SKILL_TYPE_INSTANT ? CHAR_C_SKILL_USE_INSTANT : CHAR_C_SKILL_USE,
                              bar->skills[hotKey], bar->copies[hotKey], target, report};
    Send(words, (unsigned)std::size(words));
    return CHAR_SKILL_USE_SENT;
}

unsigned CharCliSkillBarSetSlot(AgentId agent, unsigned hotKey, SkillId skill, uint32_t copy) {
    ASSERT(hotKey < CHAR_SKILL_HOTKEYS && skill < SKILLS);
    // Outside the outpost nothing is sent and the current map's value is returned. 0 comes back
    // after sending, and also for an agent without a bar.
    if (MissionCliGetMap() != MISSION_MAP_OUTPOST)
        return MissionCliGetMap();
    CharCliSkillBar* bar = Find(agent);
    if (!bar)
        return 0;
    const uint32_t words[] = {CHAR_C_SKILL_BAR_SET, agent, hotKey, skill, copy};
    Send(words, (unsigned)std::size(words));
    bar->skills[hotKey] = skill;
    bar->copies[hotKey] = copy;
    // Adrenaline, recharge and the toggled-off bit belonged to the skill that was here, so the new
    // one starts without them.
    bar->adrenaline[hotKey] = 0;
    bar->rechargeEnd[hotKey] = 0;
    bar->toggledOff &= ~(1u << hotKey);
    BarChanged(agent);
    return 0;
}

void CharCliSkillBarSwap(AgentId agent, unsigned hotKey1, unsigned hotKey2) {
    ASSERT(hotKey1 < CHAR_SKILL_HOTKEYS && hotKey2 < CHAR_SKILL_HOTKEYS);
    CharCliSkillBar* bar = Find(agent);
    if (!bar || hotKey1 == hotKey2 || (!bar->skills[hotKey1] && !bar->skills[hotKey2]))
        return;
    // Makes a the slot that holds a skill. With hot key 2 empty and 5 filled, a is 5 and b is 2,
    // and the message below is a move to slot 2.
    const unsigned a = bar->skills[hotKey1] ? hotKey1 : hotKey2, b = a == hotKey1 ? hotKey2 : hotKey1;
    if (bar->skills[b]) {
        // The message names the skills by their present places, so it has to be built before the
        // arrays are swapped.
        const uint32_t words[] = {CHAR_C_SKILL_BAR_SWAP, agent, bar->skills[a], bar->copies[a], bar->skills[b], bar->copies[b]};
        Send(words, (unsigned)std::size(words));
    } else {
        const uint32_t words[] = {CHAR_C_SKILL_BAR_MOVE, agent, bar->skills[a], bar->copies[a], b};
        Send(words, (unsigned)std::size(words));
    }
    auto swap = [](uint32_t* v, unsigned i, unsigned j) {
        const uint32_t t = v[i];
        v[i] = v[j];
        v[j] = t;
    };
    swap(bar->skills, a, b);
    // The copy number travels with its skill instead of being recounted, so the pair that a
    // recharge report is matched by still finds the same skill.
    swap(bar->copies, a, b);
    swap(bar->adrenaline, a, b);
    swap(bar->rechargeEnd, a, b);
    // Both bits are read before the mask clears them, then each is put back at the other's place:
    // with a 1 and b 3, a word of 0x2 becomes 0x8.
    const uint32_t bitA = bar->toggledOff >> a & 1, bitB = bar->toggledOff >> b & 1;
    bar->toggledOff = (bar->toggledOff & ~(1u << a | 1u << b)) | bitA << b | bitB << a;
    const uint32_t pendA = bar->pending >> a & 1, pendB = bar->pending >> b & 1;
    bar->pending = (bar->pending & ~(1u << a | 1u << b)) | pendA << b | pendB << a;
    BarChanged(agent);
}
