#pragma once

#include <cstdint>

struct TonalMemPool;
namespace tonal { class SystemI; }

// kind 0: the list of output devices changed; 1: an allocation failed (data is
// the "%s (%d)" text, value the size asked for); 2: a thread was made (data the
// thread, value its name).
using TonalDebugCallback = void (*)(tonal::SystemI* system, int kind, void* data, uintptr_t value);

struct TonalGlobals {
    tonal::SystemI* systemHead;
    TonalMemPool* pool;
    int32_t initialisedSystems;
    uint32_t updateStampMs;
    uint32_t updateAccumulatedMs;
    TonalDebugCallback debugCallback;
    uint32_t memoryTypeMask;
    uint64_t mixTime;  // milliseconds in 32.32 fixed point, one system block per read from the mixer
    uint32_t lastMixMs;
};

TonalGlobals* TonalGetGlobals();
