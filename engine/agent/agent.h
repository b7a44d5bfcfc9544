// The agents of the world: so far only the game connection on which the
// module sends its own messages. Its state lives in each context's agent slot.
#pragma once

struct MsgConn;

// Gives the module the game connection (the network client sets it when the
// game handshake succeeds); null detaches it (when the connection is
// released). The connection stays the network client's.
void AgentSetConnection(MsgConn* conn);
