#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_output.h"
#include "external/src/tonal/win32/src/tonal_os.h"

namespace tonal {

// A multimedia timer thread's membership of the "Pro Audio" task of the class
// scheduler: its first tick joins, and at stop its next tick leaves again, as
// the task belongs to the thread that joined it.
struct OutputProAudio {
    void* avrt;     // the scheduler library, held while the thread is in the task
    void* task;     // the task handle
    void* leaving;  // set by stop: the next tick leaves the task and signals it
    uint8_t joined;
};
// In the tick, under the timer's lock: joins once while running; leaves when asked.
void OutputProAudioTick(OutputProAudio* member, bool running);
// From stop, with the timer still running and `section` its tick's lock (running
// already cleared): waits for a tick to leave the task, then lets the library go.
void OutputProAudioLeave(OutputProAudio* member, TonalCritSection* section);

// Keeps a back-end's ring of blocks filled from a periodic multimedia timer:
// each tick is the core's polled pass over the back-end's own get-position,
// lock and unlock operations, from the output's next block to fill.
struct OutputFeeder {
    float periodMs;
    uint32_t timerId;  // 0 when no timer runs
    volatile uint8_t running;
    TonalCritSection* section;
    Output* output;
    OutputProAudio proAudio;
};

// 10 ms for blocks of 20 ms or more, else a third of a block, at least 1 ms.
float OutputFeederPeriod(uint32_t blockLength, int32_t rate);

TonalResult OutputFeederStart(OutputFeeder* feeder, Output* output);
TonalResult OutputFeederStop(OutputFeeder* feeder);
// One pass of the timer: fills every block from the next one up to the played one.
TonalResult OutputFeederTick(OutputFeeder* feeder);

}  // namespace tonal
