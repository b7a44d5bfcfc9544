// A character effect: a change the server reported on a character, queued on
// its view until it is shown, and bound to the action of another character
// whose animation shows its cause. The effects' codes and how they are shown
// come with the effects' part; the action queue only binds and unbinds them.
#pragma once

#include <cstdint>

#include "base/rtl/list.h"
#include "engine/agent/agent.h"

namespace IAgentView {

struct ActionChar;

struct EffectChar {
    uint32_t code;
    AgentId agent;
    ActionChar* boundAction;  // null when bound to none
    TLink queueLink;          // in its view's effect queue
    TLink effectLink;         // in its bound action's effects
    uint32_t param[6];
};

}  // namespace IAgentView

using AvEffectQueue = LIST_DECLARE(IAgentView::EffectChar, queueLink);
using AvBoundEffects = LIST_DECLARE(IAgentView::EffectChar, effectLink);
