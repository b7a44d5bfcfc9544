// What the workers' sockets offer tests.
#pragma once

#include "base/os/win32/exe/exeapi.h"

// The socket's window message, and the values the next socket's id
// and message counter follow.
unsigned W9xSocketGetMessageId(const IoSocket* socket);
void W9xSocketTestSetLastIds(unsigned socketId, unsigned messageCounter);
