// The agents' attributes and attribute points, and the raises and lowers the
// player asks for, applied to the copy here before the services answer.
#include "qm/char/cli/charcliattrib.h"

#include <iterator>
#include <map>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcliint.h"
#include "qm/const/constchar.h"

namespace {

// Indexed by rank - 1: the step from 7 to 8 costs STEP_COSTS[7], 9 points, and all twelve steps
// together 97.
const uint32_t STEP_COSTS[CHAR_ATTRIB_RANK_MAX] = {1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20};

// One agent's copy. The arrays are indexed by attribute; order says which attributes are listed
// and in what sequence, as bytes, so CHAR_ATTRIBS may not pass 256.
struct Attribs {
    CharCliAttrib records[CHAR_ATTRIBS] = {};
    bool buyable[CHAR_ATTRIBS] = {};
    std::vector<uint8_t> order;
    uint32_t avail = 0, total = 0;
};
std::map<AgentId, Attribs> s_agents;
uint32_t s_changes = 0;

// The costs follow from the rank, not the level: a buyable rank 7 refunds 7 and asks 9 for the
// next, rank 12 refunds 20 and offers none (-1).
CharCliAttrib Derive(uint32_t attribute, uint32_t baseRank, int32_t level, bool buyable) {
    CharCliAttrib a = {attribute, baseRank, level, CharCliAttribStepCost(baseRank), -1};
    if (buyable && baseRank < CHAR_ATTRIB_RANK_MAX)
        a.nextCost = (int32_t)CharCliAttribStepCost(baseRank + 1);
    return a;
}

void NoteChanged(AgentId agent, const CharCliAttrib& a) {
    CharCliAttribNote note = {agent, &a};
    FrameBroadcast(UI_MSG_ATTRIB_CHANGED, &note, sizeof note);
}

void NotePoints(unsigned msg, AgentId agent, uint32_t points) {
    uint32_t note[] = {agent, points};
    FrameBroadcast(msg, note, sizeof note);
}

bool ValidAgent(AgentId agent, const char* what) {
    if (agent && agent < AGENT_ID_LIMIT)
        return true;
    LogPrintf(LOG_WARNING, "CharCli: %s of agent %u refused", what, agent);
    return false;
}

// A step of one rank, applied here and sent.
void Step(AgentId agent, unsigned attribute, int delta, uint32_t command) {
    Attribs& a = s_agents[agent];
    CharCliAttrib& r = a.records[attribute];
    // Both amounts belong to the old rank, so the points move before Derive replaces the record.
    // Raising from 7 spends 9, and the new record refunds the same 9. The callers have checked
    // that the step is possible and paid for.
    if (delta > 0)
        a.avail -= (uint32_t)r.nextCost;
    else
        a.avail += r.refund;
    // The level moves along with the rank, so what effects add is kept: rank 5 at level 7 becomes
    // rank 6 at level 8.
    r = Derive(attribute, r.baseRank + delta, r.level + delta, a.buyable[attribute]);
    NoteChanged(agent, r);
    NotePoints(UI_MSG_ATTRIB_POINTS_AVAIL, agent, a.avail);
    const uint32_t words[] = {command, agent, ++s_changes, attribute};
    ICharCliSend(words, (unsigned)std::size(words));
}

}  // namespace

uint32_t CharCliAttribStepCost(uint32_t rank) {
    return rank >= 1 && rank <= CHAR_ATTRIB_RANK_MAX ? STEP_COSTS[rank - 1] : 0;
}

CharCliAttrib CharCliAttribGet(AgentId agent, unsigned attribute) {
    ASSERT(attribute < CHAR_ATTRIBS);
    auto found = s_agents.find(agent);
    return found == s_agents.end() ? CharCliAttrib{attribute, 0, 0, 0, -1} : found->second.records[attribute];
}

const CharCliAttrib* CharCliAttribEnum(AgentId agent, unsigned* cursor) {
    ASSERT(cursor);
    auto found = s_agents.find(agent);
    if (found == s_agents.end() || *cursor >= found->second.order.size())
        return nullptr;
    // The cursor moves only on a hit. The pointer goes into the store, so later changes show
    // through it and CharCliAttribReset ends its life.
    return &found->second.records[found->second.order[(*cursor)++]];
}

uint32_t CharCliAttribGetPointsAvail(AgentId agent) {
    auto found = s_agents.find(agent);
    return found == s_agents.end() ? 0 : found->second.avail;
}

uint32_t CharCliAttribGetPointsTotal(AgentId agent) {
    auto found = s_agents.find(agent);
    return found == s_agents.end() ? 0 : found->second.total;
}

bool CharCliAttribSetList(AgentId agent, uint32_t avail, uint32_t total, unsigned count,
                          const CharCliAttribState states[]) {
    if (!ValidAgent(agent, "attribute list"))
        return false;
    bool seen[CHAR_ATTRIBS] = {};
    // The whole list is checked before anything is stored, so a refused one leaves the old list
    // and points as they were. The range test comes first because seen is indexed by the
    // attribute.
    for (unsigned i = 0; i < count; ++i) {
        const CharCliAttribState& s = states[i];
        if (s.attribute >= CHAR_ATTRIBS || seen[s.attribute] || s.baseRank > CHAR_ATTRIB_RANK_MAX) {
            LogPrintf(LOG_WARNING, "CharCli: attribute list of agent %u refused: attribute %u at rank %u", agent,
                      s.attribute, s.baseRank);
            return false;
        }
        seen[s.attribute] = true;
    }
    Attribs& a = s_agents[agent];
    // seen now marks the new list, so an empty list drops everything. A record is blanked before
    // its note, so a receiver reading it finds rank 0.
    for (uint8_t left : a.order) {
        if (seen[left])
            continue;
        a.records[left] = {left, 0, 0, 0, -1};
        a.buyable[left] = false;
        uint32_t note[] = {agent, left};
        FrameBroadcast(UI_MSG_ATTRIB_LEFT, note, sizeof note);
    }
    a.order.clear();
    for (unsigned i = 0; i < count; ++i) {
        const CharCliAttribState& s = states[i];
        a.order.push_back((uint8_t)s.attribute);
        a.buyable[s.attribute] = (s.flags & CHAR_ATTRIB_FLAG_BUYABLE) != 0;
        a.records[s.attribute] = Derive(s.attribute, s.baseRank, s.level, a.buyable[s.attribute]);
        NoteChanged(agent, a.records[s.attribute]);
    }
    // Points are announced only when they differ, and after the attributes: receivers of
    // UI_MSG_ATTRIB_CHANGED above still read the old points, while in Step they read the new.
    if (a.avail != avail)
        NotePoints(UI_MSG_ATTRIB_POINTS_AVAIL, agent, a.avail = avail);
    if (a.total != total)
        NotePoints(UI_MSG_ATTRIB_POINTS_TOTAL, agent, a.total = total);
    return true;
}

bool CharCliAttribSet(AgentId agent, unsigned attribute, uint32_t value) {
    if (!agent || agent >= AGENT_ID_LIMIT || attribute >= CHAR_ATTRIBS || value > CHAR_ATTRIB_RANK_MAX) {
        LogPrintf(LOG_WARNING, "CharCli: attribute %u of agent %u refused", attribute, agent);
        return false;
    }
    Attribs& a = s_agents[agent];
    CharCliAttrib& r = a.records[attribute];
    bool listed = false;
    for (uint8_t at : a.order)
        listed |= at == attribute;
    if (listed && r.baseRank == value && r.level == (int32_t)value)
        return true;
    if (!listed)
        a.order.push_back((uint8_t)attribute);
    a.buyable[attribute] = true;
    r = Derive(attribute, value, (int32_t)value, true);
    NoteChanged(agent, r);
    return true;
}

void CharCliAttribRequestLower(AgentId agent, unsigned attribute) {
    ASSERT(attribute < CHAR_ATTRIBS);
    // An agent without a copy reads as rank 0 and stops here, before Step would create one. A rank
    // that is not buyable can still be given back.
    if (CharCliAttribGet(agent, attribute).baseRank > 0)
        Step(agent, attribute, -1, CHAR_C_ATTRIB_LOWER);
}

void CharCliAttribRequestRaise(AgentId agent, unsigned attribute) {
    ASSERT(attribute < CHAR_ATTRIBS);
    const int32_t cost = CharCliAttribGet(agent, attribute).nextCost;
    // The first test shuts out -1 before the cast, the second keeps avail from wrapping in Step:
    // at rank 7 with 8 points nothing happens, as the step costs 9.
    if (cost > 0 && (uint32_t)cost <= CharCliAttribGetPointsAvail(agent))
        Step(agent, attribute, 1, CHAR_C_ATTRIB_RAISE);
}

void CharCliAttribReset() {
    s_agents.clear();
}
