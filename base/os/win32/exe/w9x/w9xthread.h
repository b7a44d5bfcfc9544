// The implementation behind the executive's service table: two "W9xWorker"
// threads that carry out queued operations and, one at a time, the idle procedures.
#pragma once

#include "base/os/win32/exe/exeapi.h"

// Once, before anything of the executive runs (the program entry and tests call it).
void W9xInstall();
// Fills the table with this implementation.
void ExeApiInit(ExeApi* api);

// Takes a reference on the target, queues the operation and returns its key
// (never 0). Lazy: its queuer means to carry it out or wait for it soon, so
// while nothing else is pending no sleeping worker is woken for it (waking one
// is a system call, under Wine a round trip to the server, and the worker then
// vies with the queuer for it); the next operation queued, a wait that does not
// carry it out, ExeApi::fileStartOp or the shutdown wakes one.
unsigned ExeQueueOp(CExeOpTarget* target, void* arg, bool lazy = false);

// The lock of the operation lists; the last release of a queued object happens under it.
CritSect* W9xWorkerLock();
