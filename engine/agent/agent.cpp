/*
 * Keeps one agent state per context, made on the first IAgentGetContext call and freed by the
 * registered destroy callback; the connection in it is a borrowed pointer, which nothing here
 * closes.
 */
#include "base/os/win32/core/ederror.h"
#include "base/rtl/prop.h"
#include "engine/agent/agentint.h"

namespace {

void* Create() {
    return new IAgentContext;
}

void Destroy(void* value) {
    delete (IAgentContext*)value;
}

[[maybe_unused]] const unsigned s_slotCreate = PropRegisterCreate(PROP_SLOT_AGENT, Create);
[[maybe_unused]] const unsigned s_slotDestroy = PropRegisterDestroy(PROP_SLOT_AGENT, Destroy);

}  // namespace

IAgentContext* IAgentGetContext() {
    return (IAgentContext*)PropGetOrCreate(PROP_SLOT_AGENT, Create);
}

void AgentSetConnection(MsgConn* conn) {
    IAgentGetContext()->conn = conn;
}

MsgConn* AgentGetConnection() {
    return IAgentGetContext()->conn;
}
