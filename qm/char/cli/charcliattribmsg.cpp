// The attributes' messages, in a table of their own on the game connection:
// an agent's list and points from the services, and the player's raises and
// lowers.
#include <iterator>

#include "base/rtl/log.h"
#include "net/msg/msgchannel.h"
#include "qm/char/cli/charcliattrib.h"
#include "qm/const/constchar.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;

// Laid over the received message, so its members must follow the fields of sList in order and
// width: the id, three words, the count, then four words for each state.
struct AttribList {
    uint32_t id;
    uint32_t agent, avail, total;
    uint32_t count;
    CharCliAttribState states[CHAR_ATTRIBS];
};

int OnList(const void* msg, uintptr_t) {
    const AttribList& list = *(const AttribList*)msg;
    // CharCliAttribSetList reads count entries, so the bound must hold before the call; agent,
    // attributes and ranks are checked there.
    if (list.count > CHAR_ATTRIBS) {
        LogPrintf(LOG_ERROR, "CharCli: an attribute list of %u refused", list.count);
        return 1;
    }
    CharCliAttribSetList(list.agent, list.avail, list.total, list.count, list.states);
    return 1;
}

const uint32_t sList[] = {CHAR_S_ATTRIBS, V, V, V, MsgField(MSG_FIELD_STRUCT_COUNT, 0, CHAR_ATTRIBS), V, V, V, V};
const MsgRecvDef s_attribRecvs[] = {{sList, (unsigned)std::size(sList), OnList}};

// Both carry what Step in charcliattrib.cpp sends after the command: agent, change number,
// attribute. A word added there needs a V here.
const uint32_t cLower[] = {CHAR_C_ATTRIB_LOWER, V, V, V};
const uint32_t cRaise[] = {CHAR_C_ATTRIB_RAISE, V, V, V};
const MsgSendDef s_attribSends[] = {{cLower, (unsigned)std::size(cLower)}, {cRaise, (unsigned)std::size(cRaise)}};

}  // namespace

const MsgRecvDef* CharCliAttribChannelGetRecvDefs(unsigned* count) {
    *count = (unsigned)std::size(s_attribRecvs);
    return s_attribRecvs;
}

void CharCliAttribChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_attribSends, (unsigned)std::size(s_attribSends), s_attribRecvs,
                       (unsigned)std::size(s_attribRecvs));
}
