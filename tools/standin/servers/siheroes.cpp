/*
 * Keeps the heroes and henchmen of the party search and tells the client of each change. Send
 * shows the figures, the account's heroes and the henchmen's offers, and is meant to come before
 * the requests that Answer takes. Answer changes the lists of active heroes and hired henchmen,
 * then sends the whole party again, built from those lists. A separate list remembers which heroes
 * already have a figure in the world.
 */
#include "tools/standin/servers/siheroes.h"

#include <algorithm>
#include <iterator>

#include "tools/standin/servers/sipartyform.h"
#include "tools/standin/servers/siselect.h"
#include "tools/standin/servers/sitexts.h"
#include "tools/standin/servers/siworld.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

// The second and third numbers count up from the first, 0x341 and 0x342, so the order of the names
// matters.
enum : uint32_t { S_HERO_DATA = 0x340, S_HENCHMAN_OFFERED, S_HENCHMAN_WITHDRAWN };
enum : uint32_t { C_HERO_ADD = 0x23, C_HERO_KICK = 0x24, C_HIRE = 0xa6, C_KICK_HENCHMAN = 0xaf };
const uint32_t v = MSG_FIELD_U32;
const unsigned NAME_ROOM = 20;
const uint32_t HEROES_ALL = 38, HERO_GRANTED = 5, HERO_BAD = 40;

struct Hero {
    uint32_t id, level, primary, secondary;
    const wchar_t* name;
};
const Hero HEROES[] = {{1, 20, 3, 0, L"Talia"}, {2, 15, 1, 2, L"Korven"}, {4, 10, 2, 0, L"Wren"}};
const Hero GRANTED = {HERO_GRANTED, 5, 1, 0, L"Odran"};
// A hero of no profession, in the party from the start: the heroes' page lists none such.
const Hero UNLISTED = {6, 1, 0, 0, L"Lark"};
const struct {
    uint32_t agent;
    float x;
    const wchar_t* name;
} HENCHMEN[] = {{SEARCH_HENCHMAN_GUNNAR, 2160, L"Gunnar"}, {SEARCH_HENCHMAN_SELA, 2200, L"Sela"},
                {SEARCH_HENCHMAN_BRAM, 2640, L"Bram"}};

// Looks through the table first, then the two heroes kept outside it. An unknown id such as 40
// gives null; the pointers stay valid because they point at constants.
const Hero* FindHero(uint32_t id) {
    for (const Hero& h : HEROES)
        if (h.id == id)
            return &h;
    return id == GRANTED.id ? &GRANTED : id == UNLISTED.id ? &UNLISTED : nullptr;
}
// Agent 0 goes with a hero outside the party, SEARCH_HERO_AGENT_BASE plus the id with one inside
// it.
MsgBuilder HeroData(const Hero& h, uint32_t agent) {
    return SearchHeroData(h.id, agent, h.level, h.primary, h.secondary, h.name);
}
bool Has(const std::vector<uint32_t>& list, uint32_t id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}
// The entries kept hold their order, and an id that is not in the list changes nothing.
void Drop(std::vector<uint32_t>* list, uint32_t id) {
    list->erase(std::remove(list->begin(), list->end(), id), list->end());
}

}  // namespace

MsgBuilder SearchHeroData(uint32_t hero, uint32_t agent, uint32_t level, uint32_t primary, uint32_t secondary,
                          const std::wstring& name, bool enabled) {
    // Seven numbers and the name, in the order SearchHeroesServerDefs lays them out; change both
    // together.
    return MsgBuilder(S_HERO_DATA).V(hero).V(agent).V(level).V(primary).V(secondary).V(1).V(enabled).S(name, NAME_ROOM);
}
MsgBuilder SearchHenchmanOffer(uint32_t agent, bool offered) {
    return MsgBuilder(offered ? S_HENCHMAN_OFFERED : S_HENCHMAN_WITHDRAWN).V(agent);
}

void SearchHeroesServerDefs(Defs* defs) {
    const uint32_t data[] = {S_HERO_DATA, v, v, v, v, v, v, v, MsgFieldText(NAME_ROOM)};
    const uint32_t offered[] = {S_HENCHMAN_OFFERED, v}, withdrawn[] = {S_HENCHMAN_WITHDRAWN, v};
    defs->Add(data, (unsigned)std::size(data));
    defs->Add(offered, 2);
    defs->Add(withdrawn, 2);
}

// Figures are created and named before the offers refer to their agents. The calls are written
// standin::Send because this method's own name hides the free function.
void SearchHeroes::Send(Conn* conn) {
    for (const auto& h : HENCHMEN) {
        standin::Send(conn, WorldAgent(h.agent, h.x, WORLD_ALLY_Y, 0, 0, 0, 0, 1, 1, WORLD_CLASS_FIGURE, 0));
        standin::Send(conn, WorldAgentName(h.agent, CodedLiteral(h.name)));
    }
    // What the client must refuse first: a hero id past the heroes', an offer made twice.
    standin::Send(conn, HeroData({HERO_BAD, 1, 1, 0, L"Nobody"}, 0));
    for (const Hero& h : HEROES)
        standin::Send(conn, HeroData(h, 0));
    // Agent 46 is noted as spawned, so that Lark, once kicked and added again, does not get a
    // second figure.
    const uint32_t lark = SEARCH_HERO_AGENT_BASE + UNLISTED.id;
    m_spawned.push_back(lark);
    standin::Send(conn, WorldAgent(lark, 2450, WORLD_ALLY_Y - 80, 0, 0, 0, 0, 1, 1, WORLD_CLASS_FIGURE, 0));
    standin::Send(conn, WorldAgentName(lark, CodedLiteral(UNLISTED.name)));
    standin::Send(conn, HeroData(UNLISTED, lark));
    // The first of Sela's two offers; the loop after it sends the second.
    standin::Send(conn, SearchHenchmanOffer(SEARCH_HENCHMAN_SELA, true));
    for (const auto& h : HENCHMEN)
        standin::Send(conn, SearchHenchmanOffer(h.agent, true));
}

// Heroes are listed in the order they joined: the active list {6, 1} gives agents 46 and 41.
std::vector<PartyHero> SearchHeroes::Heroes() const {
    std::vector<PartyHero> heroes;
    for (uint32_t id : m_active)
        heroes.push_back({SEARCH_HERO_AGENT_BASE + id, WORLD_PLAYER, id});
    return heroes;
}

// True means the request was one of these four, even when it was turned down. A refused add, hire
// or henchman kick returns early without sending the party, while a hero kick that matches nobody
// still sends it.
bool SearchHeroes::Answer(Conn* conn, const Message& msg, const std::vector<uint32_t>& players,
                          const std::function<void(const std::string&)>& step) {
    MsgReader r(msg.memory);
    // Other messages are not read at all, since they need not have a first value.
    const uint32_t id = msg.id == C_HERO_ADD || msg.id == C_HERO_KICK || msg.id == C_HIRE || msg.id == C_KICK_HENCHMAN ? r.V() : 0;
    switch (msg.id) {
    case C_HERO_ADD: {
        step("add hero " + std::to_string(id));
        const Hero* hero = FindHero(id);
        // Odran (5) can be added only after some other add has succeeded; until then the request
        // leaves nothing but its step.
        if (!hero || Has(m_active, id) || (id == HERO_GRANTED && !m_granted))
            return true;
        const uint32_t agent = SEARCH_HERO_AGENT_BASE + id;
        // A kick does not remove the figure from the world, so a hero who returns uses the one
        // already there.
        if (!Has(m_spawned, agent)) {
            m_spawned.push_back(agent);
            standin::Send(conn, WorldAgent(agent, 2300, WORLD_ALLY_Y - 80, 0, 0, 0, 0, 1, 1, WORLD_CLASS_FIGURE, 0));
            standin::Send(conn, WorldAgentName(agent, CodedLiteral(hero->name)));
        }
        m_active.push_back(id);
        standin::Send(conn, HeroData(*hero, agent));
        if (!m_granted) {
            m_granted = true;
            standin::Send(conn, HeroData(GRANTED, 0));
        }
        break;
    }
    case C_HERO_KICK: {
        step("kick hero " + std::to_string(id));
        // The ids are collected first because Drop erases from m_active, which must not happen
        // while a loop runs over it. With {6, 1} active, 38 collects both and 1 only itself.
        std::vector<uint32_t> gone;
        for (uint32_t active : m_active)
            if (id == HEROES_ALL || active == id)
                gone.push_back(active);
        for (uint32_t g : gone) {
            Drop(&m_active, g);
            // FindHero cannot give null here: each active id passed through it when added, except
            // the initial 6, which is Lark's.
            standin::Send(conn, HeroData(*FindHero(g), 0));
        }
        break;
    }
    case C_HIRE:
        step("hire henchman " + std::to_string(id));
        // The henchmen's agents must stay one unbroken run from Gunnar to Bram for this range test
        // to hold.
        if (id < SEARCH_HENCHMAN_GUNNAR || id > SEARCH_HENCHMAN_BRAM || Has(m_hired, id) ||
            (id == SEARCH_HENCHMAN_BRAM && m_withdrawn))
            return true;
        m_hired.push_back(id);
        // Hiring Gunnar or Sela first withdraws Bram, whose later hire is then refused. Hiring
        // Bram first leaves his offer open until one of the others is hired.
        if (!m_withdrawn && id != SEARCH_HENCHMAN_BRAM) {
            // The outpost's last henchman goes elsewhere.
            m_withdrawn = true;
            standin::Send(conn, SearchHenchmanOffer(SEARCH_HENCHMAN_BRAM, false));
        }
        break;
    case C_KICK_HENCHMAN:
        step("kick henchman " + std::to_string(id));
        if (!Has(m_hired, id))
            return true;
        Drop(&m_hired, id);
        break;
    default: return false;
    }
    // Reached only after the lists are up to date, as the record carries the full party and not
    // the difference.
    standin::Send(conn, WorldPartyRecords(FORM_PARTY_ID, players, Heroes(), m_hired, {}));
    return true;
}

}  // namespace standin
