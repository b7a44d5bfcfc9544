// The two weekly rotations: a value for each week of the game clock, the
// weeks counted from Monday 2001-06-04 15:00 UTC.
#pragma once

enum : unsigned {
    CONST_ROTATION_A = 0,
    CONST_ROTATION_B = 1,
    CONST_ROTATIONS = 2,
};

// The minute of the game clock (minutes since 2001) at which week 0 starts,
// and a week's length.
const unsigned CONST_ROTATION_EPOCH_MINUTES = 222660;
const unsigned CONST_ROTATION_WEEK_MINUTES = 10080;

// The rotation's value in the week that holds the minute; minutes before
// week 0 count as week 0.
unsigned ConstWeeklyRotationAt(unsigned rotation, unsigned minutesSince2001);
// The same for the current week.
unsigned ConstWeeklyRotationA();
unsigned ConstWeeklyRotationB();
