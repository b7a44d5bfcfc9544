// Clock texts of known times in each clock style, and nothing for a time the
// system cannot convert.
#include <gtest/gtest.h>

#include "qm/const/consttime.h"

namespace {

// Checks the clock text for each mix of style flags, and the empty text for a time that cannot be
// converted. This builds the input time from an hour and a minute on one fixed day.
uint64_t At(int hour, int minute) {
    return OsTimeFromDesc({2026, 12, 18, 0, hour, minute, 9});
}

TEST(ConstTimeClock, TextByClockStyle) {
    const unsigned H24 = OS_TIME_24_HOUR, AMPM = OS_TIME_AM_PM, TWO = OS_TIME_TWO_DIGIT_HOUR;
    const struct {
        int hour, minute;
        unsigned flags;
        const wchar_t* text;
    } cases[] = {
        {14, 5, H24, L"14:05"},         {14, 5, AMPM, L"2:05 PM"},      {14, 5, 0, L"2:05"},
        {9, 7, TWO | AMPM, L"09:07 AM"}, {9, 7, TWO | H24, L"09:07"},   {0, 30, AMPM, L"12:30 AM"},
        {0, 30, TWO | H24, L"00:30"},    {12, 0, AMPM, L"12:00 PM"},     {23, 59, H24, L"23:59"},
    };
    for (const auto& c : cases) {
        wchar_t text[CONST_TIME_CLOCK_CHARS];
        // Without CONST_TIME_NO_LOCAL the expected texts would depend on the machine's time zone.
        ConstTimeClockText(At(c.hour, c.minute), c.flags | CONST_TIME_NO_LOCAL, text);
        EXPECT_STREQ(text, c.text) << c.hour << ":" << c.minute << " flags " << c.flags;
    }
}

TEST(ConstTimeClock, NothingForATimeBeyondTheCalendar) {
    // Starts as "x", so that an empty text afterwards shows the call wrote it.
    wchar_t text[CONST_TIME_CLOCK_CHARS] = L"x";
    ConstTimeClockText(~0ull, OS_TIME_24_HOUR | CONST_TIME_NO_LOCAL, text);
    EXPECT_STREQ(text, L"");
    ConstTimeClockText(~0ull, OS_TIME_24_HOUR, text);
    EXPECT_STREQ(text, L"");
}

}  // namespace
