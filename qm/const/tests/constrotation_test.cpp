// The weekly rotations by calendar time: weeks start on Mondays at 15:00 UTC,
// counted from 2001-06-04.
#include <gtest/gtest.h>

#include "base/os/win32/ostime.h"
#include "base/rtl/time.h"
#include "qm/const/constrotation.h"

namespace {

unsigned MinutesAt(int year, int month, int day, int hour, int minute) {
    return (unsigned)((OsTimeFromDesc({year, month, day, 0, hour, minute, 0}) - TIME_FILETIME_2001) /
                      TIME_FILETIME_PER_MINUTE);
}

}  // namespace

TEST(ConstWeeklyRotation, WeeksFromTheFirstMonday) {
    EXPECT_EQ(MinutesAt(2001, 6, 4, 15, 0), CONST_ROTATION_EPOCH_MINUTES);
    const struct {
        int month, day, hour, minute;
        unsigned a, b;
    } cases[] = {
        {6, 4, 15, 0, 12, 28},    // week 0
        {6, 11, 14, 59, 12, 28},  // its last minute
        {6, 11, 15, 0, 130, 9},   // week 1
        {6, 18, 15, 0, 25, 14},   // week 2
        {7, 9, 15, 0, 129, 30},   // week 5
        {7, 16, 15, 0, 23, 28},   // week 6: rotation B starts again
        {8, 6, 15, 0, 12, 92},    // week 9: rotation A starts again
    };
    for (const auto& c : cases) {
        const unsigned minutes = MinutesAt(2001, c.month, c.day, c.hour, c.minute);
        EXPECT_EQ(ConstWeeklyRotationAt(CONST_ROTATION_A, minutes), c.a) << c.month << "-" << c.day;
        EXPECT_EQ(ConstWeeklyRotationAt(CONST_ROTATION_B, minutes), c.b) << c.month << "-" << c.day;
    }
    // A clock before the first week reads as that week.
    EXPECT_EQ(ConstWeeklyRotationAt(CONST_ROTATION_A, 0), 12u);
    // 2026-12-28 15:00 is week 1334: A 1334 % 9 = 2, B 1334 % 6 = 2.
    const unsigned now = MinutesAt(2026, 12, 28, 15, 0);
    EXPECT_EQ((now - CONST_ROTATION_EPOCH_MINUTES) / CONST_ROTATION_WEEK_MINUTES, 1334u);
    EXPECT_EQ(ConstWeeklyRotationAt(CONST_ROTATION_A, now), 25u);
    EXPECT_EQ(ConstWeeklyRotationAt(CONST_ROTATION_B, now), 14u);
}
