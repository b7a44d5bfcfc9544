/*
 * Serves the current time from one of two sources and converts between file times and counts since
 * 2001. Each read asks ClockContext for a time context and falls back to the system when it gets
 * null; seconds and minutes are derived from the file time, so they follow the same choice.
 * Setting and advancing go through OwnContext instead, which works whatever the mode.
 */
#include "base/rtl/time.h"

#include <atomic>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/core/exetime.h"
#include "base/rtl/prop.h"

// The epoch is held in three units that must agree, or seconds and minutes would count from
// different moments.
static_assert(TIME_FILETIME_2001 == TIME_SECONDS_2001 * TIME_FILETIME_PER_SECOND);
static_assert(TIME_FILETIME_2001 == TIME_MINUTES_2001 * TIME_FILETIME_PER_MINUTE);

const unsigned TIME_CLOCK_CONTEXT = 1;
const unsigned TIME_CLOCK_SYSTEM = 2;

// Written by the thread that makes and destroys event contexts, read by all;
// 0 reads as the system clock.
static std::atomic<unsigned> s_clockMode;

static void* TimeContextCreate() {
    // The zero fill matters: realTime 0 marks a clock that has not been set.
    return ExeHeapAlloc(sizeof(TimeContext), EXE_ALLOC_ZERO, __FILE__, __LINE__);
}

static void TimeContextDestroy(void* context) {
    ExeHeapFree(context);
}

[[maybe_unused]] static const unsigned s_createSlot = PropRegisterCreate(PROP_SLOT_TIME, TimeContextCreate);
[[maybe_unused]] static const unsigned s_destroySlot = PropRegisterDestroy(PROP_SLOT_TIME, TimeContextDestroy);

// The time context to read, or null for the system clock.
static TimeContext* ClockContext() {
    if (s_clockMode.load(std::memory_order_relaxed) != TIME_CLOCK_CONTEXT)
        return nullptr;
    TimeContext* context = (TimeContext*)PropGet(PROP_SLOT_TIME);
    if (context)
        ASSERT(context->realTime);
    return context;
}

// The time context of the thread's own property context.
static TimeContext* OwnContext() {
    // The slot is read directly and must be filled; unlike a clock read, a write has no system
    // clock to fall back on.
    ASSERT(!PropIsDefault());
    TimeContext* context = (TimeContext*)PropContextGet()->slots[PROP_SLOT_TIME];
    ASSERT(context);
    return context;
}

unsigned TimeGetMs() {
    if (TimeContext* context = ClockContext())
        return context->tick;
    return ExeTimeGetMs();
}

unsigned TimeGetSystemMs() {
    return ExeTimeGetMs();
}

uint64_t TimeGetFileTime() {
    if (TimeContext* context = ClockContext())
        return context->realTime;
    return ExeTimeGetFileTime();
}

unsigned TimeGetSeconds() {
    return TimeFileTimeToSeconds(TimeGetFileTime());
}

unsigned TimeGetMinutes() {
    // Dividing before subtracting is exact because 2001 falls on a whole minute: for 2024-01-01,
    // 222475680 - 210379680 = 12096000.
    return (unsigned)(TimeGetFileTime() / TIME_FILETIME_PER_MINUTE) - TIME_MINUTES_2001;
}

unsigned TimeFileTimeToSeconds(uint64_t fileTime) {
    return (unsigned)((fileTime - TIME_FILETIME_2001) / TIME_FILETIME_PER_SECOND);
}

uint64_t TimeSecondsToFileTime(unsigned seconds) {
    return seconds * TIME_FILETIME_PER_SECOND + TIME_FILETIME_2001;
}

void TimeSplitDuration(unsigned seconds, TimeDuration* out) {
    static const unsigned UNIT_SECONDS[] = {1, 60, 3600, 86400, 604800, 2629744, 31556926};
    unsigned unit = TIME_UNIT_YEARS;
    // Walks down from years to the first unit that fits: 3599 is below 3600, so it stops at
    // minutes with 3599 / 60 = 59. Zero stops at seconds with a count of 0.
    while (unit > TIME_UNIT_SECONDS && seconds < UNIT_SECONDS[unit])
        --unit;
    out->unit = unit;
    out->count = seconds / UNIT_SECONDS[unit];
}

void TimeUseContextClock() {
    s_clockMode.store(TIME_CLOCK_CONTEXT, std::memory_order_relaxed);
}

void TimeUseSystemClock() {
    s_clockMode.store(TIME_CLOCK_SYSTEM, std::memory_order_relaxed);
}

void TimeContextSet(uint64_t realTime, unsigned tick) {
    ASSERT(realTime);
    TimeContext* context = OwnContext();
    ASSERT(!context->realTime);
    context->realTime = realTime;
    context->tick = tick;
}

unsigned TimeContextAdvance(unsigned ms) {
    TimeContext* context = OwnContext();
    ASSERT(context->realTime);
    // The product is 64-bit, so a large step does not overflow; the 32-bit tick wraps.
    context->realTime += ms * TIME_FILETIME_PER_MS;
    context->tick += ms;
    return context->tick;
}
