/*
 * Offers the player unlocks from a figure and carries them out against a balance of reward points.
 * Tick sends the offer of the stage last asked for: heroes, skills, the account name or item
 * components. Answer then reads the client's choice, either from an interact value that packs the
 * kind of unlock with an id, or from a transaction, which it passes to UnlockComponent. Heroes and
 * components are paid from the same m_points, and each payment sends the new balance.
 */
#include "tools/standin/servers/siunlock.h"

#include <iterator>
#include <vector>

#include "tools/standin/servers/sibuff.h"
#include "tools/standin/servers/sifeatures.h"
#include "tools/standin/servers/siitem.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_NPC_INTERACT = 0x41,
    C_ACCOUNT_NAME_SET = 0x54,
    S_TRANSACT_DONE = 0xcd,
    S_TRANSACT_REFUSED = 0xc7,
    S_VENDOR_OFFER = 0x299,
    S_HERO_OFFER = 0x323,
    S_SKILL_UNLOCK_PART = 0x324,
    S_SKILL_UNLOCK_END = 0x325,
    S_SKILL_UNLOCKED = 0x326,
    C_TRANSACT = 0x50,
    C_TRANSACT_QUANTITIES = 0x53,
    S_ITEM_UNLOCK_LIST = 0x3d0,
    S_COMPONENT_UNLOCKED = 0x3d1,
    S_COMPONENT_DETAIL = 0x3d2,
};
const uint32_t v = MSG_FIELD_U32;
const uint32_t SERVICE_ACCOUNT_NAME = 0, SERVICE_UNLOCK_HERO = 14, SERVICE_UNLOCK_ITEM = 15, SERVICE_UNLOCK_SKILL = 16;
// The top byte is the number of the matching service: 0x0E is 14, 0x0F is 15 and 0x10 is 16.
// INTERACT_KIND masks that byte out of a value.
const uint32_t UNLOCK_HERO = 0x0E000000, UNLOCK_ITEM = 0x0F000000, UNLOCK_SKILL = 0x10000000, INTERACT_KIND = 0xFF000000;
const unsigned IDS = 16, NAME_CHARS = 20;
const uint32_t REFUSED_CODE = 4;  // the vendor cannot do that now
const uint32_t TYPE_COMPONENT = 8, PROFESSION_NONE = 11, ICON_COMPONENT = ITEM_ICON_FILE_FIRST + 4;
struct Component {
    uint32_t id, profession, cost, target;
    const wchar_t* name;
};
// A cost of 0 marks a component that cannot be bought here, as UnlockComponent refuses it.
const Component COMPONENTS[] = {
    {UNLOCK_RUNE_OWN, 1, 200, 0, L"Rune of Vigor"},          {UNLOCK_RUNE_ANY, 0, 0, 0, L"Rune of Warding"},
    {UNLOCK_RUNE_OTHER, 3, 3000, 0, L"Rune of Storms"},      {UNLOCK_POMMEL, PROFESSION_NONE, 1000, 27, L"Sword Pommel"},
    {UNLOCK_RUNE_UNLOCKED, 1, 0, 0, L"Rune of Vigor"},
};
// Returns a pointer into the constant table, or null for an id without a row.
const Component* FindComponent(uint32_t id) {
    for (const Component& c : COMPONENTS)
        if (c.id == id)
            return &c;
    return nullptr;
}
void SendComponent(Conn* conn, const Component& c) {
    ItemSendKnown(conn, c.id, TYPE_COMPONENT, 1, ICON_COMPONENT, 0, c.profession, c.name);
    Send(conn, MsgBuilder(S_COMPONENT_DETAIL).V(c.id).V(c.cost).V(c.target));
}
// The list has 16 slots but the count is the vector's full size, so ids must hold at most IDS
// entries. Part has the same limit.
void ComponentList(Conn* conn, const std::vector<uint32_t>& ids) {
    MsgBuilder list(S_ITEM_UNLOCK_LIST);
    list.V(SERVICE_UNLOCK_ITEM).V((uint32_t)ids.size());
    for (unsigned i = 0; i < IDS; ++i)
        list.V(i < ids.size() ? ids[i] : 0);
    Send(conn, list);
}
const uint32_t STAT_REWARD_POINTS = 11, HERO_UNLOCKED = 0x2;
// {hero, profession, flags}
const uint32_t HEROES_OFFERED[][3] = {{1, 1, 0}, {2, 2, HERO_UNLOCKED}, {30, 3, 0}, {38, 1, 0}};

// Names only the service and the figure; the item slots stay empty because the choices come in
// messages of their own.
void Offer(Conn* conn, uint32_t service, uint32_t agent) {
    MsgBuilder offer(S_VENDOR_OFFER);
    offer.V(service).V(agent).V(0).V(1).V(0).V(0).V(0);
    for (unsigned i = 0; i < IDS; ++i)
        offer.V(0);
    Send(conn, offer);
}

void Part(Conn* conn, uint32_t list, const std::vector<uint32_t>& skills) {
    MsgBuilder part(S_SKILL_UNLOCK_PART);
    part.V(list).V((uint32_t)skills.size());
    for (unsigned i = 0; i < IDS; ++i)
        part.V(i < skills.size() ? skills[i] : 0);
    Send(conn, part);
}

}  // namespace

void UnlockClientDefs(Defs* defs) {
    const uint32_t name[] = {C_ACCOUNT_NAME_SET, v, MsgFieldText(NAME_CHARS)};
    defs->Add(name, (unsigned)std::size(name));
}

void UnlockServerDefs(Defs* defs) {
    const uint32_t hero[] = {S_HERO_OFFER, v, v, v, v, v, v};
    std::vector<uint32_t> part = {S_SKILL_UNLOCK_PART, v, v};
    part.insert(part.end(), IDS, v);
    const uint32_t end[] = {S_SKILL_UNLOCK_END};
    const uint32_t unlocked[] = {S_SKILL_UNLOCKED, v};
    std::vector<uint32_t> list = {S_ITEM_UNLOCK_LIST, v, v};
    list.insert(list.end(), IDS, v);
    const uint32_t replaced[] = {S_COMPONENT_UNLOCKED, v, v, v};
    const uint32_t detail[] = {S_COMPONENT_DETAIL, v, v, v};
    defs->Add(list.data(), (unsigned)list.size());
    defs->Add(replaced, (unsigned)std::size(replaced));
    defs->Add(detail, (unsigned)std::size(detail));
    defs->Add(hero, (unsigned)std::size(hero));
    defs->Add(part.data(), (unsigned)part.size());
    defs->Add(end, (unsigned)std::size(end));
    defs->Add(unlocked, (unsigned)std::size(unlocked));
}

// Stages are numbered from 1 and only the newest is offered: if the request goes from 1 to 3
// between two ticks, stage 2 is skipped.
void Unlocker::Tick(Conn* conn, bool entered, uint32_t agent, const std::function<void(const std::string&)>& step) {
    if (!entered || m_asked <= m_offered)
        return;
    m_offered = m_asked;
    switch (m_offered) {
    case 1:
        Send(conn, BuffStat(STAT_REWARD_POINTS, m_points));
        Send(conn, FeatureMsg(5, FEATURE_SLOT_COUNT, 2));
        Send(conn, FeatureMsg(2, FEATURE_SLOT_COUNT, 1));
        Offer(conn, SERVICE_UNLOCK_HERO, agent);
        for (const auto& hero : HEROES_OFFERED)
            Send(conn, MsgBuilder(S_HERO_OFFER).V(0).V(hero[0]).V(hero[1]).V(0).V(0).V(hero[2]));
        step("unlock heroes offered");
        break;
    case 2:
        Offer(conn, SERVICE_UNLOCK_SKILL, agent);
        step("unlock skills offered");
        break;
    case 3:
        Offer(conn, SERVICE_ACCOUNT_NAME, agent);
        step("account name offered");
        break;
    case 4:
        Offer(conn, SERVICE_UNLOCK_ITEM, agent);
        step("unlock items offered");
        break;
    default: break;
    }
}

// Returns false for whatever is no unlock, including transactions of other kinds, so another
// handler can take them.
bool Unlocker::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    MsgReader r(msg.memory);
    if (msg.id == C_ACCOUNT_NAME_SET) {
        r.V();
        const std::wstring name = r.S(NAME_CHARS);
        step("account name " + std::string(name.begin(), name.end()));
        Send(conn, MsgBuilder(S_TRANSACT_DONE).V(SERVICE_ACCOUNT_NAME));
        return true;
    }
    if (msg.id == C_TRANSACT || msg.id == C_TRANSACT_QUANTITIES)
        return UnlockComponent(conn, msg, step);
    if (msg.id != C_NPC_INTERACT)
        return false;
    const uint32_t value = r.V();
    if ((value & INTERACT_KIND) == UNLOCK_ITEM) {
        // The low 24 bits are the item type: 0x0F00001B is type 27 and gets the pommel, any other
        // type the three runes.
        const uint32_t type = value & 0xFFFFFF;
        step("unlock components of " + std::to_string(type));
        std::vector<uint32_t> ids;
        if (type == 27)
            ids = {UNLOCK_POMMEL};
        else
            ids = {UNLOCK_RUNE_OWN, UNLOCK_RUNE_ANY, UNLOCK_RUNE_OTHER};
        // The result is dereferenced unchecked, so each id put in the list above needs a row in
        // COMPONENTS.
        for (uint32_t id : ids)
            SendComponent(conn, *FindComponent(id));
        // The sword is added only after the loop, since it is no component and FindComponent would
        // have nothing for it.
        ids.insert(ids.begin() + 1, ITEM_SWORD);
        ComponentList(conn, ids);
        return true;
    }
    if ((value & INTERACT_KIND) == UNLOCK_HERO) {
        step("unlock hero " + std::to_string(value - UNLOCK_HERO));
        // The balance stops at 0 instead of wrapping, and the hero is unlocked even when the
        // points fall short.
        m_points = m_points > UNLOCK_HERO_PRICE ? m_points - UNLOCK_HERO_PRICE : 0;
        Send(conn, BuffStat(STAT_REWARD_POINTS, m_points));
        Send(conn, MsgBuilder(S_TRANSACT_DONE).V(SERVICE_UNLOCK_HERO));
        return true;
    }
    if ((value & INTERACT_KIND) != UNLOCK_SKILL)
        return false;
    // An empty low half asks for a profession's list: 0x10030000 lists profession 3, while
    // 0x10030123 unlocks skill 291.
    if (!(value & 0xFFFF)) {
        step("unlock skills of " + std::to_string(value >> 16 & 0xFF));
        // The first value tells the list a part belongs to. List 1 comes in two parts around list
        // 0, and the end message closes them all.
        Part(conn, 1, {4000});
        Part(conn, 0, std::vector<uint32_t>(std::begin(UNLOCK_SKILLS_UNLOCKED), std::end(UNLOCK_SKILLS_UNLOCKED)));
        Part(conn, 1, std::vector<uint32_t>(std::begin(UNLOCK_SKILLS_AVAILABLE), std::end(UNLOCK_SKILLS_AVAILABLE)));
        Send(conn, MsgBuilder(S_SKILL_UNLOCK_END));
        return true;
    }
    const uint32_t skill = value & 0xFFFF;
    step("unlock skill " + std::to_string(skill));
    Send(conn, MsgBuilder(S_SKILL_UNLOCKED).V(skill));
    Send(conn, MsgBuilder(S_TRANSACT_DONE).V(SERVICE_UNLOCK_SKILL));
    return true;
}

bool Unlocker::UnlockComponent(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    // A fresh reader starts at the first field; the caller has read nothing yet on this path.
    MsgReader r(msg.memory);
    const uint32_t kind = r.V();
    if (kind != SERVICE_UNLOCK_ITEM)
        return false;
    // Passes over the given side, its gold, count and 16 ids, then its quantities where the
    // message has them.
    for (unsigned i = 0; i < 2 + IDS; ++i)
        r.V();
    if (msg.id == C_TRANSACT_QUANTITIES)
        r.B(IDS);
    r.V();
    const uint32_t received = r.V(), item = r.V();
    const Component* c = received == 1 ? FindComponent(item) : nullptr;
    step("unlock component " + std::to_string(item));
    // Refuses an unknown id, a count other than 1, a cost of 0 or one above the balance. A cost
    // equal to the balance passes, so 200 points buy the 200-point rune and leave 0.
    if (!c || !c->cost || c->cost > m_points) {
        Send(conn, MsgBuilder(S_TRANSACT_REFUSED).V(SERVICE_UNLOCK_ITEM).V(REFUSED_CODE));
        return true;
    }
    m_points -= c->cost;
    Send(conn, BuffStat(STAT_REWARD_POINTS, m_points));
    // Only the own profession's rune has an unlocked form here; the others go.
    const uint32_t unlocked = c->id == UNLOCK_RUNE_OWN ? UNLOCK_RUNE_UNLOCKED : 0;
    // The unlocked form is described before the next message names it; 0 there means that nothing
    // replaces the component.
    if (unlocked)
        SendComponent(conn, *FindComponent(unlocked));
    Send(conn, MsgBuilder(S_COMPONENT_UNLOCKED).V(SERVICE_UNLOCK_ITEM).V(item).V(unlocked));
    Send(conn, MsgBuilder(S_TRANSACT_DONE).V(SERVICE_UNLOCK_ITEM));
    return true;
}

}  // namespace standin
