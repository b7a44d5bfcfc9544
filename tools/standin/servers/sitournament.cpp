/*
 * Plays the tournament desk from fixed tables. Send runs once, after Ask, and puts out the
 * tournaments and the player's entry; what follows depends on whether AskBattles was also called:
 * either the agent's offer or a locked party with its battles. Answer then serves the client's
 * refreshes from the same party table, and with battles on it also notes joins and cancels without
 * replying. The two Defs functions describe the layouts of these messages, so a change to a
 * message's fields has to be made in both places.
 */
#include "tools/standin/servers/sitournament.h"

#include <iterator>

#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

// Names without a value count up from 0x310, which makes S_OFFER 0x316; a name inserted among them
// would shift the ones after it.
enum : uint32_t {
    S_TOURN = 0x310,  // id, type, name, desc, start, end, next, stages, stage, instances, A, B, extra, tickets, ticket type, state
    S_TOURN_REMOVE,   // id
    S_TOURN_OWN,      // id, instance
    S_PARTIES,        // id, instance, count
    S_PARTY,          // id, instance, index, opponent, stats (12), extra, standing, number, state, name, tag
    S_PARTIES_END,    // id, instance
    S_OFFER,          // agent
    C_REFRESH = 0x31f,  // id, instance, full
    S_BATTLE = 0x317,   // id, type, number, tournament key, name
    S_BATTLE_CHOOSE = 0x319,
    S_PARTY_STATE = 0x254,  // the party client's state bits
    C_JOIN_BATTLE = 0xab,   // battle id, name (64)
    C_UNLOCK = 0xa0,
};
const uint32_t STATE_LOCKED_LEADER = 0x40 | 0x80;
const unsigned BATTLE_NAME_ROOM = 32, JOIN_ROOM = 64;
struct Battle {
    uint32_t id, type, number, tournament;
    const wchar_t* name;
};
const Battle BATTLES[] = {
    {BATTLE_PLAIN, 0, 0, 0, L""},
    {BATTLE_NAMED, 3, 0, 0, L""},
    {BATTLE_TOURNAMENT, 6, 0, TOURN_RUNNING, L""},
};
const uint32_t v = MSG_FIELD_U32;
const unsigned NAME_ROOM = 32, TAG_ROOM = 8;
const uint32_t NO_TEXT = 100298;
// Seconds since 2001: 2027-01-09 18:00 and 2027-03-20 12:00 (a March ending).
const uint32_t START_RUNNING = 820864800, START_COMING = 827323200, END_COMING = 827928000;

// The fields stand in the order TournMsg sends them, and TOURNS fills them by position.
struct Tourn {
    uint32_t id, type, name, desc, start, end, next, stages, stage, instances, a, b, extra, tickets, ticketType, state;
};
// The running tournament lasts 14400 seconds, four hours, and the coming one 604800, seven days.
const Tourn TOURNS[] = {
    {TOURN_RUNNING, 0, 63600, 63601, START_RUNNING, START_RUNNING + 14400, 0, 4, 2, 2, 4, 8, 0, 3, 2, 2},
    {TOURN_COMING, 1, 63602, 63603, START_COMING, END_COMING, START_COMING, 5, 0, 1, 6, 16, 12, 1, 1, 1},
    {TOURN_BAD_TYPE, 7, 63602, NO_TEXT, START_COMING, END_COMING, 0, 5, 0, 1, 6, 16, 0, 1, 1, 0},
};

// The opponent is an index into PARTIES, signed so that -1 can mean none; it goes out as
// 0xFFFFFFFF.
struct Party {
    int32_t opponent;
    uint32_t wins, losses, ties, rating, standing, state;
    const wchar_t* name;
    const wchar_t* tag;
};
// Two pairs, a party naming an opponent past the parties, one without one,
// a pair that both lost (shown single), and a party that is out.
const Party PARTIES[TOURN_PARTIES] = {
    {1, 3, 1, 0, 1420, 1, 7, L"Lantern Wardens", L"LW"},
    {0, 2, 2, 0, 1388, 1, 7, L"Harbour Watch", L"HW"},
    {3, 4, 0, 0, 1502, 1, 8, L"Salt Road Company", L""},
    {2, 1, 3, 0, 1290, 1, 8, L"Quiet Oaks", L"QO"},
    {40, 2, 1, 1, 1340, 1, 9, L"Ember Court", L"EC"},
    {-1, 3, 0, 1, 1460, 1, 10, L"Thornfield Pact", L"TP"},
    {7, 0, 4, 0, 1150, 1, 5, L"Grey Ferry", L""},
    {6, 0, 4, 0, 1100, 0, 5, L"Mill Lane", L"ML"},
};

MsgBuilder TournMsg(const Tourn& t) {
    return MsgBuilder(S_TOURN)
        .V(t.id).V(t.type).V(t.name).V(t.desc).V(t.start).V(t.end).V(t.next).V(t.stages).V(t.stage)
        .V(t.instances).V(t.a).V(t.b).V(t.extra).V(t.tickets).V(t.ticketType).V(t.state);
}

}  // namespace

void TournamentClientDefs(Defs* defs) {
    const uint32_t refresh[] = {C_REFRESH, v, v, v}, join[] = {C_JOIN_BATTLE, v, MsgFieldText(JOIN_ROOM)};
    defs->Add(refresh, 4);
    defs->Add(join, 3);
}

// Each count passed to Add includes the message id: a party is 1 id, 20 numbers and 2 texts, so
// 23.
void TournamentServerDefs(Defs* defs) {
    const uint32_t tourn[] = {S_TOURN, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v};
    const uint32_t remove[] = {S_TOURN_REMOVE, v}, own[] = {S_TOURN_OWN, v, v}, parties[] = {S_PARTIES, v, v, v};
    const uint32_t party[] = {S_PARTY, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v,
                              MsgFieldText(NAME_ROOM), MsgFieldText(TAG_ROOM)};
    const uint32_t end[] = {S_PARTIES_END, v, v}, offer[] = {S_OFFER, v};
    defs->Add(tourn, 17);
    defs->Add(remove, 2);
    defs->Add(own, 3);
    defs->Add(parties, 4);
    defs->Add(party, 23);
    defs->Add(end, 3);
    defs->Add(offer, 2);
    const uint32_t battle[] = {S_BATTLE, v, v, v, v, MsgFieldText(BATTLE_NAME_ROOM)}, choose[] = {S_BATTLE_CHOOSE};
    defs->Add(battle, 6);
    defs->Add(choose, 1);
}

// Does nothing until Ask was called, so AskBattles alone sends nothing. The sent flag is never
// cleared, which limits a desk to one sending.
void TournamentDesk::Send(Conn* conn, uint32_t agent, const std::function<void(const std::string&)>& step) {
    if (!m_asked || m_sent)
        return;
    m_sent = true;
    // The namespace is spelled out because the member Send hides the free function of that name.
    for (const Tourn& t : TOURNS)
        standin::Send(conn, TournMsg(t));
    standin::Send(conn, MsgBuilder(S_TOURN_OWN).V(TOURN_RUNNING).V(1));
    // Without battles the agent's offer ends the sending; with them no offer is sent and the
    // party's state comes before the battles.
    if (!m_battles) {
        standin::Send(conn, MsgBuilder(S_OFFER).V(agent));
        step("tournaments");
        return;
    }
    standin::Send(conn, MsgBuilder(S_PARTY_STATE).V(STATE_LOCKED_LEADER));
    for (const Battle& b : BATTLES)
        standin::Send(conn, MsgBuilder(S_BATTLE).V(b.id).V(b.type).V(b.number).V(b.tournament).S(b.name, BATTLE_NAME_ROOM));
    standin::Send(conn, MsgBuilder(S_BATTLE_CHOOSE));
    step("party battles");
}

// Joins and cancels count as this desk's only with battles on; otherwise they return false like a
// foreign message.
bool TournamentDesk::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    MsgReader r(msg.memory);
    if (msg.id == C_JOIN_BATTLE && m_battles) {
        const uint32_t battle = r.V();
        const std::wstring name = r.S(JOIN_ROOM);
        // The name is narrowed character by character, so only plain ASCII reads the same in the
        // step.
        step("party battle join " + std::to_string(battle) + " " + std::string(name.begin(), name.end()));
        return true;
    }
    if (msg.id == C_UNLOCK && m_battles) {
        step("party battle cancel");
        return true;
    }
    if (msg.id != C_REFRESH)
        return false;
    const uint32_t id = r.V(), instance = r.V(), full = r.V();
    step("tournament refresh " + std::to_string(id) + " " + std::to_string(instance) + (full ? " full" : " changes"));
    // Instance 1 of the running tournament has all 8 parties and its other instances none; the
    // coming one has the first 3 in any instance; an unknown id has 0.
    const unsigned count = id == TOURN_RUNNING && instance == 1 ? TOURN_PARTIES : id == TOURN_COMING ? 3 : 0;
    standin::Send(conn, MsgBuilder(S_PARTIES).V(id).V(instance).V(count));
    for (unsigned i = 0; i < count; ++i) {
        const Party& p = PARTIES[i];
        MsgBuilder b(S_PARTY);
        // Parties of a tournament not yet running get no opponent, whatever the table holds.
        b.V(id).V(instance).V(i).V((uint32_t)(id == TOURN_RUNNING ? p.opponent : -1));
        // Both statistics sets: wins, losses, ties, byes, rating's fraction, rating.
        for (unsigned set = 0; set < 2; ++set)
            b.V(p.wins).V(p.losses).V(p.ties).V(set).V(i * 7 % 1000).V(p.rating);
        // The number sent is the index plus one, so party 0 is number 1. Outside the running
        // tournament the state is 2 for each party.
        b.V(0).V(p.standing).V(i + 1).V(id == TOURN_RUNNING ? p.state : 2);
        standin::Send(conn, b.S(p.name, NAME_ROOM).S(p.tag, TAG_ROOM));
    }
    // Sent even when the count was 0, so each refresh gets a beginning and an end.
    standin::Send(conn, MsgBuilder(S_PARTIES_END).V(id).V(instance));
    return true;
}

}  // namespace standin
