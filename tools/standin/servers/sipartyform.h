// The stand-in game server's outpost where a party is formed, when a test
// asks for it: the player leads a party of one and is invited by Odo Fenn's
// party (41, two players); Mira Vale (player 8) accepts an invitation,
// Brannoc Hale (player 9) declines it, and henchman 5 and the account's hero
// 1 (agent 12) join when asked. Every party request is noted as a step
// ("invite Mira Vale", "accept 41", "kick player 8", "ready 1", ...) and
// answered with this client's own reports (0x252-0x256, the party channel's:
// see qm/party/cli/partycli.h) and the own party whole (0x250).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const unsigned PARTY_NAME_ROOM = 22, PARTY_NOTICE_ROOM = 128;  // characters
const uint32_t FORM_PARTY_ID = 3;
const uint32_t FORM_ODO_PARTY = 41, FORM_MIRA_PARTY = 42, FORM_BRANNOC_PARTY = 43;
const uint32_t FORM_MIRA_PLAYER = 8, FORM_BRANNOC_PLAYER = 9, FORM_ODO_PLAYERS[] = {10, 11};
const uint32_t FORM_HENCHMAN = 5, FORM_HERO_AGENT = 12, FORM_HERO_ID = 1;

MsgBuilder PartyInvite(uint32_t partyId, uint32_t direction, uint32_t size, const std::wstring& leader);  // 0x252
MsgBuilder PartyInviteEnd(uint32_t partyId, uint32_t kind);                                             // 0x253
MsgBuilder PartyState(uint32_t state);                                                                  // 0x254
MsgBuilder PartyPlayerReady(uint32_t player, uint32_t ready);                                           // 0x255
MsgBuilder PartyNotice(uint32_t word, uint32_t kind, const std::wstring& coded);                        // 0x256
void PartyFormServerDefs(Defs* defs);
void PartyFormClientDefs(Defs* defs);  // the requests, as it reads them

class PartyForming {
public:
    void Ask() { m_asked = true; }
    // Answers only, for a player who leads a party of one that another
    // outpost's opening sent (sipartyform2.h).
    void AskAnswers();
    // The party and the invitations both ways, once asked and entered.
    void Tick(Conn* conn, bool entered, const std::function<void(const std::string&)>& step);
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

private:
    void SendParty(Conn* conn);
    bool m_asked = false, m_sent = false, m_ready = false;
    uint32_t m_state = 0;
    std::vector<uint32_t> m_players, m_henchmen;
    std::vector<uint32_t> m_heroes;  // hero ids
};

}  // namespace standin
