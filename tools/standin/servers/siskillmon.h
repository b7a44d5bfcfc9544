// The stand-in game server's skill activations, in a table of their own:
// once asked, the standing figure begins activating a skill and the player
// begins a warm-up of another, both long enough to be seen; the client's
// report of a skill to the party (0x2a) is only seen. The messages are the
// activation channel's (see qm/char/cli/charcliactivitymsg.cpp for the
// client's side).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

// The activations sent: the figure's skill and the player's, and their seconds.
const uint32_t SKILLMON_MEMBER_SKILL = 1, SKILLMON_PLAYER_SKILL = 2;
const float SKILLMON_MEMBER_SECONDS = 60, SKILLMON_PLAYER_SECONDS = 60;

void SkillMonClientDefs(Defs* defs);
void SkillMonServerDefs(Defs* defs);

MsgBuilder SkillMonStarted(uint32_t agent, uint32_t skill, float seconds);  // 0x270
MsgBuilder SkillMonInstant(uint32_t agent, uint32_t skill);                 // 0x271
MsgBuilder SkillMonEnded(uint32_t agent, uint32_t skill);                   // 0x272
MsgBuilder SkillMonHalted(uint32_t agent, uint32_t skill);                  // 0x273

// The activations of one world, sent once when asked.
class SkillMonShow {
public:
    void Ask() { m_asked = true; }
    void Send(Conn* conn, uint32_t player, uint32_t member, const std::function<void(const std::string&)>& step);
    // Answers an activation message of the client; false when it is not one.
    bool Answer(const Message& msg, const std::function<void(const std::string&)>& step);

private:
    bool m_asked = false, m_sent = false;
};

}  // namespace standin
