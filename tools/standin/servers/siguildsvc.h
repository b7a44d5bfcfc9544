// The stand-in game server's guild master, stage by stage as a test asks:
// the standing figure opens a conversation (the offer 0x299) as
//   1. a seller of guild services (kind 5) offering services 1, 3, 6 and 9,
//      the guild owning 6, with 60000 gold carried (0x237);
//   2. a faction adjuster: first an offer of faction 7, which the client
//      drops, then of faction 1 (kind 6), with 5200 points of statistic 3
//      and none of statistic 1 (0x207);
//   3. a guild registrar (kind 8) for 20000 gold;
//   4. a tabard designer (kind 9) for 5000 gold;
//   5. a customiser (kind 4) for 250 gold, the sword, the helm and the stack
//      of 20 named anew as customisable (0x231 with flag 0x2000000), the helm
//      already carrying the player's name (0x410 {item, name}).
// A customisation (0x50 of kind 4, "customize 28673 for 250") names the
// item's owner (0x410) and is done; other transactions go on to the merchant.
// A service bought (0x3a {service, gold, count, 16 items}, noted "guild
// service 3 for 50000") takes its gold; faction points given (0x3b {0,
// faction, amount}, "guild faction 1 5000") are taken from statistic 3; a
// registration (0x3c {cost, name (32), tag (6)}, "guild register Name
// [TAG]") and a tabard (0x3e {cost, seven words}, "guild tabard w0 ... w6")
// are taken. Each is then done (0xcd {kind}). The requests are the game's;
// see qm/char/cli/charcliguildsvc.h for the client's side.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const uint32_t GUILD_SVC_OFFERED = 1u << 1 | 1u << 3 | 1u << 6 | 1u << 9, GUILD_SVC_OWNED = 1u << 6;
const uint32_t GUILD_SVC_GOLD = 60000, GUILD_SVC_POINTS = 5200;
const uint32_t GUILD_REGISTER_COST = 20000, GUILD_TABARD_COST = 5000;

void GuildServiceClientDefs(Defs* defs);
void GuildServiceServerDefs(Defs* defs);
const uint32_t GUILD_CUSTOMIZE_PRICE = 250;

class GuildMaster {
public:
    void Ask(unsigned stage) { m_asked = stage; }
    // player: the player, named to the client before the faction page (0x1db).
    void Tick(Conn* conn, bool entered, uint32_t agent, uint32_t player,
              const std::function<void(const std::string&)>& step);
    // Answers a guild master's request; false when the message is none.
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

private:
    unsigned m_asked = 0, m_offered = 0;
    uint32_t m_gold = GUILD_SVC_GOLD, m_points = GUILD_SVC_POINTS;
};

}  // namespace standin
