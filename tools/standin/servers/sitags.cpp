/*
 * Defines and builds the message with a player's name and party size; both use TAGS_NAME_CHARS, so
 * the name's room agrees between layout and builder.
 */
#include "tools/standin/servers/sitags.h"

#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

const uint32_t S_PLAYER = 0x1db;

}  // namespace

void AddTagsDefs(Defs* defs) {
    const uint32_t player[] = {S_PLAYER, MSG_FIELD_U32, MSG_FIELD_U32, MsgFieldText(TAGS_NAME_CHARS)};
    defs->Add(player, 4);
}

MsgBuilder TagsPlayer(uint32_t player, uint32_t partySize, const std::wstring& name) {
    return MsgBuilder(S_PLAYER).V(player).V(partySize).S(name, TAGS_NAME_CHARS);
}

}  // namespace standin
