// The audio library's locks by rank, outermost first: a thread takes a lock only
// while every lock it holds has a lower rank (entering one it holds again is free).
// Test builds (QM_CHECKS) check this at every acquire and
// end the process at the first lock taken out of order; the owner check behind
// TonalCritSectionHeld is in every build.
#pragma once

#include <cstdint>

enum TonalLockRank : int32_t {
    TONAL_LOCK_UNRANKED = 0,
    TONAL_LOCK_FEEDER = 1,  // a timer-fed output's tick lock: the tick mixes under it
    TONAL_LOCK_DSP = 2,     // the system's DSP lock
    TONAL_LOCK_MIX = 3,     // its DSP network lock (the mix critical section)
    // A system's stream locks, taken in this order through StreamLocks: the mix
    // starts and stops stream channels, so they come under the DSP and mix locks,
    // and nothing under them stops a channel.
    TONAL_LOCK_STREAM_LIST = 4,
    TONAL_LOCK_STREAM = 5,
    TONAL_LOCK_STREAM_UPDATE = 6,
    TONAL_LOCK_COMMAND_QUEUE = 7,  // the DSP network's command queue
    TONAL_LOCK_LOADER_LIST = 8,    // the loader threads' list, held while one's queue is looked at
    // Sample-lock, sound-list, file, loader-queue, record, profiling and socket-layer
    // locks: each taken alone, so only the pool may be taken under one of them.
    TONAL_LOCK_ALONE = 9,
    TONAL_LOCK_POOL = 10,  // the memory pool's static section (the handle table shares it): innermost
};
