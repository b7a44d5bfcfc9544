// The stand-in game server's heroes and henchmen for the party search, when
// its test asks for the search: the account's heroes Talia (a healer, hero
// 1), Korven (a swordfighter, 2) and Wren (an archer, 4) come in that order,
// then Lark (6, of no profession, in the party as agent 46) (0x340, this client's own: hero, agent, level, primary, secondary,
// own-name flag, enabled, name), and the outpost offers henchmen Gunnar, Sela and
// Bram (agents 30-32, 0x341; 0x342 ends an offer). Before them come a hero
// id of 40 and Sela's offer twice, which the client must refuse. A hero
// added (0x23) gets agent 40 + its id and joins the party (0x250); the
// first add also gives the account Odran (a swordfighter, 5). A henchman
// hired (0xa6) joins; the first hire ends Bram's offer. Kicks (0x24, 0xaf)
// take them out again. Each is a step: "add hero 1", "kick hero 1", "hire
// henchman 30", "kick henchman 30".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"
#include "tools/standin/siauth.h"
#include "tools/standin/servers/siparty.h"

namespace standin {

const uint32_t SEARCH_HENCHMAN_GUNNAR = 30, SEARCH_HENCHMAN_SELA = 31, SEARCH_HENCHMAN_BRAM = 32;
const uint32_t SEARCH_HERO_AGENT_BASE = 40;

void SearchHeroesServerDefs(Defs* defs);  // 0x340-0x342
MsgBuilder SearchHeroData(uint32_t hero, uint32_t agent, uint32_t level, uint32_t primary, uint32_t secondary,
                          const std::wstring& name, bool enabled = true);  // 0x340
MsgBuilder SearchHenchmanOffer(uint32_t agent, bool offered);  // 0x341, 0x342

class SearchHeroes {
public:
    void Send(Conn* conn);
    // The players are the search's own party's; the party goes whole after each change.
    bool Answer(Conn* conn, const Message& msg, const std::vector<uint32_t>& players,
                const std::function<void(const std::string&)>& step);
    std::vector<PartyHero> Heroes() const;
    const std::vector<uint32_t>& Henchmen() const { return m_hired; }

private:
    std::vector<uint32_t> m_active = {6}, m_hired, m_spawned;
    bool m_granted = false, m_withdrawn = false;
};

}  // namespace standin
