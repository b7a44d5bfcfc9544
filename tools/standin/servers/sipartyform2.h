// The stand-in game server's outpost where the player gathers a party and
// starts, when a test asks for it: the player leads a party of one, invited
// by Odo Fenn's party (41, players 10 and 11) and Ysolde's (44, one player).
// Accepting, declining, inviting, the mode and the ready flag are answered
// as in sipartyform.h (there Odo's party joins the player's, the player
// leading still); declining Ysolde's ends her invitation. The start requests
// (0x9f, 0xa0, 0xa1, 0xaa, 0xac, 0xb5) are noted as steps ("start 1",
// "start locked", ...) and answered with a refusal (0x257, this client's own
// message: the stand-in has no mission to go to); the confirmed start's
// refusal comes with a redirect offer (0x370, this client's own message),
// and the leader's redirect request (0xae) is noted as the step "redirect"
// and answered with the missions the party may choose from (0x3e0, this
// client's own message) and Odo's call of the standing figure as the
// party's target (0x3e1, this client's own message). The leader's choice
// of them (0xad {mission, value, flag byte}) is noted as "travel M V" and
// refused.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const uint32_t FORM2_YSOLDE_PARTY = 44, FORM2_YSOLDE_PLAYER = 12;
const uint32_t FORM2_CHOICE_MISSIONS[2] = {2, 4};
// The one option of the forces met offered with them: its value, name and
// description texts.
const uint32_t FORM2_CHOICE_FOE_VALUE = 7, FORM2_CHOICE_FOE_TEXTS[2] = {99722, 99723};

// 0x257 {notice code, coded text}; the walks' refusals tell the player nothing.
MsgBuilder PartyRequestFailed(uint32_t code = 0, const std::wstring& coded = L"");
// {mission count, 16 missions, option count, 4 options {value, name text, description text}}
MsgBuilder PartyMissionChoice(const std::vector<uint32_t>& missions, const std::vector<uint32_t>& foeWords);  // 0x3e0
MsgBuilder PartyCalledTarget(uint32_t player, uint32_t target);  // 0x3e1 {player, target agent, 0 withdrawn}
void PartyForm2ServerDefs(Defs* defs);
void PartyForm2ClientDefs(Defs* defs);  // the start requests, as it reads them

class PartyGathering {
public:
    void Ask() { m_asked = true; }
    // The player's party of one and the invitations, once asked and entered.
    void Tick(Conn* conn, bool entered, const std::function<void(const std::string&)>& step);
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

private:
    bool m_asked = false, m_sent = false;
};

}  // namespace standin
