// The implementation behind the executive's service table: two "W9xWorker"
// threads that carry out queued operations and, one at a time, the idle procedures.
#pragma once

#include "base/os/win32/exe/exeapi.h"

// Once, before anything of the executive runs (the program entry and tests call it).
void W9xInstall();
// Fills the table with this implementation.
void ExeApiInit(ExeApi* api);

// Takes a reference on the target, queues the operation and returns its key (never 0).
unsigned ExeQueueOp(CExeOpTarget* target, void* arg);

// Tests: the key the next operation's key follows.
void W9xTestSetLastKey(unsigned key);

// The lock of the operation lists; the last release of a queued object happens under it.
CritSect* W9xWorkerLock();
