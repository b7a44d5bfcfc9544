/*
 * Builds the message that gives an agent its name and adds the matching row to the table; both use
 * TEXT_CHARS, so the text limit written and the limit declared stay equal.
 */
#include "tools/standin/servers/siselect.h"

#include "tools/standin/servers/sitexts.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

const uint32_t S_AGENT_NAME = 0x1c6;  // agent, coded text
const uint32_t v = MSG_FIELD_U32;
const uint32_t text = MsgFieldText(TEXT_CHARS);

}  // namespace

MsgBuilder WorldAgentName(uint32_t agent, const std::wstring& coded) {
    return MsgBuilder(S_AGENT_NAME).V(agent).S(coded, TEXT_CHARS);
}

void WorldNameDefs(Defs* defs) {
    const uint32_t name[] = {S_AGENT_NAME, v, text};
    defs->Add(name, 3);
}

}  // namespace standin
