// Times of day as the player reads them: the clock text of a file time in
// the locale's clock style.
#pragma once

#include <cstdint>

#include "base/os/win32/ostime.h"

// Flags: the locale's clock style (OS_TIME_*), and the time as it is, without
// the conversion to local time.
const unsigned CONST_TIME_NO_LOCAL = 8;
const unsigned CONST_TIME_CLOCK_CHARS = 16;

// "14:05" with a 24-hour clock, "2:05 PM" with the AM/PM marker, "2:05"
// without either; the two-digit flag writes "02:05". Writes "" for a time
// the system cannot convert.
void ConstTimeClockText(uint64_t fileTime, unsigned flags, wchar_t text[CONST_TIME_CLOCK_CHARS]);
// The same as coded text (scratch text, valid until the next TextFreeScratch).
const wchar_t* ConstTimeFormatClock(uint64_t fileTime, unsigned flags);
