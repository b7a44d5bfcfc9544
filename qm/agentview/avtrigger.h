// The trigger queue: records due at a time on the agent views' own clock
// (seconds since AvInit, moved on only by AvTriggerUpdate), delivered in due
// order either to the view of an agent (AgentView::OnTrigger) or to a
// callback. Character views, gadget views and ghosts time the steps of their
// effects with them. Records come from a pool and are recycled. Game thread
// only.
#pragma once

#include <cstdint>

#include "base/rtl/list.h"
#include "base/rtl/priq.h"
#include "engine/agent/agent.h"

namespace IAgentView {
class CTrigger;
}

// The ghosts' types; the gadget view uses 0, 14 and 15, the character view its own.
const int TRIGGER_TYPE_GHOST_DESTROY_FINAL = 11;
const int TRIGGER_TYPE_GHOST_DESTROY_START = 12;

using FAvTrigger = void (*)(IAgentView::CTrigger* trigger);

// Due times: the earlier first; equal times in no particular order.
struct AvTriggerDue {
    float priority = 0;
    bool operator==(const AvTriggerDue&) const = default;
    bool Before(const AvTriggerDue& other) const { return priority < other.priority; }
};

// A record that rides on a trigger embeds this link; the trigger's end
// unlinks it.
struct AvTriggerLink {
    TLink link;
};

namespace IAgentView {

class CTrigger {
public:
    TPriqLink<CTrigger, AvTriggerDue> m_priority;  // the queue and the due time
    TLink m_ownerLink;                             // in its creator's list
    AgentId m_agent = 0;                           // 0: a callback trigger
    uint32_t m_fired = 0;                          // 1 while it is delivered
    int m_type = 0;
    FAvTrigger m_callback = nullptr;
    int32_t m_value = 0;
    void* m_payload = nullptr;
    LIST_DECLARE(AvTriggerLink, link) m_attached;

    float DueTime() const { return m_priority.Priority().priority; }
};

}  // namespace IAgentView

using AvTriggerList = LIST_DECLARE(IAgentView::CTrigger, m_ownerLink);

// A new trigger due at the clock plus the delay (seconds; +infinity never
// falls due). The caller links its owner link into a list of its own.
IAgentView::CTrigger* AvTriggerAddForAgent(int type, float delay, int32_t value, void* payload, AgentId agent);
IAgentView::CTrigger* AvTriggerAddCallback(int type, float delay, int32_t value, void* payload,
                                           FAvTrigger callback);
// Delivered now, whatever its due time, and freed.
void AvTriggerFire(IAgentView::CTrigger* trigger);
// Out of the queue and its owner's list; freed unless it is being delivered
// (then its delivery frees it).
void AvTriggerCancel(IAgentView::CTrigger* trigger);

// The triggers a list holds now are delivered in its order, but for those
// whose type the predicate refuses, which are cancelled (a null predicate
// refuses none); what their delivery adds to the list waits.
void AvTriggerFireList(AvTriggerList* list, bool (*fires)(int type));

// The clock moves on and every trigger due by then is delivered, earliest first.
void AvTriggerUpdate(float seconds);
void AvTriggerReset();
double AvTriggerGetClock();
unsigned AvTriggerCount();
// Every queued trigger goes, undelivered, and the pool with them.
void AvTriggerDestroyAll();
