// The game's clock: a millisecond tick and the calendar time since
// 2001-01-01 00:00 UTC, read from the system or, in context mode, from the
// time context of the thread's property context, so that everything a game
// context computes from "now" can be replayed.
#pragma once

#include <cstdint>

// File times count 100-ns units since 1601-01-01 00:00 UTC.
const uint64_t TIME_FILETIME_PER_MS = 10000;
const uint64_t TIME_FILETIME_PER_SECOND = 10000000;
const uint64_t TIME_FILETIME_PER_MINUTE = 600000000;
// 2001-01-01 00:00 UTC.
const uint64_t TIME_FILETIME_2001 = 0x01C07385C89DC000;
const uint64_t TIME_SECONDS_2001 = 12622780800;
const unsigned TIME_MINUTES_2001 = 210379680;

// Property slot PROP_SLOT_TIME; made zero-filled with every property context.
struct TimeContext {
    uint64_t realTime;  // file time; 0 until set
    unsigned tick;      // ms
};

unsigned TimeGetMs();
unsigned TimeGetSystemMs();  // the system tick whatever the mode
uint64_t TimeGetFileTime();
unsigned TimeGetSeconds();  // since 2001
unsigned TimeGetMinutes();  // since 2001
unsigned TimeFileTimeToSeconds(uint64_t fileTime);
uint64_t TimeSecondsToFileTime(unsigned seconds);

// Unit codes of TimeSplitDuration.
enum ETimeUnit : unsigned {
    TIME_UNIT_SECONDS,
    TIME_UNIT_MINUTES,
    TIME_UNIT_HOURS,
    TIME_UNIT_DAYS,
    TIME_UNIT_WEEKS,
    TIME_UNIT_MONTHS,
    TIME_UNIT_YEARS,
};

struct TimeDuration {
    unsigned unit;   // ETimeUnit
    unsigned count;  // whole units
};

// Expresses a duration in the largest unit it reaches, truncated.
void TimeSplitDuration(unsigned seconds, TimeDuration* out);

// Clock mode, process-wide: the system clock until the context clock is
// selected. In context mode, a thread whose current property context holds a
// time context reads that context's clock; any other reads the system's.
void TimeUseContextClock();
void TimeUseSystemClock();

// The calling thread's own time context: set once, then advanced by each step.
void TimeContextSet(uint64_t realTime, unsigned tick);
unsigned TimeContextAdvance(unsigned ms);  // returns the new tick
