/*
 * Builds the messages that show the client a whole party, declares their table rows, and plays the
 * server's side of a party with heroes and pets. The rows repeat the builders field for field, so
 * the two have to change together. OwnParty::Tick sends the opening once: figures and names,
 * parties meant to be refused, the valid party, then orders and a bundle. OwnParty::Answer edits
 * the same orders list and bundle carrier as commands arrive, and reports the result. SelectAnswer
 * keeps no state and only notes steps.
 */
#include "tools/standin/servers/siparty.h"
#include "tools/standin/servers/sipets.h"
#include "tools/standin/simsgsend.h"
#include "tools/standin/servers/siheroes.h"
#include "tools/standin/servers/siminions.h"
#include "tools/standin/servers/siselect.h"
#include "tools/standin/servers/sitexts.h"
#include "tools/standin/servers/siworld.h"

#include <iterator>

namespace standin {
namespace {

const uint32_t S_OWN_PARTY = 0x1d8;  // per kind: count, PARTY_SENT_MAX ids
const uint32_t C_SELECT_AGENT = 0x48, C_SELECT_PLAYER = 0x4a;
const uint32_t C_CALL_TARGET = 0x28;  // type, target
// The world actions 0..5 (4 is the client's own): target, report (not action 1's).
const uint32_t C_WORLD_ACTIONS[] = {0x2c, 0x39, 0x3f, 0x45, 0, 0x57};
const uint32_t v = MSG_FIELD_U32;
const unsigned KINDS = 3;
const uint32_t S_PARTY_RECORDS = 0x250, S_HERO_ORDERS = 0x251;
const uint32_t S_BUNDLE_TAKEN = 0x360, S_BUNDLE_DROPPED = 0x361;
const uint32_t C_AI_MODE = 0x17, C_COMMAND_TARGET = 0x18, C_COMMAND_CANCEL = 0x19;
// Counts the words after the id as WorldPartyRecords writes them: the party id, three id lists of
// 1 + 8, the hero count and eight heroes of three words, so 1 + 27 + 1 + 24 = 53. A field added
// there has to be counted here too.
const unsigned RECORD_FIELDS = 1 + 3 * (1 + PARTY_SENT_MAX) + 1 + 3 * PARTY_SENT_MAX;

// Writes the real count but at most PARTY_SENT_MAX ids, with zeros in the empty places, so the
// length never varies: {5} goes as 1, 5 and seven zeros. Nine ids would go as a count of 9 with
// eight ids behind it.
void Ids(MsgBuilder* b, const std::vector<uint32_t>& ids) {
    b->V((uint32_t)ids.size());
    for (unsigned i = 0; i < PARTY_SENT_MAX; ++i)
        b->V(i < ids.size() ? ids[i] : 0);
}

}  // namespace

MsgBuilder WorldOwnParty(const std::vector<uint32_t>& players, const std::vector<uint32_t>& heroes,
                         const std::vector<uint32_t>& henchmen) {
    MsgBuilder b(S_OWN_PARTY);
    // Nothing in the message names the kinds, so this order alone tells players, heroes and
    // henchmen apart.
    for (const std::vector<uint32_t>* kind : {&players, &heroes, &henchmen}) {
        b.V((uint32_t)kind->size());
        for (unsigned i = 0; i < PARTY_SENT_MAX; ++i)
            b.V(i < kind->size() ? (*kind)[i] : 0);
    }
    return b;
}

void WorldPartyDefs(Defs* defs) {
    // 28 words: the id, then three times a count and eight ids. The initialiser sets the id, and
    // the loop starts at 1 to leave it in place.
    uint32_t party[1 + KINDS * (1 + PARTY_SENT_MAX)] = {S_OWN_PARTY};
    for (unsigned i = 1; i < std::size(party); ++i)
        party[i] = v;
    defs->Add(party, (unsigned)std::size(party));
    uint32_t records[1 + RECORD_FIELDS] = {S_PARTY_RECORDS};
    for (unsigned i = 1; i < std::size(records); ++i)
        records[i] = v;
    defs->Add(records, (unsigned)std::size(records));
    const uint32_t orders[] = {S_HERO_ORDERS, v, v, v};
    defs->Add(orders, 4);
    const uint32_t taken[] = {S_BUNDLE_TAKEN, v, v}, dropped[] = {S_BUNDLE_DROPPED, v};
    defs->Add(taken, 3);
    defs->Add(dropped, 2);
}

void WorldSelectDefs(Defs* defs) {
    const uint32_t agent[] = {C_SELECT_AGENT, v};
    const uint32_t player[] = {C_SELECT_PLAYER, v};
    defs->Add(agent, 2);
    defs->Add(player, 2);
    const uint32_t call[] = {C_CALL_TARGET, v, v};
    defs->Add(call, 3);
    const uint32_t mode[] = {C_AI_MODE, v, v}, target[] = {C_COMMAND_TARGET, v, v}, cancel[] = {C_COMMAND_CANCEL, v};
    defs->Add(mode, 3);
    defs->Add(target, 3);
    defs->Add(cancel, 2);
    for (unsigned a = 0; a < std::size(C_WORLD_ACTIONS); ++a)
        if (C_WORLD_ACTIONS[a]) {
            const uint32_t action[] = {C_WORLD_ACTIONS[a], v, v};
            // The array has three words either way; the length passed leaves the report word out
            // of action 1's row, which has a target only.
            defs->Add(action, a == 1 ? 2 : 3);
        }
}

bool SelectAnswer(const Message& msg, const std::function<void(const std::string&)>& step) {
    MsgReader r(msg.memory);
    // The test for 0 keeps a message of id 0 from passing as action 4. Of the words that follow,
    // only the target is read; a report word is not noted.
    for (unsigned a = 0; a < std::size(C_WORLD_ACTIONS); ++a)
        if (C_WORLD_ACTIONS[a] && msg.id == C_WORLD_ACTIONS[a]) {
            step("world action " + std::to_string(a) + " on " + std::to_string(r.V()));
            return true;
        }
    if (msg.id == C_CALL_TARGET) {
        // Read in a statement of its own, since each V() moves the reader on and the type comes
        // before the target.
        const uint32_t type = r.V();
        step("call " + std::to_string(type) + " on " + std::to_string(r.V()));
        return true;
    }
    if (msg.id != C_SELECT_AGENT && msg.id != C_SELECT_PLAYER)
        return false;
    step((msg.id == C_SELECT_AGENT ? "select agent " : "select player ") + std::to_string(r.V()));
    return true;
}

MsgBuilder WorldPartyRecords(uint32_t partyId, const std::vector<uint32_t>& players,
                             const std::vector<PartyHero>& heroes, const std::vector<uint32_t>& henchmen,
                             const std::vector<uint32_t>& teamAgents) {
    MsgBuilder b(S_PARTY_RECORDS);
    b.V(partyId);
    Ids(&b, players);
    // A hero takes three words, so Ids cannot write this list; places past its end go as three
    // zeros.
    b.V((uint32_t)heroes.size());
    for (unsigned i = 0; i < PARTY_SENT_MAX; ++i) {
        const PartyHero h = i < heroes.size() ? heroes[i] : PartyHero{};
        b.V(h.agent).V(h.owner).V(h.hero);
    }
    Ids(&b, henchmen);
    Ids(&b, teamAgents);
    return b;
}

MsgBuilder WorldHeroOrders(uint32_t agent, uint32_t mode, uint32_t target) {
    return MsgBuilder(S_HERO_ORDERS).V(agent).V(mode).V(target);
}

MsgBuilder WorldBundleTaken(uint32_t agent, uint32_t item) {
    return MsgBuilder(S_BUNDLE_TAKEN).V(agent).V(item);
}

MsgBuilder WorldBundleDropped(uint32_t agent) {
    return MsgBuilder(S_BUNDLE_DROPPED).V(agent);
}

// May be called on every tick but sends once. AskRecords and AskMinions have to come before the
// tick that sends, as nothing goes out later for a flag set afterwards.
void OwnParty::Tick(Conn* conn, bool entered, const std::function<void(const std::string&)>& step) {
    if (!m_asked || m_sent || !entered)
        return;
    m_sent = true;
    const struct {
        uint32_t agent;
        float x;
        const wchar_t* name;
    } standing[] = {
        {PARTY_AGENT_HERO_A, 2250, L"Talia"},
        {PARTY_AGENT_HERO_B, 2200, L"Brom"},
        {PARTY_AGENT_HERO_OTHER, 2150, L"Edda"},
        {PARTY_AGENT_PET, 2300, L"Whisker"},
        {PARTY_AGENT_HERO_PET, 2100, L"Ember"},
        {PARTY_AGENT_WARDEN, 2050, L"Stone Warden"},
    };
    for (const auto& s : standing) {
        Send(conn, WorldAgent(s.agent, s.x, WORLD_ALLY_Y - 150, 0, 0, 0, 0, 1, 1, WORLD_CLASS_FIGURE, 0));
        Send(conn, WorldAgentName(s.agent, CodedLiteral(s.name)));
    }
    // These three get a name but no figure here: they are expected to stand in the world already.
    Send(conn, WorldAgentName(WORLD_AGENT_HENCHMAN, CodedLiteral(L"Gunnar")));
    Send(conn, WorldAgentName(WORLD_AGENT_PLAYER, CodedLiteral(L"Rook Ashford")));
    Send(conn, WorldAgentName(WORLD_AGENT_ALLY, CodedLiteral(L"Mira Vale")));
    const std::vector<uint32_t> players = {WORLD_PLAYER, WORLD_ALLY_PLAYER};
    const std::vector<PartyHero> heroes = {{PARTY_AGENT_HERO_A, WORLD_PLAYER, 1},
                                           {PARTY_AGENT_HERO_B, WORLD_PLAYER, 2},
                                           {PARTY_AGENT_HERO_OTHER, WORLD_ALLY_PLAYER, 3}};
    // What the client must drop, each with a log line.
    Send(conn, WorldPartyRecords(PARTY_WORLD_ID, players, heroes, {WORLD_AGENT_HENCHMAN, WORLD_AGENT_HENCHMAN}, {}));
    Send(conn, WorldPartyRecords(PARTY_WORLD_ID, players, {{0xFFFF, WORLD_PLAYER, 4}}, {}, {}));
    std::vector<PartyHero> eight;
    for (uint32_t i = 0; i < 8; ++i)
        eight.push_back({20 + i, WORLD_PLAYER, 10 + i});
    // Agents 20 to 27, all of one owner. They fill the eight places exactly, so it is the number
    // of heroes per player that is wrong here, not the message's length.
    Send(conn, WorldPartyRecords(PARTY_WORLD_ID, players, eight, {}, {}));
    SendOwnAlliesDisplay(conn);
    // Four agents to begin with leave room for four minions; more would push the count past the
    // ids the message can hold.
    std::vector<uint32_t> teamAgents = {PARTY_AGENT_PET, PARTY_AGENT_HERO_PET, PARTY_AGENT_WARDEN, PARTY_AGENT_SPIRIT};
    if (m_minions) {
        MinionsSend(conn);
        for (uint32_t agent : MinionAgents())
            teamAgents.push_back(agent);
    }
    Send(conn, WorldPartyRecords(PARTY_WORLD_ID, players, heroes, {WORLD_AGENT_HENCHMAN}, teamAgents));
    SendOwnPets(conn);
    // The first hero is after the standing figure.
    Orders& first = Of(PARTY_AGENT_HERO_A);
    // Set in the kept entry, not just in the message, so that a later stance command for this hero
    // reports this target again.
    first.target = WORLD_AGENT_STANDING;
    Send(conn, WorldHeroOrders(first.agent, first.mode, first.target));
    m_bundleCarrier = PARTY_AGENT_HERO_B;
    Send(conn, WorldBundleTaken(m_bundleCarrier, PARTY_BUNDLE_ITEM));
    step("party");
    if (!m_records)
        return;
    Send(conn, SearchHeroData(1, PARTY_AGENT_HERO_A, 20, PARTY_HERO_A_PRIMARY, 0, L"Talia"));
    // What the client must drop: Brom's record with one profession twice.
    Send(conn, SearchHeroData(2, PARTY_AGENT_HERO_B, 20, PARTY_HERO_B_PROFESSION, PARTY_HERO_B_PROFESSION, L"Brom"));
    step("party records");
}

// Brom is left out because his record repeats a profession and is meant to be dropped. The result
// rests on AskRecords having come before the party was sent.
std::vector<std::pair<uint32_t, uint32_t>> OwnParty::HeroProfessions() const {
    if (!m_sent || !m_records)
        return {};
    return {{PARTY_AGENT_HERO_A, PARTY_HERO_A_PRIMARY}};
}

// Finds an agent's orders or adds them with stance 1 and no target, for whatever agent id a
// command names. The reference points into the vector, so it holds only until a call adds another
// entry.
OwnParty::Orders& OwnParty::Of(uint32_t agent) {
    for (Orders& o : m_orders)
        if (o.agent == agent)
            return o;
    m_orders.push_back({agent, 1, 0});
    return m_orders.back();
}

bool OwnParty::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    MsgReader r(msg.memory);
    switch (msg.id) {
    case C_AI_MODE: {
        // The report carries stance and target together, so a command changes one and repeats the
        // other as kept: target 5 for agent 13, given no orders before, is reported as {13, 1, 5}.
        Orders& o = Of(r.V());
        o.mode = r.V();
        step("stance " + std::to_string(o.mode) + " of " + std::to_string(o.agent));
        Send(conn, WorldHeroOrders(o.agent, o.mode, o.target));
        return true;
    }
    case C_COMMAND_TARGET: {
        Orders& o = Of(r.V());
        o.target = r.V();
        step("target " + std::to_string(o.target) + " of " + std::to_string(o.agent));
        Send(conn, WorldHeroOrders(o.agent, o.mode, o.target));
        return true;
    }
    case C_COMMAND_CANCEL: {
        const uint32_t agent = r.V();
        step("cancel " + std::to_string(agent));
        // Clearing the carrier makes the drop happen once: a second cancel of agent 13 is noted as
        // a step but sends nothing. The hero's stance and target stay as they were.
        if (agent == m_bundleCarrier) {
            m_bundleCarrier = 0;
            Send(conn, WorldBundleDropped(agent));
        }
        return true;
    }
    default: return false;
    }
}

}  // namespace standin
