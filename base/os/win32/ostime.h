// File times, the packed times the game services send, calendar
// descriptions, the locale's clock style and the performance counter.
#pragma once

#include <cstdint>

// File time: 100-ns intervals since 1601-01-01 00:00 UTC.
// Packed time: bits 0-15 days since 1900-01-01, bits 16-31 the minute of the day.
struct OsTimeDesc {
    int32_t year;
    int32_t month;      // 1-12
    int32_t day;        // 1-31
    int32_t dayOfWeek;  // 0 Sunday - 6
    int32_t hour;
    int32_t minute;
    int32_t second;
};

uint64_t OsTimeFromPacked(uint32_t packed);
// A file time the system cannot convert gives an all-zero description.
void OsTimeToDesc(uint64_t fileTime, OsTimeDesc* desc);
void OsTimeToLocalDesc(uint64_t fileTime, OsTimeDesc* desc);
// The day of week is ignored; 0 when the description is not a valid date.
uint64_t OsTimeFromDesc(const OsTimeDesc& desc);

enum {
    OS_TIME_24_HOUR = 1,
    OS_TIME_AM_PM = 2,
    OS_TIME_TWO_DIGIT_HOUR = 4,
};
// The user's default locale's clock style (OS_TIME_* flags).
unsigned OsGetTimeFormatFlags();
// The same from a locale time format such as "h:mm:ss tt".
unsigned OsTimeFormatFlags(const wchar_t format[]);

// A system without a performance counter is a fatal assertion.
uint64_t OsTimeGetPerfCounter();
// Counter differences scaled in wrapping 64-bit arithmetic; the
// microseconds keep their low 32 bits.
uint32_t OsTimePerfToUs(uint64_t counterDiff);
uint64_t OsTimePerfToMs(uint64_t counterDiff);
