// What the agent module's own files share.
#pragma once

#include "engine/agent/agent.h"

// The connection the module's messages go on; null while there is none.
MsgConn* AgentGetConnection();
