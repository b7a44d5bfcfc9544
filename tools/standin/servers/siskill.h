// The stand-in game server's side of the skills, in a table of its own: the
// player's bar of eight skills, sent with the map's entry; each use request
// (0x2d, 0x4c) is answered with the skill's recharge (0x1d1), which ends the
// client's pending mark and starts its clock, and with the adrenaline the
// adrenaline skill's hot key gained (0x1d2); in an outpost the bar's
// changes (0x62 a slot, 0x64 a swap, 0x65 a move to an empty slot) are kept,
// a slot's answered with the bar as kept, and on a game map refused. The messages are the character channel's (see
// qm/char/cli/charclimsg.h for the client's side).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const unsigned SKILL_HOTKEYS = 8;
// The player's bar: the content's eight skills, 1..8, in order.
const uint32_t SKILL_BAR[SKILL_HOTKEYS] = {1, 2, 3, 4, 5, 6, 7, 8};
// Each used skill recharges for this long.
const uint32_t SKILL_RECHARGE_MS = 6000;
// Each use on a game map gains the adrenaline skill's hot key this much, to at most the cap.
const unsigned SKILL_ADRENALINE_HOTKEY = 6;
const uint32_t SKILL_ADRENALINE_GAIN = 10, SKILL_ADRENALINE_CAP = 90;

void SkillClientDefs(Defs* defs);
void SkillServerDefs(Defs* defs);

MsgBuilder SkillBar(uint32_t agent, const uint32_t skills[SKILL_HOTKEYS]);                 // 0x1d0
MsgBuilder SkillRecharge(uint32_t agent, uint32_t skill, uint32_t copy, uint32_t ms);      // 0x1d1
MsgBuilder SkillAdrenaline(uint32_t agent, uint32_t hotKey, uint32_t adrenaline);          // 0x1d2
MsgBuilder SkillActive(uint32_t agent, uint32_t hotKey);                                   // 0x1d3

// One player's bar as the server keeps it.
class SkillBook {
public:
    void Enter(Conn* conn, uint32_t agent, bool outpost);
    // Answers a skill message of the client; false when it is not one.
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);
    // The server puts the skill into the hot key and sends the bar.
    void Set(Conn* conn, unsigned hotKey, uint32_t skill);
    // A use of the last hot key's skill is then noted ("skill N held") and
    // answered only with that hot key made the active one (0x1d3): the
    // client's pending mark stays.
    void Hold() { m_held = true; }

private:
    uint32_t m_agent = 0;
    bool m_outpost = true;
    uint32_t m_skills[SKILL_HOTKEYS] = {};
    uint32_t m_adrenaline = 0;
    bool m_held = false;
};

}  // namespace standin
