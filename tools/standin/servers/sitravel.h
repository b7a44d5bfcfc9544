// The stand-in game server's travel, in a table of its own: the client's
// travel request (0xb8 {mission u16, territory byte, district u16, language
// byte, party byte}) to a map the server knows (the generated map's outpost,
// mission 0, and the harbour outpost on the same map, mission 3) is taken:
// the player is sent there (the map transfer 0x1c7, siredirect.h) and the
// map is entered a second later, in the district asked for (1 for any). A
// request for another mission is noted and refused: nothing is sent. With
// the world map's field the server names the maps the player has unlocked
// (0x2a4 {word, bits}, this client's own number) and lets the player travel
// (player flag 0x2).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/servers/siredirect.h"

namespace standin {

const uint32_t TRAVEL_C_REQUEST = 0xb8;
const uint32_t TRAVEL_S_UNLOCKED = 0x2a4;
const uint32_t TRAVEL_HARBOUR = 3;
const uint32_t TRAVEL_UNLOCKED_BITS = 1u << 0 | 1u << TRAVEL_HARBOUR;  // word 0
const uint32_t TRAVEL_PLAYER_FLAG = 0x2;

void TravelClientDefs(Defs* defs);
void TravelServerDefs(Defs* defs);
MsgBuilder TravelUnlocked(uint32_t word, uint32_t bits);  // 0x2a4

class Travel {
public:
    // A travel request: true when the message is one.
    bool Answer(const Message& msg, const std::function<void(const std::string&)>& step);
    // SENT when the transfer went out, ENTER a second later.
    WorldRedirectStep Tick(Conn* conn, unsigned nowMs, bool inMap, uint32_t mapKind);
    uint32_t Mission() const { return m_mission; }
    int32_t District() const { return m_district; }
    uint32_t Language() const { return m_language; }

private:
    WorldRedirectOnce m_transfer;
    uint32_t m_mission = 0, m_language = 0;
    int32_t m_district = 1;
};

}  // namespace standin
