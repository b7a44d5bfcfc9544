#include "tools/standin/servers/siselect.h"

#include "tools/standin/servers/sitexts.h"

namespace standin {
namespace {

const uint32_t S_AGENT_NAME = 0x1c6;  // agent, coded text
const uint32_t C_SELECT_AGENT = 0x48, C_SELECT_PLAYER = 0x4a;
const uint32_t v = 4 | 4 << 8;                       // a 32-bit integer
const uint32_t text = 7 | 1 << 4 | TEXT_CHARS << 8;  // UTF-16 text in a room of TEXT_CHARS

}  // namespace

MsgBuilder WorldAgentName(uint32_t agent, const std::wstring& coded) {
    return MsgBuilder(S_AGENT_NAME).V(agent).S(coded, TEXT_CHARS);
}

void WorldNameDefs(Defs* defs) {
    const uint32_t name[] = {S_AGENT_NAME, v, text};
    defs->Add(name, 3);
}

void WorldSelectDefs(Defs* defs) {
    const uint32_t agent[] = {C_SELECT_AGENT, v};
    const uint32_t player[] = {C_SELECT_PLAYER, v};
    defs->Add(agent, 2);
    defs->Add(player, 2);
}

}  // namespace standin
