// The tomes' messages, in a table of their own on the game connection.
#include "qm/item/cli/itemclitome.h"

#include <iterator>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "qm/const/constchar.h"
#include "qm/net/cli/netcli.h"

namespace {

const uint32_t ITEM_C_USE_ON_SKILL = 0x73;  // item, skill
using msgfield::V;

int OnTomeUsed(const void* msg, uintptr_t) {
    const uint32_t* w = (const uint32_t*)msg + 1;
    // Profession 0 passes, and elite must be exactly 0 or 1: {70, 3, 2} is refused for its last
    // word. The return value is 1 for refused messages too.
    if (!w[0] || w[1] >= CHAR_PROFESSIONS || w[2] > 1) {
        LogPrintf(LOG_ERROR, "ItemCli: tome %u of profession %u (elite %u) refused", w[0], w[1], w[2]);
        return 1;
    }
    // This lives only until the function returns, so a handler that needs it later must keep its
    // own copy.
    const ItemCliTomeUse use = {w[0], w[1], w[2]};
    FrameBroadcast(UI_MSG_SKILL_TOME, const_cast<ItemCliTomeUse*>(&use), sizeof use);
    return 1;
}

// The message number and three words, in the order OnTomeUsed reads them as w[0], w[1] and w[2].
const uint32_t sTomeUsed[] = {ITEM_S_TOME_USED, V, V, V};
const uint32_t cUseOnSkill[] = {ITEM_C_USE_ON_SKILL, V, V};
const MsgSendDef s_tomeSends[] = {{cUseOnSkill, (unsigned)std::size(cUseOnSkill)}};
const MsgRecvDef s_tomeRecvs[] = {{sTomeUsed, (unsigned)std::size(sTomeUsed), OnTomeUsed}};

}  // namespace

const MsgRecvDef* ItemCliTomeChannelGetRecvDefs(unsigned* count) {
    *count = (unsigned)std::size(s_tomeRecvs);
    return s_tomeRecvs;
}

void ItemCliTomeChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_tomeSends, (unsigned)std::size(s_tomeSends), s_tomeRecvs,
                       (unsigned)std::size(s_tomeRecvs));
}

void ItemCliRequestUseOnSkill(ItemId tome, SkillId skill) {
    // Bad arguments are logged and dropped here, not asserted. Skill 0 counts as none, and SKILLS
    // is the first number past the table.
    if (!tome || !skill || skill >= SKILLS) {
        LogPrintf(LOG_ERROR, "ItemCli: tome %u on skill %u not sent", tome, skill);
        return;
    }
    // Same order as the fields of cUseOnSkill. Without a game connection the request is dropped
    // with no log line.
    const uint32_t words[] = {ITEM_C_USE_ON_SKILL, tome, skill};
    if (MsgConn* conn = AgentGetConnection())
        MsgConnSend(conn, (unsigned)sizeof words, words);
}
