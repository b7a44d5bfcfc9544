#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_output.h"
#include "external/src/tonal/win32/src/tonal_os.h"

namespace tonal {

// Keeps a back-end's ring of blocks filled from a periodic multimedia timer,
// through the back-end's own get-position, lock and unlock operations.
struct OutputFeeder {
    float periodMs;
    uint32_t timerId;  // 0 when no timer runs
    volatile uint8_t running;
    uint8_t realtime;  // the timer thread has joined the "Pro Audio" task
    TonalCritSection* section;
    uint32_t nextBlock;
    Output* output;
    void* avrt;       // the scheduler library, held while the timer thread is in the task
    void* avrtTask;   // the task handle, so that stop can take the thread out again
    void* leaving;    // set by stop: the next tick leaves the task and signals it
};

// 10 ms for blocks of 20 ms or more, else a third of a block, at least 1 ms.
float OutputFeederPeriod(uint32_t blockLength, int32_t rate);

TonalResult OutputFeederStart(OutputFeeder* feeder, Output* output);
TonalResult OutputFeederStop(OutputFeeder* feeder);
// One pass of the timer: fills every block from the next one up to the played one.
TonalResult OutputFeederTick(OutputFeeder* feeder);

// The multimedia class scheduler's two entries, for tests (null restores "avrt.dll").
using OutputAvSetFn = void* (__stdcall*)(const char* task, unsigned long* index);
using OutputAvRevertFn = int (__stdcall*)(void* task);
void OutputFeederOverrideAvrt(OutputAvSetFn set, OutputAvRevertFn revert);

}  // namespace tonal
