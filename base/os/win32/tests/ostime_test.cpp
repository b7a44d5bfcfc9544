/*
 * Checks conversions between 64-bit UTC times, counted in 100 ns units from 1601, a packed 32-bit
 * form and broken-down descriptions. It also covers the flags drawn from a time format string and
 * the scaling of the performance counter.
 */
#include "base/os/win32/ostime.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {
const uint64_t FILE_TIME_1900 = 94354848000000000ull;  // 1900-01-01 00:00 UTC

void ExpectDesc(const OsTimeDesc& d, int year, int month, int day, int dayOfWeek, int hour, int minute, int second) {
    EXPECT_EQ(d.year, year);
    EXPECT_EQ(d.month, month);
    EXPECT_EQ(d.day, day);
    EXPECT_EQ(d.dayOfWeek, dayOfWeek);
    EXPECT_EQ(d.hour, hour);
    EXPECT_EQ(d.minute, minute);
    EXPECT_EQ(d.second, second);
}
}  // namespace

TEST(OsTime, Packed) {
    // The low 16 bits count days from 1900-01-01 and the high 16 bits count minutes. In 100 ns
    // units a minute is 600000000 and a day 864000000000.
    EXPECT_EQ(OsTimeFromPacked(0), FILE_TIME_1900);
    EXPECT_EQ(OsTimeFromPacked(0x10000), FILE_TIME_1900 + 600000000);
    EXPECT_EQ(OsTimeFromPacked(1), FILE_TIME_1900 + 864000000000ull);

    OsTimeDesc d;
    OsTimeToDesc(OsTimeFromPacked(0), &d);
    // The day of week counts from Sunday as 0, so this Monday is 1.
    ExpectDesc(d, 1900, 1, 1, 1, 0, 0, 0);
    OsTimeToDesc(OsTimeFromPacked(0x10000), &d);
    ExpectDesc(d, 1900, 1, 1, 1, 0, 1, 0);
    OsTimeToDesc(OsTimeFromPacked(1), &d);
    ExpectDesc(d, 1900, 1, 2, 2, 0, 0, 0);
    // The minute is not bounded by the day: 65535 minutes past 2079-06-06.
    OsTimeToDesc(OsTimeFromPacked(0xffffffff), &d);
    // 65535 minutes are 45 days, 12 hours and 15 minutes, which leads from June 6 to July 21,
    // 12:15.
    ExpectDesc(d, 2079, 7, 21, 5, 12, 15, 0);
}

TEST(OsTime, Descriptions) {
    OsTimeDesc d;
    OsTimeToDesc(0, &d);
    ExpectDesc(d, 1601, 1, 1, 1, 0, 0, 0);

    OsTimeDesc leap = {2000, 2, 29, 6, 13, 45, 30};
    uint64_t t = OsTimeFromDesc(leap);
    OsTimeToDesc(t, &d);
    ExpectDesc(d, 2000, 2, 29, 2, 13, 45, 30);  // the given day of week is ignored
    EXPECT_EQ(OsTimeFromDesc({1900, 1, 1, 0, 0, 0, 0}), FILE_TIME_1900);

    // Local time is UTC moved by the zone's bias, a whole number of minutes.
    OsTimeToLocalDesc(t, &d);
    EXPECT_EQ(d.second, 30);
    EXPECT_NE(OsTimeFromDesc(d), 0u);
    EXPECT_EQ((OsTimeFromDesc(d) - t) % 600000000, 0u);

    // An invalid description gives 0, which is also the time of 1601-01-01 00:00, so a caller
    // cannot tell the two apart by the result.
    const OsTimeDesc invalid[] = {
        {2001, 2, 29, 0, 0, 0, 0}, {2000, 13, 1, 0, 0, 0, 0}, {2000, 0, 1, 0, 0, 0, 0},
        {2000, 1, 32, 0, 0, 0, 0}, {2000, 1, 1, 0, 24, 0, 0}, {2000, 1, 1, 0, 0, 60, 0},
        {2000, 1, 1, 0, 0, 0, 60}, {2000, -1, 1, 0, 0, 0, 0},
    };
    for (const OsTimeDesc& desc : invalid)
        EXPECT_EQ(OsTimeFromDesc(desc), 0u) << desc.year << "-" << desc.month << "-" << desc.day;
}

TEST(OsTime, FormatFlags) {
    // 1 marks a 24-hour 'H', 2 a "tt" without any 'H', and 4 a two-letter hour: "hh:mm tt" gives 2
    // + 4 = 6. 'H' wins over "tt", so 1 and 2 do not occur together.
    const struct {
        const wchar_t* format;
        unsigned flags;
    } cases[] = {
        {L"HH:mm:ss", 5}, {L"h:mm:ss tt", 2}, {L"hh:mm tt", 6}, {L"H:mm", 1},
        {L"hH:mm", 5},    {L"h:mm", 0},        {L"", 0},         {L"H:mm tt", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OsTimeFormatFlags(c.format), c.flags) << (const void*)c.format;
    unsigned flags = OsGetTimeFormatFlags();
    EXPECT_EQ(flags & ~7u, 0u);
    EXPECT_NE(flags & 3u, 3u);
}

TEST(OsTime, PerfCounter) {
    LARGE_INTEGER f;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    uint64_t frequency = f.QuadPart;
    EXPECT_EQ(OsTimePerfToUs(frequency), 1000000u);
    EXPECT_EQ(OsTimePerfToMs(frequency * 3), 3000u);
    // The result keeps the low 32 bits: 5000000000 - 4294967296 = 705032704.
    EXPECT_EQ(OsTimePerfToUs(frequency * 5000), (uint32_t)5000000000ull);  // wraps
    EXPECT_EQ(OsTimePerfToMs(frequency * 5000), 5000000u);

    uint64_t a = OsTimeGetPerfCounter();
    Sleep(2);
    uint64_t b = OsTimeGetPerfCounter();
    // Sleep counts in system ticks and may return a little early, so the bound is 1 ms, not 2.
    EXPECT_GE(OsTimePerfToUs(b - a), 1000u);
}

TEST(OsTimeDeath, NullDesc) {
    EXPECT_EXIT(OsTimeToDesc(0, nullptr), testing::ExitedWithCode(1), "desc");
}
