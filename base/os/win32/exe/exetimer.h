// Timers that run their callbacks on the one "ExeTimer" thread and re-arm from
// the callback's result, and the idle procedures the workers run in turn.
#pragma once

#include <cstdint>

struct PropContext;
struct ExeTimer;

// Returns the next delay in ms; -1 leaves the timer unarmed.
using FExeTimerProc = int (*)(void* user);

const int EXE_TIMER_UNARMED = -1;
const unsigned EXE_TIMER_SET_EARLIER = 1;  // ExeTimerSet: only ever make the timer earlier
const unsigned EXE_TIMER_DESTROY_WAIT = 1;  // ExeTimerDestroy: wait until its callback is not running
// Negative delays other than -1 stand for this.
const int EXE_TIMER_NEGATIVE_DELAY_MS = 120000;

// Stores the handle in *timer before the timer can first run. A null context
// runs the callback in the default property context.
void ExeTimerCreate(ExeTimer** timer, FExeTimerProc proc, int delayMs, void* user, PropContext* context);
// -1 disarms (not with EXE_TIMER_SET_EARLIER).
void ExeTimerSet(ExeTimer* timer, int delayMs, unsigned flags);
// The timer is freed on the timer thread; it never runs after this returns,
// unless its callback is running right now (wait for that with EXE_TIMER_DESTROY_WAIT).
void ExeTimerDestroy(ExeTimer* timer, unsigned flags);
// Stops the timer thread. Every timer must be unarmed or destroyed, and
// every idle procedure removed.
void ExeTimerShutdown(unsigned waitMs);
// The same at the exit of a program that did not shut the executive down
// itself: timers still armed are unarmed and idle procedures removed, as
// nothing would ever run them again.
void ExeTimerShutdownAtExit(unsigned waitMs);

// Takes the current ms and the worker's number (1 or 2); returns how many ms
// may pass before it wants to run again: 0 at once, EXE_IDLE_NO_WISH none.
using FExeIdleProc = unsigned (*)(unsigned nowMs, unsigned worker);
const unsigned EXE_IDLE_NO_WISH = 0xFFFFFFFF;

void ExeIdleProcAdd(FExeIdleProc proc);  // starts the workers
void ExeIdleProcRemove(FExeIdleProc proc);
// Runs each idle procedure once; returns the smallest wish (unsigned).
unsigned ExeIdleProcsRun(unsigned nowMs, unsigned worker);
