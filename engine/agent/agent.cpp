#include "base/os/win32/core/ederror.h"
#include "base/rtl/prop.h"
#include "engine/agent/agentint.h"

namespace {

// The module's state in the agent slot of each context.
struct AgentContext {
    MsgConn* conn = nullptr;
};

void* Create() {
    return new AgentContext;
}

void Destroy(void* value) {
    delete (AgentContext*)value;
}

[[maybe_unused]] const unsigned s_slotCreate = PropRegisterCreate(PROP_SLOT_AGENT, Create);
[[maybe_unused]] const unsigned s_slotDestroy = PropRegisterDestroy(PROP_SLOT_AGENT, Destroy);

AgentContext* Context() {
    return (AgentContext*)PropGetOrCreate(PROP_SLOT_AGENT, Create);
}

}  // namespace

void AgentSetConnection(MsgConn* conn) {
    Context()->conn = conn;
}

MsgConn* AgentGetConnection() {
    return Context()->conn;
}
