// What the selection's files share.
#pragma once

#include "engine/agent/agent.h"

// The manual and the automatic target together: the marks move and the UI
// hears of the change; targets without a view are ignored.
void SelectSet(AgentId manual, AgentId automatic);
// The cycle starts afresh: no current view, no members.
void SelectCycleReset();
