// The weekly rotations' lists.
#include "qm/const/constrotation.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/time.h"

namespace {

// The order is the schedule: week 0 takes the first value, and after the last one the list starts
// again.
const unsigned ROTATION_A[] = {12, 130, 25, 24, 131, 129, 23, 132, 128};
const unsigned ROTATION_B[] = {28, 9, 14, 92, 6, 30};

struct Rotation {
    const unsigned* values;
    unsigned count;
};
// Indexed by CONST_ROTATION_A and CONST_ROTATION_B, so the rows keep the enum's order.
const Rotation ROTATIONS[CONST_ROTATIONS] = {
    {ROTATION_A, sizeof(ROTATION_A) / sizeof(ROTATION_A[0])},
    {ROTATION_B, sizeof(ROTATION_B) / sizeof(ROTATION_B[0])},
};

}  // namespace

unsigned ConstWeeklyRotationAt(unsigned rotation, unsigned minutesSince2001) {
    ASSERT_TEXT(rotation < CONST_ROTATIONS, "rotation < ROTATIONS");
    // The comparison keeps the unsigned subtraction from wrapping before week 0. Minute 323460 is
    // 100800 past the epoch, so week 10: rotation A takes entry 10 % 9 = 1, value 130, and
    // rotation B entry 10 % 6 = 4, value 6.
    const unsigned week = minutesSince2001 > CONST_ROTATION_EPOCH_MINUTES
                              ? (minutesSince2001 - CONST_ROTATION_EPOCH_MINUTES) / CONST_ROTATION_WEEK_MINUTES
                              : 0;
    const Rotation& r = ROTATIONS[rotation];
    return r.values[week % r.count];
}

unsigned ConstWeeklyRotationA() {
    return ConstWeeklyRotationAt(CONST_ROTATION_A, TimeGetMinutes());
}

unsigned ConstWeeklyRotationB() {
    return ConstWeeklyRotationAt(CONST_ROTATION_B, TimeGetMinutes());
}
