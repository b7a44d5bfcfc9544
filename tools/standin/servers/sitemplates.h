// The stand-in game server's side of loading a build template: a change of
// the secondary profession (0x63) is answered with the agent's professions
// (0x59), an attribute set (0x47) with the attribute list at the asked ranks
// (0x209, no points left to spend), a skill bar load (0x10) in an outpost
// with the bar as loaded (0x1d0). The messages are the character channel's
// (see qm/char/cli/charclitemplate.h for the client's side).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"
#include "tools/standin/servers/siskill.h"

namespace standin {

void TemplatesClientDefs(Defs* defs);

// Answers a template message of the client for the player's agent (and a
// change of the secondary profession for the heroes, each {agent, primary});
// false when it is not one.
bool TemplatesAnswer(Conn* conn, const Message& msg, uint32_t agent, uint32_t primary, SkillBook* skills,
                     const std::function<void(const std::string&)>& step,
                     const std::vector<std::pair<uint32_t, uint32_t>>& heroes = {});

}  // namespace standin
