// The minions' display records, in a table of their own on the game
// connection; kept for the run of the map, game thread only.
#include "qm/char/cli/charcliminion.h"

#include <iterator>
#include <vector>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgfields.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;
// One record per agent, in order of arrival. The small limit of CHAR_MINION_RECORDS keeps the
// linear searches cheap.
std::vector<CharCliMinionDisplay> s_records;

// The reads must follow the field order of sDisplay: agent, then flags.
int OnDisplay(const void* msg, uintptr_t) {
    MsgFields f(msg);
    CharCliMinionDisplay d;
    d.agent = f.U();
    d.flags = f.U();
    CharCliMinionArrived(d);
    return 1;
}

const uint32_t sDisplay[] = {CHAR_S_MINION_DISPLAY, V, V};
const MsgRecvDef s_minionRecvs[] = {{sDisplay, (unsigned)std::size(sDisplay), OnDisplay}};

}  // namespace

// The pointer is good until the next new record or a clear, since push_back may move the records.
const CharCliMinionDisplay* CharCliMinionGetDisplay(uint32_t agent) {
    for (const CharCliMinionDisplay& d : s_records)
        if (d.agent == agent)
            return &d;
    return nullptr;
}

bool CharCliMinionArrived(const CharCliMinionDisplay& display) {
    if (!display.agent || display.agent >= AGENT_ID_LIMIT) {
        LogPrintf(LOG_WARNING, "CharCli: the minion display of agent %u: message dropped", display.agent);
        return false;
    }
    // Known agents are handled before the limit check, so their flags can still change when the
    // table is full.
    for (CharCliMinionDisplay& d : s_records)
        if (d.agent == display.agent) {
            // The flags are replaced, not merged: 0x100 followed by 0x4000 leaves 0x4000 alone.
            d.flags = display.flags;
            return true;
        }
    // Records leave only through CharCliMinionClear, so the limit counts the different agents
    // named since the last clear.
    if (s_records.size() >= CHAR_MINION_RECORDS) {
        LogPrintf(LOG_WARNING, "CharCli: a minion display past %u records: message dropped", CHAR_MINION_RECORDS);
        return false;
    }
    s_records.push_back(display);
    LogPrintf(LOG_INFO, "CharCli: agent %u shown as a minion (flags 0x%x)", display.agent, display.flags);
    return true;
}

// Raises nothing; afterwards CharCliMinionGetDisplay returns null for each agent until the server
// names it again.
void CharCliMinionClear() {
    s_records.clear();
}

void CharCliMinionChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, nullptr, 0, s_minionRecvs, (unsigned)std::size(s_minionRecvs));
}
