#include <gtest/gtest.h>

#include "base/rtl/prop.h"
#include "engine/agent/agentint.h"

namespace {

MsgConn* Fake(uintptr_t n) {
    return (MsgConn*)n;
}

}  // namespace

// The handshake attaches the connection, its release detaches it; each
// context keeps its own.
TEST(AgentConnection, AttachedAndDetachedPerContext) {
    EXPECT_EQ(AgentGetConnection(), nullptr);
    AgentSetConnection(Fake(0x1000));
    EXPECT_EQ(AgentGetConnection(), Fake(0x1000));

    PropContext* game = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(game);
    EXPECT_EQ(AgentGetConnection(), nullptr);
    AgentSetConnection(Fake(0x2000));
    EXPECT_EQ(AgentGetConnection(), Fake(0x2000));
    PropContextSet(nullptr);
    EXPECT_EQ(AgentGetConnection(), Fake(0x1000));
    PropContextDestroy(game);  // forgets its connection without touching it

    AgentSetConnection(nullptr);
    EXPECT_EQ(AgentGetConnection(), nullptr);
}
