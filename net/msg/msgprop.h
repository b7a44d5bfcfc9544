// The per-player table of connections in the context's message slot.
#pragma once

#include "base/rtl/array.h"

struct MsgConn;

// The current context's table, indexed by player id.
TArray<MsgConn*>* MsgPropGetConns();
