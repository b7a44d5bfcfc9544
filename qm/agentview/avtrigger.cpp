/*
 * Queues timed records against a clock of its own and delivers them to an agent's view or to a
 * callback. Both ways of adding go through Add, which takes a record from the pool, and a record
 * leaves through Free, which undoes its links before the pool takes it back. Delivery marks the
 * record as fired first, so that a cancel made from inside the delivery unlinks it without freeing
 * it twice.
 */
#include "qm/agentview/avtrigger.h"

#include <cmath>
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/pool.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avutil.h"
#include "qm/agentview/avview.h"

using IAgentView::CTrigger;

namespace {

struct TriggerQueue {
    double clock = 0;
    TPriq<CTrigger, AvTriggerDue> queue{&CTrigger::m_priority};
    CFixedPool pool;
};
TriggerQueue s_triggers;

CTrigger* Add(int type, float delay, int32_t value, void* payload, AgentId agent, FAvTrigger callback) {
    // Delays follow durations the servers set: one that is not a number would
    // stop the queue at its top for good.
    if (std::isnan(delay)) {
        AvLogPrintf(LOG_ERROR, "AgentView: trigger %d with no delay, delivered at once", type);
        delay = 0;
    }
    void* block = s_triggers.pool.Alloc(sizeof(CTrigger), "IAgentView::CTrigger");
    CTrigger* trigger = new (block) CTrigger;
    // With the clock at 10 and a delay of 0.5 the trigger is due at 10.5; a negative delay makes
    // it due at the next update.
    trigger->m_priority.SetPriority({(float)s_triggers.clock + delay});
    trigger->m_agent = agent;
    trigger->m_type = type;
    trigger->m_callback = callback;
    trigger->m_value = value;
    trigger->m_payload = payload;
    ASSERT_TEXT(!trigger->m_priority.IsLinked(), "!priority->IsLinked()");
    s_triggers.queue.Insert(trigger);
    return trigger;
}

void Free(CTrigger* trigger) {
    trigger->m_priority.Unlink();
    trigger->m_ownerLink.Unlink();
    trigger->m_attached.UnlinkAll();
    trigger->~CTrigger();
    s_triggers.pool.Free(trigger);
}

void Deliver(CTrigger* trigger) {
    trigger->m_fired = 1;
    if (trigger->m_agent) {
        // The view is looked up by id at delivery, so an agent whose view has gone in the meantime
        // just loses the trigger.
        if (AgentView* view = ManagerFindAgent(trigger->m_agent))
            view->OnTrigger(trigger);
    } else if (trigger->m_callback) {
        trigger->m_callback(trigger);
    }
    Free(trigger);
}

}  // namespace

CTrigger* AvTriggerAddForAgent(int type, float delay, int32_t value, void* payload, AgentId agent) {
    return Add(type, delay, value, payload, agent, nullptr);
}

CTrigger* AvTriggerAddCallback(int type, float delay, int32_t value, void* payload, FAvTrigger callback) {
    return Add(type, delay, value, payload, 0, callback);
}

void AvTriggerFire(CTrigger* trigger) {
    ASSERT(trigger && !trigger->m_fired);
    Deliver(trigger);
}

void AvTriggerCancel(CTrigger* trigger) {
    ASSERT(trigger);
    trigger->m_priority.Unlink();
    trigger->m_ownerLink.Unlink();
    if (!trigger->m_fired)
        Free(trigger);
}

// The count taken first bounds the passes, so triggers linked in by a delivery cannot keep the
// loop going. Searching from the head again each time is needed because a delivery may cancel any
// neighbour; one already being delivered further up the stack is stepped over.
void AvTriggerFireList(AvTriggerList* list, bool (*fires)(int type)) {
    unsigned count = 0;
    for (const CTrigger* t = list->Head(); t; t = list->Next(t))
        ++count;
    // The triggers leave the list as they go.
    for (unsigned i = 0; i < count; ++i) {
        CTrigger* t = list->Head();
        while (t && t->m_fired)
            t = list->Next(t);
        if (!t)
            break;
        if (!fires || fires(t->m_type))
            AvTriggerFire(t);
        else
            AvTriggerCancel(t);
    }
}

void AvTriggerUpdate(float seconds) {
    s_triggers.clock += seconds;
    // The top is read anew after each delivery, so a trigger added with no delay by a callback can
    // still go in this same update.
    while (CTrigger* top = s_triggers.queue.Top()) {
        if (!(top->DueTime() <= s_triggers.clock))
            break;
        Deliver(top);
    }
}

void AvTriggerReset() {
    s_triggers.clock = 0;
}

double AvTriggerGetClock() {
    return s_triggers.clock;
}

// A trigger being delivered still counts, unless it was cancelled meanwhile, as it leaves the
// queue in Free.
unsigned AvTriggerCount() {
    return s_triggers.queue.Count();
}

void AvTriggerDestroyAll() {
    while (CTrigger* top = s_triggers.queue.Top())
        Free(top);
    // The pool goes last because the records just freed live in its memory.
    s_triggers.pool.Destroy();
}
