// The process-wide lock object: a status word, a semaphore and an event,
// made while globals are initialised and checked idle when destroyed at exit.
#pragma once

#include <windows.h>

struct OsLock {
    unsigned m_status;   // 0 when idle; must be 0 again at destruction
    HANDLE m_semaphore;  // initial count 0, maximum 1024
    HANDLE m_event;      // auto-reset, not signalled
};

const LONG OS_LOCK_SEMAPHORE_MAX = 1024;

// Both act on the one process-wide instance; destroying asserts it is idle.
void OsLockInit();
void OsLockDestroy();
OsLock* OsLockGet();
