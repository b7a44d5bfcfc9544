/*
 * Puts the agents of one table into the world, each as an agent, its name and, where it has flags,
 * a display record. MinionAgents returns the ids of the same table in the same order, so a new row
 * in MINIONS reaches both the messages and the list.
 */
#include "tools/standin/servers/siminions.h"

#include "tools/standin/servers/siparty.h"
#include "tools/standin/servers/siselect.h"
#include "tools/standin/servers/sitexts.h"
#include "tools/standin/servers/siworld.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

const uint32_t S_MINION_DISPLAY = 0x3a5, v = MSG_FIELD_U32;

struct Minion {
    uint32_t agent;
    float x;
    const wchar_t* name;
    uint32_t flags;
};
const Minion MINIONS[] = {
    {MINION_AGENT_SERVANT, 1950, L"Bone Servant", MINION_LISTED},
    {MINION_AGENT_GOLEM, 1900, L"Ash Golem", MINION_SECOND},
    {MINION_AGENT_WISP, 1850, L"Wisp", 0},
};

}  // namespace

MsgBuilder MinionDisplay(uint32_t agent, uint32_t flags) {
    return MsgBuilder(S_MINION_DISPLAY).V(agent).V(flags);
}

void MinionServerDefs(Defs* defs) {
    const uint32_t display[] = {S_MINION_DISPLAY, v, v};
    defs->Add(display, 3);
}

void MinionsSend(Conn* conn) {
    // Goes out first, so the valid records follow a refused one.
    Send(conn, MinionDisplay(0, MINION_LISTED));
    for (const Minion& m : MINIONS) {
        Send(conn, WorldAgent(m.agent, m.x, WORLD_ALLY_Y - 150, 0, 0, 0, 0, 1, 1, WORLD_CLASS_FIGURE, 0));
        Send(conn, WorldAgentName(m.agent, CodedLiteral(m.name)));
        // The Wisp's flags are 0, so it gets an agent and a name but no record.
        if (m.flags)
            Send(conn, MinionDisplay(m.agent, m.flags));
    }
}

std::vector<uint32_t> MinionAgents() {
    std::vector<uint32_t> agents;
    for (const Minion& m : MINIONS)
        agents.push_back(m.agent);
    return agents;
}

}  // namespace standin
