/*
 * Converts between 64-bit file times, packed times and calendar fields, reads the clock style from
 * the user's locale and scales performance counter differences. The calendar conversions pass
 * through the system's FILETIME and SYSTEMTIME. Conversions that fail yield zeros rather than an
 * error, so callers test for 0 or an all-zero description. The locale query only fetches the
 * format text, and OsTimeFormatFlags interprets it.
 */
#include "base/os/win32/ostime.h"

#include <windows.h>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/osansi.h"
#include "base/os/win32/osfile.h"

namespace {
// 299 years of 365 days plus 72 leap days; 1700 and 1800 were not leap years.
const uint64_t DAYS_1601_TO_1900 = 109207;
const uint64_t FILE_TIME_PER_MINUTE = 600000000;
const unsigned TIME_FORMAT_CHARS = 80;

void SystemTimeToDesc(const SYSTEMTIME& st, OsTimeDesc* desc) {
    desc->year = st.wYear;
    desc->month = st.wMonth;
    desc->day = st.wDay;
    desc->dayOfWeek = st.wDayOfWeek;
    desc->hour = st.wHour;
    desc->minute = st.wMinute;
    desc->second = st.wSecond;
}

FILETIME ToFileTime(uint64_t fileTime) {
    FILETIME ft;
    ft.dwLowDateTime = (DWORD)fileTime;
    ft.dwHighDateTime = (DWORD)(fileTime >> 32);
    return ft;
}

void FileTimeToDesc(const FILETIME& ft, OsTimeDesc* desc) {
    SYSTEMTIME st = {};
    if (!FileTimeToSystemTime(&ft, &st))
        st = SYSTEMTIME{};
    SystemTimeToDesc(st, desc);
}

bool IsH(wchar_t ch) {
    return ch == L'h' || ch == L'H';
}

// Asks once and keeps the result, as the frequency does not change while the system runs. The
// scaling functions divide by it, hence the check for a value above 0.
uint64_t PerfFrequency() {
    static const uint64_t s_frequency = [] {
        LARGE_INTEGER frequency;
        ASSERT_TEXT(QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0, "result");
        return (uint64_t)frequency.QuadPart;
    }();
    return s_frequency;
}
}  // namespace

// 0x003C0001 is day 1, minute 60, thus 1900-01-02 01:00. A minute above 1439 runs on into the
// following days.
uint64_t OsTimeFromPacked(uint32_t packed) {
    uint64_t day = packed & 0xffff;
    uint64_t minute = packed >> 16;
    return ((day + DAYS_1601_TO_1900) * 1440 + minute) * FILE_TIME_PER_MINUTE;
}

void OsTimeToDesc(uint64_t fileTime, OsTimeDesc* desc) {
    ASSERT(desc);
    FileTimeToDesc(ToFileTime(fileTime), desc);
}

// The system applies the offset in force now, not the one at the given date, so a summer time
// described in winter is an hour off where clocks change.
void OsTimeToLocalDesc(uint64_t fileTime, OsTimeDesc* desc) {
    ASSERT(desc);
    FILETIME utc = ToFileTime(fileTime);
    FILETIME local = {};
    if (!FileTimeToLocalFileTime(&utc, &local)) {
        *desc = OsTimeDesc{};
        return;
    }
    FileTimeToDesc(local, desc);
}

uint64_t OsTimeFromDesc(const OsTimeDesc& desc) {
    SYSTEMTIME st = {};
    st.wYear = (WORD)desc.year;
    st.wMonth = (WORD)desc.month;
    st.wDay = (WORD)desc.day;
    st.wHour = (WORD)desc.hour;
    st.wMinute = (WORD)desc.minute;
    st.wSecond = (WORD)desc.second;
    // Some systems roll an overflowing day into the next month; a date that
    // does not come back unchanged was not valid.
    FILETIME ft;
    SYSTEMTIME back;
    if (!SystemTimeToFileTime(&st, &ft) || !FileTimeToSystemTime(&ft, &back))
        return 0;
    // Where April 31 is accepted it comes back as May 1, so the month and day differ and the
    // result is 0.
    if (back.wYear != st.wYear || back.wMonth != st.wMonth || back.wDay != st.wDay || back.wHour != st.wHour ||
        back.wMinute != st.wMinute || back.wSecond != st.wSecond)
        return 0;
    return ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
}

// "HH:mm:ss" gives the two-digit and 24-hour flags, 5; "h:mm:ss tt" gives OS_TIME_AM_PM, 2. A
// capital H outweighs a t marker.
unsigned OsTimeFormatFlags(const wchar_t format[]) {
    ASSERT(format);
    bool twoDigits = false, hour24 = false, marker = false;
    for (const wchar_t* p = format; *p; ++p) {
        // p[1] is at worst the terminator, so looking one ahead stays inside the string.
        twoDigits |= IsH(p[0]) && IsH(p[1]);
        hour24 |= *p == L'H';
        marker |= *p == L't';
    }
    unsigned flags = twoDigits ? OS_TIME_TWO_DIGIT_HOUR : 0;
    if (hour24)
        flags |= OS_TIME_24_HOUR;
    else if (marker)
        flags |= OS_TIME_AM_PM;
    return flags;
}

unsigned OsGetTimeFormatFlags() {
    wchar_t format[TIME_FORMAT_CHARS] = L"";
    if (OsIsWin9x()) {
        char narrow[TIME_FORMAT_CHARS] = "";
        if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, narrow, TIME_FORMAT_CHARS))
            OsStrFromAnsi(format, narrow, TIME_FORMAT_CHARS);
    } else if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, format, TIME_FORMAT_CHARS)) {
        format[0] = 0;
    }
    // When the locale query fails the format is empty and no flag is set.
    return OsTimeFormatFlags(format);
}

uint64_t OsTimeGetPerfCounter() {
    LARGE_INTEGER counter;
    ASSERT_TEXT(QueryPerformanceCounter(&counter), "result");
    return (uint64_t)counter.QuadPart;
}

// Multiplies first to keep the fraction: 25 ticks at 10 MHz are 2 microseconds. The 32-bit result
// wraps after about 71 minutes.
uint32_t OsTimePerfToUs(uint64_t counterDiff) {
    return (uint32_t)(counterDiff * 1000000 / PerfFrequency());
}

uint64_t OsTimePerfToMs(uint64_t counterDiff) {
    return counterDiff * 1000 / PerfFrequency();
}
