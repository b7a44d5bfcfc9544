// The stand-in game server's side of the deck builder, in a table of its
// own: the player's owned skills, the content's skills but two with two
// copies of the second, sent with the map's entry in pages of up to 128 (0x210, the
// project's own number; see qm/char/cli/charclibuild.h for the client's side).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const unsigned OWNED_PAGE = 128;
// {skill, copies} the player owns at first: all but 4 and 8, which a
// capture and a tome teach (siskillacq.h).
inline const std::vector<std::pair<uint32_t, uint32_t>> OWNED_SKILLS = {{1, 1}, {2, 2}, {3, 1},
                                                                        {5, 1}, {6, 1}, {7, 1}};

void SkillListServerDefs(Defs* defs);
// One page of at most OWNED_PAGE skills: first begins a new list.
MsgBuilder OwnedSkills(bool first, const std::vector<std::pair<uint32_t, uint32_t>>& skills);  // 0x210
// The whole list in pages.
void OwnedSkillsSend(Conn* conn, const std::vector<std::pair<uint32_t, uint32_t>>& skills);

}  // namespace standin
