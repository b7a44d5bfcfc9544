#pragma once

#include <cstdint>

#include "external/src/tonal/win32/src/tonal_os.h"

// The worker thread every thread of the library is built on: it runs its
// routine in a loop, waking on a signal or every interval, until closed.
struct TonalThread;
using TonalThreadProc = void (*)(void* data);

struct TonalThreadVtbl {
    void (*run)(TonalThread* thread);          // used when no routine is given
    void (*destroy)(TonalThread* thread, bool free);
};

struct TonalThread {
    const TonalThreadVtbl* vtbl;
    char name[256];
    void* handle;
    volatile uint8_t started;
    void* data;
    void* spare;  // a pool block of the owner's, freed by close
    TonalSemaphore wake;
    TonalSemaphore done;
    TonalThreadProc routine;
    uint32_t intervalMs;
};

void TonalThreadInit(TonalThread* thread);
TonalResult TonalThreadCreate(TonalThread* thread, const char* name, TonalThreadProc routine, void* data,
                              int priority, void* reserved, int stackSize, bool wakeOnSignal, uint32_t intervalMs);
TonalResult TonalThreadClose(TonalThread* thread);
TonalResult TonalThreadWake(TonalThread* thread);
