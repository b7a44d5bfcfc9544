// A build's requests on the character channel.
#include "qm/char/cli/charclitemplate.h"

#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "net/msg/msgchannel.h"
#include "qm/char/cli/charcliint.h"
#include "qm/const/constchar.h"
#include "qm/const/constskill.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;

const uint32_t cLoad[] = {CHAR_C_SKILL_BAR_LOAD, V, V, V, V, V, V, V, V, V};
const uint32_t cAttribs[] = {CHAR_C_ATTRIB_SET, V, V, V, V, V, V, V, V, V, V, V, V, V,
                             V, V, V, V, V, V, V, V, V, V, V, V, V};
const uint32_t cSecondary[] = {CHAR_C_CHANGE_SECONDARY, V, V};
// Ties the field tables to the template sizes: 2 + 8 = 10 words for the bar, 3 + 2 * 12 = 27 for
// the attributes. The senders size their buffers from these tables.
static_assert(std::size(cLoad) == 2 + CHAR_TEMPLATE_SKILLS && std::size(cAttribs) == 3 + 2 * CHAR_TEMPLATE_ATTRIBS);
const MsgSendDef s_templateSends[] = {{cLoad, (unsigned)std::size(cLoad)},
                              {cAttribs, (unsigned)std::size(cAttribs)},
                              {cSecondary, (unsigned)std::size(cSecondary)}};

}  // namespace

void CharCliRequestChangeSecondary(AgentId agent, unsigned profession) {
    ASSERT(profession < CHAR_PROFESSIONS);
    const uint32_t words[] = {CHAR_C_CHANGE_SECONDARY, agent, profession};
    ICharCliSend(words, (unsigned)std::size(words));
}

void CharCliAttribRequestSet(AgentId agent, unsigned count, const uint32_t attributes[], const uint32_t ranks[]) {
    ASSERT(count <= CHAR_TEMPLATE_ATTRIBS);
    // The message always goes out at its full 27 words, and the initializer zeroes those the loop
    // doesn't reach.
    uint32_t words[std::size(cAttribs)] = {CHAR_C_ATTRIB_SET, agent, count};
    for (unsigned i = 0; i < count; ++i) {
        ASSERT(attributes[i] < CHAR_ATTRIBS && ranks[i] <= 12);
        words[3 + i] = attributes[i];
        // Ranks start at the fixed word 15, not right after the last attribute. With count 2 the
        // attributes fill words 3 and 4 and the ranks words 15 and 16.
        words[3 + CHAR_TEMPLATE_ATTRIBS + i] = ranks[i];
    }
    ICharCliSend(words, (unsigned)std::size(words));
}

void CharCliSkillBarLoad(AgentId agent, unsigned count, const uint32_t skills[]) {
    // The count must match exactly because this message, unlike the attribute one, carries no
    // count word.
    ASSERT(count == CHAR_TEMPLATE_SKILLS);
    uint32_t words[std::size(cLoad)] = {CHAR_C_SKILL_BAR_LOAD, agent};
    for (unsigned i = 0; i < count; ++i) {
        // The bound is inclusive: SKILLS itself marks an empty slot, so a strict comparison would
        // reject a bar with a gap.
        ASSERT(skills[i] <= SKILLS);
        words[2 + i] = skills[i];
    }
    ICharCliSend(words, (unsigned)std::size(words));
}

void CharCliTemplateChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_templateSends, (unsigned)std::size(s_templateSends), nullptr, 0);
}
