/*
 * Lists the games of a fixed table, answers a request to observe one and notes the observer's
 * camera choice. ObserveAnswer handles these three client messages and returns false for others,
 * so a caller can offer them elsewhere. It does not call ObserveSides or ObserveTeamsInView
 * itself; the observed callback gives the caller its place to go on after the answer.
 */
#include "tools/standin/servers/siobserve.h"

#include <iterator>

#include "tools/standin/servers/sitexts.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_CAMERA = 0x25, C_LIST = 0x92, C_OBSERVE = 0x94, S_ENTRY = 0x3a1, S_END = 0x3a2, S_ANSWER = 0x3a3,
    S_TEAMS_IN_VIEW = 0x3a6, S_OBSERVER = 0x3a7, S_TEAM_PARTY = 0x3a8,
};
const uint32_t v = MSG_FIELD_U32;
const unsigned NAME_ROOM = 32;

struct Team {
    uint32_t colour;
    const wchar_t* name;
};
struct Game {
    uint32_t key, mission, minutes, kind, event, teams;
    Team a, b;
};
const Game GAMES[] = {
    {OBSERVE_SKIRMISH, 0, 12, 6, 0, 2, {1, L"Red Hand"}, {2, L"Blue Tide"}},
    {OBSERVE_ARENA, 4, 3, 2, 0, 2, {3, L"Wolves of Vale"}, {4, L"Ravens"}},
    {OBSERVE_EVENT, 0, 75, 0, 3, 1, {5, L"Lone Squad"}, {0, L""}},
    {OBSERVE_REFUSED, 0, 1, 12, 0, 2, {1, L"Nobody"}, {2, L"Nowhere"}},
};

}  // namespace

void ObserveClientDefs(Defs* defs) {
    const uint32_t list[] = {C_LIST}, observe[] = {C_OBSERVE, v}, camera[] = {C_CAMERA, v};
    defs->Add(list, 1);
    defs->Add(observe, 2);
    defs->Add(camera, 2);
}

void ObserveServerDefs(Defs* defs) {
    // Six words for the game, then a colour, a zero word and a name for each of the two teams;
    // ObserveAnswer fills the fields in this order.
    const uint32_t entry[] = {S_ENTRY, v, v, v, v, v, v, v, v, MsgFieldText(NAME_ROOM), v, v, MsgFieldText(NAME_ROOM)};
    const uint32_t end[] = {S_END, v}, answer[] = {S_ANSWER, v, v}, observer[] = {S_OBSERVER, v};
    const uint32_t team[] = {S_TEAM_PARTY, v, v, v}, inView[] = {S_TEAMS_IN_VIEW, v, v, v, v, v, v, v, v, v};
    defs->Add(entry, (unsigned)std::size(entry));
    defs->Add(end, 2);
    defs->Add(answer, 3);
    defs->Add(observer, 2);
    defs->Add(team, 4);
    defs->Add(inView, (unsigned)std::size(inView));
}

void ObserveSides(Conn* conn) {
    Send(conn, MsgBuilder(S_OBSERVER).V(1));
    Send(conn, MsgBuilder(S_TEAM_PARTY).V(1).V(OBSERVE_TEAM_RED).V(1));
    Send(conn, MsgBuilder(S_TEAM_PARTY).V(2).V(OBSERVE_TEAM_BLUE).V(2));
}

void ObserveTeamsInView(Conn* conn) {
    MsgBuilder m(S_TEAMS_IN_VIEW);
    // A count, then eight slots: three filled here and five zeros from the loop, which makes the
    // nine words of the definition. 0x999 is a value that ObserveSides does not announce.
    m.V(3).V(OBSERVE_TEAM_BLUE).V(0x999).V(OBSERVE_TEAM_RED);
    for (unsigned i = 3; i < 8; ++i)
        m.V(0);
    Send(conn, m);
}

bool ObserveAnswer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step,
                   const std::function<void()>& observed) {
    if (msg.id == C_LIST) {
        step("observe list");
        for (const Game& g : GAMES) {
            MsgBuilder m(S_ENTRY);
            m.V(g.key).V(g.mission).V(g.minutes).V(g.kind).V(g.event).V(g.teams);
            m.V(g.a.colour).V(0).S(CodedLiteral(g.a.name), NAME_ROOM);
            // A game with one team leaves the second name blank, and an empty text then goes out
            // instead of a coded literal with nothing in it.
            m.V(g.b.colour).V(0).S(g.b.name[0] ? CodedLiteral(g.b.name) : std::wstring(), NAME_ROOM);
            Send(conn, m);
        }
        // Closes the list with the number of entries sent, 4 for this table.
        Send(conn, MsgBuilder(S_END).V((uint32_t)std::size(GAMES)));
        return true;
    }
    if (msg.id == C_CAMERA) {
        step("observer camera " + std::to_string(MsgReader(msg.memory).V()));
        return true;
    }
    if (msg.id != C_OBSERVE)
        return false;
    MsgReader r(msg.memory);
    const uint32_t key = r.V();
    step("observe " + std::to_string(key));
    // The answer goes out before the callback runs, so whatever observed sends comes after it.
    Send(conn, MsgBuilder(S_ANSWER).V(key).V(0));
    // Calling an empty std::function throws, so this check lets a caller pass none.
    if (observed)
        observed();
    return true;
}

}  // namespace standin
