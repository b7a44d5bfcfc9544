// The bundles agents carry, kept from the game server's reports.
#include "qm/char/cli/charclibundle.h"

#include <iterator>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;

// An agent has at most one entry, because CharCliBundleTaken overwrites the item of an agent
// already listed.
struct Held {
    AgentId agent;
    uint32_t item;
};

// Built on first use, so the list exists whichever static initializer or caller asks for it first.
TArray<Held>& Bundles() {
    static TArray<Held> s_bundles;
    return s_bundles;
}

int FindBundle(AgentId agent) {
    for (unsigned i = 0; i < Bundles().Count(); ++i)
        if (Bundles()[i].agent == agent)
            return (int)i;
    return -1;
}

int OnTaken(const void* msg, uintptr_t) {
    const uint32_t* w = (const uint32_t*)msg + 1;
    CharCliBundleTaken(w[0], w[1]);
    return 1;
}

int OnDropped(const void* msg, uintptr_t) {
    CharCliBundleDropped(((const uint32_t*)msg)[1]);
    return 1;
}

const uint32_t sTaken[] = {CHAR_S_BUNDLE_TAKEN, V, V};
const uint32_t sDropped[] = {CHAR_S_BUNDLE_DROPPED, V};
const MsgRecvDef s_bundleRecvs[] = {
    {sTaken, (unsigned)std::size(sTaken), OnTaken},
    {sDropped, (unsigned)std::size(sDropped), OnDropped},
};

}  // namespace

uint32_t CharCliAgentGetBundle(AgentId agent) {
    const int at = agent ? FindBundle(agent) : -1;
    return at < 0 ? 0 : Bundles()[(unsigned)at].item;
}

// The limit holds back new carriers only: with CHAR_BUNDLES_MAX entries held, a listed agent can
// still change its item. True means the report was valid, not that something changed.
bool CharCliBundleTaken(AgentId agent, uint32_t item) {
    const int at = agent ? FindBundle(agent) : -1;
    // Agents are bounded by their ids, and a map holds no more carriers than this.
    if (!agent || agent >= AGENT_ID_LIMIT || !item || (at < 0 && Bundles().Count() >= CHAR_BUNDLES_MAX)) {
        LogPrintf(LOG_ERROR, "CharCli: dropped a bundle report (agent %u, item %u)", agent, item);
        return false;
    }
    // A repeated report succeeds without a broadcast, so the UI hears of changes alone.
    if (at >= 0 && Bundles()[(unsigned)at].item == item)
        return true;
    if (at >= 0)
        Bundles()[(unsigned)at].item = item;
    else
        Bundles().Add({agent, item});
    uint32_t payload[] = {agent, item};
    FrameBroadcast(UI_MSG_BUNDLE_TAKEN, payload, sizeof(payload));
    return true;
}

// An agent that carries nothing, or agent 0, is passed over without a log line.
void CharCliBundleDropped(AgentId agent) {
    const int at = agent ? FindBundle(agent) : -1;
    if (at < 0)
        return;
    // The entry goes before the broadcast, so a listener that calls CharCliAgentGetBundle from it
    // reads 0.
    Bundles().RemoveAt((unsigned)at);
    uint32_t payload = agent;
    FrameBroadcast(UI_MSG_BUNDLE_DROPPED, &payload, sizeof(payload));
}

// Raises no UI_MSG_BUNDLE_DROPPED for the entries it forgets; whoever shows bundles has to reset
// by other means.
void CharCliBundlesClear() {
    Bundles().Clear();
}

// The null and 0 stand for the send side: this channel registers received messages alone.
void CharCliBundleChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, nullptr, 0, s_bundleRecvs, (unsigned)std::size(s_bundleRecvs));
}

const MsgRecvDef* CharCliBundleChannelGetRecvDefs(unsigned* count) {
    *count = (unsigned)std::size(s_bundleRecvs);
    return s_bundleRecvs;
}
