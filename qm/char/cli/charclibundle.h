// The bundles agents carry (an item held in both hands, let go on an order):
// which agent holds which item, as the game server reports it in this
// client's own messages, raised to the UI as taken and dropped.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "net/msg/msgchannel.h"

const unsigned CHAR_BUNDLES_MAX = 256;  // agents carrying one at once
// The item the agent carries, 0 when none.
uint32_t CharCliAgentGetBundle(AgentId agent);
// A report: agent 0 or item 0 on taking is refused with a log line. Raises
// UI_MSG_BUNDLE_TAKEN {agent, item} or UI_MSG_BUNDLE_DROPPED {agent} when it
// changes what the agent holds.
bool CharCliBundleTaken(AgentId agent, uint32_t item);
void CharCliBundleDropped(AgentId agent);
void CharCliBundlesClear();
const unsigned UI_MSG_BUNDLE_TAKEN = 0x10000031;
const unsigned UI_MSG_BUNDLE_DROPPED = 0x10000032;

enum : uint32_t {
    CHAR_S_BUNDLE_TAKEN = 0x360,    // agent, item
    CHAR_S_BUNDLE_DROPPED = 0x361,  // agent
};
void CharCliBundleChannelRegister();
const MsgRecvDef* CharCliBundleChannelGetRecvDefs(unsigned* count);
