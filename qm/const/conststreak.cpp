/*
 * Keeps the streak classes in a constant table and returns references into it, which stay valid
 * for the whole run.
 */
#include "qm/const/conststreak.h"

#include "base/os/win32/core/ederror.h"

namespace {

// A row's position is its class number, so inserting a row in the middle renumbers those after it.
const ConstStreakClass s_streakClass[] = {
    {0, 0, 0, 0, 0, 0, 0},
    {128, 0.1f, 0, 0, 156, 100, 32},
    {128, 0.1f, 0, 0, 156, 100, 64},
    {128, 0.3f, 0, 19, 0, 246, 128},
    {128, 0.3f, 0, 6, 50, 10, 128},
    {128, 0.2f, 9192, 35, 10, 30, 192},
    {128, 0.2f, 9192, 0, 0, 0, 192},
    {128, 0.2f, 85014, 91, 4, 249, 192},
    {128, 0.2f, 85014, 39, 98, 0, 192},
    {128, 1.5f, 9192, 136, 136, 136, 200},
    {128, 0.5f, 0, 46, 20, 125, 100},
    {128, 1.0f, 9192, 254, 120, 120, 128},
};
// The lookup's bound is STREAK_CLASSES, so the table and the constant must change together.
static_assert(sizeof(s_streakClass) / sizeof(s_streakClass[0]) == STREAK_CLASSES);

}  // namespace

const ConstStreakClass& ConstStreakGetClass(unsigned streakClass) {
    ASSERT_TEXT(streakClass < STREAK_CLASSES, "index < arrsize(s_streakClass)");
    return s_streakClass[streakClass];
}
