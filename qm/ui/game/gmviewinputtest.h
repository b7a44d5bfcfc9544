// What the game view's input offers its tests alone: the pick under the
// cursor answered by the test in place of the agent views' (null gives the
// views' back).
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"

using FPickProc = AgentId (*)(uint32_t filter, const float point[2]);
void GmViewInputTestSetPick(FPickProc proc);
