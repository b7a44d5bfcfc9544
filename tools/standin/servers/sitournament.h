// The stand-in game server's side of the tournament window, in tables of its
// own: when a test asks, the player's map gets the tournaments (0x310) with
// the player's own entry (0x312), a record of a type no tournament has (it is
// skipped), and the standing figure offers them (0x316), which opens the
// window. Each refresh the client asks for (0x31f) is answered with the
// instance's parties (0x313, 0x314 each, 0x315): pairs that meet, a party
// naming an opponent past the parties, one without an opponent and one out.
// In the battle outpost the player leads a locked party offered party
// battles, one of them the running tournament's. See
// qm/mission/cli/missiontournmsg.h and qm/party/cli/partyclibattle.h for the
// client's side.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

// A running tournament (its id past any small table) and one before its start.
const uint32_t TOURN_RUNNING = 0x7A000001, TOURN_COMING = 5, TOURN_BAD_TYPE = 6;
const unsigned TOURN_PARTIES = 8;
// The battles offered: a plain one, one that needs a name, the tournament's.
const uint32_t BATTLE_PLAIN = 0x41, BATTLE_NAMED = 0x42, BATTLE_TOURNAMENT = 0x43;

void TournamentClientDefs(Defs* defs);
void TournamentServerDefs(Defs* defs);

class TournamentDesk {
public:
    void Ask() { m_asked = true; }
    // With the tournaments: the player leads a locked party (the party's state,
    // 0x254) and chooses among the battles (0x317 each, 0x319); a join (0xab)
    // and an unlock (0xa0) are stepped.
    void AskBattles() { m_battles = true; }
    // Sends the tournaments once asked, offered by the agent.
    void Send(Conn* conn, uint32_t agent, const std::function<void(const std::string&)>& step);
    // Answers a refresh of the client; false when it is not one.
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

private:
    bool m_asked = false, m_sent = false, m_battles = false;
};

}  // namespace standin
