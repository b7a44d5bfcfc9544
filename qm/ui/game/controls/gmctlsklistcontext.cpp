// The skill lists' remembered group states and the attribute bits they follow.
#include "qm/ui/game/controls/gmctlsklistcontext.h"

#include <map>
#include <tuple>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/const/constchar.h"
#include "qm/mission/cli/missioncli.h"

namespace {

// Remembers, per user of the skill lists, which groups are open, and broadcasts each change so
// that lists on screen can follow. Two paths write the state: the player's toggles, and attribute
// readings that open or close a group when its base rank leaves or returns to zero. Both work on
// s_users, indexed by SkillListContextGetUser, and a group without an entry has the state
// DefaultOpen gives it. SkillListContextLoad fills the attribute readings for a map and
// SkillListContextReset drops everything.
const unsigned HERO_ALL = 38;  // the "all heroes" hero index

using GroupKey = std::tuple<uint32_t, uint32_t, uint32_t>;  // preference type, sort method, group code
// The map holds only groups that were toggled or moved off their default. The bits record which
// attributes had a nonzero base rank when last read; all start clear, which agrees with the closed
// default of the deck kind's attribute groups.
struct UserState {
    std::map<GroupKey, bool> groups;
    uint32_t attributes[(CHAR_ATTRIBS + 31) / 32] = {};
};
UserState s_users[SKILL_LIST_USERS];

bool DefaultOpen(unsigned prefType, unsigned sortMethod, uint32_t groupCode) {
    return !(prefType == GM_CTL_SKILL_LIST_PREF_DECK && sortMethod == SKILL_LIST_SORT_ATTRIBUTE &&
             groupCode <= CHAR_ATTRIBS - 1);
}

void Broadcast(AgentId agent, const GroupKey& key, bool open) {
    SkillListGroupState note = {agent, std::get<0>(key), std::get<1>(key), std::get<2>(key), open ? 1u : 0u};
    FrameBroadcast(UI_MSG_SKILL_LIST_GROUP_STATE, &note, sizeof note);
}

// A missing entry that would equal the default is not stored. Otherwise it is added with the
// opposite value, so that the comparison below sees a change and the broadcast goes out.
void SetState(UserState& user, AgentId agent, const GroupKey& key, bool open) {
    auto found = user.groups.find(key);
    if (found == user.groups.end()) {
        if (open == DefaultOpen(std::get<0>(key), std::get<1>(key), std::get<2>(key)))
            return;
        found = user.groups.emplace(key, !open).first;
    }
    if (found->second == open)
        return;
    found->second = open;
    Broadcast(agent, key, open);
}

void UpdateAttribute(UserState& user, AgentId agent, unsigned attribute) {
    ASSERT(agent);
    const bool has = CharCliAttribGet(agent, attribute).baseRank != 0;
    uint32_t& word = user.attributes[attribute >> 5];
    const uint32_t bit = 1u << (attribute & 31);
    // Only a crossing of zero touches the group. A rank going from 3 to 4 returns here, so a group
    // the player closed by hand stays closed.
    if (((word & bit) != 0) == has)
        return;
    word = has ? word | bit : word & ~bit;
    SetState(user, agent, {GM_CTL_SKILL_LIST_PREF_DECK, SKILL_LIST_SORT_ATTRIBUTE, attribute}, has);
}

void Rebuild(AgentId agent) {
    const unsigned user = SkillListContextGetUser(agent);
    if (user == SKILL_LIST_USERS) {
        LogPrintf(LOG_WARNING, "SkillList: agent %u is neither the character nor a hero of the player", agent);
        return;
    }
    // The test comes before the decrement, so the unsigned counter runs from CHAR_ATTRIBS - 1 down
    // to 0 and the loop ends without using a wrapped index.
    for (unsigned a = CHAR_ATTRIBS; a-- > 0;)
        UpdateAttribute(s_users[user], agent, a);
}

// The user of a list, or SKILL_LIST_USERS (logged) when it keeps no state.
unsigned StateUser(AgentId agent, unsigned prefType, unsigned sortMethod, const char* what) {
    // These lists are expected to keep no state, so they return without a log line; an agent that
    // is no user is logged.
    if (!agent || prefType == GM_CTL_SKILL_LIST_PREF_NONE)
        return SKILL_LIST_USERS;
    ASSERT(prefType < GM_CTL_SKILL_LIST_PREF_TYPES);
    ASSERT(sortMethod < SKILL_LIST_SORT_METHODS);
    const unsigned user = SkillListContextGetUser(agent);
    if (user == SKILL_LIST_USERS)
        LogPrintf(LOG_WARNING, "SkillList: %s of agent %u, who is no user of the lists", what, agent);
    return user;
}

}  // namespace

unsigned SkillListContextGetUser(AgentId agent) {
    if (!agent)
        return SKILL_LIST_USERS;
    if (agent == CharCliAgentGetControlled())
        return 0;
    const CharCliHero* hero = CharCliHeroFindByAgent(agent);
    // Indices 0 to 37 become users 1 to 38, which keeps the result inside s_users; 38 stands for
    // all heroes and has no state of its own.
    if (!hero || hero->hero >= HERO_ALL)
        return SKILL_LIST_USERS;
    return hero->hero + 1;
}

bool SkillListContextGetState(AgentId agent, unsigned prefType, unsigned sortMethod, uint32_t groupCode) {
    const unsigned user = StateUser(agent, prefType, sortMethod, "a group state");
    if (user == SKILL_LIST_USERS)
        return true;
    const auto& groups = s_users[user].groups;
    auto found = groups.find({prefType, sortMethod, groupCode});
    return found == groups.end() ? DefaultOpen(prefType, sortMethod, groupCode) : found->second;
}

void SkillListContextToggleState(AgentId agent, unsigned prefType, unsigned sortMethod, uint32_t groupCode) {
    if (!agent || prefType == GM_CTL_SKILL_LIST_PREF_NONE) {
        LogPrintf(LOG_WARNING, "SkillList: a toggle of group %u in a list without a user or kind is refused",
                  groupCode);
        return;
    }
    const unsigned user = StateUser(agent, prefType, sortMethod, "a toggle");
    if (user == SKILL_LIST_USERS)
        return;
    const GroupKey key = {prefType, sortMethod, groupCode};
    auto& groups = s_users[user].groups;
    auto found = groups.find(key);
    // The default is stored first and then flipped, so the first toggle of a deck attribute group
    // without an entry stores open.
    if (found == groups.end())
        found = groups.emplace(key, DefaultOpen(prefType, sortMethod, groupCode)).first;
    found->second = !found->second;
    Broadcast(agent, key, found->second);
}

void SkillListContextOnMsg(AgentId agent, unsigned attribute) {
    // The number indexes the bit words in UpdateAttribute, so it has to be checked before going
    // there.
    if (attribute >= CHAR_ATTRIBS) {
        LogPrintf(LOG_WARNING, "SkillList: attribute %u of agent %u is none", attribute, agent);
        return;
    }
    const unsigned user = SkillListContextGetUser(agent);
    if (user == SKILL_LIST_USERS)
        return;
    UpdateAttribute(s_users[user], agent, attribute);
}

void SkillListContextOnPartyJoin(const SkillListPartyJoin& join) {
    if (!join.member) {
        LogPrintf(LOG_WARNING, "SkillList: a party join without its member");
        return;
    }
    if (join.member[1] == MissionCliGetPlayerId())
        Rebuild(join.member[0]);
}

void SkillListContextLoad() {
    if (AgentId controlled = CharCliAgentGetControlled())
        Rebuild(controlled);
    unsigned cursor = 0;
    while (const CharCliHero* hero = CharCliHeroEnum(&cursor))
        Rebuild(hero->agent);
}

void SkillListContextReset() {
    // Groups and attribute bits must go together. If a bit outlived its group entry, the next
    // reading of the same rank would see no change and leave the group at its closed default.
    for (UserState& user : s_users)
        user = UserState();
}
