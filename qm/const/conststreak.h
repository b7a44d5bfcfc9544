// The streak classes: how the fading ribbons behind weapons and missiles
// look. The program's own table.
#pragma once

#include <cstdint>

const unsigned STREAK_CLASSES = 12;  // class 0 is none

struct ConstStreakClass {
    uint32_t maxSegments;
    float fadeTime;   // seconds
    uint32_t fileId;  // the texture's archive file, 0 none
    uint8_t hue, saturation, value;  // adjustment bytes (ConstColorGetAdjust)
    uint8_t alpha;
};

// streakClass below STREAK_CLASSES.
const ConstStreakClass& ConstStreakGetClass(unsigned streakClass);
