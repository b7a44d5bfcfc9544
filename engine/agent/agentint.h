// What the agent module's own files share: its state in the agent slot of
// each context.
#pragma once

#include <unordered_map>

#include "engine/agent/agent.h"

struct IAgentRecord {
    AgentState sync;       // as the server said it
    AgentState predicted;  // as the client shows it now
    unsigned syncTime;     // the agent clock when the server said it
    bool heading;          // the predicted agent heads for target (AgentPredictMove)
    AgentPoint target;
};

struct IAgentContext {
    MsgConn* conn = nullptr;
    unsigned time = 0;  // the agent clock, in milliseconds
    bool hasBounds = false;
    float bounds[4] = {};  // widened
    float mapRect[4] = {};
    std::unordered_map<AgentId, IAgentRecord> agents;
};

IAgentContext* IAgentGetContext();
