// The stand-in game server's own party, when a test asks for it: two allies
// come to stand by the player, player 8's character and a henchman, and the
// party they make with the player is sent whole (0x1d8, this client's own
// number: no party message is settled). The selection reports the client
// sends of the own side (0x48 an agent, 0x4a a player), its world actions
// (0x2c, 0x39, 0x3f, 0x45, 0x57) and calls (0x28) are noted as steps naming
// the target. The messages are the character channel's (see
// qm/char/cli/charclimsg.h), in table rows of their own here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const unsigned PARTY_SENT_MAX = 8;  // ids of each kind the message has room for
const uint32_t WORLD_ALLY_PLAYER = 8;
const uint32_t WORLD_AGENT_ALLY = 4, WORLD_AGENT_HENCHMAN = 5;
// Left of the player and of the standing figure, the walker's way on the right.
const float WORLD_ALLY_X = 2340, WORLD_ALLY_Y = -1600;
const float WORLD_HENCHMAN_X = 2160, WORLD_HENCHMAN_Y = -1600;

// Counts past PARTY_SENT_MAX are the caller's fault.
MsgBuilder WorldOwnParty(const std::vector<uint32_t>& players, const std::vector<uint32_t>& heroes,
                         const std::vector<uint32_t>& henchmen);  // 0x1d8
void WorldPartyDefs(Defs* defs);
void WorldSelectDefs(Defs* defs);  // what it reads of these

// Notes a selection report ("select agent 5", "select player 8"), a world
// action ("world action 1 on 5") or a call ("call 10 on 5"); false when the
// message is none of them.
bool SelectAnswer(const Message& msg, const std::function<void(const std::string&)>& step);

// The own party with heroes and a pet, when a test asks for it: after the
// allies, player 7's two heroes (agents 12 and 13, hero ids 1 and 2), player
// 8's hero (agent 14), two pets and a warden (agents 15, 16, 17; their
// records in sipets.h) stand by the player, and the party
// goes whole in this client's own message 0x250 (party id, then per kind a
// count and room for PARTY_SENT_MAX members; a hero is {agent, owner, hero
// id}). Three parties the client must drop go first: a henchman twice, a
// hero agent of 0xFFFF, an eighth hero of one player. The orders to heroes
// and pets (0x17 stance, 0x18 target, 0x19 let go of the bundle) are noted
// as steps ("stance 1 of 12", "target 3 of 12", "cancel 12") and the stance
// and target are reported back (0x251: agent, stance, target).
const uint32_t PARTY_WORLD_ID = 3;
const uint32_t PARTY_AGENT_HERO_A = 12, PARTY_AGENT_HERO_B = 13, PARTY_AGENT_HERO_OTHER = 14, PARTY_AGENT_PET = 15;
const uint32_t PARTY_HERO_A_PRIMARY = 3, PARTY_HERO_B_PROFESSION = 5;
struct PartyHero {
    uint32_t agent, owner, hero;
};
MsgBuilder WorldPartyRecords(uint32_t partyId, const std::vector<uint32_t>& players,
                             const std::vector<PartyHero>& heroes, const std::vector<uint32_t>& henchmen,
                             const std::vector<uint32_t>& teamAgents);  // 0x250
MsgBuilder WorldHeroOrders(uint32_t agent, uint32_t mode, uint32_t target);  // 0x251
// Player 7's second hero carries a bundle (item PARTY_BUNDLE_ITEM) from the
// start, in this client's own 0x360 {agent, item}; a cancel of a hero that
// carries one lets it go (0x361 {agent}).
const uint32_t PARTY_BUNDLE_ITEM = 40;
MsgBuilder WorldBundleTaken(uint32_t agent, uint32_t item);  // 0x360
MsgBuilder WorldBundleDropped(uint32_t agent);               // 0x361

class OwnParty {
public:
    void Ask() { m_asked = true; }
    void AskRecords() { m_records = true; }
    // The party brings the minions too (siminions.h).
    void AskMinions() { m_minions = true; }
    // The heroes whose records went, each {agent, primary profession}.
    std::vector<std::pair<uint32_t, uint32_t>> HeroProfessions() const;
    // Sends the party once asked and the map is entered.
    void Tick(Conn* conn, bool entered, const std::function<void(const std::string&)>& step);
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

private:
    bool m_asked = false, m_sent = false, m_records = false, m_minions = false;
    struct Orders {
        uint32_t agent, mode, target;
    };
    std::vector<Orders> m_orders;
    uint32_t m_bundleCarrier = 0;
    Orders& Of(uint32_t agent);
};

}  // namespace standin
