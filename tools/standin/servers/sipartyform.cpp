/*
 * Keeps a small party in memory and changes it as the client invites, accepts, kicks, adds heroes
 * or leaves. PartyForming starts in one of two ways: Ask lets Tick send a ready-made party with
 * open invitations, while AskAnswers takes over a party of one whose opening was sent elsewhere.
 * Answer then notes each request it knows as a step, edits the member lists and mostly replies
 * through SendParty, which sends the whole party again rather than the change.
 */
#include "tools/standin/servers/sipartyform.h"

#include <algorithm>
#include <iterator>

#include "tools/standin/simsgsend.h"
#include "tools/standin/servers/siparty.h"
#include "tools/standin/servers/siselect.h"
#include "tools/standin/servers/sitags.h"
#include "tools/standin/servers/sitexts.h"
#include "tools/standin/servers/siworld.h"

namespace standin {
namespace {

const uint32_t S_INVITE = 0x252, S_INVITE_END = 0x253, S_STATE = 0x254, S_READY = 0x255, S_NOTICE = 0x256;
const uint32_t C_MODE = 0xa2, C_ACCEPT = 0xa3, C_CANCEL = 0xa4, C_DECLINE = 0xa5, C_INVITE_AGENT = 0xa6,
               C_INVITE_PLAYER = 0xa7, C_INVITE_NAME = 0xa8, C_LEAVE = 0xa9, C_KICK_HENCHMAN = 0xaf,
               C_KICK_PLAYER = 0xb0, C_READY = 0xb6, C_HERO_ADD = 0x23, C_HERO_KICK = 0x24;
const uint32_t HEROES_ALL = 38;
const uint32_t STATE_MODE = 0x10, STATE_LEADER = 0x80;
// The shift binds before the or, so byte is 4 | 256 = 0x104.
const uint32_t v = MSG_FIELD_U32, byte = 4 | 1 << 8;
const uint32_t INVITE_IN = 0, INVITE_OUT = 1;

// Takes out the first match only and tells whether there was one, so that the caller can skip the
// report when nothing changed.
bool Remove(std::vector<uint32_t>* list, uint32_t id) {
    const auto at = std::find(list->begin(), list->end(), id);
    if (at == list->end())
        return false;
    list->erase(at);
    return true;
}

}  // namespace

MsgBuilder PartyInvite(uint32_t partyId, uint32_t direction, uint32_t size, const std::wstring& leader) {
    return MsgBuilder(S_INVITE).V(partyId).V(direction).V(size).S(leader, PARTY_NAME_ROOM);
}
// The kinds as Answer uses them: 0 the player accepted, 1 an outgoing invitation was cancelled or
// declined, 2 the player declined, 3 the invited player accepted.
MsgBuilder PartyInviteEnd(uint32_t partyId, uint32_t kind) {
    return MsgBuilder(S_INVITE_END).V(partyId).V(kind);
}
MsgBuilder PartyState(uint32_t state) {
    return MsgBuilder(S_STATE).V(state);
}
MsgBuilder PartyPlayerReady(uint32_t player, uint32_t ready) {
    return MsgBuilder(S_READY).V(player).V(ready);
}
MsgBuilder PartyNotice(uint32_t word, uint32_t kind, const std::wstring& coded) {
    return MsgBuilder(S_NOTICE).V(word).V(kind).S(coded, PARTY_NOTICE_ROOM);
}

// The lengths passed to Add count the id as well. The text rooms are the constants the builders
// pass to S(), and row and builder have to agree on them.
void PartyFormServerDefs(Defs* defs) {
    const uint32_t invite[] = {S_INVITE, v, v, v, MsgFieldText(PARTY_NAME_ROOM)};
    const uint32_t end[] = {S_INVITE_END, v, v}, state[] = {S_STATE, v}, ready[] = {S_READY, v, v};
    const uint32_t notice[] = {S_NOTICE, v, v, MsgFieldText(PARTY_NOTICE_ROOM)};
    defs->Add(invite, 5);
    defs->Add(end, 3);
    defs->Add(state, 2);
    defs->Add(ready, 3);
    defs->Add(notice, 4);
}

void PartyFormClientDefs(Defs* defs) {
    for (uint32_t id : {C_ACCEPT, C_CANCEL, C_DECLINE, C_INVITE_AGENT, C_INVITE_PLAYER, C_KICK_HENCHMAN,
                        C_KICK_PLAYER, C_HERO_ADD, C_HERO_KICK}) {
        const uint32_t def[] = {id, v};
        defs->Add(def, 2);
    }
    // Leaving carries no fields, so its row is the id alone.
    const uint32_t mode[] = {C_MODE, byte}, ready[] = {C_READY, byte}, leave[] = {C_LEAVE};
    const uint32_t name[] = {C_INVITE_NAME, MsgFieldText(PARTY_NAME_ROOM)};
    defs->Add(mode, 2);
    defs->Add(ready, 2);
    defs->Add(leave, 1);
    defs->Add(name, 2);
}

// Setting m_sent along with m_asked keeps Tick from ever sending its own opening. After Ask, or on
// a second call, this does nothing, so a party already changed by requests is not reset.
void PartyForming::AskAnswers() {
    if (m_asked)
        return;
    m_asked = m_sent = true;
    m_players = {WORLD_PLAYER};
    m_state = STATE_LEADER;
}

// Hero ids map to agents by a fixed distance: hero 1 is agent 12 + 1 - 1 = 12. All heroes are
// given to the player as owner, whoever else is in the party.
void PartyForming::SendParty(Conn* conn) {
    std::vector<PartyHero> heroes;
    for (uint32_t hero : m_heroes)
        heroes.push_back({FORM_HERO_AGENT + hero - FORM_HERO_ID, WORLD_PLAYER, hero});
    Send(conn, WorldPartyRecords(FORM_PARTY_ID, m_players, heroes, m_henchmen, {}));
}

void PartyForming::Tick(Conn* conn, bool entered, const std::function<void(const std::string&)>& step) {
    if (!m_asked || m_sent || !entered)
        return;
    // From here on the lists below are what the client has been shown; Answer edits them and has
    // to send the party after a change to keep the two alike.
    m_sent = true;
    // A party formed before: Mira accepted, the player's hero and a henchman
    // joined; Brannoc's answer to an invitation is still to come.
    m_players = {WORLD_PLAYER, FORM_MIRA_PLAYER};
    m_heroes = {FORM_HERO_ID};
    m_henchmen = {FORM_HENCHMAN};
    m_state = STATE_LEADER;
    const struct {
        uint32_t agent;
        float x;
        const wchar_t* name;
    } standing[] = {{FORM_HERO_AGENT, 2250, L"Talia"}, {FORM_HENCHMAN, 2160, L"Gunnar"}};
    for (const auto& a : standing) {
        Send(conn, WorldAgent(a.agent, a.x, WORLD_ALLY_Y, 0, 0, 0, 0, 1, 1, WORLD_CLASS_FIGURE, 0));
        Send(conn, WorldAgentName(a.agent, CodedLiteral(a.name)));
    }
    // Mira's character stands right of them, to be selected and invited again.
    Send(conn, WorldAgent(WORLD_AGENT_ALLY, WORLD_ALLY_X, WORLD_ALLY_Y, 0, 0, 0, 0, 1, 1, WORLD_CLASS_PLAYER, 0,
                          FORM_MIRA_PLAYER));
    Send(conn, WorldAgentName(WORLD_AGENT_ALLY, CodedLiteral(L"Mira Vale")));
    Send(conn, WorldAgentName(WORLD_AGENT_PLAYER, CodedLiteral(L"Rook Ashford")));
    Send(conn, TagsPlayer(FORM_MIRA_PLAYER, 2, L"Mira Vale"));
    // The state goes before the party, with the leader bit alone: 0x80.
    Send(conn, PartyState(m_state));
    SendParty(conn);
    // The account's one hero, in the party: the pool's agent word is not
    // kept up here, the client reads the party for it.
    Send(conn, SearchHeroData(FORM_HERO_ID, 0, 20, 3, 0, L"Talia"));
    Send(conn, PartyInvite(FORM_BRANNOC_PARTY, INVITE_OUT, 1, L"Brannoc Hale"));
    // What the client must drop, each with a log line: an invitation without
    // a name, a notice without text.
    Send(conn, PartyInvite(FORM_ODO_PARTY, INVITE_IN, 2, L""));
    Send(conn, PartyNotice(0, 1, L""));
    // A name as a player typed it: shown as it is, never read as markup.
    Send(conn, PartyInvite(FORM_ODO_PARTY, INVITE_IN, 2, L"Odo <Fenn>"));
    step("forming");
}

// Until asked, it returns false for everything and leaves the requests to other handlers. Once
// asked, it takes every accept and decline, even for parties it does not know, so a handler with
// invitations of its own, such as PartyGathering, has to see the message first.
bool PartyForming::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    if (!m_asked)
        return false;
    MsgReader r(msg.memory);
    switch (msg.id) {
    case C_INVITE_NAME:
    case C_INVITE_PLAYER: {
        std::wstring name;
        uint32_t player = 0;
        if (msg.id == C_INVITE_NAME) {
            name = r.S(PARTY_NAME_ROOM);
            // The match is exact, case included: "mira vale" gives 0 and is answered with the
            // notice "No such player". The step narrows the name character by character, which
            // suits plain ASCII names.
            player = name == L"Mira Vale" ? FORM_MIRA_PLAYER : name == L"Brannoc Hale" ? FORM_BRANNOC_PLAYER : 0;
            step("invite " + std::string(name.begin(), name.end()));
        } else {
            player = r.V();
            name = player == FORM_MIRA_PLAYER ? L"Mira Vale" : player == FORM_BRANNOC_PLAYER ? L"Brannoc Hale" : L"";
            step("invite player " + std::to_string(player));
        }
        if (!player) {
            Send(conn, PartyNotice(0, 1, CodedLiteral(L"No such player")));
            return true;
        }
        const uint32_t party = player == FORM_MIRA_PLAYER ? FORM_MIRA_PARTY : FORM_BRANNOC_PARTY;
        Send(conn, PartyInvite(party, INVITE_OUT, 1, name));
        if (player == FORM_MIRA_PLAYER) {
            // Mira accepts at once: the invitation ends as she joins.
            Send(conn, PartyInviteEnd(party, 3));
            m_players.push_back(FORM_MIRA_PLAYER);
            SendParty(conn);
        } else {
            // Brannoc's refusal takes two messages: the end of the invitation, then a notice with
            // the text, whose first word is his player number.
            Send(conn, PartyInviteEnd(party, 1));
            Send(conn, PartyNotice(player, 1, CodedLiteral(L"Brannoc Hale declined")));
        }
        return true;
    }
    case C_ACCEPT:
    case C_DECLINE: {
        const uint32_t party = r.V();
        step((msg.id == C_ACCEPT ? "accept " : "decline ") + std::to_string(party));
        // Any other party is noted but not answered: only Odo's invitation can be accepted or
        // declined here.
        if (party != FORM_ODO_PARTY)
            return true;
        Send(conn, PartyInviteEnd(party, msg.id == C_ACCEPT ? 0 : 2));
        if (msg.id == C_ACCEPT) {
            // Accepting brings both of Odo's players into the player's own party, which keeps its
            // id 3: a party of one becomes {WORLD_PLAYER, 10, 11}.
            m_players.insert(m_players.end(), std::begin(FORM_ODO_PLAYERS), std::end(FORM_ODO_PLAYERS));
            SendParty(conn);
        }
        return true;
    }
    case C_CANCEL: {
        const uint32_t party = r.V();
        step("cancel " + std::to_string(party));
        if (party == FORM_BRANNOC_PARTY)
            Send(conn, PartyInviteEnd(party, 1));
        return true;
    }
    case C_INVITE_AGENT: {
        const uint32_t agent = r.V();
        step("invite agent " + std::to_string(agent));
        // The search keeps the henchman from being listed twice, which is one of the parties
        // OwnParty::Tick sends for the client to drop. A repeated invitation is noted and changes
        // nothing.
        if (agent == WORLD_AGENT_HENCHMAN && std::find(m_henchmen.begin(), m_henchmen.end(), agent) == m_henchmen.end()) {
            m_henchmen.push_back(agent);
            SendParty(conn);
        }
        return true;
    }
    case C_KICK_HENCHMAN:
    case C_KICK_PLAYER: {
        const uint32_t id = r.V();
        step((msg.id == C_KICK_PLAYER ? "kick player " : "kick henchman ") + std::to_string(id));
        // The party goes out only if the id was in the list; a kick of someone absent leaves just
        // the step.
        if (Remove(msg.id == C_KICK_PLAYER ? &m_players : &m_henchmen, id))
            SendParty(conn);
        return true;
    }
    case C_HERO_ADD:
    case C_HERO_KICK: {
        const uint32_t hero = r.V();
        step((msg.id == C_HERO_ADD ? "add hero " : "kick hero ") + std::to_string(hero));
        // Tested before the single kick, as 38 stands for all heroes and is not an id to look up.
        // An add takes hero 1 only, and only once.
        if (msg.id == C_HERO_KICK && hero == HEROES_ALL)
            m_heroes.clear();
        else if (msg.id == C_HERO_KICK)
            Remove(&m_heroes, hero);
        else if (hero == FORM_HERO_ID && std::find(m_heroes.begin(), m_heroes.end(), hero) == m_heroes.end())
            m_heroes.push_back(hero);
        // Unlike the kicks above, this sends the party even when the hero list did not change.
        SendParty(conn);
        return true;
    }
    case C_LEAVE:
        step("leave");
        // Leaving drops the other players and the henchmen; the heroes stay with the player, and
        // so does the leader bit in m_state.
        m_players = {WORLD_PLAYER};
        m_henchmen.clear();
        SendParty(conn);
        return true;
    case C_MODE: {
        const uint32_t mode = r.V();
        step("mode " + std::to_string(mode));
        // Only the mode bit changes, whatever nonzero value came: 0x80 becomes 0x90 and goes back
        // to 0x80, so the leader bit survives.
        m_state = mode ? m_state | STATE_MODE : m_state & ~STATE_MODE;
        Send(conn, PartyState(m_state));
        return true;
    }
    case C_READY:
        // Any nonzero value counts as ready; the step and the report then say 1.
        m_ready = r.V() != 0;
        step("ready " + std::to_string(m_ready));
        Send(conn, PartyPlayerReady(WORLD_PLAYER, m_ready));
        return true;
    default: return false;
    }
}

}  // namespace standin
